#!/usr/bin/env bash
# Measures kivdump's reading against its peers on the same bytes: about KIV_BENCH_SIZE_MB
# (default 1024) MB of OP-1A (DNxHD 185 1080p25, a short ffmpeg clip repeated with cat, and a
# stereo 24-bit WAVE of the same duration, wrapped by kivwrap). Each of KIV_BENCH_RUNS (default 7)
# rounds runs, one after the other: cp of the file; ffmpeg's demux of it to raw (the bytes that
# `kivdump -p` writes); `kivdump -p`, indexed and walked ("--disable-indexing-file"); md5sum of the
# file; `kivdump -i --track-chksum md5` and `--file-chksum-only md5`; and `kivdump -p` of an
# ffmpeg OP-Atom clip of intra MPEG-2 (edit units of varying size, about a quarter of the size),
# indexed and from a pipe, which spools the clip to read its index first, with `cat | cat` of that
# clip: the pipe alone, at whose speed the spool fills, so that the piped read takes at least the
# indexed read and that. The report gives the medians of the per-round ratios of wall time, and the
# maximum RSS of `kivdump -p` on an eighth of the file and on all of it (memory must not grow with
# the clip's length).
# Usage: bench/kivdump_extract.sh <build dir>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:?usage: kivdump_extract.sh <build dir>}" && pwd)
kivwrap="$build/apps/kivwrap/kivwrap"
kivdump="$build/apps/kivdump/kivdump"
work="${KIV_BENCH_DIR:-$build/bench/kivdump_extract}"
size_mb="${KIV_BENCH_SIZE_MB:-1024}"
runs="${KIV_BENCH_RUNS:-7}"
mkdir -p "$work"
cd "$work"

# The inputs: 50 frames of DNxHD repeated to the size with a WAVE as long as the frames, wrapped.
ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 50 -c:v dnxhd -b:v 185M \
  -pix_fmt yuv422p -f dnxhd clip.dnxhd
clip_bytes=$(stat -c %s clip.dnxhd)
repeats=$(( (size_mb * 1024 * 1024 + clip_bytes - 1) / clip_bytes ))
make_input() {  # <name> <repeats>
  : > "$1.dnxhd"
  for _ in $(seq "$2"); do cat clip.dnxhd >> "$1.dnxhd"; done
  ffmpeg -nostdin -v error -y -f lavfi -i anoisesrc=sample_rate=48000 -ac 2 -t "$(( $2 * 2 ))" \
    -c:a pcm_s24le "$1.wav"
  "$kivwrap" -o "$1.mxf" --vc3 "$1.dnxhd" --wave "$1.wav" > /dev/null
  rm -f "$1.dnxhd" "$1.wav"
}
make_input full "$repeats"
make_input eighth "$(( (repeats + 7) / 8 ))"
# about 200 kB a frame
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v "$(( size_mb * 5 / 4 ))" \
  -c:v mpeg2video -pix_fmt yuv422p -g 1 -qscale:v 1 -qmin 1 -intra_vlc 1 -f mxf_opatom vbe.mxf

# The wall seconds of a command, whose output streams go away, read in nanoseconds: time's own
# figure has 10 ms steps, coarse for the VBE clip's runs of a fifth of a second.
measure() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", (e - s) / 1e9 }'
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

cat full.mxf vbe.mxf > /dev/null  # into the page cache before the first round
: > rounds.txt
for round in $(seq "$runs"); do
  cp_s=$(measure cp full.mxf copy.mxf)
  rm -f copy.mxf
  ff_s=$(measure ffmpeg -nostdin -y -i full.mxf -map 0:v -c copy -f rawvideo v.raw -map 0:a:0 -c copy -f s24le \
    a0.raw -map 0:a:1 -c copy -f s24le a1.raw)
  rm -f v.raw a0.raw a1.raw
  p_s=$(measure "$kivdump" -p out full.mxf)
  rm -f out_*
  walk_s=$(measure "$kivdump" --disable-indexing-file -p out full.mxf)
  rm -f out_*
  md5_s=$(measure md5sum full.mxf)
  track_s=$(measure "$kivdump" -i --track-chksum md5 full.mxf)
  file_s=$(measure "$kivdump" --file-chksum-only md5 full.mxf)
  vbe_s=$(measure "$kivdump" -p vbe vbe.mxf)
  rm -f vbe_*
  piped_s=$(measure sh -c "cat vbe.mxf | '$kivdump' -p vbe -")
  rm -f vbe_*
  pipe_s=$(measure sh -c "cat vbe.mxf | cat > /dev/null")
  echo "$round cp $cp_s ffmpeg $ff_s p $p_s walked $walk_s md5sum $md5_s track_md5 $track_s file_md5 $file_s" \
    "vbe $vbe_s piped_vbe $piped_s pipe $pipe_s" >> rounds.txt
  echo "round $round, wall s: cp $cp_s, ffmpeg demux $ff_s, kivdump -p $p_s, walked -p $walk_s, md5sum $md5_s," \
    "--track-chksum md5 $track_s, --file-chksum-only md5 $file_s, VBE clip -p $vbe_s, piped $piped_s," \
    "cat | cat $pipe_s"
done

ratio() {  # <column a> <column b>: the median over the rounds of a / b
  awk -v a="$1" -v b="$2" '{ print ($b > 0 ? $a / $b : 0) }' rounds.txt | median
}
# columns: 1 round, 3 cp, 5 ffmpeg, 7 -p, 9 walked -p, 11 md5sum, 13 track MD5s, 15 file MD5, 17 VBE
# clip -p, 19 piped VBE clip -p, 21 the VBE clip through cat | cat
echo "input: $(( $(stat -c %s full.mxf) / 1048576 )) MB OP-1A, $runs rounds; medians of per-round ratios"
echo "kivdump -p / ffmpeg demux:         $(ratio 7 5)"
echo "kivdump -p / cp:                   $(ratio 7 3)"
echo "walked -p / indexed -p:            $(ratio 9 7)"
echo "--track-chksum md5 / md5sum:       $(ratio 13 11)"
echo "--file-chksum-only md5 / md5sum:   $(ratio 15 11)"
echo "piped VBE clip -p / indexed:       $(ratio 19 17)"
echo "cat | cat of the VBE clip / indexed: $(ratio 21 17)"
echo "median seconds: cp $(awk '{print $3}' rounds.txt | median), ffmpeg $(awk '{print $5}' rounds.txt | median)," \
  "-p $(awk '{print $7}' rounds.txt | median), walked $(awk '{print $9}' rounds.txt | median)," \
  "md5sum $(awk '{print $11}' rounds.txt | median), track md5 $(awk '{print $13}' rounds.txt | median)"

/usr/bin/time -f "%M" -o rss.txt "$kivdump" -p out eighth.mxf > /dev/null 2>&1
rss_eighth=$(cat rss.txt)
/usr/bin/time -f "%M" -o rss.txt "$kivdump" -p out full.mxf > /dev/null 2>&1
rss_full=$(cat rss.txt)
rm -f out_*
echo "kivdump -p max RSS: ${rss_eighth} kB at 1x, ${rss_full} kB at 8x"

. "$here/bounds.sh"
check_rss_flat "kivdump -p" "$rss_eighth" "$rss_full"
