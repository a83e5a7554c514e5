#!/usr/bin/python3
"""Compares the canonical dump of our DXF reader with ezdxf's (the format is
described in ezdxf_dump.py).

Entities are matched by handle, or in file order where ezdxf gives none
(release-12 drawings); for each: kind, layer (ignoring letter case), defining
points and numbers within 1e-9 relative, texts (the letter codes %%d, %%p,
%%c and the escapes \\U+XXXX taken as the characters they stand for). Then
the counts by kind, the layer names (ignoring letter case; "0" and
"DEFPOINTS" only where ours has them, as ezdxf adds both to every drawing it
reads) and the
model-space extents: within 1e-9
relative when only straight edges make them, else within the flattening of
the curves (ours: 47 segments a circle; ezdxf's: 0.01 drawing units).

    compare_dumps.py OURS THEIRS       prints the differences; exit 1 if any
"""
import re
import sys

RELATIVE = 1e-9
# Our circles are 47-gons: the gap to the true curve is r (1 - cos(pi / 47)),
# below 0.0023 of the radius; ezdxf flattens to 0.01 units.
CURVE_RELATIVE = 0.003
CURVE_ABSOLUTE = 0.011
MAX_REPORTED = 20


def parse(text):
    d = {"entities": [], "counts": {}, "layers": set(), "colours": {}, "curved": False, "extents": None,
         "error": None}
    current = None
    for line in text.splitlines():
        if not line:
            continue
        tag, _, rest = line.partition(" ")
        if tag == "ERROR":
            d["error"] = rest
        elif tag == "E":
            handle, kind, layer = (rest.split(" ", 2) + ["", ""])[:3]
            current = {"handle": handle, "kind": kind, "layer": layer, "items": [], "colour": None}
            d["entities"].append(current)
        elif tag == "K":
            current["colour"] = rest.lower()
        elif tag == "Y":
            name, colour = rest.rsplit(" ", 1)
            d["colours"][name.upper()] = colour.lower()
        elif tag == "P":
            current["items"].append(("P", tuple(float(v) for v in rest.split())))
        elif tag == "N":
            current["items"].append(("N", (float(rest),)))
        elif tag == "T":
            current["items"].append(("T", rest))
        elif tag == "C":
            kind, count = rest.rsplit(" ", 1)
            d["counts"][kind] = int(count)
        elif tag == "L":
            d["layers"].add(rest.upper())
        elif tag == "G":
            d["curved"] = rest == "curved"
        elif tag == "X":
            d["extents"] = None if rest == "empty" else tuple(float(v) for v in rest.split())
        elif tag == "XB":
            d["built_extents"] = None if rest == "empty" else tuple(float(v) for v in rest.split())
    return d


def close(a, b, rel=RELATIVE, absolute=0.0):
    return abs(a - b) <= max(absolute, rel * max(1.0, abs(a), abs(b)))


CODES = {"%%d": "°", "%%D": "°", "%%p": "±", "%%P": "±", "%%c": "⌀", "%%C": "⌀", "Ø": "⌀", "%%%": "%"}


UNICODE_ESCAPE = re.compile(r"\\U\+([0-9A-Fa-f]{4})")


def plain(text):
    text = UNICODE_ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text)
    for code, char in CODES.items():
        text = text.replace(code, char)
    return text


def compare_entity(ours, theirs, where):
    faults = []
    if ours["kind"] != theirs["kind"]:
        return ["%s: kind %s, ezdxf %s" % (where, ours["kind"], theirs["kind"])]
    if ours["layer"].upper() != theirs["layer"].upper():
        faults.append("%s: layer %r, ezdxf %r" % (where, ours["layer"], theirs["layer"]))
    # ezdxf names the true colours the file gives; ours every colour of its own.
    if theirs["colour"] is not None and ours["colour"] != theirs["colour"]:
        faults.append("%s: true colour %s, ezdxf %s" % (where, ours["colour"], theirs["colour"]))
    a, b = ours["items"], theirs["items"]
    if [t for t, _ in a] != [t for t, _ in b]:
        faults.append("%s: items %s, ezdxf %s" % (where, "".join(t for t, _ in a), "".join(t for t, _ in b)))
        return faults
    for i, ((tag, va), (_, vb)) in enumerate(zip(a, b)):
        if tag == "T":
            if plain(va) != plain(vb):
                faults.append("%s: text %r, ezdxf %r" % (where, va, vb))
        elif not all(close(x, y) for x, y in zip(va, vb)):
            faults.append("%s: %s #%d %s, ezdxf %s" % (where, tag, i, va, vb))
    return faults


