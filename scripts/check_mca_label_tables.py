#!/usr/bin/env python3
"""Checks the MCA label tables of src/apps/: mca_labels.def and mca_label_properties.def.

mca_labels.def: the DC, IMF, AS11, AS11_OVERRIDE and ADM tables with 20, 22, 7, 1 and 1 rows,
each table's rows together and the tables in index order; unique tag symbols within a table;
every dictionary id of the form its table gives, with the type byte of the row's label type and
the numbers of one type counting from 1 in row order; the override row a copy of the DC "chVIN"
row; the numbered labels chNSC001 to chNSC127 with their id rule; the five audio layout names
with their labels.
mca_label_properties.def: 19 items, the last three of the ADM soundfield group label class, and
20 map entry names in order, each the lower-cased item name without separators (the ADM items
without their "_ST2131"), but for "lang", a second name of the spoken language.
Given a markdown document holding the dictionary tables (rows of the form
| "chL" | "Left" | audio channel | 01 |, each table after a line naming it in backticks), it also
compares the rows of each table, in order, with the document.

Usage: check_mca_label_tables.py [document.md]
"""

import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LABELS_DEF = os.path.join(TOP, "src", "apps", "mca_labels.def")
PROPERTIES_DEF = os.path.join(TOP, "src", "apps", "mca_label_properties.def")

TYPES = {"AUDIO_CHANNEL_LABEL": (1, "audio channel"), "SOUNDFIELD_GROUP_LABEL": (2, "soundfield group"),
         "GROUP_OF_SOUNDFIELD_GROUP_LABEL": (3, "group of soundfield groups")}
TABLE_ORDER = ["DC", "IMF", "AS11", "ADM"]
COUNTS = {"DC": 20, "IMF": 22, "AS11": 7, "ADM": 1}
# Dictionary id of each table, TT the type byte and NN the row's number.
ID_FORMS = {
    "DC": "06.0e.2b.34.04.01.01.0d.03.02.TT.NN.00.00.00.00",
    "IMF": "06.0e.2b.34.04.01.01.0d.03.02.TT.20.NN.00.00.00",
    "AS11": "06.0e.2b.34.04.01.01.01.0d.01.08.01.01.TT.NN.00",
}
ADM_ROW = ("ADM", "SOUNDFIELD_GROUP_LABEL", "ADM", "ADM", "06.0e.2b.34.04.01.01.0d.03.02.02.23.00.00.00.00")
COPIES = [("AS11_OVERRIDE", "DC", "chVIN")]
NUMBERED = ("AUDIO_CHANNEL_LABEL", "chNSC%03d", "Numbered Source Channel %03d", 1, 127, 13,
            "06.0e.2b.34.04.01.01.0d.03.02.01.20.08.00.00.00")
LAYOUTS = [
    ("as11-mode-0", "CONSTRAINED_MCA_LABEL_FRAMEWORK", "06.0e.2b.34.04.01.01.01.0d.01.08.01.02.01.00.00"),
    ("as11-mode-1", "CONSTRAINED_MCA_LABEL_WITH_DEFAULT_LAYOUT_A", "06.0e.2b.34.04.01.01.01.0d.01.08.01.02.02.00.00"),
    ("as11-mode-2", "DEFAULT_LAYOUT_A_WITHOUT_MCA_LABEL", "06.0e.2b.34.04.01.01.01.0d.01.08.01.02.03.00.00"),
    ("imf", "IMF_MCA_LABEL_FRAMEWORK", "06.0e.2b.34.04.01.01.0d.04.02.02.10.04.01.00.00"),
    ("adm", "ADM_MCA_LABEL_FRAMEWORK", "06.0e.2b.34.04.01.01.0d.04.02.02.10.05.01.00.00"),
]
DOC_TABLES = {"DC_MCA_LABELS": "DC", "IMF_MCA_LABELS": "IMF", "AS11_MCA_LABELS": "AS11"}

ADM_ITEMS = ["ADMAudioProgrammeID_ST2131", "ADMAudioContentID_ST2131", "ADMAudioObjectID_ST2131"]
PROPERTY_NAMES = ["lang", "mcapartitionkind", "mcapartitionnumber", "mcatitle", "mcatitleversion",
                  "mcatitlesubversion", "mcaepisode", "rfc5646spokenlanguage", "mcaaudiocontentkind",
                  "mcaaudioelementkind", "mcacontent", "mcauseclass", "mcacontentsubtype",
                  "mcacontentdifferentiator", "mcaspokenlanguageattribute", "rfc5646additionalspokenlanguages",
                  "mcaadditionallanguageattributes", "admaudioprogrammeid", "admaudiocontentid", "admaudioobjectid"]

errors = []


def rows_text(path):
    return re.sub(r"/\*.*?\*/|//[^\n]*", "", open(path).read(), flags=re.S)


def id_text(bytes_text):
    return ".".join("%02x" % int(b.strip(), 16) for b in bytes_text.split(","))


