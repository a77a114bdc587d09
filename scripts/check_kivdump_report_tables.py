#!/usr/bin/env python3
"""Checks the report tables of apps/kivdump/.

report_enum_tables.def: every table opens and closes once, in order, with its row count, values
unique within a table and rising. anc_did_descriptions.def: 16 type 1 ranges over DIDs 0x80 and
above that do not overlap, 42 type 2 rows below 0x80 with distinct (DID, SDID) pairs in
ascending order, and the texts whose spacing matters.

Usage: check_kivdump_report_tables.py
"""

import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENUM_DEF = os.path.join(TOP, "apps", "kivdump", "report_enum_tables.def")
ANC_DEF = os.path.join(TOP, "apps", "kivdump", "anc_did_descriptions.def")

ENUM_TABLES = [
    ("ESSENCE_KIND_EINFO", 5),
    ("SIGNAL_STANDARD_EINFO", 8),
    ("FRAME_LAYOUT_EINFO", 5),
    ("COLOR_SITING_EINFO", 8),
    ("VBI_WRAPPING_TYPE_EINFO", 4),
    ("VBI_SAMPLE_CODING_EINFO", 12),
    ("ANC_WRAPPING_TYPE_EINFO", 8),
    ("ANC_SAMPLE_CODING_EINFO", 12),
    ("CRC32_CHECK_RESULT_EINFO", 4),
]
EXPECTED_TYPE1_ROWS = 16
EXPECTED_TYPE2_ROWS = 42
EXACT_TEXTS = {
    (0x84, None): "[S291] End packet deleted  (Deprecated; revision of ST291-2010)",
    (0x41, 0x01): "[S352] Payload Identification , HANC space",
}

errors = []


def rows_of(path):
    with open(path) as f:
        return [line.strip() for line in f if line.startswith("KIVDUMP_")]


def check_enums():
    tables = []
    current = None
    for row in rows_of(ENUM_DEF):
        m = re.match(r"KIVDUMP_ENUM_TABLE\((\w+)\)$", row)
        if m:
            current = (m.group(1), [])
            continue
        m = re.match(r"KIVDUMP_ENUM_ROW\((\d+), \"([A-Za-z0-9_]+)\"\)$", row)
        if m and current:
            current[1].append(int(m.group(1)))
            continue
        m = re.match(r"KIVDUMP_ENUM_TABLE_END\((\w+)\)$", row)
        if m and current and m.group(1) == current[0]:
            tables.append(current)
            current = None
            continue
        errors.append("%s: unexpected row %s" % (ENUM_DEF, row))
    names = [(name, len(values)) for name, values in tables]
    if names != ENUM_TABLES:
        errors.append("enum tables %s, expected %s" % (names, ENUM_TABLES))
    for name, values in tables:
        if values != sorted(set(values)):
            errors.append("%s: values not unique and rising: %s" % (name, values))


def check_anc():
    type1 = []
    type2 = []
    for row in rows_of(ANC_DEF):
        m = re.match(r"KIVDUMP_ANC_TYPE1\(0x([0-9a-f]{2}), 0x([0-9a-f]{2}), \"(.+)\"\)$", row)
        if m:
            type1.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3)))
            continue
        m = re.match(r"KIVDUMP_ANC_TYPE2\(0x([0-9a-f]{2}), 0x([0-9a-f]{2}), \"(.+)\"\)$", row)
        if m:
            type2.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3)))
            continue
        errors.append("%s: unexpected row %s" % (ANC_DEF, row))
    if len(type1) != EXPECTED_TYPE1_ROWS:
        errors.append("%d type 1 rows, expected %d" % (len(type1), EXPECTED_TYPE1_ROWS))
    if len(type2) != EXPECTED_TYPE2_ROWS:
        errors.append("%d type 2 rows, expected %d" % (len(type2), EXPECTED_TYPE2_ROWS))
    previous_last = 0x7f
    for first, last, _ in type1:
        if first <= previous_last or last < first:
            errors.append("type 1 range 0x%02x-0x%02x overlaps or is out of order" % (first, last))
        previous_last = last
    pairs = [(did, sdid) for did, sdid, _ in type2]
    if pairs != sorted(set(pairs)) or any(did >= 0x80 for did, _ in pairs):
        errors.append("type 2 pairs not distinct, ascending and below 0x80")
    texts = {(first, None): text for first, _, text in type1}
    texts.update({(did, sdid): text for did, sdid, text in type2})
    for key, text in EXACT_TEXTS.items():
        if texts.get(key) != text:
            errors.append("text of %s is %r, expected %r" % (key, texts.get(key), text))
    if sum(1 for did, _, _ in type2 if did == 0x45) != 9:
        errors.append("DID 0x45 needs nine rows")


check_enums()
check_anc()
for error in errors:
    print(error)
if errors:
    sys.exit(1)
print("kivdump report tables: %d enumeration tables, %d type 1 and %d type 2 identifier rows: OK" %
      (len(ENUM_TABLES), EXPECTED_TYPE1_ROWS, EXPECTED_TYPE2_ROWS))
