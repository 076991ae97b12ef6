// One throwaway PostgreSQL cluster per test program, started by the same cluster
// manager the application uses, in a temporary folder removed at the end. Each test
// that needs a clean database asks for a fresh one inside it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "store/database.h"
#include "store/private_cluster.h"

namespace orbisk::testing {

inline std::string makeTempDir(const std::string& tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("orbisk-" + tag + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// initdb is the slow part of starting a cluster, and ctest runs every test in a process
// of its own. So the cluster manager makes one cluster per build, next to the test
// program, and each process starts its server on a copy of it.
inline std::string clusterTemplate() {
  namespace fs = std::filesystem;
  const std::string dir = (fs::read_symlink("/proc/self/exe").parent_path() / "orbisk-test-cluster").string();
  const int lock = ::open((dir + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ::flock(lock, LOCK_EX);
  if (!fs::exists(dir + "/ready")) {
    fs::remove_all(dir);
    {
      store::PrivateCluster made(dir);
      made.start();
    }  // stopped cleanly: the copy needs no recovery
    std::ofstream(dir + "/ready") << "made by the cluster manager\n";
  }
  ::close(lock);
  return dir + "/pgdata";
}

// Copies a stopped cluster, keeping modes and the owner (the server's account as root).
inline void copyCluster(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  struct stat owner {};
  ::stat(from.c_str(), &owner);
  ::lchown(to.c_str(), owner.st_uid, owner.st_gid);
  for (const auto& entry : fs::recursive_directory_iterator(to))
    ::lchown(entry.path().c_str(), owner.st_uid, owner.st_gid);
  ::chmod(to.c_str(), 0700);
}

class TestCluster : public ::testing::Environment {
 public:
  static TestCluster& get() { return *instance(); }
  static TestCluster*& instance() {
    static TestCluster* env = nullptr;
    return env;
  }
  TestCluster() { instance() = this; }

  // Started by the first test that needs it, so a run of only pure tests (or a child
  // process running one test) starts no server.
  store::PrivateCluster& cluster() {
    if (!cluster_) {
      dataDir_ = makeTempDir("test-cluster");
      copyCluster(clusterTemplate(), dataDir_ + "/pgdata");
      cluster_ = std::make_unique<store::PrivateCluster>(dataDir_);
      cluster_->start();
    }
    return *cluster_;
  }
  void TearDown() override {
    if (!cluster_) return;
    cluster_.reset();
    std::filesystem::remove_all(dataDir_);
  }
  const std::string& dataDir() { return cluster(), dataDir_; }

  // Options for a database of its own, created empty on first open.
  store::DatabaseOptions freshDatabase(const std::string& tag) {
    static std::atomic<int> counter{0};
    store::DatabaseOptions o;
    o.databaseUrl = cluster().conninfo();
    o.databaseName = "t-" + tag + "-" + std::to_string(counter++);
    return o;
  }

 private:
  std::string dataDir_;
  std::unique_ptr<store::PrivateCluster> cluster_;
};

// Opens a database and waits until it is ready (fails the test otherwise).
inline std::unique_ptr<store::Database> openReady(const store::DatabaseOptions& options) {
  auto db = std::make_unique<store::Database>(options);
  EXPECT_TRUE(db->waitUntilOpened()) << db->state().error.value_or("");
  return db;
}

}  // namespace orbisk::testing
