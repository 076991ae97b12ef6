/*
 * Splits text into lines and classifies each by its trimmed start as a heading, bullet, numbered
 * item, rule, paragraph or gap; each block that carries text runs parseInlineMarkup over it. The
 * inline pass scans for * and ** markers and turns the text between a marker and its match into a
 * bold or italic span. addSpan merges neighbouring plain runs into one.
 */
#include "workspace/light_markup.h"

namespace orbisk::workspace {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

void addSpan(Json& spans, std::string_view text, const char* style) {
  if (text.empty()) return;
  // Neighbouring plain runs join, so a stray marker does not split a sentence.
  if (std::string_view(style) == "plain" && !spans.empty() && spans.back()["style"] == "plain") {
    spans.back()["text"] = spans.back()["text"].get<std::string>() + std::string(text);
    return;
  }
  spans.push_back({{"text", std::string(text)}, {"style", style}});
}

Json block(const char* type, std::string_view rest) { return {{"type", type}, {"spans", parseInlineMarkup(rest)}}; }

}  // namespace

Json parseInlineMarkup(std::string_view text) {
  Json spans = Json::array();
  std::size_t plainStart = 0, i = 0;
  while (i < text.size()) {
    if (text[i] != '*') {
      ++i;
      continue;
    }
    // In "a**b**" the opening ** is at 1 and width is 2, so the search for its closer starts at 4
    // and finds it there, giving bold "b"; "****" therefore never becomes an empty span.
    const bool isDouble = i + 1 < text.size() && text[i + 1] == '*';
    const std::size_t width = isDouble ? 2 : 1;
    // The closing marker must enclose at least one character.
    const std::size_t close = text.find(isDouble ? "**" : "*", i + width + 1);
    if (close == std::string_view::npos) {
      // plainStart is not moved, so the unmatched marker ends up inside the next plain span.
      i += width;
      continue;
    }
    addSpan(spans, text.substr(plainStart, i - plainStart), "plain");
    addSpan(spans, text.substr(i + width, close - i - width), isDouble ? "bold" : "italic");
    i = close + width;
    plainStart = i;
  }
  addSpan(spans, text.substr(plainStart), "plain");
  return spans;
}

Json parseLightMarkup(std::string_view text) {
  Json blocks = Json::array();
  std::size_t start = 0;
  // Using <= lets a text that ends in a newline yield one last empty line: "a" followed by a
  // newline gives a paragraph and a gap, and empty text gives a single gap.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;

    const std::string_view t = trim(line);
    if (startsWith(t, "### ")) {
      Json b = block("heading", t.substr(4));
      b["level"] = 3;
      blocks.push_back(b);
    } else if (startsWith(t, "## ")) {
      Json b = block("heading", t.substr(3));
      b["level"] = 2;
      blocks.push_back(b);
    } else if (startsWith(t, "# ")) {
      Json b = block("heading", t.substr(2));
      b["level"] = 1;
      blocks.push_back(b);
    } else if (startsWith(t, "* ") || startsWith(t, "- ")) {
      blocks.push_back(block("bullet", t.substr(2)));
    } else if (std::size_t d = t.find_first_not_of("0123456789");
               d != 0 && d != std::string_view::npos && startsWith(t.substr(d), ". ")) {
      Json b = block("numbered", t.substr(d + 2));
      b["number"] = std::string(t.substr(0, d));
      blocks.push_back(b);
    } else if (t == "---" || t == "***") {
      blocks.push_back({{"type", "rule"}});
    } else if (!t.empty()) {
      // Unlike the other blocks, a paragraph gets the untrimmed line, so its leading spaces stay
      // in the text.
      blocks.push_back(block("paragraph", line));
    } else {
      blocks.push_back({{"type", "gap"}});
    }
    if (end == text.size()) break;
  }
  return blocks;
}

}  // namespace orbisk::workspace
