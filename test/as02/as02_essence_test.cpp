// Bundles written through the clip writer facade: the essence component kinds, their partitions
// and index tables, the version file, and what ffprobe, mediainfo and ffmpeg make of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_essence_helper.h"
#include "mxf/mxf_index_table.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "objects/File.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "src/as02/AS02AVCITrack.h"
#include "src/as02/AS02Bundle.h"
#include "src/as02/AS02Clip.h"
#include "src/as02/AS02Manifest.h"
#include "src/as02/AS02PictureTrack.h"
#include "src/as02/AS02Track.h"
#include "src/as02/AS02UncTrack.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/common/Checksum.h"
#include "src/common/KIVException.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/as02/as02_test_support.h"
#include "test/support/common/failure_capture.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/essence_parser/raw_fixture_support.h"
#include "test/support/mxf/mem_test_util.h"
#include "test/support/mxf_op1a/op1a_test_support.h"
#include "test/support/test_util.h"
#include "test/support/writer_helper/avc_frame_support.h"

using namespace kiv;
using kiv_test::AS02_RATE_25;
using kiv_test::Bytes;

namespace {

const uint32_t PCM_CHANNELS = 2;
const uint32_t PCM_BLOCK_ALIGN = 6;  // 2 channels of 24 bits
const uint32_t PCM_FRAME_SAMPLES = 1920;

std::unique_ptr<ClipWriter> OpenBundle(const std::string &root) {
  return std::unique_ptr<ClipWriter>(
      ClipWriter::OpenNewAS02Clip(root, true, AS02_RATE_25, new DefaultMXFFileFactory(), true));
}

ClipWriterTrack *CreatePCMTrack(ClipWriter *clip) {
  ClipWriterTrack *track = clip->CreateTrack(WAVE_PCM);
  track->SetChannelCount(PCM_CHANNELS);
  track->SetQuantizationBits(24);
  return track;
}

// Stereo 24-bit sine sound of so many 25/1 frames, made by ffmpeg.
Bytes MakePCM(const std::string &name, uint32_t frames) {
  std::string path = kiv_test::TempPath(name);
  EXPECT_EQ(0, kiv_test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=sample_rate=48000:frequency=440 "
                                    "-ac 2 -t " +
                                    std::to_string(frames * 0.04) + " -f s24le '" + path + "'"));
  Bytes pcm = kiv_test::ReadFileBytes(path);
  EXPECT_EQ((size_t)frames * PCM_FRAME_SAMPLES * PCM_BLOCK_ALIGN, pcm.size());
  return pcm;
}

// The frames of a raw ffmpeg fixture, cut at its packet sizes.
std::vector<Bytes> MakeFrames(const std::string &name, const std::string &source, int frames,
                              const std::string &options) {
  raw_fixture::RawFixture fixture;
  std::vector<Bytes> result;
  if (!raw_fixture::make_raw_fixture(name, source, frames, options, &fixture)) return result;
  Bytes stream = kiv_test::ReadFileBytes(fixture.path);
  size_t offset = 0;
  for (uint32_t size : fixture.packet_sizes) {
    if (offset + size > stream.size()) break;
    result.emplace_back(stream.begin() + offset, stream.begin() + offset + size);
    offset += size;
  }
  return result;
}

std::string MD5(const Bytes &bytes) {
  Checksum checksum(MD5_CHECKSUM);
  checksum.Update(bytes.data(), (uint32_t)bytes.size());
  checksum.Final();
  return checksum.GetDigestString();
}

// The MIC the manifest gives for the path, empty when it has none.
std::string ManifestMIC(const std::string &root, const std::string &path) {
  Bytes xml = kiv_test::ReadFileBytes(root + "/manifest.xml");
  std::string text(xml.begin(), xml.end());
  size_t at = text.find("<Path>" + path + "</Path>");
  if (at == std::string::npos) return "";
  size_t mic = text.find("<MIC", at);
  size_t next = text.find("<File>", at);
  if (mic == std::string::npos || (next != std::string::npos && mic > next)) return "";
  size_t start = text.find('>', mic) + 1;
  return text.substr(start, text.find('<', start) - start);
}

std::string RunTool(const std::string &command) {
  std::string output;
  EXPECT_EQ(0, kiv_test::RunCommand(command, &output)) << command << "\n" << output;
  return output;
}

// One partition of a written file: its kind ('H', 'B' or 'F'), stream ids, body offset, and the
// index table segments and essence elements it holds.
struct PartitionLayout {
  char kind;
  uint32_t index_sid;
  uint32_t body_sid;
  uint64_t body_offset;
  std::vector<std::unique_ptr<klvobj::IndexTableSegment>> segments;
  std::vector<uint64_t> element_sizes;
};

