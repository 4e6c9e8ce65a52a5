#!/usr/bin/env bash
# Builds everything and runs every test (installing what it needs), one preset after another
# (see CMakePresets.json):
#   release  the normal build, its whole suite with the short fault storms, the Debian package check
#   asan     the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan     the threaded parts under ThreadSanitizer
#   fuzz     short libFuzzer runs of the line parser and the log row
# Tests start what they need themselves (Xvfb, private D-Bus buses, brokers). Nothing builds
# while tests run, so no test shares the cores with a compiler.
set -euo pipefail
cd "$(dirname "$0")/.."

stage() {  # stage TITLE COMMAND...: runs and times one stage
  local title=$1 started=$SECONDS
  shift
  echo "== $title =="
  "$@"
  echo "== $title: $((SECONDS - started)) s =="
}

preset() {  # preset NAME: configure, build and test one preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1"
}

stage "Debian packages" scripts/install-deps.sh
stage "release" preset release
# Made from the Release build: lintian, apt, desktop entries, metainfo, and the monitor started
# from the unpacked package.
stage "Debian package check" scripts/check-package.sh build
stage "asan" preset asan
stage "tsan" preset tsan
stage "fuzz" preset fuzz
echo "== all stages passed in $SECONDS s =="
