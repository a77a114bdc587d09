#!/usr/bin/env python3
"""Checks the AS-02 track rate table of src/as02/ (as02_sample_rate_support.def, 33 rows).

It checks the row count, that every essence type is known and appears once, the rates of each row
(one to ten, positive, or a single -1/-1 for any rate), the families in table order, rates of
rows that differ from their family, and that essence types AS-02 never carries have no row.

Usage: check_as02_track_tables.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_descriptor_helper_tables import essence_types  # noqa: E402
from check_op1a_track_tables import sample_rate_rows  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATES_DEF = os.path.join(TOP, "src", "as02", "as02_sample_rate_support.def")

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

    if errors:
        for e in errors:
            print("error: " + e)
        return 1
    print("%d rate rows: OK" % len(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