std::vector<PartitionLayout> ReadLayout(const std::string &path) {
  std::vector<PartitionLayout> layout;
  kiv_test::ForEachKL(kiv_test::ReadFileBytes(path), [&](klvobj::File *file, const mxfKey &key, uint64_t len) {
    if (mxf_is_partition_pack(&key)) {
      int64_t start = file->tell();
      PartitionLayout partition;
      partition.kind = mxf_is_header_partition_pack(&key) ? 'H' : (mxf_is_footer_partition_pack(&key) ? 'F' : 'B');
      file->skip(4 + 4 + 8 + 8 + 8 + 8 + 8);
      partition.index_sid = file->readUInt32();
      partition.body_offset = file->readUInt64();
      partition.body_sid = file->readUInt32();
      file->seek(start + (int64_t)len, SEEK_SET);
      layout.push_back(std::move(partition));
    } else if (klvobj::IndexTableSegment::isIndexTableSegment(&key)) {
      layout.back().segments.emplace_back(klvobj::IndexTableSegment::read(file, len));
    } else {
      if (mxf_is_gc_essence_element(&key)) layout.back().element_sizes.push_back(len);
      file->skip(len);
    }
  });
  return layout;
}

// The values of every essence element of a file, in file order.
Bytes ElementValues(const std::string &path) {
  Bytes values;
  kiv_test::ForEachKL(kiv_test::ReadFileBytes(path), [&](klvobj::File *file, const mxfKey &key, uint64_t len) {
    if (!mxf_is_gc_essence_element(&key)) {
      file->skip(len);
      return;
    }
    size_t size = values.size();
    values.resize(size + len);
    EXPECT_EQ(len, file->read(&values[size], (uint32_t)len));
  });
  return values;
}

// One picture kind from ffmpeg: how it is made and what the bundle tools report back.
struct PictureCase {
  const char *name;
  EssenceType type;
  const char *source;
  const char *options;
  const char *codec_name;
  // the frames as stored: the input as it is, or padded with zeros to this size
  uint32_t padded_size;
};

}  // namespace

// A bundle of one picture kind and one PCM track per case, written through the facade: ffprobe and
// mediainfo read every component and the version file, ffmpeg unwraps the essence as it went in,
// and the manifest carries the MD5 of exactly the essence bytes.
TEST(AS02EssenceTest, FFmpegEssenceOfEveryKindRoundTrips) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  const char *hd = "testsrc=size=1920x1080:rate=25";
  const PictureCase cases[] = {
      {"dv", IEC_DV_25, "testsrc=size=720x576:rate=25", "-c:v dvvideo -pix_fmt yuv420p", "dvvideo", 0},
      {"d10", D10_50, "testsrc=size=720x608:rate=25",
       "-c:v mpeg2video -pix_fmt yuv422p -flags +ildct+ilme -top 1 -g 1 -b:v 30M -maxrate 50M -bufsize 2000000",
       "mpeg2video", 250000},
      {"unc", Unc_SD, "testsrc=size=720x576:rate=25", "-c:v rawvideo -pix_fmt uyvy422", "rawvideo", 0},
      {"avci", AVCI_100_1080p, hd, "-c:v libx264 -pix_fmt yuv422p10le -x264-params avcintra-class=100", "h264", 0},
      {"mpeg2lg", MPEG_2_Long_GOP_MP_HL_1920_1080p, hd, "-c:v mpeg2video -pix_fmt yuv420p -g 12 -bf 2 -b:v 20M",
       "mpeg2video", 0},
  };
  const uint32_t frames = 4;
  Bytes pcm = MakePCM("as02_kinds.pcm", frames);

  for (const PictureCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> input = MakeFrames(std::string("as02_in_") + c.name, c.source, frames, c.options);
    ASSERT_EQ(frames, input.size());

    std::string root = kiv_test::TempPath(std::string("kind_") + c.name);
    {
      std::unique_ptr<ClipWriter> clip = OpenBundle(root);
      ASSERT_TRUE(ClipWriterTrack::IsSupported(AS02_CLIP_TYPE, c.type, AS02_RATE_25));
      ClipWriterTrack *picture = clip->CreateTrack(c.type);
      ClipWriterTrack *sound = CreatePCMTrack(clip.get());
      clip->PrepareHeaderMetadata();
      clip->PrepareWrite();
      for (uint32_t i = 0; i < frames; i++) {
        picture->WriteSamples(input[i].data(), (uint32_t)input[i].size(), 1);
        sound->WriteSamples(&pcm[(size_t)i * PCM_FRAME_SAMPLES * PCM_BLOCK_ALIGN], PCM_FRAME_SAMPLES * PCM_BLOCK_ALIGN,
                            PCM_FRAME_SAMPLES);
      }
      clip->CompleteWrite();
      EXPECT_EQ(frames, clip->GetDuration());
      EXPECT_EQ(frames * PCM_FRAME_SAMPLES, sound->GetDuration());
    }

    std::string name = std::string("kind_") + c.name;
    std::string video = root + "/media/" + name + "_v0.mxf";
    std::string audio = root + "/media/" + name + "_a0.mxf";
    std::string version = root + "/" + name + ".mxf";

    std::string probe = RunTool(
        "ffprobe -v error -count_frames -show_entries stream=codec_name,nb_read_frames -of compact '" + video + "'");
    EXPECT_NE(std::string::npos, probe.find(std::string("codec_name=") + c.codec_name + "|nb_read_frames=4")) << probe;
    probe = RunTool("ffprobe -v error -show_entries stream=codec_name,channels,sample_rate,duration_ts -of compact '" +
                    audio + "'");
    EXPECT_NE(std::string::npos, probe.find("codec_name=pcm_s24le|sample_rate=48000|channels=2|duration_ts=7680"))
        << probe;

    for (const std::string &path : {video, audio, version}) {
      std::string info = RunTool("mediainfo --Inform='General;%Format%|%Format_Profile%' '" + path + "'");
      EXPECT_NE(std::string::npos, info.find(path == version ? "MXF|OP-1b" : "MXF|OP-1a")) << path << ": " << info;
    }

    // mediainfo follows the version file's locators to both components
    std::string tracks = RunTool("mediainfo --Inform='Video;%Duration%|%Source%\\n' '" + version + "'") +
                         RunTool("mediainfo --Inform='Audio;%Duration%|%Source%\\n' '" + version + "'");
    EXPECT_NE(std::string::npos, tracks.find("160|media/" + name + "_v0.mxf")) << tracks;
    EXPECT_NE(std::string::npos, tracks.find("160|media/" + name + "_a0.mxf")) << tracks;

    // ffmpeg unwraps what the component stores
    Bytes expected_video;
    for (const Bytes &frame : input) {
      expected_video.insert(expected_video.end(), frame.begin(), frame.end());
      if (c.padded_size > frame.size()) expected_video.resize(expected_video.size() + c.padded_size - frame.size());
    }
    std::string unwrapped = kiv_test::TempPath(name + ".video");
    RunTool("ffmpeg -nostdin -v error -y -i '" + video + "' -map 0:v -c copy -f data '" + unwrapped + "'");
    EXPECT_TRUE(expected_video == kiv_test::ReadFileBytes(unwrapped));
    RunTool("ffmpeg -nostdin -v error -y -i '" + audio + "' -map 0:a -c copy -f s24le '" + unwrapped + "'");
    EXPECT_TRUE(pcm == kiv_test::ReadFileBytes(unwrapped));

    EXPECT_EQ(MD5(expected_video), ManifestMIC(root, "media/" + name + "_v0.mxf"));
    EXPECT_EQ(MD5(pcm), ManifestMIC(root, "media/" + name + "_a0.mxf"));
  }
}

