#!/usr/bin/env bash
# The monitor over BLE without the device: builds the monitor and the simulated BlueZ, starts a
# private bus with a simulated "Quellaris" sensor that sends a reading every second, and runs the
# real quellaris-monitor against it. Press "CONNECT VIA BLE", then "RECORD" to log to
# ~/Desktop (created when missing). Closing the window ends the demo and takes the bus and the
# simulation down.
#
#   scripts/demo-ble.sh [--with-viewer]
#
# --with-viewer also builds quellaris-viewer and starts it beside the monitor as soon as RECORD
# has created the recording's log, following it live.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/desktop-folder.sh
with_viewer=0
case "${1:-}" in
  --with-viewer) with_viewer=1 ;;
  "") ;;
  *) echo "usage: $0 [--with-viewer]" >&2; exit 2 ;;
esac
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=(quellaris-monitor quellaris-bluez-sim)
[[ $with_viewer == 1 ]] && targets+=(quellaris-viewer)
cmake --build build --target "${targets[@]}" -j"$(nproc)"
ensure_desktop_folder

if [[ $with_viewer == 1 ]]; then
  # Waits, while the demo runs, for a log newer than the demo's start, then opens the viewer on
  # it. The demo keeps this script's PID across the exec below. Started as a grandchild, so the
  # demo's clean-up, which waits for its own children, does not wait for it.
  demo_pid=$$
  started=$(mktemp)
  open_viewer_on_new_log() {
    trap 'rm -f "$started"' EXIT
    while kill -0 "$demo_pid" 2>/dev/null; do
      local log
      log=$(find "$HOME/Desktop" -maxdepth 1 -name 'pm_log_*.txt' -newer "$started" 2>/dev/null |
        sort | tail -n1)
      if [[ -n $log ]]; then
        echo "Opening the viewer on $log"
        build/src/viewer/quellaris-viewer "$log" &
        return 0
      fi
      sleep 0.5
    done
  }
  (open_viewer_on_new_log &)
  echo "The viewer opens beside the monitor once RECORD has started a log."
fi
exec scripts/with-simulated-bluez.sh --sim build/tools/bluez-sim/quellaris-bluez-sim --demo \
  -- build/src/quellaris-monitor
