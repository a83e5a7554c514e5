#!/usr/bin/env python3
"""Writes the grid's selection cursors as monochrome 32 x 32 .cur files: a
black arrow with a white rim pointing right (GRDCRROW, selecting a row from
the fixed column), down (GRDCRCOL, selecting a column from the fixed row)
and down-right (GRDCRALL, selecting all cells from the corner and the
selection resizer). Run it from this folder."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'ui', 'res'))
from make_glyphs import write_mono_cursor  # noqa: E402  (the user-interface library's glyph script)

SIZE = 32


def arrow(direction):
    """Black pixels of a thick arrow 15 pixels long; the hot spot is its tip."""
    black = set()
    if direction == 'right':
        for x in range(2, 11):
            for y in range(14, 18):
                black.add((x, y))
        for d in range(8):
            for y in range(16 - 7 + d, 16 + 7 - d):
                black.add((10 + d, y))
        return black, (17, 15)
    if direction == 'down':
        return {(y, x) for (x, y) in arrow('right')[0]}, (15, 17)
    # down-right: a diagonal shaft and a triangular head
    for i in range(2, 13):
        for w in range(-1, 2):
            black.add((i + w, i))
    for y in range(8, 18):
        for x in range(17 - (y - 8), 18):
            black.add((x, y))
    for x in range(8, 18):
        black.add((x, 17))
    return black, (17, 17)


def write_cursor(name, direction):
    black, hot = arrow(direction)
    white = set()
    for (x, y) in black:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                p = (x + dx, y + dy)
                if p not in black and 0 <= p[0] < SIZE and 0 <= p[1] < SIZE:
                    white.add(p)
    write_mono_cursor(name + '.cur', black, white, hot, SIZE)


if __name__ == '__main__':
    write_cursor('GRDCRROW', 'right')
    write_cursor('GRDCRCOL', 'down')
    write_cursor('GRDCRALL', 'diagonal')
