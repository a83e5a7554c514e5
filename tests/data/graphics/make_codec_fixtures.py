#!/usr/bin/env python3
"""Writes the small PNG, GIF, BMP and ICO files the codec tests read.

Made here, byte by byte, so that the decoder is checked against files our own
encoder did not write. Run from this folder; the files are kept with the tests.
"""
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, depth, colour, rows, extra=b"", interlace=0, raw=None):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    if raw is None:
        raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def rgba16():
    px = [[(0x12FF, 0x00FF, 0xFFFF, 0xFFFF), (0, 0, 0, 0)],
          [(0xFFFF, 0x6000, 0, 0x4000), (0x3333, 0x3333, 0x3333, 0xFFFF)]]
    rows = [b"".join(struct.pack(">4H", *p) for p in r) for r in px]
    return png(2, 2, 16, 6, rows)


def palette_trns():
    plte = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255])
    row = bytes([0b00011011])  # indexes 0 1 2 3 at two bits each
    return png(4, 1, 2, 3, [row], chunk(b"PLTE", plte) + chunk(b"tRNS", bytes([0, 0x80])))


def interlaced():
    w, h = 9, 7
    pix = lambda x, y: bytes([x * 25, y * 30, (x + y) * 10])
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    raw = b""
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, w, dx))
        if not xs:
            continue
        for y in range(y0, h, dy):
            raw += b"\0" + b"".join(pix(x, y) for x in xs)
    return png(w, h, 8, 2, None, interlace=1, raw=raw)


def grey1():
    bits = "1010011010" + "000000"  # ten pixels, padded to two bytes
    return png(10, 1, 1, 0, [int(bits, 2).to_bytes(2, "big")])


def grey_alpha():
    return png(2, 1, 8, 4, [bytes([0x80, 0x40, 0xFF, 0xFF])])


def grey16_trns():
    return png(2, 1, 16, 0, [struct.pack(">2H", 0x1234, 0xFFFF)], chunk(b"tRNS", struct.pack(">H", 0x1234)))


def crc_error():
    data = bytearray(grey_alpha())
    idat = data.index(b"IDAT")
    length = int.from_bytes(data[idat - 4:idat], "big")
    data[idat + 4 + length] ^= 0x01  # the stored CRC of an intact chunk
    return bytes(data)


def header_only(width, height):
    # A tiny deflate stream claiming a huge picture.
    return png(width, height, 8, 6, None, raw=b"\0" * 16)


# ---- GIF ----

