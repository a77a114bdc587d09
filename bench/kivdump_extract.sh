#!/bin/sh
# Throughput of kivdump's essence extraction and file checksums on large files, against cat,
# ffmpeg's stream copy and md5sum. Run by hand: bench/kivdump_extract.sh <kivdump> [dir]
# The files (about 1 GiB each) are made in the directory (default: a new temporary one).
set -e
KIVDUMP=${1:?usage: $0 <kivdump> [dir]}
DIR=${2:-$(mktemp -d)}
cd "$DIR"

seconds() {
  # earlier runs' dirty pages would otherwise be written back during this one
  sync
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

# A frame-wrapped OP-1A file of constant-size DNxHD frames (about 1 GiB) and a clip-wrapped PCM file.
[ -f video.mxf ] || ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=1920x1080:rate=25 -t 48 \
  -c:v dnxhd -b:v 185M -pix_fmt yuv422p -f mxf video.mxf
[ -f pcm.mxf ] || ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=sample_rate=48000" -t 7500 \
  -c:a pcm_s24le -f mxf_opatom pcm.mxf

for f in video.mxf pcm.mxf; do
  cat "$f" > /dev/null
  t_cat=$(seconds sh -c "cat $f > /dev/null")
  if [ "$f" = video.mxf ]; then
    t_ffmpeg=$(seconds ffmpeg -y -i "$f" -map 0:v:0 -c copy -f rawvideo ffmpeg.raw)
  else
    t_ffmpeg=$(seconds ffmpeg -y -i "$f" -c copy -f s24le ffmpeg.raw)
  fi
  rm -f ffmpeg.raw
  # Both write their output into the directory.
  t_dump=$(seconds "$KIVDUMP" -p out "$f")
  rm -f out_*
  echo "$f: $(stat -c %s "$f") bytes; cat ${t_cat}s, ffmpeg ${t_ffmpeg}s, kivdump -p ${t_dump}s," \
    "ffmpeg/kivdump $(echo "scale=2; $t_ffmpeg / $t_dump" | bc)"
done

t_md5sum=$(seconds md5sum video.mxf)
t_chksum=$(seconds "$KIVDUMP" --file-chksum-only md5 video.mxf)
echo "md5: md5sum ${t_md5sum}s, kivdump --file-chksum-only ${t_chksum}s," \
  "ratio $(echo "scale=2; $t_chksum / $t_md5sum" | bc)"
