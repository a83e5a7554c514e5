#!/usr/bin/env python3
# Draws the navigator's button glyphs: each bitmap holds two 10 x 10 images
# side by side, normal and disabled, on a magenta key colour (the bottom-left
# pixel is the transparent colour of a button glyph).
import struct

KEY = (255, 0, 255)
INK = (0, 0, 0)
GREY = (128, 128, 128)
LIGHT = (255, 255, 255)

SHAPES = {
    "First": [
        "..........", ".X.....X..", ".X....XX..", ".X...XXX..", ".X..XXXX..",
        ".X...XXX..", ".X....XX..", ".X.....X..", "..........", ".........."],
    "Prior": [
        "..........", "......X...", ".....XX...", "....XXX...", "...XXXX...",
        "....XXX...", ".....XX...", "......X...", "..........", ".........."],
    "Next": [
        "..........", "...X......", "...XX.....", "...XXX....", "...XXXX...",
        "...XXX....", "...XX.....", "...X......", "..........", ".........."],
    "Last": [
        "..........", "..X.....X.", "..XX....X.", "..XXX...X.", "..XXXX..X.",
        "..XXX...X.", "..XX....X.", "..X.....X.", "..........", ".........."],
    "Insert": [
        "..........", "....XX....", "....XX....", "....XX....", ".XXXXXXXX.",
        ".XXXXXXXX.", "....XX....", "....XX....", "....XX....", ".........."],
    "Delete": [
        "..........", "..........", "..........", "..........", ".XXXXXXXX.",
        ".XXXXXXXX.", "..........", "..........", "..........", ".........."],
    "Edit": [
        "..........", "......XX..", ".....X.XX.", "....X.XX..", "...X.XX...",
        "..X.XX....", ".XXXX.....", ".XXX......", "..........", ".........."],
    "Post": [
        "..........", "........X.", ".......XX.", "......XX..", ".X...XX...",
        ".XX.XX....", "..XXX.....", "...X......", "..........", ".........."],
    "Cancel": [
        "..........", ".XX....XX.", "..XX..XX..", "...XXXX...", "....XX....",
        "...XXXX...", "..XX..XX..", ".XX....XX.", "..........", ".........."],
}


def write_bmp(path, width, height, pixel):
    row = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += bytes(row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


for name, rows in SHAPES.items():
    def pixel(x, y, rows=rows):
        if x < 10:
            return INK if rows[y][x] == "X" else KEY
        x -= 10
        # Disabled: grey ink with a white shade one pixel down and right.
        if rows[y][x] == "X":
            return GREY
        if x > 0 and y > 0 and rows[y - 1][x - 1] == "X":
            return LIGHT
        return KEY
    write_bmp("PlotNav_%s.bmp" % name, 20, 10, pixel)
