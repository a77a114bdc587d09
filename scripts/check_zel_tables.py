#!/usr/bin/env python3
"""Checks the archive project's tables of mxf/: mxf_zel_data_model.def (4 Preface items, then 5
framework sets each followed by its items, 32 rows) and mxf_zel_lorcat_fields.def (16 fields).

It checks the row counts and order, that every item has the dynamic tag 0x0000 and is not
required, the key layout (sets 06.0e.2b.34.02.53.01.01.0d.04.01.01.01.<n>.00.00 numbered from 1
in order under DMFramework; a set's items 06.0e.2b.34.01.01.01.01.0d.04.01.01.01.<n>.<i>.00;
the Preface items ...0d.04.01.01.40.01.<i>.00), that no key appears twice, and that the catalogue
fields name the framework's items in registration order with a matching kind and the user
comment "_Kesta_" + item name. Given a markdown document holding the item table (rows
"| `ZEL_...` | key | owning set | type |"), it also compares every row with it.

Usage: check_zel_tables.py [document.md]
"""

import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODEL_DEF = os.path.join(TOP, "mxf", "mxf_zel_data_model.def")
FIELDS_DEF = os.path.join(TOP, "mxf", "mxf_zel_lorcat_fields.def")

EXPECTED_PREFACE_ITEMS = 4
EXPECTED_SETS = ["ZEL_LorcatFramework", "ZEL_PSEAnalysisFramework", "ZEL_VTRReplayErrorFramework",
                 "ZEL_DigiBetaDropoutFramework", "ZEL_TimecodeBreakFramework"]
EXPECTED_SET_ITEMS = [16, 4, 1, 1, 1]
EXPECTED_FIELDS = 16
TYPE_NAMES = {"MXF_UINT8_TYPE": "UInt8", "MXF_UINT16_TYPE": "UInt16", "MXF_UINT32_TYPE": "UInt32",
              "MXF_INT16_TYPE": "Int16", "MXF_INT32_TYPE": "Int32", "MXF_INT64_TYPE": "Int64",
              "MXF_UTF16STRING_TYPE": "UTF16String", "MXF_TIMESTAMP_TYPE": "Timestamp",
              "MXF_BOOLEAN_TYPE": "Boolean"}
FIELD_TYPES = {"TEXT": "MXF_UTF16STRING_TYPE", "DATE": "MXF_TIMESTAMP_TYPE", "INT64": "MXF_INT64_TYPE",
               "UINT32": "MXF_UINT32_TYPE"}

errors = []


def fail(message):
    errors.append(message)


def rows(path, pattern):
    text = re.sub(r"/\*.*?\*/", "", open(path).read(), flags=re.S)
    found = []
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        m = re.match(pattern, line)
        if not m:
            fail("%s: unexpected line: %s" % (path, line))
            continue
        found.append(m.groups())
    return found


def key_text(args):
    return ".".join("%02x" % int(a, 16) for a in re.split(r"\s*,\s*", args.strip()))


def parse_model():
    pattern = (r"^(?:MXF_SET_DEFINITION\((\w+), (\w+), MXF_ZEL_BYTES\(([^)]*)\)\)|"
               r"MXF_ITEM_DEFINITION\((\w+), (\w+), MXF_ZEL_BYTES\(([^)]*)\), (0x[0-9a-f]{4}), (\w+), (\d)\))$")
    model = []
    for g in rows(MODEL_DEF, pattern):
        if g[0]:
            model.append({"kind": "set", "parent": g[0], "name": g[1], "key": key_text(g[2])})
        else:
            model.append({"kind": "item", "set": g[3], "name": g[4], "key": key_text(g[5]), "tag": g[6],
                          "type": g[7], "required": g[8]})
    return model


