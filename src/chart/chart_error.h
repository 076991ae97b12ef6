// The one error type of the chart engine: its message can be shown to the user as is.
// The API answers it as "failed" unless the command knows better (bad arguments).
#pragma once

#include <string>

#include "base/error.h"

namespace orbisk::chart {

class ChartError : public base::Error {
 public:
  explicit ChartError(const std::string& message, base::ErrorCode code = base::ErrorCode::failed)
      : base::Error(code, message) {}
};

}  // namespace orbisk::chart
