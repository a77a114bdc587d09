#!/usr/bin/env bash
# Times writing an RDD 9 file of a long 422P@HL 50 Mbit/s 1080i stream and eight mono 24-bit PCM
# tracks (the rdd9_file_bench program) against cp of the stream and an ffmpeg copy of the same
# essence into MXF, and prints the ratios. Everything is made and removed in a scratch directory.
# Usage: rdd9_measure.sh <build dir> [seconds, default 120]
set -euo pipefail
build="${1:?usage: rdd9_measure.sh <build dir> [seconds]}"
seconds="${2:-120}"
bench="$build/bench/rdd9_file_bench"
[ -x "$bench" ] || { echo "$bench is not built (Google Benchmark is needed)"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25" -t "$seconds" -c:v mpeg2video -pix_fmt yuv422p \
  -flags +ildct+ilme+cgop -top 1 -g 12 -bf 2 -sc_threshold 1000000000 -b:v 50M -minrate 50M -maxrate 50M \
  -bufsize 17825792 -threads 4 -f mpeg2video "$work/in.m2v"
audio_inputs=()
maps=(-map 0:v)
for i in 1 2 3 4 5 6 7 8; do
  ffmpeg -v error -y -f lavfi -i "sine=frequency=$((i * 100)):sample_rate=48000" -t "$seconds" -c:a pcm_s24le \
    "$work/a$i.wav"
  audio_inputs+=(-i "$work/a$i.wav")
  maps+=(-map "$i:a")
done
sync

now() { date +%s.%N; }
t0=$(now); cp "$work/in.m2v" "$work/copy.m2v"; sync; t1=$(now)
ffmpeg -v error -y -i "$work/in.m2v" "${audio_inputs[@]}" "${maps[@]}" -c copy -f mxf "$work/ffmpeg.mxf"; sync
t2=$(now)
KIV_BENCH_INPUT="$work/in.m2v" KIV_BENCH_OUTPUT="$work/rdd9.mxf" "$bench" --benchmark_format=console >/dev/null 2>&1
sync; t3=$(now)

awk -v cp="$(echo "$t1 - $t0" | bc)" -v ff="$(echo "$t2 - $t1" | bc)" -v kiv="$(echo "$t3 - $t2" | bc)" \
  -v size="$(stat -c %s "$work/in.m2v")" 'BEGIN {
    printf "stream %.0f MB; cp %.2f s, ffmpeg -c copy -f mxf %.2f s, rdd9 writer %.2f s\n", size / 1e6, cp, ff, kiv
    printf "rdd9 writer / cp = %.2f, rdd9 writer / ffmpeg = %.2f\n", kiv / cp, kiv / ff
  }'
