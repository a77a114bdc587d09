#!/usr/bin/env python3
"""Runs scripts/check_tables.py over small trees made for each case."""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from script_tree import run_on_tree  # noqa: E402

GOOD_DEF = """/* Colours. Readers define the row macro before including this file:
     KIV_COLOUR(name, text) */

#ifndef KIV_COLOUR
#define KIV_COLOUR(name, text)
#endif

KIV_COLOUR(Red, "red (with parentheses)")
KIV_COLOUR(Green,
           "green")

#undef KIV_COLOUR
"""

GOOD_USER = """#include "src/common/colours.def"
#define KIV_COLOUR(name, text) name,
"""


def run(files):
    return run_on_tree("check_tables.py", files)


class CheckTablesTest(unittest.TestCase):
    def test_table_of_the_one_form_passes(self):
        code, out = run({"src/common/colours.def": GOOD_DEF, "src/common/Colour.h": GOOD_USER})
        self.assertEqual(code, 0, out)
        self.assertIn("1 tables, 2 rows, all .def files of the one form: OK", out)

    def test_tables_of_another_form_fail(self):
        cases = [
            ("src/common/colours.def", GOOD_DEF.replace("#undef KIV_COLOUR\n", ""),
             "src/common/colours.def: KIV_COLOUR is not undefined at the end"),
            ("src/common/colours.def", GOOD_DEF.replace("#ifndef KIV_COLOUR\n#define KIV_COLOUR(name, text)\n#endif\n", ""),
             "src/common/colours.def:5: row of KIV_COLOUR, which has no default above"),
            ("src/common/colours.def", GOOD_DEF.replace("#define KIV_COLOUR(name, text)\n",
                                                        "#define KIV_COLOUR(name, text) name,\n"),
             "src/common/colours.def:4: the default of KIV_COLOUR is not an empty #define"),
            ("src/common/colours.def", GOOD_DEF.replace('KIV_COLOUR(Red', 'static int x;\nKIV_COLOUR(Red'),
             "src/common/colours.def:8: text outside a row: static int x;"),
            ("src/common/colours.def", GOOD_DEF.replace("Green,", "Green,\n(\n"),
             "src/common/colours.def: a row is not closed"),
            ("src/common/colours.def", GOOD_DEF + 'KIV_COLOUR(Blue, "blue")\n',
             "src/common/colours.def:13: row of KIV_COLOUR after the #undef lines"),
            ("src/common/Colours.def", GOOD_DEF, "src/common/Colours.def: a table file is named in lower case"),
            ("src/common/Shape.h", '#define KIV_SHAPE_TABLE(X) \\\n  X(Circle) \\\n  X(Square)\n',
             "src/common/Shape.h:1: table macro KIV_SHAPE_TABLE: a table is a .def file"),
        ]
        for rel, text, message in cases:
            with self.subTest(message):
                files = {"src/common/colours.def": GOOD_DEF, "src/common/Colour.h": GOOD_USER}
                files[rel] = text
                code, out = run(files)
                self.assertEqual(code, 1, out)
                self.assertIn("error: " + message, out)


if __name__ == "__main__":
    unittest.main()
