#!/usr/bin/python3
"""The canonical dump of a DXF drawing as ezdxf reads it.

The same text as the C++ dumper (tests/cad/io/support/DxfDump.h) writes for
our reader, so that the two can be compared line by line (compare_dumps.py):

    E <handle or -> <KIND> <layer>     one per model-space entity, file order;
                                       then the hatches of the blocks
    P <x> <y> <z>                      its defining points
    N <value>                          its defining numbers
    T <text>                           its texts (UTF-8)
    K <rrggbb>                         its true colour (ezdxf: only where
                                       the file gives one; ours: every
                                       colour of its own)
    C <KIND> <count>                   entities by kind
    L <LAYER>                          layer names, upper-cased, sorted
    Y <LAYER> <rrggbb>                 a layer's true colour (as K)
    G curved|straight                  whether the extents hold curves
    X <x1> <y1> <z1> <x2> <y2> <z2>    model-space extents, texts left out
                                       ("X empty" when there is nothing)

Only the kinds our reader takes are written (LWPOLYLINE counts as POLYLINE,
3DLINE as LINE, TRACE as SOLID, ARC_DIMENSION as DIMENSION). Numbers are written with 17 significant digits.

    ezdxf_dump.py FILE                 the dump of one file on stdout
    ezdxf_dump.py --list LIST --out DIR [--jobs N]
                                       the dump of the i-th file of LIST
                                       (one path a line) into DIR/i.txt;
                                       "ERROR <message>" for a refused file
                                       (one refused as damaged is read by
                                       ezdxf's recover mode)
"""
import argparse
import logging
import math
import multiprocessing
import os
import sys

import ezdxf
import ezdxf.bbox
import ezdxf.disassemble
import ezdxf.recover

# DXF names our reader has handlers for, and the kind it reports them as.
HANDLED = {
    "LINE": "LINE", "3DLINE": "LINE", "SOLID": "SOLID", "CIRCLE": "CIRCLE", "ARC": "ARC",
    "ELLIPSE": "ELLIPSE", "DIMENSION": "DIMENSION", "LEADER": "LEADER", "POLYLINE": "POLYLINE",
    "LWPOLYLINE": "POLYLINE", "SPLINE": "SPLINE", "INSERT": "INSERT",
    "TEXT": "TEXT", "MTEXT": "MTEXT", "ATTDEF": "ATTDEF", "ATTRIB": "ATTRIB", "VIEWPORT": "VIEWPORT",
    "3DFACE": "3DFACE", "POINT": "POINT", "IMAGE": "IMAGE", "REGION": "REGION",
    "3DSOLID": "3DSOLID", "BODY": "BODY", "ACAD_TABLE": "ACAD_TABLE", "OLE2FRAME": "OLE2FRAME",
    "ACAD_PROXY_ENTITY": "ACAD_PROXY_ENTITY", "HATCH": "HATCH", "TRACE": "SOLID",
    "ARC_DIMENSION": "DIMENSION",
}
TEXTS = {"TEXT", "MTEXT", "ATTRIB", "ATTDEF"}
CURVED = {"CIRCLE", "ARC", "ELLIPSE", "SPLINE", "HATCH"}
# Left out of the extents on both sides: texts, viewports (frames of paper
# views) and what carries no geometry of its own here.
NOT_IN_EXTENTS = TEXTS | {"VIEWPORT", "REGION", "3DSOLID", "BODY", "ACAD_TABLE", "OLE2FRAME",
                          "ACAD_PROXY_ENTITY"}


def num(v):
    v = float(v)
    if v == 0:
        v = 0.0  # no "-0"
    return format(v, ".17g")


def pt(v):
    v = tuple(v) + (0.0,) * (3 - len(tuple(v)))
    return "P %s %s %s" % (num(v[0]), num(v[1]), num(v[2]))


def text_of(e):
    return e.dxf.get("text", "")


def pt2(v):
    return pt((v[0], v[1], 0.0))


