#!/usr/bin/env bash
# Runs build/bin/bench_startup as on a desktop: a virtual X display, a private session bus
# with an unlocked keyring answering the Secret Service (so the client's secret-store read at
# start counts), and the runtime folder on tmpfs (the bench's own). The bus and keyring are
# thrown away at the end, so the bench may sign in there (VARCEL_BENCH_OWN_BUS). Arguments go
# to the bench.
#   bench/run_startup.sh [pairs]
set -euo pipefail
bench="$(cd "$(dirname "$0")/.." && pwd)/build/bin/bench_startup"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share"
mkdir -p "$XDG_DATA_HOME"
exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  printf "varcel-bench" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1 || true
  for _ in $(seq 50); do
    dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.1
  done
  export VARCEL_BENCH_OWN_BUS=1
  exec "$0" "$@"
' "$bench" "$@"
