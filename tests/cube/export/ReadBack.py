#!/usr/bin/env python3
"""Reads an exported file back with independent parsers and prints what it holds.

  ReadBack.py html FILE   the table as a grid: one line per row, cells separated by tabs, a
                          merged cell's text on every position it covers (rowspan and colspan
                          followed as a browser does); fails on overlapping or ragged rows
  ReadBack.py xlsx FILE   the first worksheet: "pane ROWS COLUMNS", "col FIRST LAST WIDTH" and
                          "merge A1:B2" lines, then one line per written cell:
                          "REF<TAB>n|s|b<TAB>VALUE<TAB>bold|-<TAB>FORMAT"; fails on column
                          ranges that overlap
"""
import sys
import zipfile
import xml.etree.ElementTree as ET
from html.parser import HTMLParser


class TableParser(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None
        self.open = []

    def handle_starttag(self, tag, attrs):
        self.open.append(tag)
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            a = dict(attrs)
            self.cell = [int(a.get("rowspan", 1)), int(a.get("colspan", 1)), ""]
            self.rows[-1].append(self.cell)

    def handle_startendtag(self, tag, attrs):
        self.open.append(tag)
        self.handle_endtag(tag)

    def handle_endtag(self, tag):
        if not self.open or self.open[-1] != tag:
            raise SystemExit("unbalanced </%s>" % tag)
        self.open.pop()
        if tag in ("td", "th"):
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell[2] += data


def html_grid(path):
    with open(path, encoding="utf-8") as f:
        parser = TableParser()
        parser.feed(f.read())
        parser.close()
    if parser.open:
        raise SystemExit("unclosed " + " ".join(parser.open))
    grid = {}
    width = None
    for r, row in enumerate(parser.rows):
        c = 0
        for rowspan, colspan, text in row:
            while (r, c) in grid:
                c += 1
            for i in range(rowspan):
                for j in range(colspan):
                    if (r + i, c + j) in grid:
                        raise SystemExit("overlap at %d,%d" % (r + i, c + j))
                    grid[(r + i, c + j)] = text
            c += colspan
    for r in range(len(parser.rows)):
        line = []
        c = 0
        while (r, c) in grid:
            line.append(grid[(r, c)])
            c += 1
        if width is None:
            width = len(line)
        if len(line) != width or any(k[0] == r and k[1] >= width for k in grid):
            raise SystemExit("row %d covers %d columns, not %d" % (r, len(line), width))
        print("\t".join(line))


NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def xlsx_cells(path):
    with zipfile.ZipFile(path) as z:
        if z.testzip() is not None:
            raise SystemExit("damaged zip")
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
        styles = ET.fromstring(z.read("xl/styles.xml"))
        shared = []
        if "xl/sharedStrings.xml" in z.namelist():
            for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
                shared.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
    formats = {int(f.get("numFmtId")): f.get("formatCode")
               for f in styles.findall("m:numFmts/m:numFmt", NS)}
    builtin = {0: "General"}
    fonts = [f.find("m:b", NS) is not None for f in styles.findall("m:fonts/m:font", NS)]
    xfs = []
    for xf in styles.findall("m:cellXfs/m:xf", NS):
        fmt = int(xf.get("numFmtId", 0))
        xfs.append((fonts[int(xf.get("fontId", 0))], formats.get(fmt, builtin.get(fmt, str(fmt)))))
    pane = sheet.find("m:sheetViews/m:sheetView/m:pane", NS)
    if pane is not None and pane.get("state") == "frozen":
        print("pane", pane.get("ySplit", "0"), pane.get("xSplit", "0"))
    covered = set()
    for col in sheet.findall("m:cols/m:col", NS):
        first, last = int(col.get("min")), int(col.get("max"))
        if covered & set(range(first, last + 1)):
            raise SystemExit("columns %d to %d given twice" % (first, last))
        covered |= set(range(first, last + 1))
        print("col", first, last, col.get("width"))
    for merge in sheet.findall("m:mergeCells/m:mergeCell", NS):
        print("merge", merge.get("ref"))
    for c in sheet.iter("{%s}c" % NS["m"]):
        bold, fmt = xfs[int(c.get("s", 0))]
        kind = c.get("t", "n")
        if kind == "inlineStr":
            kind, value = "s", "".join(t.text or "" for t in c.iter("{%s}t" % NS["m"]))
        elif kind == "s":
            value = shared[int(c.find("m:v", NS).text)]
        else:
            v = c.find("m:v", NS)
            kind, value = ("n", v.text) if v is not None else ("b", "")
        print("\t".join([c.get("r"), kind, value, "bold" if bold else "-", fmt]))


if __name__ == "__main__":
    {"html": html_grid, "xlsx": xlsx_cells}[sys.argv[1]](sys.argv[2])
