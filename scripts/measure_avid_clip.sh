#!/bin/sh
# Writing an Avid clip of DNxHD 1080p25 and eight mono PCM tracks: the toolkit (through the clip
# writer facade, bench/avid_clip_bench) against copying the same essence with cp and against
# ffmpeg writing one OP-Atom file per track with -c copy. Prints the seconds of each and the
# ratios. Usage: measure_avid_clip.sh BUILD_DIR [SECONDS] (default 30 seconds of essence).
set -e
build=${1:?usage: measure_avid_clip.sh BUILD_DIR [SECONDS]}
seconds=${2:-30}
bench="$build/bench/avid_clip_bench"
[ -x "$bench" ] || { echo "no $bench (build the benchmarks first)" >&2; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/avid_measure.XXXXXX")
trap 'rm -rf "$dir"' EXIT

ffmpeg -v error -y -f lavfi -i "testsrc=size=1920x1080:rate=25" -t "$seconds" -c:v dnxhd -b:v 120M \
  -pix_fmt yuv422p -f dnxhd "$dir/in.dnxhd"
ffmpeg -v error -y -f lavfi -i "sine=frequency=1000:sample_rate=48000" -t "$seconds" -c:a pcm_s16le \
  -f s16le "$dir/in.pcm"
sync

now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }

mkdir "$dir/cp"
start=$(now)
cp "$dir/in.dnxhd" "$dir/cp/v1"
for i in 1 2 3 4 5 6 7 8; do cp "$dir/in.pcm" "$dir/cp/a$i"; done
sync
cp_seconds=$(elapsed "$start" "$(now)")

mkdir "$dir/ffmpeg"
start=$(now)
ffmpeg -v error -y -f dnxhd -framerate 25 -i "$dir/in.dnxhd" -c copy -f mxf_opatom "$dir/ffmpeg/v1.mxf"
for i in 1 2 3 4 5 6 7 8; do
  ffmpeg -v error -y -f s16le -ar 48000 -ac 1 -i "$dir/in.pcm" -c copy -f mxf_opatom "$dir/ffmpeg/a$i.mxf"
done
sync
ffmpeg_seconds=$(elapsed "$start" "$(now)")

mkdir "$dir/kiv"
start=$(now)
KIV_BENCH_DNXHD="$dir/in.dnxhd" KIV_BENCH_PCM="$dir/in.pcm" KIV_BENCH_OUTPUT="$dir/kiv/clip" \
  "$bench" --benchmark_min_time=0.01 > "$dir/bench.txt" 2>&1
sync
kiv_seconds=$(elapsed "$start" "$(now)")

echo "essence: $seconds s of DNxHD 120 1080p25 and 8 mono 16-bit PCM tracks"
echo "cp: $cp_seconds s"
echo "ffmpeg -c copy -f mxf_opatom, one run per track: $ffmpeg_seconds s"
echo "toolkit (reading the inputs included): $kiv_seconds s"
echo "toolkit / cp: $(echo "scale=2; $kiv_seconds / $cp_seconds" | bc)"
echo "toolkit / ffmpeg: $(echo "scale=2; $kiv_seconds / $ffmpeg_seconds" | bc)"
