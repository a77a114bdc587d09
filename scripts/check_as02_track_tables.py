#!/usr/bin/env python3
"""Checks the AS-02 track tables of src/as02/: the rate table (as02_sample_rate_support.def, 33
rows) and the track kind table (as02_track_kinds.def, 6 rows).

It checks the row count, that every essence type is known and appears once, the rates of each row
(one to ten, positive, or a single -1/-1 for any rate), the families in table order, rates of
rows that differ from their family, and that essence types AS-02 never carries have no row; and
that the kinds are the expected ranges and classes in order, that each range is one and that every
type of the rate table has exactly one kind, whose class has a header.

Usage: check_as02_track_tables.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import re  # noqa: E402

from check_descriptor_helper_tables import essence_types, strip_comments  # noqa: E402
from check_op1a_track_tables import sample_rate_rows  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AS02 = os.path.join(TOP, "src", "as02")
RATES_DEF = os.path.join(AS02, "as02_sample_rate_support.def")
KINDS_DEF = os.path.join(AS02, "as02_track_kinds.def")

EXPECTED_ROWS = 33
MAX_RATES = 10
ANY_RATE = [(-1, -1)]
INTERLACED = [(25, 1), (30000, 1001)]
PROGRESSIVE = [(24000, 1001), (25, 1), (30000, 1001), (50, 1), (60000, 1001)]
MPEG_1080P = [(24000, 1001), (24, 1), (25, 1), (30000, 1001)]
MPEG_720P = MPEG_1080P + [(50, 1), (60000, 1001)]
UNC = [(25, 1), (30000, 1001), (50, 1), (60000, 1001)]

# The rows in table order with their rates.
ROWS = [
    ("D10_30", INTERLACED), ("D10_40", INTERLACED), ("D10_50", INTERLACED),
    ("IEC_DV_25", INTERLACED), ("DV_Based_DV_25", INTERLACED), ("DV_50", INTERLACED),
    ("DV_100_1080i", INTERLACED), ("DV_100_720p", PROGRESSIVE),
    ("AVCI_200_1080i", INTERLACED), ("AVCI_100_1080i", INTERLACED), ("AVCI_50_1080i", INTERLACED),
    ("AVCI_200_1080p", PROGRESSIVE), ("AVCI_200_720p", PROGRESSIVE), ("AVCI_100_1080p", PROGRESSIVE),
    ("AVCI_100_720p", PROGRESSIVE), ("AVCI_50_1080p", PROGRESSIVE), ("AVCI_50_720p", PROGRESSIVE),
    ("Unc_SD", UNC), ("Unc_HD_1080i", UNC), ("Unc_HD_1080p", UNC), ("Unc_HD_720p", UNC),
    ("Unc_UHD_3840", ANY_RATE),
    ("MPEG_2_Long_GOP_422P_HL_1080i", INTERLACED), ("MPEG_2_Long_GOP_MP_HL_1920_1080i", INTERLACED),
    ("MPEG_2_Long_GOP_MP_HL_1440_1080i", INTERLACED), ("MPEG_2_Long_GOP_MP_H14_1080i", INTERLACED),
    ("MPEG_2_Long_GOP_422P_HL_1080p", MPEG_1080P), ("MPEG_2_Long_GOP_MP_HL_1920_1080p", MPEG_1080P),
    ("MPEG_2_Long_GOP_MP_HL_1440_1080p", MPEG_1080P), ("MPEG_2_Long_GOP_MP_H14_1080p", MPEG_1080P),
    ("MPEG_2_Long_GOP_422P_HL_720p", MPEG_720P), ("MPEG_2_Long_GOP_MP_HL_720p", MPEG_720P),
    ("WAVE_PCM", [(48000, 1)]),
]

REFUSED = ["MPEG_2_Long_GOP_422P_ML_576i", "MPEG_2_Long_GOP_MP_ML_576i", "AVC_Baseline", "Avid_10b_Unc_SD",
           "VC3_1080p_1235", "JPEG2000_CDCI", "D10_AES3_PCM", "ANC_Data", "Timed_Text"]

# The kinds in table order: the first and last essence type of each range and its class.
KINDS = [
    ("D10_30", "D10_50", "AS02D10Track"),
    ("IEC_DV_25", "DV_100_720p", "AS02DVTrack"),
    ("AVCI_200_1080i", "AVCI_50_720p", "AS02AVCITrack"),
    ("Unc_SD", "Unc_UHD_3840", "AS02UncTrack"),
    ("MPEG_2_Long_GOP_422P_HL_1080i", "MPEG_2_Long_GOP_MP_H14_1080p", "AS02MPEG2LGTrack"),
    ("WAVE_PCM", "WAVE_PCM", "AS02PCMTrack"),
]

errors = []


def fail(message):
    errors.append(message)


def main():
    types = essence_types()
    rows = sample_rate_rows(RATES_DEF, "KIV_AS02_SAMPLE_RATES", fail)
    if len(rows) != EXPECTED_ROWS:
        fail("%d rows, not %d" % (len(rows), EXPECTED_ROWS))
    if len(ROWS) != EXPECTED_ROWS:
        fail("the expected list has %d rows" % len(ROWS))
    seen = set()
    for name, rates in rows:
        if name not in types:
            fail("unknown essence type %s" % name)
        if name in seen:
            fail("%s twice" % name)
        seen.add(name)
        if not 1 <= len(rates) <= MAX_RATES:
            fail("%s has %d rates" % (name, len(rates)))
    for i, (name, rates) in enumerate(ROWS):
        if i >= len(rows):
            fail("row %d (%s) missing" % (i, name))
        elif rows[i] != (name, rates):
            fail("row %d is %s %s, not %s %s" % (i, rows[i][0], rows[i][1], name, rates))
    table = dict(rows)
    for name in REFUSED:
        if name not in types:
            fail("unknown refused essence type %s" % name)
        if name in table:
            fail("%s has a row" % name)

    kinds = re.findall(r"^KIV_AS02_TRACK_KIND\((\w+), (\w+), (\w+)\)$", strip_comments(open(KINDS_DEF).read()),
                       flags=re.M)
    if kinds != KINDS:
        fail("kind table is %s, not %s" % (kinds, KINDS))
    kind_of = {}
    for first, last, track_class in kinds:
        if first not in types or last not in types or types.index(first) > types.index(last):
            fail("kind table: %s to %s is no range" % (first, last))
            continue
        for t in types[types.index(first):types.index(last) + 1]:
            if t in table:
                kind_of.setdefault(t, []).append(track_class)
        if not os.path.exists(os.path.join(AS02, track_class + ".h")):
            fail("kind table: no header for %s" % track_class)
    for name in table:
        if len(kind_of.get(name, [])) != 1:
            fail("%s has the kinds %s" % (name, kind_of.get(name, [])))

    if errors:
        for e in errors:
            print("error: " + e)
        return 1
    print("%d rate rows, %d kinds: OK" % (len(rows), len(kinds)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
