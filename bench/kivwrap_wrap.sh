#!/usr/bin/env bash
# Measures the main job against copying the same bytes and against ffmpeg's own MXF muxer:
# about KIV_BENCH_SIZE_MB (default 2048) MB of DNxHD 1080p25 (a short ffmpeg clip repeated with
# cat; its frames are independent) with a stereo 24-bit WAVE of the same duration, wrapped into
# OP-1A by kivwrap, copied by cp, and wrapped by `ffmpeg -c copy -f mxf`. Each of
# KIV_BENCH_RUNS (default 5) rounds runs the three one after the other; the report gives the
# medians of the per-round ratios of wall and CPU time, and kivwrap's maximum RSS on an eighth
# of the input and on all of it (memory must not grow with the clip's length).
# Usage: bench/kivwrap_wrap.sh <build dir>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:?usage: kivwrap_wrap.sh <build dir>}" && pwd)
kivwrap="$build/apps/kivwrap/kivwrap"
work="${KIV_BENCH_DIR:-$build/bench/kivwrap_wrap}"
size_mb="${KIV_BENCH_SIZE_MB:-2048}"
runs="${KIV_BENCH_RUNS:-5}"
mkdir -p "$work"
cd "$work"

# The inputs: 50 frames of DNxHD repeated to the size, and a WAVE as long as the frames.
ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 50 -c:v dnxhd -b:v 120M \
  -pix_fmt yuv422p -f dnxhd clip.dnxhd
clip_bytes=$(stat -c %s clip.dnxhd)
repeats=$(( (size_mb * 1024 * 1024 + clip_bytes - 1) / clip_bytes ))
make_inputs() {  # <name> <repeats>
  : > "$1.dnxhd"
  for _ in $(seq "$2"); do cat clip.dnxhd >> "$1.dnxhd"; done
  ffmpeg -nostdin -v error -y -f lavfi -i anoisesrc=sample_rate=48000 -ac 2 -t "$(( $2 * 2 ))" \
    -c:a pcm_s24le "$1.wav"
}
make_inputs full "$repeats"
make_inputs eighth "$(( (repeats + 7) / 8 ))"

# "<wall> <user+sys>" of a command, whose output goes away.
measure() {
  /usr/bin/time -f "%e %U %S" -o time.txt "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
  awk '{ print $1, $2 + $3 }' time.txt
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

cat full.dnxhd full.wav > /dev/null  # into the page cache before the first round
: > rounds.txt
for round in $(seq "$runs"); do
  mkdir -p copy
  times=$(measure cp full.dnxhd full.wav copy/)
  read -r cp_wall cp_cpu <<< "$times"
  rm -rf copy
  times=$(measure "$kivwrap" -o out.mxf --vc3 full.dnxhd --wave full.wav)
  read -r kw_wall kw_cpu <<< "$times"
  rm -f out.mxf
  times=$(measure ffmpeg -nostdin -y -f dnxhd -i full.dnxhd -i full.wav -c copy -f mxf out_ff.mxf)
  read -r ff_wall ff_cpu <<< "$times"
  rm -f out_ff.mxf
  echo "$round cp $cp_wall $cp_cpu kivwrap $kw_wall $kw_cpu ffmpeg $ff_wall $ff_cpu" >> rounds.txt
  echo "round $round: cp $cp_wall s wall, $cp_cpu s cpu; kivwrap $kw_wall s wall, $kw_cpu s cpu;" \
    "ffmpeg $ff_wall s wall, $ff_cpu s cpu"
done

ratio() {  # <column a> <column b>: the median over the rounds of a / b
  awk -v a="$1" -v b="$2" '{ print ($b > 0 ? $a / $b : 0) }' rounds.txt | median
}
# columns: 1 round, 3/4 cp wall/cpu, 6/7 kivwrap wall/cpu, 9/10 ffmpeg wall/cpu
echo "input: $(( $(stat -c %s full.dnxhd) / 1048576 )) MB DNxHD + $(( $(stat -c %s full.wav) / 1048576 )) MB WAVE, $runs rounds"
echo "kivwrap wall / cp wall:     $(ratio 6 3)"
echo "kivwrap cpu  / cp cpu:      $(ratio 7 4)"
echo "ffmpeg wall  / cp wall:     $(ratio 9 3)"
echo "kivwrap wall / ffmpeg wall: $(ratio 6 9)"

/usr/bin/time -f "%M" -o rss.txt "$kivwrap" -o out.mxf --vc3 eighth.dnxhd --wave eighth.wav > /dev/null 2>&1
rss_eighth=$(cat rss.txt)
/usr/bin/time -f "%M" -o rss.txt "$kivwrap" -o out.mxf --vc3 full.dnxhd --wave full.wav > /dev/null 2>&1
rss_full=$(cat rss.txt)
rm -f out.mxf
echo "kivwrap max RSS: ${rss_eighth} kB at 1x, ${rss_full} kB at 8x"

. "$here/bounds.sh"
check_rss_flat "kivwrap" "$rss_eighth" "$rss_full"
