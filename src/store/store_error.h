// The error every store operation throws; its message is safe to show the user.
#pragma once

#include <stdexcept>
#include <string>

namespace orbisk::store {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace orbisk::store
