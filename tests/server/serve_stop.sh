#!/usr/bin/env bash
# `orbisk serve` stopped by SIGTERM or SIGINT, while its database is still being made
# and once it is open, ends cleanly: exit status 0, and its database server has
# finished (its lock file is gone) by the time the program has exited.
# Usage: serve_stop.sh <path to orbisk>
set -uo pipefail
bin=$1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config ORBISK_NO_KEYRING=1
source "$(dirname "$0")/../lib/serve.sh"

# $1 = signal, $2 = "opening" (stop at once) or "open" (stop after the database opened)
run_case() {
  local data=$work/data-$1-$2 out=$work/out-$1-$2
  "$bin" serve --port 0 --data-dir "$data" >"$out" 2>&1 &
  local pid=$! url
  url=$(serve_url "$out")
  if [ "$2" = open ]; then
    local state=""
    opened() { state=$(serve_call "$url" databaseState) && [[ $state == *'"loading":false'* ]]; }
    wait_for 120 opened
    check "$1 $2: the database opened" "$(echo "$state" | grep -c '"loading":false')" 1
  fi
  kill -"$1" "$pid"
  # A program that does not stop within a minute fails the case rather than the run.
  ( sleep 60; kill -KILL "$pid" 2>/dev/null ) &
  local watchdog=$!
  wait "$pid"
  check "$1 $2: exit status" "$?" 0
  kill "$watchdog" 2>/dev/null
  check "$1 $2: no database server left running" "$([ -e "$data/pgdata/postmaster.pid" ] && echo running || echo stopped)" stopped
}

for sig in TERM INT; do
  for moment in opening open; do run_case $sig $moment; done
done
exit $fail
