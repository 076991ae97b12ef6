#!/usr/bin/env bash
# Checks that the C++ tree follows .clang-format, the page and the e2e tests follow the
# prettier configuration, and the page's imports keep their layering. Prints what does
# not; exits non-zero when anything does not. With --fix, formats instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
fix=false
[ "${1:-}" = --fix ] && fix=true

mapfile -t cxx < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
status=0
if $fix; then
  clang-format -i "${cxx[@]}"
else
  report=$(mktemp)
  clang-format --dry-run --Werror "${cxx[@]}" 2>"$report" || {
    grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
    status=1
  }
  rm -f "$report"
fi

if $fix; then
  (cd web && npm run --silent format)
else
  (cd web && npm run --silent format:check) || status=1
  # The page's folders: no import circle, no shared folder importing a feature.
  (cd web && npm run --silent check:imports) || status=1
fi
exit $status
