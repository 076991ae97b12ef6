/*
 * Pins down how table texts get their values: substitute fills the first occurrence of each known
 * placeholder it is given a value for, substituteEvery fills every occurrence of one named
 * placeholder in template bodies, and placeholdersIn lists the names a text uses.
 */
#include <gtest/gtest.h>

#include "i18n/strings.h"

using namespace orbisk::i18n;

TEST(Substitution, FirstOccurrenceOfEachKnownPlaceholder) {
  struct Case {
    const char* text;
    std::map<std::string, std::string> values;
    const char* expected;
  };
  // The second case shows that a repeated placeholder keeps its later copies. The last case shows
  // that an empty value removes the placeholder but keeps the text around it.
  const Case cases[] = {
      {"{n} of {total} left", {{"n", "2"}, {"total", "5"}}, "2 of 5 left"},
      {"{name} and {name}", {{"name", "Ada"}}, "Ada and {name}"},
      {"Hi {name}, {n}", {{"name", "{n}"}, {"n", "3"}}, "Hi {n}, 3"},  // values are not searched again
      {"{count} left", {{"count", "4"}}, "{count} left"},              // not a known placeholder
      {"{date} at {time}", {{"time", "12:00"}}, "{date} at 12:00"},    // only the given ones
      {"no placeholders", {{"n", "1"}}, "no placeholders"},
      {"— {astrologer}", {{"astrologer", ""}}, "— "},
  };
  for (const Case& c : cases) EXPECT_EQ(substitute(c.text, c.values), c.expected) << c.text;
}

TEST(Substitution, EveryOccurrenceForTemplateBodies) {
  EXPECT_EQ(substituteEvery("Dear {name}, … {name}!", "name", "Ada"), "Dear Ada, … Ada!");
  // The inserted value spells the placeholder itself, yet is not searched again, so the text comes
  // out unchanged.
  EXPECT_EQ(substituteEvery("{name}{name}", "name", "{name}"), "{name}{name}");
  EXPECT_EQ(substituteEvery("none", "name", "Ada"), "none");
}

TEST(Substitution, FindsPlaceholdersOfATableText) {
  // The expected names are in alphabetical order.
  EXPECT_EQ(placeholdersIn(text("en", "apptReminderMsg")), (std::vector<std::string>{"date", "name", "sign", "time"}));
  EXPECT_EQ(placeholdersIn(text("en", "referralThankYou")), (std::vector<std::string>{"astrologer", "n", "name"}));
  EXPECT_TRUE(placeholdersIn(text("en", "noClientFound")).empty());
}
