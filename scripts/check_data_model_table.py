#!/usr/bin/env python3
"""Checks the built-in data model tables mxf/mxf_item_types.def and mxf/mxf_data_model.def.

Without arguments it checks the tables on their own: counts, unique names, keys and tags,
references between rows and the registration order. Given a markdown document that holds the
item type, set definition and item definition tables (the rows start with "| <number> |" under
the headers matched below), it also compares every row with the document: ids, names,
categories, type values, compound members, parents, keys, own item counts, tags, types and
required flags.

Usage: check_data_model_table.py [document.md]
"""

import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TYPES_DEF = os.path.join(TOP, "mxf", "mxf_item_types.def")
MODEL_DEF = os.path.join(TOP, "mxf", "mxf_data_model.def")

EXPECTED_TYPES = {"basic": 9, "array": 35, "compound": 7, "interpret": 24}
EXPECTED_SETS = 72
EXPECTED_ITEMS = 282
EXPECTED_TAGGED = 141
EXPECTED_REQUIRED = 100
MAX_COMPOUND_MEMBERS = 15

SET_KEY_PREFIX = "06.0e.2b.34.02.53.01.01.0d.01"
ITEM_KEY_PREFIX = "06.0e.2b.34.01.01.01"

errors = []


def fail(message):
    errors.append(message)


def strip_comments(text):
    return re.sub(r"/\*.*?\*/", "", text, flags=re.S)


def hex_bytes(args):
    return ".".join("%02x" % int(a, 16) for a in re.split(r"\s*,\s*", args.strip()))


def parse_types():
    text = strip_comments(open(TYPES_DEF).read())
    types = []
    row = re.compile(r"^\s*(MXF_BASIC_TYPE_DEF|MXF_ARRAY_TYPE_DEF|MXF_COMPOUND_TYPE_DEF|"
                     r"MXF_COMPOUND_TYPE_MEMBER|MXF_INTERPRETED_TYPE_DEF)\((.*)\)\s*$")
    for line in text.splitlines():
        if line.strip().startswith("#") or not line.strip():
            continue
        m = row.match(line)
        if not m:
            fail("%s: unexpected line: %s" % (TYPES_DEF, line.strip()))
            continue
        macro, args = m.group(1), [a.strip() for a in m.group(2).split(",")]
        if macro == "MXF_COMPOUND_TYPE_MEMBER":
            if not types or types[-1]["category"] != "compound":
                fail("member %s outside a compound type" % args[0])
                continue
            types[-1]["members"].append((args[0].strip('"'), args[1]))
            continue
        t = {"const": args[0], "name": args[1].strip('"'), "members": []}
        if macro == "MXF_BASIC_TYPE_DEF":
            t.update(category="basic", size=int(args[2]))
        elif macro == "MXF_ARRAY_TYPE_DEF":
            t.update(category="array", element=args[2], fixed=int(args[3]))
        elif macro == "MXF_COMPOUND_TYPE_DEF":
            t.update(category="compound")
        else:
            t.update(category="interpret", interpreted=args[2], fixed=int(args[3]))
        t["id"] = len(types) + 1
        types.append(t)
    return types


def parse_model():
    text = strip_comments(open(MODEL_DEF).read())
    rows = []
    set_row = re.compile(r"^\s*MXF_SET_DEFINITION\((\w+),\s*(\w+),\s*(.*)\)\s*$")
    item_row = re.compile(r"^\s*MXF_ITEM_DEFINITION\((\w+),\s*(\w+),\s*(MXF_ITEM_KEY\([^)]*\)|"
                          r"MXF_ITEM_K\(\w+,\s*\w+\)),\s*(0x[0-9a-f]{4}),\s*(\w+),\s*([01])\)\s*$")
    for line in text.splitlines():
        if line.strip().startswith("#") or not line.strip():
            continue
        m = set_row.match(line)
        if m:
            key = m.group(3)
            km = re.match(r"MXF_SET_KEY\((.*)\)$", key)
            if km:
                key = SET_KEY_PREFIX + "." + hex_bytes(km.group(1))
            elif key == "MXF_NULL_SET_KEY":
                key = ".".join(["00"] * 16)
            else:
                fail("set %s: unexpected key %s" % (m.group(2), key))
            rows.append({"kind": "set", "parent": m.group(1), "name": m.group(2), "key": key})
            continue
        m = item_row.match(line)
        if m:
            rows.append({"kind": "item", "set": m.group(1), "name": m.group(2), "keyExpr": m.group(3),
                         "tag": int(m.group(4), 16), "type": m.group(5), "required": int(m.group(6))})
            continue
        fail("%s: unexpected line: %s" % (MODEL_DEF, line.strip()))
    return rows


