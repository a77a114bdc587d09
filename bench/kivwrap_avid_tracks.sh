#!/usr/bin/env bash
# Measures an Avid clip's set-up and completion against its track count: a file per mono track
# of one second of 16-bit raw PCM, at KIV_BENCH_TRACKS (default "50 100 200 324") tracks.
# Every file holds the material package with all the clip's tracks, so the bytes written grow
# with the square of the count; the memory and time per file should stay near constant. Prints
# the median wall seconds and peak memory of KIV_BENCH_RUNS (default 3) runs, and per track.
# Usage: bench/kivwrap_avid_tracks.sh <build dir>
set -euo pipefail
build=$(cd "${1:?usage: kivwrap_avid_tracks.sh <build dir>}" && pwd)
kivwrap="$build/apps/kivwrap/kivwrap"
runs="${KIV_BENCH_RUNS:-3}"
work=$(mktemp -d "${TMPDIR:-/tmp}/kivwrap_avid_tracks.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for tracks in ${KIV_BENCH_TRACKS:-50 100 200 324}; do
  head -c $((tracks * 2 * 48000)) /dev/zero > in.pcm
  : > runs.txt
  for ((i = 0; i < runs; i++)); do
    rm -rf out && mkdir out
    /usr/bin/time -f "%e %M" -o time.txt "$kivwrap" -t avid -o out/a --audio-chan "$tracks" --pcm in.pcm \
      > /dev/null 2>&1 || { echo "failed at $tracks tracks" >&2; exit 1; }
    cat time.txt >> runs.txt
  done
  seconds=$(cut -d' ' -f1 runs.txt | median)
  kbytes=$(cut -d' ' -f2 runs.txt | median)
  awk -v n="$tracks" -v s="$seconds" -v kb="$kbytes" 'BEGIN {
    printf "%4d tracks: %6.2f s, %7.1f MB; per track %6.2f ms, %6.0f KB\n", n, s, kb / 1024, 1000 * s / n, kb / n
  }'
done
