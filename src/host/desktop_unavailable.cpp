// Built when the desktop face is switched off (ORBISK_BUILD_DESKTOP=OFF).
#include <iostream>

#include "host/desktop.h"

namespace orbisk::host {

int runDesktop(const api::AppOptions&) {
  std::cerr << "This build of Orbisk has no desktop window; run `orbisk serve` instead.\n";
  return 1;
}

}  // namespace orbisk::host
