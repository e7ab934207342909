#!/usr/bin/env bash
# Takes the README's pictures of the client (docs/screenshots/*.jpg): the demo's services on free loopback ports, the
# whole client under Xvfb in a private D-Bus session and keyring, driven by build/tools/shots/velmora-shots through
# the windows a person uses (login, home in both modes, creating a live, a live with a second member on stage,
# slides with pen strokes, a recording). Every step waits for what it shows; a step that does not come fails the run
# with what it waited for, and the pictures of an earlier run stay as they were.
#   bash scripts/screenshots.sh [--out FOLDER] [--screen WIDTHxHEIGHT] [--width PIXELS]
# The screen is 1920x1080 unless given; pictures are scaled down to 960 pixels wide unless given.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: bash scripts/screenshots.sh [--out FOLDER] [--screen WIDTHxHEIGHT] [--width PIXELS]"
out=docs/screenshots
screen=1920x1080
width=960
while [ $# -gt 0 ]; do
  case "$1" in
    --out) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; out=$2; shift 2 ;;
    --screen) [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]+x[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }; screen=$2; shift 2 ;;
    --width) [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }; width=$2; shift 2 ;;
    -h|--help) echo "$usage"; exit 0 ;;
    *) echo "unknown option: $1" >&2; echo "$usage" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target velmora-shots velmora-standin velmora-janus

run=$(mktemp -d)
standin_pid=""
janus_pid=""
cleanup() {
  for pid in $standin_pid $janus_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT

source scripts/demo-services.sh
start_demo_services
write_client_settings "$run/defaults.ini"
echo "stand-in: $base   media server: $media_url"

# The web pages' engine refuses to start as root with its sandbox on.
if [ "$(id -u)" = 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# Chinese glyphs and the same look on every machine.
export LANG=C.UTF-8 QT_QPA_PLATFORMTHEME= QT_SCALE_FACTOR=1
# Under Xvfb the recordings' videos stop at once with GStreamer's "Internal data stream error" in the whole client
# (not in the recording viewer's own test); FFmpeg's media back end plays them.
export QT_MEDIA_BACKEND=ffmpeg
mkdir -p "$out"
# Taken here first: only a whole run replaces the pictures in $out; a failed run leaves what it took for a look.
shots=$(mktemp -d)
# A private keyring (the client keeps its tokens there) and private settings, under Xvfb. The second member's client
# gets a keyring of its own.
keyring=$(realpath tests/with_keyring.sh)
if ! bash "$keyring" xvfb-run -a -s "-screen 0 ${screen}x24" "$(realpath "$build/tools/shots/velmora-shots")" \
     --settings "$run/defaults.ini" --keyring-wrapper "$keyring" --out "$shots" --width "$width"; then
  echo "The pictures were not all taken; those taken before the failure are in $shots" >&2
  exit 1
fi
cp "$shots"/*.jpg "$out"/
rm -rf "$shots"
ls -l "$out"
