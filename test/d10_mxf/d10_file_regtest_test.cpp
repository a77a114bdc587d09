// Whole D-10 files written in regression-test mode, read back and by ffprobe and mediainfo.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/d10_mxf/D10File.h"
#include "src/d10_mxf/D10PCMTrack.h"
#include "src/d10_mxf/D10Track.h"
#include "test/support/common/failure_capture.h"
#include "test/support/d10_mxf/d10_essence_support.h"
#include "test/support/mxf_op1a/op1a_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::D10Kind;
using kiv_test::failure_of;

namespace {

const mxfRational k25 = {25, 1};
const mxfRational k2997 = {30000, 1001};
// Five frames cover one whole round of the 29.97 Hz sound sequence, so each of its sample counts
// is written once.
const uint32_t FRAMES = 5;

const D10Kind &IMX50 = kiv_test::D10_KINDS[2];
const D10Kind &IMX30 = kiv_test::D10_KINDS[3];

// The callers compare the number of frames returned with FRAMES before using them, so that a
// failed encode ends the test early.
std::vector<Bytes> MakeD10Frames(const D10Kind &kind = IMX50) {
  return kiv_test::MakeD10Frames(kind, FRAMES, kiv_test::TempDir());
}

// A 16-bit stereo track on AES-3 channels 1-2 and another on 7-8, so the element has 8 channels.
void WriteD10File(const std::string &path, int flavour, const std::vector<Bytes> &frames, int64_t input_duration,
                  std::string *md5, const D10Kind &kind = IMX50, bool force_cbe_duration0 = false) {
  // A global switch that affects later writers too. It is put back at the end of this function,
  // but an exception on the way skips that, so a caller expecting a failure has to reset it.
  KIV_REGRESSION_TEST = true;
  // The D10File takes over the opened file, which is why nothing here deletes it.
  D10File file(flavour, klvobj::File::openNew(path), kind.rate);
  file.SetInputDuration(input_duration);
  file.ForceWriteCBEDuration0(force_cbe_duration0);
  file.CreateTrack(kind.type);
  // CreateTrack returns the general track type, while the channel count and the sequence offset
  // are set through the PCM type.
  D10PCMTrack *a = dynamic_cast<D10PCMTrack *>(file.CreateTrack(WAVE_PCM));
  D10PCMTrack *b = dynamic_cast<D10PCMTrack *>(file.CreateTrack(WAVE_PCM));
  a->SetChannelCount(2);
  b->SetChannelCount(2);
  // The AES-3 channel index is the track number minus 1, so number 7 puts this stereo pair at
  // indexes 6 and 7. The first track takes number 1 by default, and the two pairs stay apart.
  b->SetOutputTrackNumber(7);
  // Fixing the offset before PrepareWrite makes the sample counts known in advance. The loop below
  // relies on that to hand over exactly the samples that belong to each frame.
  a->SetSequenceOffset(0);
  file.PrepareWrite();
  std::vector<uint32_t> sequence = a->GetShiftedSampleSequence();
  // Four bytes are one 16-bit stereo sample. 1920 samples are the most a frame takes at either
  // rate, so the same buffer also serves the 1601 and 1602 of 29.97 Hz.
  std::vector<uint8_t> audio(1920 * 4);
  // Sets the high byte of each little-endian 16-bit value and leaves the low byte zero. The value
  // steps up every two stereo samples and wraps after 512.
  for (size_t i = 0; i < audio.size(); i += 2) audio[i + 1] = (uint8_t)(i / 8);
  for (size_t f = 0; f < frames.size(); f++) {
    // The index wraps around the sequence, so this works for a sequence of any length, from one
    // entry up.
    uint32_t samples = sequence[f % sequence.size()];
    file.GetTrack(0)->WriteSamples(frames[f].data(), (uint32_t)frames[f].size(), 1);
    a->WriteSamples(audio.data(), samples * 4, samples);
    b->WriteSamples(audio.data(), samples * 4, samples);
  }
  file.CompleteWrite();
  // The digest is read after CompleteWrite, because the bytes written on completion belong to it
  // as well.
  if (md5) *md5 = file.GetMD5DigestStr();
  KIV_REGRESSION_TEST = false;
}

TEST(D10FileTest, FfprobeAndMediainfoReadTheFile) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  for (const D10Kind &kind : {IMX50, IMX30}) {
    std::vector<Bytes> frames = MakeD10Frames(kind);
    ASSERT_EQ(frames.size(), FRAMES);
    std::string path = kiv_test::TempPath("d10.mxf");
    WriteD10File(path, 0, frames, -1, nullptr, kind);

    std::vector<uint8_t> bytes = kiv_test::ReadFileBytes(path);
    std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
    // The partition list is filled by this call, so it has to come before getPartitions.
    file->readPartitions();
    const std::vector<klvobj::Partition *> &partitions = file->getPartitions();
    ASSERT_EQ(partitions.size(), 2u);
    EXPECT_TRUE(mxf_equals_key(partitions[0]->getKey(), &g_ClosedComplete_Header_pp_key));
    EXPECT_EQ(partitions[0]->getMinorVersion(), 2);
    EXPECT_EQ(partitions[0]->getKagSize(), 512u);
    EXPECT_EQ(partitions[0]->getBodySID(), 2u);
    EXPECT_EQ(partitions[0]->getIndexSID(), 1u);
    // one CBE segment in the header partition, rewritten with the real duration
    std::vector<std::unique_ptr<klvobj::IndexTableSegment>> segments = kiv_test::ReadSegments(bytes);
    ASSERT_EQ(segments.size(), 1u);
    // Each edit unit has the same byte count, so one segment with a size and a duration describes
    // the whole file without an entry for every frame.
    EXPECT_EQ(segments[0]->getEditUnitByteCount(), kind.edit_unit_byte_count);
    EXPECT_EQ(segments[0]->getIndexDuration(), 5);
    EXPECT_EQ(segments[0]->getIndexSID(), 1u);
    EXPECT_EQ(segments[0]->getBodySID(), 2u);
    // The three deltas are where the system, picture and sound items start within a package. The
    // picture item size includes its padding.
    for (uint32_t delta : {0u, 512u, 512u + kind.picture_item_size})
      EXPECT_TRUE(segments[0]->haveDeltaEntryAtDelta(delta, 0));
    // the packages end where the footer starts
    EXPECT_EQ(partitions[0]->getFooterPartition(), partitions[1]->getThisPartition());
    // The footer starts on a 512-byte boundary, the KAG size checked above, because the content
    // packages before it are padded to that size.
    EXPECT_EQ(partitions[1]->getThisPartition() % 512, 0u);

    std::string probe;
    ASSERT_EQ(0, kiv_test::RunCommand("ffprobe -v error -show_format -show_streams '" + path + "'", &probe));
    EXPECT_NE(std::string::npos, probe.find("operational_pattern_ul=060e2b34.04010101.0d010201.01010900")) << probe;
    EXPECT_NE(std::string::npos, probe.find("codec_name=mpeg2video")) << probe;
    EXPECT_NE(std::string::npos, probe.find("width=720")) << probe;
    // The stored height is 32 lines more than the 576 or 480 active lines, as D-10 pictures carry
    // extra lines above the image.
    EXPECT_NE(std::string::npos, probe.find(std::string("height=") + (kind.rate == k25 ? "608" : "512"))) << probe;
    // Two stereo tracks are written, yet the file shows a single sound stream of eight channels,
    // since the second pair sits on the last two of them.
    EXPECT_NE(std::string::npos, probe.find("channels=8")) << probe;
    EXPECT_NE(std::string::npos, probe.find("sample_rate=48000")) << probe;
    EXPECT_NE(std::string::npos, probe.find(kind.rate == k25 ? "r_frame_rate=25/1" : "r_frame_rate=30000/1001"))
        << probe;
    EXPECT_NE(std::string::npos, probe.find("duration_ts=5")) << probe;
    EXPECT_NE(std::string::npos, probe.find("timecode=00:00:00:00")) << probe;

    std::string info;
    ASSERT_EQ(0, kiv_test::RunCommand("mediainfo '" + path + "'", &info));
    EXPECT_NE(std::string::npos, info.find("OP-1a")) << info;
    EXPECT_NE(std::string::npos, info.find(kind.name)) << info;
    EXPECT_NE(std::string::npos, info.find(kind.rate == k25 ? "25.000 FPS" : "29.970")) << info;
    EXPECT_NE(std::string::npos, info.find("8 channels")) << info;

    // the picture comes back unchanged
    std::string extracted = kiv_test::TempPath("v.m2v");
    // Stream copy avoids decoding and encoding again, so the extracted video can be compared with
    // the input frames byte for byte.
    ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -v error -y -i '" + path + "' -map 0:v -c copy -f mpeg2video '" +
                                      extracted + "'"));
    Bytes video = kiv_test::ReadFileBytes(extracted);
    Bytes expected;
    for (const Bytes &frame : frames) expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_TRUE(video == expected);
  }
}

