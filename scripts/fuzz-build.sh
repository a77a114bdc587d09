#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) in their own build folder and makes
# their seeds there. Prints the build folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${KIV_FUZZ_BUILD_DIR:-$top/build-fuzz}"
jobs="${KIV_JOBS:-$(nproc)}"
echo "== Building the fuzz targets in $build" >&2
cmake -S "$top/fuzz" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$build" -j"$jobs" >&2
echo "== Making the seeds in $build/seeds" >&2
"$top/scripts/fuzz-seeds.sh" "$build/seeds" "$build" >&2
echo "$build"
