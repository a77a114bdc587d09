// D-10 clips written through the facade: what each operation reaches, and whole files of every
// IMX kind read back by ffprobe and mediainfo with the input essence unwrapped again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/Partition.h"
#include "objects/metadata/SetClasses.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/d10_mxf/D10File.h"
#include "src/d10_mxf/D10Track.h"
#include "src/d10_mxf/D10XMLTrack.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "src/mxf_helper/UniqueIdHelper.h"
#include "test/support/common/failure_capture.h"
#include "test/support/d10_mxf/d10_essence_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::D10Kind;
using kiv_test::failure_of;

namespace {

typedef std::vector<uint8_t> Bytes;

const mxfRational RATE_25 = {25, 1};
const mxfRational RATE_2997 = {30000, 1001};
const mxfRational RATE_48K = {48000, 1};
const uint32_t FRAMES = 5;

const mxfUL TEXT_BASED_DM_SCHEME = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0c,
                                    0x0d, 0x01, 0x04, 0x01, 0x04, 0x01, 0x01, 0x00};

// Once the clip is created the file belongs to it, so callers hold just the returned pointer. If
// creation is refused, the file stays with the caller, as SupportAndRefusals shows.
std::unique_ptr<ClipWriter> new_d10_clip(const std::string &path, mxfRational rate, int flavour = 0) {
  return std::unique_ptr<ClipWriter>(ClipWriter::OpenNewD10Clip(flavour, klvobj::File::openNew(path), rate));
}

// A failing command is recorded with its output but doesn't stop the test; the caller gets
// whatever text was captured.
std::string run(const std::string &command) {
  std::string out;
  EXPECT_EQ(0, kiv_test::RunCommand(command, &out)) << command << "\n" << out;
  return out;
}

// Interleaved PCM from ffmpeg: a different tone on every channel.
Bytes make_pcm(const std::string &path, uint32_t channels, uint32_t bits, uint32_t base_frequency) {
  std::string exprs;
  for (uint32_t c = 0; c < channels; c++) {
    if (c) exprs += "|";
    // The source filter takes one expression per channel, separated by bars. Base 440 gives 440
    // and 880 Hz and base 700 gives 700 and 1400 Hz, so no two of the four channels used below are
    // alike and a swap would show.
    exprs += "0.5*sin(" + std::to_string(base_frequency * (c + 1)) + "*2*PI*t)";
  }
  // Any depth other than 24 is treated as 16. The name serves both as the codec suffix and as the
  // raw output format, which has no header, so the file holds samples only.
  const char *format = bits == 24 ? "s24le" : "s16le";
  run("ffmpeg -hide_banner -loglevel error -y -f lavfi -i 'aevalsrc=exprs=" + exprs + ":s=48000:d=1' -c:a pcm_" +
      format + " -f " + format + " '" + path + "'");
  return kiv_test::ReadFileBytes(path);
}

// The channels of an interleaved stream from first to first + count - 1.
Bytes channels_of(const Bytes &interleaved, uint32_t channel_count, uint32_t sample_size, uint32_t first,
                  uint32_t count) {
  Bytes out;
  uint32_t block = channel_count * sample_size;
  // An incomplete block at the end is left out. With 8 channels of 3 bytes, a block is 24 bytes,
  // and first 4 with count 2 takes bytes 12 to 17 of each.
  for (size_t pos = 0; pos + block <= interleaved.size(); pos += block) {
    const uint8_t *sample = &interleaved[pos + first * sample_size];
    out.insert(out.end(), sample, sample + count * sample_size);
  }
  return out;
}

// What one partition must carry; a stream number of 0 means that the partition has no index or no
// essence.
struct PartitionRow {
  const mxfKey *key;
  uint32_t index_sid;
  uint32_t body_sid;
};

