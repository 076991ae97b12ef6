/*
 * Resolves a request path to one of the files compiled into kRawFiles and labels it with a content
 * type taken from its extension. findFile strips any query or fragment, maps an empty path or the
 * root to /index.html, and scans the table linearly up to its null-path terminator. On an exact
 * match it fills File with views into the static data, so nothing is allocated or freed.
 */
#include "webfiles/embedded_files.h"

#include <array>
#include <utility>

namespace orbisk::webfiles {

std::string_view contentTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".icns", "image/icns"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
      {".map", "application/json"},
  }};
  // The first suffix match wins, and matching is case-sensitive, so "logo.PNG" falls through to
  // application/octet-stream.
  for (const auto& [ext, type] : kTypes) {
    if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) return type;
  }
  return "application/octet-stream";
}

bool findFile(std::string_view requestPath, File& out) {
  // The path is cut at whichever of ? or # comes first: "/app.js?v=2#x" becomes "/app.js".
  if (auto cut = requestPath.find_first_of("?#"); cut != std::string_view::npos)
    requestPath = requestPath.substr(0, cut);
  if (requestPath.empty() || requestPath == "/") requestPath = "/index.html";
  for (const RawFile* f = kRawFiles; f->path; ++f) {
    // An exact, case-sensitive comparison with no normalising, so "/index.html/" or "//index.html"
    // find nothing.
    if (requestPath == f->path) {
      out.path = f->path;
      out.contentType = contentTypeFor(out.path);
      out.bytes = std::string_view(reinterpret_cast<const char*>(f->data), f->size);
      return true;
    }
  }
  return false;
}

}  // namespace orbisk::webfiles
