#!/usr/bin/env bash
# Long curves on the map's path (cad_background_probe FILE window ZOOM)
# against the recording's play over the same frame (CAD_PROBE_RECORDING=1)
# and, with OTHER (another build's probe, e.g. of the code before a change),
# that build's map path: the least processor seconds of three replays in
# one process (CAD_PROBE_RUNS=3), and the wall seconds beside them, at
# zooms 1, 18, 200, 2000 and 10^6 (ZOOMS). The drawings are written by
# bench/make_long_dashed_curves.py into DIR (default build/bench-data): a
# dashed open spline of 10^5 control points and its continuous twin, dashed
# polylines of 10^5 and 10^6 arcs, a wide dashed polyline with a bulge of
# 1e300. The bound: the map's processor seconds at most twice the
# recording's or the recording's and 0.15 s, whichever is more.
#   bench/compare_long_curves.sh [BUILD_DIR] [OTHER_PROBE] [DIR]
set -euo pipefail
BUILD=${1:-build}
OTHER=${2:-}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIR=${3:-$BUILD/bench-data}
PROBE="$BUILD/bin/cad_background_probe"
ZOOMS=${ZOOMS:-"1 18 200 2000 1000000"}
mkdir -p "$DIR"
make() {  # make KIND N NAME
  [ -f "$DIR/$3" ] || /usr/bin/python3 "$ROOT/bench/make_long_dashed_curves.py" "$1" "$2" "$DIR/$3"
}
make spline 100000 spline-1e5.dxf
make spline-solid 100000 spline-solid-1e5.dxf
make arcs 100000 arcs-1e5.dxf
make arcs 1000000 arcs-1e6.dxf
make wide-bulge 3 wide-bulge-1e300.dxf
# seconds PROBE FILE ZOOM [recording]: "cpu wall" of the least replay.
seconds() {
  env CAD_PROBE_RUNS=3 ${4:+CAD_PROBE_RECORDING=1} timeout 600 "$1" "$2" window "$3" 2>&1 |
    sed -n 's/.*replay \([0-9.]*\) s (cpu \([0-9.]*\) s).*/\2 \1/p' | head -1
}
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-22s %8s %17s %17s %7s%s\n" drawing zoom "map cpu/wall" "recording" bound "${OTHER:+      other cpu/wall}"
for F in spline-1e5 spline-solid-1e5 arcs-1e5 arcs-1e6 wide-bulge-1e300; do
  for Z in $ZOOMS; do
    M=$(seconds "$PROBE" "$DIR/$F.dxf" "$Z")
    R=$(seconds "$PROBE" "$DIR/$F.dxf" "$Z" recording)
    O=$([ -n "$OTHER" ] && seconds "$OTHER" "$DIR/$F.dxf" "$Z" || true)
    V=$(awk -v m="${M%% *}" -v r="${R%% *}" 'BEGIN {
      if (m == "" || r == "") { print "cut"; exit }
      b = (2 * r > r + 0.15) ? 2 * r : r + 0.15; print (m <= b ? "ok" : "MISSED") }')
    printf "%-22s %8s %17s %17s %7s%s\n" "$F" "$Z" "${M:-cut}" "${R:-cut}" "$V" "${OTHER:+ $(printf %17s "${O:-cut}")}"
  done
done
