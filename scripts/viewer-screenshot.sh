#!/usr/bin/env bash
# Takes the README's picture of the viewer in German (docs/viewer-de.png) on a private Xvfb
# server: three days of made-up 1-minute rows, the readings with the summaries beside them.
# Usage: scripts/viewer-screenshot.sh [OUTPUT.png] [EXECUTABLE]
# Defaults: docs/viewer-de.png and build/src/viewer/quellaris-viewer. Needs xvfb, xdotool,
# imagemagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/scratch.sh"
source "$root/scripts/lib/xvfb.sh"
out=${1:-$root/docs/viewer-de.png}
exe=${2:-$root/build/src/viewer/quellaris-viewer}
[[ -x $exe ]] || { echo "no executable at $exe (build first)" >&2; exit 1; }

make_scratch

start_xvfb "$tmp" 1300x800x24
pids+=("$xvfb_pid")

# Three days of 1-minute rows: a clean background with an evening peak each day.
mkdir -p "$tmp/logs"
python3 - "$tmp/logs" <<'PY'
import datetime, math, sys
start = datetime.datetime(2026, 11, 2, 0, 0)
path = f"{sys.argv[1]}/pm_log_{start:%Y%m%d_%H%M%S}.txt"
with open(path, "w") as log:
    log.write("Index\tDate\tTime\tSTD_PM1.0\tSTD_PM2.5\tSTD_PM10\tATM_PM1.0\tATM_PM2.5\tATM_PM10\n")
    for index in range(3 * 24 * 60):
        at = start + datetime.timedelta(minutes=index)
        hour = at.hour + at.minute / 60
        evening = 30 * math.exp(-((hour - 19) ** 2) / 4) * (1 + at.day % 2)
        pm25 = round(8 + 4 * math.sin(index / 97) + evening)
        values = [pm25 * 2 // 3, pm25, pm25 + 7] * 2
        log.write(f"{index + 1}\t{at:%Y-%m-%d}\t{at:%H:%M:%S}\t"
                  + "\t".join(map(str, values)) + "\n")
PY
HOME=$tmp XDG_CACHE_HOME=$tmp/cache LANG=de_DE.UTF-8 LANGUAGE=de LC_ALL= TZ=Europe/Berlin \
  QT_QPA_PLATFORM=xcb "$exe" "$tmp/logs" >"$tmp/viewer.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --onlyvisible --name 'Quellaris Viewer' | head -n1)
xdotool windowmove "$window" 0 0
sleep 3  # the figures follow the first frame
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "saved $out"
