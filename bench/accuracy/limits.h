// What the chart engine must reach against the reference set; the harness fails (and with
// it the chart_accuracy test) when a measured maximum exceeds its limit.
#pragma once

namespace orbisk::accuracy::limits {

// Planets from the daily tables, arcseconds. Rounding the samples to four decimals costs up
// to 0.18"; the cubic between daily samples adds up to 2.5" for Mercury near its inferior
// conjunction on the reference set. Over all of 1900-2100 the tables pass 3" only in a few
// hours around conjunctions with the Sun (26 of 1.75 million samples, at most 6.3"; the
// sweep without --quick counts them).
inline constexpr double TABLE_PLANET_ARCSEC = 3;
// Wherever the library gives the position itself: the Moon, planets outside 1900-2100 and in
// the tables' first and last day. The reference came from the same library and files.
inline constexpr double LIBRARY_ARCSEC = 0.001;
// Declinations of the ten bodies come from the library's positions and the true obliquity,
// so they meet the library's limit too.
// Ascendant, Midheaven and the cusps of all six systems, arcseconds: the same formulas, true
// obliquity and apparent sidereal time as the reference.
inline constexpr double HOUSE_ARCSEC = 0.001;
// Solar and lunar return instants against the true crossing of the natal longitude, seconds.
inline constexpr double RETURN_SECONDS = 0.01;

}  // namespace orbisk::accuracy::limits
