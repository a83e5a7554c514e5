#!/usr/bin/env python3
"""Writes the tool-bar glyphs, the colour button's arrows (16 x 16, 24-bit BMP, olive background as the
transparent colour) and the four-way split cursor (UICRSIZE.cur) from the
pictures drawn below. Run it from this folder after changing a picture."""
import struct

PALETTE = {
    '.': (128, 128, 0),   # transparent (the bottom-left pixel)
    'k': (0, 0, 0), 'w': (255, 255, 255), 'g': (128, 128, 128), 's': (192, 192, 192),
    'y': (255, 255, 0), 'o': (192, 128, 0), 'b': (0, 0, 255), 'n': (0, 0, 128),
    'r': (255, 0, 0), 'm': (128, 0, 0), 'l': (0, 192, 0), 'c': (0, 160, 255),
}

GLYPHS = {
    'OPENDATA': [
        "................",
        "..........kkk...",
        ".........k...k.k",
        "..............kk",
        ".kkkk........kkk",
        "kyyyyk..........",
        "kyyyyykkkkkkk...",
        "kyyyyyyyyyyyk...",
        "kyyyykkkkkkkkkkk",
        "kyyykoooooooooko",
        "kyykoooooooook..",
        "kykoooooooook...",
        "kkoooooooook....",
        "kkkkkkkkkkk.....",
        "................",
        "................"],
    'SAVEDATA': [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".knkwwwwwwwwknk.",
        ".knkwwwwwwwwknk.",
        ".knkwwwwwwwwknk.",
        ".knkwwwwwwwwknk.",
        ".knnkkkkkkkknnk.",
        ".knnnnnnnnnnnnk.",
        ".knnkkkkkkkknnk.",
        ".knnkssskggknnk.",
        ".knnkssskggknnk.",
        ".knnkssskggknnk.",
        "..knkkkkkkkkknk.",
        "...kkkkkkkkkkkk.",
        "................",
        "................"],
    'GRAPHICS': [
        "................",
        ".k..............",
        ".k.........rr...",
        ".k........r..r..",
        ".k.......r....r.",
        ".k.bb...r.......",
        ".kb..b.r........",
        ".k....br........",
        ".k.....b........",
        ".k....r.b.....b.",
        ".k...r...b...b..",
        ".k.rr.....bbb...",
        ".k..............",
        ".kkkkkkkkkkkkkkk",
        "................",
        "................"],
    'CONTOURMAP': [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kccccccccccccck",
        ".kcclllllllllcck",
        ".kcllyyyyyyyllck",
        ".kclyyoooooyylck",
        ".kclyoorrrooylck",
        ".kclyormmmroylck",
        ".kclyoorrrooylck",
        ".kclyyoooooyylck",
        ".kcllyyyyyyyllck",
        ".kcclllllllllcck",
        ".kccccccccccccck",
        ".kkkkkkkkkkkkkkk",
        "................",
        "................"],
    'POINTSMAP': [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kwwwwwwwwwwwwk.",
        ".kwrrwwwwwwbbwk.",
        ".kwrrwwwwwwbbwk.",
        ".kwwwwwllwwwwwk.",
        ".kwwwwwllwwwwwk.",
        ".kwbbwwwwwwrrwk.",
        ".kwbbwwwwwwrrwk.",
        ".kwwwwwrrwwwwwk.",
        ".kwwwwwrrwwllwk.",
        ".kwllwwwwwwllwk.",
        ".kwllwwwwwwwwwk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................"],
    'SETTINGS': [
        "................",
        "......kkkk......",
        "..kk..kssk..kk..",
        "..kskkkssskksk..",
        "...ksssssssssk..",
        "...kssskkkssk...",
        ".kkksskk..kssskk",
        ".kssssk....kssk.",
        ".kssssk....kssk.",
        ".kkksskk..kssskk",
        "...kssskkkssk...",
        "...ksssssssssk..",
        "..kskkkssskksk..",
        "..kk..kssk..kk..",
        "......kkkk......",
        "................"],
    'EQUALSCALE': [
        "................",
        ".......k........",
        "......kkk.......",
        ".....k.k.k......",
        ".......k........",
        ".......k........",
        "..k....k....k...",
        ".k.....k.....k..",
        "kkkkkkkkkkkkkkk.",
        ".k.....k.....k..",
        "..k....k....k...",
        ".......k........",
        ".......k........",
        ".....k.k.k......",
        "......kkk.......",
        ".......k........"],
}


def write_bmp(name, rows):
    h, w = len(rows), len(rows[0])
    assert all(len(r) == w for r in rows), name
    stride = (w * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for ch in row:
            r, g, b = PALETTE[ch]
            line += bytes((b, g, r))
        line += b'\0' * (stride - len(line))
        pixels += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    with open(name + '.bmp', 'wb') as f:
        f.write(header + info + pixels)


def write_mono_cursor(path, black, white, hot, size=32):
    """A monochrome size x size .cur file: black pixels, white pixels, the
    rest transparent; hot is the hot spot."""
    xor, andm = bytearray(), bytearray()
    for y in reversed(range(size)):
        xb, ab = [0] * (size // 8), [0xFF] * (size // 8)
        for x in range(size):
            bit = 0x80 >> (x % 8)
            if (x, y) in black or (x, y) in white:
                ab[x // 8] &= ~bit & 0xFF
            if (x, y) in white:
                xb[x // 8] |= bit
        xor += bytes(xb)
        andm += bytes(ab)
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 1, 0, len(xor) + len(andm), 0, 0, 2, 0)
    colours = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + colours + xor + andm
    head = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', size, size, 2, 0, hot[0], hot[1], len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(head + entry + image)


def write_cursor():
    size, hot = 32, (10, 10)
    black = set()
    for i in range(1, 20):
        black.add((10, i))
        black.add((i, 10))
    for d in range(4):  # arrow heads
        for k in range(-d, d + 1):
            black.add((10 + k, 1 + d)); black.add((10 + k, 19 - d))
            black.add((1 + d, 10 + k)); black.add((19 - d, 10 + k))
    white = set()
    for (x, y) in black:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                p = (x + dx, y + dy)
                if p not in black and 0 <= p[0] < 21 and 0 <= p[1] < 21:
                    white.add(p)
    write_mono_cursor('UICRSIZE.cur', black, white, hot, size)


# The colour button's drop-down arrows (7 x 5): black, and gray when disabled.
ARROWS = {
    'CC_ARROW': [".......", ".kkkkk.", "..kkk..", "...k...", "......."],
    'CC_ARROW_DISABLED': [".......", ".ggggg.", "..ggg..", "...g...", "......."],
}


if __name__ == '__main__':
    for n, rows in list(GLYPHS.items()) + list(ARROWS.items()):
        write_bmp(n, rows)
    write_cursor()
