#!/usr/bin/env bash
# Builds everything and runs every test (installing what it needs): the normal build, then the
# whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer, then the threaded parts
# under ThreadSanitizer. Tests start what they need themselves (Xvfb, a private D-Bus bus).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
root=$(pwd)

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

run_ctest() {  # run_ctest DIR [ctest options...]
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure --timeout 600 "$@")
}

echo "== normal build =="
build build
run_ctest build

echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
build build-asan -DQUELLARIS_SANITIZE=address
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  run_ctest build-asan

echo "== ThreadSanitizer =="
build build-tsan -DQUELLARIS_SANITIZE=thread
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp" \
  run_ctest build-tsan -L 'core|recording|serial|ble'
