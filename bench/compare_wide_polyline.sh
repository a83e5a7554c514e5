#!/usr/bin/env bash
# One LWPOLYLINE of half circles 1000 units wide, one unit apart, of the
# constant width 2 (bench/make_fine_dashes.py with WIDTH 2), on a layer whose
# line type repeats every 0.75 units (dash 0.5, gap 0.25) and on a continuous
# layer, against the same half circles without width on the continuous
# layer; 10^3, 10^4 and 10^5 vertices, each read and then painted at 1000 x
# 1000 pixels (cad_background_probe FILE 1000) or exported and played as the
# map's background (cad_background_probe FILE window). Each line gives the
# process's processor seconds (user and system) and peak memory
# (/usr/bin/time) with the load average; the last lines the ratios of the
# summed processor times and peaks: the dashed band against the continuous
# band (target: at most 2) and the continuous band against no width (target:
# at most 4 for the time, 2 for the memory). With OTHER (another build's
# probe, e.g. of the code before a change) each run measures both in turn, so
# that both see the same machine load; a run is cut after LIMIT seconds
# (default 300, printed as "cut").
# SIZES in the environment picks the vertex counts (default "1000 10000
# 100000").
#   bench/compare_wide_polyline.sh [BUILD_DIR] [RUNS] [OTHER] [LIMIT]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-3}
OTHER=${3:-}
LIMIT=${4:-300}
PROBE="$BUILD/bin/cad_background_probe"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
HERE=$(dirname "$0")
SIZES=${SIZES:-"1000 10000 100000"}
KINDS="dashed-band continuous-band continuous-line"
for N in $SIZES; do
  /usr/bin/python3 "$HERE/make_fine_dashes.py" arcs "$N" dashed "$DIR/dashed-band-$N.dxf" 1 2
  /usr/bin/python3 "$HERE/make_fine_dashes.py" arcs "$N" continuous "$DIR/continuous-band-$N.dxf" 1 2
  /usr/bin/python3 "$HERE/make_fine_dashes.py" arcs "$N" continuous "$DIR/continuous-line-$N.dxf" 1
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
  for N in $SIZES; do
    for M in 1000 window; do
      for K in $KINDS; do
        for P in "$PROBE" ${OTHER:+"$OTHER"}; do
          TAG=$([ "$P" = "$PROBE" ] && echo this || echo other)
          R=$(measure "$P" "$DIR/$K-$N.dxf" "$M")
          printf "%-5s %7d %-6s %-15s %s   load %s\n" "$TAG" "$N" "$M" "$K" "$R" "$(cut -d' ' -f1 /proc/loadavg)"
          [ "$R" = cut ] && continue
          read -r C MB <<< "$R"
          KEY="$TAG $N $M $K"
          SUM_T[$KEY]=$(awk -v a="${SUM_T[$KEY]:-0}" -v b="$C" 'BEGIN { print a + b }')
          SUM_M[$KEY]=$(awk -v a="${SUM_M[$KEY]:-0}" -v b="$MB" 'BEGIN { print a + b }')
        done
      done
    done
  done
done
ratio() {  # ratio TAG N MODE KIND TWIN
  local A="$1 $2 $3 $4" B="$1 $2 $3 $5"
  [ -n "${SUM_T[$A]:-}" ] && [ -n "${SUM_T[$B]:-}" ] || return 0
  awk -v tag="$1" -v n="$2" -v m="$3" -v what="$4 / $5" -v ta="${SUM_T[$A]}" -v tb="${SUM_T[$B]}" \
    -v ma="${SUM_M[$A]}" -v mb="${SUM_M[$B]}" 'BEGIN {
    printf "%-5s %7d %-6s %s: cpu time %.2f, memory %.2f\n", tag, n, m, what, ta / (tb > 0 ? tb : 0.01), ma / mb }'
}
for TAG in this ${OTHER:+other}; do
  for N in $SIZES; do
    for M in 1000 window; do
      ratio "$TAG" "$N" "$M" dashed-band continuous-band
      ratio "$TAG" "$N" "$M" continuous-band continuous-line
    done
  done
done
