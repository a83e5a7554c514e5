#!/usr/bin/env bash
# Dashes across the recording's last zoom on real drawings: the drawings of
# the installed packages librecad-data, openscad-testing-data and z88-data
# and the DXF fixtures of tests/data/cad/dxf (or FILES), each with a dashed
# figure zoomed about a few points on its dashed figures from the last zoom
# its recording holds for to the next (cad_background_probe FILE phase,
# through bench/dash_phase_points.py): the ink at the next zoom farther than
# 2 pixels from the ink at the last one taken there, a jump where more than
# a fiftieth of the ink. FINDINGS=DIR adds the DXF files of DIR; SITE_PLANS=1
# adds two site plans bench/make_site_plan_dxf.py writes (3,000 entities, as
# tall as wide and a corridor 40 times as long), MORE=N points more at
# random on each drawing (default 0; 20 on the site plans).
#   bench/compare_dash_phase.sh [BUILD_DIR] [JOBS]
#
# Measured after the dashes were laid along each figure's own lengths
# (8-core machine, 4 jobs): of the 1,410 drawings (1,335 + 33 + 20 + 22),
# 5 hold a dashed figure by ezdxf's reading (r12, r12_nohandles, r2000,
# r2004_cp1251, r2013_utf8 of the fixtures; none of the packages' drawings,
# whose line types are continuous or unused), and all 5 are far flatter
# than the window (a figure 100,000 units off): painted at every zoom, no
# switch, no jump. The two site plans: 8 + 40 points, none jumps. The
# findings: see the report in the closing note.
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
$PY "$ROOT/bench/dash_phase_points.py" --probe "$PROBE" --jobs "$JOBS" --more "${MORE:-0}" $FILES \
  ${FINDINGS:+"$FINDINGS"} 2>/dev/null
if [ -n "${SITE_PLANS:-}" ]; then
  DIR=$(mktemp -d)
  trap 'rm -rf "$DIR"' EXIT
  $PY "$ROOT/bench/make_site_plan_dxf.py" 3000 R2000 "$DIR/site-plan-3000.dxf"
  $PY "$ROOT/bench/make_site_plan_dxf.py" 3000 R2000 "$DIR/site-plan-3000-corridor.dxf" 500
  echo
  $PY "$ROOT/bench/dash_phase_points.py" --probe "$PROBE" --jobs "$JOBS" --more "${MORE:-20}" "$DIR" 2>/dev/null
fi
