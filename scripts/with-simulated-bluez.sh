#!/bin/sh
# Runs a command with a simulated BlueZ in place of the system's Bluetooth:
# starts a private D-Bus bus, starts quellaris-bluez-sim on it, points
# DBUS_SYSTEM_BUS_ADDRESS at that bus for the command, and tears both down
# when the command ends (or on Ctrl-C).
#
#   scripts/with-simulated-bluez.sh [--sim PATH] [--demo] -- COMMAND [ARGS...]
#
# --demo makes the simulated sensor advertise as "Quellaris" and send a reading
# every second once notifications are on. Without it the sensor stays silent
# until told otherwise over org.quellaris.BluezSim (see tools/bluez-sim).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
sim="${QUELLARIS_BLUEZ_SIM:-$repo/build/tools/bluez-sim/quellaris-bluez-sim}"
sim_args=""
while [ $# -gt 0 ]; do
    case "$1" in
        --sim) sim="$2"; shift 2 ;;
        --demo) sim_args="--demo"; shift ;;
        --) shift; break ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--sim PATH] [--demo] -- COMMAND [ARGS...]" >&2; exit 2; }
[ -x "$sim" ] || { echo "$0: simulated BlueZ not found at $sim (build it first)" >&2; exit 2; }

work=$(mktemp -d /tmp/quellaris-bluez.XXXXXX)
bus_pid=""
sim_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to 10 s for a line to appear in a file.
wait_for_line() {
    i=0
    until [ -s "$1" ] && grep -q "$2" "$1"; do
        i=$((i + 1))
        [ $i -le 100 ] || { echo "$0: timed out waiting for $3" >&2; exit 1; }
        sleep 0.1
    done
}

dbus-daemon --config-file="$repo/tests/support/ble/private-system-bus.conf" --nofork \
    --print-address=1 >"$work/address" 2>"$work/bus.log" &
bus_pid=$!
wait_for_line "$work/address" "unix:" "the private bus"
DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$work/address")
export DBUS_SYSTEM_BUS_ADDRESS

"$sim" --bus "$DBUS_SYSTEM_BUS_ADDRESS" $sim_args >"$work/sim.log" 2>&1 &
sim_pid=$!
wait_for_line "$work/sim.log" "ready" "quellaris-bluez-sim"

status=0
"$@" || status=$?
exit $status
