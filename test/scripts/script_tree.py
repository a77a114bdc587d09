"""Runs a check script of scripts/ over a small tree made for one test case."""

import os
import subprocess
import sys
import tempfile

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")


def run_on_tree(script, files):
    """Writes files ({path from the tree root: text}) to a fresh tree and runs scripts/<script>
    over it; gives the exit status and what it printed."""
    with tempfile.TemporaryDirectory() as top:
        for rel, text in files.items():
            path = os.path.join(top, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        result = subprocess.run([sys.executable, os.path.join(SCRIPTS, script), top], capture_output=True, text=True)
        return result.returncode, result.stdout
