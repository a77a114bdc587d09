#!/usr/bin/env python3
"""Checks the RDD 9 track rate table and the AS-10 validator tables.

Without arguments it checks the tables on their own: the RDD 9 rate table
(src/rdd9_mxf/rdd9_sample_rate_support.def, 13 rows) for known essence types, each once, the ten
MPEG-2 long GOP HD types in essence type order, rates that are positive or a single -1/-1, and
PCM at 48000/1 only; the AS-10 shim names (src/as10/as10_shim_names.def) for the five values 1
to 5 in order; the MPEG-2 reference values (src/as10/as10_mpeg_values.def) for the 19 keys in
entry order, the two rational ones, and 0, 1 or 2 in the keys beginning "is"; the report rows
(src/as10/as10_mxf_descriptors.def) for 43 rows with states -1, 0 or 1. Given a markdown document
that holds the shim values table (rows of a quoted key and five values), it also compares every
value with the document's.

Usage: check_rdd9_as10_tables.py [document.md]
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_descriptor_helper_tables import essence_types, strip_comments  # noqa: E402
from check_op1a_track_tables import sample_rate_rows  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATES_DEF = os.path.join(TOP, "src", "rdd9_mxf", "rdd9_sample_rate_support.def")
SHIMS_DEF = os.path.join(TOP, "src", "as10", "as10_shim_names.def")
VALUES_DEF = os.path.join(TOP, "src", "as10", "as10_mpeg_values.def")
DESCRIPTORS_DEF = os.path.join(TOP, "src", "as10", "as10_mxf_descriptors.def")

MPEG2_TYPES = ["MPEG_2_Long_GOP_422P_HL_1080i", "MPEG_2_Long_GOP_422P_HL_1080p", "MPEG_2_Long_GOP_422P_HL_720p",
               "MPEG_2_Long_GOP_MP_HL_1920_1080i", "MPEG_2_Long_GOP_MP_HL_1920_1080p",
               "MPEG_2_Long_GOP_MP_HL_1440_1080i", "MPEG_2_Long_GOP_MP_HL_1440_1080p", "MPEG_2_Long_GOP_MP_HL_720p",
               "MPEG_2_Long_GOP_MP_H14_1080i", "MPEG_2_Long_GOP_MP_H14_1080p"]
SHIMS = ["HIGH_HD_2014", "CNN_HD_2012", "NRK_HD_2012", "JVC_HD_35_VBR_2012", "JVC_HD_25_CBR_2012"]
KEYS = ["issinglesequence", "aspectratio", "samplerate", "bitrate", "bitratedelta", "isconstantbitrate",
        "isprogressive", "isuniqueresolution", "hsize", "vsize", "croma", "colorprimaries", "istff", "islowdelay",
        "isclosedgop", "isidenticalgop", "maxgop", "maxbframes", "isconstbframes"]
RATIONAL_KEYS = ["aspectratio", "samplerate"]
EXPECTED_DESCRIPTOR_ROWS = 43

errors = []


def fail(message):
    errors.append(message)


def check_rates():
    rows = sample_rate_rows(RATES_DEF, "KIV_RDD9_SAMPLE_RATES", fail)
    types = essence_types()
    names = [name for name, _ in rows]
    if names != MPEG2_TYPES + ["WAVE_PCM", "ANC_Data", "VBI_Data"]:
        fail("rate table: rows %s" % names)
    for name, rates in rows:
        if name not in types:
            fail("rate table: unknown essence type %s" % name)
        if not rates or len(rates) > 10:
            fail("rate table: %s has %d rates" % (name, len(rates)))
        if rates != [(-1, -1)] and any(n <= 0 or d <= 0 for n, d in rates):
            fail("rate table: %s has a rate that is not positive" % name)
        if len(set(rates)) != len(rates):
            fail("rate table: %s repeats a rate" % name)
    if dict(rows).get("WAVE_PCM") != [(48000, 1)]:
        fail("rate table: WAVE_PCM must take 48000/1 only")


def check_shims():
    text = strip_comments(open(SHIMS_DEF).read())
    rows = re.findall(r"^KIV_AS10_SHIM\((\w+), (\d+), \"(\w+)\"\)$", text, flags=re.M)
    if [(int(v), n) for _, v, n in rows] != list(enumerate(SHIMS, 1)):
        fail("shim names: %s" % rows)


def value_rows():
    text = strip_comments(open(VALUES_DEF).read())
    rows = []
    for macro, key, fields in re.findall(r"^KIV_AS10_MPEG_(INT|RATIONAL)\(\w+, \"(\w+)\", ([^)]*)\)$", text,
                                         flags=re.M):
        numbers = [int(f) for f in fields.split(",")]
        if macro == "RATIONAL":
            if len(numbers) != 10:
                fail("values: %s has %d numbers, not 10" % (key, len(numbers)))
            values = ["%d/%d" % (numbers[i], numbers[i + 1]) for i in range(0, len(numbers) - 1, 2)]
        else:
            if len(numbers) != 5:
                fail("values: %s has %d numbers, not 5" % (key, len(numbers)))
            values = [str(n) for n in numbers]
        rows.append((macro, key, values))
    return rows


def check_values(rows):
    if [key for _, key, _ in rows] != KEYS:
        fail("values: keys %s" % [key for _, key, _ in rows])
    for macro, key, values in rows:
        if (macro == "RATIONAL") != (key in RATIONAL_KEYS):
            fail("values: %s is %s" % (key, macro))
        if key.startswith("is") and any(v not in ("0", "1", "2") for v in values):
            fail("values: %s takes %s" % (key, values))


def check_descriptors():
    text = strip_comments(open(DESCRIPTORS_DEF).read())
    rows = re.findall(r"^KIV_AS10_MXF_DESCRIPTOR\(\"(\w+)\", (-?\d+), \"([^\"]*)\"\)$", text, flags=re.M)
    lines = [l for l in text.splitlines() if l.startswith("KIV_AS10_MXF_DESCRIPTOR(")]
    if len(rows) != EXPECTED_DESCRIPTOR_ROWS or len(lines) != len(rows):
        fail("report rows: %d, %d of them well formed, not %d" % (len(lines), len(rows), EXPECTED_DESCRIPTOR_ROWS))
    for name, state, _ in rows:
        if int(state) not in (-1, 0, 1):
            fail("report rows: %s has state %s" % (name, state))


def compare_with_document(path, rows):
    text = open(path).read()
    document = {}
    for key, values in re.findall(r"^\| \"(\w+)\" \|((?: [^|]+ \|){5})$", text, flags=re.M):
        if key in KEYS:
            document[key] = [v.strip() for v in values.strip(" |").split("|")]
    for _, key, values in rows:
        if key not in document:
            fail("document: no row for %s" % key)
        elif [v.strip() for v in document[key]] != values:
            fail("document: %s is %s there, %s here" % (key, document[key], values))


def main():
    check_rates()
    check_shims()
    rows = value_rows()
    check_values(rows)
    check_descriptors()
    if len(sys.argv) > 1:
        compare_with_document(sys.argv[1], rows)
    for message in errors:
        print(message)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
