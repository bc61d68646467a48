#!/usr/bin/env bash
# The real tray over D-Bus: a private session bus with a StatusNotifierWatcher of our own, the
# program on a virtual X display under a window manager. The item's tool tip, icon and menu
# are read with gdbus; the window's close button hides the window and the program stays; the
# menu's "Plan" shows it again on its page (the sign-in page while signed out, the plan page
# when a stored token signs in at start-up against the local panel), and "Quit" ends the
# program with status 0 within 3 s, signed out and signed in. A watcher that never answers holds start-up for at most a
# second.
set -u
app="$1"
watcher="$2"
panel="$3"
. "$(dirname "$0")/isolated_home.sh"
for tool in dbus-daemon gdbus xdotool wmctrl python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps installs it)"; exit 77; }
done
. "$(dirname "$0")/x_session.sh"

fail() { echo "$1"; echo "--- program output:"; cat "$home/first.out" 2>/dev/null; exit 1; }

# The private session bus, ended with the test.
dbus-daemon --session --nofork --print-address=4 4>"$home/bus" >/dev/null 2>&1 &
bus=$!
trap 'kill "${first:-}" "${watching:-}" "${bus:-}" "${wm:-}" "${xvfb:-}" 2>/dev/null; rm -rf "$home"' EXIT
for _ in $(seq 50); do [ -s "$home/bus" ] && break; sleep 0.1; done
[ -s "$home/bus" ] || { echo "SKIP: no session bus"; exit 77; }
export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$home/bus")"
# A throw-away keyring on it, before anything asks the bus for one (which would start a locked one).
keyring=0
if command -v gnome-keyring-daemon >/dev/null && command -v secret-tool >/dev/null; then
  mkdir -p "$XDG_DATA_HOME"
  if printf "varcel-test" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1; then
    for _ in $(seq 50); do
      dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && keyring=1 && break
      sleep 0.1
    done
  fi
fi
have_wm=0
command -v openbox >/dev/null && start_window_manager && have_wm=1

# A watcher that never answers: start-up goes on after at most a second.
"$watcher" --silent >"$home/silent.out" 2>&1 &
watching=$!
wait_for "ready" "$home/silent.out" || fail "the silent watcher did not start"
"$app" >"$home/first.out" 2>&1 &
first=$!
wait_for "bootstrap took" "$home/first.out" || fail "start-up did not end with a silent tray watcher"
python3 - "$home/first.out" <<'PY' || fail "the tray step took too long"
import re, sys
from datetime import datetime
stamps = {}
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    m = re.match(r"(\d\d:\d\d:\d\d\.\d+) .*\[bootstrap\] (initializing \[system tray\]|\[system tray\] (initialized|error))", line)
    if m:
        stamps.setdefault("start" if m.group(2).startswith("initializing") else "end",
                          datetime.strptime(m.group(1)[:12], "%H:%M:%S.%f"))
if len(stamps) < 2:
    sys.exit("the tray step did not end")
took = (stamps["end"] - stamps["start"]).total_seconds()
print("tray step with a silent watcher: %.3f s" % took)
sys.exit(0 if took <= 1.2 else 1)
PY
kill "$first" "$watching" 2>/dev/null
wait "$first" 2>/dev/null
first=

"$watcher" >"$home/watcher.out" 2>&1 &
watching=$!
wait_for "ready" "$home/watcher.out" || fail "the watcher did not start"
"$app" >"$home/first.out" 2>&1 &
first=$!
wait_for "bootstrap took" "$home/first.out" || fail "the program did not come up"
wait_for "item " "$home/watcher.out" || fail "no tray item registered"
item=$(sed -n 's/^item //p' "$home/watcher.out" | head -1)

