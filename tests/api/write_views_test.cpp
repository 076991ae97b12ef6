// A write's answer carries the views its change touched, so the page need not ask for
// them again: each answered as its own command answers right after the write, the views
// the change left alone and unknown names null, in the order they were asked.
#include <gtest/gtest.h>

#include "api/app_test.h"

namespace orbisk::api {
namespace {

// Fixture holding one App per test, built in SetUp and destroyed in TearDown, so no state carries
// between tests.
class WriteViews : public AppTest {
 protected:
  // The App is constructed only after prepareApp has run with this test's name, and from the
  // options member that the base fixture holds.
  void SetUp() override {
    prepareApp("write-views");
    app = std::make_unique<App>(options);
  }
  // The app is released first, so it is already gone when the base class runs its own teardown.
  void TearDown() override {
    app.reset();
    AppTest::TearDown();
  }
  // Shortcut that sends a named command with its args through the base helper to this fixture's
  // app and returns the answer.
  Json result(const char* name, const Json& args) { return AppTest::result(*app, name, args); }

  std::unique_ptr<App> app;
};

TEST_F(WriteViews, TheViewsTheChangeTouchedComeWithTheWrite) {
  // Each view's args are reused unchanged in the direct commands below, because the equality
  // checks compare the view with a fresh answer to the very same question.
  const Json sidebar = {{"searchText", ""}, {"status", "all"}, {"tag", ""}, {"language", "en"}};
  const Json month = {{"year", 2026}, {"month", 3}};
  const Json summary = {{"formCurrency", "$"}};
  result("workspaceSummary", summary);  // the practice read, so the first write changes clients only

  // Six questions ride on the write: two views the new client changes, two it leaves alone, an
  // unknown name, and a bare string that is not a name-and-args object at all.
  const Json added = result("addClient", {{"name", "Ada"},
                                          {"birth_date", "1990-04-05"},
                                          {"birth_time", "07:30"},
                                          {"birth_place", "London"},
                                          {"pick",
                                           {{"label", "London"},
                                            {"latitude", 51.51},
                                            {"longitude", -0.13},
                                            {"timezone", "Europe/London"},
                                            {"country", "United Kingdom"}}},
                                          {"views",
                                           {{{"name", "workspaceSummary"}, {"args", summary}},
                                            {{"name", "sidebarClients"}, {"args", sidebar}},
                                            {{"name", "calendarMonth"}, {"args", month}},
                                            {{"name", "outreachPanel"}, {"args", Json::object()}},
                                            {{"name", "nonsense"}, {"args", Json::object()}},
                                            "not a question"}}});
  const std::string id = added["client"]["id"];
  ASSERT_TRUE(added["changed"]["clients"]);
  const Json& views = added["views"];
  // Every question, even a malformed one, keeps its own slot, so the answer has exactly as many
  // entries as were asked, in the same order.
  ASSERT_EQ(views.size(), 6u) << views.dump();
  // A fresh workspaceSummary after the write must equal the carried view, and a total of one
  // client shows that it was taken after the insert.
  EXPECT_EQ(views[0], result("workspaceSummary", summary));
  EXPECT_EQ(views[0]["stats"]["totalClients"], 1);
  EXPECT_EQ(views[1], result("sidebarClients", sidebar));
  EXPECT_EQ(views[1]["total"], 1);
  // From index two on: calendarMonth and outreachPanel, which adding a client leaves alone, then
  // the unknown name and the string, all null.
  for (std::size_t i = 2; i < views.size(); ++i) EXPECT_TRUE(views[i].is_null()) << i << ": " << views[i].dump();

  const Json history = {{"clientId", id}};
  // Logging a session leaves the client list alone but changes the history, the calendar month and
  // the package view of this client.
  const Json logged = result("logSession", {{"clientId", id},
                                            {"session_date", "2026-03-02"},
                                            {"topic", "Saturn"},
                                            {"fee", "100"},
                                            {"currency", "$"},
                                            {"views",
                                             {{{"name", "sidebarClients"}, {"args", sidebar}},
                                              {{"name", "sessionHistory"}, {"args", history}},
                                              {{"name", "calendarMonth"}, {"args", month}},
                                              {{"name", "loadClientPackages"}, {"args", history}}}}});
  const Json& after = logged["views"];
  // Four questions give four slots, the first of them null.
  ASSERT_EQ(after.size(), 4u) << after.dump();
  EXPECT_TRUE(after[0].is_null());  // the clients did not change
  EXPECT_EQ(after[1], result("sessionHistory", history));
  ASSERT_EQ(after[1]["sessions"].size(), 1u);
  EXPECT_EQ(after[1]["sessions"][0]["topic"], "Saturn");
  EXPECT_EQ(after[2], result("calendarMonth", month));
  EXPECT_EQ(after[3], result("loadClientPackages", history));

  // A view whose own question is refused stays unanswered; the write itself stands.
  const Json refused = result("logSession", {{"clientId", id},
                                             {"session_date", "2026-03-03"},
                                             {"topic", "Jupiter"},
                                             {"fee", "100"},
                                             {"views", {{{"name", "sessionHistory"}, {"args", {{"clientId", "x"}}}}}}});
  // The sessionHistory question names the client "x", so its own answer is refused and stays null,
  // yet the history now holds two sessions, so the write went through.
  EXPECT_TRUE(refused["views"][0].is_null());
  EXPECT_EQ(result("sessionHistory", history)["sessions"].size(), 2u);
  // Without questions the answer is as before.
  EXPECT_FALSE(result("deleteSession", {{"id", logged["session"]["id"]}}).contains("views"));
}

}  // namespace
}  // namespace orbisk::api
