#!/usr/bin/env bash
# `orbisk backup` and `orbisk restore` on a private practice: the demo data backed up,
# restored and backed up again gives the same bytes; broken files, an empty file and a
# restore without --yes off a terminal change nothing, exit non-zero and say why.
# Usage: backup_restore.sh <path to orbisk>
set -uo pipefail
bin=$1
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config ORBISK_NO_KEYRING=1
data=$work/data
source "$(dirname "$0")/../lib/serve.sh"
# Everything but the export time and the outreach rows (found again, with new ids, by the
# refresh that ends a restore) must come back byte for byte.
practice() { sed -e '/"exportedAt"/d' -e '/"alerts"/,/^  \],*$/d' "$1"; }
same() { cmp -s <(practice "$1") <(practice "$2") && echo same || echo different; }

# The demo data through the page's own command, over a short-lived server.
"$bin" serve --port 0 --data-dir "$data" >"$work/serve.out" 2>&1 &
pid=$!
url=$(serve_url "$work/serve.out")
origin=${url%%/?token=*} token=${url##*token=}
reply=$(curl -s -X POST -H 'Content-Type: application/json' -H "X-Orbisk-Token: $token" \
  -d '{"language":"en"}' "$origin/api/loadSampleData")
check "demo data loaded" "$(echo "$reply" | grep -c '"result"')" 1
kill -TERM $pid
wait $pid

"$bin" backup --data-dir "$data" --out "$work/first.json"
check "backup exits 0" "$?" 0
check "the backup holds the demo clients" "$(grep -c '"birth_place"' "$work/first.json" | awk '{print ($1 > 0)}')" 1

"$bin" restore "$work/first.json" --yes --data-dir "$data" >"$work/restore.out"
check "restore --yes exits 0" "$?" 0
check "restore says what it restored" "$(grep -c '^Restored [0-9]* clients' "$work/restore.out")" 1
"$bin" backup --data-dir "$data" --out "$work/second.json"
check "backup → restore → backup: same bytes" "$(same "$work/first.json" "$work/second.json")" same
check "the restore brings as many outreach rows as the refresh found" \
  "$(grep -c '"transit_name"' "$work/second.json")" "$(grep -c '"transit_name"' "$work/first.json")"

# Each refused restore leaves the practice as it was.
printf '{"clients": [' >"$work/truncated.json"
: >"$work/empty.json"
sed 's/"status": "active"/"status": "dormant"/' "$work/first.json" >"$work/bad-status.json"
while read -r name expected; do
  "$bin" restore "$work/$name" --yes --data-dir "$data" 2>"$work/err"
  check "$name: exit status" "$?" 1
  check "$name: says why" "$(grep -c "$expected" "$work/err")" 1
done <<'CASES'
truncated.json was not restored
empty.json is empty
bad-status.json was not restored
missing.json cannot read
CASES
"$bin" restore "$work/first.json" --data-dir "$data" </dev/null 2>"$work/err"
check "no terminal, no --yes: exit status" "$?" 1
check "no terminal, no --yes: says why" "$(grep -c 'add --yes' "$work/err")" 1
"$bin" backup --data-dir "$data" --out "$work/third.json"
check "refused restores changed nothing" "$(same "$work/first.json" "$work/third.json")" same

# A refused file in a folder without a practice leaves no new database behind.
"$bin" restore "$work/truncated.json" --yes --data-dir "$work/none" 2>"$work/err"
check "refused into no practice: exit status" "$?" 1
check "refused into no practice: no database made" "$([ -e "$work/none/pgdata" ] && echo made || echo none)" none

"$bin" backup --data-dir "$data" 2>"$work/err"
check "backup without --out: usage" "$?" 2
exit $fail
