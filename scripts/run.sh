#!/usr/bin/env bash
# Builds the monitor (installing what it needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target quellaris-monitor -j"$(nproc)"
exec build/src/quellaris-monitor
