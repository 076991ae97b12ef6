// How often a marker or placeholder stands in a text (non-overlapping).
#pragma once

#include <cstddef>
#include <string>

inline std::size_t countOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}
