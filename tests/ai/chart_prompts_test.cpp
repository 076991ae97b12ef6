// The chart dialog's prompts: placement and aspect lines with the parts present only when
// known, the synthesis with its 14 tightest aspects and framings, the profection year and
// the technique panels with their guidance.
#include <gtest/gtest.h>

#include "ai/chart_prompts.h"
#include "expected_body.h"

namespace orbisk::ai {
namespace {

using orbisk::testing::expectBody;
using orbisk::testing::PREAMBLE;

// Every user text below starts with "CLIENT: …\nCHART: …" built from these two names.
const ChartNames NAMES{"Ada Lovelace", "Natal Chart"};

// System text of the placement and aspect prompts: the preamble plus a line in the language the
// code maps to ("en" → English, "it" → Italian).
std::string elementSystem(const std::string& language) {
  return PREAMBLE + "\nAlways write your entire response in " + language +
         ", as a tight paragraph of plain text (no markdown, no headings, no lists). Be specific and psychologically "
         "grounded; reason only from the placement/aspect given — do not bring in other chart factors you were not "
         "told about.";
}

TEST(ChartPrompts, PlacementAndAspectBodies) {
  // A full set of facts: 12.9 is shown as "12°" (cut, not rounded), with retrograde, house 7 and
  // domicile dignity, so every optional clause appears.
  const ElementFacts venus{false, "Venus", "Taurus", 12.9, true, 7, "domicile", ""};
  // The leading true yields "transiting"; with no house, no dignity and no retrograde, those
  // clauses drop out of the placement line.
  const ElementFacts saturn{true, "Saturn", "Pisces", 3.2, false, std::nullopt, "", ""};
  const std::string head = "CLIENT: Ada Lovelace\nCHART: Natal Chart\n";
  expectBody(placementPrompt(NAMES, venus, "en"),
             {elementSystem("English"),
              head + "PLACEMENT TO INTERPRET: Venus in Taurus at 12° retrograde, in house 7, essential dignity: "
                     "domicile.\n\nTASK: Interpret THIS ONE placement for this client. Cover what the body represents, "
                     "how the sign colours it, what the house shows about the life area, and what the essential "
                     "dignity says about its strength, plus the introspective quality of its retrograde motion. 3–5 "
                     "sentences.",
              0.6, 0.95, 1024},
             "placement");
  // The task shrinks too: the dignity and retrograde sentences go, but the house sentence stays
  // even with no house. The trailing 0.6, 0.95, 1024 are temperature, topP and token limit.
  expectBody(placementPrompt(NAMES, saturn, "it"),
             {elementSystem("Italian"),
              head + "PLACEMENT TO INTERPRET: transiting Saturn in Pisces at 3°.\n\nTASK: Interpret THIS ONE placement "
                     "for this client. Cover what the body represents, how the sign colours it, what the house shows "
                     "about the life area. 3–5 sentences.",
              0.6, 0.95, 1024},
             "transiting placement");
  const std::string aspectTask =
      "\n\nTASK: Interpret THIS ONE aspect for this client. Explain what the two bodies signify together, how this "
      "particular aspect (its nature — easy/hard/uniting) plays out psychologically and practically, and note that a "
      "tight orb means it is strongly expressed. 3–5 sentences.";
  // The first element is named first and the orb 0.74 is printed with one decimal as "0.7°".
  expectBody(
      aspectPrompt(NAMES, saturn, venus, "sextile", 0.74, "en"),
      {elementSystem("English"),
       head + "ASPECT TO INTERPRET: transiting Saturn in Pisces sextile Venus in Taurus (orb 0.7°)." + aspectTask, 0.6,
       0.95, 1024},
      "aspect");
  // An empty aspect name is written as the word "aspect", with the bodies in argument order.
  EXPECT_NE(aspectPrompt(NAMES, venus, saturn, "", 4.4, "en")
                .userText.find("Venus in Taurus aspect transiting Saturn in "
                               "Pisces (orb 0.0°)."),
            std::string::npos);
  // With no element the user text is just the header and a fixed task line.
  EXPECT_EQ(noElementPrompt(NAMES, "en").userText, head + "\nTASK: No element was provided.");

  // In a synastry both rings are people: each body is named by its owner, neither is "transiting".
  ElementFacts bens = saturn, adas = venus;
  // An owner replaces "transiting" with a possessive, though Saturn's transiting flag is still
  // true.
  bens.owner = "Ben";
  adas.owner = "Ada";
  EXPECT_NE(placementPrompt(NAMES, bens, "en").userText.find("PLACEMENT TO INTERPRET: Ben's Saturn in Pisces at 3°."),
            std::string::npos);
  // Both owners appear, each before the body it owns.
  const std::string line = aspectPrompt(NAMES, bens, adas, "sextile", 0.74, "en").userText;
  EXPECT_NE(line.find("ASPECT TO INTERPRET: Ben's Saturn in Pisces sextile Ada's Venus in Taurus (orb 0.7°)."),
            std::string::npos)
      << line;
  // With owners set, "transiting" appears nowhere in the line.
  EXPECT_EQ(line.find("transiting"), std::string::npos);
}

// Checks the synthesis body exactly: placements, the 14 tightest aspects, balance, task and
// harmonic framing, with a 2048-token limit where the other prompts use 1024.
TEST(ChartPrompts, SynthesisSendsTheFourteenTightestAspectsAndTheFraming) {
  SynthesisInput in;
  in.names = {"Ada", "Harmonic 7"};
  in.placements = {{false, "Sun", "Aries", 15.5, false, std::nullopt, "", ""},
                   {false, "Mars", "Leo", 2, true, std::nullopt, "", ""}};
  // Sixteen aspects with orbs from 8.0 down to 0.5; the expected text keeps only B1..B14 and lists
  // them by rising orb, the reverse of input order.
  for (int i = 16; i >= 1; --i) in.aspects.push_back({"Sun", "trine", "B" + std::to_string(i), i * 0.5});
  in.balance = "Fire 2 / Earth 0 / Air 0 / Water 0 — Cardinal 1 / Fixed 1 / Mutable 0";
  // Harmonic 7 yields the "IMPORTANT FRAMING" paragraph placed after the task, with the number
  // written as "7th".
  in.framing = framingText(ChartFrame::Harmonic, 7);
  const ModelRequest r = synthesisPrompt(in, "en");
  std::string aspects;
  // Builds the expected list joined by "; ", using the library's oneDecimal so the number
  // formatting matches.
  for (int i = 1; i <= 14; ++i)
    aspects += (i > 1 ? "; " : "") + ("Sun trine B" + std::to_string(i)) + " (orb " + oneDecimal(i * 0.5) + "°)";
  expectBody(
      r,
      {PREAMBLE + "\nAlways write your entire response in English, in clear plain text with short paragraphs (no "
                  "markdown headings or bullet lists). Synthesize across the supplied factors; reason ONLY from "
                  "the placements and layers given — never invent positions, aspects or transits not listed.",
       "CLIENT: Ada\nCHART: Harmonic 7\nPLACEMENTS:\n  Sun in Aries 15°\n  Mars in Leo 2° retrograde\n"
       "MAJOR ASPECTS: " +
           aspects +
           "\nBALANCE: Fire 2 / Earth 0 / Air 0 / Water 0 — Cardinal 1 / Fixed 1 / "
           "Mutable 0\n\nTASK: Write a cohesive whole-chart synthesis for this client, in flowing paragraphs (no "
           "headings, no lists). Move from (1) the core identity and temperament (Sun/Moon/Ascendant, sect, "
           "elemental balance and chart shape), to (2) the dominant themes and the central tension or growth edge "
           "shown by the tightest aspects and any strong/challenged dignities, to (3) what is being activated NOW — "
           "the current profection year, its house theme and the Lord of the Year given where that ruler sits "
           "natally. Integrate the factors into one reading rather than listing them; be specific to THIS chart, "
           "never generic.\n\nIMPORTANT FRAMING: This is the 7th-HARMONIC chart (Vellacourt): every natal "
           "longitude multiplied by 7, so the natal chart's 7th-harmonic aspects appear here as conjunctions. "
           "Interpret the theme of THIS harmonic number and the tight conjunctions/aspects within it. Houses, sect "
           "and profection do not apply.",
       0.6, 0.95, 2048},
      "synthesis");
  // Without a number the harmonic framing defaults to the 5th.
  EXPECT_NE(framingText(ChartFrame::Harmonic).find("This is the 5th-HARMONIC"), std::string::npos);
  // No frame yields an empty string, so no framing paragraph is added.
  EXPECT_EQ(framingText(ChartFrame::None), "");
}

TEST(ChartPrompts, SynthesisOfAnUnframedChartWithAngles) {
  SynthesisInput in;
  in.names = {"Ada", "Natal Chart"};
  in.angles = {{false, "Ascendant", "Virgo", 28.7, false, std::nullopt, "", ""},
               {false, "Midheaven", "Gemini", 1.1, false, std::nullopt, "", ""}};
  in.placements = {{false, "Venus", "Taurus", 12.9, false, 9, "domicile", ""}};
  in.sect = "Nocturnal (night chart), sect light Moon";
  in.shape = "Bowl";
  in.profection = "Age 36, profected house 1 in Virgo, Lord of the Year Mercury (natal house 8, Aries)";
  const std::string user = synthesisPrompt(in, "en").userText;
  // Only the text before the task is compared; angles print as "Ascendant 28° Virgo" (degree
  // before sign), and with no aspects or balance given those lines are absent.
  EXPECT_EQ(user.substr(0, user.find("\n\nTASK:")),
            "CLIENT: Ada\nCHART: Natal Chart\nANGLES: Ascendant 28° Virgo, Midheaven 1° Gemini\nPLACEMENTS:\n"
            "  Venus in Taurus 12°, house 9, dignity: domicile\nSECT: Nocturnal (night chart), sect light Moon\n"
            "CHART SHAPE: Bowl\nCURRENT ANNUAL PROFECTION: Age 36, profected house 1 in Virgo, Lord of the Year "
            "Mercury (natal house 8, Aries)");
  // No framing set, so no framing paragraph.
  EXPECT_EQ(user.find("IMPORTANT FRAMING"), std::string::npos);
}

// Facts in order: name, age, profected house, its sign, the lord, the lord's natal sign and natal
// house.
TEST(ChartPrompts, ProfectionYear) {
  expectBody(profectionPrompt({"Ada", 36, 1, "Virgo", "Mercury", "Aries", 8}, "en"),
             {PREAMBLE + "\nAlways write your entire response in English, as plain text (no markdown, no headings, no "
                         "lists). Reason only from the profection data given — do not invent other chart factors.",
              "CLIENT: Ada\nPROFECTION YEAR: age 36, profected to house 1 in Virgo, Lord of the Year is Mercury, "
              "natally in Aries in house 8.\n\nTASK: Interpret THIS profection year for the client. Explain (1) the "
              "life themes activated by the profected house and its sign, (2) why the Lord of the Year carries the "
              "year — and how its natal sign and house colour what comes into focus, and (3) a concrete practical "
              "focus or watch-point for the year ahead. 4–6 sentences, specific to this placement.",
              0.6, 0.95, 1024},
             "profection");
  // With no natal sign or house, the sentence ends straight after the lord's name.
  EXPECT_NE(profectionPrompt({"Ada", 30, 7, "Pisces", "Jupiter", "", std::nullopt}, "en")
                .userText.find("Lord of the Year is Jupiter.\n\nTASK:"),
            std::string::npos);
}

TEST(ChartPrompts, PanelsCarryTheirDataAndGuidance) {
  const std::vector<std::string> data = {
      "Diurnal — a day chart (the Sun is above the horizon); sect light (the luminary "
      "in charge): Sun"};
  // The panel title appears twice, after "TECHNIQUE PANEL:" and in "Interpret this Sect reading";
  // the guidance sits between the task's opening and the generic closing.
  expectBody(panelPrompt(NAMES, "Sect", data, panelGuidance("sect"), "en"),
             {PREAMBLE + "\nAlways write your entire response in English, as plain text (no markdown, no headings, no "
                         "lists). Reason ONLY from the panel data given — do not invent other chart factors you were "
                         "not shown.",
              "CLIENT: Ada Lovelace\nCHART: Natal Chart\nTECHNIQUE PANEL: Sect\n" + data[0] +
                  "\n\nTASK: Interpret this Sect reading for the client. Sect is the day/night foundation of "
                  "traditional astrology. Explain what being this kind of chart means for the person's temperament "
                  "and which planets are favoured: the sect light, the benefic of the sect (the most helpful planet) "
                  "and the malefic of the sect (the one that troubles least vs most). Keep it concrete, not a "
                  "definitions dump. Explain what it means in practice and why it matters for this person; be "
                  "specific to the data shown. 3–6 sentences, no generic filler.",
              0.6, 0.95, 1024},
             "sect panel");
  // Empty guidance: the opening sentence runs straight into the generic closing.
  EXPECT_NE(panelPrompt(NAMES, "Other", {"x"}, "", "en").userText.find("reading for the client. Explain what it means"),
            std::string::npos);
  // Biwheel guidance names the outer-ring label it is given; only its first 70 characters are
  // compared.
  EXPECT_EQ(panelGuidance("biwheel", "Transit Chart").substr(0, 70),
            "These are the aspects the outer-ring bodies (Transit Chart) make to th");
  // Synastry guidance takes both people's names.
  EXPECT_NE(panelGuidance("synastry", "Ada", "Bo").find("cross-aspects between Ada and Bo. Interpret"),
            std::string::npos);
  // Each listed kind must have some guidance text.
  for (const char* kind : {"balance", "shape", "points", "declination", "zr", "fixedStars", "asteroids", "midpoints",
                           "dignities", "patterns", "aspectGrid"})
    EXPECT_FALSE(panelGuidance(kind).empty()) << kind;
  // An unknown kind gets empty guidance.
  EXPECT_EQ(panelGuidance("nope"), "");
}

}  // namespace
}  // namespace orbisk::ai
