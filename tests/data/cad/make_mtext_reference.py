#!/usr/bin/python3
"""Writes mtext_reference.txt: the plain text python3-ezdxf reads from
formatted multi-line texts, the independent reference of the format-code
parser. Run once; the tests read the file.

Lines: the formatted text, a tab, the plain text with line breaks as "|".
Only codes whose plain reading both sides agree on are listed (ezdxf drops
unknown code letters and decodes carets, which this program shows)."""
import os
from ezdxf.tools.text import plain_mtext

TEXTS = [
    "{\\fArial|b1;bold}plain",
    "\\LUnder\\lOver",
    "\\Oover\\olined",
    "1\\P2",
    "A\\PB\\PC",
    "a\\\\b",
    "\\S1/2;",
    "Grade 45{\\H0.5x;\\S1/2;}",
    "x\\H2x;Big",
    "Line {\\H0.7x;small} text\\Pnext",
    "{\\C1;red}{\\c255;blue}",
    "\\pi-1,l2,t3;indented",
    "\\pxqc;centred",
    "\\T1.5;\\W0.8;narrow",
    "\\A1;mid\\A0;dle",
    "{\\Fromans.shx;stroke} {\\fTimes New Roman|b0|i1|c0|p18;face}",
    "Point {\\L12}\\PHeight 102.5 m",
    "{{nested}} braces",
]

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "mtext_reference.txt"), "w", encoding="utf-8") as out:
    for t in TEXTS:
        out.write(t + "\t" + plain_mtext(t, split=False).replace("\n", "|") + "\n")
