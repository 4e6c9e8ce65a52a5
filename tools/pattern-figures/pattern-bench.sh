#!/usr/bin/env bash
# Prints the calendar, profile and episode times for a year of 1-s rows as 365 daily files, and
# the one-page PDF report's time from process start, read from the cache. Figures, never a verdict.
#
#   tools/pattern-figures/pattern-bench.sh [WORK_FOLDER]   (default: a new folder in /tmp)
#
# The year takes about 1.5 GB; WORK_FOLDER keeps it for the next run.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench-common.sh
bench_build quellaris-log-gen quellaris-viewer quellaris-pattern-figures
viewer=$bench_dir/src/viewer/quellaris-viewer
figures=$bench_dir/tools/pattern-figures/quellaris-pattern-figures

bench_work pattern-bench "${1:-}"
year=$work/year-days
bench_year_days "$year"
# The first run fills the cache; the figures are those of the second.
"$figures" "$year" >/dev/null
"$figures" "$year"
start=$(date +%s%N)
"$viewer" --export "$work/report.pdf" --as pdf "$year"
echo "PDF report from process start (cache): $((($(date +%s%N) - start) / 1000000)) ms (target 2000)"
