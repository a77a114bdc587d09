#!/usr/bin/env python3
"""Checks the default Avid meta-dictionary tables mxf/mxf_avid_metadict_classes.def and
mxf/mxf_avid_metadict_types.def.

Without arguments it checks the tables on their own: counts, unique names and identifiers,
references between rows (parents, property types, element and member types, referenced
classes), the rows that follow each type, and the identifiers that are also keys of the data
model tables (mxf/*.def): such an identifier must name the key constant, and a property whose
identifier is an item key must carry that item's static local tag.

Given a markdown document that holds the class, property, type and extendible enumeration
element tables (found by their header rows), it also compares every row with the document, in
order: names, identifiers, parents, concrete and optional flags, local tags, types and each
type's category and data.

Usage: check_avid_metadict_tables.py [document.md]
"""

import glob
import os
import re
import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_data_model_table import ITEM_KEY_PREFIX, SET_KEY_PREFIX, TOP, hex_bytes, strip_comments  # noqa: E402

CLASSES_DEF = os.path.join(TOP, "mxf", "mxf_avid_metadict_classes.def")
TYPES_DEF = os.path.join(TOP, "mxf", "mxf_avid_metadict_types.def")

EXPECTED_CLASSES = 54
EXPECTED_PROPERTIES = 256
EXPECTED_TYPES = 113
EXPECTED_DYNAMIC = 44
UNIQUE_IDENTIFIERS = {("DefinitionObject", "Identification"), ("EssenceData", "MobID"),
                      ("Mob", "MobID"), ("MetaDefinition", "Identification")}

TYPE_ID_PREFIX = "06.0e.2b.34.01.04.01.01"

# Rows that follow a type row of the given macro, and the macro of the type they belong to.
ELEMENT_OF = {"MXF_AVID_ENUM_ELEMENT": "ENUM", "MXF_AVID_EXTENUM_ELEMENT": "EXTENUM",
              "MXF_AVID_RECORD_MEMBER": "RECORD", "MXF_AVID_WEAKREF_TARGET": "WEAKREF"}
CATEGORY_OF = {"INTEGER": "Integer", "CHARACTER": "Character", "STRING": "String",
               "ENUM": "Enumeration", "EXTENUM": "ExtendibleEnumeration", "RECORD": "Record",
               "FIXEDARRAY": "FixedArray", "VARARRAY": "VariableArray", "SET": "Set",
               "RENAME": "Rename", "STREAM": "Stream", "INDIRECT": "Indirect",
               "STRONGREF": "StrongObjectReference", "WEAKREF": "WeakObjectReference"}

errors = []
warnings = []


def fail(message):
    errors.append(message)


def split_args(text):
    """Splits macro arguments at the commas outside parentheses and quotes."""
    args, depth, cur, quoted = [], 0, "", False
    for ch in text:
        if ch == '"':
            quoted = not quoted
        if not quoted and ch == "(":
            depth += 1
        elif not quoted and ch == ")":
            depth -= 1
        if ch == "," and depth == 0 and not quoted:
            args.append(cur.strip())
            cur = ""
        else:
            cur += ch
    args.append(cur.strip())
    return args


def def_rows(path):
    rows = []
    for line in strip_comments(open(path).read()).splitlines():
        s = line.strip()
        if not s or s.startswith("#"):
            continue
        m = re.match(r"^(\w+)\((.*)\)$", s)
        if not m:
            fail("%s: unexpected line: %s" % (os.path.basename(path), s))
            continue
        rows.append((m.group(1), split_args(m.group(2))))
    return rows


