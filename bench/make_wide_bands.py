#!/usr/bin/python3
"""Writes a DXF drawing of wide dashed bands whose dashes the map's recording
shows, and their continuous twins, for bench/compare_wide_bands.sh.

    /usr/bin/python3 bench/make_wide_bands.py SHAPE N LAYER OUTPUT
        SHAPE diameter: one LWPOLYLINE of N half circles of radius 500
            zigzagging between x = 0 and x = 1000 one unit up each, of the
            constant width 1000 (the band reaches the arcs' centres);
            tilted: the same half circles of width 2 in a plane tilted out of
            the drawing's (extrusion 0, 0.6, 0.8); edgeon: in a plane seen
            edge on (extrusion 0, -1, 0: a thin strip along x); nearedge: in
            a plane tilted to a thousandth of edge on (extrusion 0.8, 0,
            0.0008: thin ellipses along y);
            rings: N closed LWPOLYLINEs of two half circles each about the
            origin, radius 300 + 0.01 i, of width 2, the pattern scaled to 3
            units ($LTSCALE 4);
            splines: N SPLINEs of degree 1 through three control points on
            one line, (x, 0), (x + 600, 5), (x + 1200, 10) with x = 0.013 i
            (no width: the straight splines of
            ../shared/findings/straight-dashed-splines.dxf with a middle
            point); lines: the same pieces as two LINEs each
        LAYER dashed: the layer's line type is DASHED (dash 0.5, gap 0.25);
            continuous: the layer draws CONTINUOUS

Plain group text without any library, so that any size writes quickly.
"""
import sys


def main():
    shape, count, layer, output = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    scale = 4 if shape == "rings" else 1
    with open(output, "w") as out:
        out.write("0\nSECTION\n2\nHEADER\n9\n$LTSCALE\n40\n%d\n0\nENDSEC\n" % scale)
        out.write("0\nSECTION\n2\nTABLES\n")
        out.write("0\nTABLE\n2\nLTYPE\n70\n2\n")
        out.write("0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid line\n72\n65\n73\n0\n40\n0.0\n")
        out.write("0\nLTYPE\n2\nDASHED\n70\n0\n3\n__ __\n72\n65\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n")
        out.write("0\nENDTAB\n")
        out.write("0\nTABLE\n2\nLAYER\n70\n1\n")
        out.write("0\nLAYER\n2\nROUTE\n70\n0\n62\n1\n6\n%s\n" % ("DASHED" if layer == "dashed" else "CONTINUOUS"))
        out.write("0\nENDTAB\n0\nENDSEC\n")
        out.write("0\nSECTION\n2\nENTITIES\n")
        lines = []
        if shape in ("splines", "lines"):
            for i in range(count):
                x = 0.013 * i
                points = [(x, 0), (x + 600, 5), (x + 1200, 10)]
                if shape == "splines":
                    lines.append("0\nSPLINE\n8\nROUTE\n70\n8\n71\n1\n72\n5\n73\n3\n74\n0\n"
                                 "40\n0\n40\n0\n40\n1\n40\n2\n40\n2\n" +
                                 "".join("10\n%r\n20\n%r\n30\n0\n" % p for p in points))
                else:
                    for a, b in zip(points, points[1:]):
                        lines.append("0\nLINE\n8\nROUTE\n10\n%r\n20\n%r\n30\n0\n11\n%r\n21\n%r\n31\n0\n" % (a + b))
                if len(lines) > 4096:
                    out.write("".join(lines))
                    lines = []
        elif shape == "rings":
            for i in range(count):
                r = "%.2f" % (300 + 0.01 * i)
                lines.append("0\nLWPOLYLINE\n8\nROUTE\n90\n2\n70\n1\n43\n2\n"
                             "10\n-%s\n20\n0\n42\n1\n10\n%s\n20\n0\n42\n1\n" % (r, r))
                if len(lines) > 4096:
                    out.write("".join(lines))
                    lines = []
        else:
            width = 1000 if shape == "diameter" else 2
            out.write("0\nLWPOLYLINE\n8\nROUTE\n90\n%d\n70\n0\n43\n%d\n" % (count, width))
            extrusion = {"tilted": (0, 0.6, 0.8), "edgeon": (0, -1, 0), "nearedge": (0.8, 0, 0.0008)}.get(shape)
            if extrusion:
                out.write("210\n%r\n220\n%r\n230\n%r\n" % extrusion)
            for i in range(count):
                lines.append("10\n%d\n20\n%d\n42\n%s\n" % (1000 * (i % 2), i, "1" if i % 2 == 0 else "-1"))
                if len(lines) > 65536:
                    out.write("".join(lines))
                    lines = []
        out.write("".join(lines))
        out.write("0\nENDSEC\n0\nEOF\n")


if __name__ == "__main__":
    main()
