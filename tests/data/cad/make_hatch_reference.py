#!/usr/bin/python3
"""Writes hatch_reference.txt: straight-edged boundaries with an island and
continuous pattern lines, with the piece count and total length that
python3-ezdxf's hatching.hatch_entity gives for them (run once, with
/usr/bin/python3 and python3-ezdxf 0.18.1).

Format, one case per block:
  case <name>
  loop <n> then n lines "x y"        (one per boundary loop)
  line <angle> <bx> <by> <ox> <oy>   (one per pattern line)
  result <pieces> <total length>
  end
"""
import math
import random

import ezdxf
from ezdxf.render import hatching

random.seed(75)


def star(cx, cy, r, n, lobes, amp, phase=0.0):
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        rr = r * (1 + amp * math.sin(lobes * a + phase))
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def cases():
    outer = [(0, 0), (40, 3), (37, 31), (15, 27), (-2, 35)]
    island = [(10, 8), (25, 9), (22, 20), (12, 18)]
    yield "pentagon-island", [outer, island], [(0, 0, 0.013, 0, 1.25), (45, 0.0371, 0, -0.5, 0.5)]
    yield "pentagon-steep", [outer, island], [(73.5, 1.3, -0.7, -2.1, 0.3)]
    yield "star-island", [star(100, 50, 30, 60, 7, 0.15), star(100, 50, 10, 17, 3, 0.2, 0.3)], \
        [(30, 0.3, 0.1, -0.35, 0.6062), (120, 0, 0, -0.866, -0.5), (0, 0, 0.37, 0, 0.9)]
    # Not at survey coordinates: the reference rounds line distances to a few
    # digits, which moves far lines by about 1e-4.
    yield "star-nested", [star(0, 0, 50, 120, 11, 0.2), star(3, 1, 20, 45, 5, 0.1), star(3, 1, 5, 13, 2, 0.1)], \
        [(10, 0.05, 0.07, -0.17, 0.9)]
    yield "vertical", [outer, island], [(90, 0.2137, 0, -0.8, 0), (150, 0.01, 0.02, 0.3, 0.52)]


def main():
    out = []
    for name, loops, lines in cases():
        doc = ezdxf.new()
        msp = doc.modelspace()
        h = msp.add_hatch()
        for k, loop in enumerate(loops):
            h.paths.add_polyline_path(loop, is_closed=True, flags=1 if k == 0 else 16)
        h.set_pattern_fill("USER", scale=1.0, angle=0.0,
                           definition=[[a, (bx, by), (ox, oy), []] for a, bx, by, ox, oy in lines])
        count = 0
        total = 0.0
        for s, e in hatching.hatch_entity(h):
            count += 1
            total += s.distance(e)
        out.append("case %s" % name)
        for loop in loops:
            out.append("loop %d" % len(loop))
            out.extend("%.17g %.17g" % p for p in loop)
        for a, bx, by, ox, oy in lines:
            out.append("line %.17g %.17g %.17g %.17g %.17g" % (a, bx, by, ox, oy))
        out.append("result %d %.17g" % (count, total))
        out.append("end")
    with open(__file__.replace("make_hatch_reference.py", "hatch_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


main()
