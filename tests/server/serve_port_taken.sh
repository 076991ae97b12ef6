#!/usr/bin/env bash
# A second `orbisk serve --port P` while another listens on P stops at once with a
# message naming the port, before it opens a database; every call then reaches the
# first server (two servers sharing the port would each take part of them).
# Usage: serve_port_taken.sh <path to orbisk>
set -uo pipefail
bin=$1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config ORBISK_NO_KEYRING=1
fail=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: expected [$3], got [$2]"; fail=1; fi; }

"$bin" serve --port 0 --data-dir "$work/first" >"$work/first.out" 2>&1 &
url=""
for _ in $(seq 1 600); do
  url=$(grep -o 'http://127\.0\.0\.1:[0-9]*/?token=[0-9a-f]*' "$work/first.out" | head -1)
  [ -n "$url" ] && break
  sleep 0.1
done
origin=${url%%/?token=*} token=${url##*token=} port=${origin##*:}
check "the first server started" "$([ -n "$url" ] && echo yes)" yes

timeout 60 "$bin" serve --port "$port" --data-dir "$work/second" >"$work/second.out" 2>&1
check "the second server's exit status" "$?" 1
check "the second server names the taken port" \
  "$(grep -c "port $port on 127.0.0.1 is in use" "$work/second.out")" 1
check "the second server opened no database" "$([ -e "$work/second/pgdata" ] && echo opened || echo none)" none

answered=0
for _ in $(seq 1 20); do
  status=$(curl -s -o /dev/null -w '%{http_code}' -X POST -H 'Content-Type: application/json' \
    -H "X-Orbisk-Token: $token" -d '{}' "$origin/api/appInfo")
  [ "$status" = 200 ] && answered=$((answered + 1))
done
check "calls answered by the first server" "$answered" 20
exit $fail
