// The one error type of the chart engine: its message can be shown to the user as is.
#pragma once

#include <stdexcept>

namespace orbisk::chart {

class ChartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orbisk::chart
