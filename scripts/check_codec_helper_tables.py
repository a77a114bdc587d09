#!/usr/bin/env python3
"""Checks the support tables of the codec descriptor helpers in src/mxf_helper/.

The DV (26 rows), MJPEG (14), VC-3 (19), D-10 (18), MPEG-2 long GOP (38 rows and 12 essence type
rows) and RDD 36 (6 profiles, 6 picture formats, colour code points) tables: row counts, the
essence type range and order of each table, label bytes, that the first-match searches of
writing and reading reach every row (no earlier row takes its key), the pairing and grouping of
wrapped rows, Avid resolution ids and rounded Avid sizes, and that every VC-3 compression id is
one of the VC-3 parser's.

Usage: check_codec_helper_tables.py
"""

import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_descriptor_helper_tables import HELPERS, TOP, essence_types, strip_comments  # noqa: E402

VC3_PARSER = os.path.join(TOP, "src", "essence_parser", "VC3EssenceParser.cpp")

errors = []


def fail(message):
    errors.append(message)


def rows(name, macro, columns):
    path = os.path.join(HELPERS, name)
    text = strip_comments(open(path).read())
    result = []
    for match in re.finditer(r"^%s\(([^)]*)\)" % macro, text, flags=re.M):
        fields = [f.strip() for f in match.group(1).split(",")]
        if len(fields) != columns:
            fail("%s: a %s row of %d columns, not %d: %s" % (name, macro, len(fields), columns, match.group(1)))
            continue
        result.append(fields)
    return result


def count(name, table, expected):
    if len(table) != expected:
        fail("%s: %d rows, not %d" % (name, len(table), expected))


def type_range(name, table, types, first, last, column=0, ordered=True):
    lo, hi = types.index(first), types.index(last)
    previous = lo
    for i, row in enumerate(table):
        if row[column] not in types:
            fail("%s row %d: unknown essence type %s" % (name, i, row[column]))
            continue
        index = types.index(row[column])
        if not lo <= index <= hi:
            fail("%s row %d: %s is outside %s to %s" % (name, i, row[column], first, last))
        if ordered and index < previous:
            fail("%s row %d: %s comes after a later essence type" % (name, i, row[column]))
        previous = index


def first_match(name, table, key, what):
    """Every row is the first of its key, so a first-match search finds it."""
    seen = {}
    for i, row in enumerate(table):
        k = key(row)
        if k in seen:
            fail("%s row %d: %s %s is already row %d's" % (name, i, what, k, seen[k]))
        else:
            seen[k] = i


def check_dv(types):
    name = "dv_descriptor_rows.def"
    table = rows(name, "KIV_DV_ESSENCE", 22)
    count(name, table, 26)
    type_range(name, table, types, "IEC_DV_25", "DV_100_720p")
    first_match(name, table, lambda r: (r[0], r[1], r[2], r[3]), "type, rate and wrapping")
    first_match(name, table, lambda r: (r[4], r[5], r[6], r[1], r[2], r[3]), "coding label, rate and wrapping")
    for i in range(0, len(table) - 1, 2):
        frame, clip = table[i], table[i + 1]
        if frame[3] != "true" or clip[3] != "false":
            fail("%s rows %d and %d: not a frame-wrapped row and its clip-wrapped row" % (name, i, i + 1))
        if frame[:3] != clip[:3] or frame[4:8] != clip[4:8] or frame[10:] != clip[10:]:
            fail("%s rows %d and %d: the pair differs beyond its wrapping and Avid id" % (name, i, i + 1))
        if (int(frame[8], 16), int(clip[8], 16)) != (1, 2):
            fail("%s rows %d and %d: container wrapping bytes %s, %s" % (name, i, i + 1, frame[8], clip[8]))
        if frame[9] != "0":
            fail("%s row %d: a frame-wrapped row with an Avid resolution id" % (name, i))
        if int(frame[10]) % 12000:
            fail("%s row %d: sample size %s is no whole number of DIF sequences" % (name, i, frame[10]))


def check_mjpeg(types):
    name = "mjpeg_descriptor_rows.def"
    table = rows(name, "KIV_MJPEG_ESSENCE", 12)
    count(name, table, 14)
    type_range(name, table, types, "MJPEG_2_1", "MJPEG_15_1_S", ordered=False)
    first_match(name, table, lambda r: (r[0], r[1], r[2]), "type and rate")
    first_match(name, table, lambda r: (r[3], r[4]), "coding label")
    for i, r in enumerate(table):
        single = r[11] == "2"
        if single != (r[7] == "0") or single != r[0].endswith(("_M", "_S")):
            fail("%s row %d: single-field layout, line map and type disagree" % (name, i))


def vc3_parser_ids():
    text = open(VC3_PARSER).read()
    return set(int(m) for m in re.findall(r"^\s*\{(\d{4}), (?:true|false),", text, flags=re.M))


