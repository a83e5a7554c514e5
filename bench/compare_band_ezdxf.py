#!/usr/bin/python3
"""A wide dashed polyline zoomed into, on the map's path against ezdxf.

Our side: cad_background_probe FILE window ZOOM with the window's middle
on a point of the drawing (CAD_PROBE_CENTRE), the picture kept
(CAD_PROBE_PICTURE) and its frame printed (CAD_PROBE_BOX), and the same
frame with the recording played over it at every zoom
(CAD_PROBE_RECORDING=1). The reference: python3-ezdxf's own path of each
wide LWPOLYLINE (its bulges as ezdxf's path makes them, flattened to a
thousandth of a unit), dashed with the pattern times $LTSCALE times the
entity's scale, each dash a band of the polyline's width across its
centre line, filled with PIL on the pixels of the same world window. The
pattern is laid two ways: "centred", as the drawing model lays it (anew
on each segment, the first and last dash alike, the rest of the whole
patterns split between both ends), and "ezdxf", as ezdxf's line type
renderer lays it (ezdxf.render.linetypes: from the polyline's start, on
across its vertices), which puts every dash of a segment elsewhere by
the same length (on the first segment of the band of
wide-dashed-band-beside-centre.dxf 0.675 units: a dash of 3.6 against
the first of 2.925). The probe's frame maps the drawing's box onto the
pixels as the map's does: the box's near corner on the frame's first
pixel, its far corner on the last. ezdxf's drawing add-on is no
reference here: it fills a wide polyline whole, without its pattern;
that whole band (the same path undashed) gives "on band", the share of
our ink within 2 pixels of it.

For each window: the inked pixels of each side, the share of ours within
2 pixels (across or down) of ezdxf's, and of ezdxf's within 2 pixels of
ours, and the pixels of each side beyond those 2 pixels.

    compare_band_ezdxf.py --probe BUILD/bin/cad_background_probe [--pictures DIR] FILE [ZOOM:X:Y ...]

Default windows: zoom 200, 50 and 18 about (500, 214) and (500, 210).
With --pictures, DIR/band-ZOOM-X-Y-SIDE.png: black where both ink, red
our ink alone, blue the reference's (centred) alone.

Measured on wide-dashed-band-beside-centre.dxf (8-core machine): against
the centred pattern the map's window inks the same pixels to within 2
pixels both ways at all six windows (0 to 18 of 427,044 to 1,549,300
pixels of ours beyond, 0 to 37 of the reference's), every pixel of ours
on ezdxf's whole band; the recording played over the frame 99.7 % to
100 % either way. Against ezdxf's own laying 80.6 % to 89.7 %: the dashes
a 0.675-unit step apart (12 pixels at zoom 18, 34 at 50, 135 at 200).
Beside these windows: at zoom 18 about the turn (1300, 700) 1,336 of
344,117 pixels of ours beyond (strips of about 4 pixels at the ends of
the dashes next to the vertex), at zoom 200 about (1550, 806) none.
"""
import argparse
import math
import os
import re
import subprocess
import tempfile

import ezdxf
import ezdxf.bbox
from ezdxf import path as ezpath
from ezdxf.math import OCS, Vec2
from ezdxf.path.tools import add_2d_polyline
from ezdxf.render import linetypes
from PIL import Image, ImageChops, ImageDraw, ImageFilter

W, H = 1920, 1080


def run_probe(probe, drawing, zoom, x, y, picture, recording=False):
    env = dict(os.environ, CAD_PROBE_CENTRE="%r %r" % (x, y), CAD_PROBE_PICTURE=picture, CAD_PROBE_BOX="1")
    env.pop("CAD_PROBE_RECORDING", None)
    if recording:
        env["CAD_PROBE_RECORDING"] = "1"
    out = subprocess.run([probe, drawing, "window", str(zoom)], env=env, capture_output=True, text=True,
                         check=True).stdout
    frame = [int(v) for v in re.search(r"frame (\S+) (\S+) (\S+) (\S+)", out).groups()]
    box = [float(v) for v in re.search(r"box (\S+) (\S+) (\S+) (\S+)", out).groups()]
    return frame, box


