/*
 * Shared text helpers for the prompt builders. PromptLines keeps lines in call order, and text and
 * withTask join them with line breaks. joined, withPreamble and modelLanguage assemble the
 * separators, preamble and language name the builders splice into their instructions.
 */
#include "ai/prompt_text.h"

#include "i18n/strings.h"

namespace orbisk::ai {

const char* const ASSISTANT_PREAMBLE =
    "You are an expert analytical assistant for a professional consulting astrologer. You assist the "
    "astrologer, not the client directly. You blend psychological depth with precise Western astrological "
    "knowledge. Reason ONLY from the data you are given — never fabricate chart placements, aspects, or "
    "transits that are not provided. Be concrete and specific to THIS client; avoid generic horoscope "
    "platitudes, filler, and flattery. When astrological timing is given, reference the specific transit by "
    "name and date.";

// Whitespace-only or empty input gives "", and otherwise both ends are cut, so "  hi \n" becomes
// "hi".
std::string trimmed(std::string_view text) {
  constexpr std::string_view space = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

PromptLines& PromptLines::line(std::string_view label, std::string_view value) {
  // Only the value is checked, so a line with an empty label but a value is still written.
  if (!value.empty()) lines_.push_back(std::string(label) + std::string(value));
  return *this;
}

PromptLines& PromptLines::raw(std::string_view text) {
  lines_.emplace_back(text);
  return *this;
}

// The notes go between triple-quote lines and are written even when empty.
PromptLines& PromptLines::notesBlock(std::string_view label, std::string_view notes) {
  lines_.emplace_back(label);
  lines_.push_back("\"\"\"\n" + std::string(notes) + "\n\"\"\"");
  return *this;
}

std::string PromptLines::text() const { return joined(lines_, "\n"); }

// Appends an empty line and the task after the joined lines.
std::string PromptLines::withTask(std::string_view task) const { return text() + "\n\n" + std::string(task); }

// The separator goes only between parts: no parts give "", and one part is returned as is.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

std::string withPreamble(std::string_view sentence) {
  return std::string(ASSISTANT_PREAMBLE) + "\n" + std::string(sentence);
}

std::string modelLanguage(std::string_view languageCode) { return i18n::languageName(languageCode); }

std::string transitLine(std::string_view transitName, std::string_view targetDate) {
  return std::string(transitName) + " — " + std::string(targetDate);
}

}  // namespace orbisk::ai