// The partition packs in file order, each of version 1.2 on the KAG, naming the footer and the
// essence container, and the random index pack after the footer.
void expect_partitions(const std::string &path, const std::vector<PartitionRow> &expected,
                       uint8_t essence_container_byte) {
  // The labels of the D-10 kinds differ here in one byte, which the caller passes in. Each
  // partition must list exactly this label and no second one.
  const mxfUL label = {
      0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x01, essence_container_byte, 0x01};
  std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
  // A failed ASSERT leaves this helper only, and the calling test carries on.
  ASSERT_TRUE(file->readPartitions());
  const std::vector<klvobj::Partition *> &partitions = file->getPartitions();
  ASSERT_EQ(expected.size(), partitions.size());
  for (size_t i = 0; i < expected.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(mxf_equals_key(partitions[i]->getKey(), expected[i].key));
    EXPECT_EQ(expected[i].index_sid, partitions[i]->getIndexSID());
    EXPECT_EQ(expected[i].body_sid, partitions[i]->getBodySID());
    EXPECT_EQ(1, partitions[i]->getMajorVersion());
    EXPECT_EQ(2, partitions[i]->getMinorVersion());
    EXPECT_EQ(0u, partitions[i]->getThisPartition() % 512);
    // The last partition is the footer, and its own pack has to name itself too.
    EXPECT_EQ(partitions.back()->getThisPartition(), partitions[i]->getFooterPartition());
    EXPECT_EQ(std::vector<mxfUL>{label}, partitions[i]->getEssenceContainers());
  }
  Bytes bytes = kiv_test::ReadFileBytes(path);
  ASSERT_GT(bytes.size(), 4u);
  // A random index pack ends with its total size as a 4-byte big-endian number, key included, so
  // counting back from the end of the file leads to its key. The first byte is widened before the
  // shift because 0x80 or more wouldn't fit a signed int.
  size_t rip_size = ((size_t)bytes[bytes.size() - 4] << 24) | (bytes[bytes.size() - 3] << 16) |
                    (bytes[bytes.size() - 2] << 8) | bytes[bytes.size() - 1];
  // A size larger than the file would make the subtraction below wrap around.
  ASSERT_LT(rip_size, bytes.size());
  mxfKey rip_key;
  memcpy(&rip_key, &bytes[bytes.size() - rip_size], sizeof(rip_key));
  EXPECT_TRUE(mxf_equals_key(&rip_key, &g_RandomIndexPack_key));
}

std::string xml_document(size_t size) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<doc xmlns=\"urn:kiv:d10\">";
  const std::string end = "</doc>\n";
  // Fills the element so that the document has exactly size bytes. The fixed text takes 71, so 300
  // leaves room for 229 characters; a size under 71 would wrap around and make the string
  // constructor throw.
  text += std::string(size - text.size() - end.size(), 'x');
  return text + end;
}

}  // namespace

