// Whole OP-1A files written in regression-test mode, read back partition by partition and by
// ffprobe and mediainfo.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/KIVMXFIO.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1APCMTrack.h"
#include "src/mxf_op1a/OP1AUncTrack.h"
#include "src/mxf_op1a/OP1AXMLTrack.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_memory_file.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/wave/WaveChunkIDs.h"
#include "test/support/mxf_op1a/op1a_test_support.h"
#include "objects/Partition.h"
#include "test/support/common/failure_capture.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::KeyBytes;
using kiv_test::PartitionInfo;
using kiv_test::read_partitions;
using kiv_test::sequence_of;

namespace {

const mxfRational k25 = {25, 1};
const uint32_t FRAME_SIZE = 1280 * 720 * 2;
const uint32_t SOUND_SIZE = 1920 * 2 * 3;

struct WrittenFile {
  std::string path;
  int64_t duration;
  int64_t container_duration;
  std::string md5;
};

// A 720p uncompressed picture track and a 24-bit stereo sound track.
struct Writer {
  Writer(const std::string &path, int flavour) {
    KIV_REGRESSION_TEST = true;
    file.reset(new OP1AFile(flavour, klvobj::File::openNew(path), k25));
    file->SetStartTimecode(Timecode(k25, false, 10 * 3600 * 25));
  }
  void AddTracks() {
    picture = file->CreateTrack(Unc_HD_720p);
    OP1APCMTrack *pcm = dynamic_cast<OP1APCMTrack *>(file->CreateTrack(WAVE_PCM));
    pcm->SetSamplingRate({48000, 1});
    pcm->SetChannelCount(2);
    pcm->SetQuantizationBits(24);
    sound = pcm;
  }
  void Write(int64_t frames, const std::vector<uint8_t> *video = nullptr) {
    std::vector<uint8_t> frame(FRAME_SIZE, 0x80);
    std::vector<uint8_t> samples(SOUND_SIZE, 0x11);
    for (int64_t i = 0; i < frames; i++) {
      const uint8_t *data = video ? video->data() + i * FRAME_SIZE : frame.data();
      picture->WriteSamples(data, FRAME_SIZE, 1);
      sound->WriteSamples(samples.data(), SOUND_SIZE, 1920);
    }
  }
  std::unique_ptr<OP1AFile> file;
  OP1ATrack *picture = nullptr;
  OP1ATrack *sound = nullptr;
};

}  // namespace

TEST(OP1ALayoutTest, PartitionSequencePerFlavour) {
  const struct {
    int flavour;
    int64_t input_duration;
    const char *sequence;
    bool metadata_in_footer;
  } cases[] = {
      {OP1A_DEFAULT_FLAVOUR, -1, "Hcc(0,0) Bcc(1,0) Bcc(0,2) Fcc(0,0)", false},
      {OP1A_MINIMAL_PARTITIONS_FLAVOUR, -1, "Hcc(1,2) Fcc(0,0)", false},
      {OP1A_INDEX_IN_ESSENCE_PARTITIONS_FLAVOUR, -1, "Hcc(1,0) Bcc(0,2) Fcc(0,0)", false},
      {OP1A_SINGLE_PASS_WRITE_FLAVOUR, 100, "Hcc(0,0) Bcc(1,0) Bcc(0,2) Fcc(0,0)", false},
      // written forwards only without a known end: the packs before the footer cannot point to it
      {OP1A_SINGLE_PASS_WRITE_FLAVOUR, -1, "Hoi(0,0) Boc(1,0) Boc(0,2) Fcc(0,0)", true},
  };
  for (const auto &c : cases) {
    std::string path = kiv_test::TempPath("layout.mxf");
    {
      Writer writer(path, c.flavour);
      writer.AddTracks();
      writer.file->SetInputDuration(c.input_duration);
      writer.file->PrepareWrite();
      writer.Write(100);
      writer.file->CompleteWrite();
      EXPECT_EQ(100, writer.file->GetContainerDuration());
    }
    std::vector<PartitionInfo> partitions = read_partitions(path);
    EXPECT_EQ(c.sequence, sequence_of(partitions)) << c.flavour;
    uint64_t footer = partitions.back().this_partition;
    EXPECT_EQ(c.metadata_in_footer, partitions.back().header_byte_count > 0) << c.flavour;
    if (c.metadata_in_footer) continue;
    for (const PartitionInfo &p : partitions) EXPECT_EQ(footer, p.footer_partition) << c.flavour << " " << p.kind;
  }
}

