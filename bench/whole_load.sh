#!/usr/bin/env bash
# The whole track load as a user meets it, seen from outside the process: the program started
# from its command line with a track until it is idle, less its bare start-up (the same
# program with no track, run by turns with it), with the start-up's memory and the load's
# peak; beside it the in-process figure of bench_datapage and gpsbabel reading and converting
# the same file. Runs on an X server of its own (Xvfb) when there is no display. Tracks are
# generated once into a temporary folder (or taken from $TRACKS/trackN.gpx when there).
#   bench/whole_load.sh [POINTS...]   (default 1000000 5000000; RUNS=3; run after a build;
#                                      BIN=FOLDER takes the programs from another build)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# No service of the program reaches outside this machine.
export VORTELAN_UPDATE_HOST=127.0.0.1:1 VORTELAN_IBPINDEX_BASE=http://127.0.0.1:1/ \
  VORTELAN_MAP_VENDOR_URL=http://127.0.0.1:1/
# A program folder of its own: the program writes its settings and its cache there.
mkdir "$work/program"
bin=${BIN:-build/bin}
benches="$(dirname "$bin")/bench" # the build's benchmark programs, beside its program folder
tar -C "$bin" --exclude=./cache --exclude=./Vortelan.ini -cf - . | tar -C "$work/program" -xf -
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000 5000000)
echo "display ${DISPLAY:-none}, load average $(cut -d' ' -f1-3 /proc/loadavg), runs ${RUNS:-3}"
for points in "${sizes[@]}"; do
  track="${TRACKS:-$work}/track$points.gpx"
  [ -f "$track" ] || python3 bench/make_track.py "$points" "$track" >/dev/null
  echo "== $points points ($(du -hL "$track" | cut -f1))"
  python3 bench/until_idle.py --runs "${RUNS:-3}" "$work/program/Vortelan" "$track"
  /usr/bin/time -f "bench_datapage process: %e s wall, peak %M KB" env QT_QPA_PLATFORM=offscreen \
    "$benches/bench_datapage" --file "$track" 2>&1 | grep -E 'load|process|map page'
  /usr/bin/time -f "gpsbabel: %e s wall, %U s user, %S s sys, peak %M KB" \
    gpsbabel -t -i gpx -f "$track" -o ozi -F "$work/out.plt" 2>&1 | grep gpsbabel
done
