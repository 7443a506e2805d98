#!/usr/bin/env bash
# The whole track load through the main window (data, diagram, graphs, profile, the map page
# files, until idle)
# beside gpsbabel reading and converting the same file, with the peak memory of each, for
# each track size in one run. Tracks are generated once into a temporary folder (or taken
# from $TRACKS/trackN.gpx when that file exists).
#   bench/whole_load.sh [POINTS...]        (default 100000 1000000 5000000; run after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000 5000000)
for points in "${sizes[@]}"; do
  track="${TRACKS:-$work}/track$points.gpx"
  [ -f "$track" ] || python3 bench/make_track.py "$points" "$track" >/dev/null
  echo "== $points points ($(du -hL "$track" | cut -f1))"
  /usr/bin/time -f "Vortelan process: %e s wall, %U s user, %S s sys, peak %M KB" \
    build/bin/bench_datapage --file "$track" 2>&1 | grep -E 'load|process|map page'
  /usr/bin/time -f "gpsbabel: %e s wall, %U s user, %S s sys, peak %M KB" \
    gpsbabel -t -i gpx -f "$track" -o ozi -F "$work/out.plt" 2>&1 | grep gpsbabel
done
