// One throwaway PostgreSQL cluster per test program, started by the same cluster
// manager the application uses, in a temporary folder removed at the end. Each test
// that needs a clean database asks for a fresh one inside it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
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