def compare(ours_text, theirs_text, extents_absolute=None):
    """The differences; extents_absolute, when given, is the tolerance of
    the extents in drawing units instead of the rules above: a drawing
    whose dimensions come without blocks compared with its twin whose
    blocks ezdxf made (ours then with the dimensions it built)."""
    ours, theirs = parse(ours_text), parse(theirs_text)
    if theirs["error"] is not None:
        return []  # ezdxf refuses the file: a clean load or a clear error is enough
    if ours["error"] is not None:
        return ["our reader failed: %s" % ours["error"]]
    faults = []
    by_order = any(e["handle"] == "-" for e in theirs["entities"])
    if by_order:
        if len(ours["entities"]) != len(theirs["entities"]):
            faults.append("%d entities, ezdxf %d" % (len(ours["entities"]), len(theirs["entities"])))
        pairs = list(zip(ours["entities"], theirs["entities"]))
    else:
        index = {}
        for e in ours["entities"]:
            index[e["handle"]] = e
        pairs = []
        for e in theirs["entities"]:
            o = index.get(e["handle"])
            if o is None:
                faults.append("entity %s (%s): missing" % (e["handle"], e["kind"]))
            else:
                pairs.append((o, e))
    for n, (o, t) in enumerate(pairs):
        where = "entity %s" % (t["handle"] if not by_order else "#%d" % n)
        faults += compare_entity(o, t, where)
    if ours["counts"] != theirs["counts"]:
        faults.append("counts %s, ezdxf %s" % (sorted(ours["counts"].items()), sorted(theirs["counts"].items())))
    # ezdxf adds the layers "0" and "DEFPOINTS" to every drawing it reads.
    made = {"0", "DEFPOINTS"} - ours["layers"]
    if ours["layers"] != theirs["layers"] - made:
        faults.append("layers: ours only %s, ezdxf only %s"
                      % (sorted(ours["layers"] - theirs["layers"]), sorted(theirs["layers"] - made - ours["layers"])))
    for name, colour in sorted(theirs["colours"].items()):
        if ours["colours"].get(name) != colour:
            faults.append("layer %s: true colour %s, ezdxf %s" % (name, ours["colours"].get(name), colour))
    a, b = ours["extents"], theirs["extents"]
    if extents_absolute is not None and "built_extents" in ours:
        a = ours["built_extents"]  # ours with the dimensions it built, against the twin ezdxf built
    if (a is None) != (b is None):
        faults.append("extents %s, ezdxf %s" % (a, b))
    elif a is not None:
        curved = ours["curved"] or theirs["curved"]
        size = max(b[3] - b[0], b[4] - b[1], b[5] - b[2], 0.0)
        absolute = CURVE_ABSOLUTE + CURVE_RELATIVE * size if curved else 0.0
        if extents_absolute is not None:
            absolute = extents_absolute
        if not all(close(x, y, rel=0.0 if extents_absolute is not None else RELATIVE, absolute=absolute)
                   for x, y in zip(a, b)):
            faults.append("extents %s, ezdxf %s (%s)" % (a, b, "curved" if curved else "straight"))
    if len(faults) > MAX_REPORTED:
        faults = faults[:MAX_REPORTED] + ["... %d more" % (len(faults) - MAX_REPORTED)]
    return faults


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        ours = f.read()
    with open(sys.argv[2], encoding="utf-8", errors="replace") as f:
        theirs = f.read()
    faults = compare(ours, theirs)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
