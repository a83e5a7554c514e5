#!/usr/bin/env bash
# The window's contour map of a survey of 100 lines of 10,000 stations as a
# whole process, from the press of the contour-map button to the picture
# painted at the window's size (bench/map_window_probe.cpp), next to
# matplotlib's tricontourf and tricontour of the same stations and levels
# into a PNG of the map picture's size (Debian python3-matplotlib,
# bench/peers/tricontourf_png.py --window), each run in turn so that both see
# the same machine load. Prints both wall times and peak memories, our
# steps, and the ratio of the wall times.
#   bench/compare_map_window.sh [BUILD_DIR] [RUNS] [NOISE] [WORKERS]
# NOISE: reading noise in percent of the field's range (0 for the smooth
# field), or "pure" for the speed benchmarks' file of noise alone.
#
# Measured by hand with the probe alone on the shared 8-core machine at load
# 20-32 (other builds beside it), one run each, 1,000,000 stations, window
# picture 1912 x 1005: recorded at 1,000,000 units a side (before), 20 %
# noise 35-41 s and 2.3-2.4 GB at the peak; recorded for the window (30720
# units a side, 16-bit points), 20 %: 32-41 s, 1.3 GB; 5 %: 34 s, 0.8 GB;
# 15 %: 43 s, 1.2 GB; 25 %: 48 s, 1.4 GB; noise alone ("pure", which was not
# drawn at all before: its recording passed 2 GB): 75 s, 2.2 GB; the smooth
# field: 13 s, 0.58 GB (0.63 GB before). The picture of 20 % noise is the
# same PNG with 1, 4 and 8 workers.
# Side by side at load 13-15, 20 % noise, two runs each, whole processes
# (the open included): recorded for the window 14.7-18.0 s (median 16.4 s),
# 1.21-1.23 GB; recorded at the full million units 23.9-26.9 s (median
# 25.4 s), 2.31-2.39 GB; wall ratio 0.55-0.76. matplotlib's tricontourf and
# tricontour of the same stations and levels to a 1787 x 950 PNG, one run:
# 30.8 s, 0.77 GB (ratio of ours about 0.53).
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
NOISE=${3:-20}
WORKERS=${4:-0}
HERE=$(cd "$(dirname "$0")" && pwd)
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
if ! dpkg-query -W -f='${Status}' python3-matplotlib 2>/dev/null | grep -q "install ok installed"; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends python3-matplotlib
fi
export QT_QPA_PLATFORM=offscreen
"$BUILD/bin/map_window_probe" "$DIR/survey.dat" make "$NOISE"
# The first run writes the peer's stations, levels and picture size.
"$BUILD/bin/map_window_probe" "$DIR/survey.dat" "$WORKERS" - "$DIR" >/dev/null
measure() {  # prints "seconds kib"
  /usr/bin/time -f "%e %M" -o "$DIR/time" "$@" >"$DIR/out" 2>/dev/null
  cat "$DIR/time"
}
echo "noise: $NOISE   load: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((I = 1; I <= RUNS; ++I)); do
  read -r T1 M1 < <(measure "$BUILD/bin/map_window_probe" "$DIR/survey.dat" "$WORKERS")
  OURS=$(cat "$DIR/out")
  read -r T2 M2 < <(measure /usr/bin/python3 "$HERE/peers/tricontourf_png.py" --window "$DIR")
  PEER=$(awk '{print $3 " ms cpu"}' "$DIR/out")
  awk -v t1="$T1" -v m1="$M1" -v t2="$T2" -v m2="$M2" -v o="$OURS" -v p="$PEER" 'BEGIN {
    printf "map %.2f s %4.0f MiB (%s)   matplotlib %.2f s %4.0f MiB (drawing %s)   ratio %.2f\n",
           t1, m1 / 1024, o, t2, m2 / 1024, p, t1 / t2 }'
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
