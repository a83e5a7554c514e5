#!/usr/bin/env bash
# One LWPOLYLINE on a layer whose line type repeats every 0.75 units (dash
# 0.5, gap 0.25) against the same vertices on a continuous layer
# (bench/make_fine_dashes.py): half circles 1000 units wide (bulges +1 and
# -1) and straight chords of 700 units, 10^5 and 10^6 vertices, each read and
# then painted at 1000 x 1000 pixels (cad_background_probe FILE 1000) or
# exported and played as the map's background (cad_background_probe FILE
# window). Each line gives the process's processor seconds (user and system)
# and peak memory (/usr/bin/time) with the load average; the last lines the
# ratios dashed / continuous of the summed processor times and peaks. Target:
# at most 2. With OTHER (another build's probe, e.g. of the code before a
# change) each run measures both in turn, so that both see the same machine
# load; a run of OTHER is cut after LIMIT seconds (default 300, printed as
# "cut").
# SIZES in the environment picks the vertex counts (default "100000 1000000"),
# STEP the rise of each vertex (default 1: a drawing N units tall, whose
# dashes are finer than a pixel at both sizes), SHAPES the drawings (default
# "arcs chords"; "circles": SIZES circles of radius 500, STEP apart;
# "splines": SIZES cubic splines 1000 units wide, STEP apart in rows of 100).
#   bench/compare_fine_dashes.sh [BUILD_DIR] [RUNS] [OTHER] [LIMIT]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-3}
OTHER=${3:-}
LIMIT=${4:-300}
PROBE="$BUILD/bin/cad_background_probe"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
HERE=$(dirname "$0")
SIZES=${SIZES:-"100000 1000000"}
SHAPES=${SHAPES:-"arcs chords"}
STEP=${STEP:-1}
for S in $SHAPES; do
  for N in $SIZES; do
    for L in dashed continuous; do /usr/bin/python3 "$HERE/make_fine_dashes.py" "$S" "$N" "$L" "$DIR/$S-$N-$L.dxf" "$STEP"; done
  done
done
measure() {  # measure PROBE FILE MODE: prints "cpu-seconds peak-MB" or "cut"
  if /usr/bin/time -f "%U %S %M" -o "$DIR/time" timeout "$LIMIT" "$1" "$2" "$3" > /dev/null 2>&1; then
    tail -1 "$DIR/time" | awk '{ printf "%.2f %d\n", $1 + $2, $3 / 1024 }'
  else
    echo cut
  fi
}
declare -A SUM_T SUM_M
for ((I = 1; I <= RUNS; ++I)); do
  for S in $SHAPES; do
    for N in $SIZES; do
      for M in 1000 window; do
        for L in dashed continuous; do
          for P in "$PROBE" ${OTHER:+"$OTHER"}; do
            TAG=$([ "$P" = "$PROBE" ] && echo this || echo other)
            R=$(measure "$P" "$DIR/$S-$N-$L.dxf" "$M")
            printf "%-5s %-6s %7d %-6s %-10s %s   load %s\n" "$TAG" "$S" "$N" "$M" "$L" "$R" "$(cut -d' ' -f1 /proc/loadavg)"
            [ "$R" = cut ] && continue
            read -r C MB <<< "$R"
            K="$TAG $S $N $M $L"
            SUM_T[$K]=$(awk -v a="${SUM_T[$K]:-0}" -v b="$C" 'BEGIN { print a + b }')
            SUM_M[$K]=$(awk -v a="${SUM_M[$K]:-0}" -v b="$MB" 'BEGIN { print a + b }')
          done
        done
      done
    done
  done
done
for TAG in this ${OTHER:+other}; do
  for S in $SHAPES; do
    for N in $SIZES; do
      for M in 1000 window; do
        D="$TAG $S $N $M dashed"
        C="$TAG $S $N $M continuous"
        [ -n "${SUM_T[$D]:-}" ] && [ -n "${SUM_T[$C]:-}" ] || continue
        awk -v tag="$TAG" -v s="$S" -v n="$N" -v m="$M" -v td="${SUM_T[$D]}" -v tc="${SUM_T[$C]}" \
          -v md="${SUM_M[$D]}" -v mc="${SUM_M[$C]}" 'BEGIN {
          printf "%-5s %-6s %7d %-6s dashed / continuous: cpu time %.2f, memory %.2f\n", tag, s, n, m, td / (tc > 0 ? tc : 0.01), md / mc }'
      done
    done
  done
done
