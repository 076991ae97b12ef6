/*
 * Groups clients by their normalised referral source and credits referrers. A source credits
 * another client whose normalised name appears inside it. normaliseReferral gives the shared
 * comparison form used for both sources and names. referralReport makes one pass over the clients:
 * it groups each source under the first spelling met, searches every other client's name for the
 * longest match, and then orders both lists by count and by collation in `language`.
 */
#include "workspace/referrals.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <memory>

#include "workspace/explorer.h"

namespace orbisk::workspace {

// Leading white space is dropped because `space` stays false while `out` is empty. Trailing white
// space only sets the flag and appends nothing. Inner runs become one space. "  Dr  Ann " gives
// "dr ann".
std::string normaliseReferral(const std::string& text) {
  icu::UnicodeString in = icu::UnicodeString::fromUTF8(text);
  in.toLower(icu::Locale::getRoot());
  icu::UnicodeString out;
  bool space = false;
  for (int32_t i = 0; i < in.length();) {
    const UChar32 c = in.char32At(i);
    i += U16_LENGTH(c);
    if (u_isUWhiteSpace(c)) {
      space = !out.isEmpty();
      continue;
    }
    if (space) out.append(static_cast<UChar>(' '));
    space = false;
    out.append(c);
  }
  std::string result;
  out.toUTF8String(result);
  return result;
}

namespace {

// Trims ASCII space, tab, CR and LF only; a text made only of these gives an empty string.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Code points, so that "3 characters" counts letters rather than bytes.
std::size_t lengthOf(const std::string& s) { return icu::UnicodeString::fromUTF8(s).countChar32(); }

}  // namespace

ReferralReport referralReport(const nlohmann::json& clients, const std::string& language) {
  const std::unique_ptr<icu::Collator> collator = numericCollator(language);
  auto before = [&](const std::string& a, const std::string& b) {
    UErrorCode s = U_ZERO_ERROR;
    return collator->compareUTF8(a, b, s) == UCOL_LESS;
  };

  ReferralReport report;
  std::vector<std::string> names;
  // Names are normalised once, up front, and keep the clients' positions, so names[j] belongs to
  // clients[j].
  for (const auto& c : clients) names.push_back(normaliseReferral(columnText(c, "name")));
  std::map<std::string, std::size_t> sourceAt;
  std::map<std::size_t, std::vector<std::string>> referredBy;  // client position → referred names
  for (std::size_t i = 0; i < clients.size(); ++i) {
    const std::string written = trimmed(columnText(clients[i], "referral_source"));
    if (written.empty()) continue;
    ++report.withSource;
    const std::string source = normaliseReferral(written);
    const std::string name = columnText(clients[i], "name");
    // emplace keeps the first index for a normalised source, so later spellings join the group
    // under the first written label.
    auto [at, fresh] = sourceAt.emplace(source, report.sources.size());
    if (fresh) report.sources.push_back({written, {}});
    report.sources[at->second].names.push_back(name);

    // `best` equal to clients.size() means no referrer found. Because a name must be strictly
    // longer than the best so far, the earlier client wins on equal length. The client's own name
    // is never considered.
    std::size_t best = clients.size(), bestLength = 0;
    for (std::size_t j = 0; j < clients.size(); ++j) {
      if (j == i) continue;
      const std::size_t length = lengthOf(names[j]);
      if (length < 3 || length <= bestLength || source.find(names[j]) == std::string::npos) continue;
      best = j;
      bestLength = length;
    }
    if (best < clients.size()) {
      referredBy[best].push_back(name);
      ++report.credited;
    }
  }
  // Sources with more clients come first, and equal counts are ordered by the collator.
  std::stable_sort(report.sources.begin(), report.sources.end(), [&](const auto& a, const auto& b) {
    if (a.names.size() != b.names.size()) return a.names.size() > b.names.size();
    return before(a.label, b.label);
  });
  // referredBy is keyed by client position, so referrers come out in client order before the sort.
  for (auto& [at, referred] : referredBy)
    report.referrers.push_back({columnText(clients[at], "id"), columnText(clients[at], "name"), std::move(referred)});
  std::stable_sort(report.referrers.begin(), report.referrers.end(), [&](const auto& a, const auto& b) {
    if (a.referred.size() != b.referred.size()) return a.referred.size() > b.referred.size();
    return before(a.name, b.name);
  });
  return report;
}

}  // namespace orbisk::workspace
