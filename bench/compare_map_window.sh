#!/usr/bin/env bash
# The figures a reader gets today, with the machine's state, are in README.md
# ("Figures"); what follows is the log of how they came about.
# The window's contour map of a survey of 100 lines of 10,000 stations as a
# whole process, from the press of the contour-map button to the picture
# painted at the window's size (bench/map_window_probe.cpp), next to
# matplotlib's tricontourf and tricontour of the same stations and levels
# into a PNG of the map picture's size (Debian python3-matplotlib,
# bench/peers/tricontourf_png.py --window), each run in turn so that both see
# the same machine load. Prints both wall times and peak memories, our
# steps, and the ratio of the wall times.
#   bench/compare_map_window.sh [BUILD_DIR] [RUNS] [NOISE] [WORKERS]
# NOISE: reading noise in percent of the field's range (0 for the smooth
# field), or "pure" for the speed benchmarks' file of noise alone.
#
# Measured by hand with the probe alone on the shared 8-core machine at load
# 20-32 (other builds beside it), one run each, 1,000,000 stations, window
# picture 1912 x 1005: recorded at 1,000,000 units a side (before), 20 %
# noise 35-41 s and 2.3-2.4 GB at the peak; recorded for the window (30720
# units a side, 16-bit points), 20 %: 32-41 s, 1.3 GB; 5 %: 34 s, 0.8 GB;
# 15 %: 43 s, 1.2 GB; 25 %: 48 s, 1.4 GB; noise alone ("pure", which was not
# drawn at all before: its recording passed 2 GB): 75 s, 2.2 GB; the smooth
# field: 13 s, 0.58 GB (0.63 GB before). The picture of 20 % noise is the
# same PNG with 1, 4 and 8 workers.
# Side by side at load 13-15, 20 % noise, two runs each, whole processes
# (the open included): recorded for the window 14.7-18.0 s (median 16.4 s),
# 1.21-1.23 GB; recorded at the full million units 23.9-26.9 s (median
# 25.4 s), 2.31-2.39 GB; wall ratio 0.55-0.76. matplotlib's tricontourf and
# tricontour of the same stations and levels to a 1787 x 950 PNG, one run:
# 30.8 s, 0.77 GB (ratio of ours about 0.53).
# Painted straight into the picture tool's raster at the size it is drawn
# (no recording held; the points in the window recording's units, the band
# sets filled together on the workers), five runs side by side at load
# 14-15 (the machine shared with other builds; load 6 could not be had),
# 20 % noise, whole processes: 13.6-22.2 s (median 19.3 s), 920-945 MiB at
# the peak; matplotlib 33.9-39.6 s, 773 MiB; ratio 0.35-0.59 (median 0.57).
# Three more runs of ours at load 15: 16.2-17.7 s, 913-964 MiB. The
# smooth field at load 15: 9.1-9.8 s, 504-505 MiB (the noisy map's peak
# 1.8 times it). One run each at load 11-14: 5 % noise 9.4 s, 637 MiB;
# 15 %: 15.5 s, 852 MiB; 25 %: 19.3 s, 1011 MiB; noise alone: 33.0 s,
# 1516 MiB. The processor time of the 20 % map fell from about 27 s to
# 17 s (perf samples); at this load the workers got about two of the eight
# cores, and of the rest the stations' vertices and the triangulation take
# about 4 s on one thread. The same PNG with 1, 4 and 8 workers (load 14:
# 14.7 s and 553 MiB, 9.0 s and 778 MiB, 11.3 s and 944 MiB).
# Five runs side by side as the load fell to 7-9 (other builds beside it,
# as near to load 6 as the shared machine came), 20 % noise: ours 6.4-9.7 s
# (median 7.9 s), 929-960 MiB; matplotlib 25.0-31.9 s, 773 MiB; ratio
# 0.25-0.34 (median 0.27). compare_map_contours.sh beside it at load 6-7:
# 2.9-3.4 s, ratio 0.12-0.17 (the recording it times is made as before).
# The map's stations and triangles made on the workers where they can be
# (the first station at each position found from the positions sorted by
# cell, the passes around the triangulation's construction in blocks, the
# vertex store's pages made ready side by side; the construction itself
# stays one thread, with the same insertion order, so the same triangles and
# the same PNG with 1, 4 and 8 workers). Before and after in turn, five runs
# each, probe alone at load 12-14 (other builds beside it), 20 % noise, whole
# processes: before 11.0-16.5 s (median 13.3 s), after 10.8-15.7 s (median
# 12.5 s), 923-974 MiB both; the stations' vertices (press to triangles,
# timed by hand inside the program) 1.4-2.1 s (median 1.6 s) before, 0.9-1.0
# s after; the triangles (with the colour limits and the station points)
# 1.9-2.6 s before, 1.7-2.3 s after. With 1 worker at load 12 the vertices
# take 0.7 s and the triangles 1.2 s. Three runs of the script at load 14-16:
# ours 17.9-20.3 s, 928-951 MiB; matplotlib 46-65 s; ratio 0.31-0.42. The
# 3 s target is missed: the bands and isolines painted after them take the
# rest (8-14 s at this load).
# Painted on pixels (triangles of a pixel or a few, beside neighbours as
# small, painted pixel by pixel on the workers with the band of the value at
# each pixel's centre; the others cut as before; the isolines stroked
# between the points that move a pixel, a level's lines in one call). Probe
# alone, before and after in turn at load 12-17 (other builds beside it),
# 20 % noise, whole processes: before 10.0-10.4 s, 0.97-0.98 GB; after
# 5.3-6.9 s, 0.70 GB. At load 18-19 the bands took 0.4 s (before: most of
# the rest) and the isolines 3.2-3.5 s, the stations and triangles the
# other 3 s. The script, five runs at load 12-19 (part of it beside this
# tree's own test run): ours 7.6-16.7 s (median 14.9 s), 680-689 MiB;
# matplotlib 40-126 s, 773 MiB; ratio 0.13-0.25 (median 0.19). One run each
# at load 12-14, probe alone: the smooth field 5.0 s, 478 MiB (the noisy
# map's peak 1.46 times it); 5 % noise 5.8 s, 536 MiB; 15 % 6.2 s, 646 MiB;
# 25 % 6.2 s, 729 MiB; noise alone ("pure") 9.5 s, 966 MiB. The PNG of
# 20 % noise differs from before in 2180 of its 1.92 million pixels. Load 0-2
# and load 6 could not be had on the shared machine: the 3 s target is to
# be measured there. compare_map_contours.sh beside it at load 10-12 (its
# recording takes none of the pixel paths): 4.4-5.1 s, ratio 0.15-0.18.
# The same, five runs side by side on the quiet machine (load 1-2): ours
# 2.83-3.62 s (median 3.00 s) from start to picture, of which the contour
# map from the button press 2.43-3.07 s (median 2.56 s), 685-691 MiB;
# matplotlib 24.8-33.4 s; ratio 0.10-0.14 (median 0.11). With five busy
# loops beside (load 5-6): ours 3.45-4.40 s (median 3.76 s), the contour map
# 2.94-3.77 s (median 3.16 s), 680-689 MiB; ratio 0.12-0.16 (median 0.14).
# Tried and left out, as they came out slower beside busy loops: isolines
# traced in parts side by side (each level's triangles in strips across
# the map, the stretches joined into the lines of one walk, in its order;
# the same PNG with 1, 4 and 8 workers), the triangles bucketed by blocks on
# the workers, the polylines made in blocks of lines and stroked in bands of
# rows on the workers; and, alone, the per-level tracing kept with its
# isolines stroked in bands at the end. Probe alone, in turn, the machine
# shared with other builds (a quiet one could not be had), 20 % noise,
# press to picture: at load 6 (others' builds, no busy loops) three runs,
# as before 3.18-4.21 s (median 3.53 s), 705 MiB; in parts 3.29-3.46 s
# (median 3.34 s), 739-742 MiB. With five busy loops beside at load 6-15
# (others' builds rising) five runs: as before 6.3-15.9 s (median 10.3 s);
# in parts 10.8-16.5 s (median 12.3 s), 738-745 MiB. At load 12-18 four
# runs: as before 11.1-23.4 s (median 13.3 s), 694-705 MiB; strokes in
# bands alone 14.6-16.6 s (median 15.2 s), 818 MiB (every level's lines held
# to the end); in parts 14.8-19.5 s (median 18.4 s), 734-745 MiB. The
# processor time of the isolines in parts rose from about 3.1 s to 3.8 s
# (perf samples: the crossings made again from the edges, the joins and
# strips, the extra passes); with threads beyond the free cores every pass
# waits for its slowest worker, and the serial stroking overlapped with the
# tracing, which the parts gave up. The 3 s target at load 6 (five busy
# loops) stays missed; at the load to be had here the map takes 6-16 s.
# Measured again on the quiet machine (load 0.7-1.4), five runs side by
# side: ours 2.55-2.92 s (median 2.84 s) from start to picture, the contour
# map from the button press 2.19-2.52 s (median 2.45 s), 685-689 MiB;
# matplotlib 23.5-24.6 s; ratio 0.11-0.12. With five busy loops beside (load
# 5.3-6.2): ours 3.69-4.74 s (median 3.93 s), the contour map 3.10-4.05 s
# (median 3.29 s), 675-685 MiB; ratio 0.12-0.16. The 3 s at load 6 is
# still missed: less processor time in the isolines and the triangles, not
# more passes side by side, is what is left to try.
# Then the processor time was cut, and the first touch of fresh memory
# moved off the calling thread (the same PNG before and after at 0, 5, 15,
# 20 and 25 % noise and noise alone, and with 1, 4 and 8 workers): each
# worker traces into lines of its own kept from one level to the next; a
# triangle's three visited marks share one byte; a smoothed piece whose
# control points round to one pixel is not evaluated point by point on a
# raster; map units and pixels rounded without a call into the math
# library; the triangles bucketed by level in blocks side by side; the
# stations gathered and their near neighbours found walking the sorted
# cells in blocks (no search of the whole table a station); the contouring
# values in blocks; the grid-node series filled while a worker triangulates;
# large arrays the workers fill left unwritten on the calling thread; thin
# polylines inside a one-rectangle visible area stepped without the area
# looked up a segment. perf of the whole process: 15 % less processor time
# at load 6-8 (before and after in turn, press to picture medians 3.50 ->
# 2.30 s at load 7-8). Five runs side by side on the quiet machine (load
# 0.5-1.1): ours 1.96-2.28 s (median 2.12 s) from start to picture, the
# contour map from the button press 1.60-1.86 s (median 1.70 s), 651-654 MiB;
# matplotlib 28.2-30.5 s; ratio 0.06-0.08. With five busy loops beside (load
# 4.4-6.0): ours 2.61-3.03 s (median 2.73 s), the contour map 2.04-2.41 s
# (median 2.13 s, worst 2.41 s), 650-653 MiB; matplotlib 24.8-31.4 s; ratio
# 0.09-0.11. The 3 s target now holds at load 6 in every run. One run each,
# quiet: the smooth field 1.41-1.63 s, 500-504 MiB (the noisy map's peak
# 1.30 times it); 5 % noise 1.71 s, 537 MiB; 15 % 2.00 s, 624 MiB; 25 %
# 1.79 s, 688 MiB; noise alone 2.52 s, 870 MiB. compare_map_contours.sh,
# quiet, three runs: 2.29-2.49 s, 531-533 MiB, ratio 0.10.
# The map's stages painted at most every 0.15 s (the first at once): the
# probe's window shown, MAP_PROBE_PROGRESS=every (each stage painted, as
# before), =paced (as now) and =none (no progress), in turn, whole processes
# from start, three or four runs each on the shared machine (other builds
# beside it): at load 27, paced / every wall 1.09 (median; 0.97-1.59), cpu
# 1.03; at load 16-18, paced / none wall 1.05 (1.02-1.23), cpu 1.00; at load
# 19-21, every / none wall 0.87 (0.84-0.95), cpu 0.93. At these loads the four
# stage paints cost nothing that shows beside the runs' spread; the 20 % seen
# at load 2 is to be measured again there.
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
NOISE=${3:-20}
WORKERS=${4:-0}
HERE=$(cd "$(dirname "$0")" && pwd)
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
if ! dpkg-query -W -f='${Status}' python3-matplotlib 2>/dev/null | grep -q "install ok installed"; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends python3-matplotlib
fi
export QT_QPA_PLATFORM=offscreen
"$BUILD/bin/map_window_probe" "$DIR/survey.dat" make "$NOISE"
# The first run writes the peer's stations, levels and picture size.
"$BUILD/bin/map_window_probe" "$DIR/survey.dat" "$WORKERS" - "$DIR" >/dev/null
measure() {  # prints "seconds kib"
  /usr/bin/time -f "%e %M" -o "$DIR/time" "$@" >"$DIR/out" 2>/dev/null
  cat "$DIR/time"
}
echo "noise: $NOISE   load: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((I = 1; I <= RUNS; ++I)); do
  read -r T1 M1 < <(measure "$BUILD/bin/map_window_probe" "$DIR/survey.dat" "$WORKERS")
  OURS=$(cat "$DIR/out")
  read -r T2 M2 < <(measure /usr/bin/python3 "$HERE/peers/tricontourf_png.py" --window "$DIR")
  PEER=$(awk '{print $3 " ms cpu"}' "$DIR/out")
  awk -v t1="$T1" -v m1="$M1" -v t2="$T2" -v m2="$M2" -v o="$OURS" -v p="$PEER" 'BEGIN {
    printf "map %.2f s %4.0f MiB (%s)   matplotlib %.2f s %4.0f MiB (drawing %s)   ratio %.2f\n",
           t1, m1 / 1024, o, t2, m2 / 1024, p, t1 / t2 }'
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
