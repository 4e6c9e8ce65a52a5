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
source tools/bench-common.sh
bench_build quellaris-log-gen quellaris-colocation-figures
figures=$bench_dir/tools/colocation-figures/quellaris-colocation-figures

bench_work colocation-bench "${1:-}"
year_days=$work/year-days
bench_year_days "$year_days"
"$figures" --make-reference "$work/reference.csv" 2025-01-01T00:00:00 8760
# The first opening reads the rows and fills the cache; the figures are those of the second.
"$figures" "$year_days" "$work/reference.csv" >/dev/null
"$figures" "$year_days" "$work/reference.csv"