def check_vc3(types):
    name = "vc3_descriptor_rows.def"
    table = rows(name, "KIV_VC3_ESSENCE", 15)
    count(name, table, 19)
    type_range(name, table, types, "VC3_1080p_1235", "VC3_DNXHR_LB")
    first_match(name, table, lambda r: r[0], "essence type")
    first_match(name, table, lambda r: r[1], "compression id")
    first_match(name, table, lambda r: (r[2], r[3]), "coding label")
    parser_ids = vc3_parser_ids()
    avid = {}
    for i, r in enumerate(table):
        if int(r[1]) not in parser_ids:
            fail("%s row %d: compression id %s is not one of the VC-3 parser's" % (name, i, r[1]))
        independent = r[2] == "true"
        sizes = [int(x) for x in r[5:9]]
        if independent != (int(r[1]) >= 1270) or independent != (sizes == [0, 0, 0, 0]):
            fail("%s row %d: resolution independence, id and sizes disagree" % (name, i))
        if not independent:
            key = (r[13], r[14])
            if key in avid:
                fail("%s row %d: Avid container bytes %s are already row %d's" % (name, i, key, avid[key]))
            avid[key] = i
            if (r[11] == "1") != (r[9] == "21"):
                fail("%s row %d: frame layout and line map disagree" % (name, i))


def check_d10(types):
    name = "d10_descriptor_rows.def"
    table = rows(name, "KIV_D10_ESSENCE", 13)
    count(name, table, 18)
    type_range(name, table, types, "D10_30", "D10_50")
    first_match(name, table, lambda r: (r[1], r[2], r[3], r[4], r[5]), "labels and rate")
    for i in range(0, len(table) - 2, 3):
        group = table[i:i + 3]
        if len(set((r[0], r[1], r[4], r[5]) for r in group)) != 1:
            fail("%s rows %d to %d: not one type and rate" % (name, i, i + 2))
        shapes = [(int(r[2], 16), int(r[3], 16), r[6], r[7] != "0") for r in group]
        if shapes != [(2, 0x7F, "true", False), (1, 0x01, "true", False), (1, 0x7F, "false", True)]:
            fail("%s rows %d to %d: not the writing, defined-template and Avid rows" % (name, i, i + 2))
        size = int(group[0][8])
        if group[1][8] != group[0][8] or int(group[2][8]) != (size + 4095) // 4096 * 4096:
            fail("%s rows %d to %d: sample sizes %s" % (name, i, i + 2, [r[8] for r in group]))


def check_mpeg2lg(types):
    name = "mpeg2lg_descriptor_rows.def"
    table = rows(name, "KIV_MPEG2LG_ESSENCE", 9)
    props = rows(name, "KIV_MPEG2LG_TYPE", 12)
    count(name, table, 38)
    count(name + " types", props, 12)
    type_range(name, table, types, "MPEG_2_Long_GOP_422P_ML_576i", "MPEG_2_Long_GOP_MP_H14_1080p")
    first = types.index("MPEG_2_Long_GOP_422P_ML_576i")
    for i, p in enumerate(props):
        if p[0] != types[first + i]:
            fail("%s type row %d: %s, not %s" % (name, i, p[0], types[first + i]))
    first_match(name, table, lambda r: (r[0], r[4], r[5]), "type and rate")
    first_match(name, table, lambda r: (r[2], r[3], r[4], r[5], r[6], r[8]), "coding label, rate, width and layout")
    by_type = {}
    for i, r in enumerate(table):
        shape = (r[1], r[2], r[3], r[6], r[8])
        if by_type.setdefault(r[0], shape) != shape:
            fail("%s row %d: %s rows differ in label, width or layout" % (name, i, r[0]))
    for p in props:
        shape = by_type.get(p[0])
        if shape and (shape[3] != p[6] or (shape[4] == "1") != (p[9] != "0")):
            fail("%s: %s has another stored width or field layout than its rows" % (name, p[0]))


def check_rdd36(types):
    name = "rdd36_descriptor_rows.def"
    profiles = rows(name, "KIV_RDD36_PROFILE", 3)
    formats = rows(name, "KIV_RDD36_FORMAT", 17)
    codes = rows(name, "KIV_RDD36_COLOUR_CODE", 3)
    count(name + " profiles", profiles, 6)
    count(name + " formats", formats, 6)
    first = types.index("RDD36_422_Proxy")
    for i, p in enumerate(profiles):
        if p[0] != types[first + i]:
            fail("%s profile %d: %s, not %s" % (name, i, p[0], types[first + i]))
        if (p[2] == "true") != ("4444" in p[0]):
            fail("%s profile %d: the 4:4:4:4 column disagrees with %s" % (name, i, p[0]))
    first_match(name + " formats", formats, lambda r: (r[0], r[1], r[2]), "picture format")
    first_match(name + " colour codes", codes, lambda r: (r[0], r[1]), "code point")
    prefixes = {"ColorPrimaries": "PRIMARIES_", "Transfer": "TRANSFER_", "Coding": "CODING_"}
    for i, c in enumerate(codes):
        if not c[2].startswith(prefixes.get(c[0], "?")):
            fail("%s colour code %d: %s for %s" % (name, i, c[2], c[0]))
    for i, f in enumerate(formats):
        for column, prefix in ((range(3, 7), "PRIMARIES_"), (range(7, 11), "TRANSFER_"), (range(11, 14), "CODING_")):
            for j in column:
                if f[j] != "NONE" and not f[j].startswith(prefix):
                    fail("%s format %d: %s in a %s column" % (name, i, f[j], prefix))


def main():
    types = essence_types()
    check_dv(types)
    check_mjpeg(types)
    check_vc3(types)
    check_d10(types)
    check_mpeg2lg(types)
    check_rdd36(types)
    for message in errors:
        print(message)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
