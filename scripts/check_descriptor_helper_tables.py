#!/usr/bin/env python3
"""Checks the descriptor helper support tables of src/mxf_helper/.

Without arguments it checks the tables on their own: the uncompressed CDCI table
(unc_cdci_descriptor_rows.def, 46 rows), the uncompressed RGBA table
(unc_rgba_descriptor_rows.def, 17 rows), the WAVE table (4 rows in WaveMXFDescriptorHelper.cpp)
and the picture factory order (13 kinds in PictureMXFDescriptorHelper.cpp): row counts, essence
types and their ranges, label prefixes, that every row can be found by the first-match searches
(no earlier row takes its place) and the order of frame- and clip-wrapped rows. Given a markdown
document that holds the tables (rows under the headers matched below), it also compares every
row with the document: essence types, rates, wrapping, labels, rasters, VBI lines, line maps,
frame layouts, signal standards, coding equations, resolution ids, and the factory order.

Usage: check_descriptor_helper_tables.py [document.md]
"""

import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HELPERS = os.path.join(TOP, "src", "mxf_helper")
CDCI_DEF = os.path.join(HELPERS, "unc_cdci_descriptor_rows.def")
RGBA_DEF = os.path.join(HELPERS, "unc_rgba_descriptor_rows.def")
WAVE_CPP = os.path.join(HELPERS, "WaveMXFDescriptorHelper.cpp")
PICTURE_CPP = os.path.join(HELPERS, "PictureMXFDescriptorHelper.cpp")
ESSENCE_TYPE_DEF = os.path.join(TOP, "src", "common", "essence_type.def")

EXPECTED_CDCI_ROWS = 46
EXPECTED_RGBA_ROWS = 17
EXPECTED_WAVE_ROWS = 4
PICTURE_KINDS = ["D10", "DV", "AVCI", "AVC", "UncCDCI", "UncRGBA", "MPEG2LG", "RDD36", "JPEG2000", "JPEGXS",
                 "VC2", "VC3", "MJPEG"]
LABEL_PREFIX = "06.0e.2b.34.04.01.01.01"
ANY_RATE = (-1, -1)

errors = []


def fail(message):
    errors.append(message)


def strip_comments(text):
    return re.sub(r"/\*.*?\*/", "", text, flags=re.S)


def essence_types():
    text = strip_comments(open(ESSENCE_TYPE_DEF).read())
    return re.findall(r"^KIV_ESSENCE_TYPE\((\w+), \w+, \"", text, flags=re.M)


def parse_rows(path, macro, columns):
    text = strip_comments(open(path).read())
    rows = []
    for match in re.finditer(r"^%s\(([^)]*)\)" % macro, text, flags=re.M):
        fields = [f.strip() for f in match.group(1).split(",")]
        if len(fields) != columns:
            fail("%s: a row of %d columns, not %d: %s" % (os.path.basename(path), len(fields), columns,
                                                           match.group(1)))
            continue
        rows.append(fields)
    return rows


def hex_bytes(fields):
    return ".".join("%02x" % int(f, 16) for f in fields)


def cdci_rows():
    rows = []
    for f in parse_rows(CDCI_DEF, "KIV_UNC_CDCI_ESSENCE", 22):
        rows.append({
            "type": f[0], "avid_10bit": f[1] == "true", "rate": (int(f[2]), int(f[3])),
            "frame_wrapped": f[4] == "true", "label": LABEL_PREFIX + "." + hex_bytes(f[5:13]),
            "width": int(f[13]), "height": int(f[14]), "vbi": int(f[15]), "line_map": (int(f[16]), int(f[17])),
            "frame_layout": int(f[18]), "signal_standard": int(f[19]), "coding_eq": f[20],
            "resolution_id": int(f[21]),
        })
    return rows


def rgba_rows():
    rows = []
    for f in parse_rows(RGBA_DEF, "KIV_UNC_RGBA_ESSENCE", 9):
        rows.append({
            "type": f[0], "rate": (int(f[1]), int(f[2])), "width": int(f[3]), "height": int(f[4]), "vbi": int(f[5]),
            "line_map": (int(f[6]), int(f[7])), "frame_layout": int(f[8]),
        })
    return rows


