#!/usr/bin/env bash
# Our DXF reader (the model's finishing included) as a whole process, next
# to ezdxf.readfile of the same file (Debian python3-ezdxf 0.18), each run in
# turn so that both see the same machine load, on the drawings of
# bench/make_dxf_bench.py (seed 7): 200,000 and 10,000 entities. Prints wall
# time of the load itself and of the whole process, peak resident memory,
# and the ratios (goals: at most 0.15 of ezdxf's time, peak memory below
# ezdxf's). dxflib is compared inside bench_dxf.
#   bench/compare_dxf.sh [BUILD_DIR] [RUNS]
#
# ezdxf alone, measured on the 8-core development machine: 200,000 entities
# 8.7-11.4 s (median 9.7 s) at 369 MB peak; 10,000 entities 0.6 s.
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-3}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/dxf_runs.sh
source "$ROOT/bench/dxf_runs.sh"
dxf_runs_setup "$BUILD"
EZDXF='import ezdxf, sys, time
t = time.perf_counter()
ezdxf.readfile(sys.argv[1])
print("%.4f" % (time.perf_counter() - t))'
for COUNT in 200000 10000; do
  FILE="$DATA/dxf_bench_$COUNT.dxf"
  if [ ! -f "$FILE" ]; then
    /usr/bin/python3 "$ROOT/bench/make_dxf_bench.py" "$COUNT" "$FILE.part" >/dev/null
    mv "$FILE.part" "$FILE"
  fi
  echo "$COUNT entities, $(du -m "$FILE" | cut -f1) MB:"
  for ((I = 1; I <= RUNS; ++I)); do
    read -r L1 _ T1 M1 < <(measure "$PROBE" "$FILE")
    read -r L2 _ T2 M2 < <(measure /usr/bin/python3 -c "$EZDXF" "$FILE")
    awk -v l1="$L1" -v t1="$T1" -v m1="$M1" -v l2="$L2" -v t2="$T2" -v m2="$M2" 'BEGIN {
      printf "  reader %.3f s (process %.2f s) %4.0f MiB   ezdxf.readfile %.3f s (process %.2f s) %4.0f MiB\n", l1, t1, m1 / 1024, l2, t2, m2 / 1024
      printf "    time ratio %.3f (goal <= 0.15), process %.3f   peak memory ratio %.2f (goal < 1)\n", l1 / l2, t1 / t2, m1 / m2 }'
  done
done
