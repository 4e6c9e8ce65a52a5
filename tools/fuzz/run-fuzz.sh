#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a fixed number of
# executions, starting from the seed corpus; prints executions, coverage and findings.
#
#   tools/fuzz/run-fuzz.sh [RUNS] [BUILD_DIR]     (defaults: 200000, build-fuzz)
#
# Crashing inputs are written to BUILD_DIR/findings/; exit status 1 if a target found one.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-200000}
out=${2:-build-fuzz}
case $runs in '' | *[!0-9]*) echo "run-fuzz.sh: RUNS must be a number" >&2; exit 2 ;; esac
mkdir -p "$out/findings"

# The few sources each target needs, compiled straight against Qt Core.
read -r -a qt <<<"$(pkg-config --cflags --libs Qt6Core)"
flags=(-std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -Isrc "${qt[@]}")
clang++ "${flags[@]}" -o "$out/device_line_fuzz" tools/fuzz/device_line_fuzz.cpp src/link/device_line.cpp
clang++ "${flags[@]}" -o "$out/log_row_fuzz" tools/fuzz/log_row_fuzz.cpp src/logfile/log_row.cpp

status=0
for target in device_line log_row; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus"
  cp -n tools/fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
  log="$out/$target.log"
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$out/${target}_fuzz" -runs="$runs" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$target-" "$corpus" >"$log" 2>&1; then
    found=none
  else
    found="CRASH (see $log and $out/findings)"
    status=1
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  printf '%-12s executions %s, coverage %s edges, %s features, corpus %s inputs, findings: %s\n' \
    "$target" "${executions:-?}" "${coverage:-?}" "${features:-?}" "$(ls "$corpus" | wc -l)" "$found"
done
exit $status