def lzw(indexes, min_size=4):
    """Uncompressed LZW: a clear code often enough that the code width never grows."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    width = min_size + 1
    codes = []
    for i, v in enumerate(indexes):
        if i % 12 == 0:
            codes.append(clear)
        codes.append(v)
    codes.append(end)
    acc = nbits = 0
    out = bytearray()
    for c in codes:
        acc |= c << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        out.append(acc & 0xFF)
    blocks = b"".join(bytes([len(out[i:i + 255])]) + out[i:i + 255] for i in range(0, len(out), 255))
    return bytes([min_size]) + blocks + b"\0"


def gce(transparent):
    flags = 1 if transparent is not None else 0
    return b"\x21\xF9\x04" + bytes([flags, 0, 0, transparent or 0]) + b"\0"


def image(left, top, w, h, indexes, local=None, interlace=False):
    flags = (0x40 if interlace else 0)
    table = b""
    if local:
        flags |= 0x80 | 1  # four entries
        table = b"".join(bytes(c) for c in local)
    return b"\x2C" + struct.pack("<4HB", left, top, w, h, flags) + table + lzw(indexes)


def gif(sw, sh, bg, global_table, body):
    flags = 0x80 | 0x70 | 1 if global_table else 0
    table = b"".join(bytes(c) for c in global_table) if global_table else b""
    return b"GIF89a" + struct.pack("<2H3B", sw, sh, flags, bg, 0) + table + body + b"\x3B"


GLOBAL = [(0, 0, 0), (0, 0, 255), (255, 255, 255), (255, 0, 0)]
LOCAL = [(10, 20, 30), (40, 50, 60), (70, 80, 90), (100, 110, 120)]


def gif_interlaced_local():
    w, h = 4, 7
    rows = list(range(0, h, 8)) + list(range(4, h, 8)) + list(range(2, h, 4)) + list(range(1, h, 2))
    idx = [(x + y) % 4 for y in rows for x in range(w)]
    return gif(6, 10, 1, GLOBAL, gce(3) + image(1, 2, w, h, idx, LOCAL, interlace=True))


def gif_two_frames():
    first = gce(None) + image(0, 0, 4, 2, [0, 1, 2, 3, 3, 2, 1, 0])
    second = gce(0) + image(2, 0, 2, 2, [3, 0, 0, 3])
    return gif(4, 2, 2, GLOBAL, first + second)


# ---- BMP and ICO ----

def bmp_file(info, pixels):
    off = 14 + len(info)
    return b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + info


def bmp_core1():
    # OS/2 core header, 1 bit, 3 x 2: row 0 (top) black white black, row 1 white black white.
    header = struct.pack("<IHHHH", 12, 3, 2, 1, 1)
    table = bytes([0, 0, 0, 255, 255, 255])  # three bytes an entry
    rows = bytes([0b10100000, 0, 0, 0]) + bytes([0b01000000, 0, 0, 0])  # bottom-up
    return bmp_file(header + table, rows) + rows


def bmp_rle8():
    # 4 x 2, RLE8: bottom row a run of red, top row green, blue, then a delta-free end.
    header = struct.pack("<IiiHHIIiiII", 40, 4, 2, 1, 8, 1, 0, 0, 0, 3, 0)
    table = bytes([0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0])  # red, green, blue
    data = bytes([4, 0, 0, 0]) + bytes([2, 1, 2, 2, 0, 1])
    return bmp_file(header + table, data) + data


def ico_entry(w, h, bits, size, offset):
    return struct.pack("<BBBBHHII", w, h, 0, 0, 1, bits, size, offset)


def ico_pal4_mask():
    # 2 x 2, 4 bits: red, green / blue, white; the mask hides the white pixel.
    header = struct.pack("<IiiHHIIiiII", 40, 2, 4, 1, 4, 0, 0, 0, 0, 4, 0)
    table = bytes([0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0])
    colour = bytes([0x23, 0, 0, 0]) + bytes([0x01, 0, 0, 0])  # bottom row first
    mask = bytes([0x40, 0, 0, 0]) + bytes([0x00, 0, 0, 0])
    image = header + table + colour + mask
    return struct.pack("<HHH", 0, 1, 1) + ico_entry(2, 2, 4, len(image), 22) + image


def ico_png():
    # The 16-bit PNG above inside an icon, beside a smaller 1 x 1 image it wins over.
    inner = rgba16()
    small = struct.pack("<IiiHHIIiiII", 40, 1, 2, 1, 32, 0, 0, 0, 0, 0, 0) + bytes(4) + bytes(4)
    first = 6 + 2 * 16
    return (struct.pack("<HHH", 0, 1, 2) + ico_entry(1, 1, 32, len(small), first) +
            ico_entry(2, 2, 32, len(inner), first + len(small)) + small + inner)


FILES = {
    "png_rgba16.png": rgba16,
    "png_palette_trns.png": palette_trns,
    "png_interlaced.png": interlaced,
    "png_grey1.png": grey1,
    "png_grey_alpha.png": grey_alpha,
    "png_grey16_trns.png": grey16_trns,
    "png_crc_error.png": crc_error,
    "png_bomb_header.png": lambda: header_only(16000, 16000),
    "png_too_wide.png": lambda: header_only(70000, 1),
    "gif_interlaced_local.gif": gif_interlaced_local,
    "gif_two_frames.gif": gif_two_frames,
    "bmp_core1.bmp": bmp_core1,
    "bmp_rle8.bmp": bmp_rle8,
    "ico_pal4_mask.ico": ico_pal4_mask,
    "ico_png.ico": ico_png,
}

if __name__ == "__main__":
    for name, make in FILES.items():
        with open(name, "wb") as f:
            f.write(make())
