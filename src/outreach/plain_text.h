// Small text helpers the pipeline's texts share.
#pragma once

#include <string>

#include "chart/bodies.h"

namespace orbisk::outreach {

// U+FE0E after a glyph: the symbol drawn as text, never as a coloured emoji.
inline constexpr const char* TEXT_PRESENTATION = "\uFE0E";

inline std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// The glyph of a body key; the key itself for a body without one.
inline std::string bodyGlyph(const std::string& key) {
  for (const auto& body : chart::BODIES)
    if (key == body.key) return body.glyph;
  return key;
}

}  // namespace orbisk::outreach
