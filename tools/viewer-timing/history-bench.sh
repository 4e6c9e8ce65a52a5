#!/usr/bin/env bash
# Prints what the viewer costs on generated histories of 1-s rows (a month as one file, a year as
# 365 daily files, a year as one file), side by side with DuckDB on the same files and machine:
# hourly means of each year, and the month written as CSV with COPY. DuckDB is npm-installed
# into a temporary folder as a yardstick only. Figures, never a verdict.
#
#   tools/viewer-timing/history-bench.sh [WORK_FOLDER]   (default: a new folder in /tmp)
#
# The histories take about 3 GB; WORK_FOLDER keeps them for the next run.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/bench-common.sh
bench_build quellaris-log-gen quellaris-viewer quellaris-viewer-timing
gen=$bench_dir/tools/log-gen/quellaris-log-gen
viewer=$bench_dir/src/viewer/quellaris-viewer
timing=$bench_dir/tools/viewer-timing/quellaris-viewer-timing

bench_work history-bench "${1:-}"
free_kb=$(df --output=avail -k "$work" | tail -1)
if ((free_kb < 4 * 1024 * 1024)); then
  echo "history-bench: $work has $((free_kb / 1024)) MB free; about 4 GB are needed" >&2
  exit 2
fi

month=$work/month/pm_log_20251201_000000.txt
year_one=$work/year-one/pm_log_20250101_000000.txt
year_days=$work/year-days
if [[ ! -s $month ]]; then
  mkdir -p "$work/month"
  "$gen" --rows 2678400 --start 2025-12-01T00:00:00 "$month" >/dev/null
fi
if [[ ! -s $year_one ]]; then
  mkdir -p "$work/year-one"
  "$gen" --rows 31536000 --start 2025-01-01T00:00:00 "$year_one" >/dev/null
fi
bench_year_days "$year_days"
echo "month: $(stat -c %s "$month") bytes; year as one file: $(stat -c %s "$year_one") bytes;" \
  "year as 365 files: $(du -sb "$year_days" | cut -f1) bytes"

run_window() {
  if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1600x1000x24" "$@"
  else
    QT_QPA_PLATFORM=offscreen "$@"
  fi
}

# "NAME: value" lines of the timing program, kept per history.
declare -A figure
measure_history() {
  local name=$1 path=$2 follow=$3
  rm -rf "$XDG_CACHE_HOME"
  echo "== $name, first open"
  local first second
  first=$(run_window "$timing" "$path")
  echo "$first"
  echo "== $name, opened again (cache)"
  second=$(run_window "$timing" ${follow:+--follow "$follow"} "$path")
  echo "$second"
  figure[$name.newest]=$(sed -n 's/^newest recording drawn: \([0-9]*\) ms.*/\1/p' <<<"$first" | head -1)
  figure[$name.first]=$(sed -n 's/^whole history shown: \([0-9]*\) ms.*/\1/p' <<<"$first")
  figure[$name.again]=$(sed -n 's/^whole history shown: \([0-9]*\) ms.*/\1/p' <<<"$second")
  figure[$name.rss]=$(sed -n 's/^RSS at rest: \([0-9]*\) MB.*/\1/p' <<<"$second")
  figure[$name.redraw]=$(sed -n 's/^redraw, .*longest \([0-9.]*\) ms/\1/p' <<<"$second" |
    sort -g | tail -1)
  figure[$name.follow]=$(sed -n 's/^following .*CPU \([0-9.]*\) %.*/\1/p' <<<"$second")
  if [ -n "$follow" ]; then
    echo "== $name, following with the hourly air-quality chart shown"
    local hourly
    hourly=$(run_window "$timing" --follow "$follow" --show hourly "$path")
    echo "$hourly"
    figure[$name.follow-hourly]=$(sed -n 's/^following .*CPU \([0-9.]*\) %.*/\1/p' <<<"$hourly")
  fi
}
measure_history month "$work/month" ""
measure_history year-days "$year_days" 60
measure_history year-one "$work/year-one" 60

# Seconds and peak RSS (MB) of a command.
timed() {
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null
  awk '{printf "%s %d\n", $1, $2 / 1024}' "$work/time.txt"
}
echo "== month -> CSV"
rm -rf "$XDG_CACHE_HOME"
# Rows go straight from the file to the CSV (no rollups, no cache): every export is a first one.
read -r csv_cold_s csv_cold_mb < <(timed "$viewer" --export "$work/month.csv" "$month")
read -r csv_s csv_mb < <(timed "$viewer" --export "$work/month.csv" "$month")
echo "quellaris-viewer: ${csv_cold_s} s, ${csv_cold_mb} MB (first run); ${csv_s} s, ${csv_mb} MB" \
  "(second run); $(wc -l <"$work/month.csv") lines"