// Each clip operation reaches the D-10 file, each track operation the track class that has it.
TEST(ClipWriterD10Test, OperationsReachTheFileAndTracks) {
  std::string path = kiv_test::TempPath("dispatch.mxf");
  std::unique_ptr<ClipWriter> clip = new_d10_clip(path, RATE_2997, D10File::D10_SINGLE_PASS_WRITE_FLAVOUR);
  D10File *file = clip->GetD10Clip();
  ASSERT_TRUE(file);
  EXPECT_EQ(D10_CLIP_TYPE, clip->GetType());
  EXPECT_FALSE(clip->GetOP1AClip());
  EXPECT_FALSE(clip->GetWaveClip());
  EXPECT_EQ(30000, clip->GetFrameRate().numerator);
  EXPECT_EQ(1001, clip->GetFrameRate().denominator);
  // The rate of 30000/1001 counts timecode in whole frames, so the base rounds up to 30.
  EXPECT_EQ(30, clip->GetStartTimecode().GetRoundedTCBase());
  clip->SetStartTimecode(Timecode(RATE_2997, true, 1234));
  EXPECT_EQ(1234, clip->GetStartTimecode().GetOffset());
  EXPECT_TRUE(clip->GetStartTimecode().IsDropFrame());
  EXPECT_EQ(-1, clip->GetInputDuration());
  file->SetInputDuration(3);
  EXPECT_EQ(3, clip->GetInputDuration());
  EXPECT_EQ(file->GetTrackIdHelper(), clip->GetTrackIdHelper());
  EXPECT_EQ(file->GetStreamIdHelper(), clip->GetStreamIdHelper());
  // A clip of this kind ignores the chunk: the call only has to return, even with a null pointer.
  // Asking for a chunk's stream id is an error instead.
  clip->AddWaveChunk(nullptr, false);
  // clang-format off
  EXPECT_EQ("Clip type does not support Wave chunks", failure_of([&] { clip->GetWaveChunkStreamID(mxfRIFFChunkIDType()); }));
  // clang-format on

  ClipWriterTrack *picture = clip->CreateTrack(D10_50);
  ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);
  ClipWriterTrack *xml = clip->CreateXMLTrack();
  EXPECT_EQ(D10_CLIP_TYPE, picture->GetClipType());
  EXPECT_EQ(D10_50, picture->GetEssenceType());
  // The file numbers its essence tracks in creation order. The clip's own list also counts the XML
  // track, which is why that one is found at index 2.
  EXPECT_EQ(file->GetTrack(0), picture->GetD10Track());
  EXPECT_EQ(file->GetTrack(1), sound->GetD10Track());
  EXPECT_EQ(D10_CLIP_TYPE, xml->GetClipType());
  ASSERT_TRUE(xml->GetD10XMLTrack());
  EXPECT_EQ(xml, clip->GetTrack(2));
  // XML tracks take their ids when created, after the fixed ones of the file
  EXPECT_EQ(9001u, xml->GetD10XMLTrack()->GetTrackId());
  EXPECT_EQ(10u, xml->GetD10XMLTrack()->GetStreamId());
  EXPECT_EQ("Essence track operation on an XML track", failure_of([&] { xml->GetSampleSize(); }));

  picture->SetAspectRatio({4, 3});
  picture->SetSamplingRate({44100, 1});  // not a sound track: ignored
  sound->SetAspectRatio({1, 1});         // not a picture track: ignored
  sound->SetChannelCount(2);
  sound->SetQuantizationBits(24);
  sound->SetOutputTrackNumber(5);
  sound->SetSequenceOffset(2);
  // A refused depth leaves the earlier value alone: the sample size of 6 and the descriptor's 24
  // bits are checked further down.
  EXPECT_EQ("Audio quantization bits is set to 20; D-10 requires audio quantization bits 16 or 24",
            failure_of([&] { sound->SetQuantizationBits(20); }));
  std::string document = xml_document(300);
  std::string xml_path = kiv_test::TempPath("doc.xml");
  kiv_test::WriteFileBytes(xml_path, Bytes(document.begin(), document.end()));
  xml->SetXMLSource(xml_path);
  xml->SetXMLLanguageCode("en");

  // No header metadata exists until it is prepared, so the settings above all come first.
  EXPECT_FALSE(clip->GetHeaderMetadata());
  clip->PrepareHeaderMetadata();
  ASSERT_TRUE(clip->GetHeaderMetadata());
  EXPECT_EQ(file->GetDataModel(), clip->GetDataModel());

  EXPECT_TRUE(picture->IsPicture());
  EXPECT_FALSE(sound->IsPicture());
  // 50 Mbit/s is 6250000 bytes a second; times 1001/30000 that is 208541.67 a frame, rounded down.
  EXPECT_EQ(208541u, picture->GetSampleSize());
  // Two channels of 3 bytes each.
  EXPECT_EQ(6u, sound->GetSampleSize());
  EXPECT_EQ(0u, picture->GetChannelCount());
  EXPECT_EQ(2u, sound->GetChannelCount());
  EXPECT_EQ(std::vector<uint32_t>{1}, picture->GetShiftedSampleSequence());
  // The unshifted sequence is 1602, 1601, 1602, 1601, 1602. The offset of 2 starts it at the third
  // entry and wraps around, so the last two values here are the first two of the original.
  EXPECT_EQ((std::vector<uint32_t>{1602, 1601, 1602, 1602, 1601}), sound->GetShiftedSampleSequence());
  EXPECT_EQ(picture->GetD10Track()->GetMXFDescriptorHelper(), picture->GetMXFDescriptorHelper());
  EXPECT_EQ(5u, sound->GetD10Track()->GetOutputTrackNumber());

  klvobj::Preface *preface = clip->GetHeaderMetadata()->getPreface();
  EXPECT_EQ(std::vector<mxfUL>{TEXT_BASED_DM_SCHEME}, preface->getDMSchemes());
  klvobj::SourcePackage *source = preface->findFileSourcePackages().at(0);
  std::vector<klvobj::GenericDescriptor *> subs =
      dynamic_cast<klvobj::MultipleDescriptor *>(source->getDescriptor())->getSubDescriptorUIDs();
  // One descriptor for picture and one for sound; the XML track adds none.
  ASSERT_EQ(2u, subs.size());
  mxfRational aspect = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(subs[0])->getAspectRatio();
  // Still 4:3, so the 1:1 given to the sound track had no effect on the picture.
  EXPECT_EQ(4, aspect.numerator);
  EXPECT_EQ(3, aspect.denominator);
  klvobj::GenericSoundEssenceDescriptor *sound_descriptor =
      dynamic_cast<klvobj::GenericSoundEssenceDescriptor *>(subs[1]);
  EXPECT_EQ(8u, sound_descriptor->getChannelCount());  // channels 5 and 6 need the eight-channel element
  EXPECT_EQ(24u, sound_descriptor->getQuantizationBits());

  // the document is small enough for the header metadata, on a static track after TC1, V1 and A1
  std::vector<klvobj::GenericTrack *> tracks = preface->findMaterialPackage()->getTracks();
  ASSERT_EQ(4u, tracks.size());
  klvobj::StaticTrack *xml_track = dynamic_cast<klvobj::StaticTrack *>(tracks[3]);
  ASSERT_TRUE(xml_track);
  EXPECT_EQ(9001u, xml_track->getTrackID());
  klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(xml_track->getSequence());
  // The document is nested several levels deep: the static track's sequence holds a segment, the
  // segment a framework, and the framework the text set with the bytes.
  klvobj::DMSegment *segment = dynamic_cast<klvobj::DMSegment *>(sequence->getStructuralComponents().at(0));
  klvobj::TextBasedDMFramework *framework = dynamic_cast<klvobj::TextBasedDMFramework *>(segment->getDMFramework());
  klvobj::UTF8TextBasedSet *text = dynamic_cast<klvobj::UTF8TextBasedSet *>(framework->getTextBasedObject());
  ASSERT_TRUE(text);
  klvobj::ByteArray data = text->getUTF8TextData();
  // The data isn't a terminated string, so the length has to be passed along.
  EXPECT_EQ(document, std::string((const char *)data.data, data.length));
  EXPECT_EQ("en", text->getRFC5646TextLanguageCode());
  // The test never sets this value: it is the namespace that xml_document puts on the root
  // element.
  EXPECT_EQ("urn:kiv:d10", text->getTextDataDescription());
}

