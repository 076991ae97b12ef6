// Clients benchmark (not a test). Generates a practice in a private cluster of its own
// (default 10,000 clients and 100,000 sessions, made by the database in two statements),
// then times through the command table, as the page calls them:
//   - the first read of the practice into memory (a new App on the generated database),
//   - workspaceSummary (the dashboard's figures and the status counts),
//   - sidebarClients for each keystroke of a search ("a", "an", "ann", ...), a status
//     filter and a tag filter, with the sidebar's viewport,
//   - logSession followed by the card's sessionHistory (a write and what the page asks next),
//   - loadWorkspaceData (everything as JSON; scripts only, the page no longer asks for it).
//
//   orbisk_clients_bench [--clients N] [--sessions M] [--runs R]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "api/app.h"
#include "store/database.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

namespace {

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stats {
  double median, worst;
};
Stats stats(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

}  // namespace

int main(int argc, char** argv) {
  long clients = 10000, sessions = 100000;
  int runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--clients")) clients = std::atol(argv[i + 1]);
    if (!std::strcmp(argv[i], "--sessions")) sessions = std::atol(argv[i + 1]);
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
  }
  std::string dir = (fs::temp_directory_path() / "orbisk-clients-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 1;
  ::setenv("ORBISK_NO_KEYRING", "1", 1);
  int status = 0;
  {
    orbisk::api::AppOptions options;
    options.dataDir = dir + "/data";
    options.configDir = dir + "/config";
    orbisk::api::App app(options);
    const auto& commands = app.commands();
    auto call = [&](const char* name, const Json& args) {
      const Json reply = commands.call(name, args);
      if (!reply.contains("result")) {
        std::fprintf(stderr, "%s failed: %s\n", name, reply.dump().c_str());
        std::exit(1);
      }
      return reply["result"];
    };
    call("databaseState", Json::object());

    // The generator: names, places and tags varied enough that searches match a share.
    orbisk::store::DatabaseOptions direct;
    direct.dataDir = options.dataDir;
    orbisk::store::Database db(direct);
    db.waitUntilOpened();
    auto started = Clock::now();
    db.query(
        "INSERT INTO clients (name, birth_date, birth_time, birth_place, email, status, latitude, longitude, timezone, "
        "country, tags) SELECT (ARRAY['Anna','Ben','Cara','Dmitri','Elif','Farah','Goran','Hana'])[1 + i % 8] || ' ' || "
        "md5(i::text), DATE '1950-01-01' + (i % 20000), TIME '00:00' + (i % 1440) * INTERVAL '1 minute', "
        "(ARRAY['London, United Kingdom','Paris, France','Ankara, Turkey','Caracas, Venezuela','Osaka, Japan'])[1 + i % 5], "
        "CASE WHEN i % 3 = 0 THEN 'c' || i || '@example.com' END, CASE WHEN i % 4 = 0 THEN 'passive' ELSE 'active' END, "
        "51.5, -0.12, 'Europe/London', 'United Kingdom', "
        "CASE WHEN i % 2 = 0 THEN (ARRAY['VIP','Career','Love, Family','Returning','item' || (i % 50)])[1 + i % 5] END "
        "FROM generate_series(1, $1) AS i",
        Json::array({clients}));
    db.query(
        "INSERT INTO sessions (client_id, session_date, topic, fee) SELECT ids.id, DATE '2020-01-01' + (s % 2000), "
        "'Session ' || s, 80 + s % 100 FROM generate_series(1, $1) AS s "
        "JOIN (SELECT id, row_number() OVER (ORDER BY id) - 1 AS n FROM clients) ids ON ids.n = s % $2",
        Json::array({sessions, clients}));
    std::printf("generated %ld clients and %ld sessions in %.0f ms\n", clients, sessions, millisSince(started));

    // A second App on the same database: its first answer waits for the whole read.
    started = Clock::now();
    {
      orbisk::api::App fresh(options);
      fresh.commands().call("workspaceSummary", Json::object());
      std::printf("first read of the practice (new App, first answer): %.1f ms\n", millisSince(started));
    }

    const auto timeCalls = [&](const char* what, const std::vector<Json>& calls, const char* name) {
      std::vector<double> times;
      std::size_t bytes = 0;
      for (int r = 0; r < runs; ++r)
        for (Json args : calls) {
          started = Clock::now();
          bytes = std::max(bytes, call(name, args).dump().size());
          times.push_back(millisSince(started));
        }
      const Stats s = stats(times);
      std::printf("%s: median %.2f ms, worst %.2f ms (%zu calls, largest answer %zu bytes)\n", what, s.median, s.worst,
                  times.size(), bytes);
    };
    timeCalls("workspaceSummary", {Json::object()}, "workspaceSummary");

    const Json viewport = {
        {"scrollTop", 0}, {"viewportHeight", 520}, {"entryHeight", 62}, {"taggedEntryHeight", 86}, {"overscan", 600}};
    std::vector<Json> keystrokes = {
        {{"searchText", "a"}},   {{"searchText", "an"}},  {{"searchText", "ann"}}, {{"searchText", "anna"}},
        {{"searchText", "car"}}, {{"status", "passive"}}, {{"tag", "vip"}},        {{"searchText", "zzz-none"}},
    };
    for (Json& k : keystrokes) {
      k["language"] = "en";
      k["window"] = viewport;
    }
    timeCalls("sidebarClients (one keystroke)", keystrokes, "sidebarClients");
    Json scrolled = {{"window", viewport}};
    scrolled["window"]["scrollTop"] = 62 * 5000;
    timeCalls("sidebarClients (scrolled half-way)", {scrolled}, "sidebarClients");

    const std::string someone = db.query("SELECT id FROM clients ORDER BY name LIMIT 1 OFFSET 17")[0]["id"];
    std::vector<double> writes;
    for (int r = 0; r < runs; ++r) {
      started = Clock::now();
      call("logSession", {{"clientId", someone}, {"session_date", "2026-06-01"}, {"topic", "Bench"}, {"fee", "90"}});
      call("sessionHistory", {{"clientId", someone}});
      writes.push_back(millisSince(started));
    }
    const Stats write = stats(writes);
    std::printf("logSession + sessionHistory: median %.1f ms, worst %.1f ms (%d runs)\n", write.median, write.worst,
                runs);

    std::vector<double> loads;
    for (int r = 0; r < std::min(runs, 2); ++r) {
      started = Clock::now();
      const Json data = call("loadWorkspaceData", Json::object());
      loads.push_back(millisSince(started));
      if (r == 0)
        std::printf("workspace: %zu clients, %zu sessions listed\n", data["clients"].size(), data["sessions"].size());
    }
    const Stats load = stats(loads);
    std::printf("loadWorkspaceData (scripts only): median %.1f ms, worst %.1f ms\n", load.median, load.worst);
  }
  fs::remove_all(dir);
  return status;
}
