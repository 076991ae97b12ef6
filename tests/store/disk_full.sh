#!/usr/bin/env bash
# `orbisk serve` on a full disk (a small tmpfs mounted for the test): the first start,
# a restart after a crash, and a disk filling while sessions are written say "no space
# left on the disk holding …" and open the practice by themselves once there is room
# again, without losing an acknowledged write. Needs the right to mount (root);
# exits 77 (skipped) where that is missing.
# Usage: disk_full.sh <path to orbisk>
set -uo pipefail
bin=$1
work=$(mktemp -d)
small=$work/small
mkdir -p "$small"
cleanup() {
  kill -KILL $(jobs -p) 2>/dev/null
  [ -f "$small/data/pgdata/postmaster.pid" ] && kill -KILL "$(head -1 "$small/data/pgdata/postmaster.pid")" 2>/dev/null
  sleep 0.5
  umount "$small" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
if ! mount -t tmpfs -o size=24m,mode=0755 tmpfs "$small" 2>/dev/null; then
  echo "cannot mount a small file system here: skipped"
  exit 77
fi
export XDG_CONFIG_HOME=$work/config ORBISK_NO_KEYRING=1
source "$(dirname "$0")/../lib/serve.sh"

server=""; url=""
start() {
  "$bin" serve --port 0 --data-dir "$small/data" >"$work/out" 2>&1 &
  server=$!
  url=$(serve_url "$work/out")
}
call() { serve_call "$url" "$@"; }
# Whether databaseState's answer (kept in $state) holds every text given, in any order:
# the answer's keys come sorted, so "error" precedes "loading".
state_holds() {
  state=$(call databaseState)
  local want
  for want in "$@"; do [[ $state == *"$want"* ]] || return 1; done
}
# Waits up to three minutes until it does; prints the last answer.
wait_state() {
  wait_for 180 state_holds "$@"
  echo "$state"
}

# A first start with too little room for the database.
start
state=$(wait_state '"diskFull":true')
check "first start: the state names the full disk" "$(echo "$state" | grep -c "no space left on the disk holding $small/data")" 1
check "first start: nothing half-made looks like a database" "$([ -e "$small/data/pgdata/PG_VERSION" ] && echo yes || echo no)" no
mount -o remount,size=400m "$small"
state=$(wait_state '"loading":false' '"error":null')
check "room again: the practice opens by itself" "$(echo "$state" | grep -c '"error":null')" 1
check "room again: the workspace answers" "$(call workspaceSummary | grep -c '"error"')" 0

# A crash (both processes killed), then a restart with the disk full.
call addClient '{"name":"Kept Client","birth_date":"1990-05-17","birth_time":"14:30","birth_place":"Istanbul"}' >/dev/null
kill -KILL "$server" "$(head -1 "$small/data/pgdata/postmaster.pid")"
wait "$server" 2>/dev/null
sleep 1
dd if=/dev/zero of="$small/filler" bs=1M 2>/dev/null
start
state=$(wait_state '"diskFull":true')
check "restart on a full disk: the state names the full disk" "$(echo "$state" | grep -c "no space left on the disk holding $small/data")" 1
rm -f "$small/filler"
state=$(wait_state '"loading":false' '"error":null')
check "room again after the crash: the practice opens" "$(echo "$state" | grep -c '"error":null')" 1
check "room again after the crash: the client is there" "$(call sidebarClients | grep -c '"total":1')" 1

# The disk fills while sessions are written. Each WAL segment switch makes the server's
# next write need a new 16 MB file, so the server stops (PANIC) within a few writes once
# the disk is full; until then every write either is acknowledged or refused.
client=$(call addClient '{"name":"Busy Client","birth_date":"1990-05-17","birth_time":"14:30","birth_place":"Izmir"}' |
  grep -o '"id":"[0-9a-f-]*"' | head -1 | cut -d'"' -f4)
check "disk filling mid-run: a client to write for" "$([ -n "$client" ] && echo yes || echo no)" yes
psql_bin=$(ls /usr/lib/postgresql/*/bin/psql 2>/dev/null | tail -1)
switch_wal() { "${psql_bin:-psql}" -q -h "$small/data/run" -U orbisk -d postgres -c 'SELECT pg_switch_wal()' >/dev/null 2>&1; }
log_full() { call logSession "{\"clientId\":\"$client\",\"session_date\":\"2026-01-10\",\"topic\":\"Full $1\",\"fee\":\"100\"}"; }
acknowledged=()
for i in 1 2 3; do [[ $(log_full $i) == *'"session"'* ]] && acknowledged+=("$i"); done
dd if=/dev/zero of="$small/filler" bs=1M 2>/dev/null
refused=""
for i in $(seq 4 40); do
  switch_wal
  answer=$(log_full $i)
  if [[ $answer == *'"session"'* ]]; then acknowledged+=("$i"); else refused=$answer; break; fi
done
check "disk filling mid-run: a write is refused" "$([ -n "$refused" ] && echo yes || echo no)" yes
check "disk filling mid-run: the refusal says the disk is full (${refused:0:200})" \
  "$(echo "$refused" | grep -c "no space left on the disk holding $small/data")" 1
state=$(wait_state '"diskFull":true')
check "disk filling mid-run: the state names the full disk" "$(echo "$state" | grep -c '"diskFull":true')" 1
check "disk filling mid-run: a read says so too" "$(call workspaceSummary | grep -c 'no space left on the disk')" 1
rm -f "$small/filler"
state=$(wait_state '"loading":false' '"error":null')
check "room again mid-run: the practice opens by itself" "$(echo "$state" | grep -c '"error":null')" 1
history=$(call sessionHistory "{\"clientId\":\"$client\"}")
missing=0
for i in "${acknowledged[@]}"; do [[ $history == *"\"topic\":\"Full $i\""* ]] || missing=$((missing + 1)); done
check "room again mid-run: every acknowledged session (${#acknowledged[@]}) is there" "$missing" 0
answer=$(call logSession "{\"clientId\":\"$client\",\"session_date\":\"2026-01-11\",\"topic\":\"After\",\"fee\":\"100\"}")
check "room again mid-run: writes work again" "$(echo "$answer" | grep -c '"session"')" 1
kill -TERM "$server"; wait "$server"
exit $fail
