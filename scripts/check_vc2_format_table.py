#!/usr/bin/env python3
"""Checks the VC-2 standard format table of src/mxf_helper/vc2_format_rows.def.

Without arguments it checks the table on its own: 8 rows of 14 columns; every row can be found
by the helper's first-match search (no earlier row has the same compared values); every row's
raster, colour difference format, sampling and colour indexes are those of a base video format
of the VC-2 parser (DEFAULT_SOURCE_PARAMETERS in src/essence_parser/VC2EssenceParser.cpp) and its
pixel aspect ratio that format's or a preset one; the picture aspect ratio is the 4:3 or 16:9
that the pixel aspect ratio gives; interlaced rows have two lines in their line map and
progressive rows a second line of 0. Given a markdown document holding the table (rows under a
header line that starts with "| row | frame | colour diff format"), it also compares every row
with the document.

Usage: check_vc2_format_table.py [document.md]
"""

import os
import re
import sys
from fractions import Fraction

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FORMAT_DEF = os.path.join(TOP, "src", "mxf_helper", "vc2_format_rows.def")
PARSER_CPP = os.path.join(TOP, "src", "essence_parser", "VC2EssenceParser.cpp")
EXPECTED_ROWS = 8
COLUMNS = 14

errors = []


def fail(message):
    errors.append(message)


def strip_comments(text):
    return re.sub(r"/\*.*?\*/|//[^\n]*", "", text, flags=re.S)


def format_rows():
    text = strip_comments(open(FORMAT_DEF).read())
    rows = []
    for match in re.finditer(r"^KIV_VC2_FORMAT\(([^)]*)\)", text, flags=re.M):
        fields = [int(f.strip()) for f in match.group(1).split(",")]
        if len(fields) != COLUMNS:
            fail("vc2_format_rows.def: a row of %d columns, not %d: %s" % (len(fields), COLUMNS, match.group(1)))
            continue
        rows.append(fields)
    return rows


def parser_table(name, columns):
    text = strip_comments(open(PARSER_CPP).read())
    body = re.search(r"\b%s\[\] = \{(.*?)\n\};" % name, text, flags=re.S)
    if not body:
        fail("VC2EssenceParser.cpp: no %s table" % name)
        return []
    rows = [[int(v) for v in row.split(",")] for row in re.findall(r"\{([0-9, ]+)\}", body.group(1))]
    return [row for row in rows if len(row) == columns]


def check_alone(rows):
    if len(rows) != EXPECTED_ROWS:
        fail("vc2_format_rows.def: %d rows, not %d" % (len(rows), EXPECTED_ROWS))
    base_formats = parser_table("DEFAULT_SOURCE_PARAMETERS", 20)
    presets = [tuple(row) for row in parser_table("PRESET_PIXEL_ASPECT_RATIO", 2)]
    seen = {}
    for index, row in enumerate(rows):
        (width, height, color_diff, sampling, par_num, par_den, primaries, matrix, transfer, signal_standard,
         ar_num, ar_den, line1, line2) = row
        key = tuple(row[:9])
        if key in seen:
            fail("row %d is hidden by row %d: the same sequence header values" % (index, seen[key]))
        seen.setdefault(key, index)

        bases = [b for b in base_formats if (b[0], b[1], b[2], b[3], b[17], b[18], b[19]) ==
                 (width, height, color_diff, sampling, primaries, matrix, transfer)]
        if not bases:
            fail("row %d: no base video format has its raster, sampling and colour indexes" % index)
        elif not any((b[7], b[8]) == (par_num, par_den) for b in bases) and (par_num, par_den) not in presets:
            fail("row %d: pixel aspect ratio %d/%d is neither its base format's nor a preset" % (index, par_num,
                                                                                               par_den))
        # the picture shape of the clean area of its base format
        for b in bases[:1]:
            shape = Fraction(b[9] * par_num, b[10] * par_den)
            if shape != Fraction(ar_num, ar_den):
                fail("row %d: aspect ratio %d/%d, but the clean area gives %s" % (index, ar_num, ar_den, shape))
        if sampling == 1 and (line2 == 0 or line2 <= line1):
            fail("row %d: an interlaced format needs two field lines, not %d, %d" % (index, line1, line2))
        if sampling == 0 and line2 != 0:
            fail("row %d: a progressive format has no second field line (%d)" % (index, line2))


def document_rows(path):
    lines = open(path).read().splitlines()
    rows = []
    for i, line in enumerate(lines):
        if line.startswith("| row | frame | colour diff format"):
            for row_line in lines[i + 2:]:
                if not row_line.startswith("|"):
                    break
                rows.append([c.strip() for c in row_line.strip("|").split("|")])
            break
    result = []
    for cells in rows:
        numbers = [int(n) for n in re.findall(r"\d+", " ".join(cells[1:]))]
        result.append(numbers)
    return result


def check_document(rows, path):
    expected = document_rows(path)
    if not expected:
        fail("%s: no VC-2 standard format table" % path)
        return
    if len(expected) != len(rows):
        fail("%d rows, the document has %d" % (len(rows), len(expected)))
    for index, (row, doc) in enumerate(zip(rows, expected)):
        if row != doc:
            fail("row %d is %s, the document has %s" % (index, row, doc))


def main():
    rows = format_rows()
    check_alone(rows)
    if len(sys.argv) > 1:
        check_document(rows, sys.argv[1])
    for message in errors:
        print("error: " + message)
    if errors:
        return 1
    print("VC-2 standard format table: %d rows checked" % len(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