def wave_rows():
    text = open(WAVE_CPP).read()
    body = re.search(r"SUPPORTED_ESSENCE\[\] = \{(.*?)\n\};", text, flags=re.S)
    if not body:
        fail("WaveMXFDescriptorHelper.cpp: no SUPPORTED_ESSENCE table")
        return []
    rows = []
    for match in re.finditer(r"\{\{([^}]*)\},\s*(\w+),\s*(true|false),\s*(true|false)\}", body.group(1)):
        rows.append({"label": hex_bytes(match.group(1).split(",")), "type": match.group(2),
                     "frame_wrapped": match.group(3) == "true", "aes3": match.group(4) == "true"})
    return rows


def picture_kinds():
    text = open(PICTURE_CPP).read()
    body = re.search(r"PICTURE_HELPER_KINDS\[\] = \{(.*?)\n\};", text, flags=re.S)
    if not body:
        fail("PictureMXFDescriptorHelper.cpp: no PICTURE_HELPER_KINDS table")
        return []
    kinds = []
    for match in re.finditer(r"(absent_kind|helper_kind<(\w+)>)\(\"(\w+)\"\)", body.group(1)):
        helper_class = match.group(2)
        if helper_class and helper_class != match.group(3) + "MXFDescriptorHelper":
            fail("picture factory: kind %s made by %s" % (match.group(3), helper_class))
        kinds.append((helper_class is None, match.group(3)))
    return kinds


def label_mod_regver(label):
    parts = label.split(".")
    return ".".join(parts[:7] + parts[8:])


def rates_overlap(a, b):
    return a == ANY_RATE or b == ANY_RATE or a == b


def check_type_range(name, rows, types, first, last):
    lo, hi = types.index(first), types.index(last)
    previous = lo
    for i, row in enumerate(rows):
        if row["type"] not in types:
            fail("%s row %d: unknown essence type %s" % (name, i, row["type"]))
            continue
        index = types.index(row["type"])
        if not lo <= index <= hi:
            fail("%s row %d: %s is outside %s to %s" % (name, i, row["type"], first, last))
        if index < previous:
            fail("%s row %d: %s comes after a later essence type" % (name, i, row["type"]))
        previous = index


def check_cdci(rows, types):
    if len(rows) != EXPECTED_CDCI_ROWS:
        fail("CDCI table: %d rows, not %d" % (len(rows), EXPECTED_CDCI_ROWS))
    check_type_range("CDCI table", rows, types, "Unc_SD", "Avid_10b_Unc_HD_720p")
    for i, row in enumerate(rows):
        avid_type = row["type"].startswith("Avid_10b_")
        if row["avid_10bit"] != avid_type:
            fail("CDCI row %d: Avid 10-bit layout %s for %s" % (i, row["avid_10bit"], row["type"]))
        if row["avid_10bit"] and row["frame_wrapped"]:
            fail("CDCI row %d: an Avid 10-bit row is frame wrapped" % i)
        family = row["label"].split(".")[8]
        if family != ("0e" if row["avid_10bit"] else "0d"):
            fail("CDCI row %d: label %s of the wrong family" % (i, row["label"]))
        if row["coding_eq"] not in ("BT601", "BT709", "NONE"):
            fail("CDCI row %d: coding equations %s" % (i, row["coding_eq"]))
        if (row["coding_eq"] == "NONE") != (row["rate"] == ANY_RATE):
            fail("CDCI row %d: coding equations %s with rate %s" % (i, row["coding_eq"], row["rate"]))
        if row["frame_layout"] not in (0, 3):
            fail("CDCI row %d: frame layout %d" % (i, row["frame_layout"]))
        for j in range(i):
            earlier = rows[j]
            # writing: type, rate and wrapping
            if (earlier["type"] == row["type"] and earlier["frame_wrapped"] == row["frame_wrapped"] and
                    rates_overlap(earlier["rate"], row["rate"])):
                fail("CDCI row %d: row %d is found first for writing" % (i, j))
            # reading: raster, frame layout, rate and label
            if ((earlier["width"], earlier["height"], earlier["frame_layout"]) ==
                    (row["width"], row["height"], row["frame_layout"]) and
                    rates_overlap(earlier["rate"], row["rate"]) and
                    label_mod_regver(earlier["label"]) == label_mod_regver(row["label"])):
                fail("CDCI row %d: row %d is found first for reading" % (i, j))
        clip_first = [k for k in range(i) if rows[k]["type"] == row["type"] and rows[k]["rate"] == row["rate"] and
                      not rows[k]["frame_wrapped"]]
        if row["frame_wrapped"] and clip_first:
            fail("CDCI row %d: the clip-wrapped row %d comes before the frame-wrapped one" % (i, clip_first[0]))


