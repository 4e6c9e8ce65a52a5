#!/usr/bin/env bash
# Takes a screenshot of the monitor's window on a private Xvfb server.
# Usage: scripts/screenshot.sh [OUTPUT.png] [EXECUTABLE]
# Defaults: build/window.png and build/src/quellaris-monitor. Needs xvfb, xdotool, imagemagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/window.png}
exe=${2:-$root/build/src/quellaris-monitor}
[[ -x $exe ]] || { echo "no executable at $exe (build first)" >&2; exit 1; }

tmp=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the given descriptor once it is ready.
Xvfb -displayfd 3 -screen 0 800x700x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $tmp/display ]] && break
  sleep 0.1
done
[[ -s $tmp/display ]] || { echo "Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"

QT_QPA_PLATFORM=xcb "$exe" &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quellaris$' | head -n1)
sleep 1  # let the first paint finish
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "window $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"
echo "saved $out"
