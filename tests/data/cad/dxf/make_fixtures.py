#!/usr/bin/python3
"""Writes the small DXF drawings of the reader's cross-check with ezdxf.

One drawing per release the reader handles, each holding every kind of object
it reads: R12 (with handles, and a copy without any), R2000, R2004 in code
page 1251 (Cyrillic texts and layer names as single bytes) and R2013
(Cyrillic as UTF-8). Run with the system's
python3 (it has ezdxf) from anywhere; the files are written beside this
script:

    /usr/bin/python3 tests/data/cad/dxf/make_fixtures.py
"""
import math
import os
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))


def fill(doc, cyrillic):
    layer_a = "Стены" if cyrillic else "WALLS"
    layer_b = "Текст" if cyrillic else "TEXTS"
    doc.layers.new(layer_a, dxfattribs={"color": 1, "linetype": "DASHED"})
    doc.layers.new(layer_b, dxfattribs={"color": 3})
    doc.layers.new("HIDDEN", dxfattribs={"color": -5})
    if "DASHED" not in doc.linetypes:
        doc.linetypes.new("DASHED", dxfattribs={"description": "Dashed __ __", "pattern": [0.75, 0.5, -0.25]})
    doc.styles.new("NARROW", dxfattribs={"font": "txt", "width": 0.8})
    r12 = doc.dxfversion == "AC1009"

    blk = doc.blocks.new("MARK", base_point=(0, 0))
    blk.add_line((-1, 0), (1, 0))
    blk.add_line((0, -1), (0, 1))
    blk.add_circle((0, 0), 0.5)
    blk.add_attdef("NAME", (0.6, 0.6), dxfattribs={"height": 0.3})

    msp = doc.modelspace()
    msp.add_line((0, 0, 0), (10.5, 3.25, 0), dxfattribs={"layer": layer_a})
    msp.add_line((1e5, -2e-3), (100001.125, 7.0))
    msp.add_point((2.5, 2.5, 0))
    msp.add_circle((5, 5), 2.25, dxfattribs={"layer": layer_a})
    msp.add_arc((20, 0), 3, 30, 240)
    if not r12:
        msp.add_ellipse((30, 10), major_axis=(4, 1, 0), ratio=0.5, start_param=0.25, end_param=5.5)
        msp.add_lwpolyline([(0, 20), (5, 22), (7, 30, 0, 0, 0.5), (3, 33)], format="xyseb",
                           dxfattribs={"layer": layer_a})
        closed = msp.add_lwpolyline([(40, 0), (45, 0), (45, 5), (40, 5)])
        closed.closed = True
        msp.add_spline([(0, 40), (3, 44), (6, 41), (9, 45), (12, 40)])
        msp.add_spline_control_frame([(20, 40), (23, 44), (26, 41), (29, 45)])
    msp.add_polyline2d([(50, 0), (55, 2), (60, 0)], dxfattribs={"layer": layer_a})
    msp.add_polyline3d([(50, 10, 0), (55, 12, 3), (60, 10, -2)])
    mesh = msp.add_polymesh((3, 4))
    for m in range(3):
        for n in range(4):
            mesh.set_mesh_vertex((m, n), (70 + m, n, 0.5 * m * n))
    if not r12:
        face = msp.add_polyface()
        face.append_face([(80, 0, 0), (82, 0, 0), (82, 2, 0), (80, 2, 0)])
        face.append_face([(80, 0, 0), (82, 0, 0), (81, 1, 2)])
    msp.add_solid([(0, 60), (4, 60), (0, 63), (4, 64)])
    msp.add_trace([(10, 60), (14, 60), (10, 63), (14, 63)])
    msp.add_3dface([(20, 60, 0), (24, 60, 1), (24, 64, 2), (20, 64, 3)])
    text = "Привет, мир" if cyrillic else "Hello, drawing"
    msp.add_text(text, dxfattribs={"layer": layer_b, "height": 1.5, "insert": (0, 70)})
    msp.add_text("right", dxfattribs={"height": 1.0, "style": "NARROW"}).set_pos((20, 70), align="RIGHT")
    if not r12:
        mt = "Строка один\\PСтрока два" if cyrillic else "Line one\\PLine two"
        msp.add_mtext(mt, dxfattribs={"layer": layer_b, "char_height": 0.8, "insert": (30, 70)})
    ins = msp.add_blockref("MARK", (40, 70), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2})
    ins.add_attrib("NAME", "Точка 1" if cyrillic else "Point 1", (41, 71))
    msp.add_blockref("MARK", (50, 70))
    dim = msp.add_linear_dim(base=(0, 85), p1=(0, 80), p2=(10, 80))
    dim.render()
    if not r12:
        msp.add_leader([(20, 80), (25, 85), (30, 85)])
        hatch = msp.add_hatch(color=2)
        hatch.paths.add_polyline_path([(60, 60), (70, 60), (70, 70), (60, 70)], is_closed=True)
        image_def = doc.add_image_def(filename="missing_picture.png", size_in_pixel=(64, 32))
        msp.add_image(image_def, insert=(80, 60), size_in_units=(6.4, 3.2), rotation=0)
    psp = doc.layout("Layout1")
    psp.add_line((0, 0), (100, 50))
    if not r12:
        psp.add_viewport(center=(50, 50), size=(40, 30), view_center_point=(20, 20), view_height=50)


def without_handles(source, target):
    """A copy of a release-12 drawing with no handles at all ($HANDLING 0,
    no $HANDSEED, no group 5), as older programs write them: compared in
    file order."""
    with open(source, encoding="ascii", newline="") as f:
        lines = f.read().split("\n")
    pairs = [(lines[i], lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    out = []
    in_header = True
    skip_next = False
    for code, value in pairs:
        c, v = code.strip(), value.strip()
        if skip_next:
            skip_next = False
            continue
        if c == "0" and v == "ENDSEC":
            in_header = False
        if in_header and c == "9" and v == "$HANDSEED":
            skip_next = True
            continue
        if not in_header and c == "5":
            continue
        if out and out[-1][0].strip() == "9" and out[-1][1].strip() == "$HANDLING":
            value = "     0"
        out.append((code, value))
    text = "\n".join(c + "\n" + v for c, v in out)
    with open(target, "w", encoding="ascii", newline="") as f:
        f.write(text + ("\n" if len(lines) % 2 else "\n" + lines[-1]))


def main():
    made = []
    for name, version, encoding, cyrillic in (
        ("r12.dxf", "R12", None, False),
        ("r2000.dxf", "R2000", None, False),
        ("r2004_cp1251.dxf", "R2004", "cp1251", True),
        ("r2013_utf8.dxf", "R2013", None, True),
    ):
        doc = ezdxf.new(version, setup=False)
        if encoding:
            doc.encoding = encoding
        fill(doc, cyrillic)
        path = os.path.join(HERE, name)
        doc.saveas(path)
        made.append(path)
    target = os.path.join(HERE, "r12_nohandles.dxf")
    without_handles(made[0], target)
    made.append(target)
    for p in made:
        print(p, os.path.getsize(p))
    return 0


if __name__ == "__main__":
    sys.exit(main())
