#!/usr/bin/env bash
# Runs the client against the local stand-in: builds if needed, starts the stand-in on a free port, points the
# client's settings at it (in a private settings folder, so a real installation is left alone) and starts the
# client. Log in by "scanning" the QR code with the command this script prints.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
if [ ! -x "$build/src/app/velmora" ] || [ ! -x "$build/tools/standin/velmora-standin" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target velmora velmora-standin

run=$(mktemp -d)
standin_pid=""
cleanup() { [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null || true; rm -rf "$run"; }
trap cleanup EXIT

"$build/tools/standin/velmora-standin" --port 0 >"$run/standin.out" 2>"$run/standin.log" &
standin_pid=$!
port=""
for _ in $(seq 1 50); do
  port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$run/standin.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the stand-in did not start:"; cat "$run/standin.log"; exit 1; }
base="http://127.0.0.1:$port"

# The client's settings: every host points at the stand-in.
export XDG_CONFIG_HOME="$run/config"
mkdir -p "$XDG_CONFIG_HOME/velmora"
cat >"$XDG_CONFIG_HOME/velmora/defaults.ini" <<INI
[settings]
apiEnvironment=custom
customApiBaseUrl=$base
productionApiHost=$base
sandboxApiHost=$base
webSite=$base
roomHost=127.0.0.1:$port
storeLookupUrl=$base/store/lookup
INI

echo "stand-in: $base"
echo
echo "The login window shows a QR code. To scan it as the demo host (王主播), run in another terminal:"
echo "    curl -s '$base/__admin/qr/scan?user_id=10001'"
echo "(user_id 10005 is a viewer without a company; add &status=scanned to see the scanned state first.)"
echo

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$build/src/app/velmora"
elif command -v xvfb-run >/dev/null; then
  echo "No desktop here: the client runs under xvfb-run (invisible). Run this script from a desktop session to see it."
  xvfb-run -a "$build/src/app/velmora"
else
  echo "No desktop here. Run this script from a desktop session, or install xvfb and use xvfb-run."
  exit 1
fi
