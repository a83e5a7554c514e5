#!/usr/bin/env bash
# The contour map with "Display grid point" ticked printed A4 at 300 dpi to
# a PDF file (bench/map_print_probe.cpp) by two builds in turn, so that both
# see the same machine load: the print's seconds and the PDF's size, for a
# survey of 10,000 stations (100 x 100) and of 100,000 (317 x 317).
#   bench/compare_map_print.sh BUILD_DIR OTHER_BUILD_DIR [RUNS] [WIDTH HEIGHT]
# The builds need -DSURVEY_BUILD_BENCH=ON and the target map_print_probe.
#
# Measured at load 3-5 (1600 x 900 window, two runs each), this build against
# the one before the page's marks kept the window's proportions:
#   10,000 stations (dots shown): print 0.44-0.62 s against 0.26 s, PDF 117 KB
#   against 243 KB (the page is now written lossless; it was JPEG-coded);
#   100,489 stations (dots thinned, as in the window): 0.33-0.34 s against
#   0.17-0.23 s, PDF 108 KB against 597 KB.
set -euo pipefail
A=${1:?usage: compare_map_print.sh BUILD OTHER [RUNS] [WIDTH HEIGHT]}
B=${2:?usage: compare_map_print.sh BUILD OTHER [RUNS] [WIDTH HEIGHT]}
RUNS=${3:-3}
SIZE=("${@:4:2}")
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for side in 100 317; do
  for run in $(seq "$RUNS"); do
    for build in "$A" "$B"; do
      echo "$build run $run: $("$build/bin/map_print_probe" "$side" "$OUT/map.pdf" "${SIZE[@]}" 2>/dev/null)"
    done
  done
done
