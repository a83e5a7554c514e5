#!/usr/bin/env bash
# The contour map of 1,000,000 random stations (a smooth field with noise,
# 19 levels) to a 2000 x 2000 PNG as a whole process, next to matplotlib's
# tricontourf and tricontour of the same points and levels into a PNG of
# the same size (Debian python3-matplotlib, bench/peers/tricontourf_png.py),
# each run in turn so that both see the same machine load. Prints both wall
# times, our steps, the peer's drawing time and the ratio of the wall times.
#   bench/compare_map_contours.sh [BUILD_DIR] [RUNS] [POINTS] [WORKERS]
#
# Measured before the metafile's bytes grew in place, at load 4-6 on the
# shared 8-core machine, 1,000,000 points, four runs: 7.5-9.3 s against
# matplotlib's 15.9-17.4 s, ratio 0.45-0.55; at load 12-13: 0.40-0.49.
# With the recording grown in place (no copy at each doubling, large pages),
# polygons recorded without filling or transforming them on the recording
# DC, the record list reserved from the header and points read at once by
# the player, twelve runs at load 4-13: ours 6.1-15.2 s (bands and isolines
# 2.1-7.0 s, picture 1.7-3.3 s) against matplotlib's 15.0-44.2 s, ratio
# 0.30-0.46 (0.30-0.34 at load 11-13, 0.34-0.39 at load 4-9, 0.37-0.44 at
# load 4 falling, 0.35-0.46 at load 5-7.5): the ratio moves with the load
# as much as with the code.
# With the replay's plain fills painted on the workers in bands of rows, the
# bands written as one polygon set a band per block of triangles, the
# metafile grown by moving its pages and the triangulation reading its points
# in insertion order from pre-faulted 2 MB pages, at load 5-6: ours 3.2-3.7 s
# (triangulation 1.0-1.3 s, bands and isolines 0.8-0.9 s, picture 0.8-1.0 s)
# against matplotlib's 14.4-17.2 s, ratio 0.21-0.25; the build before, in
# turn with it at load 5: 0.39-0.42.
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-3}
POINTS=${3:-1000000}
WORKERS=${4:-}
HERE=$(cd "$(dirname "$0")" && pwd)
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
measure() {  # prints "seconds kib"
  /usr/bin/time -f "%e %M" -o "$DIR/time" "$@" >"$DIR/out"
  cat "$DIR/time"
}
# The first run writes the peer's points and levels.
"$BUILD/bin/map_contours_probe" "$DIR" "$POINTS" $WORKERS >/dev/null
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((I = 1; I <= RUNS; ++I)); do
  read -r T1 M1 < <(measure "$BUILD/bin/map_contours_probe" "$DIR" "$POINTS" $WORKERS)
  OURS=$(cat "$DIR/out")
  read -r T2 M2 < <(measure /usr/bin/python3 "$HERE/peers/tricontourf_png.py" "$DIR" "$POINTS")
  PEER=$(awk '{print $3 " ms cpu"}' "$DIR/out")
  awk -v t1="$T1" -v m1="$M1" -v t2="$T2" -v m2="$M2" -v o="$OURS" -v p="$PEER" 'BEGIN {
    printf "map %.2f s %4.0f MiB (%s)   matplotlib %.2f s %4.0f MiB (drawing %s)   ratio %.2f\n",
           t1, m1 / 1024, o, t2, m2 / 1024, p, t1 / t2 }'
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
