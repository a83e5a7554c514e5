#!/usr/bin/env bash
# Text language files next to Python 3's configparser (Debian's
# /usr/bin/python3, else the python3 on PATH) on the same 20,000-entry file,
# each run in turn so that both see the same machine load:
#   load: TtrCustomLang.LoadFromFile (clearing)  vs  ConfigParser.read_file   target <= 1x
#   save: TtrCustomLang.SaveAllToFile (new file) vs  ConfigParser.write       target <= 2x
#   bench/compare_language_file.sh [BUILD_DIR] [RUNS]
# BUILD_DIR must be configured with -DSURVEY_BUILD_BENCH=ON and hold bench_language_file.
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-3}
PY=/usr/bin/python3
[ -x "$PY" ] || PY=$(command -v python3)
HERE=$(cd "$(dirname "$0")" && pwd)
DIR=$(mktemp -d)
OUT="$DIR/out.json"
trap 'rm -rf "$DIR"' EXIT
export BENCH_LANGUAGE_FILE="$DIR/form.lng"
echo "peer: $("$PY" --version 2>&1) ($PY)"
for ((I = 1; I <= RUNS; ++I)); do
  QT_QPA_PLATFORM=offscreen "$BUILD/bin/bench_language_file" --benchmark_format=json --benchmark_out="$OUT" \
    --benchmark_out_format=json >/dev/null 2>&1
  read -r LOAD SAVE < <("$PY" -c '
import json, sys
b = {}
for x in json.load(open(sys.argv[1]))["benchmarks"]:
    if x.get("aggregate_name", "") == "median":
        b[x["run_name"].split("/")[0]] = x["real_time"]
print(b["BM_LoadFromFile"], b["BM_SaveAllToFile"])' "$OUT")
  read -r PYREAD PYWRITE < <("$PY" "$HERE/peers/configparser_language_file.py" "$BENCH_LANGUAGE_FILE" 5)
  awk -v a="$LOAD" -v b="$PYREAD" -v c="$SAVE" -v d="$PYWRITE" -v s="$(stat -c %s "$BENCH_LANGUAGE_FILE")" 'BEGIN {
    printf "file %d bytes   load %6.1f ms  read_file %6.1f ms  ratio %.2f (<= 1)   save %6.1f ms  write %6.1f ms  ratio %.2f (<= 2)\n",
           s, a, b, a / b, c, d, c / d }'
done
