#!/usr/bin/env python3
# Draws the editors' up and down arrow glyphs (16 x 16, black on a white key
# colour; the bottom-left pixel is the transparent colour of a button glyph).
import struct

def write_bmp(path, rows):
    width, height = len(rows[0]), len(rows)
    row = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for ch in rows[y]:
            line += bytes((0, 0, 0)) if ch == "X" else bytes((255, 255, 255))
        data += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)

up = ["." * 16] * 4 + [
    ".......XX.......",
    "......XXXX......",
    ".....XXXXXX.....",
    "....XXXXXXXX....",
    "...XXXXXXXXXX...",
    "..XXXXXXXXXXXX..",
] + ["." * 16] * 6
write_bmp("PlotArrowUp.bmp", up)
write_bmp("PlotArrowDown.bmp", list(reversed(up)))
