#!/usr/bin/python3
"""Writes a DXF drawing of one solid hatch, for hand measurements of fills
with cad_background_probe (load, export to a metafile, replay in a window).

    /usr/bin/python3 bench/make_hostile_hatch.py star K OUTPUT
        one polyline path of K edges winding like a star: vertex i at the
        angle 2 pi i s / K on a circle of radius 1,000 with s = K / 2 - 1,
        so that each edge crosses nearly every other one (308 KB at 10^4)
    /usr/bin/python3 bench/make_hostile_hatch.py pentagons N OUTPUT
    /usr/bin/python3 bench/make_hostile_hatch.py squares N OUTPUT
        N paths of five (four) sides on a square grid over 1,000 x 1,000

Plain group text without any library, so that any size writes quickly.
"""
import math
import sys


def head(out, paths):
    out.write("0\nSECTION\n2\nENTITIES\n")
    out.write("0\nHATCH\n5\n2F\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n")
    out.write("210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n%d\n" % paths)


def path(out, points):
    out.write("92\n3\n72\n0\n73\n1\n93\n%d\n" % len(points))
    out.write("".join("10\n%.4f\n20\n%.4f\n" % p for p in points))
    out.write("97\n0\n")


def tail(out):
    out.write("75\n0\n76\n1\n98\n0\n0\nENDSEC\n0\nEOF\n")


def main():
    kind, count, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(output, "w") as out:
        if kind == "star":
            step = count // 2 - 1
            while math.gcd(count, step) != 1:
                step -= 1
            head(out, 1)
            path(out, [(1000 * math.cos(2 * math.pi * i * step / count),
                        1000 * math.sin(2 * math.pi * i * step / count)) for i in range(count)])
        else:
            sides = 5 if kind == "pentagons" else 4
            side = max(1, math.ceil(math.sqrt(count)))
            cell = 1000.0 / side
            head(out, count)
            for i in range(count):
                cx, cy = (i % side + 0.5) * cell, (i // side + 0.5) * cell
                r = 0.4 * cell
                path(out, [(cx + r * math.cos(2 * math.pi * k / sides + math.pi / 4),
                            cy + r * math.sin(2 * math.pi * k / sides + math.pi / 4)) for k in range(sides)])
        tail(out)


if __name__ == "__main__":
    main()
