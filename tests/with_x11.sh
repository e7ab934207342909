#!/bin/sh
# Runs "$@" on a private X server (Xvfb, 1280x720) with a small window manager that keeps the client list of the
# desktop (_NET_CLIENT_LIST), as task bars and screen pickers read it. Both are stopped by their process ids.
set -eu
tmp=$(mktemp -d)
xvfb=""
wm=""
cleanup() {
  [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the descriptor given.
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -auth /dev/null 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
read -r number <"$tmp/display" || { cat "$tmp/xvfb.log" >&2; echo "with_x11: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# The window manager is ready once it names itself on the root window. On a loaded machine its first connection
# can fail ("can't open display"); it is then started again, a few times at most.
start_wm() {
  matchbox-window-manager -use_titlebar no 2>>"$tmp/wm.log" &
  wm=$!
}
start_wm
starts=1
i=0
while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  if ! kill -0 "$wm" 2>/dev/null; then
    [ $starts -lt 4 ] || { cat "$tmp/wm.log" >&2; echo "with_x11: the window manager did not start" >&2; exit 1; }
    starts=$((starts+1))
    start_wm
  fi
  i=$((i+1))
  [ $i -lt 1200 ] || { cat "$tmp/wm.log" >&2; echo "with_x11: the window manager did not start" >&2; exit 1; }
  sleep 0.05
done

rc=0
"$@" || rc=$?
exit $rc