def tree_keys():
    """Key constants of the data model and label tables: name -> bytes, and bytes -> names."""
    by_name, by_bytes = {}, {}
    item_tags = {}
    for path in sorted(glob.glob(os.path.join(TOP, "mxf", "*.def"))):
        if path in (CLASSES_DEF, TYPES_DEF):
            continue
        for macro, args in def_rows(path):
            name, key = None, None
            if macro == "MXF_SET_DEFINITION" and len(args) == 3:
                name = "MXF_SET_K(%s)" % args[1]
                m = re.match(r"MXF_SET_KEY\((.*)\)$", args[2])
                key = SET_KEY_PREFIX + "." + hex_bytes(m.group(1)) if m else None
            elif macro == "MXF_ITEM_DEFINITION" and len(args) == 6:
                name = "MXF_ITEM_K(%s, %s)" % (args[0], args[1])
                m = re.match(r"MXF_ITEM_KEY\((.*)\)$", args[2])
                m_avid = re.match(r"MXF_AVID_BYTES\((.*)\)$", args[2])
                if m:
                    key = ITEM_KEY_PREFIX + "." + hex_bytes(m.group(1))
                elif m_avid:
                    key = hex_bytes(m_avid.group(1))
                else:
                    key = by_name.get(re.sub(r",\s*", ", ", args[2]))
                item_tags.setdefault(key, int(args[3], 16))
            elif macro in ("MXF_LABEL", "MXF_KEY", "MXF_WRITABLE_KEY") and len(args) == 17:
                name, key = args[0], hex_bytes(", ".join(args[1:]))
            if name and key:
                by_name[name] = key
                by_bytes.setdefault(key, []).append(name)
    return by_name, by_bytes, item_tags


KEY_NAMES, KEYS_BY_BYTES, ITEM_TAGS = tree_keys()
literal_ids = {}


def resolve_id(expr, where, roots=None):
    expr = re.sub(r"\s+", " ", expr)
    literal = True
    m = re.match(r"MXF_SET_KEY\((.*)\)$", expr)
    if m:
        value = SET_KEY_PREFIX + "." + hex_bytes(m.group(1))
    elif re.match(r"MXF_ITEM_KEY\(", expr):
        value = ITEM_KEY_PREFIX + "." + hex_bytes(expr[len("MXF_ITEM_KEY("):-1])
    elif re.match(r"MXF_AVID_TYPE_ID\(", expr):
        value = TYPE_ID_PREFIX + "." + hex_bytes(expr[len("MXF_AVID_TYPE_ID("):-1]) + ".00.00.00.00"
    elif re.match(r"MXF_AVID_ID\(", expr):
        value = hex_bytes(expr[len("MXF_AVID_ID("):-1])
    elif re.match(r"MXF_AVID_TARGET_ROOT_ID\((\w+)\)$", expr) and roots is not None:
        name = expr[len("MXF_AVID_TARGET_ROOT_ID("):-1]
        if name not in roots:
            fail("%s: unknown target root %s" % (where, name))
            return None
        return roots[name]
    elif re.sub(r",\s*", ", ", expr) in KEY_NAMES:
        value = KEY_NAMES[re.sub(r",\s*", ", ", expr)]
        literal = False
    else:
        fail("%s: cannot read identifier %s" % (where, expr))
        return None
    if len(value.split(".")) != 16:
        fail("%s: identifier %s is not 16 bytes" % (where, expr))
        return None
    if literal:
        if value in KEYS_BY_BYTES:
            fail("%s: identifier %s is the key %s; name the constant" %
                 (where, value, " or ".join(KEYS_BY_BYTES[value])))
        literal_ids.setdefault(value, []).append(where)
    return value


def parse_classes():
    classes, props = [], []
    for macro, a in def_rows(CLASSES_DEF):
        if macro == "MXF_AVID_CLASS_DEF" and len(a) == 4:
            classes.append({"name": a[0], "id": resolve_id(a[1], "class " + a[0]), "parent": a[2],
                            "concrete": int(a[3])})
        elif macro == "MXF_AVID_PROPERTY_DEF" and len(a) == 7:
            where = "property %s.%s" % (a[0], a[1])
            if not classes or classes[-1]["name"] != a[0]:
                fail("%s does not follow its class" % where)
            t = re.match(r"MXF_AVID_TYPE\((\w+)\)$", a[4])
            props.append({"class": a[0], "name": a[1], "id": resolve_id(a[2], where),
                          "tag": int(a[3], 16), "typeName": t.group(1) if t else None,
                          "typeId": None if t else resolve_id(a[4], where + " type"),
                          "optional": int(a[5]), "unique": int(a[6])})
        else:
            fail("classes: unexpected row %s(%s)" % (macro, ", ".join(a)))
    return classes, props


