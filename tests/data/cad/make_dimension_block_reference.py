#!/usr/bin/python3
"""Writes dimension_block_reference.txt: what python3-ezdxf's render() puts
into the block of a dimension whose style (or override, the ACAD "DSTYLE"
extended data) sets the decimal separator (DIMDSEP), the arrowheads (DIMBLK,
DIMBLK1 and DIMBLK2 with DIMSAH, by name or by the handle of the block's
record) or the text along the dimension line (DIMTIH, DIMTOH off). The
independent reference of the blocks the CAD model builds for dimensions that
come without theirs. Run once; the tests read the file and write the
drawings themselves.

Each line holds eight tab-separated fields:
  1. the text ezdxf shows ("°" written "%%d");
  2. the text's rotation in degrees;
  3. the arrowheads: "name@x,y,rotation,scale@x1,y1,x2,y2" separated by
     ";", the last four the extents of the arrow's block (unit size);
  4. the dimension's DXF groups, 5. the style record's groups, 6. the
     override groups (each a "|"-separated list of code=value; a handle
     group holds the handle of a record of field 7);
  7. the block records the handles name: "handle=name|...";
  8. the blocks the drawing itself defines (a circle of radius 0.5 about
     (-0.5, 0) each), "|"-separated.
"""
import os

import ezdxf
import ezdxf.bbox

from dimension_reference_common import add, groups, number, own_groups

# Every case: sizes fixed, two decimals, arrows inside.
BASE = {"dimasz": 0.25, "dimtxt": 0.25, "dimgap": 0.1, "dimexo": 0.125, "dimexe": 0.375, "dimtad": 0,
        "dimtsz": 0, "dimdec": 2, "dimzin": 0, "dimdsep": ord(".")}
BASE_GROUPS = [(41, 0.25), (140, 0.25), (147, 0.1), (42, 0.125), (44, 0.375), (77, 0), (271, 2), (78, 0)]
# The style groups the cases set (names go as 5/6/7 in the style, by handle
# as 342-344 in the overrides).
NUMBERS = {"dimdsep": 278, "dimtih": 73, "dimtoh": 74, "dimsah": 173, "dimadec": 179, "dimazin": 79,
           "dimaunit": 275, "dimpost": 3}
NAMES = {"dimblk": 5, "dimblk1": 6, "dimblk2": 7}
HANDLES = {"dimblk": 342, "dimblk1": 343, "dimblk2": 344}

LINEAR = ("linear", dict(base=(0, 3), p1=(0, 0), p2=(12.3456, 0)))
VERTICAL = ("linear", dict(base=(3, 0), p1=(0, 0), p2=(0, 12.3456), angle=90))
DOWN = ("linear", dict(base=(-3, 0), p1=(0, 12.3456), p2=(0, 0), angle=270))
ALIGNED = ("aligned", dict(p1=(0, 0), p2=(6, 8), distance=1))
ANGLE = ("angle3p", dict(base=(7, 3), center=(0, 0), p1=(10, 0), p2=(6, 6)))
RADIUS = ("radius", dict(center=(0, 0), radius=7.25, angle=30))
USER = "MYARROW"