// Each body partition's BodyOffset counts the essence bytes before it, also when the CBE index
// has taken the sizes of the first packages before they were written.
TEST(OP1ALayoutTest, BodyOffsetsCountTheEssenceBefore) {
  for (int64_t interval : {1, 30}) {
    std::string path = kiv_test::TempPath("body_offsets.mxf");
    {
      Writer writer(path, OP1A_DEFAULT_FLAVOUR);
      writer.AddTracks();
      writer.file->SetPartitionInterval(interval);
      writer.file->PrepareWrite();
      writer.Write(100);
      writer.file->CompleteWrite();
    }
    std::vector<uint64_t> offsets;
    for (const PartitionInfo &p : read_partitions(path))
      if (p.body_sid == 2) offsets.push_back(p.body_offset);
    ASSERT_EQ((size_t)((100 + interval - 1) / interval), offsets.size()) << interval;
    const uint64_t package_size = FRAME_SIZE + SOUND_SIZE + 2 * (16 + 4);
    for (size_t i = 0; i < offsets.size(); i++) EXPECT_EQ(i * interval * package_size, offsets[i]) << interval;
  }
}

// Single pass places the footer ahead and takes no output offsets; an offset out of range fails its
// own check first.
TEST(OP1ALayoutTest, CompleteSinglePassTakesNoOutputOffsets) {
  Writer writer(kiv_test::TempPath("single_pass_offsets.mxf"), OP1A_SINGLE_PASS_WRITE_FLAVOUR);
  writer.AddTracks();
  writer.file->SetInputDuration(100);
  writer.file->PrepareWrite();
  ASSERT_TRUE(writer.file->SupportCompleteSinglePass());
  EXPECT_EQ("'offset >= 0' check failed", failure_of([&] { writer.file->SetOutputStartOffset(-1); }));
  EXPECT_EQ("'offset <= 0' check failed", failure_of([&] { writer.file->SetOutputEndOffset(1); }));
  for (int64_t offset : {0, 1}) {
    EXPECT_EQ("'!mSupportCompleteSinglePass' check failed",
              failure_of([&] { writer.file->SetOutputStartOffset(offset); }));
    EXPECT_EQ("'!mSupportCompleteSinglePass' check failed",
              failure_of([&] { writer.file->SetOutputEndOffset(-offset); }));
  }
  EXPECT_EQ(0, writer.file->GetOutputStartOffset());
  EXPECT_EQ(0, writer.file->GetOutputEndOffset());
}

TEST(OP1ALayoutTest, CompleteSinglePassNeedsTheSetDuration) {
  for (int64_t frames : {99, 101}) {
    std::string path = kiv_test::TempPath("single_pass.mxf");
    Writer writer(path, OP1A_SINGLE_PASS_WRITE_FLAVOUR);
    writer.AddTracks();
    writer.file->SetInputDuration(100);
    writer.file->PrepareWrite();
    ASSERT_TRUE(writer.file->SupportCompleteSinglePass());
    writer.Write(frames);
    std::string expected = "Single pass write failed because OP-1A container duration " + std::to_string(frames) +
                           " does not equal set input duration 100";
    EXPECT_EQ(expected, failure_of([&] { writer.file->CompleteWrite(); }));
  }
}

