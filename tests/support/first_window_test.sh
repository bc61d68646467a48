#!/usr/bin/env bash
# The real program on a virtual X display, without a stored token: its window, titled
# "Varcel", shows the sign-in screen.
set -u
app="$1"
. "$(dirname "$0")/isolated_home.sh"
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null || { echo "no Xvfb or xwininfo"; exit 77; }

fail() { echo "$1"; echo "--- program output:"; cat "$home/first.out"; kill "${xvfb:-}" 2>/dev/null; exit 1; }
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$home/display" ] && break; sleep 0.1; done
[ -s "$home/display" ] || { echo "Xvfb did not start"; kill "$xvfb" 2>/dev/null; exit 77; }
export DISPLAY=":$(cat "$home/display")" QT_QPA_PLATFORM=xcb

"$app" >"$home/first.out" 2>&1 &
first=$!
wait_for "bootstrap took" "$home/first.out" || fail "the program did not come up"
wait_for "[AppRouter] showing [Login]" "$home/first.out" || fail "the sign-in page was not shown"
grep -qF "showing [Index]" "$home/first.out" && fail "the home page was shown"
for _ in $(seq 50); do xwininfo -root -tree | grep -q '"Varcel"' && break; sleep 0.1; done
xwininfo -root -tree | grep -q '"Varcel"' || fail "no window titled Varcel"
kill "$first" "$xvfb" 2>/dev/null
echo "1 passed, 0 failed"
