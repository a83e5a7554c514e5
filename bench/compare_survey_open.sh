#!/usr/bin/env bash
# The first open of a 1,000,000-row survey file with a "ro_a" column as a
# whole process, next to numpy.loadtxt of the same file (Debian
# python3-numpy), each run in turn so that both see the same machine load.
# Prints wall time and peak resident memory of each and their ratios.
#   bench/compare_survey_open.sh [BUILD_DIR] [RUNS]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
PROBE="$BUILD/bin/survey_open_probe"
FILE=$(mktemp --suffix=.dat)
trap 'rm -f "$FILE" "$FILE.time"' EXIT
"$PROBE" "$FILE" make
measure() {  # prints "seconds kib"
  /usr/bin/time -f "%e %M" -o "$FILE.time" "$@" >/dev/null
  cat "$FILE.time"
}
for ((I = 1; I <= RUNS; ++I)); do
  read -r T1 M1 < <(measure "$PROBE" "$FILE")
  read -r T2 M2 < <(measure /usr/bin/python3 -c "import numpy, sys; numpy.loadtxt(sys.argv[1], skiprows=1)" "$FILE")
  awk -v t1="$T1" -v m1="$M1" -v t2="$T2" -v m2="$M2" 'BEGIN {
    printf "reader %.2f s %4.0f MiB   numpy.loadtxt %.2f s %4.0f MiB   time ratio %.2f\n",
           t1, m1 / 1024, t2, m2 / 1024, t1 / t2 }'
done
