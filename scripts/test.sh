#!/usr/bin/env bash
# Runs the whole test suite: C++ unit and integration tests (ctest), then the page in
# real Chromium and the desktop window under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBISK_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
# Layout first: a file out of format fails in seconds, before the long build.
bash "$root/scripts/check-format.sh"
bash "$root/scripts/build.sh"
(cd "$build" && ctest --output-on-failure -j 2)
if [ -f "$root/tests/e2e/package.json" ]; then
  (cd "$root/tests/e2e" && ORBISK_BIN="$build/src/orbisk" npm test)
fi
