#!/usr/bin/env bash
# The hatch of a survey-area boundary (radius 1,000 +- 10 %, 37 lobes, centred
# at x 500,000, y 6,000,000) with 45-degree lines 2 units apart (the standard
# ANSI31 pattern at scale 0.63): TcdCADHatch finishing (cad_hatch_probe) next
# to the CAD peer's hatching.hatch_entity (Debian python3-ezdxf) on the same
# boundary, with 10,000 and 100,000 vertices, each run in turn so both see
# the same machine load. Only the hatching is timed. Target: at most 0.25 of
# the peer's time for both sizes.
#
# Measured on the 8-core development machine at load 22: 1.3-1.7 ms against
# the peer's 127-160 ms for 10,000 vertices (ratio about 0.01), 23-31 ms
# against 1.10-1.14 s for 100,000 (ratio 0.021-0.027); 2,628 pieces both.
#
# With "fills" (or "all") it also exports hostile fills as the map's "Load
# background" does (cad_background_probe FILE window: load, export to a
# metafile, replay at 1920 x 1080), from bench/make_hostile_hatch.py: a star
# of 1,000 and 10,000 self-crossing edges as a gradient fill, and the star
# with eight squares in one solid hatch. Each line gives the wall and
# processor seconds, the peak memory and the load average at its start, and
# the 10,000-edge line its ratio to the 1,000-edge one. Target: at most 10 x
# the time of 1,000 edges and under 512 MB. CAD_BACKGROUND_PROBE names
# another probe (an older build) to compare with.
#
# With "crowds" it runs, the same way, one hatch of 100 and 1,000 stars of 15
# self-crossing edges all over one spot (solid and gradient) and 1,000 of 64,
# 65 and 256 edges (solid) next to the same stars side by side, with the
# ratio of the two (target: at most 10 x the time side by side, under 1 GB),
# and 16, 64 and 1,024 pattern hatches each a 10 x 10 square of 97,000
# dashed lines next to the same squares solid, with the ratio (target: at
# most 3 x the solid squares); each from bench/make_hostile_hatch.py.
#   bench/compare_cad_hatch.sh [BUILD_DIR] [RUNS] [hatching|fills|crowds|all]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-3}
WHAT=${3:-hatching}
PROBE="$BUILD/bin/cad_hatch_probe"
BACKGROUND=${CAD_BACKGROUND_PROBE:-$BUILD/bin/cad_background_probe}
HERE=$(cd "$(dirname "$0")" && pwd)
peer() {  # prints "pieces microseconds"
  /usr/bin/python3 - "$1" <<'PY'
import math, sys, time
import ezdxf
from ezdxf.render import hatching
n = int(sys.argv[1])
pts = []
for i in range(n):
    a = 2 * math.pi * i / n
    r = 1000 * (1 + 0.1 * math.sin(37 * a))
    pts.append((500000 + r * math.cos(a), 6000000 + r * math.sin(a)))
doc = ezdxf.new()
h = doc.modelspace().add_hatch()
h.paths.add_polyline_path(pts, is_closed=True, flags=1)
h.set_pattern_fill("ANSI31", scale=1.0, angle=0.0,
                   definition=[[45.0, (0.0, 0.0), (-1.4143903391, 1.4143903391), []]])
start = time.perf_counter()
pieces = sum(1 for _ in hatching.hatch_entity(h))
print(pieces, int((time.perf_counter() - start) * 1e6))
PY
}
fills() {
  local dir kind n i line small
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' RETURN
  for kind in gradient-star star-squares; do
    for n in 1000 10000; do /usr/bin/python3 "$HERE/make_hostile_hatch.py" "$kind" "$n" "$dir/$kind-$n.dxf"; done
    for ((i = 1; i <= RUNS; ++i)); do
      small=""
      for n in 1000 10000; do
        local load
        load=$(cut -d' ' -f1-3 /proc/loadavg)
        # wall, user, system seconds and peak KB of the whole process
        line=$(/usr/bin/time -f "%e %U %S %M" "$BACKGROUND" "$dir/$kind-$n.dxf" window 2>&1 >/dev/null | tail -1)
        awk -v k="$kind" -v n="$n" -v l="$load" -v s="$small" -v t="$line" 'BEGIN {
          split(t, f, " "); cpu = f[2] + f[3]
          printf "%-13s %6d edges: %7.2f s wall, %7.2f s processor, %6.0f MiB peak (load %s)", k, n, f[1], cpu, f[4] / 1024, l
          if (s != "") { split(s, g, " "); printf "   x %.1f the time of 1,000 edges", f[1] / g[1] }
          printf "\n" }'
        small=$line
      done
    done
  done
}

