#!/usr/bin/env bash
# Measures that wrapping a parsed stream takes time and memory linear in the clip's length: 720p
# MPEG-2 long GOP at 1 Mbit/s (about 5 KB a frame) and AVC at 500 kbit/s, 2 and 8 minutes of each
# made by ffmpeg, wrapped into OP-1A by kivwrap and by `ffmpeg -c copy -f mxf`. Each of
# KIV_BENCH_RUNS (default 5) rounds runs the four wraps of a stream; the report gives, per
# stream, the median wall times, the ratio of 8 to 2 minutes (4 when linear), kivwrap's wall time
# over ffmpeg's on the 8 minutes, and kivwrap's maximum RSS on 2 and on 8 minutes.
# KIV_BENCH_SECONDS (default 120) is the shorter length; the longer is four times it. The script
# fails when kivwrap's median wall time on the longer stream is more than 12 times its median on
# the shorter (3 times linear: wall time is all there is to compare, and a loaded machine moves
# it), or its maximum RSS more than linear in the length.
# Usage: bench/kivwrap_long_clip.sh <build dir>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:?usage: kivwrap_long_clip.sh <build dir>}" && pwd)
kivwrap="$build/apps/kivwrap/kivwrap"
work="${KIV_BENCH_DIR:-$build/bench/kivwrap_long_clip}"
runs="${KIV_BENCH_RUNS:-5}"
short="${KIV_BENCH_SECONDS:-120}"
long=$(( short * 4 ))
mkdir -p "$work"
cd "$work"
. "$here/bounds.sh"

# <name> <seconds> <codec options> <format>
make_stream() {
  [ -s "$1" ] || ffmpeg -nostdin -v error -y -f lavfi -i "testsrc=size=1280x720:rate=25" -t "$2" $3 -f "$4" "$1"
}
# the streams are named by their length, so that one made at another length is never reused
for seconds in "$short" "$long"; do
  make_stream "m2v_${seconds}s.m2v" "$seconds" \
    "-c:v mpeg2video -profile:v 4 -level:v 4 -pix_fmt yuv420p -g 12 -bf 2 -b:v 1M" mpeg2video
  make_stream "avc_${seconds}s.h264" "$seconds" "-c:v libx264 -preset veryfast -pix_fmt yuv420p -b:v 500k" h264
done

# "<wall> <max RSS kB>" of a command, whose output goes away. The wall time is read in
# nanoseconds: time's own figure has 10 ms steps, too coarse for a short stream.
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o time.txt "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
  end=$(date +%s%N)
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", (e - s) / 1e9 }') $(cat time.txt)"
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# <stream stem> <kivwrap input option> <ffmpeg input format>
bench_stream() {
  cat "$1_${short}s".* "$1_${long}s".* > /dev/null  # into the page cache before the first round
  : > rounds.txt
  for round in $(seq "$runs"); do
    row="$round"
    for length in "${short}s" "${long}s"; do
      input=$(ls "$1_$length".*)
      read -r kw_wall kw_rss <<< "$(measure "$kivwrap" -o out.mxf "$2" "$input")"
      rm -f out.mxf
      read -r ff_wall _ <<< "$(measure ffmpeg -nostdin -y -f "$3" -i "$input" -c copy -f mxf out_ff.mxf)"
      rm -f out_ff.mxf
      row="$row $kw_wall $kw_rss $ff_wall"
    done
    echo "$row" >> rounds.txt
  done
  # columns: 1 round, 2/3/4 kivwrap wall, kivwrap RSS, ffmpeg wall on the short stream, 5/6/7 the
  # same on the long one
  col() { awk -v c="$1" '{ print $c }' rounds.txt | median; }
  ratio() { awk -v a="$1" -v b="$2" '{ print ($b > 0 ? $a / $b : 0) }' rounds.txt | median; }
  echo "$1 ($runs rounds): kivwrap $(col 2) s at ${short} s, $(col 5) s at ${long} s, ${long}/${short} s $(ratio 5 2);" \
    "ffmpeg $(col 4) s at ${short} s, $(col 7) s at ${long} s; kivwrap/ffmpeg at ${long} s $(ratio 5 7);" \
    "kivwrap max RSS $(col 3) kB at ${short} s, $(col 6) kB at ${long} s"
  check_at_most "$1 kivwrap median wall time on 4 times the stream, over that on the stream" \
    "$(awk -v l="$(col 5)" -v s="$(col 2)" 'BEGIN { print (s > 0 ? l / s : 0) }')" 12
  check_at_most "$1 kivwrap maximum RSS in kB on 4 times the stream" "$(col 6)" \
    "$(awk -v s="$(col 3)" 'BEGIN { print s * 4 }')"
}

bench_stream m2v "--mpeg2lg" mpegvideo
bench_stream avc "--avc" h264