def hatch_lines(e):
    """The boundary paths edge by edge, as the C++ dumper writes them."""
    out = ["N %d" % len(e.paths)]
    for path in e.paths:
        if path.type == ezdxf.entities.BoundaryPathType.POLYLINE:
            out += ["N 1", "N 0", "N %d" % int(bool(path.is_closed))]
            for x, y, b in path.vertices:
                out.append(pt2((x, y)))
                if b:
                    out.append("N " + num(b))
            continue
        out.append("N %d" % len(path.edges))
        for edge in path.edges:
            t = edge.type
            if t == ezdxf.entities.EdgeType.LINE:
                out += ["N 1", pt2(edge.start), pt2(edge.end)]
            elif t == ezdxf.entities.EdgeType.ARC:
                out += ["N 2", pt2(edge.center), "N " + num(edge.radius), "N " + num(edge.start_angle),
                        "N " + num(edge.end_angle), "N %d" % int(bool(edge.ccw))]
            elif t == ezdxf.entities.EdgeType.ELLIPSE:
                out += ["N 3", pt2(edge.center), pt2(edge.major_axis), "N " + num(edge.ratio),
                        "N " + num(edge.start_angle), "N " + num(edge.end_angle), "N %d" % int(bool(edge.ccw))]
            elif t == ezdxf.entities.EdgeType.SPLINE:
                out += ["N 4", "N %d" % edge.degree, "N %d" % len(edge.control_points),
                        "N %d" % len(edge.knot_values), "N %d" % len(edge.weights)]
    return out


def entity_lines(e, kind):
    out = []
    t = e.dxftype()
    d = e.dxf
    if kind == "LINE":
        out += [pt(d.start), pt(d.end)]
    elif kind == "POINT":
        out.append(pt(d.location))
    elif kind == "CIRCLE":
        out += [pt(d.center), "N " + num(d.radius)]
    elif kind == "ARC":
        out += [pt(d.center), "N " + num(d.radius), pt(e.start_point), pt(e.end_point)]
    elif kind == "ELLIPSE":
        out += [pt(d.center), pt(d.major_axis), "N " + num(d.ratio),
                "N " + num(d.get("start_param", 0.0)), "N " + num(d.get("end_param", 2 * math.pi))]
    elif t == "LWPOLYLINE":
        z = d.get("elevation", 0.0)
        for x, y, b in e.get_points("xyb"):
            out.append(pt((x, y, z)))
            if b:
                out.append("N " + num(b))
    elif t == "POLYLINE":
        for v in e.vertices:
            out.append(pt(v.dxf.location))
            b = v.dxf.get("bulge", 0.0)
            if b:
                out.append("N " + num(b))
    elif kind == "SPLINE":
        out.append("N %d" % len(e.control_points))
        out += [pt(p) for p in e.control_points]
        out.append("N %d" % len(e.fit_points))
        out += [pt(p) for p in e.fit_points]
    elif kind == "LEADER":
        out += [pt(p) for p in e.vertices]
    elif kind in ("SOLID", "3DFACE"):
        out += [pt(d.vtx0), pt(d.vtx1), pt(d.vtx2), pt(d.get("vtx3", d.vtx2))]
    elif kind in ("TEXT", "ATTRIB", "ATTDEF"):
        out += [pt(d.insert), "T " + text_of(e)]
    elif kind == "MTEXT":
        out += [pt(d.insert), "T " + e.text]
    elif kind == "INSERT":
        out.append(pt(d.insert))
        for a in e.attribs:
            out.append("T %s=%s" % (a.dxf.get("tag", ""), text_of(a)))
    elif kind == "DIMENSION":
        out.append(pt(d.defpoint))
    elif kind == "HATCH":
        out += hatch_lines(e)
    elif kind == "IMAGE":
        out.append(pt(d.insert))
    elif kind == "VIEWPORT":
        out.append(pt(d.center))
    return out


def is_curved(e):
    t = e.dxftype()
    if t in CURVED:
        return True
    if t == "LWPOLYLINE":
        return any(b for _, _, b in e.get_points("xyb"))
    if t == "POLYLINE":
        return any(v.dxf.get("bulge", 0.0) for v in e.vertices)
    return False


# Whether the last file read needed the recover mode.
RECOVERED = [False]


