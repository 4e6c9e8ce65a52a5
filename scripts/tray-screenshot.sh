#!/usr/bin/env bash
# Takes the README's pictures of quellaris-tray on a private Xvfb server with its own session bus:
# the tray (trayer) with the icon, and the notification dunst shows for air that turned
# Unhealthy for Sensitive Groups.
# Usage: scripts/tray-screenshot.sh [OUTPUT_FOLDER] [EXECUTABLE]
# Defaults: docs/ and build/src/tray/quellaris-tray. Needs xvfb, dbus, dunst, trayer, imagemagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/scratch.sh"
source "$root/scripts/lib/xvfb.sh"
out=${1:-$root/docs}
exe=${2:-$root/build/src/tray/quellaris-tray}
[[ -x $exe ]] || { echo "no executable at $exe (build first)" >&2; exit 1; }

make_scratch

start_xvfb "$tmp"
pids+=("$xvfb_pid")
dbus-daemon --config-file="$root/tests/support/desktop/private-session-bus.conf" --nofork \
  --print-address=3 3>"$tmp/bus" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $tmp/bus ]] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$tmp/bus")
dunst -config "$root/tests/support/desktop/dunstrc" >/dev/null 2>&1 &
pids+=($!)
trayer --edge bottom --align right --widthtype request --height 32 --tint 0x303030 \
  --transparent true --alpha 0 >/dev/null 2>&1 &
pids+=($!)
timeout 20 xdotool search --sync --name panel >/dev/null

# Ten hours of 1-minute rows: clean air, then three hours at PM2.5 48 µg/m³ up to now.
mkdir -p "$tmp/home/Desktop"
python3 - "$tmp/home/Desktop" <<'PY'
import datetime, sys
now = datetime.datetime.now().replace(microsecond=0)
start = now - datetime.timedelta(hours=10)
path = f"{sys.argv[1]}/pm_log_{start:%Y%m%d_%H%M%S}.txt"
with open(path, "w") as log:
    log.write("Index\tDate\tTime\tSTD_PM1.0\tSTD_PM2.5\tSTD_PM10\tATM_PM1.0\tATM_PM2.5\tATM_PM10\n")
    at, index = start, 1
    while at < now:
        pm25 = 48 if at >= now - datetime.timedelta(hours=3) else 6
        pm1 = pm25 * 2 // 3 + index % 2
        values = [pm1, pm25, pm25 + 9] * 2
        log.write(f"{index}\t{at:%Y-%m-%d}\t{at:%H:%M:%S}\t" + "\t".join(map(str, values)) + "\n")
        at += datetime.timedelta(minutes=1)
        index += 1
PY
HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/config QT_QPA_PLATFORM=xcb "$exe" "$tmp/home/Desktop" \
  >"$tmp/tray.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  [[ $(dunstctl count displayed 2>/dev/null || echo 0) -ge 1 ]] && break
  sleep 0.1
done
sleep 1  # let the tray paint the embedded icon
mkdir -p "$out"
# The screen is 1024x768: the tray sits at the bottom right, dunst at the top right.
import -window root -crop 96x40+928+728 +repage "$out/tray.png"
import -window root -crop 340x110+684+30 +repage "$out/tray-notification.png"
echo "saved $out/tray.png $out/tray-notification.png"