echo "== DuckDB"
duck=$work/duckdb
if [[ ! -d $duck/node_modules/@duckdb/node-api ]]; then
  mkdir -p "$duck"
  npm install --prefix "$duck" --no-audit --no-fund --silent @duckdb/node-api >/dev/null
fi
cat >"$duck/query.mjs" <<'EOF'
import { DuckDBInstance } from '@duckdb/node-api';
const [what, input, output] = process.argv.slice(2);
const db = await DuckDBInstance.create(':memory:');
const con = await db.connect();
const source = `read_csv('${input}', delim='\t', header=true)`;
if (what === 'hourly') {
  const reader = await con.runAndReadAll(`
    SELECT time_bucket(INTERVAL 1 hour, "Date" + "Time") AS hour, count(*) AS rows,
      avg("STD_PM1.0"), avg("STD_PM2.5"), avg("STD_PM10"),
      avg("ATM_PM1.0"), avg("ATM_PM2.5"), avg("ATM_PM10")
    FROM ${source} GROUP BY hour ORDER BY hour`);
  console.log(`${reader.getRows().length} hours`);
} else {
  await con.run(`COPY (SELECT "Index", strftime("Date" + "Time", '%Y-%m-%dT%H:%M:%S') AS "Time",
    "STD_PM1.0", "STD_PM2.5", "STD_PM10", "ATM_PM1.0", "ATM_PM2.5", "ATM_PM10"
    FROM ${source}) TO '${output}' (HEADER, DELIMITER ',')`);
}
EOF
duck_version=$(node -e "console.log(require('$duck/node_modules/@duckdb/node-api/package.json').version)")
read -r duck_days_s duck_days_mb < <(timed node "$duck/query.mjs" hourly "$year_days/*.txt")
read -r duck_one_s duck_one_mb < <(timed node "$duck/query.mjs" hourly "$year_one")
read -r duck_csv_s duck_csv_mb < <(timed node "$duck/query.mjs" csv "$month" "$work/duck.csv")
echo "DuckDB $duck_version: hourly means of the year (365 files) ${duck_days_s} s, ${duck_days_mb} MB;" \
  "(one file) ${duck_one_s} s, ${duck_one_mb} MB; month -> CSV ${duck_csv_s} s, ${duck_csv_mb} MB"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
ms_to_s() { awk -v ms="$1" 'BEGIN { printf "%.2f", ms / 1000 }'; }
echo
echo "| figure | target | month (1 file) | year (365 files) | year (1 file) |"
echo "|---|---|---|---|---|"
echo "| newest recording drawn, from process start | ≤ 1 s | $(ms_to_s "${figure[month.newest]}") s |" \
  "$(ms_to_s "${figure[year-days.newest]}") s | $(ms_to_s "${figure[year-one.newest]}") s |"
y1=$(ms_to_s "${figure[year-days.first]}")
y2=$(ms_to_s "${figure[year-one.first]}")
echo "| whole history shown, first open | ≤ 0.5 × DuckDB hourly means | $(ms_to_s "${figure[month.first]}") s |" \
  "$y1 s (DuckDB $duck_days_s s, ratio $(ratio "$y1" "$duck_days_s")) |" \
  "$y2 s (DuckDB $duck_one_s s, ratio $(ratio "$y2" "$duck_one_s")) |"
echo "| whole history shown, opened again (cache) | ≤ 0.5 s | $(ms_to_s "${figure[month.again]}") s |" \
  "$(ms_to_s "${figure[year-days.again]}") s | $(ms_to_s "${figure[year-one.again]}") s |"
echo "| RSS at rest | ≤ 150 MB | ${figure[month.rss]} MB | ${figure[year-days.rss]} MB | ${figure[year-one.rss]} MB |"
echo "| longest redraw, any zoom | ≤ 16 ms | ${figure[month.redraw]} ms | ${figure[year-days.redraw]} ms |" \
  "${figure[year-one.redraw]} ms |"
echo "| CPU following at 1 row/s | ≤ 0.5 % of a core | – | ${figure[year-days.follow]} % | ${figure[year-one.follow]} % |"
echo "| the same, hourly air-quality chart shown | ≤ 0.5 % of a core | – |" \
  "${figure[year-days.follow-hourly]} % | ${figure[year-one.follow-hourly]} % |"
echo "| month → CSV | ≤ 0.5 × DuckDB, RSS ≤ 100 MB | ${csv_cold_s} s, ${csv_cold_mb} MB (again:" \
  "${csv_s} s, ${csv_mb} MB); DuckDB ${duck_csv_s} s, ${duck_csv_mb} MB; ratio" \
  "$(ratio "$csv_cold_s" "$duck_csv_s") (again $(ratio "$csv_s" "$duck_csv_s")) | | |"
