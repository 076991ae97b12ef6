#!/usr/bin/env bash
# Configures (once) and builds Orbisk into build/ with Ninja; incremental after that.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBISK_BUILD_DIR:-$root/build}
extra=()
[ "${CI:-}" = true ] && extra+=(-DORBISK_WERROR=ON)
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja "${extra[@]}"
fi
cmake --build "$build" -j "$(nproc)"
