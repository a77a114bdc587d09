#!/usr/bin/env python3
"""Checks the AVC tables of the descriptor helpers.

Without arguments it checks the tables on their own: the AVC-Intra table
(src/essence_parser/avci_frame_sizes.def, 36 rows: types AVCI_200_1080i to AVCI_50_720p, one
row per type and rate so that the first-match searches by type and rate and by coding label and
rate find every row, frame sizes a whole number of 512-byte blocks, the profile and label byte
by class) and the AVC table (src/mxf_helper/avc_descriptor_rows.def: 12 profile rows in essence
type order from AVC_Baseline, distinct coding labels with the registry version ignored; VUI
colour rows, one per item and code, 7 primaries, 13 transfer and 7 matrix rows). Given a
markdown document that holds the tables (rows under the headers matched below), it also compares
every row with the document.

Usage: check_avc_helper_tables.py [document.md]
"""

import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AVCI_DEF = os.path.join(TOP, "src", "essence_parser", "avci_frame_sizes.def")
AVC_DEF = os.path.join(TOP, "src", "mxf_helper", "avc_descriptor_rows.def")
ESSENCE_TYPE_DEF = os.path.join(TOP, "src", "common", "essence_type.def")

EXPECTED_AVCI_ROWS = 36
EXPECTED_VUI_ROWS = {"ColorPrimaries": 7, "TransferCharacteristic": 13, "CodingEquations": 7}
RATES = {"FRAME_RATE_23976": "24000/1001", "FRAME_RATE_25": "25/1", "FRAME_RATE_2997": "30000/1001",
         "FRAME_RATE_50": "50/1", "FRAME_RATE_5994": "60000/1001"}

errors = []


def fail(message):
    errors.append(message)


def strip_comments(text):
    return re.sub(r"/\*.*?\*/", "", text, flags=re.S)


def parse_rows(path, macro, columns):
    rows = []
    for match in re.finditer(r"^%s\(([^)]*)\)" % macro, strip_comments(open(path).read()), flags=re.M):
        fields = [f.strip() for f in match.group(1).split(",")]
        if len(fields) != columns:
            fail("%s: a row of %d columns, not %d: %s" % (os.path.basename(path), len(fields), columns,
                                                           match.group(1)))
            continue
        rows.append(fields)
    return rows


def essence_types():
    return re.findall(r"^KIV_ESSENCE_TYPE\((\w+),", strip_comments(open(ESSENCE_TYPE_DEF).read()), flags=re.M)


def avci_rows():
    rows = []
    for f in parse_rows(AVCI_DEF, "KIV_AVCI_ESSENCE", 11):
        rows.append({"type": f[0], "rate": RATES.get(f[1], f[1]), "version": int(f[2], 16), "b15": int(f[3], 16),
                     "b16": int(f[4], 16), "size": int(f[5]), "avid_id": int(f[6]), "kind": int(f[7]),
                     "bit_rate": int(f[8]), "profile": int(f[9]), "level": int(f[10])})
    return rows


def avc_rows():
    return [{"type": f[0], "version": int(f[1], 16), "b13": int(f[2], 16), "b14": int(f[3], 16)}
            for f in parse_rows(AVC_DEF, "KIV_AVC_ESSENCE", 4)]


def vui_rows():
    return [{"item": f[0], "code": int(f[1]), "version": int(f[2], 16), "b12": int(f[3], 16), "b13": int(f[4], 16)}
            for f in parse_rows(AVC_DEF, "KIV_AVC_VUI_LABEL", 5)]


def check_avci(rows, types):
    if len(rows) != EXPECTED_AVCI_ROWS:
        fail("AVC-Intra table: %d rows, not %d" % (len(rows), EXPECTED_AVCI_ROWS))
    lo, hi = types.index("AVCI_200_1080i"), types.index("AVCI_50_720p")
    seen = {}
    for i, row in enumerate(rows):
        if row["type"] not in types or not lo <= types.index(row["type"]) <= hi:
            fail("AVC-Intra row %d: %s is no AVC-Intra type" % (i, row["type"]))
            continue
        if row["rate"] not in RATES.values():
            fail("AVC-Intra row %d: rate %s" % (i, row["rate"]))
        key = (row["type"], row["rate"])
        if key in seen:
            fail("AVC-Intra row %d: row %d is found first for writing" % (i, seen[key]))
        seen[key] = i
        if row["size"] % 512 != 0:
            fail("AVC-Intra row %d: frame size %d is no whole number of 512-byte blocks" % (i, row["size"]))
        klass = row["type"].split("_")[1]
        if (row["profile"], row["b15"] >> 4) != {"200": (122, 3), "100": (122, 3), "50": (110, 2)}[klass]:
            fail("AVC-Intra row %d: profile %d or label byte %02x for class %s" % (i, row["profile"], row["b15"],
                                                                                   klass))
        interlaced = row["type"].endswith("i")
        if row["kind"] != (3 if interlaced else 1):
            fail("AVC-Intra row %d: coded content kind %d" % (i, row["kind"]))
        for j in range(i):
            earlier = rows[j]
            if (earlier["b15"], earlier["b16"], earlier["rate"]) == (row["b15"], row["b16"], row["rate"]):
                fail("AVC-Intra row %d: row %d is found first for reading" % (i, j))


