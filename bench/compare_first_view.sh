#!/usr/bin/env bash
# The first view of a 1,000,000-row survey file as a whole process: the main
# window opens the file and paints its plan graphs once (about 1600 x 1000
# pixels), next to numpy.loadtxt of the same file (Debian python3-numpy),
# each run in turn so that both see the same machine load. Prints wall time,
# peak resident memory and the probe's own open and paint seconds, and the
# ratio of the wall times.
#   bench/compare_first_view.sh [BUILD_DIR] [RUNS] [WORKERS]
#
# Measured on the shared 8-core machine with the bands drawn by our own
# rasteriser on the workers (the threads kept in a pool): at load 4.2-7.9,
# 0.85-0.99 s (open 0.34-0.45 s, paint 0.30-0.35 s at 1912 x 1005) against
# numpy's 0.55-0.79 s, ratio 1.08-1.55; at load 6.2-6.9, five runs: ratio
# 1.38-2.29 (paint 0.38-0.49 s); at load 9: 1.68-2.74 (paint 0.59-0.76 s).
# Through OSMesa the same view took 2.04-2.24 s at load 2.5-3 (paint 1.25-1.34
# s, ratio 3.5-3.7) and 2.73-5.03 times numpy at load 6-9. Later paints keep
# the band image.
# With the GL renderer loaded only when a smooth map asks for it (the start
# 0.04 s, not 0.12 s), large pictures and value lists in large pages, the
# line series filled side by side in one step each and the data carriers'
# points no longer visited at paint: five busy loops beside it (load 6-7),
# six runs: 0.74-0.79 s (open 0.32-0.33 s, paint 0.32-0.35 s) against
# numpy's 0.55-0.59 s, ratio 1.33-1.39; near idle: 0.60-0.65 s (paint 0.27-0.29
# s), ratio 0.67-1.22. Peak memory 234 MiB (was 278 MiB).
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
