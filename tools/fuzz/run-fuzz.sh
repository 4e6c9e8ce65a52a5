#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan; the fuzz preset, in build-fuzz/) and runs
# each for a fixed number of inputs, starting from the seeds in tools/fuzz/seeds/ and what earlier
# runs found; prints executions, coverage and findings.
#
#   tools/fuzz/run-fuzz.sh [RUNS]     (default: 200000)
#
# Crashing inputs are written to build-fuzz/tools/fuzz/findings/; exit status 1 if a target found
# one.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-200000}
case $runs in '' | *[!0-9]*) echo "run-fuzz.sh: RUNS must be a number" >&2; exit 2 ;; esac
cmake --preset fuzz -DQUELLARIS_FUZZ_RUNS="$runs" >/dev/null
cmake --build --preset fuzz
# Per target: executions, coverage (edges, features, corpus), findings.
ctest --preset fuzz --verbose | grep -E 'DONE +cov:|stat::number_of_executed_units|Test +#|tests passed|ERROR: libFuzzer|SUMMARY'