def read_labels():
    text = rows_text(LABELS_DEF)
    labels = [(m.group(1), m.group(2), m.group(3), m.group(4), id_text(m.group(5)))
              for m in re.finditer(r'^KIV_MCA_LABEL\((\w+), (\w+), "([^"]*)", "([^"]*)", ([^)]*)\)', text, flags=re.M)]
    copies = [(m.group(1), m.group(2), m.group(3))
              for m in re.finditer(r'^KIV_MCA_LABEL_COPY\((\w+), (\w+), "([^"]*)"\)', text, flags=re.M)]
    numbered = [(m.group(1), m.group(2), m.group(3), int(m.group(4)), int(m.group(5)), int(m.group(6)),
                 id_text(m.group(7)))
                for m in re.finditer(r'^KIV_MCA_NUMBERED_LABELS\((\w+), "([^"]*)", "([^"]*)", (\d+), (\d+), (\d+), '
                                     r'([^)]*)\)', text, flags=re.M)]
    layouts = [(m.group(1), m.group(2), id_text(m.group(3)))
               for m in re.finditer(r'^KIV_AUDIO_LAYOUT\("([^"]*)", (\w+), ([^)]*)\)', text, flags=re.M)]
    rows = len(re.findall(r"^KIV_\w+\(", text, flags=re.M))
    if rows != len(labels) + len(copies) + len(numbered) + len(layouts):
        errors.append("mca_labels.def: a row is not of the expected form")
    return labels, copies, numbered, layouts


def check_labels(labels, copies, numbered, layouts):
    tables = []
    for row in labels:
        if not tables or tables[-1] != row[0]:
            tables.append(row[0])
    if tables != TABLE_ORDER:
        errors.append("mca_labels.def: tables %s, not together in the order %s" % (tables, TABLE_ORDER))
    for table, count in COUNTS.items():
        rows = [r for r in labels if r[0] == table]
        if len(rows) != count:
            errors.append("%s: %d rows, not %d" % (table, len(rows), count))
        symbols = [r[2] for r in rows]
        if len(set(symbols)) != len(symbols):
            errors.append("%s: a tag symbol repeats" % table)
        if table == "ADM":
            if rows != [ADM_ROW]:
                errors.append("ADM: row %s, not %s" % (rows, ADM_ROW))
            continue
        numbers = {}
        for _, type_name, symbol, _, dict_id in rows:
            if type_name not in TYPES:
                errors.append("%s %s: unknown label type %s" % (table, symbol, type_name))
                continue
            nn = numbers.get(type_name, 0) + 1
            numbers[type_name] = nn
            want = ID_FORMS[table].replace("TT", "%02x" % TYPES[type_name][0]).replace("NN", "%02x" % nn)
            if dict_id != want:
                errors.append("%s %s: dictionary id %s, not %s" % (table, symbol, dict_id, want))
    if copies != COPIES:
        errors.append("mca_labels.def: copy rows %s, not %s" % (copies, COPIES))
    for table, source, symbol in copies:
        if not [r for r in labels if r[0] == source and r[2] == symbol]:
            errors.append("%s: the %s table has no row %s to copy" % (table, source, symbol))
    if numbered != [NUMBERED]:
        errors.append("mca_labels.def: numbered labels %s, not %s" % (numbered, [NUMBERED]))
    if layouts != LAYOUTS:
        errors.append("mca_labels.def: audio layouts %s, not %s" % (layouts, LAYOUTS))


def check_properties():
    text = rows_text(PROPERTIES_DEF)
    items = [(m.group(1), m.group(2)) for m in re.finditer(r"^KIV_MCA_PROPERTY_ITEM\((\w+), (\w+)\)", text, flags=re.M)]
    names = [(m.group(1), m.group(2)) for m in re.finditer(r'^KIV_MCA_PROPERTY\("([^"]*)", (\w+)\)', text, flags=re.M)]
    if len(items) != 19:
        errors.append("mca_label_properties.def: %d items, not 19" % len(items))
    item_names = [i[0] for i in items]
    if len(set(item_names)) != len(item_names):
        errors.append("mca_label_properties.def: an item repeats")
    for item, descriptor_class in items:
        want = "ADMSoundfieldGroupLabelSubDescriptor" if item in ADM_ITEMS else "MCALabelSubDescriptor"
        if descriptor_class != want:
            errors.append("item %s: class %s, not %s" % (item, descriptor_class, want))
    if [n[0] for n in names] != PROPERTY_NAMES:
        errors.append("mca_label_properties.def: map entry names %s, not %s" % ([n[0] for n in names], PROPERTY_NAMES))
    for name, item in names:
        if item not in item_names:
            errors.append("map entry %s: no item %s" % (name, item))
        want = "lang" if name == "lang" else item.replace("_ST2131", "").replace("_", "").lower()
        if name != want or (name == "lang" and item != "RFC5646SpokenLanguage"):
            errors.append("map entry %s does not name item %s" % (name, item))
    unused = set(item_names) - set(n[1] for n in names)
    if unused:
        errors.append("mca_label_properties.def: items without a map entry name: %s" % sorted(unused))


def check_document(path, labels):
    table = None
    doc = {}
    for line in open(path, encoding="utf-8").read().splitlines():
        m = re.match(r"^`(\w+)` \(", line)
        if m:
            table = DOC_TABLES.get(m.group(1))
            continue
        m = re.match(r'^\| "([^"]*)" \| "([^"]*)" \| ([a-z ]+) \| ([0-9a-f]{2}) \|$', line)
        if m and table:
            doc.setdefault(table, []).append((m.group(1), m.group(2), m.group(3), int(m.group(4), 16)))
    for table in DOC_TABLES.values():
        ours = []
        numbers = {}
        for _, type_name, symbol, name, _ in [r for r in labels if r[0] == table]:
            numbers[type_name] = numbers.get(type_name, 0) + 1
            ours.append((symbol, name, TYPES.get(type_name, (0, type_name))[1], numbers[type_name]))
        if doc.get(table) != ours:
            errors.append("%s: rows differ from the document: %s" % (table, doc.get(table)))


def main():
    labels, copies, numbered, layouts = read_labels()
    check_labels(labels, copies, numbered, layouts)
    check_properties()
    if len(sys.argv) > 1:
        check_document(sys.argv[1], labels)
    for e in errors:
        print("mca label tables: " + e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