def check_types(types):
    counts = {}
    for t in types:
        counts[t["category"]] = counts.get(t["category"], 0) + 1
    for cat, n in EXPECTED_TYPES.items():
        if counts.get(cat, 0) != n:
            fail("%d %s types, expected %d" % (counts.get(cat, 0), cat, n))
    consts = [t["const"] for t in types]
    names = [t["name"] for t in types]
    for seq, what in ((consts, "type constant"), (names, "type name")):
        for v in set(seq):
            if seq.count(v) > 1:
                fail("%s %s appears %d times" % (what, v, seq.count(v)))
    known = set(consts)
    for t in types:
        refs = []
        if t["category"] == "array":
            refs.append(t["element"])
        if t["category"] == "interpret":
            refs.append(t["interpreted"])
        refs += [m[1] for m in t["members"]]
        for r in refs:
            if r not in known:
                fail("type %s refers to unknown type %s" % (t["name"], r))
        if t["category"] == "compound" and not 0 < len(t["members"]) <= MAX_COMPOUND_MEMBERS:
            fail("compound type %s has %d members" % (t["name"], len(t["members"])))


def check_model(rows, types):
    type_consts = {t["const"] for t in types}
    sets = [r for r in rows if r["kind"] == "set"]
    items = [r for r in rows if r["kind"] == "item"]
    if len(sets) != EXPECTED_SETS:
        fail("%d set definitions, expected %d" % (len(sets), EXPECTED_SETS))
    if len(items) != EXPECTED_ITEMS:
        fail("%d item definitions, expected %d" % (len(items), EXPECTED_ITEMS))
    tagged = sum(1 for i in items if i["tag"] != 0)
    required = sum(1 for i in items if i["required"])
    if tagged != EXPECTED_TAGGED:
        fail("%d items with a static local tag, expected %d" % (tagged, EXPECTED_TAGGED))
    if required != EXPECTED_REQUIRED:
        fail("%d required items, expected %d" % (required, EXPECTED_REQUIRED))

    by_name = {}
    by_key = {}
    for s in sets:
        if s["name"] in by_name:
            fail("set %s defined twice" % s["name"])
        if s["key"] in by_key:
            fail("sets %s and %s share key %s" % (by_key[s["key"]], s["name"], s["key"]))
        by_name[s["name"]] = s
        by_key[s["key"]] = s["name"]
    for s in sets:
        if s["parent"] not in by_name:
            fail("set %s has unknown parent %s" % (s["name"], s["parent"]))
    # Every chain must end at InterchangeObject (or root) without a cycle.
    for s in sets:
        seen, cur = set(), s
        while cur["name"] not in ("root", "InterchangeObject"):
            if cur["name"] in seen:
                fail("set %s is its own ancestor" % s["name"])
                break
            seen.add(cur["name"])
            cur = by_name.get(cur["parent"])
            if cur is None:
                break

    item_keys = {}
    tags = {}
    current_set = None
    for r in rows:
        if r["kind"] == "set":
            current_set = r["name"]
            continue
        ident = (r["set"], r["name"])
        if r["set"] not in by_name:
            fail("item %s.%s has unknown set" % ident)
        if r["type"] not in type_consts:
            fail("item %s.%s has unknown type %s" % (ident + (r["type"],)))
        if r["set"] != current_set and not (ident == ("GenericPackage", "UserComments")
                                            and current_set == "TaggedValue"):
            fail("item %s.%s stands in the rows of set %s" % (ident + (current_set,)))
        if ident in item_keys:
            fail("item %s.%s defined twice" % ident)
        alias = re.match(r"MXF_ITEM_K\((\w+),\s*(\w+)\)$", r["keyExpr"])
        if alias:
            target = (alias.group(1), alias.group(2))
            if target not in item_keys:
                fail("item %s.%s names the key of %s.%s, which is not an earlier row" % (ident + target))
                continue
            r["key"] = item_keys[target]
            target_row = next(i for i in items if (i["set"], i["name"]) == target)
            if target_row["tag"] != r["tag"]:
                fail("item %s.%s shares the key of %s.%s but not its tag" % (ident + target))
        else:
            r["key"] = ITEM_KEY_PREFIX + "." + hex_bytes(r["keyExpr"][len("MXF_ITEM_KEY("):-1])
            for other, key in item_keys.items():
                if key == r["key"] and not alias:
                    fail("items %s.%s and %s.%s repeat the key bytes; name the first one's key" %
                         (other + ident))
        item_keys[ident] = r["key"]
        if r["tag"] != 0:
            owner = tags.get(r["tag"])
            if owner and item_keys[owner] != r["key"]:
                fail("items %s.%s and %s.%s share tag 0x%04x" % (owner + ident + (r["tag"],)))
            tags.setdefault(r["tag"], ident)
    return sets, items


def document_rows(path, header):
    """Returns the cells of the table rows that follow the header line starting with header."""
    lines = open(path, encoding="utf-8").read().splitlines()
    for i, line in enumerate(lines):
        if line.startswith(header):
            rows = []
            for row in lines[i + 2:]:
                if not row.startswith("|"):
                    break
                rows.append([c.strip() for c in row.strip().strip("|").split("|")])
            return rows
    fail("%s: no table with header %s" % (path, header))
    return []