def read(path):
    """ezdxf's document of the file; one its reader refuses for a damaged
    structure (a stray ENDSEC, a section without its end) through its
    recover mode, which reads past the damage as ours does."""
    RECOVERED[0] = False
    try:
        return ezdxf.readfile(path)
    except ezdxf.DXFStructureError:
        RECOVERED[0] = True
        # Its account of each value it mends is no part of the dump.
        log = logging.getLogger("ezdxf")
        level = log.level
        log.setLevel(logging.ERROR)
        try:
            doc, _ = ezdxf.recover.readfile(path)
        finally:
            log.setLevel(level)
        return doc


def dump(path):
    doc = read(path)
    # A release-12 drawing may come without handles (ezdxf then makes its
    # own): its entities are compared in file order.
    no_handles = doc.dxfversion <= "AC1009" and not doc.header.get("$HANDLING", 0)
    msp = doc.modelspace()
    lines = []
    counts = {}
    for e in msp:
        kind = HANDLED.get(e.dxftype())
        if kind is None:
            continue
        counts[kind] = counts.get(kind, 0) + 1
        handle = "-" if no_handles else e.dxf.handle.upper()
        lines.append("E %s %s %s" % (handle, kind, e.dxf.get("layer", "0")))
        lines += entity_lines(e, kind)
        if e.dxf.hasattr("true_color"):
            lines.append("K %06x" % (e.dxf.true_color & 0xFFFFFF))
    # The hatches of the blocks (not the layouts' own), not counted.
    for block in doc.blocks:
        if block.block_record.is_any_layout:
            continue
        for e in block:
            if e.dxftype() == "HATCH":
                handle = "-" if no_handles else e.dxf.handle.upper()
                lines.append("E %s HATCH %s" % (handle, e.dxf.get("layer", "0")))
                lines += hatch_lines(e)
    for kind in sorted(counts):
        lines.append("C %s %d" % (kind, counts[kind]))
    layers = {layer.dxf.name.upper() for layer in doc.layers}
    for e in doc.entitydb.values():
        if e.dxf.hasattr("layer") and e.dxftype() in HANDLED:
            layers.add(e.dxf.layer.upper())
    lines += ["L " + name for name in sorted(layers)]
    lines += ["Y %s %06x" % (layer.dxf.name.upper(), layer.dxf.true_color & 0xFFFFFF)
              for layer in sorted(doc.layers, key=lambda la: la.dxf.name.upper())
              if layer.dxf.hasattr("true_color")]
    parts = [e for e in ezdxf.disassemble.recursive_decompose(
        [e for e in msp if e.dxftype() in HANDLED and e.dxftype() not in NOT_IN_EXTENTS])
        if e.dxftype() in HANDLED and e.dxftype() not in NOT_IN_EXTENTS]
    lines.append("G " + ("curved" if any(is_curved(e) for e in parts) else "straight"))
    box = ezdxf.bbox.extents(parts)
    if box.has_data:
        lines.append("X " + " ".join(num(v) for v in (*box.extmin, *box.extmax)))
    else:
        lines.append("X empty")
    return "\n".join(lines) + "\n"


def dump_to(item):
    index, path, out = item
    try:
        text = dump(path)
    except Exception as error:  # ezdxf refuses the file: say so, go on
        text = "ERROR %s: %s\n" % (type(error).__name__, str(error).replace("\n", " "))
    with open(os.path.join(out, "%d.txt" % index), "w", encoding="utf-8") as f:
        f.write(text)
    # A file ezdxf read only through its recover mode is marked beside its dump.
    if RECOVERED[0]:
        open(os.path.join(out, "%d.recovered" % index), "w").close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file", nargs="?")
    parser.add_argument("--list")
    parser.add_argument("--out")
    parser.add_argument("--jobs", type=int, default=1)
    args = parser.parse_args()
    if args.file:
        sys.stdout.write(dump(args.file))
        return 0
    with open(args.list, encoding="utf-8") as f:
        paths = [line.rstrip("\n") for line in f if line.strip()]
    os.makedirs(args.out, exist_ok=True)
    items = [(i, p, args.out) for i, p in enumerate(paths)]
    if args.jobs > 1:
        with multiprocessing.Pool(args.jobs) as pool:
            pool.map(dump_to, items, chunksize=8)
    else:
        for item in items:
            dump_to(item)
    return 0


if __name__ == "__main__":
    sys.exit(main())