def check_rgba(rows, types):
    if len(rows) != EXPECTED_RGBA_ROWS:
        fail("RGBA table: %d rows, not %d" % (len(rows), EXPECTED_RGBA_ROWS))
    check_type_range("RGBA table", rows, types, "Avid_Unc_Alpha_SD", "Avid_Unc_Alpha_HD_720p")
    for i, row in enumerate(rows):
        for j in range(i):
            if rows[j]["type"] == row["type"] and rows[j]["rate"] == row["rate"]:
                fail("RGBA row %d: row %d is found first for writing" % (i, j))
            if (rows[j]["width"], rows[j]["frame_layout"], rows[j]["rate"]) == \
                    (row["width"], row["frame_layout"], row["rate"]):
                fail("RGBA row %d: row %d is found first for reading" % (i, j))


def check_wave(rows):
    if len(rows) != EXPECTED_WAVE_ROWS:
        fail("WAVE table: %d rows, not %d" % (len(rows), EXPECTED_WAVE_ROWS))
    for i, row in enumerate(rows):
        expected = LABEL_PREFIX + ".0d.01.03.01.02.06.%02x.00" % (i + 1)
        if row["label"] != expected:
            fail("WAVE row %d: label %s, not %s" % (i, row["label"], expected))
        if row["type"] != "WAVE_PCM" or row["frame_wrapped"] != (i % 2 == 0) or row["aes3"] != (i >= 2):
            fail("WAVE row %d: %s" % (i, row))


def check_picture_kinds(kinds):
    names = [name for _, name in kinds]
    if names != PICTURE_KINDS:
        fail("picture factory order %s, not %s" % (names, PICTURE_KINDS))
    for absent, name in kinds:
        header = os.path.join(HELPERS, name + "MXFDescriptorHelper.h")
        if not absent and not os.path.exists(header):
            fail("picture factory: %s has no helper header" % name)


# The document's tables

RATE_RE = r"(\d+)/(\d+)"


def parse_rate(text):
    text = text.strip()
    if text == "any rate":
        return ANY_RATE
    match = re.fullmatch(RATE_RE, text)
    if not match:
        fail("document: rate %r" % text)
        return None
    return (int(match.group(1)), int(match.group(2)))


def table_rows(lines, header_start):
    for i, line in enumerate(lines):
        if line.startswith(header_start):
            rows = []
            for row in lines[i + 2:]:
                if not row.startswith("|"):
                    break
                rows.append([cell.strip() for cell in row.strip().strip("|").split("|")])
            return rows
    fail("document: no table under %r" % header_start)
    return []


def row_range(text):
    parts = [int(p) for p in text.split("-")]
    return parts[0], parts[-1]


def doc_cdci(lines):
    rows = []
    coding = {"BT.601": "BT601", "BT.709": "BT709", "none (null label)": "NONE"}
    for cells in table_rows(lines, "| rows | essence type | rate: label bytes 9-16"):
        first, last = row_range(cells[0])
        essence_type = cells[1].strip("`")
        width, height = [int(v) for v in cells[3].split(" x ")]
        line_map = tuple(int(v) for v in cells[5].split(","))
        common = {"type": essence_type, "width": width, "height": height, "vbi": int(cells[4]),
                  "line_map": line_map, "frame_layout": int(cells[6]), "signal_standard": int(cells[7]),
                  "coding_eq": coding.get(cells[8], cells[8]), "resolution_id": int(cells[9]),
                  "avid_10bit": essence_type.startswith("Avid_10b_")}
        group = []
        label = None
        for segment in cells[2].split(";"):
            rates_text, labels_text = segment.rsplit(":", 1)
            clip_only = rates_text.strip().endswith("clip only")
            rates_text = re.sub(r",? clip only$", "", rates_text.strip())
            rates = [parse_rate(r) for r in re.split(r", | and ", rates_text)]
            labels = [l.strip() for l in labels_text.split("/")]
            full = []
            for l in labels:
                if l.startswith("."):
                    l = label.rsplit(".", 1)[0] + l
                label = l
                full.append(LABEL_PREFIX + "." + l)
            for rate in rates:
                if clip_only:
                    group.append(dict(common, rate=rate, frame_wrapped=False, label=full[0]))
                else:
                    group.append(dict(common, rate=rate, frame_wrapped=True, label=full[0]))
                    group.append(dict(common, rate=rate, frame_wrapped=False, label=full[1]))
        if len(group) != last - first + 1:
            fail("document CDCI rows %s: %d rows expanded" % (cells[0], len(group)))
        rows.extend(group)
    return rows