prop() { gdbus call --session --dest "$item" --object-path /StatusNotifierItem \
           --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"; }
prop ToolTip | grep -q "'Varcel'" || fail "tool tip: $(prop ToolTip)"
icon="$(prop IconName)$(prop IconPixmap)"
echo "$icon" | grep -qE "'[^']+'|\[\(" || fail "no icon: $icon"
menu_path=$(prop Menu | sed -n "s/.*objectpath '\([^']*\)'.*/\1/p")
[ -n "$menu_path" ] || fail "no menu: $(prop Menu)"

layout() { gdbus call --session --dest "$item" --object-path "$menu_path" --method com.canonical.dbusmenu.GetLayout 0 -- -1 '[]'; }
# The labels in menu order, and the id of one.
labels=$(layout | python3 -c "import re,sys; print(','.join(re.findall(r\"'label': <'([^']*)'>\", sys.stdin.read())))")
[ "$labels" = "Connect,Open,Home,Plan,Notice,Orders,Quit" ] || fail "menu labels: $labels"
id_of() { layout | python3 -c "import re,sys; print(re.search(r\"\((\d+), \{[^}]*'label': <'$1'>\", sys.stdin.read()).group(1))"; }
click() { gdbus call --session --dest "$item" --object-path "$menu_path" --method com.canonical.dbusmenu.Event "$1" clicked '<int32 0>' 0 >/dev/null; }

window=$(varcel_window) || fail "no window titled Varcel"
if [ "$have_wm" -eq 1 ]; then
  # With a tray host the close button only hides the window.
  close_window "$window"
  for _ in $(seq 50); do is_shown "$window" || break; sleep 0.1; done
  is_shown "$window" && fail "the close button did not hide the window"
  sleep 0.5
  kill -0 "$first" 2>/dev/null || fail "the close button ended the program"
fi

click "$(id_of Plan)"
for _ in $(seq 50); do is_shown "$window" && break; sleep 0.1; done
is_shown "$window" || fail "\"Plan\" did not show the window"
sleep 0.5
# Signed out, the router's redirect keeps the sign-in page.
last_page=$(grep -o "\[AppRouter\] showing \[[^]]*\]" "$home/first.out" | tail -1)
[ "$last_page" = "[AppRouter] showing [Login]" ] || fail "signed out, \"Plan\" left the sign-in page: $last_page"

quit_in_time() {
  click "$(id_of Quit)"
  for _ in $(seq 30); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$first" 2>/dev/null && fail "\"Quit\" left the program running after 3 s"
  wait "$first"
  local status=$?
  first=
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
quit_in_time

# Signed in: a token in the Secret Service (a throw-away keyring on this bus) that the local
# panel accepts, the panel's address and a completed intro in the preferences.
if [ "$keyring" -eq 0 ] || ! command -v curl >/dev/null; then
  echo "signed-in part skipped: no keyring or curl"
  echo "1 passed, 0 failed"
  exit 0
fi
"$panel" --port=0 --socks-port=0 >"$home/panel.out" 2>&1 &
panel_pid=$!
trap 'kill "${first:-}" "${panel_pid:-}" "${watching:-}" "${bus:-}" "${wm:-}" "${xvfb:-}" 2>/dev/null; rm -rf "$home"' EXIT
for _ in $(seq 100); do grep -q "^Demo account:" "$home/panel.out" && break; sleep 0.1; done
base=$(sed -n 's|^Local panel: \(http://127\.0\.0\.1:[0-9]*\)/$|\1|p' "$home/panel.out")
email=$(sed -n 's|^Demo account: \(.*\) / .*$|\1|p' "$home/panel.out")
password=$(sed -n 's|^Demo account: .* / \(.*\)$|\1|p' "$home/panel.out")
[ -n "$base" ] || fail "the local panel did not start"
answer=$(curl -s --max-time 10 -X POST -H 'Content-Type: application/json' \
  --data "{\"email\":\"$email\",\"password\":\"$password\"}" "$base/api/v1/passport/auth/login")
token=$(printf %s "$answer" | sed -n 's/.*"auth_data":"\([^"]*\)".*/\1/p')
[ -n "$token" ] || fail "the demo account did not sign in"
printf %s "$token" | timeout 10 secret-tool store --label="Varcel token" user StoreKey.token server Varcel type plaintext ||
  fail "the token could not be stored"
mkdir -p "$home/config/Varcel"
printf '{"StoreKey.baseUrl": "%s", "intro_completed": true}\n' "$base" >"$home/config/Varcel/preferences.json"

"$app" >"$home/first.out" 2>&1 &
first=$!
wait_for "bootstrap took" "$home/first.out" || fail "the signed-in start did not come up"
wait_for "[AppRouter] showing [Index]" "$home/first.out" || fail "the stored token did not sign in"
for _ in $(seq 100); do [ "$(grep -c "^item " "$home/watcher.out")" -ge 2 ] && break; sleep 0.1; done
item=$(sed -n 's/^item //p' "$home/watcher.out" | tail -1)
window=$(varcel_window) || fail "no window titled Varcel"
[ "$have_wm" -eq 1 ] && close_window "$window"
for _ in $(seq 50); do is_shown "$window" || break; sleep 0.1; done
click "$(id_of Plan)"
for _ in $(seq 50); do is_shown "$window" && break; sleep 0.1; done
is_shown "$window" || fail "\"Plan\" did not show the window"
wait_for "[AppRouter] showing [Subscription page]" "$home/first.out" || fail "\"Plan\" did not open the plan page"
# Signed in, "Quit" ends the program in order too.
quit_in_time
grep -q "Must construct a QGuiApplication" "$home/first.out" && fail "something outlived the application object"
echo "1 passed, 0 failed"