def check_avc(rows, vui, types):
    lo, hi = types.index("AVC_Baseline"), types.index("AVC_CAVLC_444_Intra")
    if [r["type"] for r in rows] != types[lo:hi + 1]:
        fail("AVC table: the rows are not the types AVC_Baseline to AVC_CAVLC_444_Intra in order")
    labels = [(r["b13"], r["b14"]) for r in rows]
    if len(set(labels)) != len(labels):
        fail("AVC table: two rows share a coding label")
    for item, count in EXPECTED_VUI_ROWS.items():
        codes = [r["code"] for r in vui if r["item"] == item]
        if len(codes) != count:
            fail("VUI table: %d %s rows, not %d" % (len(codes), item, count))
        if len(set(codes)) != len(codes):
            fail("VUI table: a %s code has two rows" % item)
    for r in vui:
        if r["item"] not in EXPECTED_VUI_ROWS:
            fail("VUI table: unknown item %s" % r["item"])
        if r["b12"] != {"ColorPrimaries": 3, "TransferCharacteristic": 1, "CodingEquations": 2}.get(r["item"]):
            fail("VUI table: %s code %d has label byte 12 %02x" % (r["item"], r["code"], r["b12"]))


def table_rows(text, header_pattern):
    """The cells of the markdown table under the first header line that matches."""
    lines = text.splitlines()
    for n, line in enumerate(lines):
        if re.match(header_pattern, line):
            rows = []
            for row in lines[n + 2:]:
                if not row.startswith("|"):
                    break
                rows.append([c.strip().strip("`") for c in row.strip().strip("|").split("|")])
            return rows
    fail("document: no table under %s" % header_pattern)
    return []


def compare_document(path, avci, avc, vui):
    text = open(path).read()
    doc = table_rows(text, r"\| row \| essence type \| sample rate \| coding label bytes 8, 15, 16")
    if len(doc) != len(avci):
        fail("document: %d AVC-Intra rows, the table %d" % (len(doc), len(avci)))
    for i, (cells, row) in enumerate(zip(doc, avci)):
        b = [int(x, 16) for x in cells[3].split(",")]
        mine = [row["type"], row["rate"], [row["version"], row["b15"], row["b16"]], row["size"], row["avid_id"],
                row["kind"], row["bit_rate"], row["profile"], row["level"]]
        theirs = [cells[1], cells[2], b] + [int(c) for c in cells[4:10]]
        if mine != theirs:
            fail("AVC-Intra row %d differs from the document: %s against %s" % (i, mine, theirs))
    doc = table_rows(text, r"\| row \| essence type \| vv \| ww\.xx \|")
    if len(doc) != len(avc):
        fail("document: %d AVC rows, the table %d" % (len(doc), len(avc)))
    for i, (cells, row) in enumerate(zip(doc, avc)):
        theirs = [cells[1], int(cells[2], 16)] + [int(x, 16) for x in cells[3].split(".")]
        if theirs != [row["type"], row["version"], row["b13"], row["b14"]]:
            fail("AVC row %d differs from the document" % i)
    for item, header in (("ColorPrimaries", "ColorPrimaries"), ("TransferCharacteristic", "TransferCharacteristic"),
                         ("CodingEquations", "CodingEquations")):
        expected = set()
        for cells in table_rows(text, r"\| VUI code \| %s" % header):
            codes = [int(c) for c in re.findall(r"\d+", cells[0].split("(")[0])]
            m = re.match(r"vv (\w\w), 04\.01\.01\.01\.(\w\w)\.(\w\w)\.00\.00", cells[1])
            for code in codes:
                expected.add((code, int(m.group(1), 16), int(m.group(2), 16), int(m.group(3), 16)))
        mine = set((r["code"], r["version"], r["b12"], r["b13"]) for r in vui if r["item"] == item)
        if mine != expected:
            fail("VUI %s rows differ from the document: %s" % (item, sorted(mine ^ expected)))


def main():
    types = essence_types()
    avci, avc, vui = avci_rows(), avc_rows(), vui_rows()
    check_avci(avci, types)
    check_avc(avc, vui, types)
    if len(sys.argv) > 1:
        compare_document(sys.argv[1], avci, avc, vui)
    for message in errors:
        print(message)
    if errors:
        return 1
    print("%d AVC-Intra rows, %d AVC rows, %d VUI colour rows%s: OK" %
          (len(avci), len(avc), len(vui), ", as the document" if len(sys.argv) > 1 else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
