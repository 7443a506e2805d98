#!/usr/bin/env python3
"""Writes a realistic GPX 1.1 walk of N points: a smooth, wandering path at walking speed
with short stops, a rolling elevation profile, one point every few seconds, coordinates with
7 to 9 decimals, split into segments at the longer stops.

    make_track.py POINTS OUTPUT.gpx [--seed N] [--interval-max S]
"""
import argparse
import datetime
import math
import random

EARTH_RADIUS = 6378137.0


def walk(points, rng, interval_max):
    lat, lon = 42.3655 + rng.uniform(-0.05, 0.05), 1.7832 + rng.uniform(-0.05, 0.05)
    heading = rng.uniform(0, 2 * math.pi)
    turn = 0.0
    t = datetime.datetime(2010, 12, 5, 10, 0, 0, tzinfo=datetime.timezone.utc)
    distance = 0.0
    phases = [rng.uniform(0, 2 * math.pi) for _ in range(3)]
    stop_left = 0
    segment_breaks = set()
    out = []
    for i in range(points):
        dt = rng.randint(1, interval_max) if i else 0
        if stop_left > 0:
            stop_left -= 1
            speed = 0.0
        else:
            speed = max(0.3, rng.gauss(1.35, 0.2))
            if rng.random() < 0.002:
                stop_left = rng.randint(5, 40)
                if stop_left > 30:
                    segment_breaks.add(i)
        turn = 0.85 * turn + rng.gauss(0, 0.08)
        heading += turn
        step = speed * dt
        distance += step
        lat += math.degrees(step * math.cos(heading) / EARTH_RADIUS)
        lon += math.degrees(step * math.sin(heading) / (EARTH_RADIUS * math.cos(math.radians(lat))))
        km = distance / 1000.0
        ele = (1450 + 180 * math.sin(km / 3.1 + phases[0]) + 60 * math.sin(km / 0.9 + phases[1])
               + 15 * math.sin(km / 0.23 + phases[2]) + rng.gauss(0, 0.6))
        t += datetime.timedelta(seconds=dt)
        out.append((lat, lon, ele, t))
    return out, segment_breaks


def coordinate(value, rng):
    return f"{value:.{rng.randint(7, 9)}f}"


def elevation(value, rng):
    return f"{value:.{rng.choice((1, 2, 2, 3))}f}"


def write(path, points, breaks, rng):
    lats = [p[0] for p in points]
    lons = [p[1] for p in points]
    start = points[0][3] if points else datetime.datetime(2010, 12, 5, tzinfo=datetime.timezone.utc)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write('<gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1" creator="VortelanBench"\n'
                ' xmlns:gpxx="http://www.garmin.com/xmlschemas/GpxExtensions/v3"\n'
                ' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"\n'
                ' xsi:schemaLocation="http://www.topografix.com/GPX/1/1 '
                'http://www.topografix.com/GPX/1/1/gpx.xsd">\n')
        f.write(' <metadata>\n  <link href="http://www.example.org">\n   <text>Vortelan sample</text>\n'
                '  </link>\n')
        f.write(f'  <time>{start:%Y-%m-%dT%H:%M:%SZ}</time>\n')
        if points:
            f.write(f'  <bounds maxlat="{max(lats):.9f}" maxlon="{max(lons):.9f}" '
                    f'minlat="{min(lats):.9f}" minlon="{min(lons):.9f}"/>\n')
        f.write(' </metadata>\n <trk>\n  <name>Paseo de tarde</name>\n')
        f.write('  <extensions>\n   <gpxx:TrackExtension>\n    <gpxx:DisplayColor>Blue</gpxx:DisplayColor>\n'
                '   </gpxx:TrackExtension>\n  </extensions>\n  <trkseg>\n')
        for i, (lat, lon, ele, t) in enumerate(points):
            if i in breaks:
                f.write('  </trkseg>\n  <trkseg>\n')
            f.write(f'   <trkpt lat="{coordinate(lat, rng)}" lon="{coordinate(lon, rng)}">'
                    f'<ele>{elevation(ele, rng)}</ele><time>{t:%Y-%m-%dT%H:%M:%SZ}</time></trkpt>\n')
        f.write('  </trkseg>\n </trk>\n</gpx>\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("points", type=int)
    parser.add_argument("output")
    parser.add_argument("--seed", type=int, default=20101205)
    parser.add_argument("--interval-max", type=int, default=3, help="longest step in seconds")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    points, breaks = walk(args.points, rng, args.interval_max)
    write(args.output, points, breaks, rng)


if __name__ == "__main__":
    main()
