#!/usr/bin/python3
"""Writes two R2000 drawings with structure words where they do not belong,
as hand-edited or badly merged files have them (stray_words.dxf,
stray_table.dxf).

Both hold block B (two lines), block C (a circle) and, in model space, two
lines, a reference of each block and a circle. stray_words.dxf then has:
  - "0 ENDTAB" before the first entity of ENTITIES;
  - "0 SEQEND" before the first reference;
  - "0 ENDBLK" after the last entity, before ENTITIES' ENDSEC;
  - "0 ENDTAB" before the first line of B;
  - "0 SEQEND" between the two lines of B;
  - "0 ENDBLK" after B's end, before C.
stray_table.dxf has "0 TABLE" (with "2 LAYER", "70 1") before the first
entity of ENTITIES and after B's end. (ezdxf cannot take the extents of a
reference whose block holds a TABLE: the reader's own tests have that one.)
Run with the system's python3 (it has ezdxf); the files are written beside
this script:

    /usr/bin/python3 tests/data/cad/dxf/make_stray_word_fixtures.py
"""
import io
import os
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = [("0", "TABLE"), ("2", "LAYER"), ("70", "1")]


def drawing():
    doc = ezdxf.new("R2000", setup=False)
    b = doc.blocks.new("B")
    b.add_line((0, 0), (1, 1))
    b.add_line((2, 0), (3, 1))
    doc.blocks.new("C").add_circle((0, 0), 2)
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0))
    msp.add_line((0, 5), (10, 5))
    msp.add_blockref("B", (20, 0))
    msp.add_blockref("C", (30, 10))
    msp.add_circle((40, 0), 1)
    out = io.StringIO()
    doc.write(out)
    lines = out.getvalue().split("\n")
    return [(lines[i].strip(), lines[i + 1].strip()) for i in range(0, len(lines) - 1, 2)]


def objects(pairs):
    """The pairs split into objects, each from its "0" group on."""
    out = []
    for pair in pairs:
        if pair[0] == "0" or not out:
            out.append([])
        out[-1].append(pair)
    return out


def group(obj, code):
    return next((v for c, v in obj if c == code), None)


def places(objs):
    """The index of the object each stray stands before."""
    at = {}
    entities = next(i for i, o in enumerate(objs) if o[0][1] == "SECTION" and group(o, "2") == "ENTITIES")
    at["entities start"] = entities + 1
    at["before insert"] = next(i for i in range(entities, len(objs)) if objs[i][0][1] == "INSERT")
    at["entities end"] = next(i for i in range(entities, len(objs)) if objs[i][0][1] == "ENDSEC")
    b = next(i for i, o in enumerate(objs) if o[0][1] == "BLOCK" and group(o, "2") == "B")
    at["B start"] = b + 1
    at["B middle"] = b + 2
    at["after B"] = next(i for i in range(b, len(objs)) if objs[i][0][1] == "ENDBLK") + 1
    return at


def write(name, strays):
    objs = objects(drawing())
    at = places(objs)
    for place, groups in sorted(strays.items(), key=lambda s: -at[s[0]]):
        objs.insert(at[place], groups)
    path = os.path.join(HERE, name)
    with open(path, "w", encoding="ascii", newline="") as f:
        f.write("".join("%s\n%s\n" % pair for obj in objs for pair in obj))
    print(path, os.path.getsize(path))


def main():
    write("stray_words.dxf", {
        "entities start": [("0", "ENDTAB")], "before insert": [("0", "SEQEND")],
        "entities end": [("0", "ENDBLK")], "B start": [("0", "ENDTAB")], "B middle": [("0", "SEQEND")],
        "after B": [("0", "ENDBLK")]})
    write("stray_table.dxf", {"entities start": TABLE, "after B": TABLE})
    return 0


if __name__ == "__main__":
    sys.exit(main())
