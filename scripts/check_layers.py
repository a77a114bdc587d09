#!/usr/bin/env python3
"""Checks that the layers of the library and the programs include downward only.

Every `#include "..."` in a file under mxf/, objects/, src/ or apps/ names a header by its path
from the tree root. A file may include a file of its own folder or of a folder on a lower level,
and a sibling folder on its own level only where SIBLING_USES lists the pair. Anything else fails:
a folder above, an unlisted sibling, a file outside the layers (test/, bench/), a folder missing
from LEVELS, a path that names no file from the tree root, or a SIBLING_USES pair that no include
uses (a stale exception would let the next such include pass unseen).

Usage: check_layers.py [tree root]   (default: the tree that holds this script)
"""

import os
import re
import sys

# The layers from the bottom up; the folders of one level are siblings. A folder holds its
# subfolders (objects/metadata/base is objects, apps/kivwrap is apps).
LEVELS = [
    ["mxf"],
    ["objects"],
    ["src/common", "src/frame"],
    ["src/essence_parser", "src/wave"],
    ["src/mxf_helper", "src/writer_helper"],
    # The reader's ANC and VBI tracks hold ST 436 elements.
    ["src/st436"],
    # The writer kinds stand side by side on the writer helpers and include none of each other.
    ["src/as02", "src/avid_mxf", "src/d10_mxf", "src/mxf_op1a", "src/mxf_reader", "src/rdd9_mxf"],
    # The facade drives each writer flavour.
    ["src/clip_writer"],
    # The AS-10 and AS-11 helpers add their metadata to a clip the facade writes.
    ["src/as10", "src/as11"],
    ["src/apps"],
    ["apps"],
]

# Siblings are independent, except these uses (includer, included), each in one direction only and
# each used by at least one include.
SIBLING_USES = {
    ("src/frame", "src/common"): "frames hold the common buffers and throw the common exceptions",
    ("src/wave", "src/essence_parser"): "the WAVE reader converts samples with the sound conversion",
    ("src/writer_helper", "src/mxf_helper"): "writer helpers complete what the descriptor helpers describe",
}

ROOTS = ["mxf", "objects", "src", "apps"]
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp", ".cc", ".def")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')

LEVEL_OF = {folder: n for n, level in enumerate(LEVELS) for folder in level}


def folder_of(path):
    """The LEVELS folder that holds a path from the tree root, or None."""
    best = None
    for folder in LEVEL_OF:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def check_file(top, rel, errors, used):
    own = folder_of(rel)
    if own is None:
        errors.append("%s: its folder is not in the layer order of scripts/check_layers.py" % rel)
        return
    with open(os.path.join(top, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            where = "%s:%d: \"%s\"" % (rel, number, name)
            target = os.path.normpath(name)
            if target.startswith("..") or os.path.isabs(target) or not os.path.isfile(os.path.join(top, target)):
                errors.append("%s names no file by its path from the tree root" % where)
                continue
            other = folder_of(target)
            if other is None:
                errors.append("%s is outside the layers" % where)
            elif other == own or LEVEL_OF[other] < LEVEL_OF[own]:
                continue
            elif LEVEL_OF[other] > LEVEL_OF[own]:
                errors.append("%s: %s includes %s, a layer above it" % (where, own, other))
            elif (own, other) in SIBLING_USES:
                used.add((own, other))
            else:
                errors.append("%s: %s includes its sibling %s, which SIBLING_USES does not list" %
                              (where, own, other))


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    errors = []
    for (a, b) in SIBLING_USES:
        if LEVEL_OF.get(a) is None or LEVEL_OF.get(a) != LEVEL_OF.get(b):
            errors.append("SIBLING_USES: %s and %s are not siblings" % (a, b))
        if (b, a) in SIBLING_USES:
            errors.append("SIBLING_USES: %s and %s use each other" % (a, b))
    used = set()
    count = 0
    for root in ROOTS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(top, root)):
            dirnames.sort()
            for filename in sorted(filenames):
                if filename.endswith(SOURCE_SUFFIXES):
                    rel = os.path.relpath(os.path.join(dirpath, filename), top).replace(os.sep, "/")
                    check_file(top, rel, errors, used)
                    count += 1
    for (a, b) in sorted(set(SIBLING_USES) - used):
        errors.append("SIBLING_USES: no file of %s includes %s" % (a, b))
    if errors:
        for e in errors:
            print("error: " + e)
        return 1
    print("%d files include downward only: OK" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
