/*
 * Turns a recipient and message texts into links for webmail compose, mailto and WhatsApp
 * click-to-chat, each value passed through encodeUriComponent; the WhatsApp message is filled from
 * a localized template with the client name, cycle text and signature.
 */
#include "outreach/links.h"

#include <cstring>

#include "i18n/strings.h"
#include "outreach/plain_text.h"

namespace orbisk::outreach {

std::string encodeUriComponent(const std::string& text) {
  static const char* HEX = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // The c != 0 test is needed because std::strchr also matches the terminating zero, which would
    // let a NUL byte through unencoded.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        (c != 0 && std::strchr("-_.!~*'()", c))) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High nibble, then low: a space (0x20) becomes "%20", a byte 0xC3 becomes "%C3".
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

std::string webmailLink(const std::string& email, const std::string& subject, const std::string& body) {
  return std::string(WEBMAIL_COMPOSE_URL) + "?view=cm&fs=1&to=" + encodeUriComponent(email) +
         "&su=" + encodeUriComponent(subject) + "&body=" + encodeUriComponent(body);
}

std::string mailtoLink(const std::string& email, const std::string& subject, const std::string& body) {
  std::string address = encodeUriComponent(email);
  // Puts back every encoded "@" while any "?" or "&" stays encoded.
  for (std::size_t at; (at = address.find("%40")) != std::string::npos;) address.replace(at, 3, "@");
  return "mailto:" + address + "?subject=" + encodeUriComponent(subject) + "&body=" + encodeUriComponent(body);
}

std::string phoneDigits(const std::string& phone) {
  std::string digits;
  for (const char c : phone)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

std::optional<std::string> whatsAppLink(const std::string& phone, const std::string& clientName,
                                        const std::string& cycleText, const std::string& astrologerName,
                                        const std::string& language) {
  const std::string digits = phoneDigits(phone);
  // For example "+90 (532)" gives "90532"; a phone text with no digit gives no link.
  if (digits.empty()) return std::nullopt;
  std::string signature = trimmed(astrologerName);
  if (signature.empty()) signature = i18n::englishOrTurkish("whatsappSignOff", language);
  const std::string message = i18n::substitute(i18n::englishOrTurkish("whatsappTransitInvite", language),
                                               {{"name", clientName}, {"transit", cycleText}, {"sign", signature}});
  return std::string(WHATSAPP_CHAT_URL) + digits + "?text=" + encodeUriComponent(message);
}

}  // namespace orbisk::outreach
