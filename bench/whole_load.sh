#!/usr/bin/env bash
# The whole track load through the main window (data, diagram, graphs, profile, until idle)
# beside gpsbabel reading and converting the same file, with the peak memory of each.
#   bench/whole_load.sh [POINTS...]        (default 100000 1000000; run after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in "${@:-100000 1000000}"; do
  for points in $n; do
    track="$work/track$points.gpx"
    python3 bench/make_track.py "$points" "$track" >/dev/null
    echo "== $points points ($(du -h "$track" | cut -f1))"
    /usr/bin/time -f "Vortelan process: %e s wall, peak %M KB" \
      build/bin/bench_datapage --file "$track" 2>&1 | grep -E 'load|process'
    /usr/bin/time -f "gpsbabel: %e s wall, peak %M KB" \
      gpsbabel -t -i gpx -f "$track" -o ozi -F /dev/null 2>&1 | grep gpsbabel
  done
done