TEST(OP1ALayoutTest, FileMD5IsTheDigestOfTheBytes) {
  KIV_REQUIRE_TOOL("md5sum");
  // the MD5 flavour alone implies single pass, so nothing is written behind the digest
  for (int flavour : {OP1A_SINGLE_PASS_WRITE_FLAVOUR | OP1A_FILE_MD5_FLAVOUR, (int)OP1A_FILE_MD5_FLAVOUR}) {
    for (int64_t input_duration : {20, -1}) {
      std::string path = kiv_test::TempPath("md5.mxf");
      std::string md5;
      {
        Writer writer(path, flavour);
        writer.AddTracks();
        writer.file->SetInputDuration(input_duration);
        writer.file->PrepareWrite();
        writer.Write(20);
        writer.file->CompleteWrite();
        md5 = writer.file->GetMD5DigestString();
      }
      std::string output;
      ASSERT_EQ(0, kiv_test::RunCommand("md5sum '" + path + "'", &output));
      EXPECT_EQ(output.substr(0, 32), md5) << flavour << " " << input_duration;
    }
  }
}

TEST(OP1ALayoutTest, OutputOffsets) {
  std::string path = kiv_test::TempPath("offsets.mxf");
  Writer writer(path, OP1A_DEFAULT_FLAVOUR);
  writer.AddTracks();
  writer.file->SetOutputStartOffset(2);
  writer.file->SetOutputEndOffset(-1);
  writer.file->PrepareWrite();
  writer.Write(100);
  writer.file->CompleteWrite();
  EXPECT_EQ(97, writer.file->GetDuration());
  EXPECT_EQ(97, writer.picture->GetDuration());
  EXPECT_EQ(100, writer.sound->GetContainerDuration());
  EXPECT_EQ(100, writer.file->GetContainerDuration());

  klvobj::Preface *preface = writer.file->GetHeaderMetadata()->getPreface();
  klvobj::SourcePackage *source = preface->findFileSourcePackages().at(0);
  for (klvobj::GenericTrack *generic : source->getTracks()) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic);
    EXPECT_EQ(2, track->getOrigin());
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
    EXPECT_EQ(99, sequence->getDuration());
    klvobj::TimecodeComponent *tc =
        dynamic_cast<klvobj::TimecodeComponent *>(sequence->getStructuralComponents().at(0));
    // the timecode of the first stored edit unit, two before the output start
    if (tc) {
      EXPECT_EQ(10 * 3600 * 25 - 2, tc->getStartTimecode());
    }
  }
  klvobj::Track *material = dynamic_cast<klvobj::Track *>(preface->findMaterialPackage()->getTracks().at(1));
  EXPECT_EQ(97, material->getSequence()->getDuration());
  EXPECT_EQ(100, dynamic_cast<klvobj::FileDescriptor *>(source->getDescriptor())->getContainerDuration());
}

TEST(OP1ALayoutTest, ClipWrappingRefusesSinglePass) {
  for (int flavour : {OP1A_SINGLE_PASS_WRITE_FLAVOUR, OP1A_FILE_MD5_FLAVOUR}) {
    Writer writer(kiv_test::TempPath("clip.mxf"), flavour);
    EXPECT_EQ("OP-1A clip wrapping cannot be combined with the single pass or file MD5 flavour",
              failure_of([&] { writer.file->SetClipWrapped(true); }));
  }
}

