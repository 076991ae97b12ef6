// The panels of the chart dialog under the wheel: which ones a view shows, in their fixed
// order, each with what it displays and the data lines its Interpret action sends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "chart/aspects.h"
#include "chart/chart_view.h"
#include "chart/instant.h"
#include "chart/patterns.h"

namespace orbisk::presentation {

// One object per panel shown, in display order: {"kind", "title" (English, as prompts
// name it), "lines" (Interpret data; empty when the panel has no Interpret action), and
// the panel's own display fields}. `now` places the zodiacal-releasing period.
nlohmann::ordered_json chartPanels(const chart::ChartView& view, const chart::OrbSettings& orbs, chart::Instant now);

// The panel kinds of chartPanels, in display order.
std::vector<std::string> panelKinds(const nlohmann::ordered_json& panels);

// The data lines of the outer ring's aspects to the natal planets (tightest first).
std::vector<std::string> biwheelLines(const std::vector<chart::AspectHit>& natalToOuter);
// "Synastry aspects: A × B"'s lines: "A's Sun trine B's Moon (orb 1.2°)".
std::vector<std::string> synastryLines(const std::vector<chart::AspectHit>& aspects, const std::string& nameA,
                                       const std::string& nameB);
// "t-square: Sun, Moon, Mars (apex Mars)"; element and sign names in English.
std::vector<std::string> patternLines(const std::vector<chart::ChartPattern>& patterns);
std::vector<std::string> aspectGridLines(const std::vector<chart::BodyPosition>& planets,
                                         const chart::AspectGrid& grid);

// The outer chart's kind as the title's text after its last "·", trimmed; else "Transit Chart".
std::string outerChartKind(std::string_view title);

}  // namespace orbisk::presentation
