#!/usr/bin/env bash
# Prints the calendar, profile and episode times for a year of 1-s rows as 365 daily files, and
# the one-page PDF report's time from process start, read from the cache. Figures, never a verdict.
#
#   tools/pattern-figures/pattern-bench.sh [WORK_FOLDER]   (default: a new folder in /tmp)
#
# The year takes about 1.5 GB; WORK_FOLDER keeps it for the next run.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${BUILD_DIR:-build-measure}
type=()
[[ -f $build/CMakeCache.txt ]] || type=(-DCMAKE_BUILD_TYPE=Release)
cmake -S . -B "$build" -G Ninja "${type[@]}" -DQUELLARIS_BUILD_MEASUREMENTS=ON >/dev/null
cmake --build "$build" --target quellaris-log-gen quellaris-viewer quellaris-pattern-figures \
  >/dev/null
gen=$root/$build/tools/log-gen/quellaris-log-gen
viewer=$root/$build/src/viewer/quellaris-viewer
figures=$root/$build/tools/pattern-figures/quellaris-pattern-figures

work=${1:-}
if [[ -z $work ]]; then
  work=$(mktemp -d /tmp/pattern-bench.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
export XDG_CACHE_HOME=$work/cache
export TZ=${TZ:-Europe/Berlin}
year=$work/year-days
if [[ ! -s $year/pm_log_20251231_000000.txt ]]; then
  mkdir -p "$year"
  for day in $(seq 0 364); do
    date=$(date -d "2025-01-01 +$day days" +%Y-%m-%d)
    "$gen" --rows 86400 --start "${date}T00:00:00" \
      "$year/pm_log_$(date -d "$date" +%Y%m%d)_000000.txt" >/dev/null
  done
fi
# The first run fills the cache; the figures are those of the second.
"$figures" "$year" >/dev/null
"$figures" "$year"
start=$(date +%s%N)
"$viewer" --export "$work/report.pdf" --as pdf "$year"
echo "PDF report from process start (cache): $((($(date +%s%N) - start) / 1000000)) ms (target 2000)"
