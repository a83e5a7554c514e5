#!/usr/bin/python3
"""Writes two small drawings of multi-line texts and mtext_layout_reference.txt,
python3-ezdxf's reading of them: the independent reference of the MTEXT
reader and layout. Run once; the tests read the files.

mtext_wrap_r2000.dxf: R2000 in ANSI_1252, Cyrillic and Greek words as
"\\U+" codes, an umlaut as its byte, in texts narrow enough to wrap.
mtext_wrap_r2018.dxf: the same words as UTF-8 in R2018, and a text in two
columns whose "Embedded Object" repeats the direction, the insertion point
and the sizes with the text's own group codes.

Lines of the reference (tab-separated), one per MTEXT in file order: the
file, the insertion point, the rotation in degrees, the character height,
the reference width, the column count (1 without columns), and the text's
lines as ezdxf reads them (explicit breaks and column breaks) joined by
"|". ezdxf leaves "\\U+" codes to the caller: they are decoded with its own
decode_dxf_unicode.
"""
import os

import ezdxf
from ezdxf.lldxf.encoding import decode_dxf_unicode
from ezdxf.tools.text import plain_mtext

HERE = os.path.dirname(os.path.abspath(__file__))

RUSSIAN_U = "\\U+0420\\U+0435\\U+043A\\U+0430 \\U+0414\\U+043E\\U+043D"  # Река Дон
GREEK_U = "\\U+03B1\\U+03B2\\U+03B3 \\U+03B4\\U+03B5"  # αβγ δε
RUSSIAN = "\u0420\u0435\u043a\u0430 \u0414\u043e\u043d"
GREEK = "\u03b1\u03b2\u03b3 \u03b4\u03b5"


def groups(pairs):
    return "".join("%d\n%s\n" % (code, value) for code, value in pairs)


def drawing(version, entities):
    head = [(0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, version),
            (9, "$DWGCODEPAGE"), (3, "ANSI_1252"), (0, "ENDSEC"),
            (0, "SECTION"), (2, "ENTITIES")]
    return groups(head + entities + [(0, "ENDSEC"), (0, "EOF")])


def mtext(handle, x, y, width, text, embedded=()):
    return ([(0, "MTEXT"), (5, handle), (100, "AcDbEntity"), (8, "0"), (100, "AcDbMText"),
             (10, x), (20, y), (30, 0), (40, 2.5), (41, width), (71, 1), (1, text)] + list(embedded))


COLUMNS = [(101, "Embedded Object"), (70, 1), (10, 1), (20, 0), (30, 0), (11, 100), (21, 50), (31, 0),
           (40, 30), (41, 20), (42, 65), (43, 20), (71, 1), (72, 2), (44, 30), (45, 5), (73, 0), (74, 0)]

FILES = {
    "mtext_wrap_r2000.dxf": ("AC1015", "cp1252", [
        mtext("2A", 0, 0, 9, "Plan: %s %s M\u00fchle" % (RUSSIAN_U, GREEK_U)),
        mtext("2B", 0, -20, 12, "Site \\U+0441\\U+0435\\U+0432\\U+0435\\U+0440\\U+0020\\U+044E\\U+0433"
              "\\U+0020\\U+0437\\U+0430\\U+043F\\U+0430\\U+0434\\Pnext line"),
    ]),
    "mtext_wrap_r2018.dxf": ("AC1032", "utf-8", [
        mtext("2A", 0, 0, 9, "Plan: %s %s M\u00fchle" % (RUSSIAN, GREEK)),
        mtext("2B", 100, 50, 30, "First column of words\\N\u0412\u0442\u043e\u0440\u0430\u044f "
              "\u043a\u043e\u043b\u043e\u043d\u043a\u0430", COLUMNS),
    ]),
}


def num(v):
    return "%.17g" % v


lines = ["# made by make_mtext_layout_reference.py with python3-ezdxf %s" % ezdxf.__version__]
for name, (version, encoding, entities) in FILES.items():
    path = os.path.join(HERE, name)
    with open(path, "w", encoding=encoding, newline="\n") as f:
        f.write(drawing(version, [g for e in entities for g in e]))
    doc = ezdxf.readfile(path)
    for e in doc.modelspace().query("MTEXT"):
        columns = e.columns.count if e.has_columns else 1
        text = plain_mtext(decode_dxf_unicode(e.all_columns_raw_content()), split=True)
        lines.append("\t".join([name, " ".join(num(v) for v in e.dxf.insert), num(e.get_rotation()),
                                num(e.dxf.char_height), num(e.dxf.width), str(columns), "|".join(text)]))

with open(os.path.join(HERE, "mtext_layout_reference.txt"), "w", encoding="utf-8", newline="\n") as f:
    f.write("\n".join(lines) + "\n")
