#!/usr/bin/env bash
# Builds the library, the programs and the benchmarks, then runs the sample job. KIV_BUILD_DIR
# names the build folder (default build/), KIV_JOBS bounds the parallel jobs (default: every
# processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="${KIV_BUILD_DIR:-$top/build}"
jobs="${KIV_JOBS:-$(nproc)}"
# The same build type as the test command's, so that neither rebuilds what the other built.
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs"
"$top/scripts/sample.sh" "$build"
