#!/usr/bin/env bash
# Builds everything and runs every test (installing what it needs): the normal build, then the
# whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer, then the threaded parts
# under ThreadSanitizer. Tests start what they need themselves (Xvfb, a private D-Bus bus).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
root=$(pwd)

# The sanitizer builds use light optimisation and line tables only: enough for readable reports,
# and much quicker to compile than a full debug build.
SANITIZER_FLAGS=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1")

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

# Most tests spend their time waiting for timers and simulated devices, and each one brings its
# own buses, displays and folders, so several run side by side.
run_ctest() {  # run_ctest DIR [ctest options...]
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure --timeout 600 -j3 "$@")
}

echo "== normal build =="
build build -DCMAKE_BUILD_TYPE=Release
run_ctest build

echo "== Debian package =="
# Made from the Release build above: lintian, apt, desktop entries, metainfo, and the monitor
# started from the unpacked package.
scripts/check-package.sh build

echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
build build-asan -DQUELLARIS_SANITIZE=address "${SANITIZER_FLAGS[@]}"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  run_ctest build-asan

echo "== ThreadSanitizer =="
build build-tsan -DQUELLARIS_SANITIZE=thread "${SANITIZER_FLAGS[@]}"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp" \
  run_ctest build-tsan -L 'core|recording|serial|ble|logfile|mqtt'

# --- Proof under stress: short runs; the full runs are made by hand (see README, "Stress"). ---
echo "== fuzzing (short) =="
tools/fuzz/run-fuzz.sh 200000 build-fuzz

echo "== fault storms (short) =="
build/tools/storm/quellaris-storm close --trials 24
build/tools/storm/quellaris-storm unplug --trials 12
build/tools/storm/quellaris-storm press --trials 150
