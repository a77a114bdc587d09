#!/usr/bin/env bash
# Times writing a D-10 50 file with eight 24-bit sound channels against copying the same essence
# with cp and wrapping it with ffmpeg's D-10 muxer; prints the best of three runs of each and the
# ratios. The D-10 writer is timed through kivwrap "-t d10" when the built kivwrap writes D-10,
# and through the writer benchmark (bench/d10_file_bench, synthetic essence) in any case.
# Usage: bench-d10.sh <build dir> [seconds of essence, default 60]
set -euo pipefail
build="${1:?usage: bench-d10.sh <build dir> [seconds]}"
seconds="${2:-60}"
work="$(mktemp -d "${TMPDIR:-/tmp}/bench-d10.XXXXXX")"
trap 'rm -rf "$work"' EXIT

ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=size=720x608:rate=25" -frames:v $((seconds * 25)) \
  -c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 50M -minrate 50M -maxrate 50M -bufsize 2000000 \
  -rc_init_occupancy 2000000 -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 -dc 10 -ps 1 \
  -flags +ildct+low_delay -top 1 -f mpeg2video "$work/in.m2v"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
  -ac 8 -c:a pcm_s24le "$work/in.wav"

# best of three wall-clock seconds of a command
best() {
  local best_time=""
  for _ in 1 2 3; do
    local start end took
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc)
    if [ -z "$best_time" ] || [ "$(echo "$took < $best_time" | bc)" = 1 ]; then best_time=$took; fi
  done
  echo "$best_time"
}

copy() { cat "$work/in.m2v" "$work/in.wav" > "$work/copy.out"; }
muxer() { ffmpeg -hide_banner -loglevel error -y -i "$work/in.m2v" -i "$work/in.wav" -c copy -f mxf_d10 "$work/ff.mxf"; }
writer() { KIV_BENCH_SECONDS="$seconds" KIV_BENCH_OUTPUT="$work/bench.mxf" "$build/bench/d10_file_bench"; }
wrap() { "$build/apps/kivwrap/kivwrap" -t d10 -o "$work/kiv.mxf" --d10_50 "$work/in.m2v" --wave "$work/in.wav"; }

cp_time=$(best copy)
ffmpeg_time=$(best muxer)
echo "essence: $seconds s of D-10 50 with 8 channels of 24-bit PCM"
echo "cp:                 $cp_time s"
echo "ffmpeg -f mxf_d10:  $ffmpeg_time s"
if [ -x "$build/bench/d10_file_bench" ]; then
  writer_time=$(best writer)
  echo "D-10 writer bench:  $writer_time s  ($(echo "scale=2; $writer_time / $cp_time" | bc) x cp," \
    "$(echo "scale=2; $writer_time / $ffmpeg_time" | bc) x ffmpeg)"
fi
if [ -x "$build/apps/kivwrap/kivwrap" ] && wrap > /dev/null 2>&1; then
  wrap_time=$(best wrap)
  echo "kivwrap -t d10:     $wrap_time s  ($(echo "scale=2; $wrap_time / $cp_time" | bc) x cp," \
    "$(echo "scale=2; $wrap_time / $ffmpeg_time" | bc) x ffmpeg)"
else
  echo "kivwrap -t d10:     not available in this build"
fi
