#!/usr/bin/env python3
"""Fuzzes kivwrap's command line over small valid inputs.

Each run draws a clip type, general options, input options and inputs (of the kind their
option names, or of another kind) and runs kivwrap in an empty folder of its own. Exit 0 must
leave outputs that kivdump --check-end --check-complete reads (MXF) or a whole RIFF/RF64 header
(WAVE); any other exit must be 1 and leave nothing; the inputs never change. A crash, a sanitizer
report, a hang or a leftover output is a finding: its command line is printed and kept under the
work folder, to be kept (small) as fuzz/regressions/kivwrap_cmdline/<what it found>.txt, which
every run replays first.

usage: kivwrap_cmdline.py --kivwrap PATH --kivdump PATH --work DIR [--seconds N] [--seed N]
"""

import argparse
import hashlib
import json
import os
import random
import resource
import shutil
import subprocess
import sys
import time

FFMPEG = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"]

# The inputs, each made once by ffmpeg: the input type option that names its kind, and the
# ffmpeg arguments. Small, a few edit units each.
INPUTS = {
    "dv.dv": ("--dv", ["-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-frames:v", "3", "-c:v", "dvvideo",
                       "-pix_fmt", "yuv420p", "-f", "dv"]),
    "hd.m2v": ("--mpeg2lg", ["-f", "lavfi", "-i", "color=c=gray:size=1280x720:rate=25", "-frames:v", "3",
                             "-c:v", "mpeg2video", "-pix_fmt", "yuv422p", "-g", "3", "-bf", "1", "-flags", "+cgop",
                             "-sc_threshold", "1000000000", "-b:v", "1M", "-maxrate", "50M", "-bufsize", "17825792",
                             "-f", "mpeg2video"]),
    "d10.m2v": ("--d10", ["-f", "lavfi", "-i", "color=c=gray:size=720x608:rate=25", "-frames:v", "2", "-c:v",
                          "mpeg2video", "-g", "1", "-pix_fmt", "yuv422p", "-b:v", "20M", "-maxrate", "30M",
                          "-bufsize", "1200000", "-rc_init_occupancy", "1200000", "-intra_vlc", "1",
                          "-non_linear_quant", "1", "-qmin", "1", "-qmax", "12", "-dc", "10", "-ps", "1",
                          "-flags", "+ildct+low_delay", "-top", "1", "-f", "mpeg2video"]),
    "dnxhd.vc3": ("--vc3", ["-f", "lavfi", "-i", "color=c=gray:size=1280x720:rate=25", "-frames:v", "2", "-c:v",
                            "dnxhd", "-b:v", "90M", "-pix_fmt", "yuv422p", "-f", "dnxhd"]),
    "avc.h264": ("--avc", ["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "3", "-c:v", "libx264",
                           "-bf", "1", "-f", "h264"]),
    "unc.uyvy": ("--unc", ["-f", "lavfi", "-i", "color=c=gray:size=720x576:rate=25", "-frames:v", "2",
                           "-pix_fmt", "uyvy422", "-f", "rawvideo"]),
    "mono16.wav": ("--wave", ["-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", "0.12", "-c:a", "pcm_s16le"]),
    "stereo24.wav": ("--wave", ["-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", "0.1", "-ac", "2",
                                "-c:a", "pcm_s24le"]),
    "mono16.pcm": ("--pcm", ["-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", "0.12", "-f", "s16le"]),
}
CLIP_TYPES = ["op1a", "as11op1a", "avid", "as02", "d10", "as11d10", "rdd9", "as10", "wave"]
# General options and the values drawn for them.
GENERAL = [
    ["-f", ["25", "50", "30000/1001"]],
    ["--dur", ["0", "1", "2", "100"]],
    ["-y", ["10:00:00:00", "00:00:00;02"]],
    ["--out-start", ["0", "1", "3"]],
    ["--out-end", ["0", "1", "2"]],
    ["--track-map", ["mono", "stereo", "singlemca", "0,1", "0-1;2"]],
    ["--part", ["1", "2"]],
    ["--clip-wrap"], ["--single-pass"], ["--file-md5"], ["--avid-gf"], ["--fixed-size"],
    ["--tape", ["T1"]], ["--project", ["P"]], ["--locator", ["00:00:00:01,Red,c"]],
    ["--aux", ["10:00:00:00"]], ["--seq-off", ["1", "4"]], ["--deint"],
]
INPUT_OPTIONS = [
    ["-q", ["16", "24"]], ["--audio-chan", ["1", "2", "9", "300"]], ["-s", ["48000", "44100"]],
    ["--locked", ["true", "false"]], ["--audio-ref", ["-20"]], ["--dial-norm", ["-10"]],
    ["-a", ["4:3", "16:9"]], ["--afd", ["10"]], ["--start", ["1"]], ["--height", ["576", "300"]],
]
# A sanitizer report ends the run with this code, told apart from kivwrap's own failure.
SANITIZER_EXIT = 86
TIMEOUT = 30


