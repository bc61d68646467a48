# Sourced by the tests that start the real program: a home of its own (runtime folder, config,
# data), offscreen, without a session bus. Removed on exit, after stopping the start in $first.
home=$(mktemp -d)
trap 'kill "${first:-}" 2>/dev/null; rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
unset DBUS_SESSION_BUS_ADDRESS

# Waits up to 10 s for a line holding the text to appear in the file.
wait_for() {  # text, file
  for _ in $(seq 100); do
    grep -qF "$1" "$2" && return 0
    sleep 0.1
  done
  return 1
}
