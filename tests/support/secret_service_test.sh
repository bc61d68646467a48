#!/usr/bin/env bash
# Runs the secure-store tests against a real Secret Service: a private session bus with
# gnome-keyring holding a fresh, unlocked keyring in a throw-away home. Exits 77 (skipped)
# with the reason when the keyring daemon cannot start.
set -euo pipefail
tests_binary="$1"

for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

exec dbus-run-session -- bash -c '
  if ! printf "varcel-test" | gnome-keyring-daemon --unlock --components=secrets --daemonize >"$HOME/keyring.env" 2>"$HOME/keyring.err"; then
    echo "SKIP: gnome-keyring-daemon could not start: $(cat "$HOME/keyring.err")"
    exit 77
  fi
  # Wait until the daemon owns the Secret Service name.
  for _ in $(seq 50); do
    dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.1
  done
  VARCEL_SECRET_SERVICE=1 QT_QPA_PLATFORM=offscreen exec "$0" --gtest_filter="SecretService.*:SecureStore.*"
' "$tests_binary"