# (dimension, style values, override values, arrows by the record's handle
# in the style too)
CASES = [
    (LINEAR, {"dimdsep": ord(",")}, {}),
    (LINEAR, {}, {"dimdsep": ord(",")}),
    (LINEAR, {"dimdsep": ord(","), "dimpost": "<> m."}, {}),
    (ANGLE, {"dimdsep": ord(","), "dimadec": 2, "dimazin": 0, "dimaunit": 0}, {}),
    (RADIUS, {"dimdsep": ord(",")}, {}),
    (LINEAR, {"dimblk": "OBLIQUE"}, {}),
    (LINEAR, {"dimblk": "ARCHTICK"}, {}),
    (LINEAR, {"dimblk": "DOT"}, {}),
    (LINEAR, {"dimblk": "DOTSMALL"}, {}),
    (LINEAR, {"dimblk": "DOTBLANK"}, {}),
    (LINEAR, {"dimblk": "SMALL"}, {}),
    (LINEAR, {"dimblk": "OPEN"}, {}),
    (LINEAR, {"dimblk": "OPEN30"}, {}),
    (LINEAR, {"dimblk": "OPEN90"}, {}),
    (LINEAR, {"dimblk": "CLOSED"}, {}),
    (LINEAR, {"dimblk": "CLOSEDBLANK"}, {}),
    (LINEAR, {"dimblk": "NONE"}, {}),
    (LINEAR, {"dimblk": "BOXFILLED"}, {}),
    (LINEAR, {"dimblk": "DATUMFILLED"}, {}),
    (LINEAR, {"dimblk": "INTEGRAL"}, {}),
    (LINEAR, {"dimsah": 1, "dimblk1": "DOT", "dimblk2": "OPEN"}, {}),
    (LINEAR, {"dimblk": USER}, {}),
    (LINEAR, {}, {"dimblk": "OBLIQUE"}),
    (LINEAR, {"dimblk": "OBLIQUE"}, {"dimsah": 1, "dimblk1": USER, "dimblk2": "DOT"}),
    (ANGLE, {"dimsah": 1, "dimblk1": "OPEN", "dimblk2": "DOT", "dimadec": 2, "dimazin": 0}, {}),
    (VERTICAL, {"dimtih": 0, "dimtoh": 0}, {}),
    (VERTICAL, {"dimtih": 1, "dimtoh": 1}, {}),
    (VERTICAL, {}, {"dimtih": 0, "dimtoh": 0}),
    (DOWN, {"dimtih": 0, "dimtoh": 0}, {}),
    (ALIGNED, {"dimtih": 0, "dimtoh": 0, "dimdsep": ord(",")}, {}),
    (VERTICAL, {"dimtih": 0, "dimtoh": 0, "dimblk": "OBLIQUE", "dimdsep": ord(",")}, {}),
]


def block_name(name):
    return name if name == USER else "_" + name


doc = ezdxf.new("R2000")
user = doc.blocks.new(USER)
user.add_circle((-0.5, 0), 0.5)
msp = doc.modelspace()
lines = ["# made by make_dimension_block_reference.py with python3-ezdxf %s" % ezdxf.__version__]
for index, ((kind, args), style_values, override) in enumerate(CASES):
    name = "B%d" % index
    attribs = dict(BASE)
    attribs.update({k: v for k, v in style_values.items() if k not in NAMES})
    style = doc.dimstyles.new(name, dxfattribs=attribs)
    arrows = {k: v for k, v in style_values.items() if k in NAMES}
    if arrows:
        style.set_arrows(**{k[3:]: v for k, v in arrows.items()})
    dim = add(msp, kind, args, name, dict(override))
    dim.render()
    entity = dim.dimension
    block = doc.blocks.get(entity.dxf.geometry)
    texts = [e for e in block if e.dxftype() in ("MTEXT", "TEXT")]
    assert len(texts) == 1, texts
    text = texts[0]
    shown = (text.text if text.dxftype() == "TEXT" else text.plain_text()).replace("°", "%%d")
    heads = []
    for insert in block.query("INSERT"):
        arrow = doc.blocks.get(insert.dxf.name)
        box = ezdxf.bbox.extents(arrow)
        extents = (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y) if box.has_data else (0, 0, 0, 0)
        heads.append("%s@%s,%s,%s,%s@%s" % (insert.dxf.name, number(insert.dxf.insert.x), number(insert.dxf.insert.y),
                                            number(insert.dxf.rotation % 360), number(insert.dxf.xscale),
                                            ",".join("%.6f" % v for v in extents)))
    own = own_groups(entity)
    # The drawing: arrows by name in the style, by their records' handles in
    # the overrides.
    records = {}
    style_groups = list(BASE_GROUPS)
    style_groups += [(NUMBERS[k], number(v)) for k, v in sorted(style_values.items()) if k in NUMBERS]
    style_groups += [(NAMES[k], block_name(v)) for k, v in sorted(arrows.items())]
    override_groups = []
    for k, v in sorted(override.items()):
        if k in HANDLES:
            handle = doc.blocks.get(block_name(v)).block_record_handle
            records[handle] = block_name(v)
            override_groups.append((HANDLES[k], handle))
        else:
            override_groups.append((NUMBERS[k], number(v)))
    user_blocks = [USER] if USER in style_values.values() or USER in override.values() else []
    lines.append("\t".join([shown, number(float(text.dxf.rotation) % 360), ";".join(heads), groups(own),
                            groups(style_groups), groups(override_groups),
                            "|".join("%s=%s" % kv for kv in sorted(records.items())), "|".join(user_blocks)]))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "dimension_block_reference.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
