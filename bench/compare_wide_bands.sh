#!/usr/bin/env bash
# Wide dashed bands whose dashes the map's recording shows, against their
# continuous twins (bench/make_wide_bands.py): half circles as wide as their
# diameter, half circles in a plane tilted out of the drawing's, and closed
# rings about one centre on a 3-unit pattern; also (SHAPES) half circles in
# a plane seen edge on or a thousandth from it, and straight splines and
# the same pieces as lines. Each is read and then painted at 1000 x 1000
# pixels (cad_background_probe FILE 1000) or exported and played as the
# map's background (cad_background_probe FILE window). Each line gives the
# process's processor seconds (user and system), peak memory
# (/usr/bin/time), the recording's size and the seconds of its play (a
# repaint), with the load average; the last lines the ratios of the summed
# processor times, peaks, recordings and repaints: the dashed figures
# against the continuous ones (target: at most 2). With OTHER (another
# build's probe, e.g. of the code before a change) each run measures both
# in turn; a run is cut after LIMIT seconds (default 300).
# SHAPES and SIZES in the environment pick the drawings (default
# "diameter tilted rings" and "100 1000 10000"; e.g. SHAPES="edgeon
# nearedge" SIZES="1500 10000", or SHAPES="splines lines" SIZES=25000).
#   bench/compare_wide_bands.sh [BUILD_DIR] [RUNS] [OTHER] [LIMIT]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-3}
OTHER=${3:-}
LIMIT=${4:-300}
PROBE="$BUILD/bin/cad_background_probe"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
HERE=$(dirname "$0")
SHAPES=${SHAPES:-"diameter tilted rings"}
SIZES=${SIZES:-"100 1000 10000"}
for S in $SHAPES; do
  for N in $SIZES; do
    for L in dashed continuous; do
      /usr/bin/python3 "$HERE/make_wide_bands.py" "$S" "$N" "$L" "$DIR/$S-$N-$L.dxf"
    done
  done
done
measure() {  # measure PROBE FILE MODE: prints "cpu-seconds peak-MB recording-KB replay-seconds" or "cut"
  if /usr/bin/time -f "%U %S %M" -o "$DIR/time" timeout "$LIMIT" "$1" "$2" "$3" > "$DIR/out" 2>&1; then
    local KB PLAY
    KB=$(sed -n 's/.*metafile \([0-9]*\) KB.*/\1/p' "$DIR/out" | head -1)
    PLAY=$(sed -n 's/.*replay \([0-9.]*\) s.*/\1/p' "$DIR/out" | head -1)
    tail -1 "$DIR/time" | awk -v kb="${KB:-0}" -v play="${PLAY:-0}" '{ printf "%.2f %d %d %.3f\n", $1 + $2, $3 / 1024, kb, play }'
  else
    echo cut
  fi
}
declare -A SUM_T SUM_M SUM_K SUM_P
for ((I = 1; I <= RUNS; ++I)); do
  for S in $SHAPES; do
    for N in $SIZES; do
      for M in 1000 window; do
        for L in dashed continuous; do
          for P in "$PROBE" ${OTHER:+"$OTHER"}; do
            TAG=$([ "$P" = "$PROBE" ] && echo this || echo other)
            R=$(measure "$P" "$DIR/$S-$N-$L.dxf" "$M")
            printf "%-5s %-8s %6d %-6s %-10s %s   load %s\n" "$TAG" "$S" "$N" "$M" "$L" "$R" "$(cut -d' ' -f1 /proc/loadavg)"
            [ "$R" = cut ] && continue
            read -r C MB KB PLAY <<< "$R"
            KEY="$TAG $S $N $M $L"
            SUM_P[$KEY]=$(awk -v a="${SUM_P[$KEY]:-0}" -v b="$PLAY" 'BEGIN { print a + b }')
            SUM_T[$KEY]=$(awk -v a="${SUM_T[$KEY]:-0}" -v b="$C" 'BEGIN { print a + b }')
            SUM_M[$KEY]=$(awk -v a="${SUM_M[$KEY]:-0}" -v b="$MB" 'BEGIN { print a + b }')
            SUM_K[$KEY]=$(awk -v a="${SUM_K[$KEY]:-0}" -v b="$KB" 'BEGIN { print a + b }')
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
        A="$TAG $S $N $M dashed" B="$TAG $S $N $M continuous"
        [ -n "${SUM_T[$A]:-}" ] && [ -n "${SUM_T[$B]:-}" ] || continue
        awk -v tag="$TAG" -v s="$S" -v n="$N" -v m="$M" -v ta="${SUM_T[$A]}" -v tb="${SUM_T[$B]}" \
          -v ma="${SUM_M[$A]}" -v mb="${SUM_M[$B]}" -v ka="${SUM_K[$A]}" -v kb="${SUM_K[$B]}" \
          -v pa="${SUM_P[$A]}" -v pb="${SUM_P[$B]}" 'BEGIN {
          printf "%-5s %-8s %6d %-6s dashed / continuous: cpu time %.2f, memory %.2f", tag, s, n, m,
            ta / (tb > 0 ? tb : 0.01), ma / mb
          if (kb > 0) printf ", recording %.2f", ka / kb
          if (pb > 0) printf ", repaint %.2f", pa / pb
          printf "\n" }'
      done
    done
  done
done
