#!/usr/bin/env bash
# scripts/run's Secret Service probe under a display without a session bus: it finds none and
# starts none (asking would autolaunch a bus that outlives the demo). Under a virtual X
# display; skipped (77) without one.
set -u
probe="$1"
for tool in xvfb-run dbus-send; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset DBUS_SESSION_BUS_ADDRESS

xvfb-run -a bash -c '
  . "$0"
  has_secret_service && { echo "a Secret Service was found without a session bus"; exit 1; }
  # An autolaunched bus leaves its address for this display here.
  for bus in "$HOME"/.dbus/session-bus/*; do
    [ -e "$bus" ] || continue
    pid=$(sed -n "s/^DBUS_SESSION_BUS_PID=//p" "$bus")
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    echo "the probe started a session bus"
    exit 1
  done
  echo "1 passed, 0 failed"' "$probe"
