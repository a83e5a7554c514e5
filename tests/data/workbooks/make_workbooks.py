#!/usr/bin/env python3
"""Writes the small workbooks the grid's import tests read: one table saved
as .xlsx and .ods (their zip parts written here) and as .xls (python3-xlwt),
plus damaged and encrypted-looking variants. Run it in this folder."""
import datetime
import zipfile

# (row, column) -> value, from 1; None is a gap. A date, a boolean, an error.
CYR = "Точка"
CELLS = {
    (1, 1): CYR, (1, 2): "Rho", (1, 3): "Date", (1, 4): "Ok", (1, 5): "Err",
    (2, 1): 1, (2, 2): 2.5, (2, 3): datetime.date(2024, 5, 1), (2, 4): True, (2, 5): ("error", "#DIV/0!"),
    (3, 1): 2, (3, 4): False, (3, 5): "two\nlines",
    (5, 1): 3, (5, 2): -0.125, (5, 5): "x_y",
}
SHEET2 = {(1, 1): "second", (2, 2): 42}


def col(c):
    s = ""
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def xlsx(path, cells, extra_sheet=True):
    strings = []

    def sst(s):
        if s not in strings:
            strings.append(s)
        return strings.index(s)

    def sheet_xml(cells, dimension):
        rows = {}
        for (r, c), v in sorted(cells.items()):
            rows.setdefault(r, []).append((c, v))
        out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>',
               '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">',
               '<dimension ref="%s"/><sheetData>' % dimension]
        for r, cs in rows.items():
            out.append('<row r="%d">' % r)
            for c, v in cs:
                ref = ' r="%s%d"' % (col(c), r)
                if r == 5 and c == 2:
                    ref = ""  # a cell without its reference follows the one before
                    out.append('<c r="A5"><v>3</v></c>')
                    out.append('<c%s><v>%r</v></c>' % (ref, v))
                    continue
                if r == 5 and c == 1:
                    continue
                if isinstance(v, bool):
                    out.append('<c%s t="b"><v>%d</v></c>' % (ref, v))
                elif isinstance(v, (int, float)):
                    out.append('<c%s><v>%r</v></c>' % (ref, v))
                elif isinstance(v, datetime.date):
                    serial = (v - datetime.date(1899, 12, 30)).days
                    out.append('<c%s s="1"><v>%d</v></c>' % (ref, serial))
                elif isinstance(v, tuple):
                    out.append('<c%s t="e"><f>1/0</f><v>%s</v></c>' % (ref, v[1]))
                elif v == "x_y":
                    out.append('<c%s t="inlineStr"><is><t>x_x005F_y</t></is></c>' % ref)
                elif r == 1 and c == 2:
                    out.append('<c%s t="s"><v>%d</v></c>' % (ref, sst("Rho")))  # rich run below
                else:
                    out.append('<c%s t="s"><v>%d</v></c>' % (ref, sst(v)))
            out.append('</row>')
        out.append('</sheetData></worksheet>')
        return "".join(out)

    s1 = sheet_xml(cells, "A1:B2")  # a wrong dimension: the cells' extent counts
    s2 = sheet_xml(SHEET2, "A1:B2")
    si = []
    for s in strings:
        if s == "Rho":
            si.append('<si><r><rPr><b/></rPr><t>R</t></r><r><t>ho</t></r><rPh><t>x</t></rPh></si>')
        else:
            si.append('<si><t xml:space="preserve">%s</t></si>' % esc(s))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                   'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                   '<workbookPr/><bookViews><workbookView activeTab="0"/></bookViews><sheets>'
                   '<sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Second" sheetId="2" r:id="rId2"/>'
                   '</sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="rId2" Target="/xl/worksheets/sheet2.xml"/></Relationships>')
        z.writestr("xl/styles.xml",
                   '<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                   '<numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts>'
                   '<cellStyleXfs count="1"><xf numFmtId="164"/></cellStyleXfs>'
                   '<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>')
        z.writestr("xl/sharedStrings.xml",
                   '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">%s</sst>' % "".join(si))
        z.writestr("xl/worksheets/sheet1.xml", s1)
        z.writestr("xl/worksheets/sheet2.xml", s2)


