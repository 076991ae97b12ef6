// The referrals report: clients grouped by how they found the practice, and the clients
// whose name a referral source mentions (they referred the client with that source).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbisk::workspace {

// Trimmed, lower-cased, runs of white space as one space.
std::string normaliseReferral(const std::string& text);

struct ReferralSource {
  std::string label;               // the first written form met, trimmed
  std::vector<std::string> names;  // the clients with this source, in list order
};

struct Referrer {
  std::string id, name;
  std::vector<std::string> referred;  // names of the clients whose source names this one
};

struct ReferralReport {
  std::vector<ReferralSource> sources;  // most clients first, then by label (collation)
  std::vector<Referrer> referrers;      // most referred first, then by name (collation)
  long long withSource = 0;             // clients with a non-empty source
  long long credited = 0;               // clients credited to a referrer
};

// `clients` in name order (rows with id, name, referral_source); `language` collates.
// A source credits the other client whose normalised name (3 characters or more) is
// equal to or inside it; of several, the longest name, then the first in name order.
ReferralReport referralReport(const nlohmann::json& clients, const std::string& language);

}  // namespace orbisk::workspace
