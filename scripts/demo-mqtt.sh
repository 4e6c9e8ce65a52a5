#!/usr/bin/env bash
# The MQTT bridge end to end, without a device and without a broker of one's own: builds the
# monitor, the simulated BlueZ and quellaris-mqtt, starts a private mosquitto broker on
# 127.0.0.1, shows what arrives there with mosquitto_sub, runs the bridge, and runs the real
# monitor against a simulated "Quellaris" BLE sensor. Everything uses a temporary home folder,
# so the demo's recordings do not land on your own Desktop. Closing the window ends the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/desktop-folder.sh
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target quellaris-monitor quellaris-bluez-sim quellaris-mqtt -j"$(nproc)"

work=$(mktemp -d /tmp/quellaris-mqtt-demo.XXXXXX)
pids=()
cleanup() {
    # The bridge first, while the broker can still take its "offline".
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A port on 127.0.0.1 that nothing listens on.
port=""
for candidate in $(seq 18830 18930); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
        port=$candidate
        break
    fi
done
[ -n "$port" ] || { echo "$0: no free port between 18830 and 18930" >&2; exit 1; }

cat >"$work/mosquitto.conf" <<CONF
listener $port 127.0.0.1
allow_anonymous true
persistence false
user $(id -un)
log_dest file $work/mosquitto.log
CONF
mosquitto -c "$work/mosquitto.conf" 2>>"$work/mosquitto.log" &
pids+=($!)
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

HOME="$work/home" ensure_desktop_folder
# Output goes through process substitution, so that $! is the program itself and the clean-up
# stops it (the bridge then says "offline" on its way out).
mosquitto_sub -h 127.0.0.1 -p "$port" -v -t 'quellaris/#' -t 'homeassistant/sensor/#' \
    > >(sed -u 's/^/[mosquitto_sub] /') &
pids+=($!)
HOME="$work/home" build/src/mqtt/quellaris-mqtt --broker "mqtt://127.0.0.1:$port" --id demo \
    > >(sed -u 's/^/[quellaris-mqtt] /') &
pids+=($!)

cat <<TEXT

== Broker on 127.0.0.1:$port; the bridge watches $work/home/Desktop ==
The monitor needs you now: in its window press CONNECT VIA BLE, wait for CONNECTED,
then press RECORD. Each recorded row then shows up below as quellaris/demo/state
(the discovery configs and "online" are already there). Close the window to end.

TEXT
HOME="$work/home" scripts/with-simulated-bluez.sh --sim build/tools/bluez-sim/quellaris-bluez-sim \
    --demo -- build/src/quellaris-monitor