// The PCM component holds one element opened with a zero 8-byte length and given block
// alignment x samples at completion; its CBE index counts samples of 6 bytes.
TEST(AS02EssenceTest, PCMIsOneClipWrappedElement) {
  std::string root = kiv_test::TempPath("pcm");
  const uint32_t frames = 3;
  Bytes pcm = kiv_test::PatternFrames(PCM_FRAME_SAMPLES * PCM_BLOCK_ALIGN, frames);
  {
    std::unique_ptr<ClipWriter> clip = OpenBundle(root);
    ClipWriterTrack *sound = CreatePCMTrack(clip.get());
    EXPECT_EQ(std::vector<uint32_t>{PCM_FRAME_SAMPLES}, sound->GetShiftedSampleSequence());
    EXPECT_EQ(PCM_CHANNELS, sound->GetChannelCount());
    clip->PrepareWrite();
    EXPECT_EQ(PCM_BLOCK_ALIGN, sound->GetSampleSize());
    for (uint32_t i = 0; i < frames; i++) sound->WriteSamples(&pcm[(size_t)i * 11520], 11520, PCM_FRAME_SAMPLES);
    clip->CompleteWrite();
  }
  Bytes bytes = kiv_test::ReadFileBytes(root + "/media/pcm_a0.mxf");
  const Bytes element = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01,
                         0x16, 0x01, 0x02, 0x00, 0x87, 0x00, 0x00, 0x00, 0x00, 0x00, 0x87, 0x00};
  auto at = std::search(bytes.begin(), bytes.end(), element.begin(), element.begin() + 16);
  ASSERT_NE(bytes.end(), at);
  EXPECT_EQ(element, Bytes(at, at + 24));  // 3 x 1920 x 6 = 34560 = 0x8700
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), at + 24));

  std::vector<PartitionLayout> layout = ReadLayout(root + "/media/pcm_a0.mxf");
  ASSERT_EQ(4u, layout.size());
  ASSERT_EQ(1u, layout[1].segments.size());
  EXPECT_EQ(PCM_BLOCK_ALIGN, layout[1].segments[0]->getEditUnitByteCount());
  EXPECT_EQ(3 * 1920, layout[1].segments[0]->getIndexDuration());
  EXPECT_TRUE(layout[1].segments[0]->getIndexEditRate() == kiv_test::AS02_RATE_48K);
  EXPECT_EQ(std::vector<uint64_t>{34560}, layout[2].element_sizes);
}

