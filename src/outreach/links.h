// The links that hand a message to another program: the webmail compose page, the mail
// program (mailto:) and WhatsApp's click-to-chat. Values are percent-encoded exactly as a
// browser's encodeURIComponent does, so every text arrives as written.
#pragma once

#include <optional>
#include <string>

namespace orbisk::outreach {

inline constexpr const char* WEBMAIL_COMPOSE_URL = "https://mail.google.com/mail/";
inline constexpr const char* WHATSAPP_CHAT_URL = "https://wa.me/";

// UTF-8 bytes percent-encoded; letters, digits and - _ . ! ~ * ' ( ) stay as they are.
std::string encodeUriComponent(const std::string& text);

std::string webmailLink(const std::string& email, const std::string& subject, const std::string& body);
// The address is encoded too (its "@" kept): a stored address holding "?" or "&" must not
// add headers of its own to the message.
std::string mailtoLink(const std::string& email, const std::string& subject, const std::string& body);

// The phone's ASCII digits, the number WhatsApp expects.
std::string phoneDigits(const std::string& phone);
// The click-to-chat link inviting the client to a session about `cycleText`; none when
// the phone holds no digit. The signature is the astrologer name, else the language's
// sign-off.
std::optional<std::string> whatsAppLink(const std::string& phone, const std::string& clientName,
                                        const std::string& cycleText, const std::string& astrologerName,
                                        const std::string& language);

}  // namespace orbisk::outreach
