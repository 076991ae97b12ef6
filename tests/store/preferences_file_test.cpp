// The preferences file on disk: atomic replacement, a broken file kept aside, the
// access key kept out of it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "store/access_key.h"
#include "store/diagnostic_log.h"
#include "store/preference_keys.h"
#include "store/preferences.h"
#include "store/test_cluster.h"

namespace orbisk::store {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A missing file yields an empty string, which is not valid JSON,
// so in the torn-read test a moment with no file at all also counts as torn.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// Returns just the permission bits. The result of stat is ignored, so a missing path reads as 0
// from the zero-initialised struct.
mode_t modeOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

// Every test gets a fresh temporary folder. dir sits two levels below it, so opening must create
// the missing parent folders itself. TearDown goes two parents up to remove the whole temporary
// tree.
class PreferencesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing::makeTempDir("prefs") + "/config/orbisk"; }
  void TearDown() override { fs::remove_all(fs::path(dir).parent_path().parent_path()); }
  std::string dir;
};

TEST_F(PreferencesOnDisk, ValuesSurviveAReopenInAPrivateFile) {
  {
    // The last argument is the keyring flag: the keyring test passes true, and with false the page
    // reports {"available":false}.
    Preferences prefs(dir, Json::object(), false);
    prefs.set("orbisk-house-system", "koch");
    // The amount is sent as text from the form. The reopened file gives back the same text "900",
    // not a number.
    prefs.set("orbisk-monthly-target", {{"amount", "900"}, {"currency", "€"}});
  }
  // The first instance is out of scope by now, so these values can only come from the file on
  // disk.
  Preferences again(dir, Json::object(), false);
  const Json loaded = again.loadForPage();
  EXPECT_EQ(loaded["orbisk-house-system"], "koch");
  EXPECT_EQ(loaded["orbisk-monthly-target"], Json::parse(R"({"amount":"900","currency":"€"})"));
  // Owner-only permissions on both the file and its folder.
  EXPECT_EQ(modeOf(dir + "/preferences.json"), 0600u);
  EXPECT_EQ(modeOf(dir), 0700u);
}

// A reader thread keeps reading the file while the main thread rewrites it 100 times. Every read
// must parse as JSON, so each write has to replace the file as a whole rather than truncate and
// refill it.
TEST_F(PreferencesOnDisk, ReadersNeverSeeAHalfWrittenFile) {
  PreferencesFile file(dir);
  // This write creates the file before the reader starts, so an early read cannot find it missing.
  file.set("orbisk-astrologer-name", "start");
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, reads{0};
  std::thread reader([&] {
    while (!done) {
      const std::string text = readAll(dir + "/preferences.json");
      if (!Json::accept(text)) ++torn;
      ++reads;
    }
  });
  // The sizes run from 20000 to 20099 characters, so every write differs from the last and takes
  // long enough to overlap with reads.
  for (int i = 0; i < 100; ++i) file.set("orbisk-dismissed-ops", std::string(20000 + i, 'x'));
  done = true;
  reader.join();
  // Proves the reader ran at least once, so a zero torn count means something.
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  // Any temporary name containing ".tmp" must be gone once writing has finished.
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// Invalid JSON loads as all defaults. The first save then moves the exact broken bytes to one file
// named with the "preferences.json.broken-" prefix and writes a fresh file.
TEST_F(PreferencesOnDisk, BrokenFileIsKeptAsideAndDefaultsApply) {
  fs::create_directories(dir);
  const std::string broken = R"({"orbisk-lang": "de", "orbisk-house-system": )";
  std::ofstream(dir + "/preferences.json") << broken;

  Preferences prefs(dir, Json::object(), false);
  const Json loaded = prefs.loadForPage();
  EXPECT_EQ(loaded["orbisk-lang"], "en");
  EXPECT_EQ(loaded["orbisk-house-system"], "placidus");

  prefs.set("orbisk-lang", "fr");
  int aside = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("preferences.json.broken-", 0) == 0) {
      ++aside;
      EXPECT_EQ(readAll(entry.path()), broken);
    }
  EXPECT_EQ(aside, 1);
  // A fresh instance shows that the save after the breakage reached the disk.
  EXPECT_EQ(Preferences(dir, Json::object(), false).loadForPage()["orbisk-lang"], "fr");
}