// With a partition interval of 100 a 250-frame DV track has body partitions of 100, 100 and 50
// frames, each at the body offset of the frames before it; the CBE index stays in its own
// partition at the start.
TEST(AS02EssenceTest, PartitionIntervalOnACBETrack) {
  std::string root = kiv_test::TempPath("dv");
  const uint32_t frames = 250;
  Bytes frame = kiv_test::PatternFrames(kiv_test::DV25_FRAME_SIZE, 1);
  {
    std::unique_ptr<ClipWriter> clip = OpenBundle(root);
    ClipWriterTrack *picture = clip->CreateTrack(IEC_DV_25);
    dynamic_cast<AS02PictureTrack *>(picture->GetAS02Track())->SetPartitionInterval(100);
    clip->PrepareWrite();
    for (uint32_t i = 0; i < frames; i++) picture->WriteSamples(frame.data(), (uint32_t)frame.size(), 1);
    clip->CompleteWrite();
  }
  const uint64_t klv_size = 16 + 4 + kiv_test::DV25_FRAME_SIZE;
  std::vector<PartitionLayout> layout = ReadLayout(root + "/media/dv_v0.mxf");
  ASSERT_EQ(6u, layout.size());
  EXPECT_EQ('H', layout[0].kind);
  EXPECT_EQ(1u, layout[1].index_sid);
  EXPECT_EQ(0u, layout[1].body_sid);
  ASSERT_EQ(1u, layout[1].segments.size());
  EXPECT_EQ(klv_size, layout[1].segments[0]->getEditUnitByteCount());
  EXPECT_EQ(250, layout[1].segments[0]->getIndexDuration());
  const uint64_t offsets[] = {0, 100 * klv_size, 200 * klv_size};
  const size_t counts[] = {100, 100, 50};
  for (size_t i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ('B', layout[2 + i].kind);
    EXPECT_EQ(0u, layout[2 + i].index_sid);
    EXPECT_EQ(2u, layout[2 + i].body_sid);
    EXPECT_EQ(offsets[i], layout[2 + i].body_offset);
    EXPECT_EQ(counts[i], layout[2 + i].element_sizes.size());
  }
  EXPECT_EQ('F', layout[5].kind);
}

// An MPEG-2 long GOP track of 15-frame GOPs with an interval of 12 starts its body partitions at
// the GOP starts 15, 30 and 45, each after an index partition of the entries before it; the last
// entries follow the last body partition. ffprobe reads the frames back in order.
TEST(AS02EssenceTest, PartitionIntervalOnALongGOPTrack) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  const int frames = 50;
  std::vector<Bytes> input = MakeFrames(
      "gop15.m2v", "testsrc=size=1920x1080:rate=25", frames,
      "-c:v mpeg2video -pix_fmt yuv420p -g 15 -bf 2 -flags +cgop -mpv_flags +strict_gop -sc_threshold 1000000000 -b:v 5M");
  ASSERT_EQ((size_t)frames, input.size());

  std::string root = kiv_test::TempPath("lg");
  {
    std::unique_ptr<ClipWriter> clip = OpenBundle(root);
    ClipWriterTrack *picture = clip->CreateTrack(MPEG_2_Long_GOP_MP_HL_1920_1080p);
    dynamic_cast<AS02PictureTrack *>(picture->GetAS02Track())->SetPartitionInterval(12);
    clip->PrepareWrite();
    for (const Bytes &frame : input) picture->WriteSamples(frame.data(), (uint32_t)frame.size(), 1);
    clip->CompleteWrite();
  }

  std::vector<uint64_t> offsets(1, 0);
  for (const Bytes &frame : input) offsets.push_back(offsets.back() + 20 + frame.size());
  std::vector<PartitionLayout> layout = ReadLayout(root + "/media/lg_v0.mxf");
  // header, body 0, then index and body at 15, 30 and 45, the last index and the footer
  ASSERT_EQ(10u, layout.size());
  const int starts[] = {0, 15, 30, 45, 50};
  for (int p = 0; p < 4; p++) {
    SCOPED_TRACE(p);
    const PartitionLayout &body = layout[1 + 2 * p];
    EXPECT_EQ(2u, body.body_sid);
    EXPECT_EQ(offsets[starts[p]], body.body_offset);
    EXPECT_EQ((size_t)(starts[p + 1] - starts[p]), body.element_sizes.size());
    const PartitionLayout &index = layout[2 + 2 * p];
    EXPECT_EQ(1u, index.index_sid);
    EXPECT_EQ(0u, index.body_sid);
    EXPECT_TRUE(index.element_sizes.empty());
    ASSERT_EQ(1u, index.segments.size());
    const klvobj::IndexTableSegment *segment = index.segments[0].get();
    EXPECT_EQ(starts[p], segment->getIndexStartPosition());
    EXPECT_EQ(starts[p + 1] - starts[p], segment->getIndexDuration());
    EXPECT_EQ(0u, segment->getEditUnitByteCount());
    // one entry per frame, its stream offset counted from the start of the body; a GOP start is a
    // key frame with a sequence header
    // key frame with a sequence header. Each GOP is stored I P B B ..., so its first entries have
    // the temporal offsets 0, 1, 1, -2, the later two set once the B frames arrive.
    const MXFIndexEntry *entry = segment->getCIndexTableSegment()->indexEntryArray;
    ASSERT_TRUE(entry);
    EXPECT_EQ(0xc0, entry->flags & 0xc0);
    const int8_t temporal_offsets[] = {0, 1, 1, -2};
    const int8_t key_frame_offsets[] = {0, -1, -2, -3};
    for (int f = starts[p]; f < starts[p + 1]; f++, entry = entry->next) {
      ASSERT_TRUE(entry);
      EXPECT_EQ(offsets[f], entry->streamOffset);
      if (f - starts[p] < 4) {
        EXPECT_EQ(temporal_offsets[f - starts[p]], entry->temporalOffset) << f;
        EXPECT_EQ(key_frame_offsets[f - starts[p]], entry->keyFrameOffset) << f;
      }
    }
    EXPECT_FALSE(entry);
  }
  EXPECT_EQ('F', layout[9].kind);

  std::string probe = RunTool(
      "ffprobe -v error -count_frames -show_entries stream=codec_name,nb_read_frames "
      "-of compact '" +
      root + "/media/lg_v0.mxf'");
  EXPECT_NE(std::string::npos, probe.find("codec_name=mpeg2video|nb_read_frames=50")) << probe;
}