def compare_types(types, path):
    doc = document_rows(path, "| Id | Type id name | Name | Category | Definition |")
    by_name = {t["name"]: t for t in types}
    const_of = {t["name"]: t["const"] for t in types}
    if len(doc) != len(types):
        fail("document has %d types, table %d" % (len(doc), len(types)))
    for cells, t in zip(doc, types):
        tid, const, name, cat, definition = cells
        where = "type %s" % name
        if int(tid) != t["id"] or const.strip("`") != t["const"] or name != t["name"]:
            fail("%s: document row %s %s, table id %d %s %s" %
                 (where, tid, const, t["id"], t["const"], t["name"]))
        if cat != t["category"]:
            fail("%s: category %s, table %s" % (where, cat, t["category"]))
            continue
        if cat == "basic":
            m = re.match(r"(\d+) bytes?$", definition)
            size = int(m.group(1)) if m else 0
            if size != t["size"]:
                fail("%s: size %d, table %d" % (where, size, t["size"]))
        elif cat == "array":
            m = re.match(r"elements (\w+)(?:, fixed count (\d+))?$", definition)
            if not m or const_of.get(m.group(1)) != t["element"] or int(m.group(2) or 0) != t["fixed"]:
                fail("%s: %s, table %s %d" % (where, definition, t["element"], t["fixed"]))
        elif cat == "compound":
            members = [tuple(m.split(" ")) for m in definition[len("members "):].split(", ")]
            expected = [(n, const_of.get(ty)) for n, ty in members]
            if expected != t["members"]:
                fail("%s: members %s, table %s" % (where, expected, t["members"]))
        else:
            m = re.match(r"as (\w+)(?:, fixed array count (\d+))?$", definition)
            if not m or const_of.get(m.group(1)) != t["interpreted"] or int(m.group(2) or 0) != t["fixed"]:
                fail("%s: %s, table %s %d" % (where, definition, t["interpreted"], t["fixed"]))
    return by_name


def compare_model(rows, sets, items, types, path):
    name_of_const = {t["const"]: t["name"] for t in types}
    doc_sets = document_rows(path, "| # | Set | Parent | Key bytes 11-16 | Own items |")
    doc_items = document_rows(path, "| # | Set | Item | Tag | Type | Req | Key bytes 8-16 |")
    if len(doc_sets) != len(sets):
        fail("document has %d sets, table %d" % (len(doc_sets), len(sets)))
    if len(doc_items) != len(items):
        fail("document has %d items, table %d" % (len(doc_items), len(items)))
    own = {}
    for i in items:
        own[i["set"]] = own.get(i["set"], 0) + 1
    for cells, s in zip(doc_sets, sets):
        num, name, parent, key, count = cells
        parent = parent.split(" ")[0]
        key = ".".join(["00"] * 16) if key.startswith("all") else SET_KEY_PREFIX + "." + key
        if (name, parent, key) != (s["name"], s["parent"], s["key"]):
            fail("set row %s: document %s %s %s, table %s %s %s" %
                 (num, name, parent, key, s["name"], s["parent"], s["key"]))
        if int(count) != own.get(s["name"], 0):
            fail("set %s: document counts %s own items, table %d" % (name, count, own.get(s["name"], 0)))
    for cells, i in zip(doc_items, items):
        num, sname, iname, tag, typ, req, key = cells
        doc = (sname, iname, "0x0000" if tag == "-" else tag, typ, req == "yes",
               ITEM_KEY_PREFIX + "." + key)
        table = (i["set"], i["name"], "0x%04x" % i["tag"], name_of_const.get(i["type"]), bool(i["required"]), i["key"])
        if doc != table:
            fail("item row %s: document %s, table %s" % (num, doc, table))

    # Registration order: each set followed by its items in document order, except that
    # GenericPackage UserComments comes right after the TaggedValue set definition.
    expected = []
    pending = list(doc_items)
    for cells in doc_sets:
        expected.append(("set", cells[1]))
        for it in [c for c in pending if c[1] == cells[1] and c[2] != "UserComments"]:
            expected.append(("item", it[1], it[2]))
        if cells[1] == "TaggedValue":
            expected.insert(len(expected) - own.get("TaggedValue", 0), ("item", "GenericPackage", "UserComments"))
    actual = [("set", r["name"]) if r["kind"] == "set" else ("item", r["set"], r["name"]) for r in rows]
    if expected != actual:
        for n, (e, a) in enumerate(zip(expected, actual)):
            if e != a:
                fail("registration order differs at row %d: expected %s, table %s" % (n + 1, e, a))
                break


def main():
    types = parse_types()
    check_types(types)
    rows = parse_model()
    sets, items = check_model(rows, types)
    if len(sys.argv) > 1:
        compare_types(types, sys.argv[1])
        compare_model(rows, sets, items, types, sys.argv[1])
    if errors:
        for e in errors:
            print("error: " + e)
        return 1
    print("%d item types, %d set definitions, %d item definitions (%d tagged, %d required)%s: OK" %
          (len(types), len(sets), len(items), sum(1 for i in items if i["tag"]),
           sum(1 for i in items if i["required"]), " match the document" if len(sys.argv) > 1 else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
