#!/usr/bin/env bash
# Runs the main job on a small sample that this script makes itself.
set -euo pipefail
build="${1:?usage: sample.sh <build dir>}"
work="$build/sample"
mkdir -p "$work"
if [ ! -x "$build/apps/kivwrap/kivwrap" ]; then
  echo "kivwrap is not built yet: the library and its tests are what this tree holds so far."
  exit 0
fi
