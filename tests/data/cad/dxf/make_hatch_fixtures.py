#!/usr/bin/python3
"""Writes the DXF drawings of the hatch reader's tests: the same hatches in
R2000, R2010 and R2013 (hatch_r2000.dxf, hatch_r2010.dxf, hatch_r2013.dxf).

In file order, each drawing holds:
  1. a square path of line, spline, line, line, the spline with fit points;
  2. the same without fit points;
  3. line, line, line, spline with fit points;
  4. the same without fit points;
  5. line, line, line and a rational spline of degree 2 (weights), without
     fit points;
  6. a polyline path with a bulge and an inner polyline path, pattern ANSI31;
  7. a gradient (CYLINDER, two colours; R2000: solid) over a path of an arc
     and an elliptic arc.
Every hatch but 6 is solid; every hatch carries two seed points. Run with the
system's python3 (it has ezdxf); the files are written beside this script:

    /usr/bin/python3 tests/data/cad/dxf/make_hatch_fixtures.py
"""
import os
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))


def spline(path, start, end, fit, rational=False):
    (x0, y0), (x1, y1) = start, end
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    if rational:
        path.add_spline(control_points=[(x0, y0), (mx + 2, my - 2), (x1, y1)],
                        knot_values=[0, 0, 0, 1, 1, 1], weights=[1, 0.5, 1], degree=2)
        return
    control = [(x0, y0), (mx + 1.5, my - 1.5), (mx + 0.5, my - 0.5), (x1, y1)]
    knots = [0, 0, 0, 0, 1, 1, 1, 1]
    if fit:
        path.add_spline(fit_points=[(x0, y0), (mx + 1, my - 1), (x1, y1)], control_points=control,
                        knot_values=knots, degree=3)
    else:
        path.add_spline(control_points=control, knot_values=knots, degree=3)


def square(msp, x, spline_at, fit, rational=False):
    """A 10 x 10 square at x whose edge spline_at (0..3) is a spline."""
    corners = [(x, 0), (x + 10, 0), (x + 10, 10), (x, 10)]
    hatch = msp.add_hatch(color=1)
    path = hatch.paths.add_edge_path()
    for k in range(4):
        a, b = corners[k], corners[(k + 1) % 4]
        if k == spline_at:
            spline(path, a, b, fit, rational)
        else:
            path.add_line(a, b)
    hatch.set_seed_points([(x + 5, 5), (x + 6, 6)])
    return hatch


def fill(doc):
    msp = doc.modelspace()
    square(msp, 0, 1, True)
    square(msp, 20, 1, False)
    square(msp, 40, 3, True)
    square(msp, 60, 3, False)
    square(msp, 80, 3, False, rational=True)
    hatch = msp.add_hatch(color=3)
    hatch.set_pattern_fill("ANSI31", color=3, angle=15, scale=0.5)
    hatch.paths.add_polyline_path([(0, 20, 0), (10, 20, 0.5), (10, 30, 0), (0, 30, 0)], is_closed=True)
    hatch.paths.add_polyline_path([(3, 23), (7, 23), (7, 27), (3, 27)], is_closed=True)
    hatch.set_seed_points([(1, 21), (2, 22)])
    hatch = msp.add_hatch(color=5)
    if doc.dxfversion >= "AC1018":
        hatch.set_gradient((255, 0, 0), (0, 0, 255), rotation=30, name="CYLINDER")
    path = hatch.paths.add_edge_path()
    path.add_arc((25, 25), radius=5, start_angle=180, end_angle=360, ccw=True)
    path.add_ellipse((25, 25), major_axis=(5, 0), ratio=0.5, start_angle=0, end_angle=180, ccw=True)
    hatch.set_seed_points([(25, 25), (26, 26)])


def main():
    for name, version in (("hatch_r2000.dxf", "R2000"), ("hatch_r2010.dxf", "R2010"),
                          ("hatch_r2013.dxf", "R2013")):
        doc = ezdxf.new(version, setup=False)
        fill(doc)
        path = os.path.join(HERE, name)
        doc.saveas(path)
        print(path, os.path.getsize(path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
