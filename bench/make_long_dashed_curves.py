#!/usr/bin/python3
"""Writes DXF drawings of long curves, dashed and continuous, for measuring
what a paint of a zoomed view of them costs against their recording's play
(cad_background_probe FILE window ZOOM, bench/compare_zoomed_dashes.sh).

    /usr/bin/python3 bench/make_long_dashed_curves.py KIND N OUTPUT
        spline: an open (unclamped) cubic B-spline of N control points
            meandering over a square (rows of sqrt(N) points one unit
            apart, three units between rows, walked to and fro), on
            DASHED (0.5, -0.25) at $LTSCALE 0.1
        spline-solid: the same on CONTINUOUS
        arcs: an LWPOLYLINE of N vertices in a zigzag one unit a step, the
            bulges +0.5 and -0.7 in turn, on DASHED
        wide-bulge: a wide (0.5) dashed LWPOLYLINE of N vertices one unit
            apart along x whose first bulge is 1e300 (a turn all but whole
            about a centre some 10^15 units away), the others straight
        arc-angles: ARCs of radius 1 on DASHED with end angles past a turn
            (450, 1e10, 1e300 degrees) beside their true twins (90, 280,
            the end taken modulo 360), N columns apart
"""
import math
import sys

import ezdxf


def new_doc():
    doc = ezdxf.new("R2000")
    doc.linetypes.add("DASHED", pattern=[0.75, 0.5, -0.25], description="__ __")
    doc.header["$LTSCALE"] = 0.1
    return doc


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    kind, count, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    doc = new_doc()
    msp = doc.modelspace()
    if kind in ("spline", "spline-solid"):
        row = max(2, math.isqrt(count))
        points = []
        for i in range(count):
            r, k = divmod(i, row)
            points.append((float(k if r % 2 == 0 else row - 1 - k), 3.0 * r + math.sin(i * 0.7)))
        msp.add_open_spline(points, degree=3,
                            dxfattribs={"linetype": "DASHED" if kind == "spline" else "CONTINUOUS"})
    elif kind == "arcs":
        msp.add_lwpolyline([(i, i % 2, 0, 0, 0.5 if i % 2 == 0 else -0.7) for i in range(count)],
                           format="xyseb", dxfattribs={"linetype": "DASHED"})
    elif kind == "wide-bulge":
        msp.add_lwpolyline([(i, 0, 0.5, 0.5, 1e300 if i == 0 else 0) for i in range(count)],
                           format="xyseb", dxfattribs={"linetype": "DASHED"})
    elif kind == "arc-angles":
        for k, (end, twin) in enumerate([(450, 90), (1e10, 1e10 % 360), (1e300, 1e300 % 360)]):
            msp.add_arc((3 * k * count, 0), 1, 0, end, dxfattribs={"linetype": "DASHED"})
            msp.add_arc((3 * k * count, 3), 1, 0, twin, dxfattribs={"linetype": "DASHED"})
    else:
        sys.exit(__doc__)
    doc.saveas(output)


if __name__ == "__main__":
    main()
