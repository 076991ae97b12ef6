/*
 * Checks the JSON arguments of the desktop face's save and link commands and writes a save's bytes
 * to disk. Each parse or take function either returns a filled SaveRequest or a URL, or throws
 * api::ApiError, so the caller only opens a dialog once the arguments are known good.
 * writeWholeFile then writes the bytes and reports failure as text instead of throwing.
 */
#include "host/native_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "api/command_table.h"
#include "api/prepared_files.h"

namespace orbisk::host {

SaveRequest parseSavePdf(const nlohmann::json& args) {
  if (!args.is_object()) throw api::ApiError("bad_request", "arguments must be an object");
  auto it = args.find("bytes");
  if (it == args.end()) throw api::ApiError("bad_request", "missing argument 'bytes'");
  if (!it->is_array()) throw api::ApiError("bad_request", "argument 'bytes' must be an array of byte values");
  SaveRequest r;
  r.bytes.reserve(it->size());
  for (const auto& b : *it) {
    // The range is checked on the long long value before get<int>, so 300 or -1 is rejected
    // instead of being narrowed into some other byte.
    if (!b.is_number_integer() || b.get<long long>() < 0 || b.get<long long>() > 255)
      throw api::ApiError("bad_request", "argument 'bytes' must hold integers from 0 to 255");
    // std::string is used as a byte buffer, so the value is kept as the raw byte, not as text.
    r.bytes.push_back(static_cast<char>(b.get<int>()));
  }
  r.defaultName = api::requireString(args, "defaultName");
  r.filterName = "PDF";
  r.extension = "pdf";
  return r;
}

SaveRequest parseSaveText(const nlohmann::json& args) {
  SaveRequest r;
  r.bytes = api::requireString(args, "content");
  r.defaultName = api::requireString(args, "defaultName");
  r.filterName = "CSV";
  r.extension = "csv";
  return r;
}

SaveRequest takePreparedSave(const nlohmann::json& args) {
  const std::string id = api::requireString(args, "fileId");
  std::optional<api::PreparedFile> file = api::takePreparedFile(id);
  if (!file) throw api::ApiError("not_found", "the file is no longer prepared; export it again");
  SaveRequest r;
  r.bytes = std::move(file->bytes);
  r.defaultName = file->fileName;
  const std::size_t dot = r.defaultName.rfind('.');
  // "report.json" gives extension "json" and filter "JSON"; "a.tar.gz" gives "gz"; a name with no
  // dot gets "pdf", and a name ending in '.' gets an empty extension.
  r.extension = dot == std::string::npos ? "pdf" : r.defaultName.substr(dot + 1);
  for (char c : r.extension) r.filterName.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return r;
}

std::string parseOpenExternal(const nlohmann::json& args) {
  std::string url = api::requireString(args, "url");
  std::string lower;
  for (char c : url.substr(0, 8)) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower.rfind("https://", 0) != 0 && lower.rfind("http://", 0) != 0 && lower.rfind("mailto:", 0) != 0)
    throw api::ApiError("bad_request", "only http, https and mailto links can be opened");
  return url;
}

std::string writeWholeFile(const std::string& path, const std::string& bytes) {
  // O_TRUNC replaces an existing file's content; the 0644 mode applies only when the file is
  // created.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may store fewer bytes than asked, so the loop resumes at `done` until everything is
    // written.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // A write interrupted by a signal is retried rather than reported as a failure.
      if (errno == EINTR) continue;
      std::string err = std::strerror(errno);
      ::close(fd);
      return err;
    }
    done += static_cast<std::size_t>(n);
  }
  // close can report a failure of data written earlier, so its result decides success too.
  if (::close(fd) != 0) return std::strerror(errno);
  return "";
}

}  // namespace orbisk::host