// AVC-Intra frames that all carry the header, written in the first-frame-header mode: the first
// element keeps it, the later ones lose it, and the index has a segment for each of the two sizes.
TEST(AS02EssenceTest, AVCIntraFirstFrameHeaderIndex) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::vector<Bytes> frames =
      avc_frame_test::x264_frames(kiv_test::TempPath("avci100.264"), "testsrc=size=1920x1080:rate=25",
                                  "-pix_fmt yuv422p10le -x264-params avcintra-class=100", 3);
  ASSERT_EQ(3u, frames.size());

  std::string root = kiv_test::TempPath("avci");
  uint32_t full_size, without_header_size;
  {
    std::unique_ptr<ClipWriter> clip = OpenBundle(root);
    ClipWriterTrack *picture = clip->CreateTrack(AVCI_100_1080p);
    picture->SetAVCIMode(AVCI_FIRST_FRAME_HEADER_MODE);
    full_size = picture->GetSampleSize();
    without_header_size = picture->GetAVCISampleWithoutHeaderSize();
    EXPECT_EQ(full_size - 512, without_header_size);
    clip->PrepareWrite();
    for (const Bytes &frame : frames) {
      ASSERT_EQ(full_size, frame.size());
      picture->WriteSamples(frame.data(), full_size, 1);
    }
    clip->CompleteWrite();
  }

  std::vector<PartitionLayout> layout = ReadLayout(root + "/media/avci_v0.mxf");
  ASSERT_EQ(4u, layout.size());
  const std::vector<uint64_t> sizes = {full_size, without_header_size, without_header_size};
  EXPECT_EQ(sizes, layout[2].element_sizes);
  ASSERT_EQ(2u, layout[1].segments.size());
  const struct {
    int64_t start, duration;
    uint32_t edit_unit_size;
  } expected[] = {{0, 1, full_size + 20}, {1, 2, without_header_size + 20}};
  for (size_t i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].start, layout[1].segments[i]->getIndexStartPosition());
    EXPECT_EQ(expected[i].duration, layout[1].segments[i]->getIndexDuration());
    EXPECT_EQ(expected[i].edit_unit_size, layout[1].segments[i]->getEditUnitByteCount());
  }
  // the essence-only MD5 covers the frames as stored, the first one as it came
  Bytes stored = ElementValues(root + "/media/avci_v0.mxf");
  ASSERT_EQ(full_size + 2u * without_header_size, stored.size());
  EXPECT_TRUE(std::equal(frames[0].begin(), frames[0].end(), stored.begin()));
  EXPECT_EQ(MD5(stored), ManifestMIC(root, "media/avci_v0.mxf"));
}

