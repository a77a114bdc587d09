#!/usr/bin/env bash
# Measures kivwrap's jobs that carry sound against copying the same input bytes with cp, in
# paired rounds (cp, then kivwrap, KIV_BENCH_RUNS rounds, default 5; the report gives the median
# of the per-round ratios of wall time):
#   op1a-audio:  KIV_BENCH_AUDIO_SECONDS (default 300) of 8-channel 24-bit 48 kHz WAVE, OP-1A with
#                8 mono tracks;
#   avid-audio:  the same into Avid OP-Atom (8 track files);
#   d10:         KIV_BENCH_SECONDS (default 30) of IMX 50 with the 8 channels (AES3);
#   rdd9:        422P@HL 50 Mbit/s 1080i long GOP with 8 mono tracks;
#   avid-video:  DNxHD 120 1080p25 with 8 mono track files;
#   op1a-dnxhd:  KIV_BENCH_DNXHD_SECONDS (default 60, about 0.9 GB) of DNxHD 120 with a stereo
#                24-bit WAVE, OP-1A.
# Then kivwrap's maximum RSS for each job at 1 and at 4 times the length (the longer inputs are
# the short ones repeated), which must not grow with the clip. The outputs are written beside the
# inputs, in KIV_BENCH_DIR (default <build dir>/bench/kivwrap_sound).
# Usage: bench/kivwrap_sound.sh <build dir>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:?usage: kivwrap_sound.sh <build dir>}" && pwd)
kivwrap="$build/apps/kivwrap/kivwrap"
work="${KIV_BENCH_DIR:-$build/bench/kivwrap_sound}"
runs="${KIV_BENCH_RUNS:-5}"
audio_seconds="${KIV_BENCH_AUDIO_SECONDS:-300}"
seconds="${KIV_BENCH_SECONDS:-30}"
dnxhd_seconds="${KIV_BENCH_DNXHD_SECONDS:-60}"
mkdir -p "$work"
cd "$work"

. "$here/clip_inputs.sh"
. "$here/bounds.sh"
# <output> <input> <times>: the input repeated; its frames are independent or its GOPs closed
repeat() {
  : > "$1"
  for _ in $(seq "$3"); do cat "$2" >> "$1"; done
}
make_wave audio8_long.wav "$audio_seconds" 8
make_wave audio8_long_x4.wav "$(( audio_seconds * 4 ))" 8
make_wave audio8.wav "$seconds" 8
make_wave audio8_x4.wav "$(( seconds * 4 ))" 8
make_wave audio2.wav "$dnxhd_seconds" 2
make_wave audio2_x4.wav "$(( dnxhd_seconds * 4 ))" 2
make_imx50 imx50.m2v "$seconds"
make_hd422 hd422.m2v "$seconds"
make_dnxhd video.dnxhd "$seconds"
repeat imx50_x4.m2v imx50.m2v 4
repeat hd422_x4.m2v hd422.m2v 4
repeat video_x4.dnxhd video.dnxhd 4
repeat video_long.dnxhd video.dnxhd "$(( (dnxhd_seconds + seconds - 1) / seconds ))"
repeat video_long_x4.dnxhd video_long.dnxhd 4

# The jobs: name, the input files (what cp copies), then kivwrap's arguments; X4 in a name is
# replaced by _x4 for the long inputs.
jobs=(
  "op1a-audio|audio8_longX4.wav|-o out.mxf --wave audio8_longX4.wav"
  "avid-audio|audio8_longX4.wav|-t avid -o out --wave audio8_longX4.wav"
  "d10|imx50X4.m2v audio8X4.wav|-t d10 -o out.mxf --track-map singlemca --d10 imx50X4.m2v --wave audio8X4.wav"
  "rdd9|hd422X4.m2v audio8X4.wav|-t rdd9 -o out.mxf --mpeg2lg hd422X4.m2v --wave audio8X4.wav"
  "avid-video|videoX4.dnxhd audio8X4.wav|-t avid -o out --vc3 videoX4.dnxhd --wave audio8X4.wav"
  "op1a-dnxhd|video_longX4.dnxhd audio2X4.wav|-o out.mxf --vc3 video_longX4.dnxhd --wave audio2X4.wav"
)
field() { local IFS='|'; read -r -a parts <<< "$1"; echo "${parts[$2]//X4/$3}"; }

# "<wall> <max RSS kB>" of a command, whose output goes away. The wall time is read in
# nanoseconds: time's own figure has 10 ms steps, an eighth of copying a 30-second clip.
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o time.txt "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
  end=$(date +%s%N)
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", (e - s) / 1e9 }') $(cat time.txt)"
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
clean() { rm -rf copy out.mxf out_*.mxf; }

: > rounds.txt
for job in "${jobs[@]}"; do
  name=$(field "$job" 0 "")
  inputs=$(field "$job" 1 "")
  args=$(field "$job" 2 "")
  # shellcheck disable=SC2086
  cat $inputs > /dev/null  # into the page cache
  for round in $(seq "$runs"); do
    clean && mkdir copy && sync
    # shellcheck disable=SC2086
    read -r cp_wall _ <<< "$(measure cp $inputs copy/)"
    clean && sync
    # shellcheck disable=SC2086
    read -r kw_wall _ <<< "$(measure "$kivwrap" $args)"
    echo "$name $round $cp_wall $kw_wall" >> rounds.txt
  done
  clean
done

echo "input seconds: audio-only $audio_seconds, with video $seconds, DNxHD + stereo $dnxhd_seconds; $runs rounds"
printf "%-11s %9s %9s %9s %10s %10s\n" job "cp s" "kivwrap s" "kw / cp" "RSS 1x kB" "RSS 4x kB"
for job in "${jobs[@]}"; do
  name=$(field "$job" 0 "")
  cp_s=$(awk -v n="$name" '$1 == n { print $3 }' rounds.txt | median)
  kw_s=$(awk -v n="$name" '$1 == n { print $4 }' rounds.txt | median)
  ratio=$(awk -v n="$name" '$1 == n { print ($3 > 0 ? $4 / $3 : 0) }' rounds.txt | median)
  # shellcheck disable=SC2046
  read -r _ rss_1 <<< "$(measure "$kivwrap" $(field "$job" 2 ""))"
  # shellcheck disable=SC2046
  read -r _ rss_4 <<< "$(measure "$kivwrap" $(field "$job" 2 "_x4"))"
  clean
  printf "%-11s %9.3f %9.3f %9.2f %10d %10d\n" "$name" "$cp_s" "$kw_s" "$ratio" "$rss_1" "$rss_4"
  check_rss_flat "$name" "$rss_1" "$rss_4"
done
