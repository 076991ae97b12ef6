/*
 * Checks that isUuid and rowIdOf accept the same texts, that a UUID text splits into two 64-bit
 * halves and comes back in lower case, and that both halves count for hashing, equality and
 * ordering.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "base/row_id.h"

namespace orbisk::base {
namespace {

// Only the 8-4-4-4-12 hex layout is accepted, in either case; braces, missing hyphens, shifted
// groups, extra characters and non-hex digits are refused.
TEST(RowId, TheUuidCheck) {
  struct Case {
    std::string text;
    bool uuid;
  } cases[] = {
      {"0f8e6b1a-3c2d-4e5f-8a9b-0c1d2e3f4a5b", true},   {"0F8E6B1A-3C2D-4E5F-8A9B-0C1D2E3F4A5B", true},
      {"00000000-0000-0000-0000-000000000000", true},   {"", false},
      {"0f8e6b1a3c2d4e5f8a9b0c1d2e3f4a5b", false},      {"0f8e6b1a-3c2d-4e5f-8a9b-0c1d2e3f4a5", false},
      {"0f8e6b1a-3c2d-4e5f-8a9b-0c1d2e3f4a5b0", false}, {"0f8e6b1a-3c2d-4e5f-8a9b-0c1d2e3f4a5g", false},
      {"0f8e6b1a 3c2d-4e5f-8a9b-0c1d2e3f4a5b", false},  {"0f8e6b1-a3c2d-4e5f-8a9b-0c1d2e3f4a5b", false},
      {"{0f8e6b1a-3c2d-4e5f-8a9b-0c1d2e3f4a5}", false}, {" 0f8e6b1a-3c2d-4e5f-8a9b-0c1d2e3f4a5", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isUuid(c.text), c.uuid) << "'" << c.text << "'";
    EXPECT_EQ(rowIdOf(c.text).has_value(), c.uuid) << "'" << c.text << "'";
  }
}

TEST(RowId, TextRoundTripsInLowerCase) {
  const auto id = rowIdOf("0F8E6B1A-3C2D-4E5F-8A9B-0C1D2E3F4A5B");
  ASSERT_TRUE(id);
  // The first sixteen hex digits, hyphens dropped, form hi and the last sixteen form lo.
  EXPECT_EQ(id->hi, 0x0f8e6b1a3c2d4e5full);
  EXPECT_EQ(id->lo, 0x8a9b0c1d2e3f4a5bull);
  EXPECT_EQ(rowIdText(*id), "0f8e6b1a-3c2d-4e5f-8a9b-0c1d2e3f4a5b");
  EXPECT_EQ(rowIdOf(rowIdText(*id)), id);
  EXPECT_TRUE(rowIdOf("00000000-0000-0000-0000-000000000000")->none());
  EXPECT_FALSE(id->none());
}

TEST(RowId, IdsDifferingInEitherHalfAreDifferentKeys) {
  // Each pair of these differs only in one half, so three distinct set entries show that both hi
  // and lo feed the hash and equality.
  const std::unordered_set<RowId> ids = {*rowIdOf("00000000-0000-0000-0000-000000000001"),
                                         *rowIdOf("00000000-0000-0001-0000-000000000000"),
                                         *rowIdOf("00000000-0000-0001-0000-000000000001")};
  EXPECT_EQ(ids.size(), 3u);
  // hi is compared first, so even an lo of all f's stays below a larger hi.
  EXPECT_LT(*rowIdOf("00000000-0000-0000-ffff-ffffffffffff"), *rowIdOf("00000000-0000-0001-0000-000000000000"));
}

}  // namespace
}  // namespace orbisk::base
