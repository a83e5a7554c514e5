#!/usr/bin/env python3
"""Writes the grid's panning pictures: the cursors PAN8000 (at rest) to PAN8008
(8001 down, 8002 left, 8003 right, 8004 up, 8005 up-right, 8006 up-left,
8007 down-right, 8008 down-left) as 32 x 32 cursor files holding a PNG, hot
spot in the middle, and the origin marks INTLI1 (both directions), INTLI2
(horizontal) and INTLI3 (vertical) as 32 x 32 24-bit BMP files on an olive
background (the transparent colour: the top-left pixel). Run it from this folder."""
import math
import struct
import zlib

from make_glyphs import write_bmp

OLIVE = (128, 128, 0)
SIZE = 32


def png(pixels):
    h, w = len(pixels), len(pixels[0])
    raw = b''.join(b'\0' + b''.join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def write_cur(name, pixels, hot):
    data = png(pixels)
    header = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, hot[0], hot[1], len(data), 6 + 16)
    with open(name + '.cur', 'wb') as f:
        f.write(header + entry + data)


def arrow(p, cx, cy, dx, dy, colour, outline=None):
    """A filled triangle pointing (dx, dy) from near the centre."""
    length, half = 7, 5
    tip = (cx + dx * (6 + length), cy + dy * (6 + length))
    base = (cx + dx * 6, cy + dy * 6)
    nx, ny = -dy, dx
    n = math.hypot(nx, ny) or 1
    nx, ny = nx / n, ny / n
    a = (base[0] + nx * half, base[1] + ny * half)
    b = (base[0] - nx * half, base[1] - ny * half)
    for y in range(SIZE):
        for x in range(SIZE):
            if inside((x + 0.5, y + 0.5), tip, a, b):
                p[y][x] = colour


def inside(q, a, b, c):
    def side(p1, p2, p3):
        return (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1])
    d1, d2, d3 = side(q, a, b), side(q, b, c), side(q, c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def dot(p, cx, cy, r, colour):
    for y in range(SIZE):
        for x in range(SIZE):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                p[y][x] = colour


def cursor(directions):
    p = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    c = SIZE / 2
    dot(p, c, c, 4, (255, 255, 255, 255))
    dot(p, c, c, 3, (0, 0, 0, 255))
    for dx, dy in directions:
        arrow(p, c, c, dx, dy, (0, 0, 0, 255))
    return p


def mark(directions):
    p = [[OLIVE] * SIZE for _ in range(SIZE)]
    c = SIZE / 2
    dot(p, c, c, 15, (255, 255, 255))
    dot(p, c, c, 3, (0, 0, 0))
    for dx, dy in directions:
        arrow(p, c, c, dx, dy, (0, 0, 0))
    return p


ALL = [(0, -1), (0, 1), (-1, 0), (1, 0)]
CURSORS = {
    8000: ALL,
    8001: [(0, 1)], 8002: [(-1, 0)], 8003: [(1, 0)], 8004: [(0, -1)],
    8005: [(1, -1)], 8006: [(-1, -1)], 8007: [(1, 1)], 8008: [(-1, 1)],
}
for ident, dirs in CURSORS.items():
    write_cur('PAN%d' % ident, cursor(dirs), (SIZE // 2, SIZE // 2))
write_bmp('INTLI1', mark(ALL))
write_bmp('INTLI2', mark([(-1, 0), (1, 0)]))
write_bmp('INTLI3', mark([(0, -1), (0, 1)]))