def make_inputs(folder):
    os.makedirs(folder, exist_ok=True)
    for name, (_, args) in INPUTS.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            subprocess.run(FFMPEG + args + [path], check=True)


def draw(rng):
    """One command line: a clip type, some general options, then one to three inputs."""
    args = ["-t", rng.choice(CLIP_TYPES)]
    for option in rng.sample(GENERAL, rng.randint(0, 3)):
        args.append(option[0])
        if len(option) > 1:
            args.append(rng.choice(option[1]))
    args += ["-o", "out"]
    names = list(INPUTS)
    for _ in range(rng.randint(1, 3)):
        for option in rng.sample(INPUT_OPTIONS, rng.choice([0, 0, 1, 2])):
            args += [option[0], rng.choice(option[1])]
        name = rng.choice(names)
        kind = INPUTS[name][0] if rng.random() < 0.85 else INPUTS[rng.choice(names)][0]
        args += [kind, "../inputs/" + name]
    if rng.random() < 0.1:
        args += ["-q", "24"]  # an option after the last input
    return args


def digest(folder):
    result = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            result[name] = hashlib.md5(f.read()).hexdigest()
    return result


def outputs_of(folder):
    found = []
    for top, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if d != ".capture"]
        for name in dirs + files:
            found.append(os.path.relpath(os.path.join(top, name), folder))
    return sorted(found)


def limit_child():
    resource.setrlimit(resource.RLIMIT_CPU, (TIMEOUT, TIMEOUT))


def check_output(kivdump, path):
    """'' when the output reads back as whole, else what is wrong."""
    if path.endswith(".xml"):
        return ""
    with open(path, "rb") as f:
        head = f.read(12)
    if head[:4] in (b"RIFF", b"RF64", b"BW64"):
        return "" if head[8:12] == b"WAVE" else "not a WAVE file"
    run = subprocess.run([kivdump, "--check-end", "--check-complete", path], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, timeout=TIMEOUT, preexec_fn=limit_child)
    if run.returncode != 0:
        return "kivdump exit %d: %s" % (run.returncode, run.stderr.decode(errors="replace").strip()[-400:])
    return ""


def run_one(kivwrap, kivdump, work, args, env):
    """None when the run kept the rules, else the finding in words."""
    folder = os.path.join(work, "run")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    try:
        run = subprocess.run([kivwrap] + args, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=TIMEOUT, env=env, preexec_fn=limit_child)
    except subprocess.TimeoutExpired:
        return "no end within %d s" % TIMEOUT
    log = (run.stdout + run.stderr).decode(errors="replace")
    made = outputs_of(folder)
    if run.returncode == 0:
        for name in made:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not os.path.islink(path):
                fault = check_output(kivdump, path)
                if fault:
                    return "exit 0, but output %s: %s\n%s" % (name, fault, log[-2000:])
        return None
    if run.returncode != 1:
        return "exit %d\n%s" % (run.returncode, log[-4000:])
    if made:
        return "exit 1, but left %s\n%s" % (", ".join(made), log[-2000:])
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kivwrap", required=True)
    parser.add_argument("--kivdump", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--regressions", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                "regressions", "kivwrap_cmdline"))
    options = parser.parse_args()
    work = os.path.abspath(options.work)
    inputs = os.path.join(work, "inputs")
    make_inputs(inputs)
    before = digest(inputs)
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "exitcode=%d:detect_leaks=1:%s" % (SANITIZER_EXIT, env.get("ASAN_OPTIONS", ""))
    env["UBSAN_OPTIONS"] = "halt_on_error=1:exitcode=%d:%s" % (SANITIZER_EXIT, env.get("UBSAN_OPTIONS", ""))

    lines = []
    if os.path.isdir(options.regressions):
        for name in sorted(os.listdir(options.regressions)):
            with open(os.path.join(options.regressions, name)) as f:
                lines.append(("regression " + name, json.load(f)))
    rng = random.Random(options.seed)
    findings = []
    runs = 0
    end = time.monotonic() + options.seconds
    while lines or time.monotonic() < end:
        label, args = lines.pop(0) if lines else ("run %d" % runs, draw(rng))
        fault = run_one(options.kivwrap, options.kivdump, work, args, env)
        runs += 1
        if fault:
            findings.append(args)
            print("FINDING (%s): kivwrap %s\n  %s" % (label, " ".join(args), fault.replace("\n", "\n  ")))
            with open(os.path.join(work, "finding-%d.txt" % len(findings)), "w") as f:
                json.dump(args, f)
                f.write("\n")
        if digest(inputs) != before:
            print("FINDING (%s): an input changed: kivwrap %s" % (label, " ".join(args)))
            return 1
    shutil.rmtree(os.path.join(work, "run"), ignore_errors=True)
    print("kivwrap_cmdline: %d command lines in %.0fs, %d findings" % (runs, options.seconds, len(findings)))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