// What the facade refuses or cannot support for the D-10 kind.
TEST(ClipWriterD10Test, SupportAndRefusals) {
  struct Support {
    EssenceType essence_type;
    // A frame rate for picture types but a sampling rate for WAVE_PCM, which is why 48000 is
    // accepted there and 44100 is not.
    mxfRational rate;
    bool supported;
  };
  const Support support[] = {
      {D10_30, RATE_25, true},    {D10_40, RATE_2997, true},     {D10_50, RATE_25, true},  {D10_50, {24, 1}, false},
      {WAVE_PCM, RATE_48K, true}, {WAVE_PCM, {44100, 1}, false}, {Unc_SD, RATE_25, false},
  };
  for (const Support &s : support) {
    SCOPED_TRACE(s.essence_type);
    EXPECT_EQ(s.supported, ClipWriterTrack::IsSupported(D10_CLIP_TYPE, s.essence_type, s.rate));
  }

  // refused before the file is taken over
  std::string path = kiv_test::TempPath("refused.mxf");
  // Kept as a raw pointer because both calls below are refused and the test has to delete the file
  // itself. That must happen before the same path is opened again for the next clip.
  klvobj::File *out = klvobj::File::openNew(path);
  // clang-format off
  EXPECT_EQ("'frame_rate == FRAME_RATE_25 || frame_rate == FRAME_RATE_2997' check failed", failure_of([&] { ClipWriter::OpenNewD10Clip(0, out, {24, 1}); }));
  EXPECT_EQ("The D-10 MD5 flavour requires the single pass flavour", failure_of([&] { ClipWriter::OpenNewD10Clip(D10File::D10_MD5_WRITE_FLAVOUR, out, RATE_25); }));
  // clang-format on
  delete out;

  // a document that needs its own partition cannot be placed ahead in single pass
  std::unique_ptr<ClipWriter> clip = new_d10_clip(path, RATE_25, D10File::D10_SINGLE_PASS_WRITE_FLAVOUR);
  clip->GetD10Clip()->SetInputDuration(1);
  clip->CreateTrack(D10_30);
  // An item in a metadata set has a 2-byte length, so it holds at most 65535 bytes and a document
  // of 70000 can't be stored in one.
  std::string large = xml_document(70000);
  clip->CreateXMLTrack()->GetD10XMLTrack()->SetSource((const uint8_t *)large.data(), (uint32_t)large.size(), true);
  EXPECT_EQ("XML track's Generic Stream partition is currently incompatible with single pass flavours",
            failure_of([&] { clip->PrepareWrite(); }));
}