def doc_rgba(lines):
    rows = []
    for cells in table_rows(lines, "| rows | essence type | sample rates, one row each"):
        first, last = row_range(cells[0])
        width, height = [int(v) for v in cells[3].split(" x ")]
        rates = [parse_rate(r) for r in cells[2].split(",")]
        if len(rates) != last - first + 1:
            fail("document RGBA rows %s: %d rates" % (cells[0], len(rates)))
        for rate in rates:
            rows.append({"type": cells[1].strip("`"), "rate": rate, "width": width, "height": height,
                         "vbi": int(cells[4]), "line_map": tuple(int(v) for v in cells[5].split(",")),
                         "frame_layout": int(cells[6])})
    return rows


def doc_wave(lines):
    rows = []
    for cells in table_rows(lines, "| essence container label | essence type | frame wrapped |"):
        label = cells[0].split(" ")[0]
        rows.append({"label": label, "type": cells[1].strip("`"), "frame_wrapped": cells[2] == "yes",
                     "aes3": "AES3" in cells[0]})
    return rows


def doc_picture_kinds(text):
    names = {"D-10": "D10", "DV": "DV", "AVC-Intra": "AVCI", "AVC": "AVC", "uncompressed CDCI": "UncCDCI",
             "uncompressed RGBA": "UncRGBA", "MPEG-2 long GOP": "MPEG2LG", "RDD 36": "RDD36",
             "JPEG 2000": "JPEG2000", "JPEG XS": "JPEGXS", "VC-2": "VC2", "VC-3": "VC3", "MJPEG": "MJPEG"}
    match = re.search(r"Factory order\. The codec helpers are asked in this order[^:]*: ([^\n]*)", text)
    if not match:
        fail("document: no factory order")
        return []
    kinds = [re.sub(r" \([^)]*\)", "", k).strip().rstrip(".") for k in match.group(1).split(", ")]
    return [names.get(k, k) for k in kinds]


def compare_rows(name, ours, theirs, keys):
    if len(ours) != len(theirs):
        fail("%s: %d rows here, %d in the document" % (name, len(ours), len(theirs)))
    for i, (a, b) in enumerate(zip(ours, theirs)):
        for key in keys:
            if a[key] != b[key]:
                fail("%s row %d: %s is %s here, %s in the document" % (name, i, key, a[key], b[key]))


def compare(path, cdci, rgba, wave, kinds):
    text = open(path).read()
    lines = text.split("\n")
    compare_rows("CDCI table", cdci, doc_cdci(lines),
                 ["type", "avid_10bit", "rate", "frame_wrapped", "label", "width", "height", "vbi", "line_map",
                  "frame_layout", "signal_standard", "coding_eq", "resolution_id"])
    compare_rows("RGBA table", rgba, doc_rgba(lines),
                 ["type", "rate", "width", "height", "vbi", "line_map", "frame_layout"])
    compare_rows("WAVE table", wave, doc_wave(lines), ["label", "type", "frame_wrapped", "aes3"])
    if [name for _, name in kinds] != doc_picture_kinds(text):
        fail("picture factory order differs from the document")


def main():
    types = essence_types()
    cdci, rgba, wave, kinds = cdci_rows(), rgba_rows(), wave_rows(), picture_kinds()
    check_cdci(cdci, types)
    check_rgba(rgba, types)
    check_wave(wave)
    check_picture_kinds(kinds)
    if len(sys.argv) > 1:
        compare(sys.argv[1], cdci, rgba, wave, kinds)
    if errors:
        for e in errors:
            print("error: " + e)
        return 1
    print("%d CDCI rows, %d RGBA rows, %d WAVE rows, %d picture kinds%s: OK" %
          (len(cdci), len(rgba), len(wave), len(kinds), " match the document" if len(sys.argv) > 1 else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