TEST(OP1ALayoutTest, FfprobeAndMediainfoReadTheFile) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  const int frames = 10;
  std::string raw = kiv_test::TempPath("in.uyvy");
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=1280x720:rate=25 -frames:v " +
                                    std::to_string(frames) + " -f rawvideo -pix_fmt uyvy422 '" + raw + "'"));
  std::vector<uint8_t> video = kiv_test::ReadFileBytes(raw);
  ASSERT_EQ((size_t)FRAME_SIZE * frames, video.size());

  std::string path = kiv_test::TempPath("out.mxf");
  {
    Writer writer(path, OP1A_DEFAULT_FLAVOUR);
    writer.AddTracks();
    writer.file->PrepareWrite();
    writer.Write(frames, &video);
    writer.file->CompleteWrite();
  }

  std::string probe;
  ASSERT_EQ(0, kiv_test::RunCommand("ffprobe -v error -show_format -show_streams '" + path + "'", &probe));
  EXPECT_NE(std::string::npos, probe.find("operational_pattern_ul=060e2b34.04010101.0d010201.01010900")) << probe;
  EXPECT_NE(std::string::npos, probe.find("timecode=10:00:00:00")) << probe;
  EXPECT_NE(std::string::npos, probe.find("time_base=1/25")) << probe;
  EXPECT_NE(std::string::npos, probe.find("duration_ts=10")) << probe;
  EXPECT_NE(std::string::npos, probe.find("nb_streams=2")) << probe;

  std::string info;
  ASSERT_EQ(0, kiv_test::RunCommand("mediainfo '" + path + "'", &info));
  EXPECT_NE(std::string::npos, info.find("OP-1a")) << info;
  EXPECT_NE(std::string::npos, info.find("Closed / Complete")) << info;
  EXPECT_NE(std::string::npos, info.find("Frame")) << info;
  EXPECT_NE(std::string::npos, info.find("10:00:00:00")) << info;

  std::string expected, actual;
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -nostdin -v error -f rawvideo -pix_fmt uyvy422 -s 1280x720 -r 25 -i '" +
                                        raw + "' -f framemd5 - | grep -v '^#'",
                                    &expected));
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -nostdin -v error -i '" + path + "' -map 0:v -f framemd5 - | grep -v '^#'",
                                    &actual));
  auto hashes = [](const std::string &text) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      size_t comma = line.rfind(',');
      if (comma != std::string::npos) result.push_back(line.substr(comma + 1));
      start = end + 1;
    }
    return result;
  };
  EXPECT_EQ(hashes(expected), hashes(actual));
  EXPECT_EQ((size_t)frames, hashes(actual).size());
}

TEST(OP1ALayoutTest, HeaderMetadataThatOutgrowsItsReserveLeavesTheHeaderAlone) {
  std::string path = kiv_test::TempPath("overflow.mxf");
  {
    Writer writer(path, OP1A_DEFAULT_FLAVOUR);
    writer.AddTracks();
    writer.file->PrepareWrite();
    writer.Write(3);
    // more than the reserve of the first write can take
    writer.file->GetHeaderMetadata()->getPreface()->findMaterialPackage()->setName(std::string(40000, 'n'));
    std::string failure = failure_of([&] { writer.file->CompleteWrite(); });
    EXPECT_EQ(0u, failure.find("The final header metadata ends at offset ")) << failure;
  }
  std::vector<PartitionInfo> partitions = read_partitions(path);
  EXPECT_EQ("Hoi(0,0) Boc(1,0) Boc(0,2) Fcc(0,0)", sequence_of(partitions));
}

TEST(OP1ALayoutTest, WaveChunkInAGenericStreamPartition) {
  std::vector<uint8_t> chunk_bytes(300);
  for (size_t i = 0; i < chunk_bytes.size(); i++) chunk_bytes[i] = (uint8_t)i;
  MXFMemoryFile *mem_file;
  ASSERT_TRUE(mxf_mem_file_open_read(chunk_bytes.data(), (int64_t)chunk_bytes.size(), 0, &mem_file));
  klvobj::File chunk_file(mxf_mem_file_get_file(mem_file));
  KIVMXFIO chunk_io(&chunk_file);

  std::string path = kiv_test::TempPath("chunk.mxf");
  {
    Writer writer(path, OP1A_DEFAULT_FLAVOUR);
    writer.AddTracks();
    EXPECT_EQ(10u,
              writer.file->AddWaveChunk(new WaveFileChunk(make_wave_chunk_id("axml"), &chunk_io, false, 0, 300), true));
    writer.file->PrepareWrite();
    writer.Write(2);
    writer.file->CompleteWrite();
  }
  std::vector<PartitionInfo> partitions = read_partitions(path);
  EXPECT_EQ("Hcc(0,0) G(0,10) Bcc(1,0) Bcc(0,2) Fcc(0,0)", sequence_of(partitions));

  std::vector<uint8_t> bytes = kiv_test::ReadFileBytes(path);
  Bytes key = KeyBytes(g_WaveChunk_esselement_key);
  auto found = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
  ASSERT_NE(bytes.end(), found);
  std::vector<uint8_t> length(found + 16, found + 20);
  EXPECT_EQ((std::vector<uint8_t>{0x83, 0x00, 0x01, 0x2c}), length);
  EXPECT_EQ(chunk_bytes, std::vector<uint8_t>(found + 20, found + 320));
}

