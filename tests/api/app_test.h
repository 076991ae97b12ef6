// What the command tests share: a folder and a database of the test's own for an App,
// and calls through its command table as the page makes them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "api/app.h"
#include "store/test_cluster.h"

namespace orbisk::api {

class AppTest : public ::testing::Test {
 protected:
  // `root` (a fresh temporary folder, removed after the test) holds the data and config
  // folders; the database is a fresh one on the shared test cluster. Both named by `tag`.
  void prepareApp(const std::string& tag) {
    root = orbisk::testing::makeTempDir(tag);
    options.dataDir = root + "/data";
    options.configDir = root + "/config";
    const auto db = orbisk::testing::TestCluster::get().freshDatabase(tag);
    options.databaseUrl = db.databaseUrl + " dbname='" + db.databaseName + "'";
  }
  void TearDown() override {
    if (!root.empty()) std::filesystem::remove_all(root);
  }

  // The command's whole answer: {"result": ...} or {"error": ...}.
  static Json call(App& app, const char* name, const Json& args = Json::object()) {
    return app.commands().call(name, args);
  }
  // Its result; the test fails when the command answered with an error.
  static Json result(App& app, const char* name, const Json& args = Json::object()) {
    const Json r = call(app, name, args);
    EXPECT_TRUE(r.contains("result")) << name << ": " << r.dump().substr(0, 300);
    return r.value("result", Json());
  }

  std::string root;
  AppOptions options;
};

}  // namespace orbisk::api
