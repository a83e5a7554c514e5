#!/usr/bin/python3
"""Writes a DXF drawing of one wide dashed LWPOLYLINE of many straight
segments on one row, for measuring what a zoomed view of it costs.

    /usr/bin/python3 bench/make_wide_dashed_lwpoly.py VERTICES OUTPUT

The vertices lie 0.001 units apart along x from the origin; the polyline is
0.5 units wide, its line type DASH2 (0.6 dash, 0.4 gap) at the entity's
line-type scale 0.0003: some three patterns a segment.
"""
import sys

import ezdxf


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    count = int(sys.argv[1])
    doc = ezdxf.new("R2000")
    doc.linetypes.add("DASH2", pattern=[1.0, 0.6, -0.4], description="dash 0.6 gap 0.4")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0.001 * i, 0.0) for i in range(count)],
                       dxfattribs={"linetype": "DASH2", "ltscale": 0.0003, "const_width": 0.5})
    doc.saveas(sys.argv[2])


if __name__ == "__main__":
    main()
