#!/usr/bin/env bash
# Runs the client against the local stand-in: builds if needed, starts the stand-in on a free port, points the
# client's settings at it (in a private settings folder, so a real installation is left alone) and starts the
# client. Log in by "scanning" the QR code with the command this script prints, or let the script scan it:
#   bash scripts/demo.sh --scan-as 10001
#
# A private room media server runs on a free loopback port (never the system service) for the lives the client
# opens. With --av the script runs the audio/video part alone instead: that media server, the stand-in issuing
# signatures for it, and two room members (users 10001 and 10002) in two windows that see and hear each other.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: bash scripts/demo.sh [--scan-as USER_ID | --av]   (USER_ID: a demo user, for example 10001)"
av=0
scan_as=""
while [ $# -gt 0 ]; do
  case "$1" in
    --scan-as) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
               scan_as=$2; shift 2
               [[ "$scan_as" =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; } ;;
    --av) av=1; shift ;;
    -h|--help) echo "$usage"; exit 0 ;;
    *) echo "unknown option: $1" >&2; echo "$usage" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
if [ ! -x "$build/src/app/velmora" ] || [ ! -x "$build/tools/standin/velmora-standin" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target velmora velmora-standin velmora-janus velmora-avdemo

run=$(mktemp -d)
standin_pid=""
scanner_pid=""
janus_pid=""
member_pids=()
cleanup() {
  for pid in "${member_pids[@]}" $scanner_pid $standin_pid $janus_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT

source scripts/demo-services.sh
# Lives open their audio/video room on a private media server, in the client as in the --av demo.
start_demo_services

if [ "$av" = 1 ]; then
  echo "stand-in: $base   media server: $media_url"
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No desktop here: run this script from a desktop session to see the two members."
    exit 1
  fi
  for user in 10001 10002; do
    "$build/tools/avdemo/velmora-avdemo" --standin "$base" --user "$user" &
    member_pids+=($!)
  done
  echo "Two members joined room 880501; close both windows (or press Ctrl+C) to end."
  wait "${member_pids[@]}" || true
  exit 0
fi

# The client's settings: every host points at the stand-in.
export XDG_CONFIG_HOME="$run/config"
write_client_settings "$XDG_CONFIG_HOME/velmora/defaults.ini"

echo "stand-in: $base"
echo
if [ -n "$scan_as" ]; then
  echo "The QR code is scanned as demo user $scan_as as soon as the login window shows it."
  # The phone's part: retried until the client has fetched a code (the stand-in answers 404 before that).
  (
    for _ in $(seq 1 600); do
      if curl -sfG "$base/__admin/qr/scan" --data-urlencode "user_id=$scan_as" 2>/dev/null | grep -q '"code":200'; then
        echo "scanned as demo user $scan_as"
        exit 0
      fi
      sleep 0.5
    done
    echo "no QR code to scan appeared within five minutes"
  ) &
  scanner_pid=$!
else
  echo "The login window shows a QR code. To scan it as the demo host (王主播), run in another terminal:"
  echo "    curl -s '$base/__admin/qr/scan?user_id=10001'"
  echo "(user_id 10005 is a viewer without a company; add &status=scanned to see the scanned state first.)"
  echo "Or start the demo with --scan-as 10001 to have it scanned for you."
fi
echo

# The web pages' engine refuses to start as root with its sandbox on: a demo run as root goes without it.
if [ "$(id -u)" = 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$build/src/app/velmora"
elif command -v xvfb-run >/dev/null; then
  echo "No desktop here: the client runs under xvfb-run (invisible). Run this script from a desktop session to see it."
  xvfb-run -a "$build/src/app/velmora"
else
  echo "No desktop here. Run this script from a desktop session, or install xvfb and use xvfb-run."
  exit 1
fi
