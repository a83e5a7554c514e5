#!/usr/bin/env bash
# The first open of a 1,000,000-row survey file with a "ro_a" column as a
# whole process, next to numpy.loadtxt of the same file (Debian
# python3-numpy), each run in turn so that both see the same machine load.
# Prints wall time, processor time (user + system) and peak resident memory
# of each, and the ratios of the times.
# WORKERS sets the reader's worker count (else one per hardware thread).
#   bench/compare_survey_open.sh [BUILD_DIR] [RUNS] [WORKERS]
#
# Measured with the record table kept column by column (8 doubles a record
# for this file), the workers taken from the hardware and kept in a pool
# between passes, on the shared 8-core machine: at load 4.2-7.9, five runs:
# 0.33-0.48 (reader 0.18-0.29 s); at load 6.2-6.9, five runs: 0.36-0.58; at
# load 8.8-9.4: 0.46-0.66. Peak memory 115 MiB (numpy 76 MiB; the records'
# columns 64 MB). Starting the threads anew for every batch it was 0.48-0.94 at
# load 6-9. The earlier reader (41-double records, one worker per idle core)
# took 375 MiB and 5.3 s against numpy's 3.2-3.6 s at load 21.
# With a batch's lines gathered one block read at a time (not one copy a
# line) and each line's points had in one request: five busy loops beside
# it (load 6-7), eight runs: 0.23-0.26 s against numpy's 0.55-0.62 s, ratio
# 0.39-0.47 (processor time 0.45-0.51 s); near idle (load 3-4 falling): 0.16-0.20
# s, ratio 0.20-0.38. Peak memory 115 MiB.
# Keeping the file's station numbers beside the positions (8 MB more) and
# checking every word of the electrode lines cost the open 8-15 %; with each
# row's fields read as it is split and the first word of a data row looked
# at once, the probe alone against the build before both (21 alternating
# runs, load 6.7-6.8): 0.148 s against 0.158 s wall, 0.281 against 0.316 s
# processor time, 1.65 against 2.25 billion instructions on one worker (the
# reading thread's share with all workers 0.47 against 0.57); peak memory
# 133 MiB against 125.6.
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
WORKERS=${3:-}
PROBE="$BUILD/bin/survey_open_probe"
FILE=$(mktemp --suffix=.dat)
trap 'rm -f "$FILE" "$FILE.time"' EXIT
"$PROBE" "$FILE" make
measure() {  # prints "seconds kib user-seconds system-seconds"
  /usr/bin/time -f "%e %M %U %S" -o "$FILE.time" "$@" >/dev/null
  cat "$FILE.time"
}
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((I = 1; I <= RUNS; ++I)); do
  read -r T1 M1 U1 S1 < <(measure "$PROBE" "$FILE" $WORKERS)
  read -r T2 M2 U2 S2 < <(measure /usr/bin/python3 -c "import numpy, sys; numpy.loadtxt(sys.argv[1], skiprows=1)" "$FILE")
  awk -v t1="$T1" -v m1="$M1" -v u1="$U1" -v s1="$S1" -v t2="$T2" -v m2="$M2" -v u2="$U2" -v s2="$S2" 'BEGIN {
    c1 = u1 + s1; c2 = u2 + s2
    printf "reader %.2f s (cpu %.2f s) %4.0f MiB   numpy.loadtxt %.2f s (cpu %.2f s) %4.0f MiB   ratio %.2f (cpu %.2f)\n",
           t1, c1, m1 / 1024, t2, c2, m2 / 1024, t1 / t2, c1 / c2 }'
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
