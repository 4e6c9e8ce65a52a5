#!/usr/bin/env bash
# Builds the Debian package quellaris-monitor_<version>_amd64.deb (installing what it needs) from
# a Release build, and prints its path.
# Usage: scripts/package.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/install-deps.sh
# Release: optimised and without debug information; cpack strips the programs.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quellaris-installables -j"$(nproc)"
rm -f "$build"/quellaris-monitor_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
realpath "$build"/quellaris-monitor_*.deb
