#!/usr/bin/python3
"""Writes a DXF drawing of one LWPOLYLINE on a DASHED layer (0.5, -0.25), for
hand measurements of bulge arcs with cad_background_probe and
bench/compare_bulged_polyline.sh.

    /usr/bin/python3 bench/make_bulged_polyline.py LAYOUT N BULGES OUTPUT
        LAYOUT zigzag: vertex i at (i, i mod 2), one long band (each chord
            1.41); meander: rows of sqrt(N) such vertices three units apart,
            walked to and fro, a square drawing
        BULGES arcs: the bulges +0.5 and -0.7 in turn; none: all 0

Plain group text without any library, so that any size writes quickly.
"""
import math
import sys


def main():
    layout, count, bulges, output = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    row = max(2, math.isqrt(count)) if layout == "meander" else count
    with open(output, "w") as out:
        out.write("0\nSECTION\n2\nTABLES\n")
        out.write("0\nTABLE\n2\nLTYPE\n70\n1\n")
        out.write("0\nLTYPE\n2\nDASHED\n70\n0\n3\n__ __\n72\n65\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n")
        out.write("0\nENDTAB\n")
        out.write("0\nTABLE\n2\nLAYER\n70\n1\n")
        out.write("0\nLAYER\n2\nROUTE\n70\n0\n62\n1\n6\nDASHED\n")
        out.write("0\nENDTAB\n0\nENDSEC\n")
        out.write("0\nSECTION\n2\nENTITIES\n")
        out.write("0\nLWPOLYLINE\n5\n2F\n8\nROUTE\n90\n%d\n70\n0\n" % count)
        lines = []
        for i in range(count):
            r, k = divmod(i, row)
            x = k if r % 2 == 0 else row - 1 - k
            y = 3 * r + (i % 2)
            lines.append("10\n%d\n20\n%d\n" % (x, y))
            if bulges == "arcs":
                lines.append("42\n%s\n" % ("0.5" if i % 2 == 0 else "-0.7"))
            if len(lines) > 65536:
                out.write("".join(lines))
                lines = []
        out.write("".join(lines))
        out.write("0\nENDSEC\n0\nEOF\n")


if __name__ == "__main__":
    main()
