#!/usr/bin/env bash
# The drawing picture painting a drawing into 2000 x 2000 pixels, as a whole
# process, next to ezdxf's drawing add-on with its Pillow backend and with its
# Matplotlib backend (Debian python3-ezdxf 0.18) on the same file, in one run
# so that all three see the same machine load: the drawing of
# bench/make_dxf_bench.py (seed 7) with 10,000 entities. Prints the seconds of
# each paint (the load left out on every side) and the ratios (goal: ours at
# most 1/100 of either).
#   bench/compare_dxf_paint.sh [BUILD_DIR] [COUNT]
#
# ezdxf alone, measured on the 8-core development machine: Pillow 28.6 s,
# Matplotlib 26.3 s for the 10,000 entities.
set -euo pipefail
BUILD=${1:-build}
COUNT=${2:-10000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROBE="$BUILD/bin/dxf_paint_probe"
if [ ! -x "$PROBE" ]; then
  echo "$PROBE is missing: configure with -DSURVEY_BUILD_BENCH=ON and build dxf_paint_probe" >&2
  exit 1
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
DATA="$BUILD/bench-data"
mkdir -p "$DATA"
FILE="$DATA/dxf_bench_$COUNT.dxf"
if [ ! -f "$FILE" ]; then
  /usr/bin/python3 "$ROOT/bench/make_dxf_bench.py" "$COUNT" "$FILE.part" >/dev/null
  mv "$FILE.part" "$FILE"
fi
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
# Prints the seconds of the drawing alone (the file is read first).
EZDXF='import sys, time, ezdxf
from ezdxf.addons.drawing import RenderContext, Frontend
from ezdxf import bbox
doc = ezdxf.readfile(sys.argv[2])
msp = doc.modelspace()
t = time.perf_counter()
if sys.argv[1] == "pillow":
    from ezdxf.addons.drawing.pillow import PillowBackend
    ext = bbox.extents(msp, flatten=0.01)
    backend = PillowBackend(ext, image_size=(2000, 2000), margin=0)
    Frontend(RenderContext(doc), backend).draw_layout(msp, finalize=True)
    backend.export(sys.argv[3])
else:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend
    fig = plt.figure(figsize=(20, 20), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    Frontend(RenderContext(doc), MatplotlibBackend(ax)).draw_layout(msp, finalize=True)
    fig.savefig(sys.argv[3], dpi=100)
print("%.4f" % (time.perf_counter() - t))'
read -r OURS OURLOAD < <("$PROBE" "$FILE" "$OUT/ours.png")
PILLOW=$(/usr/bin/python3 -c "$EZDXF" pillow "$FILE" "$OUT/pillow.png" 2>/dev/null | tail -n 1)
MPL=$(/usr/bin/python3 -c "$EZDXF" matplotlib "$FILE" "$OUT/mpl.png" 2>/dev/null | tail -n 1)
awk -v o="$OURS" -v l="$OURLOAD" -v p="$PILLOW" -v m="$MPL" -v n="$COUNT" 'BEGIN {
  printf "%d entities into 2000 x 2000: ours %.3f s (load %.3f s)   ezdxf Pillow %.2f s   ezdxf Matplotlib %.2f s\n", n, o, l, p, m
  if (p > 0) printf "  ours / Pillow %.4f (goal <= 0.01)\n", o / p
  if (m > 0) printf "  ours / Matplotlib %.4f (goal <= 0.01)\n", o / m }'
