// The page's files, compiled into the program at build time and served by both faces.
#pragma once

#include <cstddef>
#include <string_view>

namespace orbisk::webfiles {

struct RawFile {
  const char* path;  // absolute, e.g. "/index.html"
  const unsigned char* data;
  std::size_t size;
};
extern const RawFile kRawFiles[];  // ends with a null path

struct File {
  std::string_view path;
  std::string_view contentType;
  std::string_view bytes;
};

// The file for a request path ("/" is "/index.html"; a query or fragment is ignored).
// Returns false when there is no such file.
bool findFile(std::string_view requestPath, File& out);

// Content type implied by a file name's extension.
std::string_view contentTypeFor(std::string_view path);

}  // namespace orbisk::webfiles
