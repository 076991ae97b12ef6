#!/usr/bin/env bash
# The desktop window under Xvfb: the page loads from the embedded files under its
# content policy (inline scripts do not run), the bridge answers, save_text writes
# through the native dialog (driven with xdotool), a cancelled dialog gives false, a
# misspelled argument fails before any dialog, a birthday three days away raises one
# notification that reaches the session bus's notification service, SIGTERM ends the run
# cleanly, and without a display the program points to `orbisk serve`.
# Usage: desktop_smoke.sh <path to orbisk> <path to orbisk_fake_notification_service>
set -uo pipefail
bin=$1
notification_service=$2
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
fail=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: expected [$3], got [$2]"; fail=1; fi; }

out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --data-dir "$work/nodisplay" 2>&1); status=$?
check "no display exits non-zero" "$([ $status -ne 0 ] && echo yes)" yes
check "no display names orbisk serve" "$(echo "$out" | grep -c 'orbisk serve')" 1

for n in $(seq 90 120); do [ -e /tmp/.X11-unix/X$n ] || break; done
Xvfb :$n -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:$n
for _ in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

bridge() {  # $1 = async function body run in the page; prints its result line
  ORBISK_TEST_SCRIPT="$1" timeout 90 "$bin" --data-dir "$work/data" 2>"$work/stderr.log" | grep '^ORBISK_TEST' | head -1
}
answer_dialog() {  # $1 = keys to send once the save dialog is up: a path, or "Escape"
  for _ in $(seq 1 120); do
    w=$(xdotool search --onlyvisible --name '^Orbisk$' 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.5
  done
  [ -n "$w" ] || return 0
  sleep 0.5
  xdotool windowfocus --sync "$w"
  if [ "$1" = Escape ]; then xdotool key Escape; return; fi
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$1"
  sleep 0.3
  xdotool key Return
}
send='const m = (c, a) => window.webkit.messageHandlers.orbisk.postMessage({command: c, args: a});'

check "page and bridge" "$(bridge "$send const r = JSON.parse(await m('appInfo', {})); return [document.title, location.href, r.result.version];")" \
  'ORBISK_TEST_RESULT ["Orbisk — Astrologer'"'"'s Client Journal & CRM","orbisk://app/index.html","0.2.0"]'
check "the page's scripts run in the window" "$(bridge "for (let i = 0; i < 100 && !document.querySelector('#root > *'); i++) await new Promise(r => setTimeout(r, 100)); return document.querySelector('#root > *') !== null;")" \
  'ORBISK_TEST_RESULT true'

check "the page's policy stops an inline script" \
  "$(bridge "const refused = new Promise(r => document.addEventListener('securitypolicyviolation', r, {once: true})); const s = document.createElement('script'); s.textContent = 'window.inlineRan = true'; document.head.append(s); await Promise.race([refused, new Promise(r => setTimeout(r, 5000))]); return window.inlineRan === true;")" \
  'ORBISK_TEST_RESULT false'

check "navigation away from the app's origin is refused" \
  "$(bridge "const refused = new Promise(r => window.addEventListener('orbisk-test-navigation-refused', r, {once: true})); location.href = 'https://example.invalid/'; await refused; return location.href;")" \
  'ORBISK_TEST_RESULT "orbisk://app/index.html"'

echo "old content that is longer" > "$work/out.csv"
answer_dialog "$work/out.csv" &
dialog=$!
check "save_text through the dialog" "$(bridge "$send return await m('save_text', {content: '\ufeffname\n', defaultName: 'orbisk_clients.csv'});")" \
  'ORBISK_TEST_RESULT "{\"result\":true}"'
wait $dialog
check "file replaced whole" "$(od -An -c "$work/out.csv" | tr -s ' ')" " 357 273 277 n a m e \n"

answer_dialog Escape &
dialog=$!
check "cancelled dialog gives false" "$(bridge "$send return await m('save_pdf', {bytes: [37, 80, 68, 70], defaultName: 'Receipt_1.pdf'});")" \
  'ORBISK_TEST_RESULT "{\"result\":false}"'
wait $dialog

check "misspelled defaultName fails before any dialog" \
  "$(bridge "$send return JSON.parse(await m('save_text', {content: 'x', defaultname: 'a.csv'})).error.code;")" \
  'ORBISK_TEST_RESULT "bad_request"'

# A client whose birthday is three days away: the page raises one outreach notification,
# and WebKit hands it to the desktop's notification service. That runs on a private
# session bus with a stand-in service (WebKit sends nothing when no service answers);
# dbus-monitor counts the Notify calls that reach it while the window is open.
soon=$(date -u -d '+3 days' +%m-%d)
istanbul="{label: 'Istanbul, Turkey', latitude: 41.01, longitude: 28.97, timezone: 'Europe/Istanbul', country: 'Turkey'}"
check "a client with a birthday in three days" \
  "$(bridge "$send const r = JSON.parse(await m('addClient', {name: 'Sol Soon', birth_date: '1990-$soon', birth_time: '12:00', birth_place: 'Istanbul, Turkey', pick: $istanbul, email: 'sol@example.com'})); return r.error ? r.error.message : 'added';")" \
  'ORBISK_TEST_RESULT "added"'
mkdir -p "$work/home"
rule="interface='org.freedesktop.Notifications',member='Notify'"
HOME=$work/home bin=$bin work=$work service=$notification_service rule=$rule \
  dbus-run-session -- bash -c '
  dbus-monitor "$rule" >"$work/notify.log" 2>&1 &
  monitor=$!
  "$service" >"$work/service.log" 2>&1 &
  service_pid=$!
  for _ in $(seq 1 50); do grep -q NameAcquired "$work/notify.log" && grep -q ready "$work/service.log" && break; sleep 0.1; done
  "$bin" --data-dir "$work/data" 2>"$work/stderr.log" &
  window=$!
  # The window shows the panel once the scan at opening is done, then the notification.
  for _ in $(seq 1 1200); do grep -q "member=Notify" "$work/notify.log" && break; sleep 0.1; done
  sleep 3  # a second one would follow at once
  kill -TERM $window
  wait $window
  kill $monitor $service_pid' >/dev/null 2> >(grep -v -e "Failed to set fd limit" -e "became a monitor" -e "Monitoring connection" -e "ctivat" >&2)
check "one Notify reaches the session bus" "$(grep -c 'member=Notify' "$work/notify.log")" 1
check "the Notify call carries the title" "$(grep -c 'string "Orbisk — Outreach Opportunity"' "$work/notify.log")" 1
check "the Notify call names the client and the return" "$(grep -c 'string "Sol Soon · Solar Return"' "$work/notify.log")" 1

# SIGTERM closes the window as the close button does: status 0, database server stopped.
"$bin" --data-dir "$work/data" 2>"$work/stderr.log" &
window=$!
for _ in $(seq 1 600); do [ -e "$work/data/pgdata/postmaster.pid" ] && break; sleep 0.1; done
sleep 1
kill -TERM $window
wait $window
check "SIGTERM ends the window with status 0" "$?" 0
check "SIGTERM leaves no database server running" "$([ -e "$work/data/pgdata/postmaster.pid" ] && echo running || echo stopped)" stopped

exit $fail