TEST(D10FileTest, SinglePassAndMD5) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::vector<Bytes> frames = MakeD10Frames();
  ASSERT_EQ(frames.size(), FRAMES);
  std::string path = kiv_test::TempPath("single.mxf");
  std::string md5;
  // Single pass needs the duration up front, as the header is not rewritten afterwards. That is
  // also what lets a digest gathered while writing match the finished file.
  WriteD10File(path, D10File::D10_SINGLE_PASS_WRITE_FLAVOUR | D10File::D10_MD5_WRITE_FLAVOUR, frames, FRAMES, &md5);
  std::string sum;
  ASSERT_EQ(0, kiv_test::RunCommand("md5sum '" + path + "'", &sum));
  // md5sum prints the 32 hex digits first and the file name after them, so the rest of the line is
  // cut off.
  EXPECT_EQ(sum.substr(0, 32), md5);
  // the header partition is closed and complete from the start; the packages end at its footer offset
  std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
  file->readPartitions();
  ASSERT_EQ(file->getPartitions().size(), 2u);
  EXPECT_TRUE(mxf_equals_key(file->getPartitions()[0]->getKey(), &g_ClosedComplete_Header_pp_key));
  // In single pass the footer position is written to the header before any frame exists. It must
  // agree with where the footer really ends up, which depends on the announced duration being
  // right.
  EXPECT_EQ(file->getPartitions()[0]->getFooterPartition(), file->getPartitions()[1]->getThisPartition());

  // a duration that does not match is caught at completion
  std::string short_path = kiv_test::TempPath("short.mxf");
  EXPECT_EQ(failure_of(
                [&] { WriteD10File(short_path, D10File::D10_SINGLE_PASS_WRITE_FLAVOUR, frames, FRAMES + 1, nullptr); }),
            "Single pass write failed because D10 output duration 5 does not equal set input duration 6");
  // The failed write above left by an exception before it could clear the switch, so it is cleared
  // here for the tests that follow.
  KIV_REGRESSION_TEST = false;
}

