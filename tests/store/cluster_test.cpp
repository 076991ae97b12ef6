// The private cluster: who runs the server, what it listens on, sharing a folder with
// another run, and coming back after the program (and the server) were killed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "outreach/alert_refresher.h"
#include "store/server_process.h"
#include "store/test_cluster.h"

namespace orbisk::store {
namespace {

namespace fs = std::filesystem;
using testing::openReady;
using testing::TestCluster;

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

uid_t processUid(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word)
    if (word == "Uid:") {
      uid_t uid = 0;
      status >> uid;
      return uid;
    }
  return static_cast<uid_t>(-1);
}

TEST(PrivateCluster, RootRunsTheServerUnderAnUnprivilegedAccount) {
  if (!runningAsRoot()) GTEST_SKIP() << "only meaningful when the tests run as root";
  PrivateCluster& cluster = TestCluster::get().cluster();
  ASSERT_TRUE(cluster.startedServer());
  const uid_t serverUid = processUid(cluster.serverPid());
  EXPECT_NE(serverUid, 0u);
  EXPECT_EQ(statOf(cluster.pgdataDir()).st_uid, serverUid);
  EXPECT_EQ(statOf(cluster.socketDir()).st_uid, serverUid);
  // The data folder stays root's own and closed (0700), like a folder under /root:
  // the server reached its cluster without any permission on it.
  const struct stat data = statOf(cluster.dataDir());
  EXPECT_EQ(data.st_uid, 0u);
  EXPECT_EQ(data.st_mode & 0777, 0700u);
}

TEST(PrivateCluster, ListensOnlyOnAUnixSocketInAPrivateFolder) {
  PrivateCluster& cluster = TestCluster::get().cluster();
  EXPECT_EQ(statOf(cluster.socketDir()).st_mode & 0777, 0700u);
  EXPECT_EQ(statOf(cluster.pgdataDir()).st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::exists(cluster.socketDir() + "/.s.PGSQL.5432"));
  auto db = openReady(TestCluster::get().freshDatabase("listen"));
  EXPECT_EQ(db->query("SHOW listen_addresses")[0]["listen_addresses"], "");
}

TEST(PrivateCluster, SecondRunOnTheSameFolderUsesTheRunningServer) {
  PrivateCluster& first = TestCluster::get().cluster();
  const pid_t serverPid = first.serverPid();
  {
    PrivateCluster second(first.dataDir());
    second.start();
    EXPECT_FALSE(second.startedServer());
  }  // leaving must not stop a server it did not start
  auto db = openReady(TestCluster::get().freshDatabase("shared"));
  EXPECT_EQ(db->query("SELECT 1 AS one")[0]["one"], 1);
  EXPECT_EQ(first.serverPid(), serverPid);
}

TEST(PrivateCluster, ItsLogKeepsNoClientData) {
  auto db = openReady(TestCluster::get().freshDatabase("log"));
  db->query("CREATE TABLE people (name text, born int NOT NULL)");
  EXPECT_THROW(db->query("INSERT INTO people VALUES ('Ada Privatename', NULL)"), std::exception);
  EXPECT_THROW(db->query("INSERT INTO people VALUES ($1, NULL)", Json::array({"Bea Privatename"})), std::exception);
  std::ifstream in(TestCluster::get().dataDir() + "/postgres.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("not-null constraint"), std::string::npos) << "the fault itself is logged:\n" << log;
  EXPECT_EQ(log.find("Privatename"), std::string::npos) << log;
}

// Runs in a child process started by the test below: opens the private cluster in
// the given folder, commits one row, reports on fd 3 and waits to be killed.
TEST(CrashChild, DISABLED_CommitThenWaitForTheKill) {
  const char* dir = std::getenv("ORBISK_CRASH_DATA_DIR");
  if (!dir) GTEST_SKIP();
  DatabaseOptions options;
  options.dataDir = dir;
  Database db(options);
  ASSERT_TRUE(db.waitUntilOpened());
  db.query(
      "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES ($1, '1990-01-02', '03:04', "
      "'Paris')",
      {std::getenv("ORBISK_CRASH_ROW")});
  const char ok[] = "committed\n";
  ASSERT_EQ(::write(3, ok, sizeof ok - 1), static_cast<ssize_t>(sizeof ok - 1));
  for (;;) ::pause();
}

bool waitForLine(int fd, const std::string& want, int timeoutMs) {
  std::string got;
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, timeoutMs) > 0) {
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<size_t>(n));
    if (got.find(want) != std::string::npos) return true;
  }
  return false;
}

