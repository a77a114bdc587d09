/*
 * Drives WAVE, OP-1A, AS-02 and Avid clips through one facade and checks which settings each kind
 * takes, ignores or refuses. A clip that is written goes through a fixed order: create the tracks,
 * apply their settings, prepare, write samples by track index or through the track, then complete.
 * Results are read back with ffprobe, by file size, or by walking the file's KLVs. Refusals are
 * compared as exact message texts through failure_of, so rewording a check in the writer changes
 * what these tests expect. Ownership is tested with subclasses and hooks that record when an
 * object is destroyed or closed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_helper/TimedTextMXFResourceProvider.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "src/wave/WaveFileIO.h"
#include "src/wave/WaveWriter.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_memory_file.h"
#include "objects/File.h"
#include "objects/metadata/SetClasses.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"
#include "test/support/wave/wave_test_support.h"
#include "test/support/writer_helper/avc_frame_support.h"

using namespace kiv;
using kiv_test::failure_of;

namespace {

const mxfRational RATE_25 = {25, 1};
const mxfRational RATE_48K = {48000, 1};
// Ten frames at 25 per second last 0.4 seconds, which is the length of sound that the OP-1A test
// asks ffmpeg for; change both together.
const uint32_t FRAMES = 10;

// The value lengths of the file's KLVs whose key is the picture element key ending in these two
// bytes, in file order.
std::vector<uint64_t> picture_element_sizes(const std::string &path, uint8_t byte14, uint8_t byte15) {
  const std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  // All sixteen bytes must match, so an element of the same kind with another number or wrapping
  // byte is not counted.
  const unsigned char key[16] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01,   0x01,
                                 0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, byte14, byte15};
  std::vector<uint64_t> sizes;
  size_t pos = 0;
  // A KLV needs at least 17 bytes: the 16 of the key and one of the length.
  while (pos + 17 <= bytes.size()) {
    // A first length byte below 0x80 is the length itself. Otherwise its low seven bits count the
    // length bytes that follow: 0x83 gives llen 4, and the bytes 00 10 00 after it mean 4096.
    size_t llen = bytes[pos + 16] < 0x80 ? 1 : 1 + (bytes[pos + 16] & 0x7f);
    // Stops when the length field itself runs past the end of the file, before its bytes are read.
    if (pos + 16 + llen > bytes.size()) break;
    uint64_t len = llen == 1 ? bytes[pos + 16] : 0;
    // The length bytes are big-endian, so each step shifts the earlier ones up. A short-form
    // length skips this loop because llen is 1.
    for (size_t i = 1; i < llen; i++) len = len << 8 | bytes[pos + 16 + i];
    if (std::equal(key, key + 16, bytes.begin() + pos)) sizes.push_back(len);
    // Steps over the value whether or not the key matched. The walk starts at byte 0 and relies on
    // KLVs lying back to back, so one wrong length would lose all that follow.
    pos += 16 + llen + len;
  }
  return sizes;
}

// The output lives in memory, so tests that only look at settings leave no WAVE file behind. The
// clip releases the output object through its WAVE writer.
std::unique_ptr<ClipWriter> new_wave_clip() {
  return std::unique_ptr<ClipWriter>(ClipWriter::OpenNewWaveClip(new kiv_test::MemoryWaveIO()));
}

// Creates the file at once and fixes the rate at 25, so a sound track of such a clip takes 1920
// samples per frame at 48 kHz.
std::unique_ptr<ClipWriter> new_op1a_clip(const std::string &path) {
  return std::unique_ptr<ClipWriter>(
      ClipWriter::OpenNewOP1AClip(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), RATE_25));
}

// Uses EXPECT rather than ASSERT because the function returns a value; after a failed run the
// caller's own checks still go on with whatever text came back.
std::string ffprobe(const std::string &path) {
  std::string out;
  EXPECT_EQ(0, kiv_test::RunCommand("ffprobe -v error -show_format -show_streams '" + path + "'", &out)) << out;
  return out;
}

}  // namespace

// Content packages, frame or clip wrapped, gather in the stream's buffer and leave it in large
// writes rather than one per package; the completed file holds them all.
TEST(ClipWriterTest, ContentPackagesGatherBeforeTheyReachTheDisk) {
  // Both passes use the same path; the clip of the first pass is destroyed at the end of the loop
  // body, before the second pass opens the file anew.
  for (bool clip_wrap : {false, true}) {
    SCOPED_TRACE(clip_wrap);
    std::string path = kiv_test::TempPath("gathered.mxf");
    std::unique_ptr<ClipWriter> clip = new_op1a_clip(path);
    if (clip_wrap) clip->GetOP1AClip()->SetClipWrapped(true);
    ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);
    sound->SetChannelCount(2);
    sound->SetQuantizationBits(24);
    clip->PrepareHeaderMetadata();
    clip->PrepareWrite();
    // One frame of sound: 1920 samples of 2 channels at 3 bytes each, 11520 bytes.
    std::vector<uint8_t> samples(1920 * 6, 0x5a);
    klvobj::File *file = clip->GetOP1AClip()->GetMXFFile();
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    // Taken after PrepareWrite, so whatever preparation put on disk is already counted and any
    // growth would come from the packages.
    off_t size_before = st.st_size;
    for (uint32_t i = 0; i < 3; i++) clip->WriteSamples(0, samples.data(), (uint32_t)samples.size(), 1920);
    ASSERT_EQ(0, stat(path.c_str(), &st));
    // The size on disk has not moved, while the file position is beyond it. The two checks belong
    // together: the first alone would also pass if the samples had gone nowhere.
    EXPECT_EQ(size_before, st.st_size);
    EXPECT_LT(st.st_size, file->tell());
    // The clip stays alive during the checks below, so completing the write, not destroying the
    // clip, has to bring the buffered bytes to disk.
    clip->CompleteWrite();
    ASSERT_EQ(0, stat(path.c_str(), &st));
    // The three packages alone are 3 * 11520 = 34560 bytes; the container around them makes the
    // file strictly larger.
    EXPECT_GT(st.st_size, (off_t)(3 * samples.size()));
    // The sound duration is in samples: 3 * 1920 = 5760.
    EXPECT_NE(std::string::npos, ffprobe(path).find("duration_ts=5760"));
  }
}

// What a WAVE clip does not have is ignored, or refused with the facade's messages.
TEST(ClipWriterTest, WaveClipIgnoresAndRefuses) {
  std::unique_ptr<ClipWriter> clip = new_wave_clip();
  EXPECT_EQ(WAVE_CLIP_TYPE, clip->GetType());
  EXPECT_TRUE(clip->GetWaveClip());
  EXPECT_FALSE(clip->GetOP1AClip());
  // Zeroed values are enough here because a WAVE clip drops all of this information.
  mxfProductVersion version = {};
  mxfUUID uid = {};
  mxfTimestamp stamp = {};
  // None of these calls may raise an error: callers can apply the same clip settings whatever the
  // kind is.
  clip->SetClipName("name");
  clip->SetProductInfo("company", "product", version, "1", uid);
  clip->SetCreationDate(stamp);
  clip->ReserveHeaderMetadataSpace(1000);
  clip->ForceWriteCBEDuration0(true);
  clip->SetAuxiliaryTimecodes(std::vector<Timecode>(1));
  clip->PrepareHeaderMetadata();
  EXPECT_FALSE(clip->GetHeaderMetadata());
  EXPECT_FALSE(clip->GetDataModel());
  // The frame rate of a WAVE clip is its sampling rate, reported as 48000/1 even before a track
  // exists.
  mxfRational rate = clip->GetFrameRate();
  EXPECT_EQ(48000, rate.numerator);
  EXPECT_EQ(1, rate.denominator);
  // 90000 frames are one hour at 25 per second. Reading back the offset of a default timecode
  // shows that the value was dropped.
  clip->SetStartTimecode(Timecode(RATE_25, false, 90000));
  EXPECT_EQ(Timecode().GetOffset(), clip->GetStartTimecode().GetOffset());
  EXPECT_EQ(-1, clip->GetInputDuration());

  // clang-format off
  EXPECT_EQ("'essence_type == WAVE_PCM' check failed", failure_of([&] { clip->CreateTrack(Unc_SD); }));
  // These getters and creators have no sensible empty result for a WAVE clip, so they raise an
  // error instead of returning null as GetHeaderMetadata does.
  EXPECT_EQ("'false' assertion failed", failure_of([&] { clip->CreateXMLTrack(); }));
  EXPECT_EQ("'false' assertion failed", failure_of([&] { clip->GetTrackIdHelper(); }));
  EXPECT_EQ("'false' assertion failed", failure_of([&] { clip->GetStreamIdHelper(); }));
  EXPECT_EQ("Clip type does not support Wave chunks", failure_of([&] { clip->GetWaveChunkStreamID(mxfRIFFChunkIDType()); }));
  EXPECT_EQ("Clip type does not support Wave chunks", failure_of([&] { clip->GetADMWaveChunkStreamID(mxfRIFFChunkIDType()); }));
  // The refused CreateTrack above added nothing, so even index 0 is out of range.
  EXPECT_EQ("'track_index < mTracks.size()' check failed", failure_of([&] { clip->GetTrack(0); }));
  // clang-format on
  EXPECT_EQ(0u, clip->GetNumTracks());

  // The settings below mix both outcomes: the aspect ratio and output track number are accepted
  // without effect on the checks, while the channel count is taken.
  ClipWriterTrack *track = clip->CreateTrack(WAVE_PCM);
  EXPECT_EQ(WAVE_CLIP_TYPE, track->GetClipType());
  EXPECT_EQ(WAVE_PCM, track->GetEssenceType());
  EXPECT_EQ(track, clip->GetTrack(0));
  track->SetAspectRatio({4, 3});
  track->SetOutputTrackNumber(3);
  track->SetChannelCount(3);
  EXPECT_EQ(3u, track->GetChannelCount());
  EXPECT_FALSE(track->IsPicture());
  EXPECT_FALSE(track->GetMXFDescriptorHelper());
  // WAVE sound is counted in single samples, unlike OP-1A sound at 25 frames per second, whose
  // sequence is 1920.
  EXPECT_EQ(std::vector<uint32_t>{1}, track->GetShiftedSampleSequence());
}

// Each kind supports the essence types and rates of its track family.
TEST(ClipWriterTest, SupportByKind) {
  struct Support {
    ClipWriterType type;
    EssenceType essence_type;
    mxfRational rate;
    bool supported;
  };
  // For WAVE_PCM the rate asked about is the sampling rate, which is why a kind that has sound
  // tracks still answers false for 25/1. The rows also cover a picture type on a WAVE clip and the
  // unknown kind, both unsupported.
  const Support support[] = {
      {WAVE_CLIP_TYPE, WAVE_PCM, RATE_48K, true}, {WAVE_CLIP_TYPE, WAVE_PCM, {96000, 1}, true},
      {WAVE_CLIP_TYPE, Unc_SD, RATE_48K, false},  {OP1A_CLIP_TYPE, Unc_SD, RATE_25, true},
      {OP1A_CLIP_TYPE, WAVE_PCM, RATE_48K, true}, {AS02_CLIP_TYPE, WAVE_PCM, RATE_25, false},
      {AVID_CLIP_TYPE, WAVE_PCM, RATE_25, false}, {D10_CLIP_TYPE, WAVE_PCM, RATE_25, false},
      {RDD9_CLIP_TYPE, WAVE_PCM, RATE_48K, true}, {UNKNOWN_CLIP_TYPE, WAVE_PCM, RATE_25, false},
  };
  for (const Support &s : support) {
    SCOPED_TRACE(clip_writer_type_name(s.type));
    EXPECT_EQ(s.supported, ClipWriterTrack::IsSupported(s.type, s.essence_type, s.rate));
  }
}

// Each AVC-Intra mode as the frames that each kind stores: three 1080p25 AVC-Intra 100 frames given
// in three orders of frames with (H) and without (N) the header, the header also set on the track,
// and the form in which each frame is stored: P as given, S stripped of the header, A given it.
// A mode that a kind has none for warns and leaves the kind's default mode.
TEST(ClipWriterTrackTest, AVCIModesAsStoredFrames) {
  KIV_REQUIRE_TOOL("ffmpeg");
  const std::vector<avc_test::Bytes> frames =
      avc_frame_test::x264_frames(kiv_test::TempPath("avci100.264"), "testsrc=size=1920x1080:rate=25",
                                  "-pix_fmt yuv422p10le -x264-params avcintra-class=100", 3);
  ASSERT_EQ(3u, frames.size());
  // The size of the first frame stands for all three, since AVC-Intra frames of one class have a
  // constant size. The write loop and the classification of stored frames both depend on this.
  const uint32_t full_size = (uint32_t)frames[0].size();
  // An H frame is given whole; an N frame is given from byte 512 on, without its header.
  const char *const orders[] = {"HHN", "HNH", "NHN"};

  // The stored forms of the three orders, and whether setting the mode warned.
  int clips = 0;
  // Writes one clip per order, measures the stored frames and returns one group of three letters
  // per order, separated by spaces. The flag is set again for every order, so the prefix reflects
  // the last one. The strings have to match the table below character for character.
  auto stored = [&](ClipWriterType type, AVCIMode mode) {
    std::string forms;
    bool warned = false;
    for (const char *order : orders) {
      // The counter lives outside the lambda, so every clip of every mode and kind gets its own
      // files and none is read back from an earlier run.
      std::string root = kiv_test::TempPath("modes" + std::to_string(clips++));
      // An AS-02 clip is a directory: a root ending in /modes3 holds its picture at
      // modes3/media/modes3_v0.mxf. The other kinds use the root with .mxf appended.
      std::string path = root + (type == AS02_CLIP_TYPE ? "/media/" + root.substr(root.rfind('/') + 1) + "_v0.mxf"
                                                        : std::string(".mxf"));
      {
        // The inner block destroys the clip before its file is read back.
        std::unique_ptr<ClipWriter> clip;
        if (type == OP1A_CLIP_TYPE)
          clip = new_op1a_clip(path);
        else if (type == AS02_CLIP_TYPE)
          clip.reset(ClipWriter::OpenNewAS02Clip(root, true, RATE_25, new DefaultMXFFileFactory(), true));
        else
          clip.reset(ClipWriter::OpenNewAvidClip(0, RATE_25, new DefaultMXFFileFactory(), true, ""));
        ClipWriterTrack *track = clip->CreateTrack(AVCI_100_1080p, path);
        // The capture surrounds only the mode setting, so output from other steps cannot pass for
        // a warning.
        testing::internal::CaptureStdout();
        track->SetAVCIMode(mode);
        warned = testing::internal::GetCapturedStdout().find("not supported") != std::string::npos;
        // The header is the first 512 bytes of frame 0. The order NHN starts with a bare frame, so
        // a writer that must put a header on it can only take it from here.
        track->SetAVCIHeader(frames[0].data(), 512);
        clip->PrepareWrite();
        for (int i = 0; i < 3; i++) {
          uint32_t skip = order[i] == 'N' ? 512 : 0;
          track->WriteSamples(frames[i].data() + skip, full_size - skip, 1);
        }
        clip->CompleteWrite();
      }
      // an Avid file holds the frames in one element, all of one size
      std::vector<uint64_t> sizes;
      for (uint64_t size :
           type == AVID_CLIP_TYPE ? picture_element_sizes(path, 0x06, 0x01) : picture_element_sizes(path, 0x05, 0x00)) {
        // The single Avid element is divided by three, which holds only because its frames are of
        // equal size: an element of three full frames yields full_size three times.
        if (type == AVID_CLIP_TYPE)
          sizes.insert(sizes.end(), 3, size / 3);
        else
          sizes.push_back(size);
      }
      if (!forms.empty()) forms += " ";
      // Stops at the shorter of three and the number of elements found, so a missing frame gives a
      // shorter string and fails the comparison.
      for (size_t i = 0; i < sizes.size() && i < 3; i++) {
        // Only the full size counts as having a header. For the order HHN stored without headers,
        // the two H frames come out short and give S, S, and the N frame matches what was given
        // and gives P: SSP.
        bool with_header = sizes[i] == full_size;
        forms += (order[i] == 'H') == with_header ? 'P' : (with_header ? 'A' : 'S');
      }
    }
    return (warned ? "warned, " : "") + forms;
  };

  struct Row {
    AVCIMode mode;
    const char *op1a, *as02, *avid;
  };
  // In the first-frame mode NHN gives ASP on OP-1A: the header is added to frame one, stripped
  // from frame two and left off frame three. In the no-or-all mode the first frame decides for the
  // rest. Rows that warn show the kind's default, which for Avid equals its pass row and for AS-02
  // its all-frames row. The last row uses a value that none of the three kinds accepts.
  const Row rows[] = {
      {AVCI_PASS_MODE, "PPA PPS APA", "PPA PPS APA", "PPA PAP PSP"},
      {AVCI_NO_FRAME_HEADER_MODE, "SSP SPS PSP", "warned, PPA PAP APA", "SSP SPS PSP"},
      {AVCI_NO_OR_ALL_FRAME_HEADER_MODE, "PPA PAP PSP", "warned, PPA PAP APA", "PPA PAP PSP"},
      {AVCI_FIRST_FRAME_HEADER_MODE, "PSP PPS ASP", "PSP PPS ASP", "warned, PPA PAP PSP"},
      {AVCI_FIRST_OR_ALL_FRAME_HEADER_MODE, "PPA PPS APA", "PPA PPS APA", "warned, PPA PAP PSP"},
      {AVCI_ALL_FRAME_HEADER_MODE, "PPA PAP APA", "PPA PAP APA", "PPA PAP APA"},
      {(AVCIMode)6, "warned, PPA PAP APA", "warned, PPA PAP APA", "warned, PPA PAP PSP"},
  };
  // Failures carry the numeric mode in the trace; the expected and actual strings then show which
  // order and frame differ.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.mode);
    EXPECT_EQ(r.op1a, stored(OP1A_CLIP_TYPE, r.mode));
    EXPECT_EQ(r.as02, stored(AS02_CLIP_TYPE, r.mode));
    EXPECT_EQ(r.avid, stored(AVID_CLIP_TYPE, r.mode));
  }
}

// A caller cuts its input into frames of the input sample size before writing starts: every kind's
// uncompressed track gives the size of the input height as soon as it is set.
TEST(ClipWriterTrackTest, InputSampleSizeOfTheInputHeightBeforeWriting) {
  int clips = 0;
  for (ClipWriterType type : {OP1A_CLIP_TYPE, AS02_CLIP_TYPE, AVID_CLIP_TYPE}) {
    SCOPED_TRACE(type);
    std::string root = kiv_test::TempPath("height" + std::to_string(clips++));
    std::unique_ptr<ClipWriter> clip;
    if (type == OP1A_CLIP_TYPE)
      clip = new_op1a_clip(root + ".mxf");
    else if (type == AS02_CLIP_TYPE)
      clip.reset(ClipWriter::OpenNewAS02Clip(root, true, RATE_25, new DefaultMXFFileFactory(), true));
    else
      clip.reset(ClipWriter::OpenNewAvidClip(0, RATE_25, new DefaultMXFFileFactory(), true, ""));
    // The file names matter for the Avid clip: it is opened with an empty prefix, and creating a
    // track on such a clip without a name is refused.
    ClipWriterTrack *sd = clip->CreateTrack(Unc_SD, root + "_sd.mxf");
    ClipWriterTrack *hd = clip->CreateTrack(Unc_HD_1080p, root + "_hd.mxf");
    // Until an input height is set, the input frame is as large as the stored one.
    EXPECT_EQ(sd->GetSampleSize(), sd->GetInputSampleSize());
    sd->SetInputHeight(592);
    hd->SetInputHeight(1088);
    // At 2 bytes per pixel this is 720 * 592 * 2 = 852480 bytes. No prepare call comes before it,
    // so the size must follow from the setter alone.
    EXPECT_EQ(720u * 592 * 2, sd->GetInputSampleSize());
    EXPECT_EQ(1920u * 1088 * 2, hd->GetInputSampleSize());
  }
}

// Settings reach only the track class that has them; the XML track wrapper refuses essence
// track operations and takes the XML settings.
TEST(ClipWriterTrackTest, OP1AForwarding) {
  std::unique_ptr<ClipWriter> clip = new_op1a_clip(kiv_test::TempPath("forward.mxf"));
  ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);
  ClipWriterTrack *picture = clip->CreateTrack(Unc_SD);
  ClipWriterTrack *xml = clip->CreateXMLTrack();
  EXPECT_EQ(3u, clip->GetNumTracks());

  // Each of these four calls goes to a track without that setting and must pass silently. The
  // picture still reports 0 channels below.
  sound->SetAspectRatio({4, 3});
  sound->SetComponentDepth(10);
  picture->SetSamplingRate(RATE_48K);
  picture->SetChannelCount(4);
  sound->SetChannelCount(4);
  sound->SetQuantizationBits(24);
  sound->SetSequenceOffset(0);
  EXPECT_EQ(4u, sound->GetChannelCount());
  EXPECT_EQ(0u, picture->GetChannelCount());
  EXPECT_EQ(std::vector<uint32_t>{1}, picture->GetShiftedSampleSequence());
  // One frame holds 48000 / 25 = 1920 samples, each of 4 channels times 3 bytes, 12 bytes in all.
  EXPECT_EQ(std::vector<uint32_t>{1920}, sound->GetShiftedSampleSequence());
  EXPECT_EQ(4u * 3, sound->GetSampleSize());
  EXPECT_TRUE(picture->IsPicture());
  EXPECT_FALSE(sound->IsPicture());
  // A track without sound has no label to add and returns null, so callers must check the result.
  EXPECT_EQ(nullptr, picture->AddAudioChannelLabel(nullptr));
  EXPECT_TRUE(picture->GetMXFDescriptorHelper());

  // An XML track reports essence type 0, and asking for it is allowed; IsPicture is not, so code
  // that loops over tracks must sort out XML tracks first.
  EXPECT_EQ(0, xml->GetEssenceType());
  // These two run outside failure_of: an error from either would fail the test.
  xml->SetXMLLanguageCode("en");
  xml->SetAES3Mapping(true);
  for (const std::function<void()> &op : std::vector<std::function<void()>>{
           [&] { xml->SetOutputTrackNumber(1); },
           [&] { xml->GetSampleSize(); },
           [&] { xml->GetDuration(); },
           [&] { xml->IsPicture(); },
           [&] { xml->WriteSamples(nullptr, 0, 0); },
       })
    EXPECT_EQ("Essence track operation on an XML track", failure_of(op));
}

// An OP-1A clip written through the facade from ffmpeg-made picture and sound, the sound track
// created first: the creation indexes still reach their tracks after the writer sorts them.
TEST(ClipWriterFFprobeTest, OP1AClip) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  std::string raw_video = kiv_test::TempPath("in.uyvy");
  std::string raw_audio = kiv_test::TempPath("in.pcm");
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x576:rate=25 -frames:v " +
                                    std::to_string(FRAMES) + " -f rawvideo -pix_fmt uyvy422 '" + raw_video + "'"));
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=sample_rate=48000 -ac 2 -t 0.4 "
                                    "-f s16le '" +
                                    raw_audio + "'"));
  std::vector<unsigned char> video = kiv_test::ReadFileBytes(raw_video);
  std::vector<unsigned char> audio = kiv_test::ReadFileBytes(raw_audio);

  std::string path = kiv_test::TempPath("facade.mxf");
  {
    std::unique_ptr<ClipWriter> clip = new_op1a_clip(path);
    ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);
    sound->SetChannelCount(2);
    sound->SetQuantizationBits(16);
    ClipWriterTrack *picture = clip->CreateTrack(Unc_SD);
    // The raw frame from ffmpeg is 720 * 576 * 2 = 829440 bytes, and the check below needs the
    // track's sample size to be the same.
    uint32_t frame_size = picture->GetSampleSize();
    ASSERT_EQ((size_t)frame_size * FRAMES, video.size());
    // Two channels of 16 bits make 4 bytes per sample, so a frame of sound is 7680 bytes. Both
    // size checks must hold before the write loop, which indexes into these buffers without
    // testing their ends.
    ASSERT_EQ((size_t)1920 * 4 * FRAMES, audio.size());
    clip->PrepareHeaderMetadata();
    clip->PrepareWrite();
    // Checked after PrepareWrite, the point by which the writer may have put the picture ahead of
    // the sound.
    EXPECT_EQ(sound, clip->GetTrack(0));
    EXPECT_EQ(picture, clip->GetTrack(1));
    for (uint32_t i = 0; i < FRAMES; i++) {
      // The byte count and the sample count are separate arguments: 7680 bytes are 1920 samples
      // for sound, while a picture frame counts as one sample.
      clip->WriteSamples(0, &audio[(size_t)i * 1920 * 4], 1920 * 4, 1920);
      clip->WriteSamples(1, &video[(size_t)i * frame_size], frame_size, 1);
    }
    clip->CompleteWrite();
    EXPECT_EQ(FRAMES, clip->GetDuration());
    EXPECT_EQ(FRAMES, picture->GetDuration());
  }
  std::string probe = ffprobe(path);
  EXPECT_NE(std::string::npos, probe.find("nb_streams=2")) << probe;
  EXPECT_NE(std::string::npos, probe.find("time_base=1/25")) << probe;
  // The line break ends the match, so a duration such as 100 would not pass for 10.
  EXPECT_NE(std::string::npos, probe.find("duration_ts=10\n")) << probe;
  EXPECT_NE(std::string::npos, probe.find("channels=2")) << probe;
  EXPECT_NE(std::string::npos, probe.find("sample_rate=48000")) << probe;
  EXPECT_NE(std::string::npos, probe.find("width=720")) << probe;
}

// A WAVE clip of two tracks through the facade, from ffmpeg-made sound.
TEST(ClipWriterFFprobeTest, WaveClip) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  std::string raw_audio = kiv_test::TempPath("in.pcm");
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=sample_rate=48000 -t 0.5 "
                                    "-f s24le '" +
                                    raw_audio + "'"));
  std::vector<unsigned char> audio = kiv_test::ReadFileBytes(raw_audio);
  // Half a second at 48 kHz is 24000 samples of 3 bytes, 72000 bytes. The write loop relies on
  // exactly this much data.
  ASSERT_EQ((size_t)24000 * 3, audio.size());

  std::string path = kiv_test::TempPath("facade.wav");
  {
    std::unique_ptr<ClipWriter> clip(ClipWriter::OpenNewWaveClip(WaveFileIO::OpenNew(path)));
    // Each track carries one channel, and the finished file shows them together as one stream of
    // two channels.
    ClipWriterTrack *tracks[2] = {clip->CreateTrack(WAVE_PCM), clip->CreateTrack(WAVE_PCM)};
    for (ClipWriterTrack *track : tracks) {
      track->SetSamplingRate(RATE_48K);
      track->SetQuantizationBits(24);
      track->SetChannelCount(1);
    }
    clip->PrepareWrite();
    // Five rounds of 4800 samples, 14400 bytes each, make up the 24000. Both tracks get the same
    // block within a round, so they advance together.
    for (uint32_t start = 0; start < 24000; start += 4800) {
      for (uint32_t t = 0; t < 2; t++) clip->WriteSamples(t, &audio[(size_t)start * 3], 4800 * 3, 4800);
    }
    clip->CompleteWrite();
    // The duration is in samples and is that of one track, not the sum of both.
    EXPECT_EQ(24000, clip->GetDuration());
    EXPECT_EQ(24000, tracks[1]->GetDuration());
  }
  std::string probe = ffprobe(path);
  EXPECT_NE(std::string::npos, probe.find("channels=2")) << probe;
  EXPECT_NE(std::string::npos, probe.find("sample_rate=48000")) << probe;
  EXPECT_NE(std::string::npos, probe.find("duration_ts=24000\n")) << probe;
  EXPECT_NE(std::string::npos, probe.find("bits_per_sample=24")) << probe;
}

// The facade owns its writer, which owns what it was given: deleting the clip releases the
// OP-1A file writer and, through the WAVE writer, the WAVE output.
TEST(ClipWriterTest, DeletesItsWriter) {
  // Declared before the clips so that it outlives them, since their destructors still write to it.
  std::vector<std::string> deleted;
  // Records its own destruction, which shows that the facade deletes the writer through the base
  // class pointer.
  struct CountedOP1AFile : public OP1AFile {
    CountedOP1AFile(klvobj::File *file, std::vector<std::string> *log)
        : OP1AFile(OP1A_DEFAULT_FLAVOUR, file, RATE_25), log(log) {}
    ~CountedOP1AFile() override { log->push_back("OP-1A file"); }
    std::vector<std::string> *log;
  };
  struct CountedWaveIO : public kiv_test::MemoryWaveIO {
    explicit CountedWaveIO(std::vector<std::string> *log) : log(log) {}
    ~CountedWaveIO() override { log->push_back("WAVE output"); }
    std::vector<std::string> *log;
  };
  {
    // This constructor takes a writer that already exists, and the clip becomes its owner. Nothing
    // is prepared or written, so deleting an unfinished clip is covered as well.
    ClipWriter op1a(new CountedOP1AFile(klvobj::File::openNew(kiv_test::TempPath("owned.mxf")), &deleted));
    op1a.CreateTrack(WAVE_PCM);
    std::unique_ptr<ClipWriter> wave(ClipWriter::OpenNewWaveClip(new CountedWaveIO(&deleted)));
    wave->CreateTrack(WAVE_PCM);
  }
  // Locals are destroyed in reverse order, so the WAVE clip goes first. A missing entry would mean
  // a leak and a repeated one a double delete.
  EXPECT_EQ((std::vector<std::string>{"WAVE output", "OP-1A file"}), deleted);
}

// The Avid kind: what it does not have is ignored or refused, the track settings reach the Avid
// track classes, and AVC-Intra modes without an Avid mode warn.
TEST(ClipWriterTest, AvidClipColumn) {
  std::unique_ptr<ClipWriter> clip(ClipWriter::OpenNewAvidClip(0, RATE_25, new DefaultMXFFileFactory(), true, ""));
  EXPECT_EQ(AVID_CLIP_TYPE, clip->GetType());
  EXPECT_TRUE(clip->GetAvidClip());
  // From here to the timecode the calls must pass without effect; the default offset read back
  // shows that the start timecode was not kept.
  clip->ReserveHeaderMetadataSpace(1000);
  clip->ForceWriteCBEDuration0(true);
  clip->AddWaveChunk(nullptr, false);
  clip->SetStartTimecode(Timecode(RATE_25, false, 90000));
  EXPECT_EQ(Timecode().GetOffset(), clip->GetStartTimecode().GetOffset());
  EXPECT_EQ(-1, clip->GetInputDuration());
  EXPECT_FALSE(clip->GetHeaderMetadata());
  EXPECT_TRUE(clip->GetTrackIdHelper());
  EXPECT_TRUE(clip->GetStreamIdHelper());
  EXPECT_EQ(25, clip->GetFrameRate().numerator);
  // Before anything is written the duration is 0, whereas the input duration reports -1.
  EXPECT_EQ(0, clip->GetDuration());
  // clang-format off
  EXPECT_EQ("'false' assertion failed", failure_of([&] { clip->CreateXMLTrack(); }));
  EXPECT_EQ("Clip type does not support Wave chunks", failure_of([&] { clip->GetWaveChunkStreamID(mxfRIFFChunkIDType()); }));
  // The clip was opened with an empty prefix, so it cannot form a file name itself. The tracks
  // below therefore pass their own.
  EXPECT_EQ("'!mFilenamePrefix.empty()' check failed", failure_of([&] { clip->CreateTrack(WAVE_PCM); }));
  // clang-format on

  ClipWriterTrack *avci = clip->CreateTrack(AVCI_100_1080i, kiv_test::TempPath("avci.mxf"));
  ClipWriterTrack *unc = clip->CreateTrack(Unc_SD, kiv_test::TempPath("unc.mxf"));
  ClipWriterTrack *pcm = clip->CreateTrack(WAVE_PCM, kiv_test::TempPath("pcm.mxf"));
  EXPECT_EQ(AVID_CLIP_TYPE, avci->GetClipType());
  EXPECT_TRUE(avci->GetMXFDescriptorHelper());

  struct Mode {
    AVCIMode mode;
    bool warns;
  };
  // The two modes that treat the first frame specially have no Avid counterpart and warn; the
  // other three pass without output.
  for (const Mode &m :
       {Mode{AVCI_PASS_MODE, false}, Mode{AVCI_NO_FRAME_HEADER_MODE, false}, Mode{AVCI_FIRST_FRAME_HEADER_MODE, true},
        Mode{AVCI_FIRST_OR_ALL_FRAME_HEADER_MODE, true}, Mode{AVCI_ALL_FRAME_HEADER_MODE, false}}) {
    testing::internal::CaptureStdout();
    avci->SetAVCIMode(m.mode);
    unc->SetAVCIMode(AVCI_FIRST_FRAME_HEADER_MODE);  // not an AVC-Intra track: nothing to warn about
    std::string log = testing::internal::GetCapturedStdout();
    // The warning carries the numeric value of the mode, so the search finds only the one set in
    // this round.
    std::string warning = "AVCI mode " + std::to_string((int)m.mode) + " not supported";
    EXPECT_EQ(m.warns ? 1u : 0u, log.find(warning) == std::string::npos ? 0u : 1u) << m.mode << ": " << log;
  }
  // The header takes 512 bytes of each sample. A track of another kind answers 0, which callers
  // can take to mean that there is no such size.
  EXPECT_EQ(avci->GetSampleSize() - 512, avci->GetAVCISampleWithoutHeaderSize());
  EXPECT_EQ(0u, unc->GetAVCISampleWithoutHeaderSize());

  unc->SetInputHeight(576);
  // The caller supplies 576 lines, 829440 bytes, while the stored frame keeps 592 lines, 852480
  // bytes. The 16 lines between them are 23040 bytes.
  EXPECT_EQ(720u * 576 * 2, unc->GetInputSampleSize());
  EXPECT_EQ(720u * 592 * 2, unc->GetSampleSize());
  EXPECT_FALSE(unc->IsSingleField());
  // the alpha track takes a height of its own too, so the caller reads frames of that size
  ClipWriterTrack *alpha = clip->CreateTrack(Avid_Unc_Alpha_SD, kiv_test::TempPath("alpha.mxf"));
  alpha->SetInputHeight(576);
  // Dividing by the 592 stored lines first gives the bytes per line, which are then multiplied by
  // the 576 input lines.
  EXPECT_EQ(alpha->GetSampleSize() / 592 * 576, alpha->GetInputSampleSize());
  unc->SetSamplingRate({44100, 1});  // not a sound track: ignored

  pcm->SetChannelCount(2);
  pcm->SetQuantizationBits(24);
  pcm->SetSequenceOffset(0);
  pcm->SetAspectRatio({4, 3});  // not a picture track: ignored
  EXPECT_EQ(2u, pcm->GetChannelCount());
  EXPECT_EQ(6u, pcm->GetSampleSize());
  // A sound track does look at the sampling rate and refuses 44100, while the picture track above
  // ignored the same call.
  EXPECT_EQ("'sampling_rate == SAMPLING_RATE_48K' check failed", failure_of([&] { pcm->SetSamplingRate({44100, 1}); }));
  EXPECT_EQ(std::vector<uint32_t>{1}, unc->GetShiftedSampleSequence());

  struct Support {
    EssenceType essence_type;
    mxfRational rate;
    bool supported;
  };
  // The Avid kind takes sound at 48 kHz but not at 25/1, and refuses the JPEG 2000 type at a rate
  // that other picture types accept.
  for (const Support &s : {Support{WAVE_PCM, RATE_48K, true}, Support{WAVE_PCM, RATE_25, false},
                           Support{VC3_1080p_1237, {60, 1}, true}, Support{JPEG2000_CDCI, RATE_25, false}})
    EXPECT_EQ(s.supported, ClipWriterTrack::IsSupported(AVID_CLIP_TYPE, s.essence_type, s.rate));
}

// The picture kinds' own settings reach the kind that has them: the AVC-Intra mode mapped (the
// HDF flavour accepts only the all-frames mode), the component depth of the DV, uncompressed and
// RDD 36 kinds, the AVC-Intra size without header; the others ignore them.
TEST(ClipWriterTrackTest, PictureKindRows) {
  {
    std::unique_ptr<ClipWriter> clip(ClipWriter::OpenNewOP1AClip(
        OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR, klvobj::File::openNew(kiv_test::TempPath("avci.mxf")), RATE_25));
    ClipWriterTrack *avci = clip->CreateTrack(AVCI_100_1080i);
    ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);
    EXPECT_EQ(avci->GetSampleSize() - 512, avci->GetAVCISampleWithoutHeaderSize());
    EXPECT_EQ(0u, sound->GetAVCISampleWithoutHeaderSize());
    // A sound track has no AVC-Intra mode, so the call is dropped even in this flavour, which is
    // strict about the mode on picture tracks.
    sound->SetAVCIMode(AVCI_PASS_MODE);
    avci->SetAVCIMode(AVCI_ALL_FRAME_HEADER_MODE);
    // the pass mode becomes the first-or-all mode, which the flavour refuses
    EXPECT_EQ("ARD ZDF HDF flavour requires all AVC-I frames to contain SPS+PPS header data",
              failure_of([&] { avci->SetAVCIMode(AVCI_PASS_MODE); }));
    testing::internal::CaptureStdout();
    // A mode without a mapping only warns and is not passed on, so the flavour's refusal is not
    // triggered.
    avci->SetAVCIMode((AVCIMode)6);
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("AVCI mode 6 not supported\n"));
  }

  // A depth of 0 marks a kind that does not take the setting: 10 is requested all the same, and
  // the descriptor must still say 8.
  const struct {
    EssenceType essence_type;
    uint32_t depth;
  } kinds[] = {{DV_100_1080i, 10}, {Unc_SD, 10}, {RDD36_422_HQ, 12}, {MPEG_2_Long_GOP_MP_HL_1920_1080p, 0}};
  for (const auto &kind : kinds) {
    SCOPED_TRACE(kind.essence_type);
    std::unique_ptr<ClipWriter> clip = new_op1a_clip(kiv_test::TempPath("depth.mxf"));
    ClipWriterTrack *track = clip->CreateTrack(kind.essence_type);
    track->SetComponentDepth(kind.depth ? kind.depth : 10);
    // Neither this setting nor the next belongs to any of the four kinds, so both must pass
    // without effect.
    track->SetVC2ModeFlags(0);
    track->SetReplaceAVCIHeader(true);
    // The descriptor is read only after the header metadata is prepared, when the track's settings
    // have been carried into it.
    clip->PrepareHeaderMetadata();
    klvobj::CDCIEssenceDescriptor *descriptor =
        dynamic_cast<klvobj::CDCIEssenceDescriptor *>(track->GetMXFDescriptorHelper()->GetFileDescriptor());
    ASSERT_TRUE(descriptor);
    if (kind.depth)
      EXPECT_EQ(kind.depth, descriptor->getComponentDepth());
    else
      EXPECT_EQ(8u, descriptor->getComponentDepth());
  }
}

namespace {

// Global because the close hook is a plain function pointer and cannot capture anything. A test
// must reset the count before using it.
int g_closed_files = 0;
void (*g_close_file)(MXFFileSysData *) = nullptr;

// A provider over a memory file that counts its closing.
TimedTextMXFResourceProvider *counted_provider() {
  MXFMemoryFile *memory_file = nullptr;
  EXPECT_TRUE(mxf_mem_file_open_new(0, 0, &memory_file));
  MXFFile *file = mxf_mem_file_get_file(memory_file);
  // Saved before the hook replaces it; otherwise the hook would call itself. Later calls store the
  // close function of another memory file, which serves the earlier files too.
  g_close_file = file->close;
  // Counts first and then passes on to the memory file's own close, so its memory is still
  // released.
  file->close = [](MXFFileSysData *data) {
    g_closed_files++;
    g_close_file(data);
  };
  // The provider owns the File and the File owns the MXFFile, so deleting the provider runs the
  // hook and raises the count by one.
  return new TimedTextMXFResourceProvider(new klvobj::File(file));
}

}  // namespace

// A timed text track takes the source and the provider; any other track deletes the provider.
TEST(ClipWriterTrackTest, TimedTextRows) {
  std::string document = kiv_test::TempPath("facade_tt.xml");
  kiv_test::WriteFileBytes(document, std::vector<unsigned char>(1000, 'x'));
  std::unique_ptr<ClipWriter> clip = new_op1a_clip(kiv_test::TempPath("facade_tt.mxf"));
  ClipWriterTrack *picture = clip->CreateTrack(Unc_SD);
  ClipWriterTrack *timed_text = clip->CreateTrack(Timed_Text);
  TimedTextManifest manifest;
  manifest.filename = document;
  manifest.start = 10;
  timed_text->SetTimedTextSource(&manifest);
  // The picture track has no use for a manifest and ignores it; unlike a provider, the manifest
  // stays with the caller.
  picture->SetTimedTextSource(&manifest);

  g_closed_files = 0;
  // Ownership passes even to a track that cannot use the provider, so it is deleted during the
  // call and the count rises at once. The caller must not touch it afterwards.
  picture->SetTimedTextResourceProvider(counted_provider());
  EXPECT_EQ(1, g_closed_files);
  std::unique_ptr<ClipWriter> wave = new_wave_clip();
  wave->CreateTrack(WAVE_PCM)->SetTimedTextResourceProvider(counted_provider());
  EXPECT_EQ(2, g_closed_files);
  // The timed text track keeps its provider, so the count stays at 2 until the clip goes.
  timed_text->SetTimedTextResourceProvider(counted_provider());
  EXPECT_EQ(2, g_closed_files);

  clip->PrepareHeaderMetadata();
  EXPECT_EQ(g_MultiTrack_Stream_Internal_op_2b_label, clip->GetOP1AClip()->GetOPLabel());
  // Destroying the clip releases the provider it still held, which brings the count to 3.
  clip.reset();
  EXPECT_EQ(3, g_closed_files);
}

// The facade takes every picture type that the OP-1A writer supports and hands out a picture
// track for it.
TEST(ClipWriterTest, EveryOP1APictureType) {
  // Tried in this order for each type; the first supported rate is used, and a type that supports
  // none of them is skipped.
  const mxfRational rates[] = {{25, 1}, {30000, 1001}, {24000, 1001}};
  size_t accepted = 0;
  std::string path = kiv_test::TempPath("every_picture.mxf");
// The included list expands this macro once per essence type, and the test on data_def keeps only
// the pictures. The break ends the rate loop after one clip, so each type counts at most once.
// Every clip reuses the same path, as only track creation matters.
#define KIV_ESSENCE_TYPE(name, data_def, text)                                                          \
  if (data_def == Picture) {                                                                            \
    for (mxfRational rate : rates) {                                                                    \
      if (!ClipWriterTrack::IsSupported(OP1A_CLIP_TYPE, name, rate)) continue;                          \
      std::unique_ptr<ClipWriter> clip(                                                                 \
          ClipWriter::OpenNewOP1AClip(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), rate));        \
      ClipWriterTrack *track = nullptr;                                                                 \
      EXPECT_EQ("(no exception)", failure_of([&] { track = clip->CreateTrack(name); })) << text;        \
      EXPECT_TRUE(track && track->IsPicture() && track->GetMXFDescriptorHelper()->IsPicture()) << text; \
      accepted++;                                                                                       \
      break;                                                                                            \
    }                                                                                                   \
  }
#include "src/common/essence_type.def"
  // Unsupported types are skipped silently above, so this total is what reveals a type that has
  // dropped out. Adding a picture type that OP-1A supports at one of the three rates raises it.
  EXPECT_EQ(71u, accepted);
}
