#!/usr/bin/env bash
# Installs what is needed, builds, and starts Orbisk: the desktop window when a display
# is available, otherwise the local server (its address is printed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
bin=${ORBISK_BUILD_DIR:-$root/build}/src/orbisk
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
else
  echo "No display found: starting the local server instead of the desktop window."
  exec "$bin" serve "$@"
fi
