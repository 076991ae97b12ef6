# Shared by the shell tests that run `orbisk serve`: the result line, the address the
# server prints, and a command call with the run's token. Source it; the sourcing script
# keeps `fail` and exits with it.
fail=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: expected [$3], got [$2]"; fail=1; fi; }

# Runs the command "$2 …" every tenth of a second until it succeeds, for at most $1
# seconds: the one way these tests wait for something. Fails when it never succeeded.
wait_for() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq 1 "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to a minute for the address `orbisk serve` writes to the file $1 and prints it
# (empty when none came).
serve_url() {
  wait_for 60 grep -q 'http://127\.0\.0\.1:[0-9]*/?token=[0-9a-zA-Z]*' "$1"
  grep -o 'http://127\.0\.0\.1:[0-9]*/?token=[0-9a-zA-Z]*' "$1" | head -1
}

# Calls command $2 with the JSON arguments $3 ({} when absent) on the server at address $1.
serve_call() {
  local origin=${1%%/?token=*} token=${1##*token=}
  curl -s -X POST -H 'Content-Type: application/json' -H "X-Orbisk-Token: $token" -d "${3:-{\}}" "$origin/api/$2"
}