TEST(D10FileTest, ForcedCBEDurationZero) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::vector<Bytes> frames = MakeD10Frames();
  ASSERT_EQ(frames.size(), FRAMES);
  std::string path = kiv_test::TempPath("cbe0.mxf");
  // Same input as an ordinary write, where the index duration would be 5; the flag makes the index
  // segment keep 0.
  WriteD10File(path, 0, frames, -1, nullptr, IMX50, true);
  std::vector<std::unique_ptr<klvobj::IndexTableSegment>> segments =
      kiv_test::ReadSegments(kiv_test::ReadFileBytes(path));
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0]->getIndexDuration(), 0);
}

TEST(D10FileTest, Refusals) {
  std::string path = kiv_test::TempPath("refused.mxf");
  // Both constructors below fail before they take over this file, so it can be handed to the
  // second after the first, and this test has to delete it itself.
  klvobj::File *out = klvobj::File::openNew(path);
  EXPECT_EQ(failure_of([&] { D10File file(D10File::D10_MD5_WRITE_FLAVOUR, out, k25); }),
            "The D-10 MD5 flavour requires the single pass flavour");
  EXPECT_EQ(failure_of([&] {
              D10File file(0, out, {24, 1});
            }),
            "'frame_rate == FRAME_RATE_25 || frame_rate == FRAME_RATE_2997' check failed");
  delete out;

  D10File file(0, klvobj::File::openNew(path), k2997);
  // The header metadata cannot be built without a picture track. The refusals on this object leave
  // it usable, and the test goes on with it up to a successful PrepareHeaderMetadata.
  EXPECT_EQ(failure_of([&] { file.PrepareHeaderMetadata(); }), "'mPictureTrack' check failed");
  file.CreateTrack(D10_30);
  EXPECT_EQ(failure_of([&] { file.CreateTrack(D10_50); }), "'!mPictureTrack' check failed");
  D10PCMTrack *pcm = dynamic_cast<D10PCMTrack *>(file.CreateTrack(WAVE_PCM));
  // The sample size is checked as soon as it is set, and not put off until the header is prepared.
  EXPECT_EQ(failure_of([&] { pcm->SetQuantizationBits(20); }),
            "Audio quantization bits is set to 20; D-10 requires audio quantization bits 16 or 24");
  // Zero has to be refused because the channel index is the number minus 1, which would fall below
  // the first channel.
  EXPECT_EQ(failure_of([&] { pcm->SetOutputTrackNumber(0); }),
            "A zero D-10 AES-3 track number is not allowed. The AES-3 sound channel index is calculated as track "
            "number - 1");
  EXPECT_FALSE(D10Track::IsSupported(D10_50, {24, 1}));
  // A sampling rate other than 48 kHz is refused for sound, just as 24 Hz is for the picture
  // above.
  EXPECT_FALSE(D10Track::IsSupported(WAVE_PCM, {44100, 1}));
  pcm->SetSequenceOffset(1);
  file.PrepareHeaderMetadata();
  // Offset 1 rotates {1602, 1601, 1602, 1601, 1602} by one place to the left, so the first entry
  // moves to the end.
  EXPECT_EQ(pcm->GetShiftedSampleSequence(), (std::vector<uint32_t>{1601, 1602, 1601, 1602, 1602}));
}

