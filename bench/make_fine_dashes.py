#!/usr/bin/python3
"""Writes a DXF drawing of one LWPOLYLINE (or of circles or splines) whose
dashes are finer than a pixel when it is drawn whole, for hand measurements
with cad_background_probe and bench/compare_fine_dashes.sh.

    /usr/bin/python3 bench/make_fine_dashes.py SHAPE N LAYER OUTPUT [STEP] [WIDTH]
        SHAPE arcs: N vertices zigzagging between x = 0 and x = 1000, STEP
            units up each (default 1), with the bulges +1 and -1 in turn (each arc a half
            circle as wide as the drawing); chords: the same vertices between
            x = 0 and x = 700 without bulges (straight chords of 700 units);
            circles: N CIRCLE entities of radius 500, their centres STEP
            apart along x (a drawing N * STEP + 1000 units wide); splines: N
            cubic SPLINE entities 1000 units wide (control points (0, 0),
            (250, 1000), (750, -1000), (1000, 0)), the i-th moved STEP times
            (i mod 100, i div 100): STEP 0.01 packs them into a drawing as
            tall as wide, where the map's metafile shows their dashes (with N
            1000 the drawing of tests/data/cad/dashed_splines_1000.dxf)
        LAYER dashed: the layer's line type is DASHED (dash 0.5, gap 0.25);
            continuous: the same line type is in the file, the layer draws
            CONTINUOUS
    With STEP 1 the drawing is N units tall: its dashes are finer than a
    pixel at 1000 pixels and at the map's size alike. A small STEP packs the
    same segments into a drawing about as tall as it is wide, where the map's
    metafile (some 33,000 pixels along the longer side) shows the dashes.
    WIDTH (default 0) gives the polyline that constant width (group 43): a
    band drawn filled along the curve.

Plain group text without any library, so that any size writes quickly.
"""
import sys


def number(v):
    """A coordinate as group text: an integer without its point."""
    v = round(v, 6)
    return "%d" % v if v == int(v) else repr(v)


def spline(i, step):
    """The i-th cubic spline, moved step times (i mod 100, i div 100)."""
    x, y = (i % 100) * step, (i // 100) * step
    text = ["0\nSPLINE\n8\nROUTE\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n",
            "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"]
    for cx, cy in ((0, 0), (250, 1000), (750, -1000), (1000, 0)):
        text.append("10\n%s\n20\n%s\n30\n0\n" % (number(x + cx), number(y + cy)))
    return "".join(text)


def vertex(i, step, width, bulged):
    """The i-th vertex of the zigzag, its bulge +1 or -1 in turn when bulged."""
    text = "10\n%d\n20\n%s\n" % (width * (i % 2), number(i * step))
    return text + ("42\n%s\n" % ("1" if i % 2 == 0 else "-1") if bulged else "")


def write_in_chunks(out, texts):
    """Writes the texts 65,536 at a time: any size writes quickly."""
    chunk = []
    for text in texts:
        chunk.append(text)
        if len(chunk) > 65536:
            out.write("".join(chunk))
            chunk = []
    out.write("".join(chunk))


def main():
    shape, count, layer, output = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    step = float(sys.argv[5]) if len(sys.argv) > 5 else 1.0
    band = float(sys.argv[6]) if len(sys.argv) > 6 else 0.0
    width = 1000 if shape == "arcs" else 700
    with open(output, "w") as out:
        out.write("0\nSECTION\n2\nTABLES\n")
        out.write("0\nTABLE\n2\nLTYPE\n70\n2\n")
        out.write("0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid line\n72\n65\n73\n0\n40\n0.0\n")
        out.write("0\nLTYPE\n2\nDASHED\n70\n0\n3\n__ __\n72\n65\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n")
        out.write("0\nENDTAB\n")
        out.write("0\nTABLE\n2\nLAYER\n70\n1\n")
        out.write("0\nLAYER\n2\nROUTE\n70\n0\n62\n1\n6\n%s\n" % ("DASHED" if layer == "dashed" else "CONTINUOUS"))
        out.write("0\nENDTAB\n0\nENDSEC\n")
        out.write("0\nSECTION\n2\nENTITIES\n")
        if shape == "splines":
            texts = (spline(i, step) for i in range(count))
        elif shape == "circles":
            texts = ("0\nCIRCLE\n8\nROUTE\n10\n%s\n20\n0\n40\n500\n" % number(i * step) for i in range(count))
        else:
            out.write("0\nLWPOLYLINE\n5\n2F\n8\nROUTE\n90\n%d\n70\n0\n" % count)
            if band:
                out.write("43\n%r\n" % band)
            texts = (vertex(i, step, width, shape == "arcs") for i in range(count))
        write_in_chunks(out, texts)
        out.write("0\nENDSEC\n0\nEOF\n")


if __name__ == "__main__":
    main()
