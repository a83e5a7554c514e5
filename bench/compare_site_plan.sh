#!/usr/bin/env bash
# Our DXF reader (dxf_load_probe: the read and the model's finishing) against
# GDAL/OGR's read (bench/peers/dxf_peer_gdal.cpp, every feature of every
# layer) on the surveyor's site plans of bench/make_site_plan_dxf.py (R2018,
# seed 17: 28 % lines, 20 % light-weight polylines a third of them with
# bulges, 10 % arcs, 7 % circles, 13 % texts, 5 % multi-line texts, 5 %
# hatches two fifths patterned, 12 % block references with two attributes,
# on 20 layers of which every fourth is dashed), each a process of its own,
# in turn RUNS times (default 5). Prints the medians of the read's seconds
# and of the peak resident memory, our time over GDAL's (the median of the
# run-by-run ratios), the peak of the same drawing without entities (its
# tables and blocks only) and our memory per entity:
#   (peak of the plan - peak of the empty plan) / entities,
# with the load average beside each figure.
# Goals: at most 0.7 of GDAL's time and at most 1.0 KB per entity at
# 200,000 and 1,000,000 entities.
#   bench/compare_site_plan.sh [BUILD_DIR] [RUNS] [COUNTS...]
# PROBE=path/to/dxf_load_probe measures another build of our probe.
#
# Measured on the 8-core development machine at load 24-28 (seven other
# builds beside), medians of three, R2018 (61 MB at 200,000 entities, 302 MB
# at 1,000,000); the empty plan peaks at 28 MiB before and after:
#   before (dashes held by every dashed entity, texts with their padding and
#   their platform font's record): 200,000 entities 313 MiB, 1.50 KB per
#   entity, 0.93x GDAL (pairs 0.67-1.17); 1,000,000 entities 1344 MiB,
#   1.38 KB per entity, 1.15x GDAL (pairs 1.15-1.19).
#   after (dashes cut when drawn, text objects 64 and their fonts 96 bytes
#   smaller): 200,000 entities 206 MiB, 0.93 KB per entity, 0.67x GDAL
#   (pairs 0.65-1.13); 1,000,000 entities 821 MiB, 0.83 KB per entity, 0.59x
#   GDAL (pairs 0.55-0.61).
# At such a load one run's seconds swing by half: compare the ratios.
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
shift $(( $# > 2 ? 2 : $# ))
COUNTS=("${@:-200000 1000000}")
read -r -a COUNTS <<<"${COUNTS[*]}"
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/dxf_runs.sh
source "$ROOT/bench/dxf_runs.sh"
dxf_runs_setup "$BUILD" "${PROBE:-}"
GDAL=$(dxf_peer gdal)
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
load() { cut -d' ' -f1 /proc/loadavg; }

# site_plan COUNT: the plan of COUNT entities, made in $DATA when missing.
site_plan() {
  local file="$DATA/site_$1_R2018.dxf"
  if [ ! -f "$file" ]; then
    /usr/bin/python3 "$ROOT/bench/make_site_plan_dxf.py" "$1" R2018 "$file.part" >&2
    mv "$file.part" "$file"
  fi
  echo "$file"
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), probe $PROBE"
EMPTY=$(site_plan 0)
E=()
for ((I = 1; I <= RUNS; ++I)); do
  read -r _ _ _ K < <(measure "$PROBE" "$EMPTY")
  E+=("$K")
done
EMPTYK=$(printf '%s\n' "${E[@]}" | median)
printf 'empty plan: peak %.1f MiB (median of %d, %s KiB each; load %s)\n' "$(awk -v k="$EMPTYK" 'BEGIN {print k / 1024}')" \
  "$RUNS" "${E[*]}" "$(load)"
for COUNT in "${COUNTS[@]}"; do
  FILE=$(site_plan "$COUNT")
  OT=() OM=() GT=() GM=() R=()
  N=0
  for ((I = 1; I <= RUNS; ++I)); do
    read -r S N _ K < <(measure "$PROBE" "$FILE")
    OT+=("$S")
    OM+=("$K")
    read -r GS _ _ GK < <(measure "$GDAL" "$FILE")
    GT+=("$GS")
    GM+=("$GK")
    R+=("$(awk -v a="$S" -v b="$GS" 'BEGIN {printf "%.3f", a / b}')")
  done
  awk -v c="$COUNT" -v n="$N" -v mb="$(du -mL "$FILE" | cut -f1)" -v load="$(load)" \
    -v ot="$(printf '%s\n' "${OT[@]}" | median)" -v om="$(printf '%s\n' "${OM[@]}" | median)" \
    -v gt="$(printf '%s\n' "${GT[@]}" | median)" -v gm="$(printf '%s\n' "${GM[@]}" | median)" \
    -v r="$(printf '%s\n' "${R[@]}" | median)" -v rs="${R[*]}" -v e="$EMPTYK" 'BEGIN {
      printf "%d entities (%d in the model space), %d MB (load %s):\n", c, n, mb, load
      printf "  ours %.3f s, peak %.0f MiB, %.2f KB per entity above the empty plan (goal <= 1.0)\n", ot, om / 1024, (om - e) * 1.024 / c
      printf "  GDAL %.3f s, peak %.0f MiB\n", gt, gm / 1024
      printf "  ours / GDAL: time %.2f (median of the pairs %s; goal <= 0.7)\n", r, rs }'
done
