#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what .clang-format gives.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror
