#!/usr/bin/env bash
# Start of the client to its login window beside a bare Qt Widgets program showing a window of Chinese text: time to
# the first window's first frame drawn (both print "first window shown" then), CPU time used by then, and memory
# (PSS) a few seconds later. Each round starts both once, interleaved, each with a fresh profile, with a keyring
# running (as on a desktop) and the client pointed at the stand-in; the figures are medians. Then the first opening
# of a web page and of a live console (what the modules loaded on first use cost once), also medians over fresh
# processes.
# Targets: start at most 1.5 times the bare program's, memory at most twice.
# Usage: bash bench/startup/measure.sh [build dir] [rounds]   (runs under xvfb-run without a display)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
rounds=${2:-7}
if [ -z "${VELMORA_TEST_SECRETS_PID:-}" ]; then
  cmake --build "$build" --target velmora bench_bare_window bench_first_use velmora-standin >/dev/null
  exec bash tests/with_keyring.sh bash "$0" "$build" "$rounds"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${_UNDER_XVFB:-}" ]; then
  exec env _UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$build" "$rounds"
fi
run=$(mktemp -d)
standin_pid=""
cleanup() { [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null || true; rm -rf "$run"; }
trap cleanup EXIT
"$build/tools/standin/velmora-standin" --port 0 >"$run/standin.out" 2>/dev/null &
standin_pid=$!
for _ in $(seq 1 100); do grep -q '^port ' "$run/standin.out" && break; sleep 0.1; done
port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$run/standin.out")
ticks=$(getconf CLK_TCK)

# A fresh profile: settings pointing at the stand-in, empty caches.
fresh_profile() {
  local home="$run/profile.$RANDOM$RANDOM"
  mkdir -p "$home/config/velmora" "$home/cache"
  printf '[settings]\nproductionApiHost=http://127.0.0.1:%s\nwebSite=http://127.0.0.1:%s\nstoreLookupUrl=http://127.0.0.1:%s/store\n' \
    "$port" "$port" "$port" >"$home/config/velmora/defaults.ini"
  echo "$home"
}

# Runs a program until it reports its first window drawn: "<ms to the window> <CPU ms by then> <PSS kB a little
# later>". Its output is read through a pipe as it comes (no polling, which would take the CPU from the program).
measure() {
  local home out start end pid cpu pss fd line shown=""
  home=$(fresh_profile)
  out="$home/out"
  mkfifo "$out"
  start=$EPOCHREALTIME
  XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" "$@" >"$out" 2>&1 &
  pid=$!
  exec {fd}<"$out"
  while IFS= read -r -u "$fd" line; do
    [[ $line == *"first window shown"* ]] && { shown=1; break; }
  done
  end=$EPOCHREALTIME
  cat <&"$fd" >/dev/null &
  exec {fd}<&-
  [ -n "$shown" ] || { echo "program ended early" >&2; return 1; }
  cpu=$(awk -v t="$ticks" '{print int(($14 + $15) * 1000 / t)}' "/proc/$pid/stat")
  sleep 3
  pss=$(awk '/^Pss:/ {s += $2} END {print s}' "/proc/$pid/smaps_rollup")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$(( (${end/./} - ${start/./}) / 1000 )) $cpu $pss"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

: >"$run/bare"; : >"$run/app"
for round in $(seq 1 "$rounds"); do
  measure "$build/bench/startup/bench_bare_window" >>"$run/bare"
  measure "$build/src/app/velmora" >>"$run/app"
  echo "round $round: bare $(tail -1 "$run/bare"), client $(tail -1 "$run/app")  (ms, CPU ms, PSS kB)" >&2
done
col() { awk -v c="$2" '{print $c}' "$1" | median; }
bare_ms=$(col "$run/bare" 1); bare_cpu=$(col "$run/bare" 2); bare_kb=$(col "$run/bare" 3)
app_ms=$(col "$run/app" 1); app_cpu=$(col "$run/app" 2); app_kb=$(col "$run/app" 3)
spread() { awk -v c="$2" 'NR == 1 {lo = hi = $c} {if ($c < lo) lo = $c; if ($c > hi) hi = $c} END {print lo "-" hi}' "$1"; }

: >"$run/web"; : >"$run/console"
for _ in $(seq 1 "$rounds"); do
  for what in web console; do
    home=$(fresh_profile)
    XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" "$build/bench/startup/bench_first_use" "$what" \
      2>/dev/null | awk '{print $2}' >>"$run/$what"
  done
done

echo "medians of $rounds rounds (load average $(cut -d' ' -f1-3 /proc/loadavg))"
echo "bare window:  start ${bare_ms} ms ($(spread "$run/bare" 1)), CPU ${bare_cpu} ms, PSS ${bare_kb} kB"
echo "client:       start ${app_ms} ms ($(spread "$run/app" 1)), CPU ${app_cpu} ms, PSS ${app_kb} kB (login window)"
awk -v a="$app_ms" -v b="$bare_ms" -v m="$app_kb" -v n="$bare_kb" -v c="$app_cpu" -v d="$bare_cpu" \
  'BEGIN { printf "ratios:       start %.2f (target <= 1.5), CPU %.2f, memory %.2f (target <= 2)\n", a/b, c/(d ? d : 1), m/n }'
echo "first web page:     $(median <"$run/web") ms ($(spread "$run/web" 1))"
echo "first live console: $(median <"$run/console") ms ($(spread "$run/console" 1))"
