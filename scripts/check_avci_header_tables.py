#!/usr/bin/env python3
"""Checks the AVC-Intra header tables of src/apps/avci_header_formats.def and
src/apps/ps_avci_headers.def.

Without arguments it checks the tables on their own: 36 header formats with unique names and
unique essence type and rate pairs; 8 built-in headers, each of a type and rate that a header
format lists, with the display name of that format, a sequence parameter set of at most 88 bytes
and a 9-byte picture parameter set, both starting with 00 00 00 01 and the NAL unit types 7 and
8. Given a markdown document holding the tables (rows under header lines that start with
"| index | name | essence type | rate |"), it also compares every row, in order, with it.

Usage: check_avci_header_tables.py [document.md]
"""

import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FORMATS_DEF = os.path.join(TOP, "src", "apps", "avci_header_formats.def")
HEADERS_DEF = os.path.join(TOP, "src", "apps", "ps_avci_headers.def")
RATES = {"FRAME_RATE_25": "25/1", "FRAME_RATE_2997": "30000/1001", "FRAME_RATE_50": "50/1",
         "FRAME_RATE_5994": "60000/1001", "FRAME_RATE_23976": "24000/1001"}

errors = []


def strip_comments(text):
    return re.sub(r"/\*.*?\*/|//[^\n]*", "", text, flags=re.S)


def hex_of(byte_list):
    return "".join("%02x" % int(b.strip(), 16) for b in byte_list.split(","))


def read_formats():
    text = strip_comments(open(FORMATS_DEF).read())
    return [(m.group(1), m.group(2), RATES.get(m.group(3), m.group(3)))
            for m in re.finditer(r'^KIV_AVCI_HEADER_FORMAT\("([^"]+)", (\w+), (\w+)\)', text, flags=re.M)]


def read_headers():
    text = strip_comments(open(HEADERS_DEF).read())
    return [(m.group(3), m.group(1), RATES.get(m.group(2), m.group(2)), hex_of(m.group(4)), hex_of(m.group(5)))
            for m in re.finditer(r'^KIV_PS_AVCI_HEADER\((\w+), (\w+), "([^"]+)",\s*\(([^)]*)\),\s*\(([^)]*)\)\)',
                                 text, flags=re.M)]


def check_own(formats, headers):
    if len(formats) != 36:
        errors.append("avci_header_formats.def: %d rows, not 36" % len(formats))
    if len({f[0] for f in formats}) != len(formats) or len({f[1:] for f in formats}) != len(formats):
        errors.append("avci_header_formats.def: a name or a type and rate repeats")
    if len(headers) != 8:
        errors.append("ps_avci_headers.def: %d rows, not 8" % len(headers))
    for name, etype, rate, sps, pps in headers:
        if (name, etype, rate) not in formats:
            errors.append("ps_avci_headers.def: %s is not a header format of that type and rate" % name)
        if len(sps) > 176 or not sps.startswith("00000001") or int(sps[8:10], 16) & 0x1f != 7:
            errors.append("ps_avci_headers.def: %s: not a sequence parameter set of at most 88 bytes" % name)
        if len(pps) != 18 or not pps.startswith("00000001") or int(pps[8:10], 16) & 0x1f != 8:
            errors.append("ps_avci_headers.def: %s: not a 9-byte picture parameter set" % name)


def document_rows(lines, header):
    start = [i for i, line in enumerate(lines) if line.startswith(header)]
    if not start:
        errors.append("document: no table under '%s'" % header)
        return []
    rows = []
    for line in lines[start[0] + 2:]:
        if not line.startswith("|"):
            break
        rows.append([c.strip().strip('"').strip("`") for c in line.strip().strip("|").split("|")])
    return rows


def check_document(path, formats, headers):
    lines = open(path, encoding="utf-8").read().splitlines()
    doc_formats = [tuple(r[1:4]) for r in document_rows(lines, "| index | name | essence type | rate |")
                   if len(r) == 4]
    if doc_formats != formats:
        errors.append("avci_header_formats.def differs from the document")
    doc_headers = []
    for r in document_rows(lines, "| index | name | essence type | rate | sequence parameter set field"):
        sps = r[4]
        while sps.endswith("00") and len(sps) > 176:
            sps = sps[:-2]
        doc_headers.append((r[1], r[2], r[3], sps, r[5]))
    # The document leaves out the field's trailing zero bytes; so may the table.
    mine = [(n, t, rt, re.sub(r"(00)+$", "", s), p) for n, t, rt, s, p in headers]
    doc = [(n, t, rt, re.sub(r"(00)+$", "", s), p) for n, t, rt, s, p in doc_headers]
    if mine != doc:
        errors.append("ps_avci_headers.def differs from the document")


def main():
    formats = read_formats()
    headers = read_headers()
    check_own(formats, headers)
    if len(sys.argv) > 1:
        check_document(sys.argv[1], formats, headers)
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
