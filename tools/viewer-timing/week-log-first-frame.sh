#!/usr/bin/env bash
# Generates a week-long log recorded at 1 s (604 800 rows, about 30 MB) and prints how long the
# viewer takes to show it: the first frame with the whole log, the longest UI-thread stall on the
# way, and the cost of zooming and panning. Runs on a private Xvfb server when there is one,
# off-screen otherwise.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELLARIS_BUILD_MEASUREMENTS=ON >/dev/null
cmake --build "$build" --target quellaris-log-gen quellaris-viewer-timing -j"$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/pm_log_20261201_000000.txt
"$build"/tools/log-gen/quellaris-log-gen --rows 604800 "$log"
echo "log: $(stat -c %s "$log") bytes"

timing=("$build"/tools/viewer-timing/quellaris-viewer-timing "$log")
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1600x1000x24" "${timing[@]}"
else
  QT_QPA_PLATFORM=offscreen "${timing[@]}"
fi
