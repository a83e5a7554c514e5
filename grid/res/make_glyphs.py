#!/usr/bin/env python3
"""Writes the grid's cell glyphs as 24-bit BMP files with an olive background
(the transparent colour: the bottom-left pixel): check boxes GRDCHK01-04
(20 x 20, rounded look) and GRDCHK05-08 (16 x 16, XP look), radio buttons
GRDRAD01-08 (16 x 16, the same two looks), node boxes XPNODEO (open, minus)
and XPNODEC (closed, plus) 9 x 9, leaves GRDLEAFOPEN and GRDLEAFCLOSE and
the column filter button GRDFILT (16 x 16). In each set of four: checked,
unchecked, checked disabled, unchecked disabled. Run it from this folder."""
import math
import struct

OLIVE = (128, 128, 0)


def write_bmp(name, pixels):
    h, w = len(pixels), len(pixels[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for (r, g, b) in row:
            line += bytes((b, g, r))
        line += b'\0' * (stride - len(line))
        data += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    with open(name + '.bmp', 'wb') as f:
        f.write(header + info + data)


def canvas(size):
    return [[OLIVE] * size for _ in range(size)]


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def check_mark(p, points, thickness, colour):
    # A tick along the points, drawn as short steps of the given thickness.
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        n = max(abs(x1 - x0), abs(y1 - y0)) * 4
        for i in range(n + 1):
            x, y = x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n
            for d in range(thickness):
                X, Y = int(round(x)), int(round(y)) + d
                if 0 <= Y < len(p) and 0 <= X < len(p):
                    p[Y][X] = colour


def check_box(size, checked, enabled, xp):
    p = canvas(size)
    frame = (28, 81, 128) if xp else (96, 96, 96)
    if not enabled:
        frame = (160, 160, 160)
    top, bottom = ((222, 222, 214), (255, 255, 255)) if xp else ((255, 255, 255), (236, 236, 236))
    if not enabled:
        top = bottom = (236, 236, 236)
    m = 2 if size == 20 else 1
    for y in range(m, size - m):
        for x in range(m, size - m):
            edge = x in (m, size - m - 1) or y in (m, size - m - 1)
            corner = (x in (m, size - m - 1)) and (y in (m, size - m - 1))
            if corner and not xp:
                continue  # the rounded look leaves its corners open
            p[y][x] = frame if edge else mix(top, bottom, (y - m) / (size - 2 * m))
    if checked:
        mark = (33, 161, 33) if xp else (0, 0, 0)
        if not enabled:
            mark = (160, 160, 160)
        if size == 20:
            check_mark(p, [(5, 9), (8, 12), (14, 6)], 3, mark)
        else:
            check_mark(p, [(4, 7), (6, 9), (11, 4)], 2, mark)
    return p


def radio(checked, enabled, xp):
    p = canvas(16)
    ring = (28, 81, 128) if xp else (96, 96, 96)
    if not enabled:
        ring = (160, 160, 160)
    inside = (255, 255, 255) if enabled else (236, 236, 236)
    dot = ((33, 161, 33) if xp else (0, 0, 0)) if enabled else (160, 160, 160)
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - 7.5, y - 7.5)
            if d <= 5.5:
                p[y][x] = inside
            if 5.5 < d <= 6.6:
                p[y][x] = ring
            if checked and d <= 2.6:
                p[y][x] = dot
    return p


def node_box(open_):
    p = canvas(9)
    for y in range(9):
        for x in range(9):
            edge = x in (0, 8) or y in (0, 8)
            if x in (0, 8) and y in (0, 8):
                continue  # open corners keep the transparent colour in the corner pixels
            p[y][x] = (128, 128, 128) if edge else mix((255, 255, 255), (214, 214, 206), y / 8)
    for x in range(2, 7):
        p[4][x] = (0, 0, 0)
    if not open_:
        for y in range(2, 7):
            p[y][4] = (0, 0, 0)
    return p


def leaf(open_):
    p = canvas(16)
    green, dark = (76, 170, 60), (30, 100, 30)
    for y in range(16):
        for x in range(16):
            # A leaf: an ellipse leaning to the upper right.
            u, v = (x - 8) * 0.7 + (y - 8) * 0.7, -(x - 8) * 0.7 + (y - 8) * 0.7
            if (u / 6.5) ** 2 + (v / 3.2) ** 2 <= 1:
                p[y][x] = green
    for i in range(3, 13):
        p[15 - i][i] = dark  # the vein
    if open_:
        for x in range(1, 6):
            p[13][x] = (0, 0, 0)  # a minus at the lower left: open
    else:
        for x in range(1, 6):
            p[13][x] = (0, 0, 0)
        for y in range(11, 16):
            p[y][3] = (0, 0, 0)  # a plus: closed
    return p


def filter_button():
    p = canvas(16)
    face, dark = (0, 0, 0), (64, 64, 64)
    # A funnel: a wide top narrowing to a stem.
    for y in range(3, 9):
        half = 6 - (y - 3)
        for x in range(8 - half - 1, 8 + half + 1):
            p[y][x] = face
    for y in range(9, 14):
        p[y][7] = dark
        p[y][8] = dark
    return p


def main():
    order = [(True, True), (False, True), (True, False), (False, False)]
    for i, (checked, enabled) in enumerate(order):
        write_bmp('GRDCHK%02d' % (i + 1), check_box(20, checked, enabled, False))
        write_bmp('GRDCHK%02d' % (i + 5), check_box(16, checked, enabled, True))
        write_bmp('GRDRAD%02d' % (i + 1), radio(checked, enabled, False))
        write_bmp('GRDRAD%02d' % (i + 5), radio(checked, enabled, True))
    write_bmp('XPNODEO', node_box(True))
    write_bmp('XPNODEC', node_box(False))
    write_bmp('GRDLEAFOPEN', leaf(True))
    write_bmp('GRDLEAFCLOSE', leaf(False))
    write_bmp('GRDFILT', filter_button())


if __name__ == '__main__':
    main()
