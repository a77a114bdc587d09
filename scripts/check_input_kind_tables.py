#!/usr/bin/env python3
"""Checks kivwrap's table of input kinds, apps/kivwrap/input_kinds.def.

Every row has 14 columns; its essence type range runs forward in the order of
src/common/essence_type.def, and no two rows' ranges overlap, so that a type finds one row; the
rows of one input type group are adjacent. Every input type option of apps/kivwrap/InputOptions.cpp
finds its row: its exact type lies in a row's range, or its group names a row. A kind whose frames
its parser splits has a parser and a size limit, and only such a kind has either, a read block or
the data end ending its frames; a frame start check goes with frames cut by size; a sound, data or
timed text kind takes no picture setting.

Usage: check_input_kind_tables.py
"""

import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KINDS_DEF = os.path.join(TOP, "apps", "kivwrap", "input_kinds.def")
TYPES_DEF = os.path.join(TOP, "src", "common", "essence_type.def")
OPTIONS_CPP = os.path.join(TOP, "apps", "kivwrap", "InputOptions.cpp")
COLUMNS = ["group", "first", "last", "reader", "first_check", "detect", "samples", "parser", "limit",
           "data_end_ends_frame", "read_block", "frame_start_check", "picture", "track"]
SIZED = ("TRACK_SIZE", "D10_FIXED_SIZE")
NOT_PICTURE = ("WAVE_PCM", "ANC_Data", "VBI_Data", "Timed_Text")

errors = []


def strip_comments(text):
    return re.sub(r"/\*.*?\*/|//[^\n]*", "", text, flags=re.S)


def kind_rows():
    text = strip_comments(open(KINDS_DEF).read())
    rows = []
    for m in re.finditer(r"^KIV_INPUT_KIND\(([^)]*)\)", text, flags=re.M):
        cells = [c.strip() for c in m.group(1).split(",")]
        if len(cells) != len(COLUMNS):
            errors.append("input_kinds.def: a row of %d columns, not %d: %s" % (len(cells), len(COLUMNS), cells[:3]))
            continue
        rows.append(dict(zip(COLUMNS, cells)))
    return rows


def type_order():
    text = strip_comments(open(TYPES_DEF).read())
    names = re.findall(r"^KIV_ESSENCE_TYPE\((\w+),", text, flags=re.M)
    return {name: i for i, name in enumerate(names)}


def check(rows, order):
    ranges = []
    for row in rows:
        first, last = row["first"], row["last"]
        if first not in order or last not in order:
            errors.append("input_kinds.def: %s to %s: not essence types" % (first, last))
            continue
        if order[first] > order[last]:
            errors.append("input_kinds.def: %s to %s runs backwards" % (first, last))
        ranges.append((order[first], order[last], first))
        parsed = row["samples"] == "PARSED_SIZE"
        if parsed != (row["parser"] != "no_parser") or parsed != (row["limit"] != "0"):
            errors.append("input_kinds.def: %s: a parser and its limit go with PARSED_SIZE only" % first)
        if not parsed and (row["data_end_ends_frame"] != "false" or row["read_block"] != "0"):
            errors.append("input_kinds.def: %s: the data end and the read block concern parsed frames" % first)
        if row["frame_start_check"] != "no_frame_start" and row["samples"] not in SIZED:
            errors.append("input_kinds.def: %s: a frame start check goes with frames cut by size" % first)
        if first in NOT_PICTURE and row["picture"] != "NO_PICTURE_SETTINGS":
            errors.append("input_kinds.def: %s takes picture settings" % first)
    ranges.sort()
    for (_, a_last, a_name), (b_first, _, b_name) in zip(ranges, ranges[1:]):
        if b_first <= a_last:
            errors.append("input_kinds.def: the ranges of %s and %s overlap" % (a_name, b_name))
    groups = [row["group"] for row in rows if row["group"] != "NO_ESSENCE_GROUP"]
    for group in set(groups):
        at = [i for i, row in enumerate(rows) if row["group"] == group]
        if at != list(range(at[0], at[0] + len(at))):
            errors.append("input_kinds.def: the rows of %s are not adjacent" % group)
    return ranges


def check_options(rows, order, ranges):
    text = strip_comments(open(OPTIONS_CPP).read())
    options = re.findall(r"add_input<(\w+), (\w+)", text)
    if len(options) < 90:
        errors.append("InputOptions.cpp: %d input type options found, expected more than 90" % len(options))
    groups = {row["group"] for row in rows}
    for group, etype in options:
        if etype == "Unknown":
            if group not in groups:
                errors.append("InputOptions.cpp: group %s has no row" % group)
            continue
        if etype not in order or not any(f <= order[etype] <= l for f, l, _ in ranges):
            errors.append("InputOptions.cpp: type %s has no row" % etype)


def main():
    rows = kind_rows()
    order = type_order()
    if len(rows) < 10:
        errors.append("input_kinds.def: %d rows" % len(rows))
    ranges = check(rows, order)
    check_options(rows, order, ranges)
    for e in errors:
        print(e)
    if not errors:
        print("%d input kinds: OK" % len(rows))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
