// The country check of the birth-place review, aliases included.
#include <gtest/gtest.h>

#include "workspace/birth_place_mismatch.h"

namespace orbisk::workspace {
namespace {

using Json = nlohmann::json;

TEST(BirthPlaceMismatch, CountryNamedInThePlaceOrByAlias) {
  const struct {
    const char* place;
    Json country;
    bool mismatch;
  } cases[] = {
      {"Paris, France", "France", false},
      {"Springfield, USA", "United States", false},  // alias
      {"Leeds, England", "United Kingdom", false},   // alias
      {"Dubai, UAE", "United Arab Emirates", false},
      {"Seoul, Korea", "South Korea", false},
      {"London, Ontario", "United Kingdom", true},
      {"London, Ontario, Canada", "United Kingdom", true},
      {"London", "United Kingdom", false},   // one part only
      {"London, ", "Canada", false},         // the second part is empty
      {"Toronto, Ontario", nullptr, false},  // no country
      {"Toronto, Ontario", "", false},
      {"Köln, DEUTSCHLAND", "Deutschland", false},  // case ignored
      {"Lyon, Frankreich", "France", true},         // no alias table for France
  };
  for (const auto& c : cases) {
    const Json client = {{"birth_place", c.place}, {"country", c.country}};
    EXPECT_EQ(birthPlaceMismatch(client), c.mismatch) << c.place << " / " << c.country.dump();
  }
}

}  // namespace
}  // namespace orbisk::workspace