TEST(OP1ALayoutTest, HeaderMetadataSets) {
  const struct {
    int flavour;
    bool two_tracks;
    uint16_t version;
    mxfUL op;
  } cases[] = {
      {OP1A_DEFAULT_FLAVOUR, true, 259, g_MultiTrack_Stream_Internal_op_1a_label},
      {OP1A_SMPTE_377_2004_FLAVOUR, false, 258, g_UniTrack_Stream_Internal_op_1a_label},
  };
  for (const auto &c : cases) {
    Writer writer(kiv_test::TempPath("sets.mxf"), c.flavour);
    // created sound first: the picture track still sorts first
    OP1APCMTrack *pcm = dynamic_cast<OP1APCMTrack *>(writer.file->CreateTrack(WAVE_PCM));
    pcm->SetQuantizationBits(24);
    if (c.two_tracks) writer.file->CreateTrack(Unc_HD_720p);
    writer.file->PrepareHeaderMetadata();
    klvobj::Preface *preface = writer.file->GetHeaderMetadata()->getPreface();
    EXPECT_EQ(c.version, preface->getVersion());
    EXPECT_EQ(c.op, preface->getOperationalPattern());
    std::vector<mxfUL> labels = preface->getEssenceContainers();
    EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));
    EXPECT_EQ(c.two_tracks ? 3u : 1u, labels.size());

    klvobj::SourcePackage *source = preface->findFileSourcePackages().at(0);
    klvobj::MultipleDescriptor *multiple = dynamic_cast<klvobj::MultipleDescriptor *>(source->getDescriptor());
    EXPECT_EQ(c.two_tracks, multiple != nullptr);
    if (multiple) {
      std::vector<klvobj::GenericDescriptor *> subs = multiple->getSubDescriptorUIDs();
      ASSERT_EQ(2u, subs.size());
      EXPECT_TRUE(dynamic_cast<klvobj::CDCIEssenceDescriptor *>(subs[0]));
      EXPECT_TRUE(dynamic_cast<klvobj::WaveAudioDescriptor *>(subs[1]));
    }
    for (klvobj::GenericPackage *package :
         {(klvobj::GenericPackage *)preface->findMaterialPackage(), (klvobj::GenericPackage *)source}) {
      klvobj::Track *track = dynamic_cast<klvobj::Track *>(package->getTracks().at(0));
      EXPECT_EQ("TC1", track->getTrackName());
      EXPECT_EQ(901u, track->getTrackID());
      klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
      klvobj::TimecodeComponent *tc =
          dynamic_cast<klvobj::TimecodeComponent *>(sequence->getStructuralComponents().at(0));
      EXPECT_EQ(10 * 3600 * 25, tc->getStartTimecode());
      EXPECT_EQ(25, tc->getRoundedTimecodeBase());
    }
  }
}

TEST(OP1ALayoutTest, VariableSizeEssence) {
  const struct {
    int flavour;
    int64_t interval;
    const char *sequence;
    bool metadata_in_footer;
  } cases[] = {
      {OP1A_DEFAULT_FLAVOUR, 0, "Hcc(0,0) Bcc(0,2) Bcc(1,0) Fcc(0,0)", false},
      {OP1A_DEFAULT_FLAVOUR, 4, "Hcc(0,0) Bcc(0,2) Bcc(1,0) Bcc(0,2) Bcc(1,0) Bcc(0,2) Bcc(1,0) Fcc(0,0)", false},
      {OP1A_SINGLE_PASS_WRITE_FLAVOUR, 0, "Hoi(0,0) Boc(0,2) Bcc(1,0) Fcc(0,0)", true},
  };
  for (const auto &c : cases) {
    std::string path = kiv_test::TempPath("vbe.mxf");
    bool warned = false;
    {
      Writer writer(path, c.flavour);
      writer.AddTracks();
      OP1ATrack *anc = writer.file->CreateTrack(ANC_Data);
      writer.file->SetPartitionInterval(c.interval);
      writer.file->SetInputDuration(10);
      {
        essence_test::LogCapture log;
        writer.file->PrepareWrite();
        warned = log.Has(WARN_LOG_LEVEL,
                         "Closing and completing the header partition in a single pass write is not supported because "
                         "essence edit unit size is variable\n");
      }
      std::vector<uint8_t> frame(FRAME_SIZE, 0x80), samples(SOUND_SIZE, 0x11), data(200, 0x44);
      for (uint32_t i = 0; i < 10; i++) {
        writer.file->WriteSamples(writer.picture->GetTrackIndex(), frame.data(), FRAME_SIZE, 1);
        writer.file->WriteSamples(writer.sound->GetTrackIndex(), samples.data(), SOUND_SIZE, 1920);
        writer.file->WriteSamples(anc->GetTrackIndex(), data.data(), 100 + i, 1);
      }
      writer.file->CompleteWrite();
    }
    std::vector<PartitionInfo> partitions = read_partitions(path);
    EXPECT_EQ(c.sequence, sequence_of(partitions)) << c.flavour << " " << c.interval;
    EXPECT_EQ(c.metadata_in_footer, partitions.back().header_byte_count > 0);
    EXPECT_EQ((c.flavour & OP1A_SINGLE_PASS_WRITE_FLAVOUR) != 0, warned);
  }
}

