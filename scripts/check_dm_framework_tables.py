#!/usr/bin/env python3
"""Checks the descriptive metadata framework tables of src/as11/ and src/as10/.

Framework tables (as11_core_items.def, as11_segmentation_items.def, ukdpp_items.def,
as10_core_items.def): the sets with their keys and parents; 10, 2, 37 and 11 item rows; every item
key carries its framework's prefix and the item keys count up from 01 in row order; item names are
the framework prefix followed by the accessor; types and requirement words are known; report
names are unique; report orders are a permutation; an ENUM report form names a table of
as11_report_enums.def and no other form names one. Enumeration tables: the row counts, and the
audio track layouts 0 to 52 then 255. AS-11 X-specification labels (as11_spec_ids.def): 15
rows, the count per X-specification, the common prefix.

Usage: check_dm_framework_tables.py
"""

import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

FRAMEWORKS = {
    "src/as11/as11_core_items.def": {
        "sets": [("AS11CoreFramework", "06.0e.2b.34.02.53.01.01.0d.01.07.01.0b.01.01.00", "DMFramework")],
        "items": 10, "prefix": "AS11", "key": "06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.01.01.xx",
        "first_reported": ["shim_name", "shim_version"],
    },
    "src/as11/as11_segmentation_items.def": {
        "sets": [("DMSegmentationFramework", "06.0e.2b.34.02.53.01.01.0d.01.07.01.01.01.01.00", "DMFramework"),
                 ("AS11SegmentationFramework", "06.0e.2b.34.02.53.01.01.0d.01.07.01.0b.02.01.00",
                  "DMSegmentationFramework")],
        "items": 2, "prefix": "AS11", "key": "06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.02.01.xx",
        "first_reported": ["part_number", "part_total"],
    },
    "src/as11/ukdpp_items.def": {
        "sets": [("UKDPPFramework", "06.0e.2b.34.02.53.01.01.0d.0c.01.01.01.01.00.00", "DMFramework")],
        "items": 37, "prefix": "UKDPP", "key": "06.0e.2b.34.01.01.01.01.0d.0c.01.01.01.01.xx.00",
        "first_reported": ["production_number", "synopsis", "originator"],
    },
    "src/as10/as10_core_items.def": {
        "sets": [("AS10CoreFramework", "06.0e.2b.34.02.53.01.01.0d.01.07.01.0a.01.01.00", "DMFramework")],
        "items": 11, "prefix": "AS10", "key": "06.0e.2b.34.01.01.01.01.0d.01.07.01.0a.01.01.xx",
        "first_reported": ["shim_name", "type", "main_title", "sub_title", "title_description", "person_name",
                           "organization_name"],
    },
}
TYPES = {"UTF16String", "UInt8", "UInt16", "Boolean", "VersionType", "Rational", "Position", "Length", "Timestamp",
         "UMID"}
FORMS = {"STRING", "INTEGER", "BOOL", "ENUM", "VERSION", "RATIONAL", "TIMECODE", "DURATION", "DATE_ONLY", "UMID"}
WHENS = {"ALWAYS", "WHEN_PRESENT", "WHEN_PRESENT_OR_LATER_SHIM"}
ENUM_ROWS = {"CAPTIONS_TYPE_EINFO": 2, "T3D_TYPE_EINFO": 4, "PSE_PASS_EINFO": 3, "AUDIO_LOUDNESS_STANDARD_EINFO": 2,
             "AUDIO_DESCRIPTION_TYPE_EINFO": 2, "SIGNING_PRESENT_EINFO": 3, "SIGN_LANGUAGE_EINFO": 2,
             "AUDIO_TRACK_LAYOUT_EINFO": 54}
SPEC_LABELS = {"AS11_X1_SPEC": 2, "AS11_X2_SPEC": 2, "AS11_X3_SPEC": 2, "AS11_X4_SPEC": 2, "AS11_X5_SPEC": 2,
               "AS11_X6_SPEC": 2, "AS11_X7_SPEC": 1, "AS11_X8_SPEC": 1, "AS11_X9_SPEC": 1}

errors = []


def rows(rel):
    text = open(os.path.join(TOP, rel), encoding="utf-8").read()
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return [line.strip() for line in text.splitlines() if re.match(r"\s*KIV_\w+\(", line)]


def key_text(tuple_text):
    return ".".join("%02x" % int(b.strip(), 16) for b in tuple_text.split(","))


