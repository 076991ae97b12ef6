// The outreach e-mail catalogue of each UI language: the cycle and practice templates
// and the offers the composer inserts. The data lives in email/<code>.json beside the
// string tables and is compiled into the library like them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orbisk::i18n {

struct EmailTemplate {
  std::string name;     // menu label, starts with an emoji
  std::string desc;     // one line under the menu
  std::string subject;  // holds "{name}" once
  // Greeting with "{name}", empty line, one to three paragraphs, empty line, "[OFFER]",
  // empty line, closing word with a comma, line break, "[SIGN]".
  std::string body;
};

struct EmailOffer {
  std::string title;  // button label
  std::string desc;   // not shown in the composer
  std::string text;   // the sentence that replaces "[OFFER]"
};

struct EmailTable {
  std::string signFallback;  // the language's signature fallback
  std::vector<EmailTemplate> templates;
  std::vector<EmailOffer> offers;
};

inline constexpr size_t kEmailTemplateCount = 14;
inline constexpr size_t kEmailOfferCount = 8;

// The table of `code`, or nullptr when that language ships none.
const EmailTable* findEmailTable(std::string_view code);
// The table of `code`, or the English one for a code without its own.
const EmailTable& emailTableFor(std::string_view code);
// Codes whose e-mail table is shipped, in menu order.
std::vector<std::string> shippedEmailTableCodes();

}  // namespace orbisk::i18n
