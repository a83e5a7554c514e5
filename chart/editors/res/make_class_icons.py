#!/usr/bin/env python3
# Draws the 16 x 16 gallery icons of the series and tool classes (white is
# the transparent key colour, as in the engine's own six series icons).
# Run in this folder; add a class here when it is registered, and its name
# to the icon list in ../CMakeLists.txt.
import struct

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GREY = (128, 128, 128)
SILVER = (192, 192, 192)
RED = (220, 0, 0)
GREEN = (0, 150, 0)
BLUE = (0, 0, 220)
NAVY = (0, 0, 128)
YELLOW = (240, 200, 0)
TEAL = (0, 128, 128)


class Icon:
    def __init__(self):
        self.px = [[WHITE] * 16 for _ in range(16)]

    def dot(self, x, y, c):
        if 0 <= x < 16 and 0 <= y < 16:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # filled, inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, c)
            self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, c)
            self.dot(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def poly(self, pts, c):
        for (a, b) in zip(pts, pts[1:]):
            self.line(a[0], a[1], b[0], b[1], c)

    def save(self, name):
        data = bytearray()
        for y in range(15, -1, -1):
            for (r, g, b) in self.px[y]:
                data += bytes((b, g, r))
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(name + ".bmp", "wb") as f:
            f.write(header + info + data)


def axes(i):
    i.line(1, 1, 1, 14, GREY)
    i.line(1, 14, 14, 14, GREY)


def icon(name):
    def wrap(fn):
        i = Icon()
        fn(i)
        i.save(name)
        return fn
    return wrap


# --- series -----------------------------------------------------------------------------------

@icon("THorizBarSeries")
def _(i):
    for y0, x1, c in ((2, 8, GREEN), (6, 14, GREEN), (10, 11, GREEN)):
        i.rect(1, y0, x1, y0 + 2, c)


@icon("THorizLineSeries")
def _(i):
    i.poly([(3, 15), (5, 12), (9, 10), (7, 7), (11, 4), (13, 1)], RED)
    i.poly([(4, 15), (6, 12), (10, 10), (8, 7), (12, 4), (14, 1)], RED)


@icon("THorizAreaSeries")
def _(i):
    edge = [3, 4, 6, 8, 9, 9, 8, 10, 12, 13, 12, 11, 12, 13, 14, 14]
    for y, x in enumerate(edge):
        i.line(1, y, x, y, BLUE)


@icon("TErrorBarSeries")
def _(i):
    for x, top, h in ((2, 8, 6), (7, 4, 10), (12, 6, 8)):
        i.rect(x, 14 - h + 1, x + 2, 14, GREEN)
        i.line(x + 1, top - 3, x + 1, 14 - h, BLACK)
        i.line(x, top - 3, x + 2, top - 3, BLACK)


@icon("TErrorSeries")
def _(i):
    for x, y in ((3, 10), (8, 6), (13, 8)):
        i.line(x, y - 4, x, y + 4, BLACK)
        i.line(x - 1, y - 4, x + 1, y - 4, BLACK)
        i.line(x - 1, y + 4, x + 1, y + 4, BLACK)
        i.rect(x - 1, y - 1, x + 1, y + 1, RED)


@icon("THighLowSeries")
def _(i):
    high = [(1, 6), (5, 3), (9, 5), (14, 1)]
    low = [(1, 12), (5, 10), (9, 13), (14, 9)]
    i.poly(high, RED)
    i.poly(low, BLUE)
    for x in (1, 5, 9, 14):
        hy = dict(high)[x]
        ly = dict(low)[x]
        i.line(x, hy + 1, x, ly - 1, SILVER)


# --- tools ------------------------------------------------------------------------------------

@icon("TCursorTool")
def _(i):
    axes(i)
    i.line(8, 0, 8, 13, RED)
    i.line(2, 6, 15, 6, RED)


@icon("TDragMarksTool")
def _(i):
    i.frame(2, 2, 10, 7, BLACK)
    i.rect(3, 3, 9, 6, YELLOW)
    i.line(6, 8, 6, 14, GREY)
    i.poly([(11, 9), (15, 9), (13, 7)], BLACK)
    i.poly([(11, 9), (13, 11), (15, 9)], BLACK)


@icon("TAxisArrowTool")
def _(i):
    i.line(2, 1, 2, 15, BLACK)
    for d in range(4):
        i.line(2 - d, 1 + d, 2 + d, 1 + d, BLUE)
        i.line(2 - d, 14 - d, 2 + d, 14 - d, BLUE)
    i.line(6, 14, 15, 14, GREY)


@icon("TDrawLineTool")
def _(i):
    axes(i)
    i.line(3, 12, 14, 2, BLUE)
    i.rect(2, 11, 4, 13, BLACK)
    i.rect(13, 1, 15, 3, BLACK)


@icon("TNearestTool")
def _(i):
    axes(i)
    i.poly([(2, 11), (6, 7), (10, 9), (14, 3)], RED)
    i.frame(4, 5, 8, 9, BLACK)


@icon("TColorBandTool")
def _(i):
    axes(i)
    i.rect(2, 5, 14, 9, YELLOW)


@icon("TColorLineTool")
def _(i):
    axes(i)
    i.line(2, 7, 15, 7, GREEN)
    i.line(2, 8, 15, 8, GREEN)


@icon("TRotateTool")
def _(i):
    pts = [(8, 2), (12, 3), (14, 7), (13, 11), (9, 14), (5, 13), (2, 10), (2, 6), (4, 3)]
    i.poly(pts, NAVY)
    i.poly([(4, 3), (4, 0)], NAVY)
    i.poly([(4, 3), (1, 3)], NAVY)


@icon("TChartImageTool")
def _(i):
    i.frame(1, 2, 14, 13, BLACK)
    i.rect(2, 3, 13, 12, (160, 200, 255))
    i.rect(2, 9, 13, 12, GREEN)
    i.rect(9, 4, 11, 6, YELLOW)


@icon("TMarksTipTool")
def _(i):
    i.frame(1, 1, 14, 8, BLACK)
    i.rect(2, 2, 13, 7, (255, 255, 200))
    i.line(4, 9, 4, 12, BLACK)
    i.line(5, 9, 7, 9, BLACK)
    i.line(3, 4, 11, 4, GREY)


@icon("TAnnotationTool")
def _(i):
    i.frame(1, 2, 14, 12, BLACK)
    i.rect(2, 3, 13, 11, (255, 255, 200))
    for y in (5, 7, 9):
        i.line(4, y, 11, y, NAVY)


@icon("TSeriesAnimationTool")
def _(i):
    for x, h, c in ((1, 4, SILVER), (6, 8, GREY), (11, 12, GREEN)):
        i.rect(x, 15 - h, x + 3, 15, c)
    i.poly([(1, 3), (9, 3)], BLACK)
    i.poly([(7, 1), (9, 3), (7, 5)], BLACK)


@icon("TGridBandTool")
def _(i):
    axes(i)
    for y in (2, 8):
        i.rect(2, y, 14, y + 2, SILVER)


@icon("TAxisScrollTool")
def _(i):
    i.line(1, 13, 15, 13, BLACK)
    for d in range(3):
        i.line(1 + d, 13 - d, 1 + d, 13 + d, BLUE)
        i.line(15 - d, 13 - d, 15 - d, 13 + d, BLUE)
    i.poly([(2, 9), (6, 4), (10, 7), (14, 2)], RED)


@icon("TRectangleTool")
def _(i):
    i.frame(2, 3, 13, 12, NAVY)
    i.rect(3, 4, 12, 11, (200, 220, 255))


@icon("TClipSeriesTool")
def _(i):
    i.frame(3, 3, 12, 12, GREY)
    i.poly([(0, 14), (3, 10), (7, 7), (12, 5), (15, 1)], SILVER)
    i.poly([(3, 10), (7, 7), (12, 5)], RED)


@icon("TLegendScrollBar")
def _(i):
    i.frame(1, 1, 10, 14, BLACK)
    for y in (3, 6, 9, 12):
        i.rect(3, y, 4, y, RED if y == 3 else BLUE)
        i.line(6, y, 8, y, GREY)
    i.frame(12, 1, 15, 14, GREY)
    i.rect(13, 4, 14, 8, GREY)


@icon("TDragPointTool")
def _(i):
    axes(i)
    i.poly([(2, 11), (6, 6), (10, 9), (14, 4)], RED)
    i.rect(5, 5, 7, 7, BLACK)
    i.line(6, 1, 6, 3, BLACK)
    i.line(5, 2, 7, 2, BLACK)
