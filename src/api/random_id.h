// Unguessable ids and tokens from the kernel's random source.
#pragma once

#include <cstddef>
#include <string>

namespace orbisk::api {

// `byteCount` random bytes as lower-case hex (twice as many digits).
std::string randomHex(std::size_t byteCount);

}  // namespace orbisk::api
