#!/usr/bin/env python3
"""Installs a build into a scratch prefix, runs the installed programs, and builds two programs of
a library user against the installed tree alone: one through find_package(kiv), one through
pkg-config.

Usage: install_test.py <cmake> <build dir> <scratch dir> <C++ compiler> <C++ flags> <linker flags>
<pkg-config>. The compiler and flags are the build's (a sanitizer build's library links only with
its flags). The scratch folder is this test's own: it is emptied first and removed when every
check passes.
"""

import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import unittest

CMAKE, BUILD, SCRATCH, CXX, CXX_FLAGS, LINKER_FLAGS, PKG_CONFIG = sys.argv[1:8]
PREFIX = os.path.join(SCRATCH, "prefix")
INCLUDE = os.path.join(PREFIX, "include", "kiv")
# The user programs, which the README shows.
PROGRAMS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "install")
SOURCE_TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def pattern(size):
    """Bytes that vary, so that a wrong or shifted copy cannot pass (as write_pcm_clip.cpp makes)."""
    return bytes((i * 7 + i // 256) & 0xFF for i in range(size))


# One edit unit of mono 16-bit PCM at 48 kHz and the default 25 Hz is 1920 samples: ten of them.
PCM = pattern(10 * 1920 * 2)


def run(args, cwd=None, env=None):
    return subprocess.run(args, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def outside_trees(text):
    """The paths into the source or build tree in text, once the scratch folder's are left out."""
    text = text.replace(os.path.realpath(SCRATCH), "").replace(SCRATCH, "")
    return [tree for tree in {os.path.realpath(SOURCE_TOP), os.path.realpath(BUILD)} if tree in text]


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(SCRATCH, ignore_errors=True)
        os.makedirs(SCRATCH)
        # installed elsewhere and then moved, so that the package must find itself by relative paths
        installed = os.path.join(SCRATCH, "installed")
        cls.install = run([CMAKE, "--install", BUILD, "--prefix", installed])
        if cls.install.returncode == 0:
            os.rename(installed, PREFIX)

    def setUp(self):
        self.assertEqual(self.install.returncode, 0, self.install.stdout)

    def test_layout(self):
        for path in [
            "bin/kivwrap",
            "bin/kivdump",
            "lib/libkiv.a",
            "include/kiv/mxf/mxf_file.h",
            "include/kiv/src/common/Logging.h",
            "include/kiv/src/common/essence_type.def",
            "lib/cmake/kiv/kivConfig.cmake",
            "lib/cmake/kiv/kivConfigVersion.cmake",
            "lib/pkgconfig/kiv.pc",
        ]:
            self.assertTrue(os.path.isfile(os.path.join(PREFIX, path)), path)
        # one folder of the project's name, so that no layer folder collides with another package's
        self.assertEqual(os.listdir(os.path.join(PREFIX, "include")), ["kiv"])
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

    def work_folder(self, name):
        work = os.path.join(SCRATCH, name)
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        return work

    def test_reader_program_built_through_find_package(self):
        # the program's sources copied out, so that nothing in the tree can stand in for the install
        work = self.work_folder("find_package")
        for name in ["CMakeLists.txt", "read_clip.cpp"]:
            shutil.copy(os.path.join(PROGRAMS, name), work)
        configure = run(
            [
                CMAKE, "-S", work, "-B", os.path.join(work, "build"), "-DCMAKE_BUILD_TYPE=Release",
                "-DCMAKE_PREFIX_PATH=" + PREFIX, "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF",
                "-DCMAKE_CXX_COMPILER=" + CXX, "-DCMAKE_CXX_FLAGS=" + CXX_FLAGS,
                "-DCMAKE_EXE_LINKER_FLAGS=" + LINKER_FLAGS, "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
            ]
        )
        self.assertEqual(configure.returncode, 0, configure.stdout)
        build = run([CMAKE, "--build", os.path.join(work, "build"), "--verbose"])
        self.assertEqual(build.returncode, 0, build.stdout)
        with open(os.path.join(work, "build", "compile_commands.json"), encoding="utf-8") as f:
            commands = json.load(f)
        self.assertIn("-isystem " + INCLUDE, commands[0]["command"])
        self.assertEqual(outside_trees(build.stdout + json.dumps(commands)), [])

        clip = os.path.join(work, "two_tracks.mxf")
        with open(os.path.join(work, "sound.pcm"), "wb") as f:
            f.write(PCM)
        wrap = run([os.path.join(PREFIX, "bin", "kivwrap"), "-o", clip, "--pcm", "sound.pcm", "--pcm", "sound.pcm"],
                   cwd=work)
        self.assertEqual(wrap.returncode, 0, wrap.stdout)
        read = run([os.path.join(work, "build", "read_clip"), clip])
        self.assertEqual(read.returncode, 0, read.stdout)
        self.assertEqual(read.stdout, "tracks: 2\nduration: 10 edit units at 25/1 Hz\n")

        missing = run([os.path.join(work, "build", "read_clip"), os.path.join(work, "missing.mxf")])
        self.assertEqual(missing.returncode, 1, missing.stdout)
        self.assertIn("could not open file", missing.stdout)

    def test_writer_program_built_through_pkg_config(self):
        work = self.work_folder("pkg_config")
        shutil.copy(os.path.join(PROGRAMS, "write_pcm_clip.cpp"), work)
        env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(PREFIX, "lib", "pkgconfig"))
        flags = run([PKG_CONFIG, "--cflags", "--libs", "kiv"], env=env)
        self.assertEqual(flags.returncode, 0, flags.stdout)
        # a plain --libs names what the static library needs, no --static required
        for lib in ["-lkiv", "-lexpat", "-luriparser", "-luuid"]:
            self.assertIn(lib, flags.stdout.split())
        self.assertEqual(outside_trees(flags.stdout), [])
        compile_and_link = (
            [CXX] + shlex.split(CXX_FLAGS) + ["-o", "write_pcm_clip", "write_pcm_clip.cpp"]
            + shlex.split(flags.stdout) + shlex.split(LINKER_FLAGS)
        )
        build = run(compile_and_link, cwd=work)
        self.assertEqual(build.returncode, 0, " ".join(compile_and_link) + "\n" + build.stdout)

        write = run([os.path.join(work, "write_pcm_clip"), "second.mxf"], cwd=work)
        self.assertEqual(write.returncode, 0, write.stdout)
        self.assertIn("duration: 25 edit units", write.stdout)
        dump = run([os.path.join(PREFIX, "bin", "kivdump"), "-i", "--track-chksum", "md5", "second.mxf"], cwd=work)
        self.assertEqual(dump.returncode, 0, dump.stdout)
        self.assertRegex(dump.stdout, r"essence_type +: WAVE_PCM")
        self.assertRegex(dump.stdout, r"duration +: 00:00:01:00")
        self.assertRegex(dump.stdout, r"checksum +: " + hashlib.md5(pattern(48000 * 2)).hexdigest())

        failed = run([os.path.join(work, "write_pcm_clip"), os.path.join(work, "no_such_folder", "x.mxf")])
        self.assertEqual(failed.returncode, 1, failed.stdout)
        self.assertIn("could not be written", failed.stdout)


if __name__ == "__main__":
    result = unittest.main(argv=sys.argv[:1], exit=False).result
    if result.wasSuccessful():
        shutil.rmtree(SCRATCH, ignore_errors=True)
    sys.exit(0 if result.wasSuccessful() else 1)
