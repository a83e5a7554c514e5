#!/usr/bin/env bash
# The translation component's string tables next to Python 3 (Debian's
# /usr/bin/python3, else the python3 on PATH) on the same 100,000 identifiers,
# each run in turn so that both see the same machine load:
#   fill: TtrCustomLang.FillStringTable (split, sort)  vs  sorted(key=casefold)   target <= 0.5x
#   find: 1,000,000 TtrStringsCollection.ValueByID      vs  1,000,000 bisect      target <= 0.5x
# and the median language switch of a 1,000-control form (target <= 100 ms).
#   bench/compare_i18n_tables.sh [BUILD_DIR] [RUNS]
#
# Measured on the shared 8-core development machine at load 10-12, three runs:
# fill 47-63 ms against sorted's 32-34 ms (1.4-1.9x: the target is missed),
# switch 56-67 ms. With identifiers looked up in a hash beside the table, at load
# 10-14, five runs: find 0.27-0.40x of bisect (met), fill 1.41-2.31x (missed),
# switch 60-72 ms.
# BUILD_DIR must be configured with -DSURVEY_BUILD_BENCH=ON and hold bench_i18n_tables.
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
PY=/usr/bin/python3
[ -x "$PY" ] || PY=$(command -v python3)
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=$(mktemp --suffix=.json)
trap 'rm -f "$OUT"' EXIT
echo "peer: $("$PY" --version 2>&1) ($PY)"
for ((I = 1; I <= RUNS; ++I)); do
  QT_QPA_PLATFORM=offscreen "$BUILD/bin/bench_i18n_tables" --benchmark_format=json --benchmark_out="$OUT" \
    --benchmark_out_format=json >/dev/null 2>&1
  read -r FILL FIND SWITCH < <("$PY" -c '
import json, sys
b = {}
for x in json.load(open(sys.argv[1]))["benchmarks"]:
    name = x["name"].split("/")[0]
    if x.get("aggregate_name", "") in ("", "median"):
        b[name.replace("_median", "")] = x["real_time"]
print(b["BM_FillStringTable"], b["BM_ValueByID"], b["BM_LanguageSwitch"])' "$OUT")
  read -r PYSORT PYFIND < <("$PY" "$HERE/peers/sorted_bisect.py" 3)
  awk -v a="$FILL" -v b="$PYSORT" -v c="$FIND" -v d="$PYFIND" -v s="$SWITCH" 'BEGIN {
    printf "fill %6.1f ms  sorted %6.1f ms  ratio %.2f (<= 0.5)   find %7.1f ms  bisect %7.1f ms  ratio %.2f (<= 0.5)   switch %5.1f ms (<= 100)\n",
           a, b, a / b, c, d, c / d, s }'
done
