#!/usr/bin/env bash
# The DXF reader's figures a reader gets today are in README.md ("Figures",
# from compare_dxf_peers.sh); what follows is the log of how they came about.
# The background path of a drawing as the map takes it (cad_background_probe
# FILE window: load into the model, export to a metafile at the map's size,
# the longer side 1,000,000 units, and replay of the metafile into a
# 1920 x 1080 window picture) against GDAL/OGR's read alone of the same file
# (bench/peers/dxf_peer_gdal.cpp), each a process of its own, on the
# plan-like drawings of bench/make_plan_dxf.py (those of
# compare_dxf_peers.sh) in R2000 and R2018. The programs run in turn, RUNS
# times each (default 5), so that both see the same machine load; prints the
# medians of the seconds (ours: the whole path, and its three parts) and
# our ratio to GDAL/OGR's read. Goal: at most 2.0 at 200,000 entities.
#   bench/compare_dxf_background.sh [BUILD_DIR] [RUNS] [COUNTS...]
#
# Measured on the 8-core development machine at load 18-19 (other builds
# running beside), medians of three, 200,000 entities: R2000 ours 3.12 s
# (load 1.34, export 1.12, replay 0.67) against GDAL's read 1.75 s: 1.79;
# R2018 ours 3.94 s (load 1.45, export 1.64, replay 0.92) against 1.80 s:
# 2.19. What dominates (perf record of the whole process, 50,000 entities):
# the export 41 % (its texts half of that: glyph outlines filled, and the
# upright ones written as text with advances measured glyph by glyph), the
# load 22 %, the replay 21 % (stroking the polylines, filling the glyphs),
# the process's start (loading its libraries) 10 %.
# `./do bench` installs GDAL's package.
# On the quiet machine (load 1), medians of five, 200,000 entities: R2000
# 2.25 s (load 0.68, export 0.99, replay 0.61) against GDAL's read 1.05 s:
# 2.14; R2018 2.28 s against 1.08 s: 2.10. With five busy loops beside (load
# 6), medians of three: R2000 1.68, R2018 2.31. The goal is missed by a
# tenth: the export (its texts most) is what to cut next.
# Then the export was cut (a glyph text's points rounded in one pass before
# those on one pixel are dropped; text records with advances bounded by
# them instead of laying the text out again; lines on the metafile's DC only
# recorded, not stroked onto no pixels): at 50,000 entities the export fell
# from 41 % of the process to 29 % (its texts from 21 % to 11 %: glyph
# outlines 7, upright texts 3), the load 28 %, the replay 22 %, the start
# 16 %. Five runs of the script (medians of five each), 200,000 entities,
# the machine at load 8.3-10.7 (other builds and tests beside): export
# 0.65-0.97 s (1.12-1.64 before), R2000 1.94, 2.09, 2.72, 2.19, 1.97; R2018
# 2.29, 2.11, 2.22, 2.31, 2.11. A quiet machine is still to measure; at
# that load the goal holds in two runs of ten.
# On the quiet machine after these cuts (load 0.7-1.4), medians of five:
# R2000 1.89 s (load 0.69, export 0.61, replay 0.61) against 1.03 s: 1.84;
# R2018 1.84 s against 1.01 s: 1.82. With five busy loops beside (load
# 3.5-6), four sets of five: R2000 1.82, 1.66, 1.45, 1.96; R2018 1.90, 2.14,
# 1.18, 1.79. Single runs at load 6 spread from 1.22 to 2.57 (GDAL's own
# read there took 1.0-1.7 s): the goal holds at the median, without margin.
# Then the export and the replay were cut, what they draw unchanged (the
# replayed 1920 x 1080 bitmaps of both plans equal byte for byte, with 1, 4
# and 8 workers): a text's font resolved once per face, size and thread;
# thin polylines rounded once a point, steps within one pixel not stroked,
# their points in a list the thread reuses; settings the DC already has
# (the raster operation each entity sets, the colours and alignment each
# text sets and sets back) not written again (the metafile of 200,000
# entities 40.9 MB, now 38.1); pen and font objects found by their contents
# without a key built; a call's kind by its name's address; polygon figures
# between two row centres make no edges; a region cut to one rectangle band
# by band. Processor work in instructions (valgrind's callgrind, which the
# machine's load does not change), 200,000 entities, R2000: export 5.40 G,
# now 4.43 G (-18 %); replay 4.33 G, now 3.78 G (-13 %); the whole process
# 13.80 G, now 12.29 G (-11 %). Timed at load 7.5-10 (other builds beside),
# before and after in turn, medians of five: R2000 export 0.736 / 0.894 s,
# replay 0.750 / 0.769 s, task-clock 2.58 / 3.15 s; R2018 export 0.990 /
# 0.654 s, replay 0.840 / 0.578 s, task-clock 3.26 / 2.63 s: at that load the
# noise is larger than the cut. This script, two rounds each in turn at load
# 7.5-9: before R2000 2.06, 1.58, R2018 1.44, 2.15; after R2000 1.75, 1.57,
# R2018 2.02, 1.44. A quiet machine is still to measure (from the counts,
# about export 0.50 s and replay 0.53 s of 0.61 each: 1.67 with the load
# as it was). What is left: the replay's texts are half of it (each
# character shaped anew, a quarter), the points of rotated texts' glyph
# outlines a third of the export; drawing a text's glyphs at once (a glyph
# run or a cached layout) moves pixels of about one character in a hundred.
#
# Then the load was cut. perf record of dxf_load_probe (200,000 entities):
# some 45 % of its processor time went to page faults, the first touch of
# fresh heap pages (23,400 faults, most on malloc writing a new block's
# header), then the text parsing (15 %) and the layer lookup by name (6 %:
# a folded copy of the name per entity). Now the model's entities, polyline
# vertices and text fonts come from 2 MiB runs of blocks of one size (huge
# pages for a drawing of 16 MiB and more), an entity's layer is remembered
# by its name for the read, the model space's list gets its room once and
# group codes are read without a parse call: 3,140 faults. dxf_load_probe,
# five runs each alternating with the build before (machine at load
# 5.5-6.2), medians: R2000 load 0.98 -> 0.51 s, task-clock 1,064 -> 653 ms;
# R2018 0.95 -> 0.54 s, 1,073 -> 671 ms. Peak memory at 1,000,000 entities
# 453 -> 462 MB (0.46 KB per entity). This script, the build before and
# this one back to back at load 9.2-9.7 (builds and tests beside): R2000
# 2.52 -> 1.70 (single runs 1.76-2.59 -> 1.54-1.89), R2018 2.42 -> 1.46
# (1.85-2.50 -> 1.21-1.56); another run of it at load 9.7: 2.06 and 1.47
# (single runs 1.37-2.44). The export and the replay (0.9-1.1 s each at
# that load) are now the larger share.
# Both cuts together, measured with nothing else running (load 1.0-2.4;
# GDAL's own read took 1.1-1.6 s there, the machine's speed varying), two
# sets of five: R2000 1.29 and 1.45 (single runs 1.23-1.92), R2018 1.31 and
# 1.42 (1.14-2.19). With five busy loops beside (load 5.9-6.1), three sets
# of five: R2000 1.45, 1.79, 1.49 (ours 1.56-1.98 s: load 0.47-0.53, export
# 0.54-0.84, replay 0.53-0.64; GDAL 1.05-1.11 s), R2018 1.49, 1.49, 1.44;
# single runs 0.88-2.06. The goal of 2.0 now holds at the median of every
# set, quiet and at load 6. compare_dxf_peers.sh, quiet, three runs: the
# load into the model 0.66 / 0.64 s at 200,000 entities (0.38x GDAL's
# read, 0.29x dxflib, 0.43-0.62x dime), 2.92 / 2.36 s at 1,000,000
# (0.31-0.33x GDAL), 451 MiB there (0.47 KB per entity; 131 MiB, 0.69 KB,
# at 200,000, where the program's own memory weighs).
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
shift $(( $# > 2 ? 2 : $# ))
COUNTS=("${@:-200000}")
read -r -a COUNTS <<<"${COUNTS[*]}"
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/dxf_runs.sh
source "$ROOT/bench/dxf_runs.sh"
dxf_runs_setup "$BUILD" "$BUILD/bin/cad_background_probe"
GDAL_PEER=$(dxf_peer gdal)
OUTPUT=$DXF_RUN_OUTPUT
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for COUNT in "${COUNTS[@]}"; do
  for VERSION in R2000 R2018; do
    FILE=$(dxf_plan "$COUNT" "$VERSION")
    OURS="" LOADS="" EXPORTS="" REPLAYS="" GDAL="" RATIOS=""
    for ((I = 1; I <= RUNS; ++I)); do
      "$PROBE" "$FILE" window >"$OUTPUT" 2>/dev/null
      # "T s: load L s, export E s, replay R s, peak M MB"
      read -r T L E R < <(awk '{print $1, $4, $7, $10; exit}' "$OUTPUT")
      OURS+="$T " LOADS+="$L " EXPORTS+="$E " REPLAYS+="$R "
      "$GDAL_PEER" "$FILE" >"$OUTPUT" 2>/dev/null
      G=$(awk '{print $1; exit}' "$OUTPUT")
      GDAL+="$G " RATIOS+="$(awk -v t="$T" -v g="$G" 'BEGIN {printf "%.2f", t / g}') "
    done
    M() { tr ' ' '\n' <<<"$1" | grep . | median; }
    printf '%s entities, %s (load %s):\n' "$COUNT" "$VERSION" "$(cut -d' ' -f1 /proc/loadavg)"
    awk -v t="$(M "$OURS")" -v l="$(M "$LOADS")" -v e="$(M "$EXPORTS")" -v r="$(M "$REPLAYS")" -v g="$(M "$GDAL")" 'BEGIN {
      printf "  ours    %7.3f s (load %.3f, export %.3f, replay %.3f)\n", t, l, e, r
      printf "  gdal    %7.3f s (read alone)   ours / gdal: %.2f (goal <= 2.0)\n", g, t / g }'
    printf '  each run, ours / gdal: %s(worst %s)\n' "$RATIOS" "$(tr ' ' '\n' <<<"$RATIOS" | grep . | sort -g | tail -1)"
  done
done
