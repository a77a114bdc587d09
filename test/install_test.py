#!/usr/bin/env python3
"""Installs a build into a scratch prefix, runs the installed programs, and builds the library
user's programs that README.md shows against the installed tree alone, through find_package(kiv)
and through pkg-config, then runs the sessions that the README shows with them.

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
SOURCE_TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
README = os.path.join(SOURCE_TOP, "README.md")


def pattern(size):
    """Bytes that vary, so that a wrong or shifted copy cannot pass (as the README's write_pcm_clip.cpp
    makes)."""
    return bytes((i * 7 + i // 256) & 0xFF for i in range(size))


# One edit unit of mono 16-bit PCM at 48 kHz and the default 25 Hz is 1920 samples: ten of them.
PCM = pattern(10 * 1920 * 2)


def run(args, cwd=None, env=None):
    return subprocess.run(args, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def outside_trees(text):
    """The paths into the source or build tree in text, once the scratch folder's are left out."""
    text = text.replace(os.path.realpath(SCRATCH), "").replace(SCRATCH, "")
    return [tree for tree in {os.path.realpath(SOURCE_TOP), os.path.realpath(BUILD)} if tree in text]


def library_section():
    with open(README, encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"^## Using the library\n(.*?)^## ", text, re.M | re.S)
    assert match, "README.md has no section 'Using the library'"
    return match.group(1)


def readme_examples():
    """The README's library examples: {file name: text} of its fenced blocks (a C++ block is named
    by its first line, "// NAME.cpp: ...", the CMake block is CMakeLists.txt), the programs that
    its pkg-config commands build, and the session shown after each C++ block, as a list of
    (command, expected output)."""
    section = library_section()
    files = {}
    sessions = {}
    for match in re.finditer(r"^```(cpp|cmake)\n(.*?)^```\n", section, re.M | re.S):
        kind, body = match.groups()
        if kind == "cmake":
            files["CMakeLists.txt"] = body
            continue
        name = re.match(r"// (\w+\.cpp): ", body)
        assert name, "a C++ block of the README does not begin with '// NAME.cpp: ': " + body.splitlines()[0]
        files[name.group(1)] = body
        # the first indented block after the program that begins with a command
        shown = re.search(r"^((?:    \$ .*\n)(?:    .*\n)*)", section[match.end():], re.M)
        assert shown, "no session follows " + name.group(1)
        sessions[name.group(1)] = parse_session(shown.group(1))
    pkg_config_builds = re.findall(r"^    \$ g\+\+ (.*)$", section, re.M)
    return files, pkg_config_builds, sessions


def parse_session(block):
    commands = []
    for line in block.splitlines():
        line = line[4:]
        if line.startswith("$ "):
            commands.append([line[2:], ""])
        else:
            commands[-1][1] += line + "\n"
    return [tuple(command) for command in commands]


def run_session(session, cwd):
    """Runs the commands in one shell, in order, with the installed programs first on PATH; returns
    (exit code, standard output and error together) for each."""
    # a marker line before each command and after the last, with the exit code of the command before
    script = ["exec 2>&1", "rc=0"]
    for command, _ in session:
        script += ["printf '\\001kiv-session %s\\n' \"$rc\"; (exit $rc)", command, "rc=$?"]
    script.append("printf '\\001kiv-session %s\\n' \"$rc\"")
    env = dict(os.environ, PATH=os.path.join(PREFIX, "bin") + os.pathsep + os.environ["PATH"])
    ran = subprocess.run(["bash", "-c", "\n".join(script)], cwd=cwd, env=env, stdout=subprocess.PIPE, text=True)
    # the text before the first marker, then (exit code of the command before, text after) pairs
    parts = re.split(r"\x01kiv-session (\d+)\n", ran.stdout)
    assert len(parts) == 2 * len(session) + 3 and parts[0] == "" and parts[-1] == "", ran.stdout
    codes = [int(code) for code in parts[3::2]]
    outputs = parts[2:-1:2]
    return list(zip(codes, outputs))


