#!/usr/bin/env bash
# One request must never bring `orbisk serve` down, nor leave what it typed in a log: a
# table of hostile requests (long dates, dates with tails, deep nesting, huge names,
# unknown time zones, arguments of the wrong type, an oversized model answer) each gets
# a refusal with a plain message, the server keeps answering, nothing is written, and
# neither the program's log nor the database server's log holds the values.
# Usage: hostile_requests.sh <path to orbisk>
set -uo pipefail
bin=$1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config ORBISK_NO_KEYRING=1
source "$(dirname "$0")/../lib/serve.sh"

data=$work/data
"$bin" serve --port 0 --data-dir "$data" >"$work/out" 2>&1 &
server=$!
url=$(serve_url "$work/out")
opened() { [[ $(serve_call "$url" databaseState) == *'"loading":false'* ]]; }
wait_for 120 opened
origin=${url%%/?token=*} token=${url##*token=}

# Sends the body in file $2 to command $1; prints the HTTP status and the answer.
send() {
  curl -s -o "$work/answer" -w '%{http_code}' -X POST -H 'Content-Type: application/json' \
    -H "X-Orbisk-Token: $token" --data-binary @"$2" "$origin/api/$1"
  echo " $(head -c 300 "$work/answer")"
}
repeat() { head -c "$2" /dev/zero | tr '\0' "$1"; }

client=$(serve_call "$url" addClient \
  '{"name":"Ada","birth_date":"1990-04-05","birth_time":"07:30","birth_place":"Paris","pick":{"latitude":48.85,"longitude":2.35,"timezone":"Europe/Paris"}}' |
  grep -o '"id":"[0-9a-f-]*"' | head -1 | cut -d'"' -f4)
session=$(serve_call "$url" logSession "{\"clientId\":\"$client\",\"session_date\":\"2026-01-10\",\"topic\":\"T\",\"notes\":\"n\",\"fee\":\"1\"}" |
  grep -o '"id":"[0-9a-f-]*"' | head -1 | cut -d'"' -f4)
check "setting up: a client and a session" "$([ -n "$client" ] && [ -n "$session" ] && echo yes)" yes

client_with() {  # a new client's arguments with member $1 set to the JSON value $2
  echo "{\"name\":\"Bo\",\"birth_date\":\"1990-04-05\",\"birth_time\":\"07:30\",\"birth_place\":\"Olympus\",\"pick\":{\"latitude\":1,\"longitude\":2},\"$1\":$2}"
}

# name | command | body | expected start of the answer: the HTTP status where the server
# itself refuses, else the command's error envelope
cases=(
  "date with a 50,000-character tail|daySessions|{\"date\":\"2026-01-10$(repeat x 50000)\"}|{\"error\":{\"code\":\"bad_request\""
  "session date with a 200,000-character tail|logSession|{\"clientId\":\"$client\",\"session_date\":\"2026-01-10 $(repeat Q 200000)\",\"topic\":\"T\",\"fee\":\"1\"}|{\"error\":{\"code\":\"bad_request\""
  "session date BC|logSession|{\"clientId\":\"$client\",\"session_date\":\"2026-01-10 BC\",\"topic\":\"T\",\"fee\":\"1\"}|{\"error\":{\"code\":\"bad_request\",\"message\":\"The date must be a real calendar day"
  "session date +14|logSession|{\"clientId\":\"$client\",\"session_date\":\"2026-01-10 +14\",\"topic\":\"T\",\"fee\":\"1\"}|{\"error\":{\"code\":\"bad_request\""
  "session date allballs|logSession|{\"clientId\":\"$client\",\"session_date\":\"2026-01-10 allballs\",\"topic\":\"T\",\"fee\":\"1\"}|{\"error\":{\"code\":\"bad_request\""
  "purchase date with a tail|sellPackage|{\"clientId\":\"$client\",\"name\":\"P\",\"sessions\":\"3\",\"purchased_at\":\"2026-01-10 BC\"}|{\"error\":{\"code\":\"bad_request\""
  "birth date 31 February|addClient|$(client_with birth_date '"1990-02-31"')|{\"error\":{\"code\":\"bad_request\""
  "name nested 100,000 deep|addClient|{\"name\":$(repeat '[' 100000)$(repeat ']' 100000)}|400 "
  "object nested 100,000 deep|addClient|$(for _ in $(seq 1 2000); do printf '{"a":'; done)1$(repeat '}' 2000)|400 "
  "name of 16,000 characters|addClient|$(client_with name "\"$(repeat w 16000)\"")|{\"error\":{\"code\":\"bad_request\",\"message\":\"The name is too long: at most 120 characters.\"}}"
  "time zone Mars/Olympus|addClient|$(client_with pick '{"latitude":1,"longitude":2,"timezone":"Mars/Olympus"}')|{\"error\":{\"code\":\"bad_request\",\"message\":\"The birth place's time zone is not a known time zone."
  "time zone of 10 kB|addClient|$(client_with pick "{\"latitude\":1,\"longitude\":2,\"timezone\":\"restmark$(repeat r 10000)\"}")|{\"error\":{\"code\":\"bad_request\""
  "a number where text belongs|explorerRows|{\"kind\":\"clients\",\"searchText\":5}|{\"error\":{\"code\":\"bad_request\",\"message\":\"An argument has the wrong type or form.\"}}"
  "model answer over 256 KB|storeSessionAiText|{\"id\":\"$session\",\"kind\":\"summary\",\"text\":\"$(repeat s 300000)\"}|{\"error\":{\"code\":\"bad_request\",\"message\":\"The model's answer is longer than 256 KB"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r what command body want <<<"$entry"
  printf '%s' "$body" >"$work/body"
  answer=$(send "$command" "$work/body")
  [[ $want == [0-9]* ]] || answer=${answer#* }
  check "$what: refused" "${answer:0:${#want}}" "$want"
  check "$what: the server still answers" "$(serve_call "$url" databaseState | grep -c '"error":null')" 1
done

check "nothing refused was written" "$(serve_call "$url" sessionHistory "{\"clientId\":\"$client\"}" | grep -o '"id"' | wc -l)" 1
check "no other client" "$(serve_call "$url" sidebarClients | grep -c '"total":1')" 1
for value in xxxxxxxxxxxx QQQQQQQQQQQQ 1990-02-31 restmark Mars/Olympus wwwwwwwwwwww sssssssssss; do
  check "the logs keep no '$value'" "$(cat "$data/orbisk.log" "$data/postgres.log" 2>/dev/null | grep -c -- "$value")" 0
done
kill -TERM "$server"
wait "$server"
check "the server ends cleanly" "$?" 0
exit $fail
