#!/usr/bin/python3
"""Writes compound_reference.txt: the stream paths and sizes python3-olefile
reads from compound files, for the storage reader's black-box test.

Lines: "file <path>" then "stream <size> <path with / between storages>".
Paths under /usr/share/doc are the workbooks libspreadsheet-parseexcel-perl
ships; the test skips them where an image leaves /usr/share/doc out."""
import glob
import os
import olefile

here = os.path.dirname(os.path.abspath(__file__))
files = ["workbooks/table.xls"]
files += sorted(glob.glob(
    "/usr/share/doc/libspreadsheet-parseexcel-perl/examples/sample/Excel/*.xls"))
with open(os.path.join(here, "compound_reference.txt"), "w", encoding="utf-8") as out:
    for f in files:
        path = f if f.startswith("/") else os.path.join(here, "..", f)
        if not olefile.isOleFile(path):
            continue
        ole = olefile.OleFileIO(path)
        out.write("file %s\n" % f)
        for entry in ole.listdir(streams=True, storages=False):
            name = "/".join(entry)
            out.write("stream %d %s\n" % (ole.get_size(name), name.encode("unicode_escape").decode("ascii")))
        ole.close()
