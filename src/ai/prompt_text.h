// The pieces every prompt kind is written with: the assistant preamble, labelled lines
// present only when their value is, the notes block and the language sentence's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orbisk::ai {

extern const char* const ASSISTANT_PREAMBLE;

std::string trimmed(std::string_view text);

// Labelled lines: a line is written only when its value is not empty.
class PromptLines {
 public:
  PromptLines& line(std::string_view label, std::string_view value);  // label + value, when value is set
  PromptLines& raw(std::string_view text);                            // always written
  PromptLines& notesBlock(std::string_view label, std::string_view notes);
  // The lines joined by line breaks, one empty line, then the task (when given).
  std::string withTask(std::string_view task) const;
  std::string text() const;

 private:
  std::vector<std::string> lines_;
};

std::string joined(const std::vector<std::string>& parts, std::string_view separator);

// The preamble, one line break and the kind's sentence.
std::string withPreamble(std::string_view sentence);

// LANGUAGE_NAMES: the language the model is told to write in.
std::string modelLanguage(std::string_view languageCode);

// A transit line: "<transit_name> — <target_date>".
std::string transitLine(std::string_view transitName, std::string_view targetDate);

}  // namespace orbisk::ai