// Every IMX kind at both rates: two stereo tracks on AES-3 channels 1-2 and 5-6 (16-bit at one
// rate, 24-bit at the other), read by ffprobe and mediainfo; ffmpeg gives back the frames (the
// shorter frames of one rate padded with zeros to the kind's size) and the PCM of both tracks in
// their channels of the eight-channel element, silence elsewhere.
TEST(ClipWriterD10Test, EveryKindReadBackWithItsEssence) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  for (const D10Kind &kind : kiv_test::D10_KINDS) {
    SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(kind.rate.numerator));
    bool is_25 = kind.rate.numerator == 25;
    uint32_t bits = is_25 ? 24 : 16;
    uint32_t sample_size = bits / 8;
    std::string dir = kiv_test::TempDir();
    // The last argument asks for the shorter frames at 30000/1001. The size check in the video
    // comparison below confirms that they really are shorter, so the padding is put to the test.
    std::vector<Bytes> frames = kiv_test::MakeD10Frames(kind, FRAMES, dir, !is_25);
    ASSERT_EQ(FRAMES, frames.size());
    Bytes pcm_a = make_pcm(dir + "/a.pcm", 2, bits, 440);
    Bytes pcm_b = make_pcm(dir + "/b.pcm", 2, bits, 700);
    std::string path = dir + "/clip.mxf";

    uint32_t samples_written = 0;
    {
      std::unique_ptr<ClipWriter> clip = new_d10_clip(path, kind.rate);
      Timecode start(kind.rate, false, 10, 0, 0, 0);
      clip->SetStartTimecode(start);
      clip->SetClipName("d10 clip");
      clip->CreateTrack(kind.type);
      // A braced list is evaluated from left to right, so these become tracks 1 and 2 of the clip
      // after the picture at 0. WriteSamples below relies on those numbers.
      ClipWriterTrack *tracks[2] = {clip->CreateTrack(WAVE_PCM), clip->CreateTrack(WAVE_PCM)};
      for (ClipWriterTrack *track : tracks) {
        track->SetChannelCount(2);
        track->SetQuantizationBits(bits);
        // Both tracks need the same offset because the loop takes the sample count from the first
        // track and uses it for both.
        track->SetSequenceOffset(0);
      }
      // Moves the second pair to channels 5 and 6. The first track keeps its default place on
      // channels 1 and 2.
      tracks[1]->SetOutputTrackNumber(5);
      clip->PrepareWrite();
      std::vector<uint32_t> sequence = tracks[0]->GetShiftedSampleSequence();
      for (uint32_t f = 0; f < FRAMES; f++) {
        // The sequence repeats, so the index wraps around if it is shorter than the number of
        // frames. Samples are counted per channel.
        uint32_t samples = sequence[f % sequence.size()];
        // A byte position: samples so far, times 2 channels, times the sample size. The second
        // 24-bit frame at 25 starts at 1920 * 2 * 3 = 11520.
        uint32_t offset = samples_written * 2 * sample_size;
        clip->WriteSamples(0, frames[f].data(), (uint32_t)frames[f].size(), 1);
        clip->WriteSamples(1, &pcm_a[offset], samples * 2 * sample_size, samples);
        clip->WriteSamples(2, &pcm_b[offset], samples * 2 * sample_size, samples);
        samples_written += samples;
      }
      clip->CompleteWrite();
      EXPECT_EQ(FRAMES, clip->GetDuration());
      EXPECT_EQ(FRAMES, tracks[0]->GetDuration());
      EXPECT_EQ(FRAMES, tracks[1]->GetContainerDuration());
    }
    EXPECT_EQ(is_25 ? 9600u : 8008u, samples_written);
    // Essence and index both sit in the header partition here, so the file has no body partition
    // and the footer carries neither.
    expect_partitions(path, {{&g_ClosedComplete_Header_pp_key, 1, 2}, {&g_ClosedComplete_Footer_pp_key, 0, 0}},
                      kind.essence_container_byte);

    std::string probe = run("ffprobe -v error -show_format -show_streams '" + path + "'");
    for (std::string expected :
         {std::string("codec_name=mpeg2video"), std::string("width=720"),
          std::string("height=") + (is_25 ? "608" : "512"),
          std::string(is_25 ? "codec_name=pcm_s24le" : "codec_name=pcm_s16le"), std::string("sample_rate=48000"),
          std::string("channels=8"), std::string("duration_ts=5"), std::string("timecode=10:00:00:00")}) {
      EXPECT_NE(std::string::npos, probe.find(expected)) << expected << "\n" << probe;
    }
    std::string info = run("mediainfo '" + path + "'");
    EXPECT_NE(std::string::npos, info.find(kind.name)) << info;
    EXPECT_NE(std::string::npos, info.find("OP-1a")) << info;

    std::string video_path = dir + "/v.m2v";
    // Copies the stream without encoding it again, so the result can be compared byte for byte
    // with the input.
    run("ffmpeg -v error -y -i '" + path + "' -map 0:v -c copy -f mpeg2video '" + video_path + "'");
    Bytes expected_video;
    for (const Bytes &frame : frames) {
      EXPECT_EQ(is_25, frame.size() == kind.max_frame_size);
      expected_video.insert(expected_video.end(), frame.begin(), frame.end());
      // Adds zeros up to the kind's full size, which is what the file stores for a shorter frame.
      // At 25 the frame is already full and nothing is added.
      expected_video.resize(expected_video.size() + kind.max_frame_size - frame.size(), 0);
    }
    EXPECT_TRUE(kiv_test::ReadFileBytes(video_path) == expected_video);

    std::string audio_path = dir + "/a8.pcm";
    const char *format = bits == 24 ? "s24le" : "s16le";
    run("ffmpeg -v error -y -i '" + path + "' -map 0:a -c:a pcm_" + format + " -f " + format + " '" + audio_path + "'");
    Bytes audio = kiv_test::ReadFileBytes(audio_path);
    // Every sample has all eight channels: 9600 * 8 * 3 = 230400 bytes at 25 and 8008 * 8 * 2 =
    // 128128 at the other rate.
    ASSERT_EQ(samples_written * 8 * sample_size, audio.size());
    Bytes written_a(pcm_a.begin(), pcm_a.begin() + samples_written * 2 * sample_size);
    Bytes written_b(pcm_b.begin(), pcm_b.begin() + samples_written * 2 * sample_size);
    EXPECT_TRUE(channels_of(audio, 8, sample_size, 0, 2) == written_a);
    // Channel numbers count from 0 here, so output track 5 is found at 4.
    EXPECT_TRUE(channels_of(audio, 8, sample_size, 4, 2) == written_b);
    // Channels 3, 4, 7 and 8 in the numbering from 1, to which no track was assigned.
    for (uint32_t silent : {2u, 3u, 6u, 7u}) {
      Bytes channel = channels_of(audio, 8, sample_size, silent, 1);
      EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](uint8_t b) { return b == 0; })) << silent;
    }
  }
}