// The JSON parses, but the target is an object and the name a number, where the checks above store
// every value as text. The good values still load, and the whole original is kept aside once
// before the first rewrite.
TEST_F(PreferencesOnDisk, FileWithAValueOfTheWrongTypeIsKeptAsideBeforeItIsRewritten) {
  fs::create_directories(dir);
  const std::string odd =
      R"({"orbisk-lang": "de", "orbisk-monthly-target": {"amount": "900"}, "orbisk-astrologer-name": 7})";
  std::ofstream(dir + "/preferences.json") << odd;

  Preferences prefs(dir, Json::object(), false);
  EXPECT_EQ(prefs.loadForPage()["orbisk-lang"], "de") << "the texts still count";
  prefs.set("orbisk-house-system", "koch");
  std::vector<std::string> aside;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("preferences.json.broken-", 0) == 0)
      aside.push_back(readAll(entry.path()));
  // ASSERT rather than EXPECT, so that aside[0] below is never read from an empty vector.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(aside[0], odd);
  const Json again = Preferences(dir, Json::object(), false).loadForPage();
  EXPECT_EQ(again["orbisk-lang"], "de");
  EXPECT_EQ(again["orbisk-house-system"], "koch");
}

// The dismissed value alone is 8 << 20 = 8,388,608 characters. After the first load,
// PreferencesFile keeps what it read instead of reading the file again.
TEST_F(PreferencesOnDisk, AHugeFileIsReadOnce) {
  fs::create_directories(dir);
  {
    std::ofstream out(dir + "/preferences.json");
    out << R"({"orbisk-lang": "de", "orbisk-dismissed-ops": ")" << std::string(8 << 20, 'x') << "\"}";
  }
  PreferencesFile file(dir);
  EXPECT_EQ(file.load()["orbisk-lang"], "de");
  // Replaced behind our back by a small file: a file read again on every call would
  // show the new value.
  std::ofstream(dir + "/preferences.json", std::ios::trunc) << R"({"orbisk-lang": "fr"})";
  // Three more calls still show the first content, although the file on disk now says "fr".
  for (int i = 0; i < 3; ++i) EXPECT_EQ(file.load()["orbisk-lang"], "de");
}

// Without a keyring, the key goes trimmed into its own owner-only file. The page only ever gets
// "set" plus a masked form, and no copy of the key appears in the page data, preferences.json or
// the log.
TEST_F(PreferencesOnDisk, AccessKeyWithoutKeyringGoesToItsOwnFileAndIsOnlyShownMasked) {
  std::string logged;
  // Reset before the asserts, because the observer holds a reference to this local string and
  // would otherwise outlive it.
  setDiagnosticLogObserver([&](const std::string& line) { logged += line; });
  const std::string key = "AIzaSyA-secret-key-1234";
  Preferences prefs(dir, Json::object(), false);
  // Sent with two spaces on each side; the file check below expects them stripped.
  prefs.set("orbisk-gemini-api-key", "  " + key + "  ");
  const Json loaded = prefs.loadForPage();
  setDiagnosticLogObserver(nullptr);

  EXPECT_EQ(loaded["orbisk-gemini-api-key"], Json::parse(R"({"set":true,"masked":"••••1234"})"));
  EXPECT_EQ(loaded["keyring"], Json::parse(R"({"available":false})"));
  EXPECT_EQ(readAll(dir + "/gemini-api-key"), key);
  EXPECT_EQ(modeOf(dir + "/gemini-api-key"), 0600u);
  EXPECT_EQ(prefs.accessKey(), key);
  EXPECT_EQ(loaded.dump().find("secret"), std::string::npos);
  EXPECT_EQ(readAll(dir + "/preferences.json").find("secret"), std::string::npos);
  EXPECT_EQ(logged.find("secret"), std::string::npos);

  // Saving the settings panel sends the field back as it shows it: the masked form.
  prefs.set("orbisk-gemini-api-key", "••••1234");
  EXPECT_EQ(prefs.accessKey(), key);
  // An empty value clears the key and deletes its file.
  prefs.set("orbisk-gemini-api-key", "");
  EXPECT_EQ(prefs.accessKey(), "");
  EXPECT_FALSE(fs::exists(dir + "/gemini-api-key"));
}

