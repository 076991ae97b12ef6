// The prompts of the chart dialog: one placement or aspect, the whole-chart synthesis,
// the profection year and a technique panel with its guidance. Inputs are plain values
// the chart engine computed; the builders only write them down.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/model_request.h"

namespace orbisk::ai {

// Client and chart kind as the dialog names them.
struct ChartNames {
  std::string client, chartKind;
};

struct ElementFacts {
  bool transiting = false;  // from the outer ring
  std::string name, sign;   // body key or the long name of a calculated point; English sign
  double degInSign = 0;
  bool retrograde = false;
  std::optional<int> house;
  std::string dignity;  // empty when not given
  // Whose body it is when a chart holds two people's (synastry): "Ben" gives "Ben's Venus",
  // never "transiting Venus".
  std::string owner;
};

ModelRequest placementPrompt(const ChartNames& names, const ElementFacts& element, std::string_view languageCode);
// `aspectKey` empty: no aspect matched ("aspect", orb 0).
ModelRequest aspectPrompt(const ChartNames& names, const ElementFacts& a, const ElementFacts& b,
                          const std::string& aspectKey, double orb, std::string_view languageCode);
ModelRequest noElementPrompt(const ChartNames& names, std::string_view languageCode);

struct AspectFact {
  std::string a, aspect, b;
  double orb = 0;
};

struct SynthesisInput {
  ChartNames names;
  std::optional<std::pair<ElementFacts, ElementFacts>> angles;  // Ascendant, Midheaven; unframed charts
  std::vector<ElementFacts> placements;
  std::vector<AspectFact> aspects;  // any order; the 14 tightest are sent
  std::string sect;                 // "Diurnal (day chart), sect light Sun", or empty
  std::string balance;
  std::string shape;
  std::string profection;
  std::string framing;  // framingText(…), or empty
};
ModelRequest synthesisPrompt(const SynthesisInput& input, std::string_view languageCode);

enum class ChartFrame { None, Composite, Relocated, Draconic, Heliocentric, Harmonic };
// The framing paragraph of a special chart; empty for a plain one. Harmonic number 0 means 5.
std::string framingText(ChartFrame frame, int harmonic = 0);

struct ProfectionInput {
  std::string client;
  int age = 0, house = 0;
  std::string sign, lord;
  std::string lordSign;  // the lord's natal sign, when it is a chart body
  std::optional<int> lordHouse;
};
ModelRequest profectionPrompt(const ProfectionInput& input, std::string_view languageCode);

// The guidance text of a panel kind ("sect", "biwheel", …); `a`/`b` are the outer chart's
// kind (biwheel) or the two persons (synastry). Empty for an unknown kind.
std::string panelGuidance(std::string_view panelKind, const std::string& a = "", const std::string& b = "");
ModelRequest panelPrompt(const ChartNames& names, const std::string& title, const std::vector<std::string>& dataLines,
                         const std::string& guidance, std::string_view languageCode);

// One decimal, as orbs are written.
std::string oneDecimal(double value);

}  // namespace orbisk::ai
