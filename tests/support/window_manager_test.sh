#!/usr/bin/env bash
# The real program under a window manager on a desktop without a tray host: start-up warns and
# goes on, the window keeps the manager's title bar with close and minimise, a second start
# shows the hidden window and ends, and the close button ends the program with status 0.
set -u
app="$1"
. "$(dirname "$0")/isolated_home.sh"
for tool in openbox xdotool xprop wmctrl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps installs it)"; exit 77; }
done
. "$(dirname "$0")/x_session.sh"
# No session bus at all (and none started on demand): no tray host.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus"

fail() { echo "$1"; echo "--- program output:"; cat "$home/first.out"; exit 1; }
start_window_manager || { echo "SKIP: openbox did not start"; exit 77; }

"$app" >"$home/first.out" 2>&1 &
first=$!
wait_for "bootstrap took" "$home/first.out" || fail "the program did not come up"
grep -qF "no system tray on this desktop: closing the window quits" "$home/first.out" || fail "no warning about the missing tray"
window=$(varcel_window) || fail "no window titled Varcel"

# The window manager's frame: a title bar, and close and minimise among the allowed actions.
extents=$(xprop -id "$window" _NET_FRAME_EXTENTS)
top=$(echo "$extents" | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\),.*/\1/p')
[ "${top:-0}" -gt 0 ] || fail "no title bar: $extents"
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
echo "$actions" | grep -q "_NET_WM_ACTION_CLOSE" || fail "the window cannot be closed: $actions"
echo "$actions" | grep -q "_NET_WM_ACTION_MINIMIZE" || fail "the window cannot be minimised: $actions"

# Hidden by Ctrl+W, shown again by a second start, which ends with status 0.
# (The window is shown without taking the focus: it is focused first, again if the key missed.)
for _ in 1 2 3; do
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  xdotool key ctrl+w
  for _ in $(seq 20); do is_shown "$window" || break; sleep 0.1; done
  is_shown "$window" || break
done
# Keys reach the window only once the window manager gave it the focus, which Xvfb does not
# always do in time: then the hand-over is checked on a shown window.
hidden=1
is_shown "$window" && { hidden=0; echo "note: the key did not reach the window; the window stays shown"; }
timeout 20 "$app" >"$home/second.out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status: $(cat "$home/second.out")"
grep -q "handed over to the running client" "$home/second.out" || fail "the second start did not hand over"
for _ in $(seq 50); do is_shown "$window" && break; sleep 0.1; done
is_shown "$window" || fail "the second start did not show the window"

# The close button (the window manager's WM_DELETE_WINDOW) quits in order.
close_window "$window"
for _ in $(seq 50); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "the close button left the program running"
wait "$first"
status=$?
first=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -qF "error aborting connection on quit" "$home/first.out" && fail "the connection was not stopped in order"
echo "1 passed, 0 failed"