// The version file of a bundle of one picture and two sound tracks: OP-1b with no essence
// container in its header partition, the distinct labels in its Preface, no primary package and
// no essence container data, a material package of Timecode, Video1, Audio1 and Audio2 over copies
// of the three file source packages, each located by its relative URI.
TEST(AS02EssenceTest, VersionFile) {
  std::string root = kiv_test::TempPath("show");
  const uint32_t frames = 5;
  Bytes frame = kiv_test::PatternFrames(kiv_test::DV25_FRAME_SIZE, 1);
  Bytes pcm = kiv_test::PatternFrames(PCM_FRAME_SAMPLES * PCM_BLOCK_ALIGN, 1);
  {
    std::unique_ptr<ClipWriter> clip = OpenBundle(root);
    clip->SetClipName("show");
    ClipWriterTrack *picture = clip->CreateTrack(IEC_DV_25);
    ClipWriterTrack *sounds[2] = {CreatePCMTrack(clip.get()), CreatePCMTrack(clip.get())};
    clip->PrepareHeaderMetadata();
    clip->PrepareWrite();
    for (uint32_t i = 0; i < frames; i++) {
      picture->WriteSamples(frame.data(), (uint32_t)frame.size(), 1);
      for (ClipWriterTrack *sound : sounds) sound->WriteSamples(pcm.data(), (uint32_t)pcm.size(), PCM_FRAME_SAMPLES);
    }
    // one sound track a sample short: the clip lasts one frame less
    sounds[1]->GetAS02Track()->SetOutputEndOffset(-1);
    clip->CompleteWrite();
    EXPECT_EQ(frames - 1, clip->GetDuration());
  }

  std::string path = root + "/show.mxf";
  std::vector<PartitionLayout> layout = ReadLayout(path);
  ASSERT_EQ(2u, layout.size());
  EXPECT_EQ('H', layout[0].kind);
  EXPECT_EQ('F', layout[1].kind);
  EXPECT_TRUE(layout[0].element_sizes.empty() && layout[0].segments.empty());

  kiv_test::ReadBackFile version(path);
  klvobj::Partition *header = version.file->getPartitions().front();
  const mxfUL op1b = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x02, 0x07, 0x00};
  EXPECT_TRUE(*header->getOperationalPattern() == op1b);
  EXPECT_TRUE(header->getEssenceContainers().empty());
  EXPECT_TRUE(header->isClosedAndComplete());

  klvobj::Preface *preface = version.preface();
  EXPECT_TRUE(preface->getOperationalPattern() == op1b);
  std::vector<mxfUL> labels = preface->getEssenceContainers();
  ASSERT_EQ(2u, labels.size());
  EXPECT_TRUE(labels[0] < labels[1]);
  EXPECT_FALSE(preface->havePrimaryPackage());
  EXPECT_FALSE(preface->getContentStorage()->haveEssenceContainerData());

  klvobj::MaterialPackage *material = version.material_package();
  ASSERT_TRUE(material);
  EXPECT_EQ("show", material->getName());
  std::vector<klvobj::GenericTrack *> tracks = material->getTracks();
  ASSERT_EQ(4u, tracks.size());
  std::vector<klvobj::SourcePackage *> packages;
  for (klvobj::GenericPackage *package : preface->getContentStorage()->getPackages())
    if (klvobj::SourcePackage *source = dynamic_cast<klvobj::SourcePackage *>(package)) packages.push_back(source);
  ASSERT_EQ(3u, packages.size());
  const struct {
    const char *name;
    uint32_t id, number;
    int64_t duration;
    const char *locator;
  } expected[] = {
      {"Timecode", 901, 0, frames - 1, nullptr},
      {"Video1", 1001, 1, frames, "media/show_v0.mxf"},
      {"Audio1", 2001, 1, frames * PCM_FRAME_SAMPLES, "media/show_a0.mxf"},
      {"Audio2", 2002, 2, frames * PCM_FRAME_SAMPLES - 1, "media/show_a1.mxf"},
  };
  for (size_t i = 0; i < 4; i++) {
    SCOPED_TRACE(expected[i].name);
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(tracks[i]);
    ASSERT_TRUE(track);
    EXPECT_EQ(expected[i].name, track->getTrackName());
    EXPECT_EQ(expected[i].id, track->getTrackID());
    EXPECT_EQ(expected[i].number, track->getTrackNumber());
    EXPECT_EQ(expected[i].duration, track->getSequence()->getDuration());
    if (!expected[i].locator) continue;
    klvobj::SourceClip *clip = dynamic_cast<klvobj::SourceClip *>(
        dynamic_cast<klvobj::Sequence *>(track->getSequence())->getStructuralComponents()[0]);
    ASSERT_TRUE(clip);
    klvobj::SourcePackage *package = packages[i - 1];
    EXPECT_TRUE(clip->getSourcePackageID() == package->getPackageUID());
    EXPECT_EQ(i == 1 ? 1001u : 2001u, clip->getSourceTrackID());
    std::vector<klvobj::Locator *> locators = package->getDescriptor()->getLocators();
    ASSERT_EQ(1u, locators.size());
    klvobj::NetworkLocator *locator = dynamic_cast<klvobj::NetworkLocator *>(locators[0]);
    ASSERT_TRUE(locator);
    EXPECT_EQ(expected[i].locator, locator->getURLString());
    // the copy is completed like the component's own package
    EXPECT_EQ(frames * (i == 1 ? 1 : PCM_FRAME_SAMPLES),
              dynamic_cast<klvobj::FileDescriptor *>(package->getDescriptor())->getContainerDuration());
  }

  // our reader opens the version file alone and finds every component through its locator
  MXFFileReader reader;
  ASSERT_EQ(MXFFileReader::MXF_RESULT_SUCCESS, reader.Open(path));
  EXPECT_EQ(0u, reader.GetNumInternalTrackReaders());
  ASSERT_EQ(3u, reader.GetNumTrackReaders());
  const EssenceType types[] = {IEC_DV_25, WAVE_PCM, WAVE_PCM};
  for (size_t i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    const MXFTrackInfo *info = reader.GetTrackReader(i)->GetTrackInfo();
    EXPECT_EQ(types[i], info->essence_type);
    EXPECT_EQ(i == 0 ? frames : frames * PCM_FRAME_SAMPLES - (i == 2 ? 1 : 0), info->duration);
  }
  EXPECT_EQ(frames - 1, reader.GetDuration());
  EXPECT_TRUE(reader.IsComplete());

  if (kiv_test::HaveRequiredTool("mediainfo")) {
    std::string info = RunTool("mediainfo --Inform='General;%Format_Profile%|%Format_Settings%' '" + path + "'");
    EXPECT_NE(std::string::npos, info.find("OP-1b|Closed / Complete")) << info;
  }
}

