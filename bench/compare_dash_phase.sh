#!/usr/bin/env bash
# Dashes across the recording's last zoom on real drawings: the drawings of
# the installed packages librecad-data, openscad-testing-data and z88-data
# and the DXF fixtures of tests/data/cad/dxf (or FILES), each with a dashed
# figure zoomed about a few points on its dashed figures from the last zoom
# its recording holds for to the next (cad_background_probe FILE phase,
# through bench/dash_phase_points.py): the ink at the next zoom farther than
# 2 pixels from the ink at the last one taken there, a jump where more than
# a fiftieth of the ink. EXTRA=DIR adds the DXF files of DIR; SITE_PLANS=1
# adds two site plans bench/make_site_plan_dxf.py writes (3,000 entities, as
# tall as wide and a corridor 40 times as long), MORE=N points more at
# random on each drawing (default 0; 20 on the site plans). DASH_ALL=PX
# measures instead a twin of each drawing whose figures are all dashed, the
# pattern PX pixels at zoom 18 (KINDS=LINE,LWPOLYLINE,POLYLINE: only those;
# NO_WEIGHTS=1: every line weight the default one). ANY_FIGURE=1 takes the
# points on any figure of the drawings as they are, continuous ones too.
#   bench/compare_dash_phase.sh [BUILD_DIR] [JOBS]
#
# Measured after the dashes were laid along each figure's own lengths
# (8-core machine, 3-4 jobs): of the 1,410 drawings (1,335 + 33 + 20 + 22),
# 5 hold a dashed figure by ezdxf's reading (r12, r12_nohandles, r2000,
# r2004_cp1251, r2013_utf8 of the fixtures; none of the packages' drawings,
# whose line types are continuous or unused), and all 5 are far flatter
# than the window (a figure 100,000 units off): painted at every zoom, no
# switch, no jump. The two site plans (switch at zoom 17 and, the corridor,
# at 9): 4 + 20 points each, none jumps (at most 1.17 % far, 19 px off on a
# circle of the corridor).
# DASH_ALL=30: 1,398 drawings with dashed figures, 1,393 measured with a
# switch (576 of them at zoom 17), 501 jump (193 of those at 17): 382 with
# more than 2 % of the ink in the recording's gaps, 461 with as much off
# its line. Every one looked at jumps on a circle, an arc or an ellipse:
# the recording lays a curve's pattern over its drawing's parts (47 for
# these circles), the paint at the next zoom over the curve cut finely, so a curve
# moves by up to its parts' sagitta (a circle of radius 400 alone: 44 px at
# zoom 18, circle_across_recordings_last_zoom.dxf beside this script), and
# one whose length lies just over a whole number of patterns gets a pattern
# fewer on its parts, its dashes half a period off
# (dashed_circle_just_over_75_patterns.dxf beside this script: a circle of
# radius 20 in a 1920 x 1080 drawing, 75.05 patterns around it; about
# (980, 200) 522 of 1,226 px at zoom 18 in the gaps of zoom 17, none off
# the line; the build before: none). The build before the dashes were laid
# along each figure's own lengths: 52 jump (8 of those at 17), 44 in the
# gaps (lines half a period off, some arcs, circles and ellipses), 8 off
# the line (z88's b16step3-5, b3_x, b4_x, b4_20ele_x, drawings of texts,
# points and lines, which jump off the line in this build too).
# KINDS=LINE,LWPOLYLINE,POLYLINE: 115
# jump, off the line where a continuous curve shares the window, a few in
# the gaps at the ends of dashes of weighted lines (line weight 0.50-0.70
# mm: 1 px at the last zoom, 3 px at the next, its dashes' ends 1-3 px
# longer); with NO_WEIGHTS=1 as well 105 jump, all off the line, 1 with
# 4.7 % in the gaps beside a circle's 38.9 % off it (kin46.dxf).
# ANY_FIGURE=1 (the drawings as they are): 1,396 with a switch, 465 jump,
# all off the line, none in the gaps (193 of the 578 switching at zoom 17;
# the points' figures: circles, arcs and ellipses, and lines beside them;
# the ink up to 8 px off at the median point that jumps, 99 or more at the
# worst).
# The hostile drawings kept beside the work tree (FILES=DIR MORE=5, their
# 82 DXF files): 16 measured (8 points each; 25 ezdxf cannot read, 2
# painted at every zoom), 3 jump, all on circles: circle-big-dashed.dxf
# 88-95 % of the ink beyond 2 px at all 8 points (up to 40 px off, all off
# the recording's line), map-dashed-road-plan.dxf's circle 44-51 % (4-7 px,
# off the line), tilted-circle-dashed.dxf 41-54 % (5-6 px; 8.5-13.4 % in
# the recording's gaps, the rest off its line). The build before the dashes
# were laid along each figure's own lengths: line-900-patterns-dash2.dxf
# and line-1100-patterns-solid.dxf 47-50 % (all in the gaps: half a
# period), tilted-circle-dashed.dxf 15 % (in the gaps), the other two
# circles none.
# After a recorded circle, arc or ellipse laid its pattern along its own
# length, as the paint for a window does (5 jobs, load 8-12): DASH_ALL=30
# 491 jump, 152 with more than 2 % of the ink in the recording's gaps (133
# of them off its line too; the other 19 at 2.2-7.4 %, at the ends of the
# dashes of arcs, circles and weighted lines), 465 off the line (the
# recording's parts of a curve); the circle of 75.05 patterns 0 px far.
# After a curve's recorded pattern was laid along each point's own way where
# its chords shorten it unevenly (a tilted circle, an ellipse), measured
# beyond 3 px (CAD_PROBE_REACH=3) at the three points above:
# tilted-circle-dashed.dxf 33, 54 and 10 px of 875, 866 and 640 (in the
# recording's gaps 15, 21, 2; before 89, 112, 55, in gaps 71, 79, 47), its
# continuous twin 35, 56 and 14 (the recording's chords).
#   printf "980 200\n" | build/bin/cad_background_probe \
#     bench/dashed_circle_just_over_75_patterns.dxf phase
set -euo pipefail
BUILD=${1:-build}
JOBS=${2:-3}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROBE="$BUILD/bin/cad_background_probe"
PY=/usr/bin/python3
$PY -c "import ezdxf" 2>/dev/null || { echo "python3-ezdxf is missing"; exit 1; }
if [ -z "${FILES:-}" ]; then
  FILES="/usr/share/librecad /usr/share/openscad /usr/share/z88 $ROOT/tests/data/cad/dxf"
  for P in librecad-data openscad-testing-data z88-data; do
    dpkg-query -W -f='${Status}' "$P" 2>/dev/null | grep -q "install ok installed" || echo "note: $P is not installed"
  done
fi
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), probe $PROBE"
$PY "$ROOT/bench/dash_phase_points.py" --probe "$PROBE" --jobs "$JOBS" --more "${MORE:-0}" \
  ${DASH_ALL:+--dash-all "$DASH_ALL"} ${KINDS:+--kinds "$KINDS"} ${NO_WEIGHTS:+--no-weights} \
  ${ANY_FIGURE:+--any-figure} $FILES \
  ${EXTRA:+"$EXTRA"} 2>/dev/null
if [ -n "${SITE_PLANS:-}" ]; then
  DIR=$(mktemp -d)
  trap 'rm -rf "$DIR"' EXIT
  $PY "$ROOT/bench/make_site_plan_dxf.py" 3000 R2000 "$DIR/site-plan-3000.dxf"
  $PY "$ROOT/bench/make_site_plan_dxf.py" 3000 R2000 "$DIR/site-plan-3000-corridor.dxf" 500
  echo
  $PY "$ROOT/bench/dash_phase_points.py" --probe "$PROBE" --jobs "$JOBS" --more "${MORE:-20}" "$DIR" 2>/dev/null
fi
