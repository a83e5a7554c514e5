#!/usr/bin/python3
"""Writes dimension_reference.txt: the texts python3-ezdxf's render() gives
dimensions whose style sets the linear factor (DIMLFAC), the decimals
(DIMDEC, DIMADEC), zero suppression (DIMZIN, DIMAZIN), the suffix (DIMPOST,
also one that brings a radius's own prefix) and the angle units (DIMAUNIT:
degrees, degrees/minutes/seconds, grads, radians), in the style record or
as the dimension's own overrides (the ACAD "DSTYLE" extended data). The independent reference of the values the
CAD model writes when it builds a dimension without its block. Run once;
the tests read the file and write the drawings themselves.

Each line holds four tab-separated fields: the text ezdxf shows ("°" written
"%%d" as the model writes it), the dimension's DXF groups, the style
record's groups and the override groups, each a "|"-separated list of
code=value.
"""
import os

import ezdxf

from dimension_reference_common import add, groups, number, own_groups

# The style groups the cases set, by ezdxf's attribute names.
GROUPS = {"dimlfac": 144, "dimdec": 271, "dimadec": 179, "dimzin": 78, "dimazin": 79, "dimpost": 3,
          "dimaunit": 275}
# Every case: the decimal point is ".", sizes fixed.
BASE = {"dimdsep": ord("."), "dimasz": 0.25, "dimtxt": 0.25, "dimgap": 0.1, "dimexo": 0.125,
        "dimexe": 0.375, "dimtad": 0, "dimtofl": 1, "dimtsz": 0}

LINEAR = ("linear", dict(base=(0, 3), p1=(0, 0), p2=(12.5, 0)))
SHORT = ("linear", dict(base=(0, 3), p1=(0, 0), p2=(0.3, 0)))
ALIGNED = ("aligned", dict(p1=(0, 0), p2=(3, 4), distance=1))
RADIUS = ("radius", dict(center=(0, 0), radius=5, angle=30))
DIAMETER = ("diameter", dict(center=(0, 0), radius=5, angle=30))
ANGLE = ("angle3p", dict(base=(7, 3), center=(0, 0), p1=(10, 0), p2=(6, 6)))
ARC = ("arc3p", dict(base=(7, 3), center=(0, 0), p1=(10, 0), p2=(6, 6)))
ORDINATE = ("ordinate_x", dict(feature_location=(120, 3), offset=(0, 5), origin=(118, 0)))
# A right angle, one of 39.8056 degrees (39 degrees 48 minutes 20 seconds),
# a right angle between two lines; a radius of 7.25.
RIGHT = ("angle3p", dict(base=(5, 5), center=(0, 0), p1=(10, 0), p2=(0, 10)))
ODD = ("angle3p", dict(base=(7, 3), center=(0, 0), p1=(10, 0), p2=(6, 5)))
LINES = ("angle2l", dict(base=(5, 5), line1=((0, 2), (0, 10)), line2=((2, 0), (10, 0))))
RADIUS2 = ("radius", dict(center=(0, 0), radius=7.25, angle=30))
# The angle cases set every angle value: the style's and ezdxf's defaults differ.
DEGREES = {"dimdec": 4, "dimzin": 0, "dimadec": 2, "dimazin": 0, "dimaunit": 0}


def angle(**values):
    style = dict(DEGREES)
    style.update(values)
    return style


