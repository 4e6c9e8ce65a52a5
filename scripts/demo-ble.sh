#!/usr/bin/env bash
# The monitor over BLE without the device: builds the monitor and the simulated BlueZ, starts a
# private bus with a simulated "Quellaris" sensor that sends a reading every second, and runs the
# real quellaris-monitor against it. Press "CONNECT VIA BLE", then "RECORD" to log to
# ~/Desktop (created when missing). Closing the window ends the demo and takes the bus and the
# simulation down.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/desktop-folder.sh
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target quellaris-monitor quellaris-bluez-sim -j"$(nproc)"
ensure_desktop_folder
exec scripts/with-simulated-bluez.sh --sim build/tools/bluez-sim/quellaris-bluez-sim --demo \
  -- build/src/quellaris-monitor
