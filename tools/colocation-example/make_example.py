#!/usr/bin/env python3
# The worked example of co-location (and docs/colocation.png): a month of 1-minute sensor rows in
# Berlin in winter reading 1.45 x + 2.5 plus noise, x being the hourly values of an OpenAQ archive
# file beside them. Writes openaq.csv and sensor/pm_log_20261101_000000.txt in the current folder
# (make sensor/ first). Then:
#   quellaris-viewer --export docs/colocation.png --as colocation --reference openaq.csv sensor
import math, random, datetime
random.seed(7)
start = datetime.datetime(2026, 11, 1, 0, 0)  # local standard time (CET)
days = 35
ref = []
episode = 0.0
for h in range(days * 24):
    if h % 24 == 0:
        episode = max(0.0, episode * 0.55 + random.gauss(0, 6))
    hour = h % 24
    diurnal = 4 * math.exp(-((hour - 8) ** 2) / 6) + 6 * math.exp(-((hour - 20) ** 2) / 8)
    x = max(1.0, 6 + diurnal + episode + random.gauss(0, 1.6))
    ref.append(x)
with open("openaq.csv", "w") as f:
    f.write("location_id,sensors_id,location,datetime,lat,lon,parameter,units,value\n")
    for h, x in enumerate(ref):
        end = start + datetime.timedelta(hours=h + 1)
        stamp = end.strftime("%Y-%m-%dT%H:%M:%S+01:00")
        f.write(f'2993,7,"Berlin, Mitte",{stamp},52.51,13.42,pm25,µg/m³,{x:.1f}\n')
        f.write(f'2993,8,"Berlin, Mitte",{stamp},52.51,13.42,pm10,µg/m³,{x * 1.6 + 3:.1f}\n')
hour_noise = [random.gauss(0, 2.5) + (3 * random.random() if (h // 24) % 5 == 2 else 0) for h in range(days * 24)]
with open("sensor/pm_log_20261101_000000.txt", "w") as f:
    f.write("Index\tDate\tTime\tSTD_PM1.0\tSTD_PM2.5\tSTD_PM10\tATM_PM1.0\tATM_PM2.5\tATM_PM10\n")
    i = 0
    for m in range(days * 24 * 60):
        h = m // 60
        if 24 * 12 <= h < 24 * 12 + 9:  # a morning without power
            continue
        x = ref[h] + hour_noise[h]
        pm25 = max(0, round(1.45 * x + 2.5 + random.gauss(0, 2.2)))
        pm10 = max(pm25, round(1.2 * (x * 1.6 + 3) + random.gauss(0, 3)))
        pm1 = max(0, round(pm25 * 0.7))
        at = start + datetime.timedelta(minutes=m)
        i += 1
        f.write(f"{i}\t{at:%Y-%m-%d}\t{at:%H:%M:%S}\t{pm1}\t{pm25}\t{pm10}\t{pm1}\t{pm25}\t{pm10}\n")
