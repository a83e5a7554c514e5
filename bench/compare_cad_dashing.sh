#!/usr/bin/env bash
# Line-type dashing of 100,000 segments about 10.4 long with the pattern
# (0.5, -0.25): TcdLines.DashSegment (cad_dashing_probe) next to the CAD
# peer's LineTypeRenderer.line_segment with the dashes [0.5, 0.25] (Debian
# python3-ezdxf), on the same segments, each run in turn so that both see
# the same machine load. Only the cutting is timed, not reading the segments.
# The target is at most 0.02 of the peer's time.
#
# Measured on the 8-core development machine at load 15, three runs: 15-20 ms
# for 1,437,628 pieces against the peer's 4.5-5.0 s for 1,453,419 (the peer
# does not centre the pattern, so its pieces differ a little): ratio
# 0.0033-0.0044. bench_cad_dashing gives 13.6 ms for the same segments and
# 36 ms for the 4.16 million points of a 1,000,000-point chain (DashCurve).
#   bench/compare_cad_dashing.sh [BUILD_DIR] [RUNS]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
PROBE="$BUILD/bin/cad_dashing_probe"
FILE=$(mktemp --suffix=.segments)
trap 'rm -f "$FILE"' EXIT
"$PROBE" "$FILE" make
peer() {  # prints "pieces microseconds"
  /usr/bin/python3 - "$FILE" <<'PY'
import sys, time
from array import array
from ezdxf.render.linetypes import LineTypeRenderer
values = array("d")
with open(sys.argv[1], "rb") as f:
    values.frombytes(f.read())
segments = [((values[i], values[i + 1]), (values[i + 2], values[i + 3]))
            for i in range(0, len(values) - 3, 4)]
renderer = LineTypeRenderer([0.5, 0.25])
start = time.perf_counter()
pieces = 0
for a, b in segments:
    for _ in renderer.line_segment(a, b):
        pieces += 1
print(pieces, int((time.perf_counter() - start) * 1e6))
PY
}
for ((I = 1; I <= RUNS; ++I)); do
  read -r N1 T1 < <("$PROBE" "$FILE")
  read -r N2 T2 < <(peer)
  awk -v n1="$N1" -v t1="$T1" -v n2="$N2" -v t2="$T2" 'BEGIN {
    printf "TcdLines.DashSegment %7.1f ms (%d pieces)   ezdxf line_segment %7.1f ms (%d pieces)   ratio %.4f\n",
           t1 / 1000, n1, t2 / 1000, n2, t1 / t2 }'
done