def parse_types():
    roots, types = {}, []
    for macro, a in def_rows(TYPES_DEF):
        if macro == "MXF_AVID_TARGET_ROOT" and len(a) == 2:
            if types:
                fail("target root %s after the first type" % a[0])
            roots[a[0]] = resolve_id(a[1], "target root " + a[0])
            continue
        if macro in ELEMENT_OF:
            where = "%s of %s" % (macro, a[0])
            if not types or types[-1]["name"] != a[0] or types[-1]["kind"] != ELEMENT_OF[macro]:
                fail("%s does not follow its type" % where)
                continue
            t = types[-1]
            if macro == "MXF_AVID_ENUM_ELEMENT" and len(a) == 3:
                t["elements"].append((a[1].strip('"'), int(a[2])))
            elif macro == "MXF_AVID_EXTENUM_ELEMENT" and len(a) == 3:
                t["elements"].append((a[1].strip('"'), resolve_id(a[2], where, roots)))
            elif macro == "MXF_AVID_RECORD_MEMBER" and len(a) == 3:
                t["elements"].append((a[1].strip('"'), a[2]))
            elif macro == "MXF_AVID_WEAKREF_TARGET" and len(a) == 2:
                t["elements"].append(resolve_id(a[1], where, roots))
            else:
                fail("%s: wrong arguments" % where)
            continue
        m = re.match(r"MXF_AVID_TYPEDEF_(\w+)$", macro)
        if not m or m.group(1) not in CATEGORY_OF:
            fail("types: unexpected row %s(%s)" % (macro, ", ".join(a)))
            continue
        kind = m.group(1)
        want = {"INTEGER": 4, "FIXEDARRAY": 4, "CHARACTER": 2, "EXTENUM": 2, "RECORD": 2,
                "STREAM": 2, "INDIRECT": 2}.get(kind, 3)
        if len(a) != want:
            fail("type %s: %d arguments, expected %d" % (a[0], len(a), want))
            continue
        t = {"name": a[0], "id": resolve_id(a[1], "type " + a[0]), "kind": kind, "elements": []}
        if kind == "INTEGER":
            t["size"], t["signed"] = int(a[2]), int(a[3])
        elif kind == "FIXEDARRAY":
            t["ref"], t["count"] = a[2], int(a[3])
        elif want == 3:
            t["ref"] = a[2]
        types.append(t)
    return roots, types


def check(classes, props, types):
    if len(classes) != EXPECTED_CLASSES:
        fail("%d classes, expected %d" % (len(classes), EXPECTED_CLASSES))
    if len(props) != EXPECTED_PROPERTIES:
        fail("%d properties, expected %d" % (len(props), EXPECTED_PROPERTIES))
    if len(types) != EXPECTED_TYPES:
        fail("%d types, expected %d" % (len(types), EXPECTED_TYPES))
    dynamic = sum(1 for p in props if p["tag"] == 0)
    if dynamic != EXPECTED_DYNAMIC:
        fail("%d properties with a dynamic tag, expected %d" % (dynamic, EXPECTED_DYNAMIC))
    unique = {(p["class"], p["name"]) for p in props if p["unique"]}
    if unique != UNIQUE_IDENTIFIERS:
        fail("unique identifier properties %s, expected %s" % (sorted(unique), sorted(UNIQUE_IDENTIFIERS)))

    for what, rows in (("class", classes), ("type", types)):
        for field in ("name", "id"):
            seen = {}
            for r in rows:
                if r[field] in seen:
                    fail("%ss %s and %s share the %s %s" % (what, seen[r[field]], r["name"], field, r[field]))
                seen.setdefault(r[field], r["name"])
    seen = {}
    tags = {}
    for p in props:
        ident = "%s.%s" % (p["class"], p["name"])
        if p["id"] in seen:
            fail("properties %s and %s share the identifier %s" % (seen[p["id"]], ident, p["id"]))
        seen.setdefault(p["id"], ident)
        if p["tag"]:
            if p["tag"] in tags:
                fail("properties %s and %s share the local tag 0x%04x" % (tags[p["tag"]], ident, p["tag"]))
            tags.setdefault(p["tag"], ident)
        if p["id"] in ITEM_TAGS and ITEM_TAGS[p["id"]] != p["tag"]:
            fail("property %s: tag 0x%04x, the data model item with its key has 0x%04x" %
                 (ident, p["tag"], ITEM_TAGS[p["id"]]))

    class_names = {c["name"] for c in classes}
    type_names = {t["name"] for t in types}
    for c in classes:
        if c["parent"] not in class_names:
            fail("class %s: unknown parent %s" % (c["name"], c["parent"]))
        own = [p for p in props if p["class"] == c["name"]]
        if not own and c["name"] not in class_names:
            fail("properties of unknown class %s" % c["name"])
    for p in props:
        if p["class"] not in class_names:
            fail("property %s.%s: unknown class" % (p["class"], p["name"]))
        if p["typeName"] is not None and p["typeName"] not in type_names:
            fail("property %s.%s: unknown type %s" % (p["class"], p["name"], p["typeName"]))
        if p["typeName"] is None and p["typeId"] in {t["id"] for t in types}:
            fail("property %s.%s: type %s is a row of the type table; name it" %
                 (p["class"], p["name"], p["typeId"]))
    for t in types:
        if t["kind"] in ("STRONGREF", "WEAKREF"):
            if t["ref"] not in class_names:
                fail("type %s: unknown class %s" % (t["name"], t["ref"]))
        elif "ref" in t and t["ref"] not in type_names:
            fail("type %s: unknown type %s" % (t["name"], t["ref"]))
        if t["kind"] == "RECORD":
            for member, mtype in t["elements"]:
                if mtype not in type_names:
                    fail("type %s member %s: unknown type %s" % (t["name"], member, mtype))
        if t["kind"] in ("ENUM", "EXTENUM", "RECORD", "WEAKREF") and not t["elements"]:
            fail("type %s has no elements" % t["name"])
        if t["kind"] in ("ENUM", "EXTENUM", "RECORD"):
            names = [e[0] for e in t["elements"]]
            if len(set(names)) != len(names):
                fail("type %s repeats an element name" % t["name"])
    # Names go into UTF-16 string arrays that must stay below 65535 bytes.
    for t in types:
        if t["kind"] in ("ENUM", "EXTENUM", "RECORD"):
            size = sum(2 * (len(e[0]) + 1) for e in t["elements"])
            if size >= 65535:
                fail("type %s: element names take %d bytes" % (t["name"], size))

    for value, places in literal_ids.items():
        if len(places) > 1:
            warnings.append("identifier %s is written out %d times (%s)" %
                            (value, len(places), "; ".join(places)))


