#!/bin/sh
# Runs "$@" inside a private D-Bus session with an unlocked, throw-away gnome-keyring (Secret Service), so the
# credential store works headless and never touches the real keyrings of the machine.
set -eu
tmp=$(mktemp -d)
# A keyring file still being written must not turn the test's result into a failure.
trap 'rm -rf "$tmp" 2>/dev/null || true' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY   # with a display, a locked keyring opens a prompt and the job hangs
rc=0
dbus-run-session -- sh -c '
  printf %s ci-keyring-pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  owner_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
      awk "/uint32/ {print \$2}"
  }
  i=0; pid=$(owner_pid)
  while [ -z "$pid" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i+1)); pid=$(owner_pid); done
  [ -n "$pid" ] || { echo "with_keyring: secret service did not start" >&2; exit 1; }
  # The tests may stop and resume it to play a credential store that does not answer.
  rc=0; VELMORA_TEST_SECRETS_PID=$pid "$@" || rc=$?
  kill "$pid" 2>/dev/null || true
  # It may still be writing its keyring files; the folder is removed once it has gone.
  i=0; while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i+1)); done
  exit $rc' sh "$@" || rc=$?
exit $rc