def check_model(model):
    keys = [row["key"] for row in model]
    for key in set(keys):
        if keys.count(key) > 1:
            fail("key %s appears %d times" % (key, keys.count(key)))
    preface = [row for row in model[:EXPECTED_PREFACE_ITEMS]]
    for i, row in enumerate(preface, 1):
        if row["kind"] != "item" or row.get("set") != "Preface":
            fail("row %d should be a Preface item" % i)
        elif row["key"] != "06.0e.2b.34.01.01.01.01.0d.04.01.01.40.01.%02x.00" % i:
            fail("Preface item %s has key %s" % (row["name"], row["key"]))
    rest = model[EXPECTED_PREFACE_ITEMS:]
    sets = [row for row in rest if row["kind"] == "set"]
    if [s["name"] for s in sets] != EXPECTED_SETS:
        fail("sets %s, expected %s" % ([s["name"] for s in sets], EXPECTED_SETS))
    current, number, item_number, counts = None, 0, 0, []
    for row in rest:
        if row["kind"] == "set":
            number += 1
            item_number = 0
            current = row["name"]
            counts.append(0)
            if row["parent"] != "DMFramework":
                fail("set %s has parent %s" % (current, row["parent"]))
            if row["key"] != "06.0e.2b.34.02.53.01.01.0d.04.01.01.01.%02x.00.00" % number:
                fail("set %s has key %s" % (current, row["key"]))
            continue
        item_number += 1
        counts[-1] += 1
        if row["set"] != current:
            fail("item %s of set %s follows set %s" % (row["name"], row["set"], current))
        if not row["key"].startswith("06.0e.2b.34.01.01.01.01.0d.04.01.01.01.%02x." % number) or \
                not row["key"].endswith(".00"):
            fail("item %s has key %s" % (row["name"], row["key"]))
    if counts != EXPECTED_SET_ITEMS:
        fail("items per set %s, expected %s" % (counts, EXPECTED_SET_ITEMS))
    for row in model:
        if row["kind"] != "item":
            continue
        if row["tag"] != "0x0000" or row["required"] != "0":
            fail("item %s: tag %s, required %s (dynamic and optional expected)" %
                 (row["name"], row["tag"], row["required"]))
        if row["type"] not in TYPE_NAMES:
            fail("item %s: unexpected type %s" % (row["name"], row["type"]))
        if not row["name"].startswith("ZEL_"):
            fail("item %s: not named ZEL_..." % row["name"])


def check_fields(model):
    pattern = r'^MXF_ZEL_LORCAT_(TEXT|DATE|INT64|UINT32)\((\w+), (\w+), "([^"]*)"\)$'
    fields = rows(FIELDS_DEF, pattern)
    if len(fields) != EXPECTED_FIELDS:
        fail("%d catalogue fields, expected %d" % (len(fields), EXPECTED_FIELDS))
    lorcat = [row for row in model if row["kind"] == "item" and row["set"] == "ZEL_LorcatFramework"]
    if [f[2] for f in fields] != [row["name"] for row in lorcat]:
        fail("catalogue fields do not follow the framework's items in order")
    types = {row["name"]: row["type"] for row in lorcat}
    for kind, field, item, comment in fields:
        if types.get(item) != FIELD_TYPES[kind]:
            fail("field %s (%s) over item %s of type %s" % (field, kind, item, types.get(item)))
        if comment != "_Kesta_" + item:
            fail("field %s has user comment %s" % (field, comment))


def compare_document(model, path):
    table = {}
    for line in open(path, encoding="utf-8"):
        m = re.match(r"^\| `(ZEL_\w+)`(?: \(set\))? \| ([0-9a-f.]{47}) \| (?:parent )?`?(\w+)`? \|\s*(\w*)\s*\|$", line)
        if m:
            table[m.group(1)] = (m.group(2), m.group(3), m.group(4))
    if not table:
        fail("%s: no table rows found" % path)
        return
    names = [row["name"] for row in model]
    if names != list(table):
        fail("rows differ from the document: %s against %s" % (names, list(table)))
    for row in model:
        if row["name"] not in table:
            continue
        key, owner, type_name = table[row["name"]]
        ours = (row["key"], row["parent"] if row["kind"] == "set" else row["set"],
                "" if row["kind"] == "set" else TYPE_NAMES.get(row["type"]))
        if ours != (key, owner, type_name):
            fail("%s: %s against the document's %s" % (row["name"], ours, (key, owner, type_name)))


def main():
    model = parse_model()
    check_model(model)
    check_fields(model)
    if len(sys.argv) > 1:
        compare_document(model, sys.argv[1])
    for message in errors:
        print("ERROR: " + message)
    if errors:
        return 1
    print("%d archive data model rows and %d catalogue fields: OK" %
          (len(model), EXPECTED_FIELDS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
