#!/usr/bin/env python3
"""Runs scripts/check_layers.py over small trees made for each case."""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from script_tree import run_on_tree  # noqa: E402

# A tree that includes downward only: own folder, lower levels, and each listed sibling use.
GOOD = {
    "mxf/mxf_types.h": "",
    "mxf/mxf_file.h": '#include "mxf/mxf_types.h"\n',
    "objects/metadata/base/Base.h": '#include "mxf/mxf_file.h"\n',
    "src/common/Logging.h": '#include "objects/metadata/base/Base.h"\n',
    "src/frame/Frame.h": '#include "src/common/Logging.h"\n',
    "src/mxf_helper/PictureHelper.h": '#include "src/frame/Frame.h"\n',
    "src/writer_helper/PictureWriterHelper.h": '#include "src/mxf_helper/PictureHelper.h"\n',
    "src/essence_parser/SoundConversion.h": '#include "src/common/Logging.h"\n',
    "src/wave/WaveReader.cpp": '#include "src/essence_parser/SoundConversion.h"\n#include <vector>\n',
    "apps/kivwrap/main.cpp": '#include "src/wave/WaveReader.cpp"\n',
    "test/support/test_util.h": "",
    "test/common/logging_test.cpp": '#include "test/support/test_util.h"\n#include "apps/kivwrap/main.cpp"\n',
}


def run(files):
    return run_on_tree("check_layers.py", files)


class CheckLayersTest(unittest.TestCase):
    def test_downward_includes_pass(self):
        code, out = run(GOOD)
        self.assertEqual(code, 0, out)
        self.assertIn("10 files include downward only: OK", out)

    def test_wrong_includes_fail(self):
        cases = [
            ("src/essence_parser/AVCParser.cpp", '#include "src/mxf_helper/AVCIHelper.h"\n',
             {"src/mxf_helper/AVCIHelper.h": ""},
             'src/essence_parser/AVCParser.cpp:1: "src/mxf_helper/AVCIHelper.h": '
             "src/essence_parser includes src/mxf_helper, a layer above it"),
            ("mxf/mxf_file.cpp", '\n#include "objects/metadata/base/Base.h"\n', {},
             'mxf/mxf_file.cpp:2: "objects/metadata/base/Base.h": mxf includes objects, a layer above it'),
            ("src/common/Frames.cpp", '#include "src/frame/Frame.h"\n', {},
             "src/common includes its sibling src/frame, which SIBLING_USES does not list"),
            ("src/mxf_op1a/OP1AFile.cpp", '#include "src/rdd9_mxf/RDD9File.h"\n', {"src/rdd9_mxf/RDD9File.h": ""},
             "src/mxf_op1a includes its sibling src/rdd9_mxf, which SIBLING_USES does not list"),
            ("src/wave/WaveReader.cpp", "#include <vector>\n", {},
             "SIBLING_USES: no file of src/wave includes src/essence_parser"),
            ("src/common/Utils.cpp", '#include "test/support/test_util.h"\n', {},
             '"test/support/test_util.h" is outside the layers'),
            ("src/wave/WaveIO.cpp", '#include "common/Logging.h"\n', {},
             '"common/Logging.h" names no file by its path from the tree root'),
            ("src/unlisted/Thing.h", "", {}, "src/unlisted/Thing.h: its folder is not in the layer order"),
        ]
        for rel, text, extra, message in cases:
            with self.subTest(rel):
                files = dict(GOOD)
                files.update(extra)
                files[rel] = text
                code, out = run(files)
                self.assertEqual(code, 1, out)
                self.assertIn("error: ", out)
                self.assertIn(message, out)
                self.assertEqual(out.count("error: "), 1, out)


if __name__ == "__main__":
    unittest.main()