// The facade's AS-02 column: support by rate, the AVC-Intra modes AS-02 has no mode for, and the
// settings that reach only the kinds that have them.
TEST(AS02EssenceTest, FacadeForwarding) {
  const struct {
    EssenceType type;
    mxfRational rate;
    bool supported;
  } support[] = {
      {WAVE_PCM, {48000, 1}, true}, {WAVE_PCM, {25, 1}, false},   {IEC_DV_25, {25, 1}, true},
      {IEC_DV_25, {50, 1}, false},  {Unc_UHD_3840, {7, 1}, true}, {AVC_High, {25, 1}, false},
  };
  for (const auto &s : support) {
    SCOPED_TRACE(essence_type_to_string(s.type));
    EXPECT_EQ(s.supported, ClipWriterTrack::IsSupported(AS02_CLIP_TYPE, s.type, s.rate));
  }

  std::string root = kiv_test::TempPath("fwd");
  std::unique_ptr<ClipWriter> clip = OpenBundle(root);
  EXPECT_EQ(AS02_CLIP_TYPE, clip->GetType());
  EXPECT_TRUE(clip->GetAS02Clip());
  EXPECT_EQ(nullptr, clip->GetHeaderMetadata());
  EXPECT_EQ(-1, clip->GetInputDuration());
  EXPECT_EQ(901u, clip->GetTrackIdHelper()->GetId("Timecode"));
  EXPECT_TRUE(clip->GetFrameRate() == AS02_RATE_25);
  ClipWriterTrack *avci = clip->CreateTrack(AVCI_50_1080i);
  ClipWriterTrack *unc = clip->CreateTrack(Unc_SD);
  ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);

  essence_test::LogCapture log;
  avci->SetAVCIMode(AVCI_NO_FRAME_HEADER_MODE);
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "AVCI mode 1 not supported\n"));
  unc->SetAVCIMode(AVCI_NO_FRAME_HEADER_MODE);
  sound->SetAspectRatio({4, 3});
  unc->SetSamplingRate({48000, 1});
  sound->SetQuantizationBits(20);
  sound->SetChannelCount(3);
  EXPECT_EQ(3u * 3, sound->GetSampleSize());
  EXPECT_FALSE(sound->IsPicture());
  EXPECT_TRUE(avci->IsPicture());
  EXPECT_EQ(0u, unc->GetAVCISampleWithoutHeaderSize());
  EXPECT_EQ(avci->GetSampleSize() - 512, avci->GetAVCISampleWithoutHeaderSize());
  EXPECT_EQ(std::vector<uint32_t>{1}, unc->GetShiftedSampleSequence());
  EXPECT_EQ(0u, avci->GetChannelCount());
  EXPECT_EQ(std::string("'sampling_rate == SAMPLING_RATE_48K' check failed"), kiv_test::failure_of([&] {
              sound->SetSamplingRate({44100, 1});
            }));

  // taller input frames lose their top lines; shorter ones are refused
  unc->SetInputHeight(500);
  EXPECT_EQ(std::string("Insufficient input height 500 for uncompressed track"),
            kiv_test::failure_of([&] { clip->PrepareWrite(); }));
}

// Uncompressed tracks: taller input frames lose their top lines, frames from 16 MiB on get 8-byte
// element lengths, and a rate that no uncompressed mapping has is refused when the track is made.
TEST(AS02EssenceTest, UncompressedFrames) {
  const struct {
    const char *name;
    EssenceType type;
    mxfRational rate;
    uint32_t depth, input_height;
    uint32_t frame_size;
    uint8_t length_byte;  // the first byte of the element's BER length
  } cases[] = {
      {"sd", Unc_SD, {25, 1}, 8, 0, 720 * 576 * 2, 0x83},
      {"sd_tall", Unc_SD, {25, 1}, 8, 592, 720 * 576 * 2, 0x83},
      {"uhd10", Unc_UHD_3840, {25, 1}, 10, 0, 3840 * 2160 * 8 / 3, 0x87},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string root = kiv_test::TempPath(c.name);
    uint32_t input_size;
    Bytes input;
    {
      std::unique_ptr<ClipWriter> clip(
          ClipWriter::OpenNewAS02Clip(root, true, c.rate, new DefaultMXFFileFactory(), true));
      ClipWriterTrack *picture = clip->CreateTrack(c.type);
      picture->SetComponentDepth(c.depth);
      picture->SetInputHeight(c.input_height);
      clip->PrepareWrite();
      ASSERT_EQ(c.frame_size, picture->GetSampleSize());
      input_size = dynamic_cast<AS02UncTrack *>(picture->GetAS02Track())->GetInputSampleSize();
      input = kiv_test::PatternFrames(input_size, 2);
      picture->WriteSamples(input.data(), (uint32_t)input.size(), 2);
      clip->CompleteWrite();
    }
    std::string path = root + "/media/" + c.name + "_v0.mxf";
    std::vector<PartitionLayout> layout = ReadLayout(path);
    ASSERT_EQ(4u, layout.size());
    EXPECT_EQ(std::vector<uint64_t>(2, c.frame_size), layout[2].element_sizes);
    ASSERT_EQ(1u, layout[1].segments.size());
    uint32_t llen = (c.length_byte & 0x7f) + 1;
    EXPECT_EQ(c.frame_size + 16 + llen, layout[1].segments[0]->getEditUnitByteCount());
    // each stored frame is the bottom of its input frame
    uint32_t skip = input_size - c.frame_size;
    EXPECT_EQ(c.input_height ? 720u * 2 * 16 : 0u, skip);
    Bytes stored = ElementValues(path);
    Bytes expected(input.begin() + skip, input.begin() + input_size);
    expected.insert(expected.end(), input.begin() + input_size + skip, input.end());
    EXPECT_TRUE(expected == stored);
    Bytes bytes = kiv_test::ReadFileBytes(path);
    const uint8_t key[] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                           0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, 0x02, 0x00};
    auto at = std::search(bytes.begin(), bytes.end(), key, key + 16);
    ASSERT_NE(bytes.end(), at);
    EXPECT_EQ(c.length_byte, at[16]);
  }

  std::string root = kiv_test::TempPath("sd50");
  std::unique_ptr<ClipWriter> clip(ClipWriter::OpenNewAS02Clip(root, true, {50, 1}, new DefaultMXFFileFactory(), true));
  EXPECT_TRUE(ClipWriterTrack::IsSupported(AS02_CLIP_TYPE, Unc_SD, {50, 1}));
  EXPECT_EQ("Uncompressed essence type 'uncompressed SD' at edit rate 50/1 is not supported",
            kiv_test::failure_of([&] { clip->CreateTrack(Unc_SD); }));
}

