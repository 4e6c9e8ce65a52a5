#!/usr/bin/env bash
# Prints what co-location costs on a year of 1-s rows in 365 daily files (read from the rollup
# cache, as a second opening reads it) against a year of hourly reference values, and the whole
# history's figures corrected beside uncorrected. Figures, never a verdict.
#
#   tools/colocation-figures/colocation-bench.sh [WORK_FOLDER]   (default: a new folder in /tmp)
#
# The year takes about 1.5 GB; WORK_FOLDER keeps it (history-bench.sh's folder can be reused).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build-measure}
type=()
[[ -f $build/CMakeCache.txt ]] || type=(-DCMAKE_BUILD_TYPE=Release)
cmake -S . -B "$build" -G Ninja "${type[@]}" -DQUELLARIS_BUILD_MEASUREMENTS=ON >/dev/null
cmake --build "$build" --target quellaris-log-gen quellaris-colocation-figures >/dev/null
gen=$PWD/$build/tools/log-gen/quellaris-log-gen
figures=$PWD/$build/tools/colocation-figures/quellaris-colocation-figures

work=${1:-}
if [[ -z $work ]]; then
  work=$(mktemp -d /tmp/colocation-bench.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
export XDG_CACHE_HOME=$work/cache
export TZ=${TZ:-Europe/Berlin}
year_days=$work/year-days
if [[ ! -s $year_days/pm_log_20251231_000000.txt ]]; then
  mkdir -p "$year_days"
  for day in $(seq 0 364); do
    date=$(date -d "2025-01-01 +$day days" +%Y-%m-%d)
    "$gen" --rows 86400 --start "${date}T00:00:00" \
      "$year_days/pm_log_$(date -d "$date" +%Y%m%d)_000000.txt" >/dev/null
  done
fi
"$figures" --make-reference "$work/reference.csv" 2025-01-01T00:00:00 8760
# The first opening reads the rows and fills the cache; the figures are those of the second.
"$figures" "$year_days" "$work/reference.csv" >/dev/null
"$figures" "$year_days" "$work/reference.csv"
