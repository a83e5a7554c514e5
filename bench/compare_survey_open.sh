#!/usr/bin/env bash
# The first open of a 1,000,000-row survey file with a "ro_a" column as a
# whole process, next to numpy.loadtxt of the same file (Debian
# python3-numpy), each run in turn so that both see the same machine load.
# Prints wall time, processor time (user + system) and peak resident memory
# of each, and the ratios of the times.
#   bench/compare_survey_open.sh [BUILD_DIR] [RUNS]
#
# Measured side by side on the 8-core development machine, shared with
# other builds, the probe of the earlier reader, this one and numpy.loadtxt
# in turn: at load 15-16, eight runs: wall time 0.59-0.98 times numpy's
# (median 0.88), processor time 0.75-0.92 times (median 0.84); at load 21,
# eight runs: wall 0.53-1.11 (median 0.78), processor time 0.56-0.88 (median
# 0.78); the earlier reader took 1.3-2.1 times numpy's wall time at the same
# moments. Peak memory 366-367 MiB against the table's 313 MiB of records
# (numpy 76 MiB). About 40 % of our processor time is the system giving the
# process the fresh pages of the 41-double records and taking them back at
# exit; the rows are read in one pass with the lines grouped and ordered as
# they are read.
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
PROBE="$BUILD/bin/survey_open_probe"
FILE=$(mktemp --suffix=.dat)
trap 'rm -f "$FILE" "$FILE.time"' EXIT
"$PROBE" "$FILE" make
measure() {  # prints "seconds kib user-seconds system-seconds"
  /usr/bin/time -f "%e %M %U %S" -o "$FILE.time" "$@" >/dev/null
  cat "$FILE.time"
}
for ((I = 1; I <= RUNS; ++I)); do
  read -r T1 M1 U1 S1 < <(measure "$PROBE" "$FILE")
  read -r T2 M2 U2 S2 < <(measure /usr/bin/python3 -c "import numpy, sys; numpy.loadtxt(sys.argv[1], skiprows=1)" "$FILE")
  awk -v t1="$T1" -v m1="$M1" -v u1="$U1" -v s1="$S1" -v t2="$T2" -v m2="$M2" -v u2="$U2" -v s2="$S2" 'BEGIN {
    c1 = u1 + s1; c2 = u2 + s2
    printf "reader %.2f s (cpu %.2f s) %4.0f MiB   numpy.loadtxt %.2f s (cpu %.2f s) %4.0f MiB   ratio %.2f (cpu %.2f)\n",
           t1, c1, m1 / 1024, t2, c2, m2 / 1024, t1 / t2, c1 / c2 }'
done
