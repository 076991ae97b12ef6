/*
 * Fills a buffer from getrandom, repeating until every byte is written, then writes each byte as
 * two lower-case hex digits, high nibble first; e.g. 0x3c becomes "3c".
 */
#include "api/random_id.h"

#include <sys/random.h>

#include <vector>

namespace orbisk::api {

std::string randomHex(std::size_t byteCount) {
  std::vector<unsigned char> bytes(byteCount);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(byteCount * 2);
  for (unsigned char b : bytes) {
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

}  // namespace orbisk::api
