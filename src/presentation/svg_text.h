// Small helpers shared by the drawings: escaped text and coordinates as the drawings write them.
#pragma once

#include <string>
#include <string_view>

namespace orbisk::presentation {

// &, <, > and both quote marks as entities, so a text is safe in an element and in a
// double-quoted attribute alike; control characters XML cannot carry are left out.
std::string svgEscape(std::string_view text);

// Rounded to 2 decimals (halves upward) and written without trailing zeros: 310, 12.5, -3.25.
std::string svgNumber(double v);

}  // namespace orbisk::presentation
