#!/usr/bin/python3
"""Writes a surveyor's site plan with ezdxf (seed 17) for bench/compare_site_plan.sh.

Of COUNT entities, in the mix a real site plan has: 28 % LINE, 20 %
LWPOLYLINE of 2-8 vertices (a third of them with bulges), 10 % ARC, 7 %
CIRCLE, 13 % TEXT, 5 % MTEXT of two to four paragraphs, 5 % HATCH (two fifths
patterned ANSI31, the others solid), 12 % INSERT of 4 symbol blocks with two
attributes each, on 20 layers of which every fourth draws DASHED. COUNT 0
writes the same drawing without entities (its tables and blocks only), the
empty drawing the memory per entity is counted from. VERSION is the release
written: R2000 or R2018.

HEIGHT, when given, is the height of the ground the entities follow (default
20000, as wide as it is): e.g. 500 for a corridor plan 40 times as long as it
is tall, which the map stretches over its window.

    /usr/bin/python3 bench/make_site_plan_dxf.py COUNT VERSION OUTPUT [HEIGHT]
"""
import math
import random
import sys

import ezdxf

RECIPE = (("LINE", 28), ("LWPOLYLINE", 20), ("ARC", 10), ("CIRCLE", 7), ("TEXT", 13), ("MTEXT", 5),
          ("HATCH", 5), ("INSERT", 12))
LAYERS = 20
BLOCKS = 4
SIZE = 20000.0
WORDS = ("kerb", "fence", "manhole", "gully", "hedge", "wall", "gate", "tree", "lamp", "drain", "cover", "post")


def phrase(rnd, n):
    return " ".join(rnd.choice(WORDS) for _ in range(n))


def main():
    count = int(sys.argv[1])
    version = sys.argv[2]
    output = sys.argv[3]
    height = float(sys.argv[4]) if len(sys.argv) > 4 else SIZE
    rnd = random.Random(17)
    doc = ezdxf.new(version, setup=("linetypes",))
    layers = ["SITE_%02d" % i for i in range(LAYERS)]
    for i, name in enumerate(layers):
        attribs = {"color": 1 + i % 255}
        if i % 4 == 3:
            attribs["linetype"] = "DASHED"
        doc.layers.new(name, dxfattribs=attribs)
    blocks = []
    for b in range(BLOCKS):
        name = "SYMBOL_%d" % b
        blk = doc.blocks.new(name)
        blk.add_circle((0, 0), 1)
        for k in range(2 + b):
            blk.add_line((rnd.uniform(-1, 1), rnd.uniform(-1, 1)), (rnd.uniform(-1, 1), rnd.uniform(-1, 1)))
        blk.add_attdef("LEVEL", (1.2, 0.2), dxfattribs={"height": 0.5})
        blk.add_attdef("NAME", (1.2, -0.6), dxfattribs={"height": 0.4})
        blocks.append(name)
    msp = doc.modelspace()
    kinds = []
    for kind, share in RECIPE:
        kinds += [kind] * share
    x, y = SIZE / 2, height / 2
    for i in range(count):
        kind = kinds[i % len(kinds)]
        # Entities follow the survey's lines: each one near the one before.
        x = min(SIZE, max(0.0, x + rnd.uniform(-30, 30)))
        y = min(height, max(0.0, y + rnd.uniform(-30, 30)))
        a = {"layer": layers[rnd.randrange(LAYERS)]}
        if kind == "LINE":
            msp.add_line((x, y), (x + rnd.uniform(-20, 20), y + rnd.uniform(-20, 20)), dxfattribs=a)
        elif kind == "LWPOLYLINE":
            pts = []
            px, py = x, y
            curved = rnd.random() < 1 / 3
            for _ in range(rnd.randint(2, 8)):
                bulge = rnd.uniform(-0.5, 0.5) if curved and rnd.random() < 0.5 else 0
                pts.append((px, py, 0, 0, bulge))
                px += rnd.uniform(-15, 15)
                py += rnd.uniform(-15, 15)
            msp.add_lwpolyline(pts, format="xyseb", close=rnd.random() < 0.2, dxfattribs=a)
        elif kind == "ARC":
            msp.add_arc((x, y), rnd.uniform(0.5, 20), rnd.uniform(0, 360), rnd.uniform(0, 360), dxfattribs=a)
        elif kind == "CIRCLE":
            msp.add_circle((x, y), rnd.uniform(0.2, 5), dxfattribs=a)
        elif kind == "TEXT":
            a.update(height=rnd.uniform(0.5, 3), rotation=rnd.choice((0, 0, 90, rnd.uniform(0, 360))), insert=(x, y))
            msp.add_text("ST %d.%d" % (i // 100, i % 100), dxfattribs=a)
        elif kind == "MTEXT":
            a.update(char_height=rnd.uniform(0.5, 2), width=rnd.uniform(10, 40), insert=(x, y),
                     rotation=rnd.choice((0, 0, 0, 90)))
            paragraphs = [phrase(rnd, rnd.randint(2, 6)) for _ in range(rnd.randint(2, 4))]
            msp.add_mtext("\\P".join(paragraphs), dxfattribs=a)
        elif kind == "HATCH":
            hatch = msp.add_hatch(color=rnd.randint(1, 255), dxfattribs=a)
            corners = rnd.randint(4, 6)
            pts = [(x + rnd.uniform(-10, 10), y + rnd.uniform(-10, 10)) for _ in range(corners)]
            pts.sort(key=lambda p: math.atan2(p[1] - y, p[0] - x))
            hatch.paths.add_polyline_path(pts, is_closed=True)
            if i % 5 < 2:
                hatch.set_pattern_fill("ANSI31", scale=rnd.uniform(0.3, 1.0), angle=rnd.choice((0, 45, 90)))
        elif kind == "INSERT":
            a.update(rotation=rnd.uniform(0, 360))
            scale = rnd.uniform(0.5, 2)
            a.update(xscale=scale, yscale=scale)
            ref = msp.add_blockref(blocks[rnd.randrange(BLOCKS)], (x, y), dxfattribs=a)
            ref.add_auto_attribs({"LEVEL": "%.3f" % rnd.uniform(50, 120), "NAME": "P%d" % i})
    doc.saveas(output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
