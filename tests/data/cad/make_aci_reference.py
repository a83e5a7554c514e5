#!/usr/bin/python3
"""Writes aci_reference.txt: the colour-index palette of python3-ezdxf
(ezdxf.colors.DXF_DEFAULT_COLORS), the independent reference of the CAD
model's palette. Run once; the tests read the file.

Each line: the index and its colour as six hexadecimal digits, red first
(RRGGBB, as ezdxf stores it).
"""
import os

import ezdxf
from ezdxf.colors import DXF_DEFAULT_COLORS

HERE = os.path.dirname(os.path.abspath(__file__))
lines = ["# made by make_aci_reference.py with python3-ezdxf %s" % ezdxf.__version__]
for index, color in enumerate(DXF_DEFAULT_COLORS):
    lines.append("%d %06X" % (index, color))
with open(os.path.join(HERE, "aci_reference.txt"), "w", newline="\n") as f:
    f.write("\n".join(lines) + "\n")
