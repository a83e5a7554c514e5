#!/usr/bin/python3
"""Writes the site fixtures: site_utm.dat (a survey in UTM metres without a
line column: it opens in the line editor), site_plan.dxf beside it (a road,
a hatched field, texts and a cross at every station, written with ezdxf),
site_plan_box.txt (ezdxf's box of the plan's model space, texts left out)
and dxf/raster_four.tif (a 2 x 2 TIFF: red, blue / green, yellow).

Run with the system's python3 (python3-ezdxf, python3-pil)."""
import os

import ezdxf
from ezdxf import bbox
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))

# 5 x 5 stations, 50 m apart, from (500100, 6000100).
stations = [(500100.0 + 50 * i, 6000100.0 + 50 * j) for j in range(5) for i in range(5)]

with open(os.path.join(HERE, "site_utm.dat"), "w", newline="\n") as f:
    f.write("East North Field\n")
    f.write("AB= -500 -1000 500 -1000 1\n")
    f.write("MN= -5 0 5 0\n")
    for k, (x, y) in enumerate(stations):
        # A field growing northwards with a bump in the middle.
        value = 10.0 + (y - 6000100.0) / 10.0 + (5.0 if k == 12 else 0.0)
        f.write("%.1f %.1f %.3f\n" % (x, y, value))

doc = ezdxf.new("R2010")
msp = doc.modelspace()
doc.layers.add("ROAD", color=1)
doc.layers.add("FIELD", color=3)
doc.layers.add("STATIONS", color=5)
doc.layers.add("TEXT", color=7)
# The road runs diagonally past the stations.
msp.add_lwpolyline([(500050, 6000050), (500150, 6000180), (500250, 6000250), (500360, 6000360)],
                   dxfattribs={"layer": "ROAD"})
# A hatched field in the south-east.
field = [(500220, 6000090), (500330, 6000090), (500330, 6000170), (500220, 6000170)]
msp.add_lwpolyline(field, close=True, dxfattribs={"layer": "FIELD"})
hatch = msp.add_hatch(color=3, dxfattribs={"layer": "FIELD"})
hatch.set_pattern_fill("ANSI31", scale=2.0)
hatch.paths.add_polyline_path(field, is_closed=True)
for x, y in stations:
    msp.add_line((x - 4, y), (x + 4, y), dxfattribs={"layer": "STATIONS"})
    msp.add_line((x, y - 4), (x, y + 4), dxfattribs={"layer": "STATIONS"})
msp.add_text("Road", dxfattribs={"layer": "TEXT", "height": 8}).set_pos((500160, 6000200))
msp.add_text("Field", dxfattribs={"layer": "TEXT", "height": 8}).set_pos((500240, 6000120))
doc.saveas(os.path.join(HERE, "site_plan.dxf"))

box = bbox.extents(e for e in msp if e.dxftype() not in ("TEXT", "MTEXT"))
with open(os.path.join(HERE, "site_plan_box.txt"), "w", newline="\n") as f:
    f.write("%.6f %.6f %.6f %.6f\n" % (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))

img = Image.new("RGB", (2, 2))
img.putpixel((0, 0), (255, 0, 0))
img.putpixel((1, 0), (0, 0, 255))
img.putpixel((0, 1), (0, 255, 0))
img.putpixel((1, 1), (255, 255, 0))
img.save(os.path.join(HERE, "dxf", "raster_four.tif"))
