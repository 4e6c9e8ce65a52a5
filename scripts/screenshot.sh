#!/usr/bin/env bash
# Takes a screenshot of the monitor's window on a private Xvfb server.
# Usage: scripts/screenshot.sh [OUTPUT.png] [EXECUTABLE]
# Defaults: build/window.png and build/src/quellaris-monitor. Needs xvfb, xdotool, imagemagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/scratch.sh"
source "$root/scripts/lib/xvfb.sh"
out=${1:-$root/build/window.png}
exe=${2:-$root/build/src/quellaris-monitor}
[[ -x $exe ]] || { echo "no executable at $exe (build first)" >&2; exit 1; }

make_scratch

start_xvfb "$tmp"
pids+=("$xvfb_pid")

QT_QPA_PLATFORM=xcb "$exe" &
pids+=($!)
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quellaris$' | head -n1)
sleep 1  # let the first paint finish
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "window $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"
echo "saved $out"