TEST(D10FileTest, UnnumberedSoundTracksFollowThePreviousNumber) {
  std::string path = kiv_test::TempPath("numbers.mxf");
  D10File file(0, klvobj::File::openNew(path), k25);
  file.CreateTrack(D10_50);
  D10Track *a = file.CreateTrack(WAVE_PCM);
  D10Track *b = file.CreateTrack(WAVE_PCM);
  b->SetOutputTrackNumber(5);
  D10Track *c = file.CreateTrack(WAVE_PCM);
  // Missing numbers are filled in here, in order of creation: the first sound track gets 1, the
  // second keeps its 5, and the third follows with 6.
  file.PrepareHeaderMetadata();
  EXPECT_EQ(a->GetOutputTrackNumber(), 1u);
  EXPECT_EQ(b->GetOutputTrackNumber(), 5u);
  EXPECT_EQ(c->GetOutputTrackNumber(), 6u);

  // two unnumbered stereo tracks collide
  D10File stereo(0, klvobj::File::openNew(path), k25);
  stereo.CreateTrack(D10_50);
  // Automatic numbers go up by one whatever the channel count. These tracks get numbers 1 and 2,
  // so they start at indexes 0 and 1, and with two channels each both claim index 1.
  dynamic_cast<D10PCMTrack *>(stereo.CreateTrack(WAVE_PCM))->SetChannelCount(2);
  dynamic_cast<D10PCMTrack *>(stereo.CreateTrack(WAVE_PCM))->SetChannelCount(2);
  EXPECT_EQ(failure_of([&] { stereo.PrepareHeaderMetadata(); }), "Duplicate AES-3 channel indexes");
}

