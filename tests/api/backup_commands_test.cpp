// The backup commands as the page calls them: demo data, export, restore of that export,
// an empty file, and refused files answered in the user's language with nothing changed.
#include <gtest/gtest.h>

#include <algorithm>

#include "api/app_test.h"

namespace orbisk::api {
namespace {

class BackupCommands : public AppTest {
 protected:
  void SetUp() override { prepareApp("api-backup"); }
};

std::vector<std::string> clientNames(const Json& workspace) {
  std::vector<std::string> names;
  for (const Json& c : workspace["clients"]) names.push_back(c["name"]);
  return names;
}

TEST_F(BackupCommands, DemoDataExportAndRestoreRoundTrip) {
  App app(options);
  const Json demo = result(app, "loadSampleData", {{"language", "tr"}});
  EXPECT_TRUE(demo.contains("changed"));
  const Json loaded = result(app, "loadWorkspaceData");
  EXPECT_EQ(clientNames(loaded), (std::vector<std::string>{"Giulia Ferrante", "Linnea Holloway", "Tobias Lindqvist"}));
  EXPECT_EQ(loaded["sessions"][0]["topic"], "Satürn Karesi & Dayanıklılık");

  const Json exported = result(app, "exportBackup");
  EXPECT_EQ(exported["fileName"].get<std::string>().rfind("orbisk-backup-", 0), 0u);

  const Json wiped = result(app, "restoreBackup", {{"text", R"({"clients": [], "sessions": []})"}});
  EXPECT_EQ(wiped["restored"], true);
  EXPECT_EQ(result(app, "workspaceSummary")["stats"]["totalClients"], 0);

  const Json back = result(app, "restoreBackup", {{"text", exported["text"]}});
  EXPECT_EQ(back["clients"], 3);
  EXPECT_EQ(back["sessions"], 4);
  // The file holds moments to the millisecond: created_at is compared through a second export.
  auto withoutCreated = [](Json rows) {
    for (Json& row : rows) row.erase("created_at");
    return rows;
  };
  EXPECT_EQ(withoutCreated(result(app, "loadWorkspaceData")["clients"]), withoutCreated(loaded["clients"]));
  auto content = [](const Json& file) {
    Json doc = Json::parse(file["text"].get<std::string>());
    doc.erase("exportedAt");
    doc.erase("alerts");  // found again by the refresh, with new ids
    return doc;
  };
  EXPECT_EQ(content(result(app, "exportBackup")), content(exported));
  EXPECT_EQ(result(app, "workspaceSummary")["stats"]["totalClients"], 3);  // the practice in memory too
}

TEST_F(BackupCommands, EmptyAndRefusedFilesChangeNothing) {
  App app(options);
  result(app, "loadSampleData", {{"language", "en"}});
  const Json before = result(app, "loadWorkspaceData");

  EXPECT_EQ(result(app, "restoreBackup", {{"text", ""}})["restored"], false);
  EXPECT_EQ(
      result(app, "restoreBackup", {{"text", R"({"clients": [], "sessions": []})"}, {"checkOnly", true}})["checked"],
      true);  // a valid file, only checked: nothing is wiped

  struct Case {
    const char* language;
    const char* text;
    const char* message;
  };
  for (const Case& c : {Case{"en", R"({"clients": 0, "sessions": []})", "Invalid backup file format!"},
                        Case{"tr", R"({"sessions": []})", "Geçersiz yedek dosyası formatı!"},
                        Case{"en", "{\"clients\": [", "The backup was not restored and your data is unchanged: "},
                        Case{"tr", R"({"clients": [{"id": 1}], "sessions": []})", "Yedek geri yüklenmedi"}}) {
    SCOPED_TRACE(c.text);
    for (const bool checkOnly : {true, false}) {
      const Json answer =
          call(app, "restoreBackup", {{"text", c.text}, {"language", c.language}, {"checkOnly", checkOnly}});
      EXPECT_EQ(answer.value("/error/code"_json_pointer, std::string()), "bad_request");
      EXPECT_EQ(answer.value("/error/message"_json_pointer, std::string()).rfind(c.message, 0), 0u) << answer.dump();
    }
  }
  // The reason is said in the UI's language too, the row and member names as the file writes them.
  const std::pair<const char*, const char*> reasons[] = {
      {"ru", "clients, строка 1: 'id' должно быть текстом"},
      {"tr", "clients satır 1: 'id' metin olmalı"},
      {"ja", "clients の 1 行目: 「id」はテキストである必要があります"},
      {"en", "clients row 1: 'id' must be text"},
  };
  for (const auto& [language, reason] : reasons) {
    const Json answer =
        call(app, "restoreBackup", {{"text", R"({"clients": [{"id": 1}], "sessions": []})"}, {"language", language}});
    const std::string message = answer.value("/error/message"_json_pointer, std::string());
    EXPECT_NE(message.find(reason), std::string::npos) << language << ": " << message;
  }
  const Json german = call(app, "restoreBackup", {{"text", "{\"clients\": ["}, {"language", "de"}});
  EXPECT_NE(german.value("/error/message"_json_pointer, std::string()).find("die Datei ist kein gültiges JSON ("),
            std::string::npos)
      << german.dump();
  EXPECT_EQ(result(app, "loadWorkspaceData")["clients"], before["clients"]);
}

// The page checks a file, asks, then restores it by the check's id: the file is kept in
// between, handed over once, and let go when the user says no.
TEST_F(BackupCommands, TheCheckedFileIsRestoredByItsIdOnce) {
  App app(options);
  result(app, "loadSampleData", {{"language", "en"}});
  const Json exported = result(app, "exportBackup");
  const Json before = result(app, "loadWorkspaceData");
  const auto checkOf = [&](const Json& text) {
    const Json checked = result(app, "restoreBackup", {{"text", text}, {"checkOnly", true}});
    EXPECT_EQ(checked["checked"], true);
    return checked["checkId"].get<std::string>();
  };
  const auto refusal = [&](const std::string& id, const char* language) {
    return call(app, "restoreBackup", {{"checkId", id}, {"language", language}})
        .value("/error/message"_json_pointer, std::string());
  };

  // Checked, then declined: the kept file is gone; a made-up id never names one.
  const std::string declined = checkOf(R"({"clients": [], "sessions": []})");
  result(app, "forgetCheckedBackup", {{"checkId", declined}});
  EXPECT_EQ(refusal(declined, "en"),
            "The checked backup is no longer at hand. Please choose the file again; your data is unchanged.");
  EXPECT_EQ(refusal("0123456789abcdef0123456789abcdef", "tr").rfind("Kontrol edilen yedek", 0), 0u);
  EXPECT_EQ(result(app, "loadWorkspaceData")["clients"], before["clients"]);

  // A newer check replaces an older one; the restore takes the newer, once.
  const std::string older = checkOf(R"({"clients": [], "sessions": []})");
  const std::string newer = checkOf(exported["text"]);
  EXPECT_NE(refusal(older, "en"), "");
  const Json restored = result(app, "restoreBackup", {{"checkId", newer}});
  EXPECT_EQ(restored["clients"], 3);
  EXPECT_EQ(restored["sessions"], 4);
  EXPECT_NE(refusal(newer, "en"), "");
  EXPECT_EQ(result(app, "workspaceSummary")["stats"]["totalClients"], 3);
}

TEST_F(BackupCommands, CsvOfTheExplorersRows) {
  App app(options);
  result(app, "loadSampleData", {{"language", "en"}});
  const Json csv = result(app, "buildCsv", {{"kind", "sessions"}, {"searchText", "saturn"}, {"sortKey", "date"}});
  const std::string text = csv["text"];
  EXPECT_EQ(text.substr(0, 38), "Date,Client,Topic,Fee,Next Focus,Notes");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);  // the header and the two Saturn sessions
  EXPECT_EQ(csv["download"], "\xEF\xBB\xBF" + csv["text"].get<std::string>());
  EXPECT_EQ(csv["fileName"].get<std::string>().rfind("orbisk_sessions_", 0), 0u);
  EXPECT_EQ(call(app, "buildCsv", {{"kind", "alerts"}}).value("/error/code"_json_pointer, std::string()),
            "bad_request");
}

}  // namespace
}  // namespace orbisk::api
