/*
 * Splits a comma-separated tags column into a de-duplicated list, rebuilds the stored text from
 * such a list, and gathers a sorted tag vocabulary across clients. parseTags and both
 * tagVocabulary overloads go through collectTags, which trims each piece with trimText and drops a
 * piece whose lowerCase form is already in the `seen` set it is handed. joinTags reuses parseTags
 * on its own joined text. Because tagVocabulary passes one set for all clients, de-duplication
 * spans clients, not just one column. Sorting goes through sortCollated, an ICU collator with
 * numeric ordering, with plain byte order when no collator can be made.
 */
#include "workspace/tags.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace orbisk::workspace {

namespace {

// Adds the tags of `stored` to `out`, skipping lower-case forms already in `seen`.
void collectTags(std::string_view stored, std::vector<std::string>& out, std::unordered_set<std::string>& seen) {
  std::size_t start = 0;
  // `<=` lets the loop run once after the last comma so the final piece is read: "a,b" gives start
  // 0 → "a", start 2 → comma = 3 → "b", start 4 stops; with "a," the last pass sees an empty piece
  // and skips it.
  while (start <= stored.size()) {
    std::size_t comma = stored.find(',', start);
    if (comma == std::string_view::npos) comma = stored.size();
    const std::string_view piece = trimText(stored.substr(start, comma - start));
    // insert reports false for a lower-case form already present, so "VIP, vip" keeps only the
    // first written "VIP".
    if (!piece.empty() && seen.insert(lowerCase(piece)).second) out.emplace_back(piece);
    start = comma + 1;
  }
}

}  // namespace

std::string_view trimText(std::string_view s) {
  // ASCII white space plus the no-break and ideographic spaces a keyboard may give.
  static constexpr std::string_view wide[] = {"\u00A0", "\u3000", "\uFEFF"};
  for (bool changed = true; changed;) {
    changed = false;
    while (!s.empty() && std::string_view(" \t\n\r\f\v").find(s.front()) != std::string_view::npos)
      s.remove_prefix(1), changed = true;
    while (!s.empty() && std::string_view(" \t\n\r\f\v").find(s.back()) != std::string_view::npos)
      s.remove_suffix(1), changed = true;
    for (std::string_view w : wide) {
      if (s.starts_with(w)) s.remove_prefix(w.size()), changed = true;
      if (s.ends_with(w)) s.remove_suffix(w.size()), changed = true;
    }
  }
  return s;
}

std::string lowerCase(std::string_view text) {
  // Most names and places are plain ASCII; they need no trip through ICU (the sidebar
  // lower-cases every client on every keystroke).
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  // Decodes UTF-8 and lower-cases under the root locale, so the result does not change with the
  // process's locale.
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::vector<std::string> parseTags(std::optional<std::string_view> stored) {
  std::vector<std::string> out;
  // An empty or absent column returns before any set is built.
  if (!stored || stored->empty()) return out;
  std::unordered_set<std::string> seen;
  collectTags(*stored, out, seen);
  return out;
}

std::optional<std::string> joinTags(const std::vector<std::string>& tags) {
  std::string joined;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (i) joined += ',';
    joined += tags[i];
  }
  // Re-parsing splits entries that hold commas, trims and de-duplicates: {"VIP, career", " vip"}
  // joins to "VIP, career, vip", parses to ["VIP", "career"] and is stored as "VIP, career".
  const std::vector<std::string> parsed = parseTags(joined);
  // Every entry blank or empty: nullopt, so nothing but NULL is stored.
  if (parsed.empty()) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    if (i) out += ", ";
    out += parsed[i];
  }
  return out;
}

std::vector<std::string> tagVocabulary(const nlohmann::json& clients, const std::string& localeTag) {
  std::vector<const std::string*> stored;
  for (const auto& client : clients) {
    const auto it = client.find("tags");
    // Keeps pointers into the JSON's own strings, valid for this call; clients whose `tags` is
    // missing or not a string are skipped.
    if (it != client.end() && it->is_string()) stored.push_back(&it->get_ref<const std::string&>());
  }
  return tagVocabulary(stored, localeTag);
}

std::vector<std::string> tagVocabulary(const std::vector<const std::string*>& storedTags,
                                       const std::string& localeTag) {
  std::vector<std::string> vocabulary;
  // One set for all clients: the spelling of the first client met wins across the whole
  // vocabulary.
  std::unordered_set<std::string> seen;
  for (const std::string* tags : storedTags)
    if (tags) collectTags(*tags, vocabulary, seen);

  sortCollated(vocabulary, localeTag);
  return vocabulary;
}

void sortCollated(std::vector<std::string>& texts, const std::string& localeTag) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale::forLanguageTag(localeTag, status), status));
  // Unknown tag or failed collator: plain byte order, so the result is still sorted.
  if (U_FAILURE(status) || !collator) {
    std::sort(texts.begin(), texts.end());
    return;
  }
  // Numeric collation orders digit runs by value, so "Tag 2" sorts before "Tag 10".
  collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  // stable_sort keeps first-met order among texts the collator calls equal; each comparison uses
  // its own error status.
  std::stable_sort(texts.begin(), texts.end(), [&](const std::string& a, const std::string& b) {
    UErrorCode s = U_ZERO_ERROR;
    return collator->compareUTF8(a, b, s) == UCOL_LESS;
  });
}

}  // namespace orbisk::workspace
