// Angles on the zodiac: reduction into [0, 360) and (-180, 180], and the twelve signs.
#pragma once

#include <array>

namespace orbisk::chart {

// ((x mod 360) + 360) mod 360, mod keeping the sign of the dividend.
double normalize360(double x);
// Signed difference in (-180, 180]; exactly -180 becomes +180.
double wrap180(double x);
// Sign index 0 = Aries ... 11 = Pisces; 0 for a non-finite longitude.
int signOf(double lon);

inline constexpr std::array<const char*, 12> SIGN_GLYPHS = {"♈", "♉", "♊", "♋", "♌", "♍", "♎", "♏", "♐", "♑", "♒", "♓"};
inline constexpr std::array<const char*, 12> SIGN_NAMES = {"Aries",       "Taurus",    "Gemini",   "Cancer",
                                                           "Leo",         "Virgo",     "Libra",    "Scorpio",
                                                           "Sagittarius", "Capricorn", "Aquarius", "Pisces"};

// U+FE0E after a glyph asks for its text form (an emoji font would otherwise draw ♈ in colour).
inline constexpr const char* TEXT_PRESENTATION = "\xEF\xB8\x8E";

}  // namespace orbisk::chart
