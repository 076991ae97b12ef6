/*
 * Builds the main window's data as one JSON object from a fixed series of queries run in order. It
 * reads the full client, session and package lists, then the counts and revenue text that form
 * stats, and, only when a client is selected, that client's row, sessions, packages and
 * per-package usage. All steps share one try block, so the first throwing query stops the rest and
 * its message sits in loadError beside the keys already filled.
 */
#include "store/workspace_data.h"

#include <cstdlib>

#include "store/database.h"
#include "store/diagnostic_log.h"
#include "store/revenue_text.h"

namespace orbisk::store {

namespace {

// Counts may arrive as numbers or as text; anything else counts as 0.
long long countOf(const Json& row, const char* column) {
  auto it = row.find(column);
  if (it == row.end()) return 0;
  if (it->is_number()) return it->get<long long>();
  // Text goes through strtoll in base 10, so "12abc" gives 12 and text with no leading digits
  // gives 0.
  if (it->is_string()) return std::strtoll(it->get<std::string>().c_str(), nullptr, 10);
  return 0;
}

// An empty result gives an empty object, so countOf on it falls back to 0 for every column.
Json firstRow(const Json& rows) { return rows.empty() ? Json::object() : rows.front(); }

}  // namespace

Json loadWorkspaceData(Database& db, const WorkspaceLoadInput& input) {
  Json out = Json::object();
  try {
    out["clients"] = db.query("SELECT * FROM clients ORDER BY name ASC");
    out["sessions"] = db.query(
        "SELECT s.*, c.name as client_name FROM sessions s JOIN clients c ON s.client_id = c.id "
        "ORDER BY s.session_date DESC, s.created_at DESC, s.id");  // sessions of one day: newest entered first
    out["packages"] = db.query("SELECT * FROM packages");
    const Json count = firstRow(db.query("SELECT COUNT(*) as count FROM sessions"));

    Json stats;
    // totalClients is the size of the list already read, while totalSessions comes from a separate
    // COUNT query.
    stats["totalClients"] = out["clients"].size();
    stats["totalSessions"] = countOf(count, "count");
    stats["annualRevenue"] =
        annualRevenueText(out["sessions"], out["packages"], input.currentYear, input.formCurrency, input.numberLocale);
    // An alert counts as contacted when its status is contacted or booked, or when contacted_at is
    // set under any status, so every booked alert is also counted as contacted.
    const Json progress = firstRow(db.query(
        "SELECT COUNT(*) FILTER (WHERE status IN ('contacted', 'booked') OR contacted_at IS NOT NULL) as contacted, "
        "COUNT(*) FILTER (WHERE status = 'booked') as booked FROM transit_alerts"));
    stats["contacted"] = countOf(progress, "contacted");
    stats["booked"] = countOf(progress, "booked");
    out["stats"] = stats;

    if (input.selectedClientId) {
      // The selected row is picked from the list already read; when no client has that id,
      // selectedClient stays absent while the queries below still run.
      for (const auto& c : out["clients"])
        if (c.value("id", "") == *input.selectedClientId) out["selectedClient"] = c;
      const Json id = Json::array({*input.selectedClientId});
      out["selectedSessions"] =
          db.query("SELECT * FROM sessions WHERE client_id = $1 ORDER BY session_date DESC, created_at DESC, id", id);
      out["selectedPackages"] = db.query("SELECT * FROM packages WHERE client_id = $1 ORDER BY purchased_at ASC", id);
      Json used = Json::object();
      // Sessions without a package are excluded, so a package never drawn from has no key in
      // usedCounts rather than a 0.
      for (const auto& row : db.query("SELECT package_id, COUNT(*) as used FROM sessions "
                                      "WHERE client_id = $1 AND package_id IS NOT NULL GROUP BY package_id",
                                      id))
        used[row.value("package_id", "")] = countOf(row, "used");
      out["usedCounts"] = used;
    }
  } catch (const std::exception& e) {
    // The error is logged and stored instead of rethrown, so the caller still gets an object.
    logDiagnostic("Error loading data:", e.what());
    out["loadError"] = e.what();
  }
  return out;
}

}  // namespace orbisk::store
