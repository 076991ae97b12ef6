/*
 * Decides whether a client's birth-place text fails to name its stored country. The place is split
 * on commas, and only places with two or more non-empty parts are judged. The country, plus the
 * aliases listed for a few countries, is then searched for as a lower-case substring.
 */
#include "workspace/birth_place_mismatch.h"

#include <map>
#include <string>
#include <vector>

#include "workspace/tags.h"

namespace orbisk::workspace {

namespace {

// Lower-case country name → the other names people write for it.
const std::map<std::string, std::vector<std::string>>& countryAliases() {
  // Keys are lower case because they are looked up with the lower-cased country.
  static const std::map<std::string, std::vector<std::string>> aliases = {
      {"united states", {"usa", "u.s.", "u.s.a.", "america", "united states of america"}},
      {"united kingdom", {"uk", "u.k.", "england", "scotland", "wales", "britain", "great britain"}},
      {"united arab emirates", {"uae"}},
      {"south korea", {"korea"}},
      {"russia", {"russian federation"}},
  };
  return aliases;
}

std::string textOf(const nlohmann::json& row, const char* column) {
  const auto it = row.find(column);
  // A missing or non-text column reads as empty, so a client without a country is never flagged.
  return (it != row.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

}  // namespace

bool birthPlaceMismatch(const nlohmann::json& client) {
  const std::string country = lowerCase(textOf(client, "country"));
  if (country.empty()) return false;
  const std::string place = textOf(client, "birth_place");

  int parts = 0;
  // The loop runs once more when start equals the size, so the last part is counted: "Paris,
  // France" gives 2 and "Paris," gives 1.
  for (std::size_t start = 0; start <= place.size();) {
    std::size_t comma = place.find(',', start);
    if (comma == std::string::npos) comma = place.size();
    if (!trimText(std::string_view(place).substr(start, comma - start)).empty()) ++parts;
    start = comma + 1;
  }
  if (parts < 2) return false;

  const std::string lowerPlace = lowerCase(place);
  // A substring test: "Austin, Texas, United States" contains "united states", so it is no
  // mismatch.
  if (lowerPlace.find(country) != std::string::npos) return false;
  const auto aliases = countryAliases().find(country);
  if (aliases != countryAliases().end())
    for (const auto& alias : aliases->second)
      if (lowerPlace.find(alias) != std::string::npos) return false;
  return true;
}

}  // namespace orbisk::workspace
