#!/usr/bin/env bash
# The first view of a 1,000,000-row survey file as a whole process: the main
# window opens the file and paints its plan graphs once (about 1600 x 1000
# pixels), next to numpy.loadtxt of the same file (Debian python3-numpy),
# each run in turn so that both see the same machine load. Prints wall time,
# peak resident memory and the probe's own open and paint seconds, and the
# ratio of the wall times.
#   bench/compare_first_view.sh [BUILD_DIR] [RUNS] [WORKERS]
#
# Measured at load 4.7 on the shared 8-core machine, three runs: 2.74-3.42 s
# (open 0.82-1.02 s, paint 1.58-2.01 s at 1912 x 1005) against numpy's
# 0.56-0.90 s, ratio 3.2-4.9; at load 3: 2.16-2.34 s (paint 1.31-1.42 s)
# against 0.58-0.67 s, ratio 3.2-3.9. The paint is one band image rendered through
# OSMesa (context, vertex pipeline, rasteriser threads); later paints keep it.
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
WORKERS=${3:-}
FILE=$(mktemp --suffix=.dat)
trap 'rm -f "$FILE" "$FILE.time" "$FILE.out"' EXIT
"$BUILD/bin/survey_open_probe" "$FILE" make
measure() {  # prints "seconds kib"
  /usr/bin/time -f "%e %M" -o "$FILE.time" "$@" >"$FILE.out"
  cat "$FILE.time"
}
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((I = 1; I <= RUNS; ++I)); do
  read -r T1 M1 < <(QT_QPA_PLATFORM=offscreen measure "$BUILD/bin/first_view_probe" "$FILE" $WORKERS)
  STAGES=$(sed -n 's/.*records; //p' "$FILE.out")
  read -r T2 M2 < <(measure /usr/bin/python3 -c "import numpy, sys; numpy.loadtxt(sys.argv[1], skiprows=1)" "$FILE")
  awk -v t1="$T1" -v m1="$M1" -v t2="$T2" -v m2="$M2" -v st="$STAGES" 'BEGIN {
    printf "first view %.2f s %4.0f MiB (%s)   numpy.loadtxt %.2f s %4.0f MiB   ratio %.2f\n",
           t1, m1 / 1024, st, t2, m2 / 1024, t1 / t2 }'
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