// Two runs on one folder: when the run that started the server quits (and stops it), the
// other carries on: it starts the server again and reconnects its idle connections.
TEST(PrivateCluster, RunOutlivingTheOneThatStartedTheServerCarriesOn) {
  const std::string dir = testing::makeTempDir("handover");
  testing::copyCluster(testing::clusterTemplate(), dir + "/pgdata");
  {
    DatabaseOptions options;
    options.dataDir = dir;
    auto first = std::make_unique<Database>(options);
    ASSERT_TRUE(first->waitUntilOpened()) << first->state().error.value_or("");
    Database second(options);
    ASSERT_TRUE(second.waitUntilOpened()) << second.state().error.value_or("");
    outreach::AlertRefresher alerts(second);
    alerts.waitForRefreshes();
    EXPECT_FALSE(second.cluster()->startedServer());
    second.query(
        "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES ('Before', '1990-01-02', '03:04', "
        "'Paris')");

    first.reset();  // stops the server it started
    EXPECT_EQ(second.query("SELECT name FROM clients"), Json::parse(R"([{"name": "Before"}])"));
    EXPECT_TRUE(second.cluster()->startedServer());
    alerts.refreshAlerts();  // the refresh's own connections come back too
    EXPECT_FALSE(alerts.transitAlerts().empty());
  }
  fs::remove_all(dir);
}

pid_t serverPidFromLockFile(const std::string& dataDir) {
  std::ifstream in(dataDir + "/pgdata/postmaster.pid");
  pid_t pid = 0;
  in >> pid;
  return pid;
}

TEST(PrivateCluster, KilledRunRestartsCleanlyWithEveryCommittedRow) {
  struct Case {
    const char* what;
    bool killServerToo;
  };
  const std::vector<Case> cases = {{"the program is killed", false}, {"the program and its server are killed", true}};
  // One folder for all cases, each run finding the rows of the runs before it.
  const std::string dir = testing::makeTempDir("crash");
  testing::copyCluster(testing::clusterTemplate(), dir + "/pgdata");
  Json expected = Json::array();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    ::setenv("ORBISK_CRASH_DATA_DIR", dir.c_str(), 1);
    ::setenv("ORBISK_CRASH_ROW", c.what, 1);
    ChildSpec spec;
    spec.argv = {fs::read_symlink("/proc/self/exe").string(),
                 "--gtest_filter=CrashChild.DISABLED_CommitThenWaitForTheKill", "--gtest_also_run_disabled_tests"};
    spec.inheritedFds = {report[1]};
    const pid_t child = spawnChild(spec);
    ::unsetenv("ORBISK_CRASH_DATA_DIR");
    ::close(report[1]);
    const bool committed = waitForLine(report[0], "committed", 90000);
    ::close(report[0]);

    const pid_t server = serverPidFromLockFile(dir);
    if (c.killServerToo && server > 0) ::kill(server, SIGKILL);
    ::kill(child, SIGKILL);
    waitChild(child);
    ASSERT_TRUE(committed) << "the child never committed its row";
    expected.push_back({{"name", c.what}});

    DatabaseOptions options;
    options.dataDir = dir;
    Database db(options);
    ASSERT_TRUE(db.waitUntilOpened()) << db.state().error.value_or("");
    EXPECT_EQ(db.query("SELECT name FROM clients ORDER BY created_at"), expected);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orbisk::store
