#!/usr/bin/env bash
# The localisation's ini store next to Python 3's configparser (Debian's
# /usr/bin/python3, else the python3 on PATH) on the same 100,001-key file of
# 12 sections (7.3 MB, UTF-8 with Cyrillic), each run in turn so that both see
# the same machine load:
#   load: TMemIniFile.LoadFromLines plus one lookup  vs  read_file of the lines plus one lookup
#   save: TMemIniFile.FlushToFile (lines, file, synced)  vs  write to a file
# Targets: load <= 0.5x, save <= 1x.
#   bench/compare_memini.sh [BUILD_DIR] [RUNS]
#
# Measured on the shared 8-core development machine at load 12-14, five runs:
# load 20-32 ms against configparser's 366-538 ms (0.04-0.08x), save 19-24 ms
# (with the fsync of the atomic write) against 49-84 ms (0.23-0.42x).
# BUILD_DIR must be configured with -DSURVEY_BUILD_BENCH=ON and hold bench_memini.
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
PY=/usr/bin/python3
[ -x "$PY" ] || PY=$(command -v python3)
HERE=$(cd "$(dirname "$0")" && pwd)
FILE=$(mktemp --suffix=.ini)
trap 'rm -f "$FILE" "$FILE.json"' EXIT
"$PY" "$HERE/peers/configparser_ini.py" make "$FILE"
echo "peer: $("$PY" --version 2>&1) ($PY); file $(stat -c %s "$FILE") bytes"
for ((I = 1; I <= RUNS; ++I)); do
  MEMINI_BENCH_FILE="$FILE" "$BUILD/bin/bench_memini" --benchmark_filter='LoadFromLines|SaveToLines' \
    --benchmark_format=json --benchmark_out="$FILE.json" --benchmark_out_format=json >/dev/null 2>&1
  read -r OURLOAD OURSAVE < <("$PY" -c '
import json, sys
b = {x["name"].split("/")[0]: x["real_time"] for x in json.load(open(sys.argv[1]))["benchmarks"]}
print(b["BM_MemIniLoadFromLinesAndLookup"], b["BM_MemIniSaveToLinesAndFile"])' "$FILE.json")
  read -r PYLOAD PYSAVE < <("$PY" "$HERE/peers/configparser_ini.py" run "$FILE" 3)
  awk -v a="$OURLOAD" -v b="$PYLOAD" -v c="$OURSAVE" -v d="$PYSAVE" 'BEGIN {
    printf "load %6.1f ms  configparser %6.1f ms  ratio %.2f (target <= 0.5)   save %6.1f ms  configparser %6.1f ms  ratio %.2f (target <= 1)\n",
           a, b, a / b, c, d, c / d }'
done
