#!/usr/bin/env bash
# Builds everything and runs every test (installing what it needs): the normal build with its
# suite, the Debian package check and short fault storms; the whole suite again under
# AddressSanitizer + UndefinedBehaviorSanitizer; the threaded parts under ThreadSanitizer; short
# fuzz runs. Tests start what they need themselves (Xvfb, private D-Bus buses, brokers).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
root=$(pwd)

# The sanitizer builds use light optimisation and line tables only: enough for readable reports,
# and much quicker to compile than a full debug build.
SANITIZER_FLAGS=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1")

configure() {  # configure DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

build() {  # build DIR [cmake options...]: every program, tool and test
  configure "$@"
  cmake --build "$1" -j"$jobs"
}

# The sanitizer builds need only the test programs they run (each pulls in the programs and
# simulators it starts), not the benchmarks, storms and other measuring tools.
build_tests() {  # build_tests DIR [ctest selection...] -- [cmake options...]
  local dir=$1 selection=()
  shift
  while [ "$1" != "--" ]; do selection+=("$1"); shift; done
  shift
  configure "$dir" "$@"
  mapfile -t targets < <(cd "$dir" && ctest -N "${selection[@]}" | sed -n 's/^ *Test *#[0-9]*: //p')
  cmake --build "$dir" -j"$jobs" --target "${targets[@]}"
}

# Most tests spend their time waiting for timers and simulated devices, and each one brings its
# own buses, displays and folders, so several run side by side.
run_ctest() {  # run_ctest DIR [ctest options...]
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure --timeout 600 -j3 "$@")
}

# Test runs spend most of their time waiting for timers, simulated devices and windows, so each
# runs in the background while the next build compiles. Their output is shown in order, and
# their results counted, at the end.
background_pids=()
background_logs=()
in_background() {  # in_background TITLE COMMAND...
  local title=$1 log
  shift
  log=$(mktemp)
  echo "== $title: runs in the background, shown at the end =="
  ( echo "== $title =="; "$@" ) >"$log" 2>&1 &
  background_pids+=("$!")
  background_logs+=("$log")
}
finish_background() {
  local status=0 i
  for i in "${!background_pids[@]}"; do
    wait "${background_pids[$i]}" || status=1
    cat "${background_logs[$i]}"
    rm -f "${background_logs[$i]}"
  done
  return $status
}

normal_checks() {
  run_ctest build
  echo "== Debian package =="
  # Made from the Release build: lintian, apt, desktop entries, metainfo, and the monitor started
  # from the unpacked package.
  scripts/check-package.sh build
  # Short runs; the full runs are made by hand (see README, "Stress").
  echo "== fault storms (short) =="
  build/tools/storm/quellaris-storm close --trials 24
  build/tools/storm/quellaris-storm unplug --trials 12
  build/tools/storm/quellaris-storm press --trials 150
}

asan_checks() {
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    run_ctest build-asan
}

tsan_labels='core|recording|serial|ble|logfile|mqtt'
tsan_checks() {
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp" \
    run_ctest build-tsan -L "$tsan_labels"
}

echo "== normal build =="
build build -DCMAKE_BUILD_TYPE=Release
in_background "normal build: suite, package, storms" normal_checks

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
build_tests build-asan -- -DQUELLARIS_SANITIZE=address "${SANITIZER_FLAGS[@]}"
in_background "AddressSanitizer + UndefinedBehaviorSanitizer suite" asan_checks

echo "== ThreadSanitizer build =="
build_tests build-tsan -L "$tsan_labels" -- -DQUELLARIS_SANITIZE=thread "${SANITIZER_FLAGS[@]}"

status=0
echo "== fuzzing (short) =="
tools/fuzz/run-fuzz.sh 200000 build-fuzz || status=1

echo "== ThreadSanitizer suite =="
tsan_checks || status=1

finish_background || status=1
exit $status
