// The explorer's two tables over the whole practice: each client's metrics, the search
// and the sort (collation of the UI language, numbers inside texts in numeric order).
// Built once per state of the practice and language; a search or a sort then costs one
// pass over pre-lower-cased texts and pre-computed sort keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>
#include <unicode/coll.h>

#include "workspace/row_search.h"

namespace orbisk::workspace {

using Json = nlohmann::json;

// The practice as loadWorkspaceData reads it: clients (name order), sessions (with
// client_name, newest first) and packages, each a list of rows.
struct CsvSource {
  const Json& clients;
  const Json& sessions;
  const Json& packages;
};

// A column of a row as text ("" for NULL or missing; numbers as JSON writes them), its
// currency symbol ("$" when missing) and a number column (0 when not a number).
std::string columnText(const Json& row, const char* column);
std::string currencyOf(const Json& row);
double numberOf(const Json& row, const char* column);

// The collator of the UI language (the root one when ICU has none), numbers in order.
std::unique_ptr<icu::Collator> numericCollator(const std::string& language);

// One client's figures over its sessions and packages.
struct ClientMetrics {
  long long count = 0;                                  // session rows
  std::vector<std::pair<std::string, double>> amounts;  // per currency symbol, first met first
  double ltvTotal = 0;                                  // all currencies summed (for sorting)
  std::string last;                                     // latest session day, or empty
};
// The per-currency sums as "$1,200 + €300" with the locale's digit grouping; "" when none.
std::string ltvText(const ClientMetrics& metrics, const std::string& numberLocale);

// A session as the explorer shows, searches, sorts and sums it: a few texts rather than
// a JSON object per row, which made up most of the index's building time and memory.
struct ExplorerSession {
  std::string id, clientId, clientName;
  std::string date;  // YYYY-MM-DD, or empty
  std::string topic, notes, focus;
  std::string currency;  // "$" when missing
  double fee = 0;        // 0 when not a number
  double revenue = 0;    // what the session adds to its client's value (0 when from a package)
};

struct ExplorerQuery {
  std::string kind;        // "clients" or "sessions"
  std::string searchText;  // as typed; trimmed and lower-cased here
  std::string sortKey;     // clients: name status birthDate birthPlace sessions value lastSession;
                           // sessions: date client topic fee (unknown: name / date)
  bool descending = false;
};

class ExplorerIndex {
 public:
  // Keeps the rows; `language` chooses the collation.
  ExplorerIndex(Json clients, std::vector<ExplorerSession> sessions, const Json& packages, const std::string& language);
  ExplorerIndex(Json clients, const Json& sessions, const Json& packages, const std::string& language);
  ~ExplorerIndex();

  // Positions in the clients or sessions list of the rows passing the search, in sort
  // order (equal keys keep the list's order). Throws std::invalid_argument for an
  // unknown kind.
  std::vector<std::size_t> rows(const ExplorerQuery& query) const;

  const Json& clients() const { return clients_; }
  const std::vector<ExplorerSession>& sessions() const { return sessions_; }
  const ClientMetrics& metrics(std::size_t client) const { return metrics_[client]; }
  const std::string& language() const { return language_; }

 private:
  struct SortColumn;
  const SortColumn& column(const std::string& kind, const std::string& key) const;
  const std::vector<std::size_t>& sorted(const std::string& kind, const std::string& key, bool descending) const;

  const std::vector<std::uint8_t>& matches(const std::string& kind, const std::string& needle) const;

  std::string language_;
  Json clients_;
  std::vector<ExplorerSession> sessions_;
  std::vector<ClientMetrics> metrics_;
  RowTexts clientTexts_, sessionTexts_;  // the searched columns, lower-cased, NUL-joined
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::unique_ptr<SortColumn>> columns_;
  mutable std::map<std::tuple<std::string, std::string, bool>, std::vector<std::size_t>> orders_;
  // Each tab's last search: typing on narrows it, and a new sort order reuses it.
  struct LastSearch {
    std::string needle;
    std::vector<std::uint8_t> matched;  // one flag per row
  };
  mutable std::map<std::string, LastSearch> lastSearch_;
};

}  // namespace orbisk::workspace
