#!/usr/bin/env python3
"""Checks that every table of the tree keeps the one table convention.

A table whose rows are expanded by macros is a `.def` file beside the code that owns it, named in
lower case after what it holds. It opens with a comment that names its row macros and columns,
gives each row macro an empty default (#ifndef / #define / #endif) before the first row, holds
nothing but rows of those macros, and undefines each of them at its end; an includer defines the
row macros it needs and includes the file by its path from the tree root. No header or source
defines a table macro of its own (`#define NAME(X)` with rows in it), except those listed in
GENERATOR_LISTS.

Usage: check_tables.py [tree root]   (default: the tree that holds this script)
"""

import os
import re
import sys

ROOTS = ["mxf", "objects", "src", "apps"]
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp", ".cc")
TABLE_MACRO = re.compile(r"^\s*#\s*define\s+(\w+)\(\s*X\s*\)", re.M)
IDENT = re.compile(r"[A-Za-z_]\w*")

# Row lists that stay in their one source file: their rows expand into functions whose failure
# messages name that file, and expanded from a .def they would name the .def instead.
GENERATOR_LISTS = {
    ("mxf/mxf_header_metadata.cpp", "MXF_FIXED_ITEM_TYPES"),
}


def strip(text):
    """The text with comments and string and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def check_def(top, rel, errors):
    raw = open(os.path.join(top, rel), encoding="utf-8").read()
    if os.path.basename(rel) != os.path.basename(rel).lower():
        errors.append("%s: a table file is named in lower case" % rel)
    if not raw.lstrip().startswith(("/*", "//")):
        errors.append("%s: no opening comment that names the row macros" % rel)
    text = strip(raw)
    lines = text.split("\n")
    defaults, undefs, rows = [], [], []
    depth = 0
    state = "defaults"  # then "rows", then "undefs"
    i = 0
    while i < len(lines):
        line = lines[i]
        number = i + 1
        stripped = line.strip()
        i += 1
        if depth == 0 and stripped.startswith("#"):
            m = re.match(r"#\s*ifndef\s+(\w+)$", stripped)
            if m and state == "defaults":
                name = m.group(1)
                d = lines[i].strip() if i < len(lines) else ""
                e = lines[i + 1].strip() if i + 1 < len(lines) else ""
                if not re.match(r"#\s*define\s+%s\([^)]*\)$" % name, d) or not re.match(r"#\s*endif$", e):
                    errors.append("%s:%d: the default of %s is not an empty #define" % (rel, number, name))
                defaults.append(name)
                i += 2
                continue
            m = re.match(r"#\s*undef\s+(\w+)$", stripped)
            if m and state != "defaults":
                state = "undefs"
                undefs.append(m.group(1))
                continue
            errors.append("%s:%d: unexpected preprocessor line %s" % (rel, number, stripped))
            continue
        pos = 0
        while pos < len(line):
            c = line[pos]
            if depth == 0 and not c.isspace() and c != "(":
                m = IDENT.match(line, pos)
                if not m or not line[m.end():].lstrip().startswith("("):
                    errors.append("%s:%d: text outside a row: %s" % (rel, number, line[pos:].strip()))
                    break
                name = m.group(0)
                if name not in defaults:
                    errors.append("%s:%d: row of %s, which has no default above" % (rel, number, name))
                if state == "undefs":
                    errors.append("%s:%d: row of %s after the #undef lines" % (rel, number, name))
                state = "rows" if state != "undefs" else state
                rows.append(name)
                pos = m.end()
                continue
            if c == "(":
                depth += 1
            elif c == ")":
                depth -= 1
                if depth < 0:
                    errors.append("%s:%d: unbalanced parenthesis" % (rel, number))
                    depth = 0
            pos += 1
    if depth != 0:
        errors.append("%s: a row is not closed" % rel)
    if not rows:
        errors.append("%s: no rows" % rel)
    for name in defaults:
        if name not in undefs:
            errors.append("%s: %s is not undefined at the end" % (rel, name))
    for name in undefs:
        if name not in defaults:
            errors.append("%s: #undef of %s, which is not a row macro of the table" % (rel, name))
    return len(rows)


def check_source(top, rel, errors):
    text = strip(open(os.path.join(top, rel), encoding="utf-8", errors="replace").read())
    for m in TABLE_MACRO.finditer(text):
        if (rel, m.group(1)) in GENERATOR_LISTS:
            continue
        number = text.count("\n", 0, m.start()) + 1
        errors.append("%s:%d: table macro %s: a table is a .def file" % (rel, number, m.group(1)))


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    errors = []
    tables = 0
    rows = 0
    for root in ROOTS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(top, root)):
            dirnames.sort()
            for filename in sorted(filenames):
                rel = os.path.relpath(os.path.join(dirpath, filename), top).replace(os.sep, "/")
                if filename.endswith(".def"):
                    rows += check_def(top, rel, errors)
                    tables += 1
                elif filename.endswith(SOURCE_SUFFIXES):
                    check_source(top, rel, errors)
    if errors:
        for e in errors:
            print("error: " + e)
        return 1
    print("%d tables, %d rows, all .def files of the one form: OK" % (tables, rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
