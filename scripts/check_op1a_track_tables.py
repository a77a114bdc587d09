#!/usr/bin/env python3
"""Checks the OP-1A track tables of src/mxf_op1a/.

Without arguments it checks the tables on their own: the rate table (op1a_sample_rate_support.def,
75 rows) for its row count, essence types (known, each once), the order of its families and of
the types inside each, and its rates (one to ten, positive, or a single -1/-1 for any rate); the
track kind table (op1a_track_kinds.def) for ranges in essence type order that do not overlap,
classes that have a header, and kinds only for types the rate table accepts. Given a markdown
document that holds the tables (rows under the headers matched below), it also compares the rate
table with the document's, type by type and rate by rate, and the kinds with the document's
ranges.

Usage: check_op1a_track_tables.py [document.md]
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_descriptor_helper_tables import essence_types, strip_comments  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OP1A = os.path.join(TOP, "src", "mxf_op1a")
RATES_DEF = os.path.join(OP1A, "op1a_sample_rate_support.def")
KINDS_DEF = os.path.join(OP1A, "op1a_track_kinds.def")

EXPECTED_RATE_ROWS = 75
MAX_RATES = 10
ANY_RATE = [(-1, -1)]

# The families of the rate table in table order: first and last essence type of each range,
# and whether the rows must follow essence type order inside it.
FAMILIES = [
    ("IEC_DV_25", "DV_100_720p", True),
    ("D10_30", "D10_50", True),
    ("AVCI_200_1080i", "AVCI_50_720p", True),
    ("AVC_Baseline", "AVC_CAVLC_444_Intra", True),
    ("Unc_SD", "Unc_UHD_3840", True),
    ("MPEG_2_Long_GOP_422P_ML_576i", "MPEG_2_Long_GOP_MP_H14_1080p", False),
    ("RDD36_422_Proxy", "RDD36_4444_XQ", True),
    ("JPEG2000_CDCI", "JPEGXS_RGBA", True),
    ("VC2", "VC2", True),
    ("VC3_1080p_1235", "VC3_1080i_1260", True),
    ("WAVE_PCM", "WAVE_PCM", True),
    ("ANC_Data", "ANC_Data", True),
    ("VBI_Data", "VBI_Data", True),
    ("Timed_Text", "Timed_Text", True),
]

errors = []


def fail(message):
    errors.append(message)


def sample_rate_rows(path, macro, fail):
    """The rows (essence type, [(numerator, denominator), ...]) of a sample rate table."""
    text = strip_comments(open(path).read())
    rows = []
    for match in re.finditer(r"^%s\((\w+)((?:, \{-?\d+, -?\d+\})*)\)$" % macro, text, flags=re.M):
        rates = [(int(n), int(d)) for n, d in re.findall(r"\{(-?\d+), (-?\d+)\}", match.group(2))]
        rows.append((match.group(1), rates))
    lines = [l for l in text.splitlines() if l.startswith(macro + "(")]
    if len(lines) != len(rows):
        fail("rate table: %d rows, %d of them well formed" % (len(lines), len(rows)))
    return rows


def rate_rows():
    return sample_rate_rows(RATES_DEF, "KIV_OP1A_SAMPLE_RATES", fail)


def kind_rows():
    text = strip_comments(open(KINDS_DEF).read())
    return re.findall(r"^KIV_OP1A_TRACK_KIND\((\w+), (\w+), (\w+)\)$", text, flags=re.M)


def check_rates(rows, types):
    if len(rows) != EXPECTED_RATE_ROWS:
        fail("rate table: %d rows, not %d" % (len(rows), EXPECTED_RATE_ROWS))
    seen = set()
    for name, rates in rows:
        if name not in types:
            fail("rate table: unknown essence type %s" % name)
        if name in seen:
            fail("rate table: %s twice" % name)
        seen.add(name)
        if not 1 <= len(rates) <= MAX_RATES:
            fail("rate table: %s has %d rates" % (name, len(rates)))
        if rates != ANY_RATE and any(n <= 0 or d <= 0 for n, d in rates):
            fail("rate table: %s mixes any rate with rates or has a rate that is not positive" % name)
        if len(set(rates)) != len(rates):
            fail("rate table: %s lists a rate twice" % name)

    # the families in order, each complete, with the table's types in range order
    names = [name for name, _ in rows]
    position = 0
    for first, last, ordered in FAMILIES:
        if first not in types or last not in types:
            fail("rate table family %s to %s: unknown essence type" % (first, last))
            continue
        family = [t for t in types[types.index(first):types.index(last) + 1] if not t.startswith("Avid_")]
        got = names[position:position + len(family)]
        if (got != family) if ordered else (sorted(got) != sorted(family)):
            fail("rate table family %s to %s: rows %s" % (first, last, ", ".join(got)))
        position += len(family)
    if position != len(names):
        fail("rate table: rows beyond the families: %s" % ", ".join(names[position:]))


def check_kinds(kinds, rows, types):
    supported = {name for name, _ in rows}
    covered = set()
    for first, last, track_class in kinds:
        if first not in types or last not in types or types.index(first) > types.index(last):
            fail("kind table: %s to %s is no range" % (first, last))
            continue
        for t in types[types.index(first):types.index(last) + 1]:
            if t in covered:
                fail("kind table: %s in two ranges" % t)
            covered.add(t)
            if t not in supported:
                fail("kind table: %s has a kind but no rates" % t)
        header = os.path.join(OP1A, track_class + ".h")
        if not os.path.exists(header) and not any(
                re.search(r"^class %s\b" % track_class, open(os.path.join(OP1A, f)).read(), flags=re.M)
                for f in os.listdir(OP1A) if f.endswith(".h")):
            fail("kind table: no class %s in src/mxf_op1a" % track_class)


def parse_rate(text):
    if text.strip() == "any":
        return ANY_RATE
    return [tuple(int(x) for x in r.strip().split("/")) for r in text.split(",")]


def compare(path, rows, kinds, types):
    lines = open(path).read().splitlines()
    doc_rates = {}
    doc_kinds = []
    section = None
    for line in lines:
        if line.startswith("`OP1A_SAMPLE_RATE_SUPPORT`"):
            section = "rates"
        elif line.startswith("Track kinds created by `Create`"):
            section = "kinds"
        elif section and line.startswith("|") and not line.startswith("|--") and "essence types" not in line:
            cells = [c.strip() for c in line.strip("|").split("|")]
            names = re.findall(r"`(\w+)`", cells[0])
            if section == "rates":
                for name in names:
                    doc_rates[name] = parse_rate(cells[1])
            else:
                doc_kinds.append((names, re.findall(r"`(\w+)`", cells[1])[0], " to " in cells[0]))
        elif section and doc_rates and not line.strip():
            if section == "kinds" and doc_kinds:
                break
            if section == "rates":
                section = None
    table = dict(rows)
    if set(doc_rates) != set(table):
        fail("rate table types differ from the document: %s" % sorted(set(doc_rates) ^ set(table)))
    for name, rates in doc_rates.items():
        if name in table and table[name] != rates:
            fail("rate table: %s has %s, the document %s" % (name, table[name], rates))
    doc_ranges = {}
    for names, track_class, is_range in doc_kinds:
        if is_range:
            doc_ranges[track_class] = (names[0], names[1])
        else:
            doc_ranges[track_class] = (names[0], names[-1])
    for first, last, track_class in kinds:
        if doc_ranges.get(track_class) != (first, last) and not (
                track_class in doc_ranges and len(doc_ranges[track_class]) == 2 and first == last and
                first in doc_ranges[track_class]):
            fail("kind table: %s covers %s to %s, the document %s" % (track_class, first, last,
                                                                     doc_ranges.get(track_class)))


def main():
    types = essence_types()
    rows, kinds = rate_rows(), kind_rows()
    check_rates(rows, types)
    check_kinds(kinds, rows, types)
    if len(sys.argv) > 1:
        compare(sys.argv[1], rows, kinds, types)
    if errors:
        for e in errors:
            print("error: " + e)
        return 1
    print("%d rate rows, %d track kinds%s: OK" % (len(rows), len(kinds),
                                                  " match the document" if len(sys.argv) > 1 else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
