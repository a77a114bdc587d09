#!/usr/bin/env python3
"""Checks the set class table objects/metadata/set_classes.def.

Without arguments it checks the table on its own and against the built-in data model table
mxf/mxf_data_model.def: 63 classes in class-tree order, each class a set definition whose
parent set definition is the class's parent class, the nine set definitions without a class,
every item of a set definition present in the data model's item order and nothing else, the
have flag (present for every item that the data model makes optional but the listed exceptions),
the accessor type against the data model type, reference targets and quirks. Whether an item is
required is the data model's alone: the table does not repeat it. Given a markdown
document that holds the class table (rows under the header matched below), it also compares
every class, parent, item, accessor type, target, optional mark and the hand-written marks.

Usage: check_set_class_table.py [document.md]
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_data_model_table as dm  # noqa: E402

TOP = dm.TOP
TABLE = os.path.join(TOP, "objects", "metadata", "set_classes.def")

EXPECTED_CLASSES = 63
SETS_WITHOUT_CLASS = {"root", "EdgeCode", "Filler", "TaggedValue", "EssenceGroup", "PhysicalDescriptor",
                      "TapeDescriptor", "ImportDescriptor", "RecordingDescriptor"}
# classes whose pair has hand-written members: the five with derived-class additions and the
# AES3 fixed data helpers of AES3AudioDescriptorBase
HAND_WRITTEN = {"GenericPackage", "SourcePackage", "Identification", "Preface", "DMSegment",
                "AES3AudioDescriptor"}
# optional items without a have accessor
NO_HAVE = {("JPEGXSSubDescriptor", "JPEGXSCw"), ("JPEGXSSubDescriptor", "JPEGXSHsl"),
           ("JPEGXSSubDescriptor", "JPEGXSMaximumBitRate"), ("GenericPackage", "UserComments")}
CONST_REF_STRING_CLASSES = {"ADMChannelMapping", "ADMSoundfieldGroupLabelSubDescriptor",
                            "MGASoundfieldGroupLabelSubDescriptor"}
SINGLE_QUIRKS = {"TrackNumberDefault": ("GenericTrack", "TrackNumber"),
                 "VideoLineMap": ("GenericPictureEssenceDescriptor", "VideoLineMap"),
                 "ArrayAsRawBytes": ("JPEGXSSubDescriptor", "JPEGXSComponentTable"),
                 "NoAccessor": ("GenericPackage", "UserComments")}
QUIRKS = set(SINGLE_QUIRKS) | {"Plain", "ConstRefString"}

# accessor type of each data model type
ACCESSOR_OF_TYPE = {
    "UInt8": "UInt8", "Orientation": "UInt8", "CodedContentType": "UInt8", "UInt16": "UInt16",
    "UInt32": "UInt32", "Int8": "Int8", "Int16": "Int16", "Int32": "Int32", "Boolean": "Boolean",
    "VersionType": "VersionType", "Position": "Position", "Length": "Length", "Rational": "Rational",
    "Timestamp": "Timestamp", "UL": "UL", "UUID": "UUID", "UMID": "UMID", "PackageID": "UMID",
    "ProductVersion": "ProductVersion", "RGBALayout": "RGBALayout", "ColorPrimary": "ColorPrimary",
    "ThreeColorPrimaries": "ThreeColorPrimaries", "J2KExtendedCapabilities": "J2KExtendedCapabilities",
    "RIFFChunkIDType": "RIFFChunkIDType", "UTF16String": "String", "ISO7String": "ISO7String",
    "DataValue": "RawBytes", "Stream": "RawBytes", "Raw": "RawBytes", "UInt8Array": "UInt8Array",
    "UInt8Batch": "UInt8Array", "UInt16Array": "UInt16Array", "UInt32Array": "UInt32Array",
    "UInt32Batch": "UInt32Array", "Int32Array": "Int32Array", "ULArray": "ULArray", "ULBatch": "ULArray",
    "UUIDArray": "UUIDArray", "J2KComponentSizingArray": "J2KComponentSizingArray",
    "AES3FixedDataArray": "AES3FixedDataArray", "StrongRef": "StrongRef", "WeakRef": "WeakRef",
    "StrongRefArray": "StrongRefArray", "StrongRefBatch": "StrongRefArray",
}
REFERENCE_TYPES = {"StrongRef", "WeakRef", "StrongRefArray"}

errors = dm.errors
fail = dm.fail


def parse_table():
    text = dm.strip_comments(open(TABLE).read())
    classes = []
    open_class = None
    call = re.compile(r"^\s*(KLVOBJ_SET_CLASS|KLVOBJ_SET_ITEM|KLVOBJ_SET_CLASS_END)\(([^()]*)\)\s*$")
    for line in text.splitlines():
        if not line.strip() or line.strip().startswith("#"):
            continue
        m = call.match(line)
        if not m:
            fail("%s: unexpected line: %s" % (TABLE, line.strip()))
            continue
        macro, args = m.group(1), [a.strip() for a in m.group(2).split(",")]
        if macro == "KLVOBJ_SET_CLASS":
            if open_class:
                fail("class %s opened inside class %s" % (args[0], open_class["name"]))
            open_class = {"name": args[0], "parent": args[1], "members": args[2], "items": []}
            classes.append(open_class)
        elif macro == "KLVOBJ_SET_ITEM":
            if len(args) != 6:
                fail("item row with %d columns: %s" % (len(args), line.strip()))
                continue
            item = dict(zip(("cls", "name", "accessor", "target", "have", "quirk"), args))
            if not open_class or item["cls"] != open_class["name"]:
                fail("item %s.%s outside its class" % (item["cls"], item["name"]))
                continue
            open_class["items"].append(item)
        else:
            if not open_class or args[0] != open_class["name"] or args[1] != open_class["members"]:
                fail("class end %s does not close the open class" % ", ".join(args))
            open_class = None
    if open_class:
        fail("class %s is not closed" % open_class["name"])
    return classes


def check_table(classes):
    if len(classes) != EXPECTED_CLASSES:
        fail("%d classes, expected %d" % (len(classes), EXPECTED_CLASSES))
    names = [c["name"] for c in classes]
    for n in set(names):
        if names.count(n) > 1:
            fail("class %s appears %d times" % (n, names.count(n)))
    # class-tree order: parents first, then each class's children alphabetically, depth first
    children = {}
    for c in classes:
        children.setdefault(c["parent"], []).append(c["name"])
    expected = []

    def walk(name):
        for child in sorted(children.get(name, [])):
            expected.append(child)
            walk(child)
    walk("MetadataSet")
    if expected != names:
        fail("classes are not in class-tree order: expected %s" % expected)
    known = set(names) | {"TaggedValue"}
    for c in classes:
        if c["members"] not in ("Generated", "HandWritten"):
            fail("class %s: members %s" % (c["name"], c["members"]))
        if (c["members"] == "HandWritten") != (c["name"] in HAND_WRITTEN):
            fail("class %s: members %s" % (c["name"], c["members"]))
        for i in c["items"]:
            ident = (i["cls"], i["name"])
            where = "item %s.%s" % ident
            if i["have"] not in ("Have", "NoHave"):
                fail("%s: have flag %s" % (where, i["have"]))
            if i["accessor"] in REFERENCE_TYPES:
                if i["target"] not in known:
                    fail("%s: unknown target class %s" % (where, i["target"]))
            elif i["target"] != "NoTarget":
                fail("%s: a %s item with target %s" % (where, i["accessor"], i["target"]))
            if i["quirk"] not in QUIRKS:
                fail("%s: unknown quirk %s" % (where, i["quirk"]))
            want_const_ref = i["cls"] in CONST_REF_STRING_CLASSES and i["accessor"] == "String"
            if (i["quirk"] == "ConstRefString") != want_const_ref:
                fail("%s: quirk %s" % (where, i["quirk"]))
            for quirk, owner in SINGLE_QUIRKS.items():
                if (i["quirk"] == quirk) != (ident == owner):
                    fail("%s: quirk %s" % (where, i["quirk"]))


def compare_model(classes, rows, types):
    type_name = {t["const"]: t["name"] for t in types}
    sets = {r["name"]: r for r in rows if r["kind"] == "set"}
    items = {}
    for r in rows:
        if r["kind"] == "item":
            items.setdefault(r["set"], []).append(r)
    by_class = {c["name"]: c for c in classes}
    missing = set(sets) - set(by_class)
    if missing != SETS_WITHOUT_CLASS:
        fail("set definitions without a class: %s, expected %s" % (sorted(missing), sorted(SETS_WITHOUT_CLASS)))
    for c in classes:
        s = sets.get(c["name"])
        if not s:
            fail("class %s is not a set definition" % c["name"])
            continue
        parent = "MetadataSet" if s["parent"] == "root" else s["parent"]
        if parent != c["parent"]:
            fail("class %s: parent class %s, parent set definition %s" % (c["name"], c["parent"], s["parent"]))
        model_items = items.get(c["name"], [])
        if [i["name"] for i in model_items] != [i["name"] for i in c["items"]]:
            fail("class %s: items %s, data model %s" %
                 (c["name"], [i["name"] for i in c["items"]], [i["name"] for i in model_items]))
            continue
        for mi, i in zip(model_items, c["items"]):
            where = "item %s.%s" % (i["cls"], i["name"])
            # the document comparison reads the data model's flag from here
            i["required"] = "Req" if mi["required"] else "Opt"
            ident = (i["cls"], i["name"])
            want_have = not mi["required"] and ident not in NO_HAVE
            if (i["have"] == "Have") != want_have:
                fail("%s: %s, data model required %d" % (where, i["have"], mi["required"]))
            if ident in NO_HAVE and mi["required"]:
                fail("%s: listed as optional without have, but required in the data model" % where)
            dm_type = type_name.get(mi["type"])
            want = "RawBytes" if i["quirk"] == "ArrayAsRawBytes" else ACCESSOR_OF_TYPE.get(dm_type)
            if i["quirk"] == "ArrayAsRawBytes" and dm_type != "UInt8Array":
                fail("%s: raw bytes over a %s item" % (where, dm_type))
            if i["accessor"] != want:
                fail("%s: accessor type %s, data model type %s" % (where, i["accessor"], dm_type))


def compare_document(classes, path):
    doc = dm.document_rows(path, "| Class | Base class derives from | Items |")
    if len(doc) != len(classes):
        fail("document has %d classes, table %d" % (len(doc), len(classes)))
    for cells, c in zip(doc, classes):
        m = re.match(r"`(\w+)`( \(Part [\d.]+\))?$", cells[0])
        parent = cells[1].strip("`")
        if not m or m.group(1) != c["name"] or parent != c["parent"]:
            fail("class row %s | %s, table %s %s" % (cells[0], cells[1], c["name"], c["parent"]))
            continue
        if bool(m.group(2)) != (c["members"] == "HandWritten" and c["name"] != "AES3AudioDescriptor"):
            fail("class %s: hand-written mark differs" % c["name"])
        doc_items = [] if cells[2] == "none" else cells[2].split("; ")
        if len(doc_items) != len(c["items"]):
            fail("class %s: document has %d items, table %d" % (c["name"], len(doc_items), len(c["items"])))
            continue
        for text, i in zip(doc_items, c["items"]):
            where = "item %s.%s" % (i["cls"], i["name"])
            m = re.match(r"`(\w+)` (.*)$", text)
            if not m or m.group(1) != i["name"]:
                fail("%s: document %s" % (where, text))
                continue
            rest = m.group(2)
            if rest.startswith("no accessor"):
                if i["quirk"] != "NoAccessor":
                    fail("%s: document says no accessor" % where)
                continue
            m = re.match(r"(\w+)(?: to `(\w+)`)?(.*)$", rest)
            accessor, target, tail = m.group(1), m.group(2) or "NoTarget", m.group(3).strip()
            have = {"opt": "Have", "with the video line map members opt": "Have",
                    "(optional in the data model, no have)": "NoHave", "": "NoHave"}.get(tail)
            optional = tail != ""
            if have is None:
                fail("%s: unknown remark %s" % (where, tail))
                continue
            if (accessor, target, have, optional) != (i["accessor"], i["target"], i["have"], i.get("required") == "Opt"):
                fail("%s: document %s %s %s %s, table %s %s %s %s" %
                     (where, accessor, target, have, "Opt" if optional else "Req",
                      i["accessor"], i["target"], i["have"], i.get("required", "unknown")))
            if (tail == "with the video line map members opt") != (i["quirk"] == "VideoLineMap"):
                fail("%s: video line map mark differs" % where)


def main():
    types = dm.parse_types()
    rows = dm.parse_model()
    classes = parse_table()
    check_table(classes)
    compare_model(classes, rows, types)
    if len(sys.argv) > 1:
        compare_document(classes, sys.argv[1])
    if errors:
        for e in errors:
            print("error: " + e)
        return 1
    print("%d classes, %d items (%d with have accessors)%s: OK" %
          (len(classes), sum(len(c["items"]) for c in classes),
           sum(1 for c in classes for i in c["items"] if i["have"] == "Have"),
           " match the data model and the document" if len(sys.argv) > 1 else " match the data model"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