namespace {

std::string xml_document(size_t size) {
  std::string text = "<doc xmlns=\"urn:kiv:test\">";
  const std::string end = "</doc>";
  text += std::string(size - text.size() - end.size(), 'x');
  return text + end;
}

}  // namespace

TEST(OP1ALayoutTest, XMLTracks) {
  std::string small = xml_document(2000);
  std::string large = xml_document(70000);
  std::vector<uint8_t> utf16 = {0xff, 0xfe};
  for (char ch : std::string("<doc xml:lang=\"en\"/>")) {
    utf16.push_back((uint8_t)ch);
    utf16.push_back(0);
  }
  utf16.push_back(0x0a);  // odd length

  std::string path = kiv_test::TempPath("xml.mxf");
  {
    Writer writer(path, OP1A_DEFAULT_FLAVOUR);
    writer.AddTracks();
    OP1AXMLTrack *small_track = writer.file->CreateXMLTrack();
    small_track->SetSource((const uint8_t *)small.data(), (uint32_t)small.size(), true);
    std::string large_path = kiv_test::TempPath("large.xml");
    kiv_test::WriteFileBytes(large_path, std::vector<unsigned char>(large.begin(), large.end()));
    OP1AXMLTrack *large_track = writer.file->CreateXMLTrack();
    large_track->SetSource(large_path);
    OP1AXMLTrack *utf16_track = writer.file->CreateXMLTrack();
    utf16_track->SetSource(utf16.data(), (uint32_t)utf16.size(), false);
    writer.file->PrepareWrite();
    EXPECT_FALSE(small_track->IsGenericStream());
    EXPECT_TRUE(large_track->IsGenericStream());
    EXPECT_FALSE(utf16_track->IsGenericStream());

    klvobj::Preface *preface = writer.file->GetHeaderMetadata()->getPreface();
    EXPECT_EQ(1u, preface->getDMSchemes().size());
    std::vector<klvobj::GenericTrack *> tracks = preface->findMaterialPackage()->getTracks();
    std::vector<klvobj::TextBasedObject *> objects;
    for (klvobj::GenericTrack *track : tracks) {
      if (!dynamic_cast<klvobj::StaticTrack *>(track)) continue;
      klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
      klvobj::DMSegment *segment = dynamic_cast<klvobj::DMSegment *>(sequence->getStructuralComponents().at(0));
      klvobj::TextBasedDMFramework *framework = dynamic_cast<klvobj::TextBasedDMFramework *>(segment->getDMFramework());
      objects.push_back(framework->getTextBasedObject());
    }
    ASSERT_EQ(3u, objects.size());
    klvobj::UTF8TextBasedSet *utf8_set = dynamic_cast<klvobj::UTF8TextBasedSet *>(objects[0]);
    ASSERT_TRUE(utf8_set);
    EXPECT_EQ(2000, utf8_set->getUTF8TextData().length);
    EXPECT_EQ("", utf8_set->getRFC5646TextLanguageCode());
    EXPECT_EQ("urn:kiv:test", utf8_set->getTextDataDescription());
    klvobj::GenericStreamTextBasedSet *stream_set = dynamic_cast<klvobj::GenericStreamTextBasedSet *>(objects[1]);
    ASSERT_TRUE(stream_set);
    EXPECT_EQ(large_track->GetStreamId(), stream_set->getGenericStreamSID());
    EXPECT_EQ(objects[0]->getTextBasedMetadataPayloadSchemaID(), objects[1]->getTextBasedMetadataPayloadSchemaID());
    klvobj::UTF16TextBasedSet *utf16_set = dynamic_cast<klvobj::UTF16TextBasedSet *>(objects[2]);
    ASSERT_TRUE(utf16_set);
    EXPECT_EQ(utf16.size() - 1, utf16_set->getUTF16TextData().length);
    EXPECT_EQ("en", utf16_set->getRFC5646TextLanguageCode());
    EXPECT_FALSE(utf16_set->haveTextDataDescription());

    writer.Write(2);
    writer.file->CompleteWrite();
  }
  std::vector<PartitionInfo> partitions = read_partitions(path);
  EXPECT_EQ("Hcc(0,0) G(0,11) Bcc(1,0) Bcc(0,2) Fcc(0,0)", sequence_of(partitions));
  std::vector<uint8_t> bytes = kiv_test::ReadFileBytes(path);
  const uint8_t key[] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x0c,
                         0x0d, 0x01, 0x05, 0x09, 0x01, 0x00, 0x00, 0x00};
  auto found = std::search(bytes.begin() + partitions[1].this_partition, bytes.end(), key, key + 16);
  ASSERT_NE(bytes.end(), found);
  EXPECT_EQ((std::vector<uint8_t>{0x83, 0x01, 0x11, 0x70}), std::vector<uint8_t>(found + 16, found + 20));
  EXPECT_EQ(large, std::string(found + 20, found + 20 + 70000));
}