def pkg_config_env():
    """The README's pkg-config set-up, with this build's pkg-config first on PATH."""
    path = os.path.dirname(os.path.abspath(PKG_CONFIG)) + os.pathsep + os.environ["PATH"]
    return dict(os.environ, PKG_CONFIG_PATH=os.path.join(PREFIX, "lib", "pkgconfig"), PATH=path)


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

    def write_examples(self, work, names):
        files, _, _ = readme_examples()
        self.assertEqual(sorted(name for name in files if name.endswith(".cpp")), ["read_clip.cpp", "write_pcm_clip.cpp"])
        for name in names:
            with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                f.write(files[name])

    def check_programs(self, folder):
        """Runs the sessions that the README shows in the folder of the built programs, then what the
        README does not show: the clips' bytes, a clip cut short, a write that fails."""
        _, _, sessions = readme_examples()
        for name, session in sessions.items():
            ran = run_session(session, folder)
            for index, ((command, expected), (code, output)) in enumerate(zip(session, ran)):
                self.assertEqual(output, expected, "%s: '%s' printed" % (name, command))
                # a failure shows in the session as an exit code that the next command prints
                shows_code = index + 1 < len(session) and session[index + 1][0] == "echo $?"
                self.assertTrue(code == 0 or shows_code, "%s: '%s' exited %d" % (name, command, code))

        # the read counts every byte that went in, and a clip cut short fails
        with open(os.path.join(folder, "sound.pcm"), "wb") as f:
            f.write(PCM)
        clip = os.path.join(folder, "counted.mxf")
        wrap = run([os.path.join(PREFIX, "bin", "kivwrap"), "-o", clip, "--pcm", "sound.pcm"], cwd=folder)
        self.assertEqual(wrap.returncode, 0, wrap.stdout)
        read = run([os.path.join(folder, "read_clip"), clip], cwd=folder)
        self.assertEqual(read.returncode, 0, read.stdout)
        self.assertIn("track 0: 10 frames, %d bytes\n" % len(PCM), read.stdout)
        with open(clip, "rb") as f:
            whole = f.read()
        with open(os.path.join(folder, "cut.mxf"), "wb") as f:
            f.write(whole[: len(whole) // 2])
        cut = run([os.path.join(folder, "read_clip"), "cut.mxf"], cwd=folder)
        self.assertEqual(cut.returncode, 1, cut.stdout)
        self.assertRegex(cut.stdout, r"^cut\.mxf: read [0-9] of the 10 edit units\n$")

        dump = run([os.path.join(PREFIX, "bin", "kivdump"), "-i", "--track-chksum", "md5", "second.mxf"], cwd=folder)
        self.assertEqual(dump.returncode, 0, dump.stdout)
        self.assertRegex(dump.stdout, r"checksum +: " + hashlib.md5(pattern(48000 * 2)).hexdigest())
        failed = run([os.path.join(folder, "write_pcm_clip"), os.path.join(folder, "no_such_folder", "x.mxf")])
        self.assertEqual(failed.returncode, 1, failed.stdout)
        self.assertIn("could not be written", failed.stdout)

    def test_readme_programs_built_through_find_package(self):
        # the README's files written out of the tree, so that nothing in the tree can stand in for the install
        work = self.work_folder("find_package")
        self.write_examples(work, ["CMakeLists.txt", "read_clip.cpp", "write_pcm_clip.cpp"])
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
        self.assertEqual(len(commands), 2)
        for command in commands:
            self.assertIn("-isystem " + INCLUDE, command["command"])
        self.assertEqual(outside_trees(build.stdout + json.dumps(commands)), [])
        self.check_programs(os.path.join(work, "build"))

    def test_readme_programs_built_through_pkg_config(self):
        work = self.work_folder("pkg_config")
        self.write_examples(work, ["read_clip.cpp", "write_pcm_clip.cpp"])
        flags = run([PKG_CONFIG, "--cflags", "--libs", "kiv"], env=pkg_config_env())
        self.assertEqual(flags.returncode, 0, flags.stdout)
        # a plain --libs names what the static library needs, no --static required
        for lib in ["-lkiv", "-lexpat", "-luriparser", "-luuid"]:
            self.assertIn(lib, flags.stdout.split())
        self.assertEqual(outside_trees(flags.stdout), [])
        # The README's commands, with this build's compiler and flags for its g++.
        _, builds, _ = readme_examples()
        built = []
        for arguments in builds:
            command = "%s %s %s %s" % (shlex.quote(CXX), CXX_FLAGS, arguments, LINKER_FLAGS)
            build = run(["bash", "-c", command], cwd=work, env=pkg_config_env())
            self.assertEqual(build.returncode, 0, command + "\n" + build.stdout)
            built.append(shlex.split(arguments)[1])
        self.assertEqual(sorted(built), ["read_clip", "write_pcm_clip"])
        self.check_programs(work)

if __name__ == "__main__":
    result = unittest.main(argv=sys.argv[:1], exit=False).result
    if result.wasSuccessful():
        shutil.rmtree(SCRATCH, ignore_errors=True)
    sys.exit(0 if result.wasSuccessful() else 1)
