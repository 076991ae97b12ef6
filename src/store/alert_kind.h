// What an outreach alert is about, as a code: the program tells alerts apart by it, never
// by their names. The names stay as stored (the scanner's English ones, and those of
// earlier versions, some in Turkish); the kind is read from a name once, where the rows
// are read.
#pragma once

#include <cstdint>
#include <string_view>

namespace orbisk::store {

enum class AlertKind : std::uint8_t {
  Saturn,  // a name that speaks of Saturn (the first planet named, in the order below)
  Jupiter,
  Uranus,
  SolarReturn,  // the scanner's "Solar Return"
  Solar,        // another name of the Sun's cycle (earlier versions)
  Lunar,
  Mars,
  Nodal,
  Age,  // an age alert of earlier versions; every refresh removes them
  Other,
};

// The kind of a stored transit name: its age mark first, then the first of Saturn,
// Jupiter, Uranus, the Sun, the Moon, Mars and the nodes it names (in English or Turkish,
// whatever the case); Other when none.
AlertKind alertKindOf(std::string_view transitName);

// The mark that makes a stored name an age alert.
inline constexpr std::string_view AGE_ALERT_MARK = "Yaş";

}  // namespace orbisk::store
