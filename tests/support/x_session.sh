# Sourced by the tests that run the real program on a virtual X display, after isolated_home.sh:
# starts Xvfb (exit 77 without it) and, with start_window_manager, openbox. Both end with the
# test.
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null || { echo "SKIP: no Xvfb or xwininfo"; exit 77; }
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$home/display" ] && break; sleep 0.1; done
[ -s "$home/display" ] || { echo "SKIP: Xvfb did not start"; kill "$xvfb" 2>/dev/null; exit 77; }
export DISPLAY=":$(cat "$home/display")" QT_QPA_PLATFORM=xcb
trap 'kill "${first:-}" "${wm:-}" "${xvfb:-}" 2>/dev/null; rm -rf "$home"' EXIT

start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  # Up once it names itself on the root window.
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  return 1
}

# The program's top-level window titled Varcel, waited for up to 10 s.
varcel_window() {
  for _ in $(seq 100); do
    local id
    id=$(xdotool search --onlyvisible --name '^Varcel$' 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Whether the window is shown (mapped and viewable).
is_shown() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }

# The window's close button: the window manager is asked to close it and sends WM_DELETE_WINDOW.
close_window() { wmctrl -i -c "$1"; }
