#!/usr/bin/env bash
# The figures a reader gets today, with the machine's state, are in README.md
# ("Figures"); what follows is the log of how they came about.
# Our DXF reader (LoadDxfFile: the read and the model's finishing) against
# the C++ readers of Debian: dxflib (libdxflib-dev, its data kept in
# vectors), dime (libdime-dev, its own model) and GDAL/OGR (libgdal-dev,
# every feature of every layer read), each a process of its own, on the
# plan-like drawings of bench/make_plan_dxf.py (ezdxf, seed 11: lines,
# light-weight polylines, arcs, texts, block references and a few hatches on
# 20 layers) of 50,000, 200,000 and 1,000,000 entities in R2000 and R2018.
# The programs run in turn, RUNS times each (default 5), so that all see the
# same machine load; prints the medians of the read's seconds and of the
# peak resident memory, our ratios to each peer, and our bytes per entity.
# Goals: at most 1.0 of GDAL/OGR's time at 200,000 and 1,000,000 entities,
# at most 0.5 KB of peak memory per entity.
#   bench/compare_dxf_peers.sh [BUILD_DIR] [RUNS] [COUNTS...]
#
# Measured on the 8-core development machine at load 19-21 (other builds
# running beside), medians of three (R2000 / R2018): 200,000 entities ours
# 4.54 / 3.36 s, GDAL 7.45 / 6.17 s (0.61x, 0.54x), dxflib 7.69 / 7.69 s
# (0.59x, 0.44x), dime 5.73 / 6.29 s (0.79x, 0.53x), ours 109 MiB (0.57 KB
# per entity: the program's own ~25 MiB weigh at this size); 1,000,000 entities ours
# 17.9 / 12.4 s, GDAL 21.1 / 9.8 s (0.85x, 1.27x), dxflib 36.7 / 26.2 s
# (0.49x, 0.47x), dime 20.4 / 15.2 s (0.88x, 0.82x), ours 439 MiB (0.46 KB
# per entity; before polylines kept their vertices in one array and empty
# lists took one pointer: 0.53 KB). At such a load one run's times swing by
# half: the ratios, not the seconds, are what to compare.
# `./do bench` installs the peers' packages.
# On the quiet machine (load 1-3.5), medians of five (R2000 / R2018):
# 200,000 entities ours 0.61 / 0.61 s, 0.59x / 0.59x GDAL, 0.44x dxflib,
# 0.66x dime, 113 MiB; 1,000,000 entities ours 2.90 / 3.03 s, 0.57x / 0.57x
# GDAL, 0.42x / 0.38x dxflib, 0.63x / 0.65x dime, 443 MiB (0.46 KB per
# entity). With five busy loops beside (load 3-6), medians of three: 200,000
# 0.61x / 0.60x GDAL; 1,000,000 0.47x / 0.56x GDAL, 443 MiB.
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
shift $(( $# > 2 ? 2 : $# ))
COUNTS=("${@:-50000 200000 1000000}")
read -r -a COUNTS <<<"${COUNTS[*]}"
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/dxf_runs.sh
source "$ROOT/bench/dxf_runs.sh"
dxf_runs_setup "$BUILD"
declare -A PEER=()
for P in dxflib dime gdal; do PEER[$P]=$(dxf_peer $P); done
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for COUNT in "${COUNTS[@]}"; do
  for VERSION in R2000 R2018; do
    FILE=$(dxf_plan "$COUNT" "$VERSION")
    declare -A T=() M=() N=()
    for ((I = 1; I <= RUNS; ++I)); do
      for P in ours dxflib dime gdal; do
        if [ $P = ours ]; then CMD=("$PROBE" "$FILE"); else CMD=("${PEER[$P]}" "$FILE"); fi
        read -r S E _ K < <(measure "${CMD[@]}")
        T[$P]+="$S "
        M[$P]+="$K "
        N[$P]=$E
      done
    done
    printf '%s entities, %s, %s MB (load %s):\n' "$COUNT" "$VERSION" "$(du -mL "$FILE" | cut -f1)" \
      "$(cut -d' ' -f1 /proc/loadavg)"
    OURT=$(tr ' ' '\n' <<<"${T[ours]}" | grep . | median)
    OURM=$(tr ' ' '\n' <<<"${M[ours]}" | grep . | median)
    for P in ours dxflib dime gdal; do
      MT=$(tr ' ' '\n' <<<"${T[$P]}" | grep . | median)
      MM=$(tr ' ' '\n' <<<"${M[$P]}" | grep . | median)
      awk -v p="$P" -v t="$MT" -v m="$MM" -v n="${N[$P]}" -v ot="$OURT" -v om="$OURM" -v c="$COUNT" 'BEGIN {
        if (p == "ours")
          printf "  %-7s %7.3f s %6.0f MiB (%d entities, %.2f KB per entity; goal <= 0.5)\n", p, t, m / 1024, n, m * 1024 / c / 1000
        else
          printf "  %-7s %7.3f s %6.0f MiB (%d entities)   ours / %s: time %.2f, memory %.2f\n", p, t, m / 1024, n, p, ot / t, om / m }'
    done
    unset T M N
  done
done