def _not_white(rgb):
    r, g, b = rgb.split()
    # 255 where any channel is below 255.
    low = ImageChops.darker(ImageChops.darker(r, g), b)
    return low.point(lambda v: 255 if v < 255 else 0)


def count(mask):
    return mask.histogram()[255]


def beyond(a, b, reach=2):
    """Pixels a inks farther than reach (across or down) from all b inks."""
    near = b.filter(ImageFilter.MaxFilter(2 * reach + 1))
    return count(ImageChops.subtract(a, near))


def centred(chain, pattern):
    """The pieces of the chain dashed with the pattern centred over its
    length: the first and the last dash of equal length, the remainder of
    the whole patterns split between both ends (a chain shorter than a
    pattern, or of more than 1,000, drawn whole)."""
    steps = [math.dist(a, b) for a, b in zip(chain, chain[1:])]
    total, period = sum(steps), sum(pattern)
    if period <= 0 or total <= 0 or total / period > 1000 or total < period:
        return list(zip(chain, chain[1:]))
    whole = math.floor(total / period)
    first = (pattern[0] + (total - whole * period)) / 2
    # The dashes' spans along the chain: the pattern starts before the
    # chain by the part of its first dash cut off.
    spans, at, k = [], first - pattern[0], 0
    while at < total:
        if k % 2 == 0:
            spans.append((max(at, 0.0), min(at + pattern[k], total)))
        at += pattern[k]
        k = (k + 1) % len(pattern)

    def point(s):
        for (a, b), step in zip(zip(chain, chain[1:]), steps):
            if s <= step or step == 0:
                t = s / step if step else 0
                return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
            s -= step
        return chain[-1]

    pieces = []
    for lo, hi in spans:
        # The dash's own vertices between its ends.
        inner, run = [], 0.0
        for v, step in zip(chain[1:], steps):
            run += step
            if lo < run < hi:
                inner.append(v)
        dash = [point(lo)] + inner + [point(hi)]
        pieces += list(zip(dash, dash[1:]))
    return pieces


def segment_chains(e):
    """The LWPOLYLINE's segments, each a chain of points (a bulged one
    flattened to a thousandth of a unit by ezdxf's path)."""
    points = list(e.get_points("xyb"))
    if e.closed:
        points.append(points[0])
    chains = []
    for (x0, y0, b), (x1, y1, _) in zip(points, points[1:]):
        if b == 0:
            chains.append([(x0, y0), (x1, y1)])
        else:
            p = ezpath.Path()
            add_2d_polyline(p, [(x0, y0, b), (x1, y1, 0.0)], False, OCS(), 0.0)
            chains.append([(v.x, v.y) for v in p.flattening(0.001)])
    return chains


def dash_bands(doc, dashed=True, lay="ezdxf"):
    """(half width, [(start, end) of each dash's pieces]) of every wide
    LWPOLYLINE of the model space, dashed as ezdxf dashes it."""
    ltscale = doc.header.get("$LTSCALE", 1.0)
    found = []
    for e in doc.modelspace().query("LWPOLYLINE"):
        widths = {(p[2], p[3]) for p in e.get_points("xyseb")}
        const = e.dxf.get("const_width", 0.0)
        if not const and widths != {(0.0, 0.0)}:
            found.append(("varying", e))
            continue
        if not const:
            continue
        name = e.dxf.linetype
        if name.upper() == "BYLAYER":
            name = doc.layers.get(e.dxf.layer).dxf.linetype
        lt = doc.linetypes.get(name)
        pattern = [x * ltscale * e.dxf.get("ltscale", 1.0) for x in lt.simplified_line_pattern()]
        vertices = list(ezpath.make_path(e).flattening(0.001))
        if dashed and lay == "centred":
            pieces = [((a[0], a[1]), (b[0], b[1])) for chain in segment_chains(e) for a, b in centred(chain, pattern)]
            pieces = [(Vec2(a), Vec2(b)) for a, b in pieces]
        elif dashed:
            pieces = list(linetypes.LineTypeRenderer(pattern).line_segments(vertices))
        else:
            pieces = list(zip(vertices, vertices[1:]))
        found.append(("band", const / 2.0, pieces))
    return found


