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
source "$(dirname "$0")/../lib/serve.sh"

"$bin" serve --port 0 --data-dir "$work/first" >"$work/first.out" 2>&1 &
url=$(serve_url "$work/first.out")
origin=${url%%/?token=*} port=${origin##*:}
check "the first server started" "$([ -n "$url" ] && echo yes)" yes

timeout 60 "$bin" serve --port "$port" --data-dir "$work/second" >"$work/second.out" 2>&1
check "the second server's exit status" "$?" 1
check "the second server names the taken port" \
  "$(grep -c "port $port on 127.0.0.1 is in use" "$work/second.out")" 1
check "the second server opened no database" "$([ -e "$work/second/pgdata" ] && echo opened || echo none)" none

answered=0
for _ in $(seq 1 20); do
  case $(serve_call "$url" appInfo) in *'"result"'*) answered=$((answered + 1)) ;; esac
done
check "calls answered by the first server" "$answered" 20
exit $fail
