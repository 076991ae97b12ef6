/*
 * Reads an alert's kind from its stored transit name by substring matching on a lowercased copy.
 * The age mark is checked on the name as stored.
 */
#include "store/alert_kind.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace orbisk::store {

namespace {

// ASCII text is lowercased byte by byte; any other text goes through ICU with the root locale, so
// "SATÜRN" becomes "satürn" and matches.
std::string lowerCased(std::string_view text) {
  std::string out;
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.reserve(text.size());
    for (const char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  }
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

bool containsAny(const std::string& text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [&](std::string_view part) { return text.find(part) != std::string::npos; });
}

}  // namespace

AlertKind alertKindOf(std::string_view transitName) {
  if (transitName.find(AGE_ALERT_MARK) != std::string_view::npos) return AlertKind::Age;
  const std::string name = lowerCased(transitName);
  // The order of these tests decides names that mention two bodies: "Saturn–Jupiter" is Saturn,
  // because Saturn is tested first.
  if (containsAny(name, {"saturn", "satürn"})) return AlertKind::Saturn;
  if (containsAny(name, {"jupiter", "jüpiter"})) return AlertKind::Jupiter;
  if (containsAny(name, {"uranus", "uranüs"})) return AlertKind::Uranus;
  // Only the exact, case-sensitive "Solar Return" is SolarReturn; "solar return" or "Güneş" give
  // Solar.
  if (containsAny(name, {"solar", "güneş"}))
    return transitName == "Solar Return" ? AlertKind::SolarReturn : AlertKind::Solar;
  // "ay " needs the trailing space, so "ay" inside a longer word does not match unless a space
  // follows it.
  if (containsAny(name, {"lunar", "moon", "ay dönüşü", "ay "})) return AlertKind::Lunar;
  if (containsAny(name, {"mars"})) return AlertKind::Mars;
  if (containsAny(name, {"nodal", "düğüm"})) return AlertKind::Nodal;
  return AlertKind::Other;
}

}  // namespace orbisk::store