// A document too large for the header metadata goes to a generic stream partition of its own
// after the header partition, and the essence then follows in a body partition; a small one stays
// in the header metadata. Readers still find the essence, and the partition holds the document
// unchanged.
TEST(ClipWriterD10Test, LargeXMLInAGenericStreamPartition) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  const D10Kind &kind = kiv_test::D10_KINDS[2];
  std::string dir = kiv_test::TempDir();
  std::vector<Bytes> frames = kiv_test::MakeD10Frames(kind, FRAMES, dir);
  ASSERT_EQ(FRAMES, frames.size());
  std::string large = xml_document(70000);
  std::string xml_path = dir + "/large.xml";
  kiv_test::WriteFileBytes(xml_path, Bytes(large.begin(), large.end()));
  std::string path = dir + "/xml.mxf";
  {
    std::unique_ptr<ClipWriter> clip = new_d10_clip(path, kind.rate);
    clip->CreateTrack(kind.type);
    ClipWriterTrack *small = clip->CreateXMLTrack();
    std::string small_path = dir + "/small.xml";
    std::string document = xml_document(1000);
    kiv_test::WriteFileBytes(small_path, Bytes(document.begin(), document.end()));
    small->SetXMLSource(small_path);
    ClipWriterTrack *xml = clip->CreateXMLTrack();
    xml->SetXMLSource(xml_path);
    clip->PrepareWrite();
    // Known only after PrepareWrite, which places each document according to its size.
    EXPECT_FALSE(small->GetD10XMLTrack()->IsGenericStream());
    EXPECT_TRUE(xml->GetD10XMLTrack()->IsGenericStream());
    // The small document's track was created first and took stream 10, though it needs no
    // partition. The number 11 comes back below as the body SID of the generic stream partition.
    EXPECT_EQ(11u, xml->GetD10XMLTrack()->GetStreamId());
    for (const Bytes &frame : frames) clip->WriteSamples(0, frame.data(), (uint32_t)frame.size(), 1);
    clip->CompleteWrite();
  }
  // Compared with a file without a large document, the essence stream 2 moves from the header to a
  // body partition, while the index stream 1 stays in the header.
  expect_partitions(path,
                    {{&g_ClosedComplete_Header_pp_key, 1, 0},
                     {&g_GenericStream_pp_key, 0, 11},
                     {&g_ClosedComplete_Body_pp_key, 0, 2},
                     {&g_ClosedComplete_Footer_pp_key, 0, 0}},
                    kind.essence_container_byte);

  Bytes bytes = kiv_test::ReadFileBytes(path);
  const uint8_t key[] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x0c,
                         0x0d, 0x01, 0x05, 0x09, 0x01, 0x00, 0x00, 0x00};
  auto found = std::search(bytes.begin(), bytes.end(), key, key + 16);
  ASSERT_NE(bytes.end(), found);
  // The byte 0x83 says that three length bytes follow, and 0x011170 is 70000. The document
  // therefore starts 20 bytes after the key.
  EXPECT_EQ((Bytes{0x83, 0x01, 0x11, 0x70}), Bytes(found + 16, found + 20));
  EXPECT_EQ(large, std::string(found + 20, found + 20 + 70000));

  std::string probe = run("ffprobe -v error -show_streams '" + path + "'");
  EXPECT_NE(std::string::npos, probe.find("codec_name=mpeg2video")) << probe;
  EXPECT_NE(std::string::npos, probe.find("duration_ts=5")) << probe;
  EXPECT_NE(std::string::npos, run("mediainfo '" + path + "'").find(kind.name));
  std::string video_path = dir + "/v.m2v";
  run("ffmpeg -v error -y -i '" + path + "' -map 0:v -c copy -f mpeg2video '" + video_path + "'");
  Bytes expected_video;
  // The frames are joined without padding, which matches only if each one fills the kind's frame
  // size.
  for (const Bytes &frame : frames) expected_video.insert(expected_video.end(), frame.begin(), frame.end());
  EXPECT_TRUE(kiv_test::ReadFileBytes(video_path) == expected_video);
}