def expand(notation):
    s = notation.strip()
    m = re.match(r"^K ([0-9a-f]{2})$", s)
    if m:
        return "06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.%s.00" % m.group(1)
    m = re.match(r"^M ([0-9a-f]{2})$", s)
    if m:
        return "06.0e.2b.34.02.53.01.01.0d.01.01.01.02.%s.00.00" % m.group(1)
    m = re.match(r"^P ((?:[0-9a-f]{2}\.){8}[0-9a-f]{2})$", s)
    if m:
        return ITEM_KEY_PREFIX + "." + m.group(1)
    m = re.match(r"^T ((?:[0-9a-f]{2}\.){3}[0-9a-f]{2})$", s)
    if m:
        return TYPE_ID_PREFIX + "." + m.group(1) + ".00.00.00.00"
    if re.match(r"^(?:[0-9a-f]{2}\.){15}[0-9a-f]{2}$", s):
        return s
    fail("document: cannot read identifier %s" % notation)
    return None


def doc_tables(path):
    """Rows of the markdown tables with the given header cells, keyed by the header."""
    headers = {
        "classes": ["#", "Class", "Identification", "Parent", "Concrete", "Properties"],
        "properties": ["Class", "Property", "Identification", "Tag", "Type", "Optional"],
        "types": ["#", "Type", "Identification", "Category", "Definition"],
        "extenum": ["Type", "Element name", "Value"],
    }
    tables = {k: [] for k in headers}
    current = None
    for line in open(path).read().splitlines():
        if not line.startswith("|"):
            current = None
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if set("".join(cells)) <= set("-: "):
            continue
        found = [k for k, h in headers.items() if cells == h]
        if found:
            current = found[0]
            if tables[current]:
                fail("document: a second %s table" % current)
            continue
        if current:
            tables[current].append(cells)
    return tables


