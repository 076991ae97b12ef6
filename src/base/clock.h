// The wall clock, read in one place. Computations take "now" as an argument so that tests
// can pin it; only the outer layers (commands, command line, background work) read it.
#pragma once

#include <cstdint>

namespace orbisk::base {

// Milliseconds since 1970-01-01T00:00:00Z, the numbers a browser Date holds.
std::int64_t nowMs();

}  // namespace orbisk::base
