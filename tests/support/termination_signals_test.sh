#!/usr/bin/env bash
# SIGTERM (a desktop session's logout), SIGINT and SIGHUP stop the real program as the tray's
# Quit does: the same orderly stop, status 0, within 3 s; a later start then runs start-up
# itself, as nothing of the stopped one is left holding the single-instance place.
set -u
app="$1"
. "$(dirname "$0")/isolated_home.sh"

fail() { echo "$1"; echo "--- program output:"; cat "$home/first.out"; exit 1; }

for name in TERM INT HUP; do
  "$app" >"$home/first.out" 2>&1 &
  first=$!
  wait_for "bootstrap took" "$home/first.out" || fail "SIG$name: the program did not come up"
  kill -s "$name" "$first"
  for _ in $(seq 30); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$first" 2>/dev/null && fail "SIG$name left the program running after 3 s"
  wait "$first"
  status=$?
  first=
  [ "$status" -eq 0 ] || fail "SIG$name: the program ended with status $status"
  grep -qE "signal [0-9]+ received: quitting" "$home/first.out" || fail "SIG$name: no orderly stop"
  grep -qF "[WindowNotifier] quitting" "$home/first.out" || fail "SIG$name: the stop did not go the way of Quit"
  grep -qF "error aborting connection on quit" "$home/first.out" && fail "SIG$name: the connection was not stopped in order"
  grep -q "Must construct a QGuiApplication" "$home/first.out" && fail "SIG$name: something outlived the application object"
  grep -q "handed over to the running client" "$home/first.out" && fail "SIG$name: the start found the stopped one still there"
  echo "SIG$name: stopped in order with status 0"
done
echo "1 passed, 0 failed"
