#!/usr/bin/env python3
"""Writes a survey data file over a uniform half-space: straight east-west
lines of stations under one long grounded wire, each row's field the voltage
per unit current of a 10 m receiver dipole at direct current, rounded to six
significant digits (so the computed resistivities scatter by a few parts in
a million around the half-space's value).

  make_halfspace_survey.py STATIONS LINES OUT [RHO]

51 stations on 3 lines and 20000 stations on 141 lines are the two surveys
the map views are tried on by hand."""
import math
import sys


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    stations, lines, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rho = float(sys.argv[4]) if len(sys.argv) > 4 else 37.0
    ax, bx = -20000.0, 20000.0  # the source wire, far beyond the stations
    rows = []
    for line in range(lines):
        # Stations spread as evenly as they go over the lines.
        count = stations // lines + (1 if line < stations % lines else 0)
        y = 200.0 + 50.0 * line
        for s in range(count):
            x = -1000.0 + 2000.0 * s / max(1, count - 1)
            mx, nx = x - 5.0, x + 5.0

            def r(ex, px):
                return math.hypot(px - ex, y)

            v = rho / (2 * math.pi) * (1 / r(ax, mx) - 1 / r(bx, mx) - 1 / r(ax, nx) + 1 / r(bx, nx))
            rows.append(f"{line + 1} {s + 1} {x:.3f} {y:.3f} {abs(v):.5e}")
    with open(out, "w", newline="\r\n") as f:
        f.write("Line Station East North Field\n")
        f.write(f"AB= {ax:g} 0 {bx:g} 0 0.0001\n")
        f.write("MN= -5 0 5 0\n")
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
