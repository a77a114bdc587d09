#!/usr/bin/env bash
# Runs the main job on a small sample that this script makes itself: three seconds of
# 1920x1080 25p MPEG-2 long GOP (MP@HL) and a 48 kHz stereo 24-bit WAVE, wrapped by kivwrap into
# an OP-1A file, which ffprobe and mediainfo then report on; kivdump then reports the MD5 of each
# track's essence, which must equal the MD5 of what went in.
set -euo pipefail
build=$(cd "${1:?usage: sample.sh <build dir>}" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
kivwrap="$build/apps/kivwrap/kivwrap"
kivdump="$build/apps/kivdump/kivdump"
work="$build/sample"
mkdir -p "$work"
for tool in ffmpeg ffprobe mediainfo; do
  command -v "$tool" >/dev/null || "$top/scripts/install-deps.sh"
done

cd "$work"
ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=1920x1080:rate=25 -t 3 \
  -c:v mpeg2video -profile:v main -level:v high -pix_fmt yuv420p -b:v 25M -g 12 -bf 2 -f mpeg2video video.m2v
ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=48000 \
  -f lavfi -i sine=frequency=1000:sample_rate=48000 -filter_complex amerge -t 3 -c:a pcm_s24le audio.wav

echo "\$ kivwrap -o sample.mxf -y 10:00:00:00 --mpeg2lg video.m2v --wave audio.wav"
"$kivwrap" -o sample.mxf -y 10:00:00:00 --mpeg2lg video.m2v --wave audio.wav

echo "\$ ffprobe sample.mxf"
ffprobe -hide_banner sample.mxf 2>&1 | grep -E '^Input|^  Duration|^ *timecode|Stream #'
echo "\$ mediainfo sample.mxf"
{
  mediainfo --Inform="General;General: %Format% %Format_Profile%, %Duration/String3%" sample.mxf
  mediainfo --Inform="Video;Video: %Format% %Format_Profile%, %Width%x%Height%, %FrameRate% fps\n" sample.mxf
  mediainfo --Inform="Audio;Audio: %Format%, %Channels% channel, %SamplingRate% Hz, %BitDepth% bits\n" sample.mxf
  mediainfo --Inform="Other;Time code: %TimeCode_FirstFrame%\n" sample.mxf
} | sed '/^$/d' | awk '/^Audio/ || !seen[$0]++'

echo "\$ kivdump -i --track-chksum md5 sample.mxf"
"$kivdump" -i --track-chksum md5 sample.mxf > report.txt
grep -E '^    Track #|^      (essence_type|checksum) ' report.txt
# The inputs' essence: the video stream as it is, and each WAVE channel as a mono track.
expected=("$(md5sum < video.m2v | cut -d' ' -f1)")
for channel in 0 1; do
  expected+=("$(ffmpeg -nostdin -v error -i audio.wav -af "channelmap=map=$channel:mono" -c:a pcm_s24le -f s24le - |
    md5sum | cut -d' ' -f1)")
done
mapfile -t reported < <(sed -n "s/^      checksum *: \([0-9a-f]*\) (type='MD5')$/\1/p" report.txt)
if [ "${reported[*]}" != "${expected[*]}" ]; then
  echo "Track MD5s (${reported[*]}) differ from the inputs' essence (${expected[*]})" >&2
  exit 1
fi
echo "Every track MD5 equals the MD5 of the input essence it came from."
echo "The sample is in $work"