namespace {

// Counts its deletions.
class CountingFileFactory : public DefaultMXFFileFactory {
 public:
  explicit CountingFileFactory(int *deleted) : mDeleted(deleted) {}
  ~CountingFileFactory() override { (*mDeleted)++; }

 private:
  int *mDeleted;
};

}  // namespace

// A bundle that cannot be opened releases the file factory it was given exactly once; a bundle
// that opens deletes it with the clip writer.
TEST(AS02EssenceTest, FactoryReleasedOnceWhateverHappens) {
  std::string clash = kiv_test::TempPath("taken");
  kiv_test::WriteFileBytes(clash, {'x'});
  ASSERT_EQ(0, kiv_test::RunCommand("mkdir -p '" + kiv_test::TempPath("m") + "' && touch '" +
                                    kiv_test::TempPath("m/media") + "'"));
  const struct {
    std::string root;
    bool create_dir;
    std::string message;
  } cases[] = {
      {clash, true, "Bundle directory name '" + clash + "' clashes with non-directory file"},
      {kiv_test::TempPath("absent"), false,
       "Bundle root directory '" + kiv_test::TempPath("absent") + "' does not exist"},
      {kiv_test::TempPath("m"), true,
       "Media sub-directory '" + kiv_test::TempPath("m/media") + "' clashes with non-directory file"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.root);
    int deleted = 0;
    EXPECT_EQ(c.message, kiv_test::failure_of([&] {
                ClipWriter::OpenNewAS02Clip(c.root, c.create_dir, AS02_RATE_25, new CountingFileFactory(&deleted),
                                            true);
              }));
    EXPECT_EQ(1, deleted);
  }

  int deleted = 0;
  CountingFileFactory *factory = new CountingFileFactory(&deleted);
  delete ClipWriter::OpenNewAS02Clip(kiv_test::TempPath("ok"), true, AS02_RATE_25, factory, true);
  EXPECT_EQ(1, deleted);
  CountingFileFactory kept(&deleted);
  delete ClipWriter::OpenNewAS02Clip(kiv_test::TempPath("ok2"), true, AS02_RATE_25, &kept, false);
  EXPECT_EQ(1, deleted);
}

// At 30000/1001 the sound track reads blocks along the 1602, 1601, 1602, 1601, 1602 sequence
// (shifted by the sequence offset), and the clip lasts the whole frames its samples fill.
TEST(AS02EssenceTest, PCMAtNTSCRate) {
  const struct {
    uint32_t samples;
    int64_t clip_duration;
  } cases[] = {{8008, 5}, {8007, 4}, {1602, 1}, {1601, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.samples);
    std::string root = kiv_test::TempPath("ntsc" + std::to_string(c.samples));
    std::unique_ptr<ClipWriter> clip(
        ClipWriter::OpenNewAS02Clip(root, true, {30000, 1001}, new DefaultMXFFileFactory(), true));
    ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);
    EXPECT_EQ((std::vector<uint32_t>{1602, 1601, 1602, 1601, 1602}), sound->GetShiftedSampleSequence());
    sound->SetSequenceOffset(1);
    EXPECT_EQ((std::vector<uint32_t>{1601, 1602, 1601, 1602, 1602}), sound->GetShiftedSampleSequence());
    clip->PrepareWrite();
    Bytes pcm(c.samples * 2);
    sound->WriteSamples(pcm.data(), (uint32_t)pcm.size(), c.samples);
    clip->CompleteWrite();
    EXPECT_EQ(c.clip_duration, clip->GetDuration());
    EXPECT_EQ(c.samples, sound->GetContainerDuration());
  }
}
