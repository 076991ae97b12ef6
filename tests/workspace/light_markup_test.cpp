// The model texts' light markup: each input line and the block it becomes.
#include <gtest/gtest.h>

#include "workspace/light_markup.h"

namespace orbisk::workspace {
namespace {

// A span is an object holding its text and a style: plain, bold or italic.
Json plain(const std::string& t) { return {{"text", t}, {"style", "plain"}}; }
Json bold(const std::string& t) { return {{"text", t}, {"style", "bold"}}; }
Json italic(const std::string& t) { return {{"text", t}, {"style", "italic"}}; }
// Blocks carry a type plus their own fields: a level for headings, a number kept as text for
// numbered items, and spans for every kind with text.
Json heading(int level, Json spans) { return {{"type", "heading"}, {"level", level}, {"spans", spans}}; }
Json bullet(Json spans) { return {{"type", "bullet"}, {"spans", spans}}; }
Json numbered(const std::string& n, Json spans) { return {{"type", "numbered"}, {"number", n}, {"spans", spans}}; }
Json paragraph(Json spans) { return {{"type", "paragraph"}, {"spans", spans}}; }
// Rules and gaps have no text, so they carry no spans.
const Json RULE = {{"type", "rule"}};
const Json GAP = {{"type", "gap"}};

struct Case {
  const char* input;
  Json blocks;
};

// Input is split on "\n" and on "\r\n", and every line yields exactly one block; blank or
// whitespace-only lines become gaps, and markers are recognised after leading spaces.
TEST(LightMarkup, EachLineBecomesOneBlock) {
  const Case cases[] = {
      {"### Small", {heading(3, {plain("Small")})}},
      {"## Middle", {heading(2, {plain("Middle")})}},
      {"# Large", {heading(1, {plain("Large")})}},
      {"   ## Indented heading  ", {heading(2, {plain("Indented heading")})}},
      // Only "#" runs followed by a space are headings.
      {"#hashtag", {paragraph({plain("#hashtag")})}},
      {"#### Four", {paragraph({plain("#### Four")})}},
      {"* star item", {bullet({plain("star item")})}},
      {"- dash item", {bullet({plain("dash item")})}},
      {"-no space", {paragraph({plain("-no space")})}},
      {"12. Twelfth step", {numbered("12", {plain("Twelfth step")})}},
      {"3.No space", {paragraph({plain("3.No space")})}},
      {"3 . spaced", {paragraph({plain("3 . spaced")})}},
      {"---", {RULE}},
      {"  ***  ", {RULE}},
      {"----", {paragraph({plain("----")})}},
      // A paragraph keeps the line untrimmed.
      {"  indented text", {paragraph({plain("  indented text")})}},
      {"", {GAP}},
      {"   ", {GAP}},
      {"one\n\ntwo", {paragraph({plain("one")}), GAP, paragraph({plain("two")})}},
      {"windows\r\nline", {paragraph({plain("windows")}), paragraph({plain("line")})}},
      {"# Title\n- a\n1. b\n---",
       {heading(1, {plain("Title")}), bullet({plain("a")}), numbered("1", {plain("b")}), RULE}},
  };
  // The whole block array is compared as JSON, so block order, every field and the exact span
  // split all count.
  for (const auto& c : cases) EXPECT_EQ(parseLightMarkup(c.input), c.blocks) << "input: " << c.input;
}

// Bold and italic markers are parsed inside the text of headings, bullets and numbered items as
// well as paragraphs.
TEST(LightMarkup, BoldAndItalicInsideLines) {
  const Case cases[] = {
      {"a **b** c", {paragraph({plain("a "), bold("b"), plain(" c")})}},
      {"a *b* c", {paragraph({plain("a "), italic("b"), plain(" c")})}},
      {"**Mars** and *Venus*", {paragraph({bold("Mars"), plain(" and "), italic("Venus")})}},
      {"## **Bold** heading", {heading(2, {bold("Bold"), plain(" heading")})}},
      {"- *slow* down", {bullet({italic("slow"), plain(" down")})}},
      {"2. **Act**", {numbered("2", {bold("Act")})}},
      // Unclosed or empty markers stay as text.
      {"5 * 3 = 15", {paragraph({plain("5 * 3 = 15")})}},
      {"**open", {paragraph({plain("**open")})}},
      {"a ** b", {paragraph({plain("a ** b")})}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseLightMarkup(c.input), c.blocks) << "input: " << c.input;
}

// HTML-looking text is only ever text in a span; the page renders spans as text nodes.
TEST(LightMarkup, HtmlLookingTextStaysText) {
  const Json blocks = parseLightMarkup("<img src=x onerror=alert(1)> **<b>x</b>**");
  // The tags inside the bold markers stay verbatim inside the bold span; only the asterisks are
  // taken as markup.
  EXPECT_EQ(blocks, Json::array({paragraph({plain("<img src=x onerror=alert(1)> "), bold("<b>x</b>")})}));
}

}  // namespace
}  // namespace orbisk::workspace