// A key left in preferences.json is used while no other store holds one. Saving a new key removes
// the old plain value from preferences.json.
TEST_F(PreferencesOnDisk, PlainPreferenceKeyIsReadWhenNoStoreHoldsOneAndMovedOnSave) {
  fs::create_directories(dir);
  std::ofstream(dir + "/preferences.json") << R"({"orbisk-gemini-api-key": "legacy-plain-key-9876"})";
  Preferences prefs(dir, Json::object(), false);
  EXPECT_EQ(prefs.accessKey(), "legacy-plain-key-9876");
  EXPECT_EQ(prefs.loadForPage()["orbisk-gemini-api-key"]["masked"], "••••9876");

  prefs.set("orbisk-gemini-api-key", "new-key-000000001111");
  EXPECT_EQ(readAll(dir + "/preferences.json").find("legacy"), std::string::npos);
  EXPECT_EQ(prefs.accessKey(), "new-key-000000001111");
}

// With a keyring (ctest's store_keyring runs this inside a private session bus with a
// fresh keyring, see with_keyring.sh, and sets ORBISK_TEST_KEYRING to the keyring's
// folder): the key lives only there, never in a file of ours nor in the clear.
TEST_F(PreferencesOnDisk, AccessKeyWithAKeyringLivesOnlyInTheKeyring) {
  const char* keyringDir = std::getenv("ORBISK_TEST_KEYRING");
  // With ORBISK_TEST_KEYRING set, a missing keyring is a failure; without it, the test is skipped.
  if (!AccessKeyStore(dir, true).keyringAvailable()) {
    if (keyringDir) FAIL() << "no keyring answered inside the test session";
    GTEST_SKIP() << "no Secret Service on this machine";
  }
  // A key stored in the file while no keyring answered is still read...
  fs::create_directories(dir);
  // Written straight to the key file, as if it had been saved while no keyring answered.
  std::ofstream(dir + "/gemini-api-key") << "older-file-key-5555";
  Preferences prefs(dir, Json::object(), true);
  EXPECT_EQ(prefs.accessKey(), "older-file-key-5555");

  // ...and a save puts the new key in the keyring and removes the file.
  const std::string key = "AIzaSyB-keyring-only-7777";
  prefs.set("orbisk-gemini-api-key", key);
  EXPECT_EQ(prefs.accessKey(), key);
  // Once the key sits in the keyring, the older file copy is deleted.
  EXPECT_FALSE(fs::exists(dir + "/gemini-api-key"));
  const Json loaded = prefs.loadForPage();
  EXPECT_EQ(loaded["keyring"], Json::parse(R"({"available":true})"));
  EXPECT_EQ(loaded["orbisk-gemini-api-key"], Json::parse(R"({"set":true,"masked":"••••7777"})"));
  EXPECT_EQ(readAll(dir + "/preferences.json").find("keyring-only"), std::string::npos);
  // A separate store object reads the keyring afresh, so this checks what was written there, not a
  // value held in memory.
  EXPECT_EQ(AccessKeyStore(dir, true).read(""), key);  // what the next run finds
  if (keyringDir) {
    // Scans every file under the keyring folder for the key's text in the clear.
    for (const auto& entry : fs::recursive_directory_iterator(keyringDir))
      if (entry.is_regular_file()) {
        EXPECT_EQ(readAll(entry.path()).find("keyring-only"), std::string::npos) << entry.path();
      }
  }

  // Clearing also empties the keyring entry, and no file appears in its place.
  prefs.set("orbisk-gemini-api-key", "");
  EXPECT_EQ(AccessKeyStore(dir, true).read(""), "");
  EXPECT_FALSE(fs::exists(dir + "/gemini-api-key"));
}

// An empty key stays empty, an eight-character key shows only dots, and a ten-character key shows
// dots plus its last four characters.
TEST(AccessKeyMask, ShowsAtMostTheLastFourCharacters) {
  EXPECT_EQ(maskAccessKey(""), "");
  EXPECT_EQ(maskAccessKey("abcd1234"), "••••");
  EXPECT_EQ(maskAccessKey("abcde12345"), "••••2345");
}

}  // namespace
}  // namespace orbisk::store
