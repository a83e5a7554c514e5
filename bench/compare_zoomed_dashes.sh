#!/usr/bin/env bash
# The map's background on dashed drawings as the map shows it
# (cad_background_probe FILE window ZOOM: the recording played where it
# holds, else the drawing painted at the window's scale) against the
# recording played over the same frame at every zoom (CAD_PROBE_RECORDING=1),
# at zooms 1, 18, 50 and 200 (ZOOMS). Each figure is the median of RUNS
# (default 3) processes' replay seconds, the two ways run in turn; the ratio
# is the map's over the recording's, and the bound each must keep: at most
# twice the recording's replay or that replay + 0.15 s, whichever is more
# ("ok" or "MISSED"). The drawings: FILES in the environment, else the
# dashed findings of the last rounds and their continuous twins in FINDINGS
# (default ../shared/findings beside the work tree). With OTHER (another
# build's probe, e.g. of the code before a change) the map's way of that
# build is measured too, in its own column. A run is cut after LIMIT
# seconds (default 120) and shown as "cut".
#   bench/compare_zoomed_dashes.sh [BUILD_DIR] [RUNS] [OTHER] [LIMIT]
#
# Measured on the 8-core development machine at load 6-7, medians of three,
# the 21 drawings at the four zooms: every one within its bound. Before the
# map's path played its dashes as the recording's player does, it took
# 1.0-1.5 s a repaint on the bands seen edge on at every zoom (their
# recordings 0.01-0.12 s), 0.75-0.80 s on the wide dashed polyline at zoom
# 18 to 200 (0.005-0.012 s), 0.17 s on the 1,000 splines (0.004 s) and
# 3.3, 12.4 and 11.8 s on the band as wide as its diameter at zoom 18, 50
# and 200; after it 0.04-0.15 s, 0.012-0.022 s, 0.006 s and 1.8, 1.1 and
# 0.9 s (the recording's play 1.7, 1.1 and 0.86 s, the fill of a row's
# crossings beside the window no longer sorted with those inside it).
# After the map laid each pattern along the figure's own lengths (and cut a
# figure too long to be cut whole where the window shows it), one run each
# at load 2-3: the 84 within their bounds, beside the build before (OTHER)
# within the noise of single runs.
# After a wide polyline's straight dashes were cut where the window shows
# their band (CAD_PROBE_RUNS=3, processor seconds, load 25-30): its
# 10,000-vertex drawing 0.022-0.033 s a repaint at zoom 18 to 2,000 (before
# 0.10-0.11 s; the recording's play 0.002-0.003 s), the 10^5 and 10^6
# vertex twins bench/make_wide_dashed_lwpoly.py writes 0.033-0.046 s and
# 0.10-0.14 s (before 0.16-1.1 s and 0.55-10.3 s; the recording's
# 0.004-0.010 s); the dashed hatch of 50,000-unit lines dashed at zoom 18 to
# 2,000. A flat profile of 200,000 dashed lines (bench/make_flat_profile.py
# 200000 10, and at $LTSCALE 0.01) at zoom 1: 0.17 and 0.18 s (before 0.36
# and 0.38 s; the recording's play 0.05 and 0.03 s).
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-3}
OTHER=${3:-}
LIMIT=${4:-120}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROBE="$BUILD/bin/cad_background_probe"
FINDINGS=${FINDINGS:-$ROOT/../shared/findings}
ZOOMS=${ZOOMS:-"1 18 50 200"}
if [ -z "${FILES:-}" ]; then
  FILES=""
  for F in edge-on-narrow-dashed-band edge-on-narrow-dashed-band-twin edge-on-wide-dashed-band \
    edge-on-wide-dashed-band-twin wide-dashed-polyline dashed-splines-1000 wide-band-width-of-its-diameter-dashed \
    straight-dashed-splines straight-dashed-splines-twin edge-on-arcs-64-element-pattern \
    edge-on-arcs-64-element-pattern-twin edge-on-circles-x-64-element-pattern \
    edge-on-circles-x-64-element-pattern-twin tilted-circles-64-element-pattern \
    tilted-circles-64-element-pattern-twin polyface-64-element-pattern polyface-64-element-pattern-twin \
    wide-bulged-zero-pattern wide-bulged-zero-pattern-twin hatch-100-dashed-families \
    hatch-100-dashed-families-twin wide-dashed-lwpoly-10000-vertices dashed-hatch-50000-units \
    wide-dashed-band-beside-centre; do
    FILES="$FILES $FINDINGS/$F.dxf"
  done
fi
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# replay PROBE FILE ZOOM [recording]: the replay's seconds, or "cut".
replay() {
  if env ${4:+CAD_PROBE_RECORDING=1} timeout "$LIMIT" "$1" "$2" window "$3" > "$DIR/out" 2>&1; then
    sed -n 's/.*replay \([0-9.]*\) s.*/\1/p' "$DIR/out" | head -1
  else
    echo cut
  fi
}
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), probe $PROBE${OTHER:+, other $OTHER}"
printf "%-46s %5s %9s %9s %7s %-7s%s\n" drawing zoom map recorded ratio bound "${OTHER:+    other}"
MISSED=0
for F in $FILES; do
  for Z in $ZOOMS; do
    : > "$DIR/map"
    : > "$DIR/rec"
    : > "$DIR/other"
    for ((I = 1; I <= RUNS; ++I)); do
      replay "$PROBE" "$F" "$Z" >> "$DIR/map"
      replay "$PROBE" "$F" "$Z" recording >> "$DIR/rec"
      [ -n "$OTHER" ] && replay "$OTHER" "$F" "$Z" >> "$DIR/other"
    done
    M=$(grep -v cut "$DIR/map" | median || true)
    R=$(grep -v cut "$DIR/rec" | median || true)
    O=$([ -n "$OTHER" ] && { grep -v cut "$DIR/other" | median || true; } || echo)
    grep -q cut "$DIR/map" && M=cut
    [ -n "$OTHER" ] && grep -q cut "$DIR/other" && O=cut
    read -r RATIO VERDICT < <(awk -v m="${M:-cut}" -v r="${R:-0}" 'BEGIN {
      if (m == "cut") { print "- MISSED"; exit }
      bound = (2 * r > r + 0.15) ? 2 * r : r + 0.15
      printf "%.2f %s\n", (r > 0 ? m / r : 0), (m <= bound ? "ok" : "MISSED") }')
    [ "$VERDICT" = ok ] || MISSED=$((MISSED + 1))
    printf "%-46s %5s %9s %9s %7s %-7s%s   load %s\n" "$(basename "$F")" "$Z" "$M" "${R:-cut}" "$RATIO" "$VERDICT" \
      "${OTHER:+ $(printf %9s "$O")}" "$(cut -d' ' -f1 /proc/loadavg)"
  done
done
echo "missed: $MISSED"
