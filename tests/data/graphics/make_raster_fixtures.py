#!/usr/bin/env python3
"""Writes the TIFF and PNG pictures the raster-image tests read.

Made with the Python imaging library, an encoder independent of ours. Run from
this folder; the files are kept with the tests.
"""
from PIL import Image

# 4 x 3 pixels, every one different: (x, y) -> (40 x + 10, 60 y + 20, 200 - 30 x - 40 y).
def pattern():
    img = Image.new("RGB", (4, 3))
    for y in range(3):
        for x in range(4):
            img.putpixel((x, y), (40 * x + 10, 60 * y + 20, 200 - 30 * x - 40 * y))
    return img


p = pattern()
p.save("raster_rgb.tif", compression="tiff_lzw")
p.save("raster_rgb_plain.tif")
p.save("raster_rgb.png")

alpha = Image.new("RGBA", (2, 1))
alpha.putpixel((0, 0), (255, 0, 0, 255))
alpha.putpixel((1, 0), (0, 0, 255, 0))
alpha.save("raster_alpha.tif")

first = Image.new("RGB", (2, 2), (0, 128, 0))
second = Image.new("RGB", (3, 3), (0, 0, 255))
first.save("raster_pages.tif", save_all=True, append_images=[second])

mono = Image.new("1", (10, 2), 1)
mono.putpixel((0, 0), 0)
mono.putpixel((9, 1), 0)
mono.save("raster_mono.tif")

with open("raster_rgb.tif", "rb") as f:
    data = f.read()
with open("raster_damaged.tif", "wb") as f:
    f.write(data[:40])
