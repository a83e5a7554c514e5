#!/usr/bin/env bash
# One LWPOLYLINE on a DASHED layer read and exported to a metafile as the
# map's "Load background" does it (cad_background_probe), with the bulges
# +0.5 and -0.7 in turn and without bulges, 10^5 and 10^6 vertices, in two
# layouts (bench/make_bulged_polyline.py): a long zigzag band and a square
# meander. Each line gives the whole process's seconds (elapsed, and
# processor: user and system) and peak memory (/usr/bin/time) with the load
# average beside them; the last lines the ratios of the processor times and
# of the peaks. Targets: bulged at most 3 x the time and memory of unbulged at
# 10^5; 10^6 bulged about 10 x 10^5 bulged. With OTHER (another build's
# probe, e.g. of the code before a change) each run measures both in turn,
# so that both see the same machine load.
#
# Measured on the 8-core development machine at load 22-24, three runs each,
# processor seconds and peak, against the probe built before the polyline's
# curve was walked when drawn (OTHER):
#                     unbulged             bulged
#   zigzag  10^5  before 0.47-0.68 s  62 MB   8.3-10.4 s  510 MB
#                 after  0.36-0.51 s  49 MB   0.35-0.61 s  49 MB
#   meander 10^5  before 0.45-0.63 s  65 MB   8.0-11.0 s  510 MB
#                 after  0.22-0.49 s  49 MB   0.52-0.59 s  51 MB
#   zigzag  10^6  before 5.0 s (wall) 327 MB  112 s (wall) 4,468 MB (one run)
#                 after  2.4-2.9 s   158 MB   2.9-3.3 s   168 MB
#   meander 10^6  after  2.0-2.2 s   149 MB   2.3-2.9 s   159 MB
# SIZES in the environment picks the vertex counts (default "100000 1000000").
#   bench/compare_bulged_polyline.sh [BUILD_DIR] [RUNS] [OTHER]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-3}
OTHER=${3:-}
PROBE="$BUILD/bin/cad_background_probe"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
HERE=$(dirname "$0")
SIZES=${SIZES:-"100000 1000000"}
for L in zigzag meander; do
  for N in $SIZES; do
    for B in none arcs; do /usr/bin/python3 "$HERE/make_bulged_polyline.py" "$L" "$N" "$B" "$DIR/$L-$N-$B.dxf"; done
  done
done
measure() {  # measure PROBE FILE: prints "seconds cpu-seconds peak-MB"
  /usr/bin/time -f "%e %U %S %M" -o "$DIR/time" "$1" "$2" > /dev/null 2>&1 || true
  tail -1 "$DIR/time" | awk '{ printf "%s %.2f %d\n", $1, $2 + $3, $4 / 1024 }'
}
declare -A SUM_T SUM_M
for ((I = 1; I <= RUNS; ++I)); do
  for L in zigzag meander; do
    for N in $SIZES; do
      for B in none arcs; do
        for P in "$PROBE" ${OTHER:+"$OTHER"}; do
          read -r T C M < <(measure "$P" "$DIR/$L-$N-$B.dxf")
          LOADAVG=$(cut -d' ' -f1 /proc/loadavg)
          TAG=$([ "$P" = "$PROBE" ] && echo this || echo other)
          printf "%-5s %-7s %7d %-4s %7.2f s (cpu %6.2f s) %6d MB   load %s\n" "$TAG" "$L" "$N" "$B" "$T" "$C" "$M" \
            "$LOADAVG"
          K="$TAG $L $N $B"
          SUM_T[$K]=$(awk -v a="${SUM_T[$K]:-0}" -v b="$C" 'BEGIN { print a + b }')
          SUM_M[$K]=$(awk -v a="${SUM_M[$K]:-0}" -v b="$M" 'BEGIN { print a + b }')
        done
      done
    done
  done
done
for TAG in this ${OTHER:+other}; do
  for L in zigzag meander; do
    for N in $SIZES; do
      awk -v tag="$TAG" -v l="$L" -v n="$N" -v ta="${SUM_T[$TAG $L $N arcs]}" -v tn="${SUM_T[$TAG $L $N none]}" \
        -v ma="${SUM_M[$TAG $L $N arcs]}" -v mn="${SUM_M[$TAG $L $N none]}" 'BEGIN {
        printf "%-5s %-7s %7d  bulged / unbulged: cpu time %.2f, memory %.2f\n", tag, l, n, ta / tn, ma / mn }'
    done
  done
done
