#!/usr/bin/python3
"""Writes insert_reference.txt: block reference matrices computed by
python3-ezdxf's Insert.matrix44(), the independent reference of the CAD
model's block matrix. Run once; the tests read the file.

Each line: block base point (3), insertion point (3), scale (3), rotation
in degrees (1), extrusion (3), then the matrix rows x axis, y axis, z axis
and offset (12).
"""
import os
import random
import struct

import ezdxf

random.seed(70)
cases = [
    ((0, 0, 0), (0, 0, 0), (1, 1, 1), 0, (0, 0, 1)),
    ((0, 0, 0), (10, 20, 0), (1, 1, 1), 0, (0, 0, 1)),
    ((5, 5, 0), (10, 20, 0), (1, 1, 1), 0, (0, 0, 1)),
    ((1, 2, 3), (10, 20, 30), (2, 3, 4), 0, (0, 0, 1)),
    ((0, 0, 0), (0, 0, 0), (1, 1, 1), 90, (0, 0, 1)),
    ((1, 0, 0), (5, 5, 0), (2, 2, 1), 30, (0, 0, 1)),
    ((1, 0, 0), (5, 5, 0), (-1, 1, 1), 45, (0, 0, 1)),
    ((0, 0, 0), (3, 4, 5), (1, 1, 1), 0, (0, 0, -1)),
    ((2, 1, 0), (3, 4, 5), (1, 2, 1), 60, (0, 0, -1)),
]
for i in range(8):
    n = [random.uniform(-1, 1) for _ in range(3)]
    cases.append((tuple(random.uniform(-50, 50) for _ in range(3)),
                  tuple(random.uniform(-1000, 1000) for _ in range(3)),
                  tuple(random.choice((-1, 1)) * random.uniform(0.1, 5) for _ in range(3)),
                  # The model keeps rotations as singles: the reference gets
                  # the same single value.
                  struct.unpack("f", struct.pack("f", random.uniform(-360, 360)))[0], tuple(n)))

doc = ezdxf.new()
msp = doc.modelspace()
lines = ["# made by make_insert_reference.py with python3-ezdxf %s" % ezdxf.__version__]
for i, (base, insert, scale, rotation, extrusion) in enumerate(cases):
    name = "B%d" % i
    doc.blocks.new(name=name, base_point=base)
    ref = msp.add_blockref(name, insert, dxfattribs={
        "xscale": scale[0], "yscale": scale[1], "zscale": scale[2],
        "rotation": rotation, "extrusion": extrusion})
    m = ref.matrix44()
    values = list(base) + list(insert) + list(scale) + [rotation] + list(extrusion)
    for row in range(4):
        r = m.get_row(row)
        values += [r[0], r[1], r[2]]
    lines.append(" ".join("%.17g" % x for x in values))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "insert_reference.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
