// The outreach pipeline's rows: one line per reason to contact a client (an exact transit
// or return from the stored alert list, a dormant client, a follow-up never held), scored
// and ranked, then grouped per client for the dashboard panel. Pure: "now" is an argument.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/profection.h"
#include "store/alert_kind.h"

namespace orbisk::outreach {

using Instant = std::int64_t;  // UTC milliseconds
inline constexpr Instant DAY_MS = 86'400'000;

struct OutreachClient {
  std::string id, name, status, email, phone;
};

// What the pipeline reads of a session; the list comes newest `sessionDate` first.
struct OutreachSession {
  std::string id, clientId, sessionDate;  // year-month-day
  double fee = 0;                         // missing: 0
  bool fromPackage = false;
  std::string currency;   // empty: "$"
  std::string nextFocus;  // the planned next-session focus, as written
};

struct OutreachPackage {
  std::string clientId;
  double price = 0;
  std::string currency;
};

// A row of the visible alert list.
struct OutreachAlert {
  std::string id, clientId, transitName, targetDate;  // year-month-day
  std::string status;                                 // 'pending', 'contacted', 'snoozed'
  std::string contactedAt;                            // empty when never contacted
  store::AlertKind kind = store::AlertKind::Other;    // read from the name with the row
};

// Dormant and follow-up keys the astrologer closed → the UTC day of the dismissal.
using DismissedMap = std::map<std::string, std::string>;

// A row names the pipeline input's clients and alerts rather than copying their texts: the
// input's clients and alerts must outlive the rows (its sessions need not). Rows are kept
// small (at 30,000 of them, copying texts and moving wide rows were most of the time):
// what can be read from the alert or worked out from the day count is read when asked.
struct Opportunity {
  enum class Kind : std::uint8_t { Transit, Dormant, Followup };
  // A follow-up's own texts: the session whose planned focus it is, and the title made
  // of that focus.
  struct FollowupTexts {
    std::string sessionId, title;
  };

  const OutreachAlert* alert = nullptr;    // transit only
  const OutreachClient* client = nullptr;  // none when the client is not in the list
  std::string_view sharedTitle;            // the transit's name or the dormant title (one text per name)
  std::shared_ptr<const FollowupTexts> followup;
  std::shared_ptr<const chart::Profection> profection;  // "Solar Return" rows only
  double ltv = 0;
  double score = 0;
  std::int32_t daysRef = 0;  // transit: days until the target date; others: days since the session
  Kind type = Kind::Transit;
  std::int8_t templateIndex = 9;

  bool isTransit() const { return type == Kind::Transit; }
  // "transit", "dormant", "followup".
  std::string_view kind() const {
    return type == Kind::Transit ? "transit" : type == Kind::Dormant ? "dormant" : "followup";
  }
  std::string_view clientId() const { return alert ? std::string_view(alert->clientId) : std::string_view(client->id); }
  // "transit-<alert id>", "dormant-<client id>" or "followup-<session id>".
  std::string key() const {
    const std::string_view id = alert      ? std::string_view(alert->id)
                                : followup ? std::string_view(followup->sessionId)
                                           : std::string_view(client->id);
    return std::string(kind()).append("-").append(id);
  }
  std::string_view title() const { return followup ? std::string_view(followup->title) : sharedTitle; }
  std::string_view alertId() const { return alert ? std::string_view(alert->id) : std::string_view(); }
  std::string_view targetDate() const { return alert ? std::string_view(alert->targetDate) : std::string_view(); }
  std::string_view status() const { return alert ? std::string_view(alert->status) : std::string_view(); }
  std::string_view contactedAt() const { return alert ? std::string_view(alert->contactedAt) : std::string_view(); }
  // Transit: "high" up to 7 days away (past rows too), "med" up to 30, else "low";
  // dormant: "high" from 240 days on, else "med"; follow-up: "low".
  std::string_view tier() const;
};

struct OpportunityGroup {
  std::string clientId;
  const OutreachClient* client = nullptr;
  std::vector<Opportunity> ups, pasts;
  double score = 0, ltv = 0;
};

struct PipelineInput {
  std::vector<OutreachAlert> alerts;
  std::vector<OutreachClient> clients;
  std::vector<OutreachSession> sessions;  // newest first
  std::vector<OutreachPackage> packages;
  DismissedMap dismissed;
  std::string dormantTitle = "Dormant client (no recent session)";
  std::string followupTitlePrefix = "Planned follow-up: ";
  // The profection of a "Solar Return" row at its target date (natal Ascendant of the
  // client); none when the client has no coordinates or it cannot be computed.
  std::function<std::optional<chart::Profection>(const std::string& clientId, Instant at)> profectionAt;
};

// The e-mail template an alert of this kind preselects.
int templateIndexFor(store::AlertKind kind);
// "high" up to 7 days away (past rows too), "med" up to 30, else "low".
const char* transitTier(long long daysRef);
// ceiling((target day at 00:00 UTC − now) / DAY); nullopt for a date that does not parse.
std::optional<long long> daysUntil(const std::string& targetDate, Instant now);

// Every opportunity, highest score first (stable).
std::vector<Opportunity> buildOpportunities(const PipelineInput& input, Instant now);
// The sorted list per client: upcoming and past rows, de-duplicated by title, groups by score.
// Takes the list (pass it with std::move when it is not needed afterwards).
std::vector<OpportunityGroup> groupOpportunities(std::vector<Opportunity> sorted);

// The symbol the client pays in most: sessions (newest first), then packages; a missing
// currency counts as "$"; on a tie the one counted first wins.
std::string mostUsedCurrency(const std::string& clientId, const std::vector<OutreachSession>& sessions,
                             const std::vector<OutreachPackage>& packages);
// The same for every group with a value, in one pass (empty for a group without one).
std::vector<std::string> groupCurrencies(std::span<const OpportunityGroup> groups,
                                         const std::vector<OutreachSession>& sessions,
                                         const std::vector<OutreachPackage>& packages);

}  // namespace orbisk::outreach
