#!/usr/bin/env python3
"""Installs a build into a scratch prefix and runs the installed programs.

Usage: install_test.py <cmake> <build dir> <scratch dir>. The scratch folder is this test's
own: it is emptied first and removed when every check passes.
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import unittest

CMAKE, BUILD, SCRATCH = sys.argv[1:4]
PREFIX = os.path.join(SCRATCH, "prefix")
INCLUDE = os.path.join(PREFIX, "include")

# One edit unit of mono 16-bit PCM at 48 kHz and the default 25 Hz is 1920 samples; ten whole
# edit units of bytes that vary, so that a wrong or shifted copy cannot pass.
PCM = bytes((i * 7 + i // 256) & 0xFF for i in range(10 * 1920 * 2))


def run(args, cwd=None):
    return subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(SCRATCH, ignore_errors=True)
        os.makedirs(SCRATCH)
        cls.install = run([CMAKE, "--install", BUILD, "--prefix", PREFIX])

    def setUp(self):
        self.assertEqual(self.install.returncode, 0, self.install.stdout)

    def test_layout(self):
        for path in [
            "bin/kivwrap",
            "bin/kivdump",
            "lib/libkiv.a",
            "include/mxf/mxf_file.h",
            "include/src/common/Logging.h",
            "include/src/common/essence_type.def",
        ]:
            self.assertTrue(os.path.isfile(os.path.join(PREFIX, path)), path)
        for program in ["kivwrap", "kivdump"]:
            self.assertTrue(os.access(os.path.join(PREFIX, "bin", program), os.X_OK), program)

    def test_every_include_of_an_installed_header_is_installed(self):
        missing = []
        count = 0
        for folder, _, names in os.walk(INCLUDE):
            for name in names:
                path = os.path.join(folder, name)
                count += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    for included in re.findall(r'^\s*#\s*include\s+"([^"]+)"', f.read(), re.M):
                        if not os.path.isfile(os.path.join(INCLUDE, included)):
                            missing.append(os.path.relpath(path, INCLUDE) + ": " + included)
        self.assertGreater(count, 300)
        self.assertEqual(missing, [])

    def test_installed_programs_wrap_and_read_back(self):
        bin_dir = os.path.join(PREFIX, "bin")
        work = os.path.join(SCRATCH, "work")
        os.makedirs(work, exist_ok=True)
        with open(os.path.join(work, "sound.pcm"), "wb") as f:
            f.write(PCM)

        version = run([os.path.join(bin_dir, "kivwrap"), "-v"])
        self.assertEqual(version.returncode, 0, version.stdout)
        self.assertIn("kiv", version.stdout)

        wrap = run([os.path.join(bin_dir, "kivwrap"), "-o", "clip.mxf", "--pcm", "sound.pcm"], cwd=work)
        self.assertEqual(wrap.returncode, 0, wrap.stdout)
        self.assertIn("Duration: 10 ", wrap.stdout)

        dump = run([os.path.join(bin_dir, "kivdump"), "-i", "--track-chksum", "md5", "clip.mxf"], cwd=work)
        self.assertEqual(dump.returncode, 0, dump.stdout)
        self.assertRegex(dump.stdout, r"essence_type +: WAVE_PCM")
        self.assertRegex(dump.stdout, r"checksum +: " + hashlib.md5(PCM).hexdigest() + r" \(type='MD5'\)")


if __name__ == "__main__":
    result = unittest.main(argv=sys.argv[:1], exit=False).result
    if result.wasSuccessful():
        shutil.rmtree(SCRATCH, ignore_errors=True)
    sys.exit(0 if result.wasSuccessful() else 1)
