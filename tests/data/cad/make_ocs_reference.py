#!/usr/bin/python3
"""Writes ocs_reference.txt: object coordinate systems computed by
python3-ezdxf's public OCS class, the independent reference of the CAD
model's arbitrary-axis routines. Run once; the tests read the file.

Each line: the normal (3), its axes ux, uy, uz (9), a point p (3), p taken
from object to world coordinates (3), p taken from world to object
coordinates (3), and the world directions of the object x axis turned by 30
and by 120 degrees (3 + 3).
"""
import os
import random

import ezdxf
from ezdxf.math import OCS, Vec3

random.seed(68)
normals = [(0.0, 0.0, 1.0), (0.0, 0.0, -1.0), (0.01, 0.0, 1.0), (0.0, 0.012, -1.0)]
for i in range(12):
    v = Vec3(random.uniform(-1, 1), random.uniform(-1, 1), random.uniform(-1, 1))
    if i % 4 == 3:  # near the world z axis, below and above the 1/64 threshold
        v = Vec3(random.uniform(-0.03, 0.03), random.uniform(-0.03, 0.03), random.choice((-1, 1)))
    # Lengths other than 1: the test against 1/64 is made on the unit normal.
    v = v.normalize(random.uniform(0.5, 3.0))
    normals.append((v.x, v.y, v.z))

lines = ["# made by make_ocs_reference.py with python3-ezdxf %s" % ezdxf.__version__]
for n in normals:
    ocs = OCS(n)
    p = Vec3(random.uniform(-1000, 1000), random.uniform(-1000, 1000), random.uniform(-50, 50))
    values = list(n)
    for axis in (ocs.ux, ocs.uy, ocs.uz):
        values += [axis.x, axis.y, axis.z]
    for q in (ocs.to_wcs(p), ocs.from_wcs(p), ocs.to_wcs(Vec3.from_deg_angle(30)),
              ocs.to_wcs(Vec3.from_deg_angle(120))):
        values += [q.x, q.y, q.z]
    values[12:12] = [p.x, p.y, p.z]
    lines.append(" ".join("%.17g" % x for x in values))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "ocs_reference.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