def reference(doc, frame, box, dashed=True, lay="ezdxf"):
    left, top, right, bottom = frame
    x1, y1, x2, y2 = box
    px = lambda p: (left + (p[0] - x1) / (x2 - x1) * (right - left), top + (y1 - p[1]) / (y1 - y2) * (bottom - top))
    mask = Image.new("L", (W, H), 0)
    draw = ImageDraw.Draw(mask)
    notes = []
    for item in dash_bands(doc, dashed, lay):
        if item[0] == "varying":
            # Not referenced: say whether it could show in the window.
            ext = ezdxf.bbox.extents([item[1]])
            (l, t), (r, b) = px((ext.extmin.x, ext.extmax.y)), px((ext.extmax.x, ext.extmin.y))
            inside = r >= -100 and l <= W + 100 and b >= -100 and t <= H + 100
            notes.append("a polyline of varying width, not referenced, %s the window" % (
                "NEAR" if inside else "far outside"))
            continue
        _, half, pieces = item
        for s, e in pieces:
            dx, dy = e.x - s.x, e.y - s.y
            n = math.hypot(dx, dy)
            if n == 0:
                continue
            nx, ny = -dy / n * half, dx / n * half
            quad = [px((s.x + nx, s.y + ny)), px((e.x + nx, e.y + ny)), px((e.x - nx, e.y - ny)),
                    px((s.x - nx, s.y - ny))]
            xs, ys = [q[0] for q in quad], [q[1] for q in quad]
            if max(xs) < -10 or min(xs) > W + 10 or max(ys) < -10 or min(ys) > H + 10:
                continue
            draw.polygon(quad, fill=255)
    return mask, notes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--pictures", default="")
    parser.add_argument("drawing")
    parser.add_argument("windows", nargs="*", default=["200:500:214", "200:500:210", "50:500:214", "50:500:210",
                                                       "18:500:214", "18:500:210"])
    args = parser.parse_args()
    doc = ezdxf.readfile(args.drawing)
    print("%5s %-12s %-10s %-8s %9s %9s %8s %8s %9s %10s %8s" % ("zoom", "middle", "side", "pattern", "ink", "ezdxf",
                                                                   "in ref", "ref in", "beyond", "ref beyond",
                                                                   "on band"))
    with tempfile.TemporaryDirectory() as folder:
        for window in args.windows:
            zoom, x, y = (float(v) for v in window.split(":"))
            zoom_text = "%g" % zoom
            ref = None
            for side, recording in (("map", False), ("recording", True)):
                picture = os.path.join(folder, "%s.bmp" % side)
                frame, box = run_probe(args.probe, args.drawing, zoom_text, x, y, picture, recording)
                ours = _not_white(Image.open(picture).convert("RGB"))
                if ref is None:
                    refs = {}
                    for lay in ("centred", "ezdxf"):
                        refs[lay], notes = reference(doc, frame, box, lay=lay)
                    ref = refs["centred"]
                    band, _ = reference(doc, frame, box, dashed=False)
                    for n in notes:
                        print("note:", n)
                a = count(ours)
                for lay in ("centred", "ezdxf"):
                    r = count(refs[lay])
                    off, missed = beyond(ours, refs[lay]), beyond(refs[lay], ours)
                    print("%5s %-12s %-10s %-8s %9d %9d %7.2f%% %7.2f%% %9d %10d %7.2f%%" % (
                        zoom_text, "(%g, %g)" % (x, y), side, lay, a, r, 100.0 * (a - off) / max(a, 1),
                        100.0 * (r - missed) / max(r, 1), off, missed, 100.0 * (a - beyond(ours, band)) / max(a, 1)))
                if args.pictures:
                    os.makedirs(args.pictures, exist_ok=True)
                    # Black both, red ours alone, blue ezdxf's alone.
                    both = ImageChops.multiply(ours, ref)
                    view = Image.merge("RGB", (ImageChops.invert(ref), ImageChops.invert(ImageChops.add(ours, ref)),
                                               ImageChops.invert(ours)))
                    view.paste((0, 0, 0), mask=both)
                    view.save(os.path.join(args.pictures, "band-%s-%g-%g-%s.png" % (zoom_text, x, y, side)))


if __name__ == "__main__":
    main()
