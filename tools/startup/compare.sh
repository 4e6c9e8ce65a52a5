#!/usr/bin/env bash
# Start-up and memory of the monitor against a bare Qt window of the same size (six labels, a 2 s
# timer), measured from outside on a private Xvfb, alternating the two programs. Prints the median
# of each figure and the monitor's ratio to the bare window. On a loaded machine the time to the
# mapped window mostly measures the load; the CPU time used until then hardly moves with it.
#
#   tools/startup/compare.sh [RUNS] [BUILD_DIR] [IDLE_SECONDS]   (defaults: 7, build, 10)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-7}
build=${2:-build}
idle=${3:-10}
case "$runs$idle" in *[!0-9]*) echo "compare.sh: RUNS and IDLE_SECONDS must be numbers" >&2; exit 2 ;; esac
cmake -S . -B "$build" -DQUELLARIS_BUILD_MEASUREMENTS=ON >/dev/null
cmake --build "$build" --target quellaris-monitor quellaris-bare-window quellaris-startup-probe >/dev/null

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")" QT_QPA_PLATFORM=xcb HOME="$work" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$work/Desktop" "$work/run"
chmod 700 "$work/run"

probe="$build/tools/startup/quellaris-startup-probe"
monitor="$build/src/quellaris-monitor"
bare="$build/tools/startup/quellaris-bare-window"
for i in $(seq "$runs"); do
  # Alternate which goes first, so neither always finds the caches warmer.
  if [ $((i % 2)) -eq 1 ]; then order="monitor bare"; else order="bare monitor"; fi
  for which in $order; do
    program=$monitor
    [ "$which" = bare ] && program=$bare
    echo "$which $("$probe" --idle "$idle" "$program")" | tee -a "$work/figures"
  done
done

median() {  # median WHICH FIELD
  grep "^$1 " "$work/figures" | tr ' ' '\n' | sed -n "s/^$2=//p" | sort -g |
    awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'
}
echo
printf '%-16s %12s %12s %8s\n' figure monitor bare ratio
for field in mapped_ms cpu_to_map_ms rss_kb wakeups_per_s exit_ms; do
  m=$(median monitor $field)
  b=$(median bare $field)
  printf '%-16s %12s %12s %8s\n' "$field" "$m" "$b" "$(awk -v m="$m" -v b="$b" 'BEGIN {printf (b > 0 ? "%.2fx" : "-"), m / b}')"
done
echo "medians of $runs alternating runs; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
