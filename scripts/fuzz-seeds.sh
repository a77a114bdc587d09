#!/usr/bin/env bash
# Makes the seed inputs of every fuzz target under <out>/<target>/: small files of each kind made
# by ffmpeg (MXF OP-1A, D-10 and OP-Atom, WAVE, raw codec streams) and GStreamer (MXF), the files that the library
# itself writes (by the fuzz build's seed writer and its kivwrap) and the index segments found
# in them. Files beyond the fuzzers' input size are cut there when loaded; their header metadata
# comes first.
set -euo pipefail
out="${1:?usage: fuzz-seeds.sh <out dir> <fuzz build dir>}"
build=$(cd "${2:?usage: fuzz-seeds.sh <out dir> <fuzz build dir>}" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
work="$out/.made"
rm -rf "$out"
mkdir -p "$work"
for t in core_walk objects index avid_header wave essence file_source rdd6 rdd6_xml reader read_frames read_differential dm_info kivdump_report app_text_files generic_streams; do mkdir -p "$out/${t}_fuzz"; done

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
video="testsrc=size=64x48:rate=25"

# MXF
ff -f lavfi -i "$video" -f lavfi -i sine=sample_rate=48000 -t 0.12 -c:v mpeg2video -g 2 -bf 1 -c:a pcm_s16le \
  -f mxf "$work/op1a.mxf"
ff -f lavfi -i "$video" -f lavfi -i sine=sample_rate=48000 -t 0.12 -c:v libx264 -g 2 -bf 1 -c:a pcm_s16le \
  -f mxf "$work/op1a_h264.mxf"
ff -f lavfi -i "$video" -f lavfi -i sine=sample_rate=48000 -t 0.08 -c:v dnxhd -profile:v dnxhr_lb \
  -pix_fmt yuv422p -s 256x144 -c:a pcm_s24le -f mxf "$work/op1a_dnxhr.mxf"
ff -f lavfi -i testsrc=size=720x608:rate=25 -f lavfi -i sine=sample_rate=48000 -t 0.04 \
  -c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 30M -minrate 30M -maxrate 30M -bufsize 1200000 \
  -rc_init_occupancy 1200000 -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 -dc 10 -ps 1 \
  -flags +ildct+low_delay -top 1 -c:a pcm_s16le -ar 48000 -f mxf_d10 "$work/d10.mxf"
ff -f lavfi -i sine=sample_rate=48000 -t 0.08 -c:a pcm_s16le -f mxf_opatom "$work/opatom_audio.mxf"
ff -f lavfi -i testsrc=size=1280x720:rate=50 -frames:v 1 -c:v dnxhd -b:v 60M -pix_fmt yuv422p \
  -f mxf_opatom "$work/opatom_dnxhd.mxf"
ff -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=sample_rate=48000 -t 0.04 -pix_fmt yuv420p \
  -c:v dvvideo -c:a pcm_s16le -f mxf "$work/op1a_dv.mxf"
ff -f lavfi -i "$video" -t 0.08 -c:v libopenjpeg -f mxf "$work/op1a_j2k.mxf"
ff -f lavfi -i "$video" -f lavfi -i sine=sample_rate=48000 -f lavfi -i sine=frequency=600:sample_rate=48000 -t 0.08 \
  -map 0:v -map 1:a -map 2:a -c:v mpeg2video -c:a:0 pcm_s16le -c:a:1 pcm_s24le -f mxf "$work/op1a_pcm_tracks.mxf"
ff -f lavfi -i "$video" -f lavfi -i sine=sample_rate=48000 -t 0.08 -c:v mpeg2video -c:a pcm_s16le -f mxf pipe:1 \
  > "$work/op1a_pipe.mxf"
# OP-Atom of each codec: one clip-wrapped element, or frame-wrapped elements with the index of
# another kind than a walk expects; sound at three edit rates
ff -f lavfi -i testsrc=size=720x576:rate=25 -frames:v 1 -pix_fmt yuv420p -c:v dvvideo -f mxf_opatom \
  "$work/opatom_dv.mxf"
ff -f lavfi -i "$video" -frames:v 3 -c:v mpeg2video -f mxf_opatom "$work/opatom_mpeg2.mxf"
ff -f lavfi -i "$video" -frames:v 3 -c:v libopenjpeg -f mxf_opatom "$work/opatom_j2k.mxf"
ff -f lavfi -i sine=sample_rate=48000 -t 0.08 -c:a pcm_s16le -mxf_audio_edit_rate 30000/1001 -f mxf_opatom \
  "$work/opatom_audio_2997.mxf"
ff -f lavfi -i sine=sample_rate=48000 -t 0.08 -c:a pcm_s24le -mxf_audio_edit_rate 50 -f mxf_opatom \
  "$work/opatom_audio_50.mxf"
# GStreamer's mxfmux: MPEG-2 and DV with PCM, JPEG 2000, VC-3, sound alone in one and two tracks,
# and sound that ends inside its last edit unit
if command -v gst-launch-1.0 > /dev/null; then
  gst() { local name="$1"; shift; gst-launch-1.0 -q mxfmux name=m ! filesink location="$work/$name" "$@"; }
  sine="audiotestsrc num-buffers=3 samplesperbuffer=1920 ! audio/x-raw,rate=48000"
  ff -f lavfi -i testsrc=size=720x576:rate=25 -frames:v 1 -pix_fmt yuv420p -c:v dvvideo -f dv "$work/gst_in.dv"
  gst gst_mpeg2.mxf videotestsrc num-buffers=3 ! video/x-raw,width=64,height=48,framerate=25/1,format=I420 ! \
    mpeg2enc ! mpegvideoparse ! m. $sine,format=S16LE,channels=2 ! m.
  gst gst_dv.mxf filesrc location="$work/gst_in.dv" blocksize=144000 ! \
    video/x-dv,systemstream=true,width=720,height=576,framerate=25/1,pixel-aspect-ratio=16/15 ! m. \
    audiotestsrc num-buffers=1 samplesperbuffer=1920 ! audio/x-raw,rate=48000,format=S24LE,channels=1 ! m.
  gst gst_j2k.mxf videotestsrc num-buffers=2 ! video/x-raw,width=64,height=48,framerate=25/1 ! openjpegenc ! m.
  gst gst_vc3.mxf videotestsrc num-buffers=1 ! video/x-raw,width=1920,height=1080,framerate=25/1,format=Y42B ! \
    avenc_dnxhd bitrate=36000000 ! m.
  whole="audiotestsrc num-buffers=5 samplesperbuffer=1920 ! audio/x-raw,rate=48000"
  gst gst_audio.mxf $whole,format=S24LE,channels=2 ! m.
  gst gst_audio_two.mxf $whole,format=S16LE,channels=1 ! m. $whole,format=S16LE,channels=1 ! m.
  gst gst_audio_short_last.mxf $sine,format=S24LE,channels=2 ! m.
  rm -f "$work/gst_in.dv"
elif [ "${KIV_REQUIRE_ALL_TOOLS:-0}" = 1 ]; then
  echo "gst-launch-1.0 is not installed, and KIV_REQUIRE_ALL_TOOLS=1 requires it" >&2
  exit 1
fi

# WAVE
ff -f lavfi -i sine=sample_rate=48000 -t 0.02 -c:a pcm_s16le "$work/mono16.wav"
ff -f lavfi -i sine=sample_rate=48000 -t 0.02 -ac 2 -c:a pcm_s24le -write_bext 1 \
  -metadata description=seed -metadata originator=kiv "$work/bext24.wav"
ff -f lavfi -i sine=sample_rate=44100 -t 0.02 -ac 6 -c:a pcm_s16le -rf64 always "$work/rf64_6ch.wav"
cp "$work"/*.wav "$out/wave_fuzz/"

# Raw codec streams, each behind the byte that picks its parser in the essence target.
raw() {  # raw <parser byte> <name> <ffmpeg output arguments...>
  local pick="$1" name="$2"
  shift 2
  ff -f lavfi -i "$video" -frames:v 3 "$@" "$work/$name"
  { printf "\\x$(printf %02x "$pick")"; cat "$work/$name"; } > "$out/essence_fuzz/$name"
}
raw 0 avc.h264 -c:v libx264 -bf 1 -f h264
raw 1 avc_pictures.h264 -c:v libx264 -g 1 -f h264
raw 2 dv.dv -vf scale=720:480 -r 30000/1001 -pix_fmt yuv411p -c:v dvvideo -f dv
raw 3 j2k.j2c -c:v libopenjpeg -f rawvideo
raw 5 mjpeg.mjpg -c:v mjpeg -f mjpeg
raw 6 mjpeg_field.mjpg -c:v mjpeg -vf scale=64:24 -f mjpeg
raw 7 mpeg2.m2v -c:v mpeg2video -g 2 -bf 1 -f mpeg2video
raw 8 prores.rdd36 -c:v prores_ks -profile:v lt -pix_fmt yuv422p10le -f rawvideo
raw 9 vc2.drc -c:v vc2 -b:v 1M -f dirac
raw 10 dnxhr.vc3 -vf scale=256:144 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -f rawvideo
# DV cut by its frame size (120000 bytes, the size less 1 in three bytes) with the DV check of
# every frame, and a partial frame at its end.
{ printf '\x21\xbf\xd4\x01'; head -c 300000 "$work/dv.dv"; } > "$out/essence_fuzz/dv_fixed_size"
# JPEG XS has no encoder here: its parser gets the other streams behind its byte.
{ printf '\x04'; head -c 2000 "$work/j2k.j2c"; } > "$out/essence_fuzz/jxs_from_j2k"

# The file source's script (a small read, a large one, a skip back, a rewind) over a stream's
# bytes.
{ printf '\x03\x05\x00\x00\x10\x00\x01\x01\x00\x00\x02\x01\x00\x00\x03\x00\x00\x00'
  cat "$work/mpeg2.m2v" "$work/avc.h264"; } > "$out/file_source_fuzz/reads_and_skips"

# RDD 6: one frame's two subframes (sync, a raw segment, end of segments), split where the
# subframes meet, in the 8-bit form (even first byte) and behind ST 2020 headers (odd byte).
first='\xcf\xfc\x12\x34\x56\x78\x9a\xbc\xde\x09\x02\x01\xab\x52\x80\x01\x55\xaa\x00'
second='\x3f\xf3\x20\x00\x01\xff\xff\xf0\x00\x07\x00'
{ printf '\x5a'; printf "$first"; printf "$second"; head -c 256 /dev/zero; printf '\x00\x00\x0a\x0a'; } \
  > "$out/rdd6_fuzz/frame_8bit"
{ printf '\x5b\x45\x01\x13'; printf "$first"; printf '\x45\x02\x0b'; printf "$second"; } \
  > "$out/rdd6_fuzz/frame_st2020"
# The XML form: a frame of two subframes with a raw segment, as the RDD 6 writer lays it out.
cat > "$out/rdd6_xml_fuzz/frame.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<rdd6 xmlns="http://www.kesta.tv/kiv/rdd6">
  <first_subframe>
    <sync><rev_id>0x01</rev_id><orig_id>0x00</orig_id><frame_count>7</frame_count></sync>
    <segment id="9" size="2" checksum="0x52">01ab</segment>
  </first_subframe>
  <second_subframe>
    <sync><rev_id>0x01</rev_id><orig_id>0x00</orig_id><frame_count>7</frame_count></sync>
  </second_subframe>
</rdd6>
XML

# kivwrap's text inputs: an MCA label file, AS-11/UK DPP and AS-10 framework lines, a segmentation
# file, CHNA text and a timed text manifest.
printf '0\nchL, chan=0\nchR, chan=1\nsgST, id=sg1, lang=en\nggMPg, id=mp\n\n# second track\n1\nchL, chan=0, repeat=false\nsgST, id=sg1, repeat=true\n' \
  > "$out/app_text_files_fuzz/labels.txt"
printf 'ProgrammeTitle: News\nSeriesTitle: "late"\n# comment\nMainTitle: News: late\nTotalNumberOfParts: 2\n' \
  > "$out/app_text_files_fuzz/framework.txt"
printf '1/2 10:00:00:00 E10:10:00:00\n2/2 10:20:00:00 D00:05:00:00\n3/3 10:00:03:00 x\n' \
  > "$out/app_text_files_fuzz/segmentation.txt"
printf 'track_index: 1\nuid: ATU_00000001\ntrack_ref: AT_00031001_01\npack_ref: AP_00031001\n' \
  > "$out/app_text_files_fuzz/chna.txt"
printf 'file: doc.xml\nencoding: UTF-8\nstart: 10:00:00:00\n\nresource_file: font.ttf\nresource_id: urn:uuid:00000000-0000-0000-0000-000000000001\nmime_type: application/x-font-opentype\n' \
  > "$out/app_text_files_fuzz/manifest.txt"

# Files the library writes.
"$build/write_seeds" "$work"

# kivwrap's clips of a few frames: OP-1A frame and clip wrapped, with timed text, an embedded XML
# document (in the header metadata and in a generic stream), WAVE chunks and ANC data, and the D-10, RDD 9, Avid, AS-02 and AS-11 kinds. A flat
# picture keeps the HD frames small.
kw="$work/kivwrap"
mkdir -p "$kw"
ff -f lavfi -i color=c=gray:size=1280x720:rate=25 -frames:v 3 -c:v mpeg2video -pix_fmt yuv422p -g 3 -bf 1 \
  -flags +cgop -sc_threshold 1000000000 -b:v 1M -maxrate 50M -bufsize 17825792 -f mpeg2video "$kw/hd.m2v"
ff -f lavfi -i color=c=gray:size=720x608:rate=25 -frames:v 1 -c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 20M \
  -maxrate 30M -bufsize 1200000 -rc_init_occupancy 1200000 -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 \
  -dc 10 -ps 1 -flags +ildct+low_delay -top 1 -f mpeg2video "$kw/d10.m2v"
ff -f lavfi -i sine=sample_rate=48000 -t 0.12 -c:a pcm_s16le "$kw/a.wav"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<tt xmlns="http://www.w3.org/ns/ttml" xml:lang="en"><body><div>%s' \
  '<p begin="00:00:00.000" end="00:00:00.100">Words</p></div></body></tt>' > "$kw/tt.xml"
printf 'file: tt.xml\nencoding: UTF-8\nprofile: imsc1/text\nlanguages: en\n' > "$kw/tt.txt"
printf '<doc><item n="1">seed</item></doc>\n' > "$kw/doc.xml"
# not UTF-8 or UTF-16: the document goes to a generic stream
printf '<?xml version="1.0" encoding="ISO-8859-1"?>\n<doc>seed</doc>\n' > "$kw/latin.xml"
printf 'track_index: 1\nuid: ATU_00000001\ntrack_ref: AT_00031001_01\npack_ref: AP_00031001\n' > "$kw/chna.txt"
printf '<ebuCoreMain/>' > "$kw/axml.xml"
printf '%s\n' 'SeriesTitle: S' 'ProgrammeTitle: P' 'EpisodeTitleNumber: E' 'ShimName: UK DPP HD' 'ShimVersion: 1.1' \
  'AudioTrackLayout: 1' 'PrimaryAudioLanguage: eng' 'ClosedCaptionsPresent: false' > "$kw/core.txt"
printf '1/2 10:00:00:00 D00:00:00:01\n2/2 10:00:00:02 X\n' > "$kw/seg.txt"
cp "$work/rdd6_anc.raw" "$kw/anc.raw"
anc_size=$(( $(stat -c %s "$kw/anc.raw") / 3 ))
kivwrap() { (cd "$kw" && "$build/kivwrap" "$@" > /dev/null); }
kivwrap -t wave -o adm.wav --chna-audio-ids chna.txt --wave-chunk-data axml.xml axml --wave a.wav
kivwrap -t op1a -o kw_op1a.mxf -y 10:00:00:00 --mpeg2lg hd.m2v --wave a.wav
kivwrap -t op1a -o kw_clip.mxf --clip-wrap --wave a.wav
kivwrap -t op1a -o kw_single_pass.mxf --single-pass --mpeg2lg hd.m2v --wave a.wav
kivwrap -t op1a -o kw_tt.mxf --tt tt.txt --mpeg2lg hd.m2v
kivwrap -t op1a -o kw_xml.mxf --embed-xml doc.xml --mpeg2lg hd.m2v --wave a.wav
kivwrap -t op1a -o kw_chunks.mxf --wave-chunks axml --wave adm.wav
kivwrap -t op1a -o kw_streams.mxf --embed-xml latin.xml --mpeg2lg hd.m2v --wave-chunks axml --wave adm.wav
kivwrap -t op1a -o kw_anc.mxf --mpeg2lg hd.m2v --anc-const "$anc_size" --anc anc.raw
kivwrap -t d10 -o kw_d10.mxf --d10 d10.m2v --wave a.wav
kivwrap -t rdd9 -o kw_rdd9.mxf --mpeg2lg hd.m2v --wave a.wav --wave a.wav
kivwrap -t avid -o kw_avid --mpeg2lg hd.m2v --wave a.wav
kivwrap -t as02 -o kw_as02 --mpeg2lg hd.m2v --wave a.wav
kivwrap -t as11op1a -o kw_as11.mxf -y 10:00:00:00 --dm-file as11 core.txt --seg seg.txt --mpeg2lg hd.m2v --wave a.wav
cp "$kw"/kw_*.mxf "$kw"/kw_as02/media/*.mxf "$work/"

cp "$work"/*.mxf "$out/core_walk_fuzz/"
cp "$work"/*.mxf "$out/reader_fuzz/"
cp "$work"/*.mxf "$out/read_frames_fuzz/"
cp "$work"/*.mxf "$out/read_differential_fuzz/"
cp "$work"/*.mxf "$out/generic_streams_fuzz/"
cp "$work"/*.mxf "$out/kivdump_report_fuzz/"
cp "$work"/*.mxf "$out/objects_fuzz/"
cp "$work"/opatom*.mxf "$work"/avid*.mxf "$work"/kw_avid*.mxf "$out/avid_header_fuzz/"
cp "$work"/op1a.mxf "$work"/d10.mxf "$work"/lib_as11_as10.mxf "$work"/kw_as11.mxf "$out/dm_info_fuzz/"

# Index table segment values out of the MXF files, behind each reader's byte.
python3 - "$work" "$out/index_fuzz" <<'PY'
import glob, os, sys
work, dest = sys.argv[1], sys.argv[2]
key = bytes.fromhex("060e2b34025301010d01020101100100")
n = 0
for path in sorted(glob.glob(os.path.join(work, "*.mxf"))):
    data = open(path, "rb").read()
    pos = data.find(key)
    while pos >= 0 and n < 30:
        p = pos + 16
        first = data[p]
        if first < 0x80:
            length, p = first, p + 1
        else:
            size = first & 0x7f
            length, p = int.from_bytes(data[p + 1:p + 1 + size], "big"), p + 1 + size
        value = data[p:p + length]
        for pick in range(3):
            with open(os.path.join(dest, "%s_%d_%d" % (os.path.basename(path), pos, pick)), "wb") as f:
                f.write(bytes([pick]) + value)
        n += 1
        pos = data.find(key, pos + 1)
PY
# The dictionary of the MXF targets: the keys and labels that the seeds share most, as keys of
# KLV items, set keys, data definitions and labels in the header metadata.
python3 - "$work" "$out/mxf.dict" <<'PY'
import collections, glob, os, sys
work, dest = sys.argv[1], sys.argv[2]
prefix = bytes.fromhex("060e2b34")
files = collections.Counter()
for path in sorted(glob.glob(os.path.join(work, "*.mxf"))):
    data = open(path, "rb").read()
    seen = set()
    pos = data.find(prefix)
    while pos >= 0:
        if pos + 16 <= len(data):
            seen.add(data[pos:pos + 16])
        pos = data.find(prefix, pos + 1)
    files.update(seen)
with open(dest, "w") as f:
    for n, (key, _) in enumerate(sorted(files.items(), key=lambda kv: (-kv[1], kv[0]))[:300]):
        f.write('key%d="%s"\n' % (n, "".join("\\x%02x" % b for b in key)))
    for n, length in enumerate(("83", "84", "87", "88", "8800000000")):
        f.write('ber%d="%s"\n' % (n, "".join("\\x%s" % length[i:i + 2] for i in range(0, len(length), 2))))
PY
[ -s "$out/mxf.dict" ] || { echo "no dictionary made" >&2; exit 1; }
# The fuzzing options of the targets that read MXF files (scripts/fuzz-ci.sh and fuzz.sh pass
# <out>/<target>.options on).
for t in core_walk objects reader read_frames read_differential dm_info avid_header kivdump_report generic_streams; do
  echo "-dict=$out/mxf.dict" > "$out/${t}_fuzz.options"
done
for t in "$out"/*_fuzz; do
  [ -n "$(ls -A "$t")" ] || { echo "no seeds for $(basename "$t")" >&2; exit 1; }
done
rm -rf "$work"
