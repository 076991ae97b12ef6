// The desktop face: one GTK window with the page in a WebKit view.
#pragma once

#include "api/app.h"

namespace orbisk::host {

// Runs the window until it closes. Returns the process exit status.
int runDesktop(const api::AppOptions& options);

}  // namespace orbisk::host
