#!/usr/bin/python3
"""Writes the drawing of the DXF reader's benchmark with ezdxf (seed 7).

For 200,000 entities: 60k LINE, 40k LWPOLYLINE of 3-12 vertices, 30k CIRCLE,
20k ARC, 20k TEXT, 10k POINT, 10k INSERT of 5 blocks, 5k MTEXT, 5k solid
HATCH, on 50 layers, release R2013 (about 44 MB). Other counts scale every
kind alike (10,000 gives 3k LINE, 2k LWPOLYLINE and so on).

    /usr/bin/python3 bench/make_dxf_bench.py [COUNT] [OUTPUT]

COUNT defaults to 200000, OUTPUT to dxf_bench_COUNT.dxf in the current
folder (the benchmark writes it into the build folder, never into the
repository). Prints the counts by kind as "KIND count" lines, the numbers
bench_dxf checks the readers' counts against.
"""
import random
import sys

import ezdxf

RECIPE = (  # kind, share of 200,000
    ("LINE", 60000), ("LWPOLYLINE", 40000), ("CIRCLE", 30000), ("ARC", 20000), ("TEXT", 20000),
    ("POINT", 10000), ("INSERT", 10000), ("MTEXT", 5000), ("HATCH", 5000),
)
LAYERS = 50
BLOCKS = 5
SIZE = 10000.0


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 200000
    output = sys.argv[2] if len(sys.argv) > 2 else "dxf_bench_%d.dxf" % count
    rnd = random.Random(7)
    doc = ezdxf.new("R2013", setup=False)
    layers = ["LAYER_%02d" % i for i in range(LAYERS)]
    for i, name in enumerate(layers):
        doc.layers.new(name, dxfattribs={"color": 1 + i % 255})
    blocks = []
    for b in range(BLOCKS):
        name = "BLOCK_%d" % b
        blk = doc.blocks.new(name)
        for k in range(3 + b):
            blk.add_line((rnd.uniform(-5, 5), rnd.uniform(-5, 5)), (rnd.uniform(-5, 5), rnd.uniform(-5, 5)))
        blk.add_circle((0, 0), 1 + b)
        blocks.append(name)
    msp = doc.modelspace()

    def p():
        return rnd.uniform(0, SIZE), rnd.uniform(0, SIZE)

    def attribs():
        return {"layer": rnd.choice(layers)}

    counts = {}
    for kind, share in RECIPE:
        n = share * count // 200000
        counts[kind] = n
        for _ in range(n):
            if kind == "LINE":
                msp.add_line(p(), p(), dxfattribs=attribs())
            elif kind == "LWPOLYLINE":
                x, y = p()
                pts = [(x + rnd.uniform(-50, 50), y + rnd.uniform(-50, 50)) for _ in range(rnd.randint(3, 12))]
                msp.add_lwpolyline(pts, dxfattribs=attribs()).closed = rnd.random() < 0.3
            elif kind == "CIRCLE":
                msp.add_circle(p(), rnd.uniform(0.5, 50), dxfattribs=attribs())
            elif kind == "ARC":
                msp.add_arc(p(), rnd.uniform(0.5, 50), rnd.uniform(0, 360), rnd.uniform(0, 360),
                            dxfattribs=attribs())
            elif kind == "TEXT":
                a = attribs()
                a.update(height=rnd.uniform(1, 5), rotation=rnd.uniform(0, 360), insert=p())
                msp.add_text("Text %d" % rnd.randint(0, 999999), dxfattribs=a)
            elif kind == "POINT":
                msp.add_point(p(), dxfattribs=attribs())
            elif kind == "INSERT":
                a = attribs()
                a.update(rotation=rnd.uniform(0, 360), xscale=rnd.uniform(0.5, 2), yscale=rnd.uniform(0.5, 2))
                msp.add_blockref(rnd.choice(blocks), p(), dxfattribs=a)
            elif kind == "MTEXT":
                a = attribs()
                a.update(char_height=rnd.uniform(1, 5), insert=p())
                msp.add_mtext("Line %d\\Psecond line" % rnd.randint(0, 9999), dxfattribs=a)
            elif kind == "HATCH":
                hatch = msp.add_hatch(color=rnd.randint(1, 255), dxfattribs=attribs())
                x, y = p()
                w, h = rnd.uniform(1, 80), rnd.uniform(1, 80)
                hatch.paths.add_polyline_path([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], is_closed=True)
    doc.saveas(output)
    for kind, n in counts.items():
        print(kind, n)
    return 0


if __name__ == "__main__":
    sys.exit(main())