def check_enums():
    tables = {}
    current = None
    for line in rows("src/as11/as11_report_enums.def"):
        m = re.fullmatch(r"KIV_DM_ENUM_TABLE\((\w+)\)", line)
        if m:
            current = m.group(1)
            tables[current] = []
            continue
        m = re.fullmatch(r'KIV_DM_ENUM\((\d+), "([^"]+)"\)', line)
        if m and current:
            tables[current].append((int(m.group(1)), m.group(2)))
            continue
        if re.fullmatch(r"KIV_DM_ENUM_TABLE_END\(%s\)" % current, line):
            current = None
            continue
        errors.append("as11_report_enums.def: unexpected row %s" % line)
    for name, count in ENUM_ROWS.items():
        if len(tables.get(name, [])) != count:
            errors.append("as11_report_enums.def: %s has %d rows, not %d" % (name, len(tables.get(name, [])), count))
    layout = tables.get("AUDIO_TRACK_LAYOUT_EINFO", [])
    if [v for v, _ in layout] != list(range(53)) + [255]:
        errors.append("as11_report_enums.def: audio track layout values are not 0 to 52 then 255")
    expected = {0: "EBU_R_48_1a", 25: "EBU_R_48_11c", 26: "EBU_R_123_2a", 52: "EBU_R_123_16f", 255: "Undefined"}
    for value, label in layout:
        if value in expected and expected[value] != label:
            errors.append("as11_report_enums.def: layout %d is %s, not %s" % (value, label, expected[value]))
    for name, table in tables.items():
        if name != "AUDIO_TRACK_LAYOUT_EINFO" and [v for v, _ in table] != list(range(len(table))):
            errors.append("as11_report_enums.def: %s values do not count from 0" % name)
    return tables


def check_framework(rel, expected, enum_tables):
    sets = []
    items = []
    for line in rows(rel):
        m = re.fullmatch(r"KIV_DM_SET\((\w+), \(([^)]*)\), (\w+)\)", line)
        if m:
            sets.append((m.group(1), key_text(m.group(2)), m.group(3)))
            continue
        m = re.fullmatch(r'KIV_DM_ITEM\((\w+), (\w+), \(([^)]*)\), (\w+), (\w+), "(\w+)", (\w+), (\w+), (\w+), (\d+)\)',
                         line)
        if m:
            items.append(m.groups())
            continue
        errors.append("%s: unexpected row %s" % (rel, line))
    if sets != expected["sets"]:
        errors.append("%s: sets %s, not %s" % (rel, sets, expected["sets"]))
    if len(items) != expected["items"]:
        errors.append("%s: %d item rows, not %d" % (rel, len(items), expected["items"]))
    orders = []
    report_names = []
    for n, (accessor, item, key, type_name, requirement, report_name, form, when, enum, order) in enumerate(items, 1):
        where = "%s %s" % (rel, item)
        if item != expected["prefix"] + accessor:
            errors.append("%s: item name is not %s followed by the accessor %s" % (where, expected["prefix"], accessor))
        if key_text(key) != expected["key"].replace("xx", "%02x" % n):
            errors.append("%s: key %s, not %s" % (where, key_text(key), expected["key"].replace("xx", "%02x" % n)))
        if type_name not in TYPES or requirement not in ("REQUIRED", "OPTIONAL"):
            errors.append("%s: unknown type %s or requirement %s" % (where, type_name, requirement))
        if form not in FORMS or when not in WHENS:
            errors.append("%s: unknown report form %s or condition %s" % (where, form, when))
        if (form == "ENUM") != (enum != "nullptr") or (enum != "nullptr" and enum not in enum_tables):
            errors.append("%s: enumeration table %s does not fit the form %s" % (where, enum, form))
        if requirement == "OPTIONAL" and when == "ALWAYS":
            errors.append("%s: an optional item always reported" % where)
        orders.append(int(order))
        report_names.append(report_name)
    if sorted(orders) != list(range(len(items))):
        errors.append("%s: report orders are not a permutation" % rel)
    if len(set(report_names)) != len(report_names):
        errors.append("%s: a report name repeats" % rel)
    reported = [name for _, name in sorted(zip(orders, report_names))]
    if reported[:len(expected["first_reported"])] != expected["first_reported"]:
        errors.append("%s: report starts %s, not %s" % (rel, reported[:len(expected["first_reported"])],
                                                        expected["first_reported"]))


def check_spec_labels():
    counts = {}
    for line in rows("src/as11/as11_spec_ids.def"):
        m = re.fullmatch(r"KIV_AS11_SPEC_LABEL\((\w+), \(([^)]*)\)\)", line)
        if not m:
            errors.append("as11_spec_ids.def: unexpected row %s" % line)
            continue
        counts[m.group(1)] = counts.get(m.group(1), 0) + 1
        if not key_text(m.group(2)).startswith("06.0e.2b.34.04.01.01.01.0d.01.08.01."):
            errors.append("as11_spec_ids.def: label %s lacks the prefix" % key_text(m.group(2)))
    if counts != SPEC_LABELS:
        errors.append("as11_spec_ids.def: labels per X-specification %s, not %s" % (counts, SPEC_LABELS))


def main():
    enum_tables = check_enums()
    for rel, expected in FRAMEWORKS.items():
        check_framework(rel, expected, enum_tables)
    check_spec_labels()
    for e in errors:
        print("error: " + e)
    if not errors:
        print("descriptive metadata framework tables: OK")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
