# Sourced by scripts/run (and its test): whether the session bus has a Secret Service.
# No DBUS_SESSION_BUS_ADDRESS means no session bus: asking one for it then would autolaunch a
# bus (under a display) that outlives the demo, so nothing is asked.
has_secret_service() {
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || return 1
  dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
}