TEST(D10FileTest, HeaderMetadata) {
  // label_byte is the one byte of the essence container label that varies between these cases, and
  // channel_count is the count expected in the descriptor. That count is 8 when the sound reaches
  // past the fourth channel and 4 without any sound track.
  struct Case {
    mxfRational rate;
    EssenceType type;
    uint8_t label_byte;
    bool with_sound;
    uint32_t channel_count;
  };
  const Case cases[] = {
      {k25, D10_30, 0x05, true, 8},
      {k2997, D10_50, 0x02, false, 4},
  };
  for (const Case &c : cases) {
    D10File file(0, klvobj::File::openNew(kiv_test::TempPath("hm.mxf")), c.rate);
    file.CreateTrack(c.type);
    if (c.with_sound) {
      D10PCMTrack *pcm = dynamic_cast<D10PCMTrack *>(file.CreateTrack(WAVE_PCM));
      pcm->SetChannelCount(2);
      pcm->SetOutputTrackNumber(5);
      pcm->SetQuantizationBits(24);
    }
    // Building the metadata takes no essence, so the test can inspect the objects in memory
    // without writing a frame.
    file.PrepareHeaderMetadata();
    klvobj::Preface *preface = file.GetHeaderMetadata()->getPreface();
    // 258 is 0x0102, version 1.2, which goes with the minor version 2 of the partition packs.
    EXPECT_EQ(preface->getVersion(), 258);
    EXPECT_EQ(preface->getOperationalPattern(), g_MultiTrack_Stream_Internal_op_1a_label);
    mxfUL label = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01,         0x01,
                   0x0d, 0x01, 0x03, 0x01, 0x02, 0x01, c.label_byte, 0x01};
    EXPECT_EQ(preface->getEssenceContainers(), std::vector<mxfUL>{label});

    klvobj::SourcePackage *source = preface->findFileSourcePackages().at(0);
    // Expected track numbers for the timecode, picture and sound tracks. The last two equal the
    // final four bytes of the element keys in the packages, which ties a track to its essence.
    const uint32_t numbers[] = {0, 0x05010100, 0x06011000};
    for (klvobj::GenericPackage *package :
         {(klvobj::GenericPackage *)preface->findMaterialPackage(), (klvobj::GenericPackage *)source}) {
      std::vector<klvobj::GenericTrack *> tracks = package->getTracks();
      // The sound track is there even in the case that creates none, because the package has a
      // sound item regardless.
      ASSERT_EQ(tracks.size(), 3u);
      for (uint32_t i = 0; i < 3; i++) {
        klvobj::Track *track = dynamic_cast<klvobj::Track *>(tracks[i]);
        EXPECT_EQ(track->getTrackID(), i + 1);
        // Track numbers link to essence in this file, so the file source package has them and the
        // material package has zeros.
        EXPECT_EQ(track->getTrackNumber(), package == source ? numbers[i] : 0u);
        // The sound track counts in frames too: its edit rate is the frame rate and not the
        // sampling rate.
        EXPECT_EQ(track->getEditRate(), c.rate);
      }
    }
    klvobj::MultipleDescriptor *multiple = dynamic_cast<klvobj::MultipleDescriptor *>(source->getDescriptor());
    ASSERT_TRUE(multiple);
    std::vector<klvobj::GenericDescriptor *> subs = multiple->getSubDescriptorUIDs();
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_TRUE(dynamic_cast<klvobj::CDCIEssenceDescriptor *>(subs[0]));
    klvobj::GenericSoundEssenceDescriptor *sound = dynamic_cast<klvobj::GenericSoundEssenceDescriptor *>(subs[1]);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->getChannelCount(), c.channel_count);
    // 24 bits come from the PCM track; without one the descriptor falls back to 16.
    EXPECT_EQ(sound->getQuantizationBits(), c.with_sound ? 24u : 16u);
    EXPECT_EQ(sound->getLinkedTrackID(), 3u);
    EXPECT_FALSE(sound->haveDialNorm());
  }
}

}  // namespace
