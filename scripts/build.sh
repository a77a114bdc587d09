#!/usr/bin/env bash
# Builds the library, the programs and the benchmarks, then runs the sample job.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="${KIV_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)"
"$top/scripts/sample.sh" "$build"
