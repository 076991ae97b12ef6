// Times refreshAlerts over growing numbers of active clients. "scan" is the scan alone
// (table, natal positions, crossings; the inserts run alongside it), "total" the whole
// refresh, "store after scan" what the statements add once the scan is done (the rest of
// the inserts, the cleanup, the promotion and the list). Each size runs twice: first into
// an empty table, then again over the rows it made (every insert meets its conflict);
// the "list" line is the visible list's statement alone, rows to JSON included.
//
//   orbisk_scan_bench [sizes...]      default: 100 1000 10000
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "outreach/alert_refresher.h"
#include "store/database.h"

using orbisk::outreach::AlertRefresher;
using orbisk::store::Database;
using orbisk::store::DatabaseOptions;
using orbisk::store::Json;

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100, 1000, 10000};

  std::string dir = (std::filesystem::temp_directory_path() / "orbisk-scan-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 1;
  int status = 0;
  {
    DatabaseOptions options;
    options.dataDir = dir;
    Database db(options);
    AlertRefresher alerts(db, [] { return std::int64_t{1'772'359'200'000}; });  // 2026-03-01T10:00Z
    const bool opened = db.waitUntilOpened();
    alerts.waitForRefreshes();  // the refresh at opening, over an empty table
    if (!opened) {
      std::fprintf(stderr, "cannot open the database: %s\n", db.state().error.value_or("").c_str());
      status = 1;
    }
    std::printf("%8s  %-6s  %9s  %17s  %9s  %9s  %8s\n", "clients", "run", "scan ms", "store after scan", "total ms",
                "found", "listed");
    for (int n : sizes) {
      if (status) break;
      db.query("TRUNCATE clients CASCADE");
      // Births spread over 1940-2008 and over the day, in a handful of zones.
      db.query(
          "INSERT INTO clients (name, birth_date, birth_time, birth_place, timezone) SELECT 'Client ' || g, DATE "
          "'1940-01-01' + (g * 7919 % 25000), TIME '00:00' + (g * 104729 % 1440) * interval '1 minute', 'Place', "
          "(ARRAY['Europe/Istanbul', 'America/New_York', 'Asia/Tokyo', 'Europe/Berlin', NULL])[1 + g % 5] FROM "
          "generate_series(1, $1::int) g",
          {n});
      for (const char* run : {"empty", "again"}) {
        const auto t0 = std::chrono::steady_clock::now();
        alerts.refreshAlerts();
        const double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const auto s = alerts.lastAlertRefresh();
        std::printf("%8d  %-6s  %9.1f  %17.1f  %9.1f  %9zu  %8zu\n", n, run, s.scanMs, total - s.scanMs, total, s.found,
                    alerts.transitAlerts().size());
        std::fflush(stdout);
      }
      // The visible list alone, read again over the main connection.
      const auto l0 = std::chrono::steady_clock::now();
      const std::size_t listed =
          db.query(
                "SELECT a.*, c.name as client_name FROM transit_alerts a JOIN clients c ON a.client_id = c.id "
                "WHERE a.dismissed = FALSE AND (a.snooze_until IS NULL OR a.snooze_until <= CURRENT_DATE) "
                "ORDER BY a.target_date ASC")
              .size();
      std::printf("%8d  %-6s  %9s  %17.1f  %9s  %9s  %8zu\n", n, "list", "",
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - l0).count(), "", "",
                  listed);
    }
  }
  std::filesystem::remove_all(dir);
  return status;
}
