#!/usr/bin/env python3
"""Checks the Avid track tables of src/avid_mxf/: the rate table (avid_sample_rate_support.def,
78 rows), the track kinds (avid_track_kinds.def) and the locator colours (avid_rgb_colors.def).

It checks the row count, that every essence type is known and appears once, the rates of each row
(one to ten, positive, or a single -1/-1 for any rate), the order of the families, and that the
essence types Avid files never carry (uncompressed UHD, MPEG-2 long GOP 576i, RDD 36, JPEG 2000,
JPEG XS, VC-2, D-10 AES3, MGA, data) have no row. The kinds must cover exactly the types of the rate table, in essence type order
without overlaps, with the growing-file flavour refused for MPEG-2 long GOP and MJPEG only. The
colours are the eight of the locator colour enumeration in value order with their RGB values.

Usage: check_avid_track_tables.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import re  # noqa: E402

from check_descriptor_helper_tables import essence_types, strip_comments  # noqa: E402
from check_op1a_track_tables import sample_rate_rows  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATES_DEF = os.path.join(TOP, "src", "avid_mxf", "avid_sample_rate_support.def")
KINDS_DEF = os.path.join(TOP, "src", "avid_mxf", "avid_track_kinds.def")
COLORS_DEF = os.path.join(TOP, "src", "avid_mxf", "avid_rgb_colors.def")

NOT_GROWING = ["AvidMPEG2LGTrack", "AvidMJPEGTrack"]
COLORS = [
    ("COLOR_WHITE", 65534, 65535, 65535),
    ("COLOR_RED", 41471, 12134, 6564),
    ("COLOR_YELLOW", 58981, 58981, 6553),
    ("COLOR_GREEN", 13107, 52428, 13107),
    ("COLOR_CYAN", 13107, 52428, 52428),
    ("COLOR_BLUE", 13107, 13107, 52428),
    ("COLOR_MAGENTA", 52428, 13107, 52428),
    ("COLOR_BLACK", 0, 0, 0),
]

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


def check_kinds(types, rate_types):
    text = strip_comments(open(KINDS_DEF).read())
    kinds = re.findall(r"^KIV_AVID_TRACK_KIND\((\w+), (\w+), (\w+), (true|false)\)$", text, flags=re.M)
    lines = [l for l in text.splitlines() if l.startswith("KIV_AVID_TRACK_KIND(")]
    if len(lines) != len(kinds):
        fail("track kinds: %d rows, %d of them well formed" % (len(lines), len(kinds)))
    covered = []
    last = -1
    for first, end, track_class, growing in kinds:
        if first not in types or end not in types:
            fail("track kinds: unknown essence type in %s to %s" % (first, end))
            continue
        begin, stop = types.index(first), types.index(end)
        if begin > stop or begin <= last:
            fail("track kinds: %s to %s out of order or overlapping" % (first, end))
        last = stop
        covered += types[begin:stop + 1]
        if (growing == "false") != (track_class in NOT_GROWING):
            fail("track kinds: %s takes the growing-file flavour wrongly" % track_class)
        if not os.path.exists(os.path.join(TOP, "src", "avid_mxf", track_class.replace("Alpha", "Unc")
                                           .replace("MJPEG", "MPEG2LG") + ".h")):
            fail("track kinds: no header for %s" % track_class)
    if sorted(covered) != sorted(rate_types):
        fail("track kinds cover %s but the rate table has %s" % (
            ", ".join(sorted(set(covered) - set(rate_types))), ", ".join(sorted(set(rate_types) - set(covered)))))


def check_colors():
    text = strip_comments(open(COLORS_DEF).read())
    rows = [(n, int(r), int(g), int(b)) for n, r, g, b in
            re.findall(r"^KIV_AVID_RGB_COLOR\((\w+), (\d+), (\d+), (\d+)\)$", text, flags=re.M)]
    if rows != COLORS:
        fail("colours: %s" % rows)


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

    check_kinds(types, names)
    check_colors()

    if errors:
        for e in errors:
            print("error: " + e)
        return 1
    print("%d rate rows, track kinds and colours: OK" % len(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
