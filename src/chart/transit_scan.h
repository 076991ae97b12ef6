// The transit scanner: the days in a window on which a configured transit to a client's
// natal Sun, Moon, Mars, Jupiter or Saturn becomes exact. Uses only tropicalLongitude (the
// astronomy layer), its own five aspects and exact crossings; the user's orbs and house
// system play no part. The outreach refresh stores what it finds.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "chart/astro.h"
#include "chart/instant.h"

namespace orbisk::chart {

struct ScanAspect {
  int deg;
  const char* sym;
  const char* key;
};

inline constexpr std::array<ScanAspect, 5> SCAN_ASPECTS = {{
    {0, "☌", "conjunction"},
    {60, "⚹", "sextile"},
    {90, "□", "square"},
    {120, "△", "trine"},
    {180, "☍", "opposition"},
}};

// One row of the scan configuration: a transiting body, the natal bodies it is watched
// against, and the aspect angles watched.
struct ScanConfigRow {
  astro::Body transit;
  std::vector<astro::Body> natal;
  std::vector<int> angles;
};
const std::vector<ScanConfigRow>& scanConfig();

inline constexpr std::array<astro::Body, 5> NATAL_BODIES = {astro::Body::Sun, astro::Body::Moon, astro::Body::Mars,
                                                            astro::Body::Jupiter, astro::Body::Saturn};
// The distinct transiting bodies of the configuration, in order of first appearance.
inline constexpr std::array<astro::Body, 7> TRANSIT_BODIES = {
    astro::Body::Sun,    astro::Body::Mars,    astro::Body::Jupiter, astro::Body::Saturn,
    astro::Body::Uranus, astro::Body::Neptune, astro::Body::Pluto};

// The outreach window: from 30 days before now, 210 daily steps (to 180 days after now).
inline constexpr Instant SCAN_LOOKBACK_MS = 2'592'000'000;
inline constexpr int SCAN_DAYS = 210;

using NatalLongitudes = std::map<astro::Body, double>;

// Daily longitudes of the transiting bodies: lon[body][k] is the longitude at
// start + k * DAY_MS, k = 0 .. days.
struct TransitTable {
  Instant start = 0;
  int days = 0;
  std::map<astro::Body, std::vector<double>> lon;
  // The same samples with whole turns added where they wrap (continuous), made once per
  // table for the crossing search; computed on the fly when a table lacks them.
  std::map<astro::Body, std::vector<double>> unwrapped;
};

struct FoundTransit {
  std::string transit_name;
  std::string target_date;  // UTC calendar date of the exact instant, YYYY-MM-DD
  bool operator==(const FoundTransit&) const = default;
};

NatalLongitudes natalLongitudes(Instant birth);
TransitTable buildTransitTable(Instant start, int days);

// The instant (ms, with a fraction) where body's longitude minus natal minus offset
// changes sign inside [lo, hi]: 24 halvings of the bracket, each evaluation at the whole
// millisecond. The reference root search.
double bisect(astro::Body body, double natal, double offset, double lo, double hi);

// The same result as bisect for a one-day bracket whose end values are already known
// (the table's samples), in about four evaluations instead of 24: it finds the first
// whole millisecond on the far side of the crossing, then replays the halvings against
// it. Falls back to bisect near a station, where the sign could change more than once.
double bisectFromSamples(astro::Body body, double natal, double offset, Instant lo, Instant hi, double fLo, double fHi);

// "Solar Return", "<Body> Return", or "Transit <t> <symbol> Natal <n>".
std::string label(astro::Body transit, astro::Body natal, int angle, const char* symbol);

// Every alert name the scanner can produce (49), in configuration order.
std::vector<std::string> allTransitAlertNames();

// The exact transits of one client inside the table's window, in discovery order; the
// same name is kept at most once within 12 days.
std::vector<FoundTransit> findClientAspects(const NatalLongitudes& natal, const TransitTable& table);

}  // namespace orbisk::chart