// The space kept after the header metadata: the writer's default or the AS-11 one, or what the
// clip asks for, each with a further 8192 bytes, then up to the KAG.
TEST(ClipWriterD10Test, HeaderMetadataReserve) {
  struct Case {
    int flavour;
    int64_t reserve;  // -1: the default
    uint64_t min_bytes;
  };
  // The sums are 16384, 4210688 and 108192. The last two share a flavour, so the third shows that
  // a requested reserve replaces the larger default and isn't added to it.
  const Case cases[] = {
      {0, -1, 8192 + 8192},
      {D10File::D10_AS11_FLAVOUR, -1, 0x402000 + 8192},
      {D10File::D10_AS11_FLAVOUR, 100000, 100000 + 8192},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.min_bytes);
    std::string path = kiv_test::TempPath("reserve.mxf");
    {
      std::unique_ptr<ClipWriter> clip = new_d10_clip(path, RATE_25, c.flavour);
      // Has to come before PrepareWrite, which lays out the header.
      if (c.reserve >= 0) clip->ReserveHeaderMetadataSpace((uint32_t)c.reserve);
      clip->CreateTrack(D10_30);
      clip->PrepareWrite();
      // Completing without a single frame is allowed and leaves a readable file of duration 0.
      clip->CompleteWrite();
      EXPECT_EQ(0, clip->GetDuration());
    }
    std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
    ASSERT_TRUE(file->readPartitions());
    uint64_t header_bytes = file->getPartitions().at(0)->getHeaderByteCount();
    // the metadata of one picture and one sound track takes a few kilobytes
    EXPECT_GE(header_bytes, c.min_bytes + 2000);
    // The allowed window is 6000 bytes wide. Leaving out the further 8192 bytes, or adding them
    // twice, would shift the count by more than that and fail one of the two checks.
    EXPECT_LT(header_bytes, c.min_bytes + 8000);
  }
}
