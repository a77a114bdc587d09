#!/usr/bin/env bash
# Measures kivwrap's D-10, RDD 9 and Avid clips against copying the same bytes with cp and
# against ffmpeg writing the same essence (the picture with -c copy; the sound split into mono
# tracks where the form asks for them):
#   d10:  IMX 50 (25 Hz) with eight channels of 24-bit PCM, against "-f mxf_d10";
#   rdd9: 422P@HL 50 Mbit/s 1080i long GOP with eight mono 24-bit PCM tracks, against "-f mxf";
#   avid: DNxHD 120 1080p25 with eight mono 24-bit PCM tracks, against "-f mxf_opatom" per track.
# KIV_BENCH_SECONDS (default 60) is the essence length. Prints the wall seconds and the ratios.
# Usage: bench/kivwrap_clip_types.sh <build dir>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:?usage: kivwrap_clip_types.sh <build dir>}" && pwd)
kivwrap="$build/apps/kivwrap/kivwrap"
seconds="${KIV_BENCH_SECONDS:-60}"
work=$(mktemp -d "${TMPDIR:-/tmp}/kivwrap_clip_types.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

. "$here/clip_inputs.sh"
make_imx50 imx50.m2v "$seconds"
make_hd422 hd422.m2v "$seconds"
make_dnxhd video.dnxhd "$seconds"
make_wave audio8.wav "$seconds" 8
sync

# The wall seconds of a command, whose output goes away.
measure() {
  /usr/bin/time -f "%e" -o time.txt "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
  cat time.txt
}
report() {  # <name> <cp> <kivwrap> <ffmpeg> <ffmpeg form>
  awk -v name="$1" -v cp="$2" -v kw="$3" -v ff="$4" -v form="$5" 'BEGIN {
    printf "%-5s cp %6.2f s, kivwrap %6.2f s, ffmpeg %s %6.2f s; kivwrap / cp %.2f, kivwrap / ffmpeg %.2f\n",
      name, cp, kw, form, ff, (cp > 0 ? kw / cp : 0), (ff > 0 ? kw / ff : 0)
  }'
}
cat ./*.m2v video.dnxhd audio8.wav > /dev/null  # into the page cache

rm -rf copy && mkdir copy
cp_s=$(measure cp imx50.m2v audio8.wav copy/)
kw_s=$(measure "$kivwrap" -t d10 -o out.mxf --track-map singlemca --d10 imx50.m2v --wave audio8.wav)
ff_s=$(measure ffmpeg -nostdin -y -i imx50.m2v -i audio8.wav -c copy -f mxf_d10 out_ff.mxf)
report d10 "$cp_s" "$kw_s" "$ff_s" "-f mxf_d10"

rm -rf copy out.mxf out_ff.mxf && mkdir copy
cp_s=$(measure cp hd422.m2v audio8.wav copy/)
kw_s=$(measure "$kivwrap" -t rdd9 -o out.mxf --mpeg2lg hd422.m2v --wave audio8.wav)
ff_s=$(measure ffmpeg -nostdin -y -i hd422.m2v -i audio8.wav -map 0:v -c:v copy \
  -filter_complex "[1:a]channelsplit=channel_layout=7.1[a0][a1][a2][a3][a4][a5][a6][a7]" \
  -map "[a0]" -map "[a1]" -map "[a2]" -map "[a3]" -map "[a4]" -map "[a5]" -map "[a6]" -map "[a7]" \
  -c:a pcm_s24le -f mxf out_ff.mxf)
report rdd9 "$cp_s" "$kw_s" "$ff_s" "-f mxf"

rm -rf copy out.mxf out_ff.mxf && mkdir copy
cp_s=$(measure cp video.dnxhd audio8.wav copy/)
kw_s=$(measure "$kivwrap" -t avid -o clip --vc3 video.dnxhd --wave audio8.wav)
# OP-Atom holds one track per file: one ffmpeg run per file, the sound split out of the WAVE
ff_s=$(measure bash -c 'ffmpeg -nostdin -y -i video.dnxhd -c copy -f mxf_opatom ff_v1.mxf &&
  for i in 0 1 2 3 4 5 6 7; do
    ffmpeg -nostdin -y -i audio8.wav -af "pan=mono|c0=c$i" -c:a pcm_s24le -f mxf_opatom "ff_a$((i + 1)).mxf" || exit 1
  done')
report avid "$cp_s" "$kw_s" "$ff_s" "-f mxf_opatom"
