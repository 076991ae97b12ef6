// The record the chart dialog shows, and the chart actions that build it: each takes the
// client (and a second client or a place where needed) and "now", and returns the view.
// The title and subtitle are the presentation's (presentation/view_titles.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chart/aspects.h"
#include "chart/birth_time.h"
#include "chart/chart.h"
#include "chart/chart_error.h"
#include "chart/profection.h"

namespace orbisk::chart {

struct HarmonicFrame {
  Chart base;  // the natal chart the harmonic is taken from
  int n = 5;
};

struct ChartView {
  Chart chart;
  std::string kind;    // the action: "natal", "transit", "solarReturn", ... as chart commands name it
  std::string detail;  // what the title shows beside the kind: a date, a year or a place; may be empty
  std::string title;   // "<name> · <kind>"; before the first "·" the name, after the last the kind
  std::optional<std::string> subtitle;
  std::optional<std::vector<BodyPosition>> transits;  // the outer ring
  std::optional<std::vector<AspectHit>> aspects;      // synastry only
  std::optional<std::string> nameA, nameB;
  std::optional<Profection> profection;
  std::optional<std::string> frame;  // "draconic", "heliocentric" or "harmonic"
  std::optional<HarmonicFrame> harmonic;
  bool relocated = false;
};

// The stored client fields the chart actions read.
struct ChartClient {
  std::string name;
  std::string birthDate;  // YYYY-MM-DD
  std::string birthTime;  // HH:MM or HH:MM:SS, local at the birth place
  std::string birthPlace;
  std::string timezone;  // IANA; empty: the time is read as UTC
  std::optional<double> latitude, longitude;
  std::optional<int> utcOffsetSeconds;  // picked for a skipped or repeated time

  BirthTime birth() const { return {birthDate, birthTime, timezone, utcOffsetSeconds}; }
};
// A clients row (column names of the table).
ChartClient chartClientFromRow(const nlohmann::json& row);

// What every action needs besides the client.
struct ChartContext {
  Instant now = 0;
  int localYear = 0;            // the current local calendar year (titles, the solar return's year)
  std::string language = "en";  // UI language, for what presents the view (the engine reads none)
  std::string houseSystem = "placidus";
  OrbSettings orbs = defaultOrbSettings();
};

// A client whose birth place has no coordinates yet (the page offers to resolve them).
class MissingCoordinates : public ChartError {
 public:
  explicit MissingCoordinates(const std::string& message) : ChartError(message, base::ErrorCode::missingCoordinates) {}
};

Instant birthInstant(const ChartClient& client);

ChartView natalView(const ChartClient& client, const ChartContext& ctx);
// At 12:00 UTC of `date` (YYYY-MM-DD), or at now without one.
ChartView transitView(const ChartClient& client, const ChartContext& ctx,
                      const std::optional<std::string>& date = std::nullopt);
ChartView solarReturnView(const ChartClient& client, const ChartContext& ctx);
ChartView lunarReturnView(const ChartClient& client, const ChartContext& ctx);
ChartView progressedView(const ChartClient& client, const ChartContext& ctx);
ChartView solarArcView(const ChartClient& client, const ChartContext& ctx);
ChartView synastryView(const ChartClient& a, const ChartClient& b, const ChartContext& ctx);
ChartView compositeView(const ChartClient& a, const ChartClient& b, const ChartContext& ctx);
ChartView draconicView(const ChartClient& client, const ChartContext& ctx);
ChartView heliocentricView(const ChartClient& client, const ChartContext& ctx);
ChartView harmonicView(const ChartClient& client, const ChartContext& ctx, double n = 5);
// The harmonic controls: the same view at another harmonic number (clamped to 1 .. 32); a
// title ending in "(H<n>)" follows.
ChartView withHarmonic(const ChartView& view, double n);
ChartView relocationView(const ChartClient& client, const ChartContext& ctx, double latitude, double longitude,
                         const std::string& placeLabel);

nlohmann::ordered_json toJson(const ChartView& view);

}  // namespace orbisk::chart