def compare(path, classes, props, types):
    doc = doc_tables(path)
    if len(doc["classes"]) != len(classes):
        fail("document has %d classes, table %d" % (len(doc["classes"]), len(classes)))
    own = {}
    for p in props:
        own[p["class"]] = own.get(p["class"], 0) + 1
    for cells, c in zip(doc["classes"], classes):
        num, name, ident, parent, concrete, count = cells
        d = (name, expand(ident), parent, concrete == "yes", int(count))
        t = (c["name"], c["id"], c["parent"], bool(c["concrete"]), own.get(c["name"], 0))
        if d != t:
            fail("class row %s: document %s, table %s" % (num, d, t))

    type_ids = {t["name"]: t["id"] for t in types}
    doc_props, cls = [], None
    for cells in doc["properties"]:
        cls = cells[0] or cls
        doc_props.append([cls] + cells[1:])
    if len(doc_props) != len(props):
        fail("document has %d properties, table %d" % (len(doc_props), len(props)))
    # Classes in the property table follow the class table's order.
    order = [c["name"] for c in classes]
    doc_order = [p[0] for p in doc_props]
    if doc_order != sorted(doc_order, key=lambda n: order.index(n) if n in order else -1):
        fail("document lists properties out of class order")
    for n, (cells, p) in enumerate(zip(doc_props, props)):
        cls, name, ident, tag, typ, optional = cells
        doc_type = typ if typ in type_ids else expand(typ)
        d = (cls, name, expand(ident), 0 if tag == "dynamic" else int(tag, 16), doc_type, optional == "yes")
        t = (p["class"], p["name"], p["id"], p["tag"], p["typeName"] or p["typeId"], bool(p["optional"]))
        if d != t:
            fail("property row %d: document %s, table %s" % (n + 1, d, t))

    class_ids = {c["name"]: c["id"] for c in classes}
    extenum, tname = {}, None
    for cells in doc["extenum"]:
        tname = cells[0] or tname
        extenum.setdefault(tname, []).append((cells[1], cells[2]))
    if len(doc["types"]) != len(types):
        fail("document has %d types, table %d" % (len(doc["types"]), len(types)))
    for cells, t in zip(doc["types"], types):
        num, name, ident, category, definition = cells
        where = "type row %s" % num
        if (name, expand(ident), category) != (t["name"], t["id"], CATEGORY_OF[t["kind"]]):
            fail("%s: document %s %s %s, table %s %s %s" %
                 (where, name, expand(ident), category, t["name"], t["id"], CATEGORY_OF[t["kind"]]))
            continue
        k = t["kind"]
        if k == "INTEGER":
            d = "size %d, %s" % (t["size"], "signed" if t["signed"] else "unsigned")
        elif k in ("CHARACTER", "STREAM", "INDIRECT"):
            d = ""
        elif k in ("STRING", "SET", "VARARRAY"):
            d = "element %s" % t["ref"]
        elif k == "FIXEDARRAY":
            d = "element %s, count %d" % (t["ref"], t["count"])
        elif k == "RENAME":
            d = "renames %s" % t["ref"]
        elif k == "RECORD":
            d = ", ".join("%s: %s" % e for e in t["elements"])
        elif k == "ENUM":
            d = "of %s: %s" % (t["ref"], ", ".join("%s = %d" % e for e in t["elements"]))
        elif k == "EXTENUM":
            d = "%d element(s), listed below" % len(t["elements"])
            doc_elements = [(e[0], expand(e[1])) for e in extenum.get(name, [])]
            if doc_elements != t["elements"]:
                fail("%s: document elements %s, table %s" % (where, doc_elements, t["elements"]))
        else:
            m = re.match(r"^to (\w+) \(([^)]*)\)(?:; target set (.*))?$", definition)
            if not m:
                fail("%s: cannot read %s" % (where, definition))
                continue
            if expand(m.group(2)) != class_ids.get(m.group(1)):
                fail("%s: class %s is %s in the document" % (where, m.group(1), m.group(2)))
            d = "to %s (%s)" % (t["ref"], m.group(2))
            if k == "WEAKREF":
                targets = [expand(x) for x in (m.group(3) or "").split(", ")]
                if targets != t["elements"]:
                    fail("%s: document targets %s, table %s" % (where, targets, t["elements"]))
                d += "; target set " + m.group(3)
        if d != definition:
            fail("%s: document '%s', table '%s'" % (where, definition, d))
    if set(extenum) != {t["name"] for t in types if t["kind"] == "EXTENUM"}:
        fail("document lists elements of %s" % sorted(extenum))


def main():
    classes, props = parse_classes()
    roots, types = parse_types()
    check(classes, props, types)
    if len(sys.argv) > 1:
        compare(sys.argv[1], classes, props, types)
    for w in warnings:
        print("warning: " + w)
    if errors:
        for e in errors:
            print("error: " + e)
        return 1
    print("%d classes, %d properties (%d with dynamic tags), %d types%s: OK" %
          (len(classes), len(props), sum(1 for p in props if p["tag"] == 0), len(types),
           " match the document" if len(sys.argv) > 1 else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
