#!/usr/bin/env bash
# Fuzzes one target by hand for the given time: scripts/fuzz.sh TARGET SECONDS (TARGET as
# core_walk_fuzz, or without the suffix). The corpus grows under build-fuzz/corpus/TARGET; an
# input that finds a fault is left under build-fuzz/artifacts/TARGET/, to be kept (small) as
# fuzz/regressions/TARGET/<what it found>.
set -euo pipefail
target="${1:?usage: fuzz.sh TARGET SECONDS}"
seconds="${2:?usage: fuzz.sh TARGET SECONDS}"
target="${target%_fuzz}_fuzz"
top=$(cd "$(dirname "$0")/.." && pwd)
build=$("$top/scripts/fuzz-build.sh")
[ -x "$build/$target" ] || { echo "no fuzz target $target" >&2; exit 1; }
mkdir -p "$build/corpus/$target" "$build/artifacts/$target" "$top/fuzz/regressions/$target"
cp -n "$build/seeds/$target"/* "$build/corpus/$target/"
options=()
[ ! -f "$build/seeds/$target.options" ] || read -r -a options < "$build/seeds/$target.options"
exec "$build/$target" "${options[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/$target/" \
  "$build/corpus/$target" "$top/fuzz/regressions/$target"
