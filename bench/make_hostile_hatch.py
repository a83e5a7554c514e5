#!/usr/bin/python3
"""Writes a DXF drawing of one solid or gradient hatch, for hand measurements
of fills with cad_background_probe (load, export to a metafile, replay in a
window).

    /usr/bin/python3 bench/make_hostile_hatch.py star K OUTPUT
        one polyline path of K edges winding like a star: vertex i at the
        angle 2 pi i s / K on a circle of radius 1,000 with s = K / 2 - 1,
        so that each edge crosses nearly every other one (249 KB at 10^4)
    /usr/bin/python3 bench/make_hostile_hatch.py gradient-star K OUTPUT
        the same star filled with a cylinder gradient from red to yellow
    /usr/bin/python3 bench/make_hostile_hatch.py star-squares K OUTPUT
        the star and eight squares in one solid hatch: four inside the star
        (holes) and four overlapping its rim
    /usr/bin/python3 bench/make_hostile_hatch.py pentagons N OUTPUT
    /usr/bin/python3 bench/make_hostile_hatch.py squares N OUTPUT
        N paths of five (four) sides on a square grid over 1,000 x 1,000
    /usr/bin/python3 bench/make_hostile_hatch.py stars N OUTPUT [EDGES]
    /usr/bin/python3 bench/make_hostile_hatch.py gradient-stars N OUTPUT [EDGES]
        one solid (gradient) hatch of N paths, each a star of EDGES (15)
        self-crossing edges of radius 1,000 to 1,100, all over the same spot,
        each turned a little against the one before (405 KB at 1,000); each
        vertex lies the largest number of points under EDGES / 2 further on
        that has no divisor in common with EDGES (7 of 15, 31 of 64)
    /usr/bin/python3 bench/make_hostile_hatch.py stars-apart N OUTPUT [EDGES]
    /usr/bin/python3 bench/make_hostile_hatch.py gradient-stars-apart N OUTPUT [EDGES]
        the same N stars side by side on a square grid
    /usr/bin/python3 bench/make_hostile_hatch.py dense-patterns N OUTPUT
        N pattern hatches side by side, each a 10 x 10 square filled with one
        family of 97,000 dashed lines (dash 0.1, gap 0.15), closer than a
        pixel at any size the drawing is shown (4.8 KB at 16)
    /usr/bin/python3 bench/make_hostile_hatch.py solid-squares N OUTPUT
        the same N squares as solid hatches

Plain group text without any library, so that any size writes quickly.
"""
import math
import sys


def head(out, paths):
    out.write("0\nSECTION\n2\nENTITIES\n")
    out.write("0\nHATCH\n5\n2F\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n")
    out.write("210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n%d\n" % paths)


def star(count):
    step = count // 2 - 1
    while math.gcd(count, step) != 1:
        step -= 1
    return [(1000 * math.cos(2 * math.pi * i * step / count),
             1000 * math.sin(2 * math.pi * i * step / count)) for i in range(count)]


def small_star(k, count, cx=0.0, cy=0.0, edges=15):
    """Star k of count: each vertex step points further on (7 of 15)."""
    step = (edges - 1) // 2
    while step > 1 and math.gcd(edges, step) != 1:
        step -= 1
    r = 1000 * (1 + 0.1 * k / max(1, count))
    turn = 2 * math.pi * k / (edges * max(1, count)) + 0.37 * k
    return [(cx + r * math.cos(2 * math.pi * i * step / edges + turn),
             cy + r * math.sin(2 * math.pi * i * step / edges + turn)) for i in range(edges)]


def dense_pattern(out, i, side, solid=False):
    """A pattern hatch over a 10 x 10 square, lines 10 / 97,000 apart (or
    the square solid)."""
    x, y = 12.0 * (i % side), 12.0 * (i // side)
    out.write("0\nHATCH\n5\n%X\n8\n0\n62\n5\n10\n0\n20\n0\n30\n0\n" % (0x100 + i))
    out.write("210\n0\n220\n0\n230\n1\n2\n%s\n70\n%d\n71\n0\n91\n1\n" % (("SOLID", 1) if solid else ("DENSE", 0)))
    path(out, [(x, y), (x + 10, y), (x + 10, y + 10), (x, y + 10)])
    if solid:
        out.write("75\n0\n76\n1\n98\n0\n")
        return
    out.write("75\n0\n76\n0\n52\n0\n41\n1\n77\n0\n78\n1\n")
    out.write("53\n0\n43\n0\n44\n0\n45\n0\n46\n%.10f\n79\n2\n49\n0.1\n49\n-0.15\n" % (10 / 97000))
    out.write("98\n0\n")


def square(cx, cy, r):
    return [(cx - r, cy - r), (cx + r, cy - r), (cx + r, cy + r), (cx - r, cy + r)]


def path(out, points):
    out.write("92\n3\n72\n0\n73\n1\n93\n%d\n" % len(points))
    out.write("".join("10\n%.4f\n20\n%.4f\n" % p for p in points))
    out.write("97\n0\n")


def tail(out, gradient=False):
    out.write("75\n0\n76\n1\n98\n0\n")
    if gradient:
        # Red to yellow, a cylinder across the star.
        out.write("450\n1\n451\n0\n452\n0\n453\n2\n460\n0\n461\n0\n"
                  "463\n0\n421\n16711680\n463\n1\n421\n16776960\n470\nCYLINDER\n")
    out.write("0\nENDSEC\n0\nEOF\n")


def main():
    kind, count, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    edges = int(sys.argv[4]) if len(sys.argv) > 4 else 15
    with open(output, "w") as out:
        if kind in ("star", "gradient-star"):
            gradient = kind == "gradient-star"
            head(out, 1)
            path(out, star(count))
            tail(out, gradient)
        elif kind == "star-squares":
            squares = [square(x, y, 80) for x, y in ((-300, 0), (300, 0), (0, -300), (0, 300))]
            squares += [square(x, y, 150) for x, y in ((-1000, 0), (1000, 0), (0, -1000), (0, 1000))]
            head(out, 1 + len(squares))
            path(out, star(count))
            for s in squares:
                path(out, s)
            tail(out)
        elif kind in ("stars", "gradient-stars", "stars-apart", "gradient-stars-apart"):
            side = max(1, math.ceil(math.sqrt(count)))
            apart = kind.endswith("-apart")
            head(out, count)
            for k in range(count):
                cx, cy = (2500.0 * (k % side), 2500.0 * (k // side)) if apart else (0.0, 0.0)
                path(out, small_star(k, count, cx, cy, edges))
            tail(out, kind.startswith("gradient"))
        elif kind in ("dense-patterns", "solid-squares"):
            side = max(1, math.ceil(math.sqrt(count)))
            out.write("0\nSECTION\n2\nENTITIES\n")
            for i in range(count):
                dense_pattern(out, i, side, kind == "solid-squares")
            out.write("0\nENDSEC\n0\nEOF\n")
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
