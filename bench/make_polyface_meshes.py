#!/usr/bin/python3
"""Writes a DXF drawing of meshes on a line type of 64 elements, or their
continuous twins, as ../shared/findings/polyface-64-element-pattern.dxf
lays them out, for cad_background_probe.

    /usr/bin/python3 bench/make_polyface_meshes.py KIND N LAYER OUTPUT [LTSCALE]
        KIND polyface: N POLYLINE polyface meshes of a 3 x 3 grid of
            vertices 8 units apart and four faces, two edges of each
            invisible; polygon: N 3 x 3 polygon meshes of the same vertices
            (12 edges each); both 45 units apart in rows of the square root of N
            (20 at 400, as the finding)
        LAYER dashed: the layer's line type is DASHY (64 elements, dash 0.02,
            gap 0.01: 0.96 units); continuous: the layer draws CONTINUOUS
        LTSCALE the drawing's $LTSCALE (1; at 4, 4,000 meshes' dashes show
            in the map's recording, as the finding's do at 1)

Plain group text without any library, so that any size writes quickly.
"""
import math
import sys

FACES = ((1, -2, 5, -4), (2, -3, 6, -5), (4, -5, 8, -7), (5, -6, 9, -8))


def mesh(kind, x0, y0):
    out = ["0\nPOLYLINE\n8\nL\n66\n1\n10\n0\n20\n0\n30\n0\n"]
    if kind == "polyface":
        out.append("70\n64\n71\n9\n72\n4\n")
        flags = 192
    else:
        out.append("70\n16\n71\n3\n72\n3\n")
        flags = 64
    for row in range(3):
        for col in range(3):
            out.append("0\nVERTEX\n8\nL\n10\n%d\n20\n%d\n30\n0\n70\n%d\n" % (x0 + 8 * col, y0 + 8 * row, flags))
    if kind == "polyface":
        for face in FACES:
            out.append("0\nVERTEX\n8\nL\n10\n0\n20\n0\n30\n0\n70\n128\n" +
                       "".join("%d\n%d\n" % (71 + k, v) for k, v in enumerate(face)))
    out.append("0\nSEQEND\n8\nL\n")
    return "".join(out)


def main():
    kind, count, layer, output = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    scale = float(sys.argv[5]) if len(sys.argv) > 5 else 1.0
    with open(output, "w") as out:
        out.write("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$LTSCALE\n40\n%r\n0\nENDSEC\n" % scale)
        out.write("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n2\n")
        out.write("0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid\n72\n65\n73\n0\n40\n0.0\n")
        out.write("0\nLTYPE\n2\nDASHY\n70\n0\n3\ny\n72\n65\n73\n64\n40\n0.96\n" +
                  "49\n0.02\n74\n0\n49\n-0.01\n74\n0\n" * 32)
        out.write("0\nENDTAB\n0\nTABLE\n2\nLAYER\n70\n1\n")
        out.write("0\nLAYER\n2\nL\n70\n0\n62\n3\n6\n%s\n" % ("DASHY" if layer == "dashed" else "CONTINUOUS"))
        out.write("0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n")
        row = max(1, math.ceil(math.sqrt(count)))
        for i in range(count):
            out.write(mesh(kind, 45 * (i % row), 45 * (i // row)))
        out.write("0\nENDSEC\n0\nEOF\n")


if __name__ == "__main__":
    main()