# (dimension, style values, override values)
CASES = [
    (LINEAR, {"dimdec": 4, "dimzin": 0}, {}),
    (SHORT, {"dimlfac": 100, "dimdec": 4, "dimzin": 8}, {}),
    (SHORT, {"dimlfac": 10000, "dimdec": 0, "dimzin": 0}, {}),
    (LINEAR, {"dimdec": 2, "dimzin": 8}, {}),
    (SHORT, {"dimdec": 3, "dimzin": 4}, {}),
    (SHORT, {"dimdec": 3, "dimzin": 12}, {}),
    (LINEAR, {"dimdec": 2, "dimzin": 12, "dimlfac": 0.8}, {}),
    (LINEAR, {"dimdec": 1, "dimzin": 0, "dimpost": "<> mm"}, {}),
    (LINEAR, {"dimdec": 2, "dimzin": 0, "dimpost": "L=<>"}, {}),
    (ALIGNED, {"dimdec": 3, "dimzin": 0}, {}),
    (ALIGNED, {"dimdec": 4, "dimzin": 0}, {"dimdec": 1, "dimlfac": 1000}),
    (LINEAR, {"dimdec": 4, "dimzin": 0}, {"dimzin": 8, "dimpost": "<>m"}),
    (RADIUS, {"dimdec": 1, "dimzin": 0}, {}),
    (RADIUS, {"dimdec": 2, "dimzin": 0, "dimlfac": 20}, {}),
    (DIAMETER, {"dimdec": 0, "dimzin": 0, "dimpost": "<>mm"}, {}),
    (DIAMETER, {"dimdec": 4, "dimzin": 0}, {"dimdec": 2, "dimzin": 8}),
    (ANGLE, {"dimdec": 4, "dimzin": 0, "dimadec": 1, "dimazin": 0}, {}),
    (ANGLE, {"dimdec": 4, "dimzin": 0, "dimadec": 3, "dimazin": 2}, {}),
    (ANGLE, {"dimdec": 4, "dimzin": 0, "dimadec": 0, "dimazin": 0}, {"dimadec": 2}),
    (ARC, {"dimdec": 2, "dimzin": 0}, {}),
    (ARC, {"dimdec": 3, "dimzin": 8, "dimlfac": 10}, {}),
    (ORDINATE, {"dimdec": 2, "dimzin": 0}, {}),
    (ORDINATE, {"dimdec": 3, "dimzin": 8}, {"dimlfac": 2.5}),
    (RIGHT, angle(dimaunit=2), {}),
    (RIGHT, angle(dimaunit=3, dimadec=4), {}),
    (ODD, angle(dimaunit=2, dimazin=2), {}),
    (ODD, angle(dimaunit=3, dimadec=4, dimazin=3), {}),
    (RIGHT, angle(dimaunit=1, dimadec=0), {}),
    (ODD, angle(dimaunit=1, dimadec=2), {}),
    (ODD, angle(dimaunit=1, dimadec=4), {}),
    (ANGLE, angle(), {"dimaunit": 2}),
    (RIGHT, angle(dimaunit=2, dimadec=1), {"dimaunit": 0}),
    (LINES, angle(dimaunit=3, dimadec=3), {}),
    (ARC, {"dimdec": 2, "dimzin": 0, "dimaunit": 2}, {}),
    (RADIUS2, {"dimdec": 0, "dimzin": 0, "dimlfac": 1000, "dimpost": "R<> mm"}, {}),
    (RADIUS2, {"dimdec": 0, "dimzin": 0, "dimlfac": 1000}, {"dimpost": "R<> mm"}),
    (RADIUS2, {"dimdec": 1, "dimzin": 0, "dimpost": "<> m"}, {}),
]


doc = ezdxf.new("R2000")
msp = doc.modelspace()
lines = ["# made by make_dimension_reference.py with python3-ezdxf %s" % ezdxf.__version__]
for index, ((kind, args), style_values, override) in enumerate(CASES):
    name = "V%d" % index
    attribs = dict(BASE)
    attribs.update(style_values)
    doc.dimstyles.new(name, dxfattribs=attribs)
    dim = add(msp, kind, args, name, override)
    dim.render()
    entity = dim.dimension
    block = doc.blocks.get(entity.dxf.geometry)
    texts = [e.text for e in block if e.dxftype() in ("MTEXT", "TEXT")]
    assert len(texts) == 1, texts
    shown = texts[0].replace("°", "%%d")
    own = own_groups(entity)
    style = [(GROUPS[k], number(v)) for k, v in sorted(attribs.items()) if k in GROUPS]
    style += [(41, 0.25), (140, 0.25), (147, 0.1), (42, 0.125), (44, 0.375), (77, 0), (172, 1)]
    overrides = [(GROUPS[k], number(v)) for k, v in sorted(override.items())]
    lines.append("\t".join([shown, groups(own), groups(style), groups(overrides)]))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "dimension_reference.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
