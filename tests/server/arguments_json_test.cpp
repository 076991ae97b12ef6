// A large command body is parsed by another parser than a small one: both must give the
// value the JSON library's own parser gives, or refuse what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "api/arguments_json.h"

namespace orbisk::api {
namespace {

// The same value with a long text beside it, so the body is large enough for the fast path.
std::string large(const std::string& value) {
  return R"({"filler": ")" + std::string(70 * 1024, 'x') + R"(", "value": )" + value + "}";
}

TEST(ArgumentsJson, LargeBodiesGiveTheJsonLibrarysValue) {
  const char* const values[] = {
      "0",
      "5",
      "-1",
      "9223372036854775807",
      "9223372036854775808",
      "18446744073709551615",
      "18446744073709551616",  // beyond 64 bits: the JSON library makes it a floating number
      "1.5",
      "-0.0",
      "1e300",
      "true",
      "false",
      "null",
      R"("")",
      R"("a \"quoted\" \\ line\nbreak")",
      R"("\u00e9 \ud83c\udf19 ş 日本")",
      R"([1, [2, {"a": []}], {}])",
      R"({"a": 1, "a": 2})",
      R"({"nested": {"x": [null]}})",
  };
  for (const char* value : values) {
    const std::string body = large(value);
    const nlohmann::json expected = nlohmann::json::parse(body);
    const nlohmann::json parsed = parseArgumentsJson(body);
    EXPECT_EQ(parsed, expected) << value;
    EXPECT_EQ(parsed["value"].type(), expected["value"].type()) << value;
    EXPECT_EQ(parsed.dump(), expected.dump()) << value;
  }
  for (const std::string& broken : {large("01"), large("[1,]"), large(R"("\xff")"), large("NaN"), large("1") + "x"}) {
    EXPECT_TRUE(parseArgumentsJson(broken).is_discarded()) << broken.substr(broken.size() - 20);
  }
  EXPECT_EQ(parseArgumentsJson(R"({"small": [1, -2, 3.5]})"), nlohmann::json::parse(R"({"small": [1, -2, 3.5]})"));
}

// Nesting is refused before anything recurses into it, however large the body; strings
// holding brackets do not count.
TEST(ArgumentsJson, NestingDeeperThanAnyCommandNeedsIsRefused) {
  const auto nested = [](int depth, const char* open, const char* close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return R"({"name": )" + text + "}";
  };
  struct Case {
    std::string body;
    bool refused;
  };
  const Case cases[] = {
      {nested(MAX_ARGUMENT_DEPTH - 1, "[", "]"), false},
      {nested(MAX_ARGUMENT_DEPTH, "[", "]"), true},
      {nested(100'000, "[", "]"), true},                               // large: simdjson's path
      {nested(10'000, R"({"a":)", "}"), true},                         // objects, small body
      {nested(100'000, R"({"a":)", "}"), true},                        // objects, large body
      {R"({"name": ")" + std::string(100'000, '[') + R"("})", false},  // brackets inside a string
      {R"({"name": "\"[[[[", "x": [[1]]})", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nestedDeeperThan(c.body, MAX_ARGUMENT_DEPTH), c.refused) << c.body.substr(0, 40);
    EXPECT_EQ(parseArgumentsJson(c.body).is_discarded(), c.refused) << c.body.substr(0, 40);
  }
}

}  // namespace
}  // namespace orbisk::api
