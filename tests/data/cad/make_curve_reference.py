#!/usr/bin/python3
"""Writes curve_reference.txt: curve points computed by python3-ezdxf, the
independent reference of the CAD model's bulge arcs, B-splines, and arcs and
ellipses under an extrusion. Run once; the tests read the file.

Lines (numbers separated by spaces, "#" starts a comment):
  bulge x0 y0 x1 y1 bulge cx cy radius start end
      ezdxf.math.bulge_to_arc; angles in radians, counter-clockwise.
  spline degree n control(3n) k knots(k) w weights(w) m points(3m)
      ezdxf.math.BSpline at the parameters the model samples: the first
      control point, for each span e (degree .. n - 1) the parameters
      knot[e] + s * |knot[e + 1] - knot[e]| / 24 below knot[e + 1], then
      the last control point.
  arc cx cy cz radius start end ex ey ez m points(3m)
      ezdxf.math.OCS(extrusion).to_wcs of the 48 points of 47 equal steps
      counter-clockwise from start to end (degrees).
  ellipse cx cy cz mx my mz ratio start end ex ey ez m points(3m)
      ezdxf.math.ConstructionEllipse (world centre and major axis, as in a
      file) at 48 parameters of 47 equal steps from start to end (radians).
"""
import math
import struct

import ezdxf
from ezdxf.math import OCS, BSpline, ConstructionEllipse, Vec3, bulge_to_arc


def single(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def num(x):
    return repr(float(x))


lines = ["# made by make_curve_reference.py with python3-ezdxf %s" % ezdxf.__version__]

for p0, p1, b in [((0, 0), (2, 0), 1), ((0, 0), (2, 0), -1), ((1, 1), (4, 5), 0.3),
                  ((3, -2), (-1, 0.5), -0.7), ((0, 0), (10, 0), 2.5), ((5, 5), (5, 6), -0.05)]:
    c, a0, a1, r = bulge_to_arc(p0, p1, b)
    lines.append(" ".join(["bulge"] + [num(v) for v in (*p0, *p1, b, c.x, c.y, r, a0, a1)]))

splines = [
    (1, [(0, 0, 0), (2, 0, 0), (2, 2, 1)], [0, 0, 1, 2, 2], []),
    (2, [(0, 0, 0), (1, 2, 0), (3, 2, 0), (4, 0, 1), (6, 1, 0)], [0, 0, 0, 1, 2, 3, 3, 3], []),
    (3, [(0, 0, 0), (1, 2, 0), (3, 2, 0), (4, 0, 0), (6, 1, 2), (7, 3, 0)], [0, 0, 0, 0, 0.25, 0.75, 1, 1, 1, 1], []),
    (3, [(0, 0, 0), (1, 1, 0), (2, -1, 0), (3, 0, 0)], [0, 0, 0, 0, 1, 1, 1, 1], []),
    # An exact quarter circle and an exact half circle.
    (2, [(1, 0, 0), (1, 1, 0), (0, 1, 0)], [0, 0, 0, 1, 1, 1], [1, math.sqrt(0.5), 1]),
    (2, [(2, 0, 0), (2, 2, 0), (-2, 2, 0), (-2, 0, 0)], [0, 0, 0, 0.5, 1, 1, 1], [1, 0.5, 0.5, 1]),
]
for degree, cps, knots, weights in splines:
    knots = [single(k) for k in knots]
    spline = BSpline(cps, order=degree + 1, knots=knots, weights=weights or None)
    pts = [Vec3(cps[0])]
    n = len(cps)
    for e in range(degree, n):
        end = knots[e + 1]
        step = abs(end - knots[e]) * (1.0 / 24)
        t = knots[e]
        s = 1
        while t < end and s <= 26:
            pts.append(Vec3(spline.point(t)))
            t = knots[e] + s * step
            s += 1
    pts.append(Vec3(cps[-1]))
    fields = ["spline", str(degree), str(n)] + [num(v) for p in cps for v in p]
    fields += [str(len(knots))] + [num(k) for k in knots]
    fields += [str(len(weights))] + [num(w) for w in weights]
    fields += [str(len(pts))] + [num(v) for p in pts for v in (p.x, p.y, p.z)]
    lines.append(" ".join(fields))

for centre, r, a0, a1, ext in [((5, 0, 2), 1, 0, 90, (0, 0, -1)), ((3, 4, 5), 2, 300, 45, (0, 0, -1)),
                               ((1, 2, 0), 3, 10, 200, (0, 0, 1)), ((1, -2, 3), 1.5, 0, 360, (0, 0, -1)),
                               ((2, 1, 1), 2, 45, 135, (0.6, 0, 0.8))]:
    span = (a1 - a0) % 360 or 360
    ocs = OCS(ext)
    pts = []
    for k in range(48):
        a = math.radians(a0 + k * span / 47)
        pts.append(ocs.to_wcs(Vec3(centre[0] + r * math.cos(a), centre[1] + r * math.sin(a), centre[2])))
    fields = ["arc"] + [num(v) for v in (*centre, r, a0, a1, *ext)] + [str(len(pts))]
    fields += [num(v) for p in pts for v in (p.x, p.y, p.z)]
    lines.append(" ".join(fields))

for centre, major, ratio, p0, p1, ext in [((0, 0, 0), (2, 0, 0), 0.5, 0, 2 * math.pi, (0, 0, 1)),
                                          ((3, 4, -5), (-2, 1, 0), 0.4, 0.5, 4.0, (0, 0, -1)),
                                          ((1, 1, 1), (0, 3, 0), 0.25, 1.0, 2.5, (0, 0, -1))]:
    e = ConstructionEllipse(center=centre, major_axis=major, extrusion=ext, ratio=ratio,
                            start_param=p0, end_param=p1)
    params = [p0 + k * (p1 - p0) / 47 for k in range(48)]
    pts = list(e.vertices(params))
    fields = ["ellipse"] + [num(v) for v in (*centre, *major, ratio, p0, p1, *ext)] + [str(len(pts))]
    fields += [num(v) for p in pts for v in (p.x, p.y, p.z)]
    lines.append(" ".join(fields))

with open(__file__.replace("make_curve_reference.py", "curve_reference.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
