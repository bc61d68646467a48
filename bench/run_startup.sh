#!/usr/bin/env bash
# Runs build/bin/bench_startup as on a desktop: a virtual X display, a private session bus
# with an unlocked keyring answering the Secret Service (so the client's secret-store read at
# start counts), and the runtime folder on tmpfs (the bench's own). The bus and keyring are
# thrown away at the end, so the bench may sign in there (VARCEL_BENCH_OWN_BUS). Arguments go
# to the bench, e.g. two processors for every measured start:
#   bench/run_startup.sh [--pairs=7] [--cpus=0,1] [--renderers=software,gl]
# With VARCEL_BENCH_TRAY_HOST=1 a tray host (build/bin/status_notifier_watcher) runs on the
# bus, so that the client's tray icon registers as on a desktop with a status area.
set -euo pipefail
bin="$(cd "$(dirname "$0")/.." && pwd)/build/bin"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share"
mkdir -p "$XDG_DATA_HOME"
exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  bin="$0"
  printf "varcel-bench" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1 || true
  names=org.freedesktop.secrets
  if [ "${VARCEL_BENCH_TRAY_HOST:-0}" = 1 ]; then
    "$bin/status_notifier_watcher" >/dev/null 2>&1 &
    names="$names org.kde.StatusNotifierWatcher"
  fi
  for name in $names; do
    for _ in $(seq 50); do
      dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:$name 2>/dev/null | grep -q "boolean true" && break
      sleep 0.1
    done
  done
  export VARCEL_BENCH_OWN_BUS=1
  exec "$bin/bench_startup" "$@"
' "$bin" "$@"
