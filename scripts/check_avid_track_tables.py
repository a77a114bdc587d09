#!/usr/bin/env python3
"""Checks the Avid track rate table of src/avid_mxf/ (avid_sample_rate_support.def, 78 rows).

It checks the row count, that every essence type is known and appears once, the rates of each row
(one to ten, positive, or a single -1/-1 for any rate), the order of the families, and that the
essence types Avid files never carry (uncompressed UHD, MPEG-2 long GOP 576i, RDD 36, JPEG 2000,
JPEG XS, VC-2, D-10 AES3, MGA, data) have no row.

Usage: check_avid_track_tables.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_descriptor_helper_tables import essence_types  # noqa: E402
from check_op1a_track_tables import sample_rate_rows  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATES_DEF = os.path.join(TOP, "src", "avid_mxf", "avid_sample_rate_support.def")

EXPECTED_ROWS = 78
MAX_RATES = 10
ANY_RATE = [(-1, -1)]

# The families in table order: first and last essence type of the range, the number of rows
# and whether a family that takes its range whole follows essence type order (the MPEG-2 rows
# go by scan kind instead).
FAMILIES = [
    ("IEC_DV_25", "DV_100_720p", 5, True),
    ("MPEG_2_Long_GOP_422P_HL_1080i", "MPEG_2_Long_GOP_MP_H14_1080p", 10, False),
    ("D10_30", "D10_50", 3, True),
    ("AVCI_200_1080i", "AVCI_50_720p", 9, True),
    ("AVC_Baseline", "AVC_CAVLC_444_Intra", 12, True),
    ("MJPEG_2_1", "MJPEG_15_1_S", 7, True),
    ("VC3_1080p_1235", "VC3_DNXHR_LB", 19, True),
    ("Unc_SD", "Unc_HD_720p", 4, True),
    ("Avid_10b_Unc_SD", "Avid_Unc_Alpha_HD_720p", 8, True),
    ("WAVE_PCM", "WAVE_PCM", 1, True),
]

# Rates that only some rows of a family accept, as a cross-check of the transcription.
KNOWN_RATES = {
    "DV_100_1080i": [(25, 1), (30000, 1001)],
    "MPEG_2_Long_GOP_MP_H14_1080p": [(24000, 1001), (24, 1), (25, 1), (30000, 1001)],
    "MPEG_2_Long_GOP_MP_HL_720p": [(24000, 1001), (24, 1), (25, 1), (30000, 1001), (50, 1), (60000, 1001)],
    "AVCI_50_1080i": [(25, 1), (30000, 1001)],
    "AVCI_200_720p": [(24000, 1001), (25, 1), (30000, 1001), (50, 1), (60000, 1001)],
    "Unc_HD_1080p": [(25, 1), (30000, 1001), (30, 1), (50, 1), (60000, 1001), (60, 1)],
    "Avid_10b_Unc_HD_1080p": [(25, 1), (30000, 1001)],
    "Avid_10b_Unc_HD_720p": [(25, 1), (30000, 1001), (50, 1), (60000, 1001)],
    "VC3_DNXHR_LB": ANY_RATE,
    "WAVE_PCM": [(48000, 1)],
}

REFUSED = ["Unc_UHD_3840", "MPEG_2_Long_GOP_422P_ML_576i", "MPEG_2_Long_GOP_MP_ML_576i", "RDD36_422",
           "JPEG2000_CDCI", "JPEGXS_RGBA", "VC2", "D10_AES3_PCM", "MGA", "ANC_Data", "Timed_Text"]

errors = []


def fail(message):
    errors.append(message)


def rate_rows():
    return sample_rate_rows(RATES_DEF, "KIV_AVID_SAMPLE_RATES", fail)


def main():
    types = essence_types()
    rows = rate_rows()
    if len(rows) != EXPECTED_ROWS:
        fail("%d rows, not %d" % (len(rows), EXPECTED_ROWS))
    seen = set()
    for name, rates in rows:
        if name not in types:
            fail("unknown essence type %s" % name)
        if name in seen:
            fail("%s twice" % name)
        seen.add(name)
        if not 1 <= len(rates) <= MAX_RATES:
            fail("%s has %d rates" % (name, len(rates)))
        if rates != ANY_RATE and any(n <= 0 or d <= 0 for n, d in rates):
            fail("%s mixes any rate with rates or has a rate that is not positive" % name)
        if len(set(rates)) != len(rates):
            fail("%s lists a rate twice" % name)

    names = [name for name, _ in rows]
    position = 0
    for first, last, count, ordered in FAMILIES:
        if first not in types or last not in types:
            fail("family %s to %s: unknown essence type" % (first, last))
            continue
        family = types[types.index(first):types.index(last) + 1]
        got = names[position:position + count]
        if len(family) == count and ordered and got != family:
            fail("family %s to %s: rows %s" % (first, last, ", ".join(got)))
        elif any(t not in family for t in got) or len(set(got)) != count:
            fail("family %s to %s: rows %s" % (first, last, ", ".join(got)))
        position += count
    if position != len(names):
        fail("rows beyond the families: %s" % ", ".join(names[position:]))

    table = dict(rows)
    for name, rates in KNOWN_RATES.items():
        if table.get(name) != rates:
            fail("%s has %s, not %s" % (name, table.get(name), rates))
    for name in REFUSED:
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
