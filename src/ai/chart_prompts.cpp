/*
 * Builds the model requests behind the chart dialog. Each builder writes the engine's computed
 * facts as labelled lines through PromptLines, adds a TASK paragraph, and pairs the result with a
 * system text from withPreamble in the language modelLanguage picks. Single placements, single
 * aspects and the empty case share elementRequest and CHART_SETTINGS. The synthesis builds its own
 * blocks of placements, tightest aspects and summary lines, and allows twice the output tokens.
 * framingText and panelGuidance only return text, which callers pass back in as
 * SynthesisInput::framing or as panelPrompt's guidance; no builder calls the model itself.
 */
#include "ai/chart_prompts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "ai/prompt_text.h"

namespace orbisk::ai {

namespace {

// Temperature 0.6, topP 0.95 and 1024 output tokens, in GenerationSettings field order. Every
// builder here uses it except synthesisPrompt, which keeps the first two values and raises the
// token cap to 2048.
constexpr GenerationSettings CHART_SETTINGS{0.6, 0.95, 1024};
// Cap on how many aspects the synthesis writes. The aspects are sorted by orb first, so the
// tightest ones are the ones kept.
constexpr std::size_t SYNTHESIS_ASPECTS = 14;

// Floors before casting rather than rounding, so a body at 29.9° in a sign reads "29°" and never
// "30°", which would name a degree of the next sign.
std::string wholeDegrees(double deg) { return std::to_string(static_cast<int>(std::floor(deg))) + "°"; }

// System text shared by the three single-element requests. It keeps the model on the one placement
// or aspect in the user text and away from chart factors it was not given.
std::string elementSystem(std::string_view languageCode) {
  return withPreamble("Always write your entire response in " + modelLanguage(languageCode) +
                      ", as a tight paragraph of plain text (no markdown, no headings, no lists). Be specific and "
                      "psychologically grounded; reason only from the placement/aspect given — do not bring in other "
                      "chart factors you were not told about.");
}

// Common frame of the single-element requests: client and chart kind first, then the element line,
// then the task. noElementPrompt passes an empty element line, so only the two header lines come
// before its task.
ModelRequest elementRequest(const ChartNames& names, const std::string& elementLine, const std::string& task,
                            std::string_view languageCode) {
  PromptLines lines;
  lines.line("CLIENT: ", names.client).line("CHART: ", names.chartKind);
  if (!elementLine.empty()) lines.raw(elementLine);
  return {elementSystem(languageCode), lines.withTask(task), CHART_SETTINGS};
}

// Owner takes precedence over the transiting flag, so in synastry both rings read as named people
// even when transiting is set. Without an owner, a transiting Venus is "transiting Venus" and a
// natal one is plain "Venus".
std::string ringName(const ElementFacts& e) {
  if (!e.owner.empty()) return e.owner + "'s " + e.name;
  return (e.transiting ? "transiting " : "") + e.name;
}

}  // namespace

// snprintf with %.1f rounds to one decimal, so 3.27 gives "3.3". The decimal separator comes from
// the current C locale.
std::string oneDecimal(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", value);
  return buf;
}

ModelRequest placementPrompt(const ChartNames& names, const ElementFacts& e, std::string_view languageCode) {
  // The sign comes before the floored degree. For example, Venus in Libra at 12.7°, house 7,
  // dignity "domicile" gives "PLACEMENT TO INTERPRET: Venus in Libra at 12°, in house 7, essential
  // dignity: domicile."
  std::string line = "PLACEMENT TO INTERPRET: " + ringName(e) + " in " + e.sign + " at " + wholeDegrees(e.degInSign);
  if (e.retrograde) line += " retrograde";
  // Tests whether the optional holds a value, not whether the value is non-zero. Charts without
  // houses leave it empty and the clause is dropped.
  if (e.house) line += ", in house " + std::to_string(*e.house);
  if (!e.dignity.empty()) line += ", essential dignity: " + e.dignity;
  line += ".";
  // The dignity and retrograde clauses are added only when the placement line mentions them, so
  // the model is asked about exactly the qualities it was shown.
  std::string task =
      "TASK: Interpret THIS ONE placement for this client. Cover what the body represents, how the sign colours it, "
      "what the house shows about the life area";
  if (!e.dignity.empty()) task += ", and what the essential dignity says about its strength";
  if (e.retrograde) task += ", plus the introspective quality of its retrograde motion";
  task += ". 3–5 sentences.";
  return elementRequest(names, line, task, languageCode);
}

ModelRequest aspectPrompt(const ChartNames& names, const ElementFacts& a, const ElementFacts& b,
                          const std::string& aspectKey, double orb, std::string_view languageCode) {
  // With an empty aspectKey, the generic word "aspect" is written and the orb reads 0.0 whatever
  // orb was passed. Otherwise a line reads, for example, "ASPECT TO INTERPRET: Sun in Leo trine
  // Moon in Aries (orb 2.3°)."
  const std::string line = "ASPECT TO INTERPRET: " + ringName(a) + " in " + a.sign + " " +
                           (aspectKey.empty() ? std::string("aspect") : aspectKey) + " " + ringName(b) + " in " +
                           b.sign + " (orb " + oneDecimal(aspectKey.empty() ? 0 : orb) + "°).";
  return elementRequest(names, line,
                        "TASK: Interpret THIS ONE aspect for this client. Explain what the two bodies signify "
                        "together, how this particular aspect (its nature — easy/hard/uniting) plays out "
                        "psychologically and practically, and note that a tight orb means it is strongly expressed. "
                        "3–5 sentences.",
                        languageCode);
}

// Keeps the same system text and settings as the other single-element requests, with the header
// lines only.
ModelRequest noElementPrompt(const ChartNames& names, std::string_view languageCode) {
  return elementRequest(names, "", "TASK: No element was provided.", languageCode);
}

// Returns the paragraph that synthesisPrompt appends as IMPORTANT FRAMING. Each special frame
// tells the model which techniques, such as houses, sect or profection, do not apply to that
// chart.
std::string framingText(ChartFrame frame, int harmonic) {
  switch (frame) {
    case ChartFrame::None: return "";
    case ChartFrame::Composite:
      return "This is a COMPOSITE chart — the midpoint chart of two people, representing the relationship itself as "
             "a single entity. Interpret it as the character, purpose, strengths and challenges of the RELATIONSHIP, "
             "not of one individual. A composite has no profection year, so ignore that step.";
    case ChartFrame::Relocated:
      return "This is a RELOCATION chart — the same birth moment recast for a different city, so the planets are "
             "unchanged but the Ascendant, Midheaven and houses are re-set for that place. Interpret how being there "
             "shifts the angular emphasis and house placements (which areas of life are activated), not the natal "
             "identity itself. The annual profection and time-lord techniques belong to the birthplace, so skip them.";
    case ChartFrame::Draconic:
      return "This is a DRACONIC chart — the natal chart re-zeroed so the Moon's North Node sits at 0° Aries (the "
             "'soul chart'). Interpret the soul/karmic layer it describes and how it recolours the person's identity. "
             "Do NOT reference houses, sect or annual profection — they are not used in draconic work; read the sign "
             "placements and aspects only.";
    case ChartFrame::Heliocentric:
      return "This is a HELIOCENTRIC chart — the planets as seen from the Sun (Earth is included, the Moon is not). "
             "It has NO houses, Ascendant/MC, sect or profection. Interpret the heliocentric/archetypal layer: the "
             "planets' pure orbital relationships and the themes of will and purpose they describe.";
    case ChartFrame::Harmonic: {
      // A harmonic of zero or below becomes 5, so framingText(ChartFrame::Harmonic) and
      // framingText(ChartFrame::Harmonic, -3) both describe the 5th harmonic. A harmonic of 7
      // writes "7th" and "multiplied by 7".
      const std::string n = std::to_string(harmonic > 0 ? harmonic : 5);
      return "This is the " + n + "th-HARMONIC chart (Vellacourt): every natal longitude multiplied by " + n +
             ", so the natal chart's " + n +
             "th-harmonic aspects appear here as conjunctions. Interpret the theme of THIS harmonic number and the "
             "tight conjunctions/aspects within it. Houses, sect and profection do not apply.";
    }
  }
  // Reached only for a value outside the six enumerators, for example one cast from an int, since
  // every case above returns.
  return "";
}

// Assembles the whole-chart request in a fixed order: header, angles, placements, tightest
// aspects, then the sect, balance, shape and profection lines, and last the task with any framing.
// It uses its own system text and 2048 output tokens, because the answer spans several paragraphs.
ModelRequest synthesisPrompt(const SynthesisInput& in, std::string_view languageCode) {
  PromptLines lines;
  lines.line("CLIENT: ", in.names.client).line("CHART: ", in.names.chartKind);
  // Present only for charts that have angles. The pair's first member is the Ascendant and its
  // second the Midheaven, each written degree before sign, for example "Ascendant 14° Virgo".
  if (in.angles)
    lines.raw("ANGLES: Ascendant " + wholeDegrees(in.angles->first.degInSign) + " " + in.angles->first.sign +
              ", Midheaven " + wholeDegrees(in.angles->second.degInSign) + " " + in.angles->second.sign);
  // All placements go into one raw entry, each on its own indented line, so the block adds a
  // single entry however many bodies there are.
  if (!in.placements.empty()) {
    std::string block = "PLACEMENTS:";
    for (const auto& p : in.placements) {
      // Uses the plain name rather than ringName, so owner and transiting labels do not appear
      // here. The order is also sign before degree, the reverse of the angles line.
      block += "\n  " + p.name + " in " + p.sign + " " + wholeDegrees(p.degInSign);
      if (p.retrograde) block += " retrograde";
      if (p.house) block += ", house " + std::to_string(*p.house);
      if (!p.dignity.empty()) block += ", dignity: " + p.dignity;
    }
    lines.raw(block);
  }
  // Sorts a copy, so the caller's vector stays unchanged. stable_sort keeps equal orbs in the
  // caller's order, which makes the choice at the cut-off repeatable.
  std::vector<AspectFact> aspects = in.aspects;
  std::stable_sort(aspects.begin(), aspects.end(),
                   [](const AspectFact& x, const AspectFact& y) { return x.orb < y.orb; });
  std::vector<std::string> written;
  for (const auto& a : aspects) {
    // With 20 aspects, only the 14 with the smallest orbs are written; with 14 or fewer, all are
    // written.
    if (written.size() == SYNTHESIS_ASPECTS) break;
    written.push_back(a.a + " " + a.aspect + " " + a.b + " (orb " + oneDecimal(a.orb) + "°)");
  }
  // The summary lines follow the aspects in the order the task paragraph below walks through them,
  // ending with the profection that step (3) relies on.
  lines.line("MAJOR ASPECTS: ", joined(written, "; "))
      .line("SECT: ", in.sect)
      .line("BALANCE: ", in.balance)
      .line("CHART SHAPE: ", in.shape)
      .line("CURRENT ANNUAL PROFECTION: ", in.profection);
  std::string task =
      "TASK: Write a cohesive whole-chart synthesis for this client, in flowing paragraphs (no headings, no lists). "
      "Move from (1) the core identity and temperament (Sun/Moon/Ascendant, sect, elemental balance and chart shape), "
      "to (2) the dominant themes and the central tension or growth edge shown by the tightest aspects and any "
      "strong/challenged dignities, to (3) what is being activated NOW — the current profection year, its house theme "
      "and the Lord of the Year given where that ruler sits natally. Integrate the factors into one reading rather "
      "than listing them; be specific to THIS chart, never generic.";
  // Added after the generic task, so for a composite or draconic chart the instruction to skip
  // steps such as profection is the last thing the model reads.
  if (!in.framing.empty()) task += "\n\nIMPORTANT FRAMING: " + in.framing;
  return {withPreamble("Always write your entire response in " + modelLanguage(languageCode) +
                       ", in clear plain text with short paragraphs (no markdown headings or bullet lists). Synthesize "
                       "across the supplied factors; reason ONLY from the placements and layers given — never invent "
                       "positions, aspects or transits not listed."),
          lines.withTask(task),
          {0.6, 0.95, 2048}};
}

// Writes the year as one sentence. For example, age 30, house 7, Libra, lord Venus natally in
// Taurus house 2 gives "age 30, profected to house 7 in Libra, Lord of the Year is Venus, natally
// in Taurus in house 2."
ModelRequest profectionPrompt(const ProfectionInput& in, std::string_view languageCode) {
  std::string year = "age " + std::to_string(in.age) + ", profected to house " + std::to_string(in.house) + " in " +
                     in.sign + ", Lord of the Year is " + in.lord;
  // The natal position needs both parts. A lord with a sign but no house, or a house but no sign,
  // gets neither.
  if (!in.lordSign.empty() && in.lordHouse)
    year += ", natally in " + in.lordSign + " in house " + std::to_string(*in.lordHouse);
  year += ".";
  PromptLines lines;
  lines.line("CLIENT: ", in.client).line("PROFECTION YEAR: ", year);
  return {
      withPreamble("Always write your entire response in " + modelLanguage(languageCode) +
                   ", as plain text (no markdown, no headings, no lists). Reason only from the profection data "
                   "given — do not invent other chart factors."),
      lines.withTask("TASK: Interpret THIS profection year for the client. Explain (1) the life themes activated by "
                     "the profected house and its sign, (2) why the Lord of the Year carries the year — and how its "
                     "natal sign and house colour what comes into focus, and (3) a concrete practical focus or "
                     "watch-point for the year ahead. 4–6 sentences, specific to this placement."),
      CHART_SETTINGS};
}

// The biwheel and synastry texts embed the given names and are built on each call; every other
// kind comes from a fixed table. An unknown kind returns an empty string, which panelPrompt leaves
// out of its task.
std::string panelGuidance(std::string_view kind, const std::string& a, const std::string& b) {
  if (kind == "biwheel")
    return "These are the aspects the outer-ring bodies (" + a +
           ") make to the natal chart. Interpret what they activate for the client now, citing the tightest contacts "
           "by name and framing it as current timing.";
  if (kind == "synastry")
    return "These are the synastry cross-aspects between " + a + " and " + b +
           ". Interpret the relationship dynamic they describe — the attractions, easy flows and friction points — "
           "prioritising the tightest aspects. Speak about the two people's connection, not one chart alone.";
  // Built once on first use. The std::less<> comparator lets find take the string_view directly,
  // without building a std::string key.
  static const std::map<std::string, std::string, std::less<>> fixed = {
      {"sect",
       "Sect is the day/night foundation of traditional astrology. Explain what being this kind of chart means for "
       "the person's temperament and which planets are favoured: the sect light, the benefic of the sect (the most "
       "helpful planet) and the malefic of the sect (the one that troubles least vs most). Keep it concrete, not a "
       "definitions dump."},
      {"balance",
       "Interpret the elemental, modal and polarity balance. Name the dominant and the lacking/absent element and "
       "modality and what that says about how this person engages life — motivation, adaptability, temperament. Flag "
       "any strong imbalance, singleton or empty category as the standout feature."},
      {"shape",
       "This is the Jones chart-shape pattern — how the ten planets are spread around the wheel. Interpret what this "
       "shape says about the distribution and focus of the person's life-energy (e.g. Bowl = self-contained, a "
       "mission to fill the empty half; Bucket = a singular driving handle; Splash = versatile but scattered; "
       "Locomotive = self-driven with a leading planet; Bundle = concentrated specialist). If there is a handle "
       "planet, read it as the chart's funnel / point of release."},
      {"points",
       "These are the calculated points. Interpret each by its sign and house for this person: the Part of Fortune "
       "(the Lot of the body — physical well-being, where ease and fortune flow, sect-aware); the lunar Nodes (the "
       "soul's axis — South Node = innate gifts and past-pattern comfort zone, North Node = the growth edge to lean "
       "into); and Black Moon Lilith (the raw, unintegrated or exiled feminine/instinct)."},
      {"declination",
       "Declination is the north/south plane a flat zodiac wheel cannot show. Interpret: any OUT OF BOUNDS planet "
       "(declination beyond the Sun's maximum, ~23°26′) as a body operating 'off the leash' — unusually free, "
       "intensified or rule-breaking in how it expresses; and any parallels (behave like a conjunction, reinforcing) "
       "or contraparallels (behave like an opposition, in tension). Focus on the out-of-bounds bodies and the "
       "tightest declination contacts, not a full list."},
      {"zr",
       "This is the Hellenistic Zodiacal Releasing time-lord technique released from the Lot of Spirit (career, "
       "action, purpose). Describe the current life chapter and sub-period and what the time-lords bring; if a peak "
       "period or loosing of the bond is flagged, explain its significance."},
      {"fixedStars",
       "These are conjunctions to the great fixed stars of tradition (precessed to the chart date). Explain the "
       "character each prominent star lends to the planet or angle it touches, prioritising the tightest orbs."},
      {"asteroids",
       "These are Chiron and the four classical asteroids (Ceres, Pallas, Juno, Vesta). Interpret what each "
       "signifies for this client given its sign, touching on the wound/healing theme for Chiron and the "
       "nurture/wisdom/commitment/devotion themes for the asteroids."},
      {"midpoints",
       "These are the planetary midpoints (the shorter-arc midpoint of each planet pair) — the raw material of "
       "cosmobiology / midpoint analysis. Do not list them all; synthesise the themes that stand out. Prioritise "
       "midpoints involving the Sun, Moon and personal planets, and explain what each blends (e.g. Sun/Moon = the "
       "core self-image, Venus/Mars = relational drive, Saturn/Pluto = sustained pressure). Speak to this client's "
       "psychology, not generic definitions."},
      {"dignities",
       "These are the planets in essential dignity (domicile/exaltation = strong, comfortable) or debility "
       "(detriment/fall = challenged, working against the grain). Synthesise what this balance of strong and "
       "challenged planets says about where the person operates with ease versus effort."},
      {"patterns",
       "These are the major aspect configurations in the chart. Interpret each as a single gestalt, not its separate "
       "aspects: the psychological dynamic it creates — a T-Square's driving tension resolving toward its apex "
       "planet, a Grand Trine's innate effortless talent (and its risk of complacency), a Yod's fated sense of "
       "adjustment toward the apex, a Grand Cross's four-way pressure, a Kite's directed outlet, a Mystic "
       "Rectangle's productive balance, or a Stellium's concentrated emphasis in one sign/house. Lead with the "
       "tightest or most defining figure."},
      {"aspectGrid",
       "This is the chart's full aspect grid. Do NOT list the aspects back. Read the overall aspect TEMPERAMENT: "
       "whether the chart is heavily aspected (intense, interconnected — everything affects everything) or sparse; "
       "the ratio of hard aspects (squares / oppositions — friction, drive, growth through challenge) to soft "
       "(trines / sextiles — ease, flow, innate talent); the single most-aspected planet as a focal hub of the "
       "personality; and any unaspected or barely-aspected planet that runs in relative isolation."},
  };
  const auto it = fixed.find(kind);
  return it == fixed.end() ? std::string() : it->second;
}

// After the client, chart and title lines, each dataLines entry is written raw in the given order.
// The task inserts the title and, when non-empty, the guidance plus a space. For example, title
// "Sect" yields "TASK: Interpret this Sect reading for the client. Sect is the day/night… Explain
// what it means…"
ModelRequest panelPrompt(const ChartNames& names, const std::string& title, const std::vector<std::string>& dataLines,
                         const std::string& guidance, std::string_view languageCode) {
  PromptLines lines;
  lines.line("CLIENT: ", names.client).line("CHART: ", names.chartKind).line("TECHNIQUE PANEL: ", title);
  for (const auto& l : dataLines) lines.raw(l);
  return {withPreamble("Always write your entire response in " + modelLanguage(languageCode) +
                       ", as plain text (no markdown, no headings, no lists). Reason ONLY from the panel data given — "
                       "do not invent other chart factors you were not shown."),
          lines.withTask("TASK: Interpret this " + title + " reading for the client. " +
                         (guidance.empty() ? std::string() : guidance + " ") +
                         "Explain what it means in practice and why it matters for this person; be specific to the "
                         "data shown. 3–6 sentences, no generic filler."),
          CHART_SETTINGS};
}

}  // namespace orbisk::ai
