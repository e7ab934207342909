#!/usr/bin/env bash
# Start of the client to its first window shown, and its memory (PSS) a few seconds later, beside a bare Qt
# Widgets program that shows one window. Targets: at most 1.5 times the bare program's start and twice its memory.
# Usage: bash bench/startup/measure.sh [build dir]   (needs a display, or runs under xvfb-run)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target velmora bench_bare_window velmora-standin >/dev/null
if [ -z "${DISPLAY:-}" ] && [ -z "${_UNDER_XVFB:-}" ]; then
  exec env _UNDER_XVFB=1 xvfb-run -a bash "$0" "$@"
fi
run=$(mktemp -d)
standin_pid=""
cleanup() { [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null || true; rm -rf "$run"; }
trap cleanup EXIT
"$build/tools/standin/velmora-standin" --port 0 >"$run/standin.out" 2>/dev/null &
standin_pid=$!
for _ in $(seq 1 50); do grep -q '^port ' "$run/standin.out" && break; sleep 0.1; done
port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$run/standin.out")
export XDG_CONFIG_HOME="$run/config"
mkdir -p "$XDG_CONFIG_HOME/velmora"
printf '[settings]\nproductionApiHost=http://127.0.0.1:%s\nwebSite=http://127.0.0.1:%s\nstoreLookupUrl=http://127.0.0.1:%s/store\n' \
  "$port" "$port" "$port" >"$XDG_CONFIG_HOME/velmora/defaults.ini"

# Runs a program until it reports its first window, then reads its PSS after a few seconds.
measure() {
  local marker=$1; shift
  local log="$run/log.$$.$RANDOM" start end pid pss
  start=$(date +%s%N)
  "$@" >"$log" 2>&1 &
  pid=$!
  until grep -q "$marker" "$log"; do
    kill -0 "$pid" 2>/dev/null || { echo "program ended early" >&2; cat "$log" >&2; return 1; }
    sleep 0.005
  done
  end=$(date +%s%N)
  sleep 3
  pss=$(awk '/^Pss:/ {s += $2} END {print s}' "/proc/$pid/smaps_rollup")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$(( (end - start) / 1000000 )) $pss"
}

read -r bare_ms bare_kb < <(measure "first window shown" "$build/bench/startup/bench_bare_window")
read -r app_ms app_kb < <(measure "first window shown" "$build/src/app/velmora")
echo "bare window:  start ${bare_ms} ms, PSS ${bare_kb} kB"
echo "client:       start ${app_ms} ms, PSS ${app_kb} kB (login window)"
awk -v a="$app_ms" -v b="$bare_ms" -v m="$app_kb" -v n="$bare_kb" \
  'BEGIN { printf "ratios:       start %.2f (target <= 1.5), memory %.2f (target <= 2)\n", a/b, m/n }'
