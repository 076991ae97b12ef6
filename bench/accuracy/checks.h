// The harness's verdict: each measured maximum against its limit, printed as one table.
#pragma once

#include <string>
#include <vector>

#include "stat.h"

namespace orbisk::accuracy {

class Checks {
 public:
  // `unit` is written after the numbers ("\"" for arcseconds, " s" for seconds).
  void add(std::string group, std::string name, const Stat& stat, double limit, std::string unit = "\"");
  // Prints the table and the closing line; true when every maximum is within its limit.
  bool report() const;

 private:
  struct Check {
    std::string group, name;
    Stat stat;
    double limit;
    std::string unit;
  };
  std::vector<Check> checks_;
};

}  // namespace orbisk::accuracy