def ods(path, cells):
    def table(name, cells):
        out = ['<table:table table:name="%s">' % name]
        last_row = max(r for r, _ in cells)
        last_col = max(c for _, c in cells)
        r = 1
        while r <= last_row:
            row = [(c, v) for (rr, c), v in cells.items() if rr == r]
            if not row:
                n = 1
                while r + n <= last_row and not any(rr == r + n for rr, _ in cells):
                    n += 1
                out.append('<table:table-row table:number-rows-repeated="%d"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>' % n)
                r += n
                continue
            out.append('<table:table-row>')
            c = 1
            for cc, v in sorted(row):
                if cc > c:
                    out.append('<table:table-cell table:number-columns-repeated="%d"/>' % (cc - c))
                if isinstance(v, bool):
                    out.append('<table:table-cell office:value-type="boolean" office:boolean-value="%s"><text:p>%s</text:p></table:table-cell>' % (str(v).lower(), str(v).upper()))
                elif isinstance(v, (int, float)):
                    out.append('<table:table-cell office:value-type="float" office:value="%r"><text:p>%s</text:p></table:table-cell>' % (v, v))
                elif isinstance(v, datetime.date):
                    out.append('<table:table-cell office:value-type="date" office:date-value="%s"><text:p>01.05.24</text:p></table:table-cell>' % v.isoformat())
                elif isinstance(v, tuple):
                    out.append('<table:table-cell table:formula="of:=1/0" office:value-type="float" office:value="0" calcext:value-type="error"><text:p>%s</text:p></table:table-cell>' % v[1])
                else:
                    paras = "".join('<text:p>%s</text:p>' % esc(p) for p in v.split("\n"))
                    note = '<office:annotation><text:p>a note</text:p></office:annotation>' if cc == 1 else ""
                    out.append('<table:table-cell office:value-type="string">%s%s</table:table-cell>' % (note, paras))
                c = cc + 1
            # Rows end with a long run of empty cells, as spreadsheets write them.
            out.append('<table:table-cell table:number-columns-repeated="%d"/>' % (1024 - c + 1))
            out.append('</table:table-row>')
            r += 1
        out.append('<table:table-row table:number-rows-repeated="1048500"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>')
        out.append('</table:table>')
        return "".join(out)

    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
               'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
               'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0">'
               '<office:body><office:spreadsheet>%s%s</office:spreadsheet></office:body></office:document-content>'
               % (table("Second", SHEET2), table("Data", cells)))
    settings = ('<?xml version="1.0" encoding="UTF-8"?><office:document-settings '
                'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                'xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0"><office:settings>'
                '<config:config-item-set config:name="ooo:view-settings"><config:config-item-map-indexed config:name="Views">'
                '<config:config-item-map-entry><config:config-item config:name="ActiveTable" config:type="string">Data</config:config-item>'
                '</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set>'
                '</office:settings></office:document-settings>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content)
        z.writestr("settings.xml", settings)


def xls(path, cells):
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Data")
    ws2 = wb.add_sheet("Second")
    date_style = xlwt.easyxf(num_format_str="dd/mm/yyyy")
    for (r, c), v in cells.items():
        if isinstance(v, tuple):
            ws.row(r - 1).set_cell_error(c - 1, v[1])
        elif isinstance(v, datetime.date):
            ws.write(r - 1, c - 1, v, date_style)
        else:
            ws.write(r - 1, c - 1, v)
    for (r, c), v in SHEET2.items():
        ws2.write(r - 1, c - 1, v)
    wb.save(path)


if __name__ == "__main__":
    xlsx("table.xlsx", CELLS)
    ods("table.ods", CELLS)
    xls("table.xls", CELLS)
    # Damaged: a sheet part cut short; not a workbook; a binary workbook.
    with zipfile.ZipFile("table.xlsx") as z, zipfile.ZipFile("damaged.xlsx", "w") as d:
        for n in z.namelist():
            data = z.read(n)
            d.writestr(n, data[: len(data) // 2] if n.endswith("sheet1.xml") else data)
    with zipfile.ZipFile("binary.xlsb", "w") as z:
        z.writestr("xl/workbook.bin", b"\x83\x01\x00")
    with open("not-a-workbook.xlsx", "wb") as f:
        f.write(b"id,rho\n1,2\n")
    # An entity declaration in a sheet (the reader takes no document types).
    with zipfile.ZipFile("table.xlsx") as z, zipfile.ZipFile("entities.xlsx", "w") as d:
        for n in z.namelist():
            data = z.read(n)
            if n.endswith("sheet1.xml"):
                data = data.replace(b'<worksheet', b'<!DOCTYPE w [<!ENTITY a "aaaa">]><worksheet', 1)
            d.writestr(n, data)
    # A cell that refers to a shared text the workbook does not hold.
    with zipfile.ZipFile("table.xlsx") as z, zipfile.ZipFile("missing-text.xlsx", "w") as d:
        for n in z.namelist():
            data = z.read(n)
            if n.endswith("sheet1.xml"):
                data = data.replace(b'<c r="A1" t="s"><v>0</v></c>', b'<c r="A1" t="s"><v>99</v></c>', 1)
            d.writestr(n, data)
    # One stray cell in the sheet's last cell: a used range of 17 G cells.
    with zipfile.ZipFile("table.xlsx") as z, zipfile.ZipFile("stray-cell.xlsx", "w", zipfile.ZIP_DEFLATED) as d:
        for n in z.namelist():
            data = z.read(n)
            if n.endswith("sheet1.xml"):
                data = data.replace(b'</sheetData>', b'<row r="1048576"><c r="XFD1048576"><v>7</v></c></row></sheetData>', 1)
            d.writestr(n, data)
    # 40,000,000 cells from a few hundred bytes: a row of 4000 repeated
    # values, repeated 10000 times.
    with zipfile.ZipFile("repeated.ods", "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><office:document-content '
                   'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                   'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
                   'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>'
                   '<table:table table:name="Big"><table:table-row table:number-rows-repeated="10000">'
                   '<table:table-cell table:number-columns-repeated="4000" office:value-type="float" office:value="1">'
                   '<text:p>1</text:p></table:table-cell></table:table-row></table:table>'
                   '</office:spreadsheet></office:body></office:document-content>')
    # A shared text longer than any cell holds.
    with zipfile.ZipFile("table.xlsx") as z, zipfile.ZipFile("long-text.xlsx", "w", zipfile.ZIP_DEFLATED) as d:
        for n in z.namelist():
            data = z.read(n)
            if n.endswith("sharedStrings.xml"):
                data = data.replace(b'x_y', b'x' * 200000, 1) if b'x_y' in data else data.replace(
                    b'</sst>', b'<si><t>' + b'x' * 200000 + b'</t></si></sst>', 1)
            d.writestr(n, data)
    # Runs of empty rows, or of empty cells in a row, that together count
    # past 2^31 rows or columns, then a value; and a row numbered 2^31 - 1
    # followed by one without its number.
    def ods_content(body):
        return ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
                'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
                'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>'
                '<table:table table:name="Far">' + body + '</table:table>'
                '</office:spreadsheet></office:body></office:document-content>')
    value = '<table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell>'
    for name, body in (
            ("rows-past-2e31.ods", '<table:table-row table:number-rows-repeated="1048576"><table:table-cell/>'
                                   '</table:table-row>' * 2100 + '<table:table-row>' + value + '</table:table-row>'),
            ("columns-past-2e31.ods", '<table:table-row>' + '<table:table-cell table:number-columns-repeated="16384"/>'
                                      * 140000 + value + '</table:table-row>')):
        with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
            z.writestr("content.xml", ods_content(body))
    with zipfile.ZipFile("table.xlsx") as z, zipfile.ZipFile("row-after-2e31.xlsx", "w", zipfile.ZIP_DEFLATED) as d:
        for n in z.namelist():
            data = z.read(n)
            if n.endswith("sheet1.xml"):
                data = data.replace(b'</sheetData>', b'<row r="2147483647"/><row><c><v>7</v></c></row></sheetData>', 1)
            d.writestr(n, data)
    # Found by hand (kept as they were found): an RK cell of the older format
    # that encodes NaN (workbook-rk-nan.xls), a cell referenced as A0
    # (workbook-cell-a0.xlsx), a numeric cell holding "nan"
    # (workbook-number-nan.xlsx). Beside them: other numbers that are none,
    # a place given twice, and a document's number that is none with no text.
    def sheet_variant(name, *pairs):
        with zipfile.ZipFile("table.xlsx") as z, zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as d:
            for n in z.namelist():
                data = z.read(n)
                if n.endswith("sheet1.xml"):
                    for old, new in pairs:
                        assert old in data, old
                        data = data.replace(old, new, 1)
                d.writestr(n, data)
    sheet_variant("workbook-numbers-none.xlsx", (b'<c r="B2"><v>2.5</v>', b'<c r="B2"><v>inf</v>'),
                  (b'<c r="A3"><v>2</v>', b'<c r="A3"><v>0x10</v>'), (b'<c r="A5"><v>3</v>', b'<c r="A5"><v>1,5</v>'),
                  (b'<v>-0.125</v>', b'<v>1e309</v>'))
    sheet_variant("workbook-cell-twice.xlsx", (b'<c r="B2"><v>2.5</v>', b'<c r="A2"><v>2.5</v>'))
    with zipfile.ZipFile("workbook-number-none.ods", "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", ods_content(
            '<table:table-row>' + value + '<table:table-cell office:value-type="float" office:value="nan"/>'
            '<table:table-cell office:value-type="float" office:value="INF"/>'
            '</table:table-row>'))
