#!/usr/bin/python3
"""Writes a DXF drawing of a profile far flatter than long drawn with dashed
LINEs, for measuring what the map's background costs on it.

    /usr/bin/python3 bench/make_flat_profile.py LINES LTSCALE OUTPUT

The profile runs 5,000 units along x and 0.1 across (a 5 km line of a
survey with its heights in metres over a few centimetres), a wave of 100
crests drawn with LINES lines on the line type DASHED (1.27 dash, 0.254 gap) at $LTSCALE
LTSCALE: at 10 a pattern spans some six pixels of the map's window at zoom
1. Plain group text without any library, so that any size writes quickly.
"""
import math
import sys


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    lines = int(sys.argv[1])
    scale = float(sys.argv[2])
    out = ["0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "9", "$LTSCALE", "40", repr(scale),
           "0", "ENDSEC", "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LTYPE", "70", "1",
           "0", "LTYPE", "2", "DASHED", "70", "0", "3", "dashed", "72", "65", "73", "2", "40", "1.524",
           "49", "1.27", "49", "-0.254", "0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"]
    step = 5000.0 / lines
    def height(k):
        return 0.05 + 0.05 * math.sin(2 * math.pi * 100 * k / lines)

    for k in range(lines):
        out += ["0", "LINE", "8", "0", "6", "DASHED", "10", repr(k * step), "20", repr(height(k)),
                "11", repr((k + 1) * step), "21", repr(height(k + 1))]
    out += ["0", "ENDSEC", "0", "EOF"]
    with open(sys.argv[3], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
