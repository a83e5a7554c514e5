#!/usr/bin/python3
"""Writes a plan-like drawing with ezdxf (seed 11) for bench/compare_dxf_peers.sh.

Of COUNT entities: 40 % LINE, 25 % LWPOLYLINE of 2-8 vertices (a fifth of
them with arcs), 15 % ARC, 14 % TEXT, 5 % INSERT of 4 blocks, 1 % solid
HATCH of four to six corners, on 20 layers, as survey plans are drawn
(lines of stations, profiles, labels, symbols). VERSION is the release
written: R2000 or R2018.

    /usr/bin/python3 bench/make_plan_dxf.py COUNT VERSION OUTPUT
"""
import math
import random
import sys

import ezdxf

RECIPE = (("LINE", 40), ("LWPOLYLINE", 25), ("ARC", 15), ("TEXT", 14), ("INSERT", 5), ("HATCH", 1))
LAYERS = 20
BLOCKS = 4
SIZE = 20000.0


def main():
    count = int(sys.argv[1])
    version = sys.argv[2]
    output = sys.argv[3]
    rnd = random.Random(11)
    doc = ezdxf.new(version, setup=False)
    layers = ["PLAN_%02d" % i for i in range(LAYERS)]
    for i, name in enumerate(layers):
        doc.layers.new(name, dxfattribs={"color": 1 + i % 255})
    blocks = []
    for b in range(BLOCKS):
        name = "SYMBOL_%d" % b
        blk = doc.blocks.new(name)
        blk.add_circle((0, 0), 1)
        for k in range(2 + b):
            blk.add_line((rnd.uniform(-1, 1), rnd.uniform(-1, 1)), (rnd.uniform(-1, 1), rnd.uniform(-1, 1)))
        blocks.append(name)
    msp = doc.modelspace()
    kinds = []
    for kind, share in RECIPE:
        kinds += [kind] * share
    x, y = SIZE / 2, SIZE / 2
    for i in range(count):
        kind = kinds[i % len(kinds)]
        # Entities follow survey lines: each one near the one before.
        x = min(SIZE, max(0.0, x + rnd.uniform(-30, 30)))
        y = min(SIZE, max(0.0, y + rnd.uniform(-30, 30)))
        a = {"layer": layers[rnd.randrange(LAYERS)]}
        if kind == "LINE":
            msp.add_line((x, y), (x + rnd.uniform(-20, 20), y + rnd.uniform(-20, 20)), dxfattribs=a)
        elif kind == "LWPOLYLINE":
            pts = []
            px, py = x, y
            curved = rnd.random() < 0.2
            for _ in range(rnd.randint(2, 8)):
                pts.append((px, py, 0, 0, rnd.uniform(-0.5, 0.5) if curved else 0))
                px += rnd.uniform(-15, 15)
                py += rnd.uniform(-15, 15)
            msp.add_lwpolyline(pts, format="xyseb", dxfattribs=a)
        elif kind == "ARC":
            msp.add_arc((x, y), rnd.uniform(0.5, 20), rnd.uniform(0, 360), rnd.uniform(0, 360), dxfattribs=a)
        elif kind == "TEXT":
            a.update(height=rnd.uniform(0.5, 3), rotation=rnd.choice((0, 0, 90, rnd.uniform(0, 360))), insert=(x, y))
            msp.add_text("ST %d.%d" % (i // 100, i % 100), dxfattribs=a)
        elif kind == "INSERT":
            a.update(rotation=rnd.uniform(0, 360), xscale=rnd.uniform(0.5, 2), yscale=rnd.uniform(0.5, 2))
            msp.add_blockref(blocks[rnd.randrange(BLOCKS)], (x, y), dxfattribs=a)
        elif kind == "HATCH":
            hatch = msp.add_hatch(color=rnd.randint(1, 255), dxfattribs=a)
            corners = rnd.randint(4, 6)
            pts = [(x + rnd.uniform(-10, 10), y + rnd.uniform(-10, 10)) for _ in range(corners)]
            pts.sort(key=lambda p: math.atan2(p[1] - y, p[0] - x))
            hatch.paths.add_polyline_path(pts, is_closed=True)
    doc.saveas(output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