# wall, user, system seconds and peak KB of the whole process
measure() { /usr/bin/time -f "%e %U %S %M" "$BACKGROUND" "$1" window 2>&1 >/dev/null | tail -1; }
crowds() {
  local dir kind n e i line apart solid
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' RETURN
  for kind in stars gradient-stars; do
    for n in 100 1000 1000-64 1000-65 1000-256; do
      [ "$kind" = gradient-stars ] && [ "${n#*-}" != "$n" ] && continue
      e=15
      [ "${n#*-}" != "$n" ] && e=${n#*-}
      /usr/bin/python3 "$HERE/make_hostile_hatch.py" "$kind" "${n%-*}" "$dir/$kind-$n.dxf" "$e"
      /usr/bin/python3 "$HERE/make_hostile_hatch.py" "$kind-apart" "${n%-*}" "$dir/$kind-apart-$n.dxf" "$e"
      for ((i = 1; i <= RUNS; ++i)); do
        line=$(measure "$dir/$kind-$n.dxf")
        apart=$(measure "$dir/$kind-apart-$n.dxf")
        awk -v k="$kind" -v n="${n%-*}" -v e="$e" -v t="$line" -v a="$apart" 'BEGIN {
          split(t, f, " "); split(a, g, " ")
          printf "%-14s %5d of %3d edges over one spot: %7.2f s processor, %6.0f MiB peak; side by side %5.2f s, %4.0f MiB   x %.1f\n",
                 k, n, e, f[2] + f[3], f[4] / 1024, g[2] + g[3], g[4] / 1024, (f[2] + f[3]) / (g[2] + g[3]) }'
      done
    done
  done
  for n in 16 64 1024; do
    /usr/bin/python3 "$HERE/make_hostile_hatch.py" dense-patterns "$n" "$dir/dense-$n.dxf"
    /usr/bin/python3 "$HERE/make_hostile_hatch.py" solid-squares "$n" "$dir/solid-$n.dxf"
    for ((i = 1; i <= RUNS; ++i)); do
      line=$(measure "$dir/dense-$n.dxf")
      solid=$(measure "$dir/solid-$n.dxf")
      awk -v n="$n" -v t="$line" -v s="$solid" 'BEGIN { split(t, f, " "); split(s, g, " ")
        printf "dense patterns %4d hatches: %7.2f s processor, %6.0f MiB peak; solid %5.2f s, %4.0f MiB   x %.1f\n",
               n, f[2] + f[3], f[4] / 1024, g[2] + g[3], g[4] / 1024, (f[2] + f[3]) / (g[2] + g[3]) }'
    done
  done
}

if [ "$WHAT" = fills ]; then
  fills
  exit 0
fi
if [ "$WHAT" = crowds ]; then
  crowds
  exit 0
fi
for N in 10000 100000; do
  for ((I = 1; I <= RUNS; ++I)); do
    read -r N1 T1 < <("$PROBE" "$N")
    read -r N2 T2 < <(peer "$N")
    awk -v v="$N" -v n1="$N1" -v t1="$T1" -v n2="$N2" -v t2="$T2" 'BEGIN {
      printf "%6d vertices: TcdCADHatch %7.1f ms (%d pieces)   ezdxf hatch_entity %7.1f ms (%d pieces)   ratio %.4f\n",
             v, t1 / 1000, n1, t2 / 1000, n2, t1 / t2 }'
  done
done
if [ "$WHAT" = all ]; then
  fills
  crowds
fi
exit 0
