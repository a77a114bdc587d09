#!/usr/bin/env python3
"""Checks the framework and property tables of src/apps/framework_properties.def.

The rows name their sets and items by framework class and item name; the keys are read from the
framework tables of src/as10/ and src/as11/, so a name that no framework table holds fails.
Without arguments it checks the tables on their own: four frameworks (one AS-10, three AS-11) with
their set keys; 11, 10, 2 and 39 property rows; within a table, names are unique, every item key
carries the table's item key prefix, and two names share an item key only as the UK DPP "3D"
aliases. Given a markdown
document holding the property table (rows under a header line that starts with
"| table | property | key xx"), it also compares every row, in order, with the document.

Usage: check_framework_property_tables.py [document.md]
"""

import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEF = os.path.join(TOP, "src", "apps", "framework_properties.def")
FRAMEWORK_DEFS = ["src/as10/as10_core_items.def", "src/as11/as11_core_items.def",
                  "src/as11/as11_segmentation_items.def", "src/as11/ukdpp_items.def"]

FRAMEWORKS = [
    ("AS10", "AS10_CORE", "AS10CoreFramework", "06.0e.2b.34.02.53.01.01.0d.01.07.01.0a.01.01.00"),
    ("AS11", "AS11_CORE", "AS11CoreFramework", "06.0e.2b.34.02.53.01.01.0d.01.07.01.0b.01.01.00"),
    ("AS11", "AS11_SEGMENTATION", "AS11SegmentationFramework", "06.0e.2b.34.02.53.01.01.0d.01.07.01.0b.02.01.00"),
    ("AS11", "UK_DPP", "UKDPPFramework", "06.0e.2b.34.02.53.01.01.0d.0c.01.01.01.01.00.00"),
]
# Item key of each table with its varying byte as xx.
ITEM_KEYS = {
    "AS10_CORE": "06.0e.2b.34.01.01.01.01.0d.01.07.01.0a.01.01.xx",
    "AS11_CORE": "06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.01.01.xx",
    "AS11_SEGMENTATION": "06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.02.01.xx",
    "UK_DPP": "06.0e.2b.34.01.01.01.01.0d.0c.01.01.01.01.xx.00",
}
COUNTS = {"AS10_CORE": 11, "AS11_CORE": 10, "AS11_SEGMENTATION": 2, "UK_DPP": 39}
ALIASES = {("UK_DPP", "ThreeD", "3D"), ("UK_DPP", "ThreeDType", "3DType")}
DOC_TABLES = {"AS-10 core": "AS10_CORE", "AS-11 core": "AS11_CORE", "AS-11 segmentation": "AS11_SEGMENTATION",
              "UK DPP": "UK_DPP"}

errors = []


def key_text(tuple_text):
    return ".".join("%02x" % int(b.strip(), 16) for b in tuple_text.split(","))


def framework_keys():
    """The set keys by class and the item keys by (class, item name) of the framework tables."""
    sets, items = {}, {}
    for rel in FRAMEWORK_DEFS:
        text = re.sub(r"/\*.*?\*/", "", open(os.path.join(TOP, rel)).read(), flags=re.S)
        own = None
        for m in re.finditer(r"^KIV_DM_SET\((\w+), \(([^)]*)\)", text, flags=re.M):
            sets[m.group(1)] = key_text(m.group(2))
            own = m.group(1)
        for m in re.finditer(r"^KIV_DM_ITEM\((\w+), (\w+), \(([^)]*)\)", text, flags=re.M):
            items[(own, m.group(2))] = key_text(m.group(3))
    return sets, items


def read_def():
    sets, items = framework_keys()
    text = re.sub(r"/\*.*?\*/|//[^\n]*", "", open(DEF).read(), flags=re.S)
    frameworks = []
    classes = {}
    for m in re.finditer(r"^KIV_FRAMEWORK\((\w+), (\w+), (\w+)\)", text, flags=re.M):
        if m.group(3) not in sets:
            errors.append("framework %s: no framework table holds the class" % m.group(3))
        frameworks.append((m.group(1), m.group(2), m.group(3), sets.get(m.group(3), "")))
        classes[m.group(2)] = m.group(3)
    properties = []
    for m in re.finditer(r'^KIV_FRAMEWORK_PROPERTY\((\w+), "([^"]+)", (\w+), (\w+), (\d+)\)', text, flags=re.M):
        table, name, cls, item = m.group(1), m.group(2), m.group(3), m.group(4)
        if classes.get(table) != cls:
            errors.append("%s %s: class %s is not the table's framework %s" % (table, name, cls, classes.get(table)))
        if (cls, item) not in items:
            errors.append("%s %s: the %s table has no item %s" % (table, name, cls, item))
        properties.append((table, name, items.get((cls, item), ""), int(m.group(5))))
    return frameworks, properties


def check_own(frameworks, properties):
    if frameworks != FRAMEWORKS:
        errors.append("framework rows differ: %s" % frameworks)
    for table, count in COUNTS.items():
        rows = [p for p in properties if p[0] == table]
        if len(rows) != count:
            errors.append("%s: %d property rows, not %d" % (table, len(rows), count))
        names = [p[1] for p in rows]
        if len(set(names)) != len(names):
            errors.append("%s: a property name repeats" % table)
        by_key = {}
        for _, name, key, _ in rows:
            if not re.fullmatch(re.escape(ITEM_KEYS[table]).replace("xx", "[0-9a-f]{2}"), key):
                errors.append("%s %s: item key %s lacks the prefix %s" % (table, name, key, ITEM_KEYS[table]))
            if key in by_key and (table, by_key[key], name) not in ALIASES:
                errors.append("%s: %s and %s share item key %s" % (table, by_key[key], name, key))
            by_key.setdefault(key, name)
    if len(properties) != sum(COUNTS.values()):
        errors.append("%d property rows in all, not %d" % (len(properties), sum(COUNTS.values())))


def check_document(path, properties):
    lines = open(path, encoding="utf-8").read().splitlines()
    start = [i for i, line in enumerate(lines) if line.startswith("| table | property | key xx")]
    if not start:
        errors.append("%s: no property table" % path)
        return
    doc = []
    table = None
    for line in lines[start[0] + 2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if cells[0]:
            table = DOC_TABLES[cells[0]]
        doc.append((table, cells[1].strip('"'), ITEM_KEYS[table].replace("xx", cells[2]), int(cells[5] or 0)))
    if doc != properties:
        for a, b in zip(doc, properties):
            if a != b:
                errors.append("row differs: document %s, table %s" % (a, b))
                break
        if len(doc) != len(properties):
            errors.append("document has %d rows, table %d" % (len(doc), len(properties)))


def main():
    frameworks, properties = read_def()
    check_own(frameworks, properties)
    if len(sys.argv) > 1:
        check_document(sys.argv[1], properties)
    for e in errors:
        print("framework_properties.def: " + e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
