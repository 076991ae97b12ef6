// Argument checks of the three native commands happen before any dialog opens, and the
// write replaces the whole file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "api/command_table.h"
#include "api/prepared_files.h"
#include "host/native_commands.h"

using nlohmann::json;
using namespace orbisk::host;

namespace {

// Reads the file as raw bytes in one go, so the check compares exact content with no line-ending
// translation.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Only the keys bytes and defaultName in that exact spelling pass; each byte must be an integer
// from 0 to 255, and an empty byte list is accepted.
TEST(NativeCommandArguments, SavePdfAcceptsOnlyItsExactShape) {
  struct Case {
    const char* what;
    json args;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"bytes and defaultName", {{"bytes", {37, 80, 68, 70}}, {"defaultName", "Receipt_1.pdf"}}, true},
      {"empty bytes", {{"bytes", json::array()}, {"defaultName", "a.pdf"}}, true},
      {"defaultname spelled in lower case", {{"bytes", {1}}, {"defaultname", "a.pdf"}}, false},
      {"default_name spelled with underscore", {{"bytes", {1}}, {"default_name", "a.pdf"}}, false},
      {"missing bytes", {{"defaultName", "a.pdf"}}, false},
      {"bytes as text", {{"bytes", "%PDF"}, {"defaultName", "a.pdf"}}, false},
      {"byte above 255", {{"bytes", {256}}, {"defaultName", "a.pdf"}}, false},
      {"negative byte", {{"bytes", {-1}}, {"defaultName", "a.pdf"}}, false},
      {"fractional byte", {{"bytes", {1.5}}, {"defaultName", "a.pdf"}}, false},
      {"defaultName not text", {{"bytes", {1}}, {"defaultName", 7}}, false},
      {"arguments not an object", json::array(), false},
  };
  for (const auto& c : cases) {
    if (c.ok) {
      SaveRequest r = parseSavePdf(c.args);
      EXPECT_EQ(r.filterName, "PDF") << c.what;
      EXPECT_EQ(r.extension, "pdf") << c.what;
      // One byte per JSON element: the four-element list gives a four-byte request.
      EXPECT_EQ(r.bytes.size(), c.args["bytes"].size()) << c.what;
    } else {
      EXPECT_THROW(parseSavePdf(c.args), orbisk::api::ApiError) << c.what;
    }
  }
}

TEST(NativeCommandArguments, SaveTextKeepsContentAndNameUnchanged) {
  // The content starts with a UTF-8 byte order mark and the name holds a slash, colon and
  // asterisk; both must come back byte for byte.
  SaveRequest r = parseSaveText({{"content", "\xEF\xBB\xBFname\n"}, {"defaultName", "a/b:c*.csv"}});
  EXPECT_EQ(r.bytes, "\xEF\xBB\xBFname\n");
  EXPECT_EQ(r.defaultName, "a/b:c*.csv");
  EXPECT_EQ(r.filterName, "CSV");
  EXPECT_EQ(r.extension, "csv");
  // A lower-case key spelling and missing content are each refused, as for the PDF command.
  EXPECT_THROW(parseSaveText({{"content", "x"}, {"defaultname", "a.csv"}}), orbisk::api::ApiError);
  EXPECT_THROW(parseSaveText({{"defaultName", "a.csv"}}), orbisk::api::ApiError);
}

TEST(NativeCommandArguments, SavePreparedFileTakesTheFileOnce) {
  // The bytes hold an embedded zero and 0xFF, so the length 6 is given explicitly to keep the
  // string from stopping at the zero.
  const std::string id = orbisk::api::prepareFile(std::string("%PDF\0\xff", 6), "Receipt_0007.pdf", "application/pdf");
  const SaveRequest r = takePreparedSave(json{{"fileId", id}});
  EXPECT_EQ(r.bytes, std::string("%PDF\0\xff", 6));
  EXPECT_EQ(r.defaultName, "Receipt_0007.pdf");
  EXPECT_EQ(r.extension, "pdf");
  EXPECT_EQ(r.filterName, "PDF");
  // The same id taken a second time must fail with notFound, as must a path-like id that was never
  // prepared.
  for (const json& args : {json{{"fileId", id}}, json{{"fileId", "../../etc/passwd"}}}) {
    try {
      takePreparedSave(args);
      ADD_FAILURE() << args.dump();
    } catch (const orbisk::api::ApiError& e) {
      EXPECT_EQ(e.code, orbisk::api::ErrorCode::notFound) << args.dump();
    }
  }
  // Arguments without fileId throw too; which code they carry is not pinned here.
  EXPECT_THROW(takePreparedSave(json::object()), orbisk::api::ApiError);
}

// http and https in any letter case and mailto pass and come back unchanged; file, javascript, ssh
// and an empty string are refused.
TEST(NativeCommandArguments, OpenExternalPassesWebAndMailLinksOnly) {
  struct Case {
    const char* url;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"https://wa.me/15551234567?text=Hi%20there", true},
      {"mailto:ada@example.com?subject=Hello", true},
      {"HTTPS://mail.example.com/mail/?view=cm", true},
      {"http://example.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ssh://host", false},
      {"", false},
  };
  for (const auto& c : cases) {
    if (c.ok)
      EXPECT_EQ(parseOpenExternal({{"url", c.url}}), c.url);
    else
      EXPECT_THROW(parseOpenExternal({{"url", c.url}}), orbisk::api::ApiError) << c.url;
  }
  // The URL must sit under the key url; any other key is refused.
  EXPECT_THROW(parseOpenExternal({{"link", "https://x"}}), orbisk::api::ApiError);
}

// A shorter write shrinks the file, an empty write leaves zero bytes, and success is an empty
// string while failure returns the system's error text.
TEST(WriteWholeFile, ReplacesContentAndReportsTheSystemError) {
  // A folder named after the process id keeps parallel test runs from sharing the file.
  const auto dir = std::filesystem::temp_directory_path() / ("orbisk-host-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "report.csv";
  ASSERT_EQ(writeWholeFile(file, "a much longer first content\n"), "");
  ASSERT_EQ(writeWholeFile(file, "short"), "");
  EXPECT_EQ(readFile(file), "short");
  ASSERT_EQ(writeWholeFile(file, ""), "");
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  // A missing parent folder is not created, so the write fails with that error's text.
  EXPECT_EQ(writeWholeFile(dir / "missing-folder" / "x.pdf", "x"), "No such file or directory");
  EXPECT_EQ(writeWholeFile(dir, "x"), "Is a directory");
  std::filesystem::remove_all(dir);
}

}  // namespace