TEST(OP1ALayoutTest, XMLInAGenericStreamRefusedWithMinimalPartitions) {
  std::string large = xml_document(70000);
  Writer writer(kiv_test::TempPath("xml_minimal.mxf"), OP1A_MINIMAL_PARTITIONS_FLAVOUR);
  writer.AddTracks();
  writer.file->CreateXMLTrack()->SetSource((const uint8_t *)large.data(), (uint32_t)large.size(), false);
  EXPECT_EQ("XML track's Generic Stream partition is currently incompatible with minimal partitions flavour",
            failure_of([&] { writer.file->PrepareWrite(); }));
}

TEST(OP1ALayoutTest, ClipWrappedStartOffsetMovesTheTimecodeInFrames) {
  Writer writer(kiv_test::TempPath("clip_offset.mxf"), OP1A_DEFAULT_FLAVOUR);
  writer.file->SetClipWrapped(true);
  OP1APCMTrack *pcm = dynamic_cast<OP1APCMTrack *>(writer.file->CreateTrack(WAVE_PCM));
  pcm->SetChannelCount(2);
  pcm->SetQuantizationBits(24);
  // one second of samples before the output start
  writer.file->SetOutputStartOffset(48000);
  writer.file->PrepareWrite();
  std::vector<uint8_t> samples(96000 * 6, 0x22);
  writer.file->WriteSamples(pcm->GetTrackIndex(), samples.data(), (uint32_t)samples.size(), 96000);
  writer.file->CompleteWrite();
  EXPECT_EQ(96000, writer.file->GetContainerDuration());
  EXPECT_EQ(48000, writer.file->GetDuration());

  klvobj::SourcePackage *source = writer.file->GetHeaderMetadata()->getPreface()->findFileSourcePackages().at(0);
  klvobj::Track *track = dynamic_cast<klvobj::Track *>(source->getTracks().at(0));
  EXPECT_EQ(48000, track->getOrigin());
  klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
  klvobj::TimecodeComponent *tc = dynamic_cast<klvobj::TimecodeComponent *>(sequence->getStructuralComponents().at(0));
  ASSERT_TRUE(tc);
  EXPECT_EQ(10 * 3600 * 25 - 25, tc->getStartTimecode());
}
