// Avid clips written through the clip writer facade: one OP-Atom file per track, read back,
// by ffprobe and mediainfo, with the essence extracted by ffmpeg.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "objects/extensions/TaggedValue.h"
#include "objects/metadata/SetClasses.h"
#include "src/avid_mxf/AvidClip.h"
#include "src/avid_mxf/AvidTrack.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/common/MD5.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

typedef std::vector<unsigned char> Bytes;

const mxfRational RATE_25 = {25, 1};

// Folds size bytes into one integer, first byte most significant: 3f 0d with size 2 gives 0x3f,
// then 0x3f << 8 | 0x0d = 0x3f0d. Eight bytes is the limit of the result, and p must have size
// readable bytes, as nothing is checked here.
uint64_t BigEndian(const unsigned char *p, int size) {
  uint64_t value = 0;
  for (int i = 0; i < size; i++) value = (value << 8) | p[i];
  return value;
}

// Bytes from hex pairs separated by spaces.
Bytes Key(const std::string &hex) {
  Bytes bytes;
  // Each step covers two digits and the space after them. The condition i + 1 < size lets the last
  // pair stand without a trailing space: "06 0e" has 5 characters, so i = 0 and i = 3 are
  // converted and i = 6 ends the loop.
  for (size_t i = 0; i + 1 < hex.size(); i += 3)
    bytes.push_back((unsigned char)std::stoul(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Every clip opened here runs at 25 fps. With a prefix, tracks can be created without a filename
// and take their names from it; without one, the tests pass a path to each CreateTrack call.
std::unique_ptr<ClipWriter> OpenClip(int flavour, const std::string &prefix = "") {
  return std::unique_ptr<ClipWriter>(
      ClipWriter::OpenNewAvidClip(flavour, RATE_25, new DefaultMXFFileFactory(), true, prefix));
}

// A file's Avid header metadata read back from disk.
struct ReadBack {
  // The file is opened in the initialiser list, and the body runs once data_model exists, as the
  // header metadata is built on it. The steps must keep their order, since each read continues at
  // the file position where the one before it stopped.
  explicit ReadBack(const std::string &path) : file(klvobj::File::openRead(path)) {
    header_metadata.reset(new klvobj::AvidHeaderMetadata(&data_model));
    // Done ahead of read(), because a factory registered later could not affect the sets already
    // built. FindAttribute and the attribute checks work on klvobj::TaggedValue objects.
    klvobj::TaggedValue::registerObjectFactory(header_metadata.get());
    EXPECT_TRUE(file->readHeaderPartition());
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    // Steps over any filler behind the partition pack. The key and length it consumes are handed
    // on to read(), which therefore starts at the value and not at the key.
    file->readNextNonFillerKL(&key, &llen, &len);
    header_metadata->read(file.get(), file->getPartition(0), &key, llen, len);
  }
  // The three accessors return pointers to objects reached through header_metadata, so callers
  // keep the ReadBack alive for as long as they use them.
  klvobj::Preface *preface() { return header_metadata->getPreface(); }
  klvobj::MaterialPackage *material() { return preface()->findMaterialPackage(); }
  // at(0) ends the test with an exception if the file has no file source package, where [0] would
  // read past the end of the list.
  klvobj::SourcePackage *file_package() { return preface()->findFileSourcePackages().at(0); }

  std::unique_ptr<klvobj::File> file;
  klvobj::DataModel data_model;
  // Declared after data_model, so it is destroyed first, while the model it was given a pointer to
  // still exists.
  std::unique_ptr<klvobj::AvidHeaderMetadata> header_metadata;
};

// Returns the first attribute of that name, or null when there is none, which the callers assert
// on before they use the result.
klvobj::TaggedValue *FindAttribute(const std::vector<klvobj::TaggedValue *> &attributes, const std::string &name) {
  for (klvobj::TaggedValue *a : attributes)
    if (a->getName() == name) return a;
  return nullptr;
}

// Null when the track is not a klvobj::Track or when it holds something other than a Sequence. The
// locator track is an EventTrack and is cast separately by its test, so this is for the picture,
// sound and timecode tracks.
klvobj::Sequence *SequenceOf(klvobj::GenericTrack *track) {
  klvobj::Track *t = dynamic_cast<klvobj::Track *>(track);
  return t ? dynamic_cast<klvobj::Sequence *>(t->getSequence()) : nullptr;
}

// The variable-size index of a file: the first segment's IndexDuration and entry array.
struct IndexSegment {
  // Stays at -1 when no segment or no duration item is found, so that a comparison with an
  // expected frame or sample count fails and does not pass by chance.
  int64_t duration = -1;
  uint32_t edit_unit_byte_count = 0;
  uint32_t array_length = 0;
  std::vector<Bytes> entries;
};

// Looks for the index segment by its key, byte by byte from the footer offset, and then walks the
// segment's items, each a 2-byte tag, a 2-byte length and a value. Only the first segment found is
// decoded; with none, the defaults are returned.
IndexSegment ReadIndexSegment(const Bytes &bytes, uint64_t footer) {
  static const Bytes SEGMENT_KEY = Key("06 0e 2b 34 02 53 01 01 0d 01 02 01 01 10 01 00");
  IndexSegment segment;
  // The 16 key bytes and the 9 length bytes, 25 in all, have to lie inside the file before they
  // are compared and decoded.
  for (size_t pos = footer; pos + 25 < bytes.size(); pos++) {
    if (memcmp(&bytes[pos], SEGMENT_KEY.data(), 16) != 0) continue;
    // The length field takes 9 bytes: the one at pos + 16 gives its form and is skipped, and the 8
    // from pos + 17 hold the number. The value therefore starts at pos + 25.
    size_t p = pos + 25, end = p + BigEndian(&bytes[pos + 17], 8);
    while (p + 4 <= end) {
      uint16_t tag = (uint16_t)BigEndian(&bytes[p], 2);
      uint32_t len = (uint32_t)BigEndian(&bytes[p + 2], 2);
      if (tag == 0x3f0d) segment.duration = (int64_t)BigEndian(&bytes[p + 4], 8);
      if (tag == 0x3f05) segment.edit_unit_byte_count = (uint32_t)BigEndian(&bytes[p + 4], 4);
      if (tag == 0x3f0a) {
        // the entry array runs to the end of the segment whatever its 16-bit length says
        segment.array_length = len;
        // The array opens with a 4-byte entry count and a 4-byte entry size, so entries start at p
        // + 12. Each has 11 bytes: temporal offset, key frame offset, flags at byte 2 and an
        // 8-byte stream offset from byte 3. The tests index the entries by these positions.
        uint32_t count = (uint32_t)BigEndian(&bytes[p + 4], 4);
        for (uint32_t i = 0; i < count; i++)
          segment.entries.push_back(Bytes(&bytes[p + 12 + i * 11], &bytes[p + 12 + i * 11 + 11]));
        // The walk ends here because the item's 16-bit length can be too small to reach the end of
        // a long array; stepping on by it would take entry bytes for tags.
        break;
      }
      p += 4 + len;
    }
    break;
  }
  return segment;
}

// the header partition pack's FooterPartition, after its 9-byte length
uint64_t FooterOffset(const Bytes &bytes) { return BigEndian(&bytes[49], 8); }

// Frames made by ffmpeg, one file per frame.
std::vector<Bytes> MakeFrames(const std::string &name, const std::string &source, const std::string &options,
                              int count) {
  // Frames land in the shared temporary directory under the given name and a four-digit number, so
  // two sets made with one name overwrite each other (-y).
  std::string dir = kiv_test::TempDir();
  std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i " + source + " -frames:v " +
                        std::to_string(count) + " " + options + " -f image2 '" + dir + "/" + name + "%04d'";
  std::string output;
  std::vector<Bytes> frames;
  // On failure the command and its output are reported and an empty vector is returned. The
  // caller's check of the frame count then stops the test before anything is written.
  if (kiv_test::RunCommand(command, &output) != 0) {
    ADD_FAILURE() << command << "\n" << output;
    return frames;
  }
  // ffmpeg's image2 output numbers its files from 1, and the suffix has to match the %04d of the
  // command: frame 3 of "dv" is read from "dv0003".
  for (int i = 1; i <= count; i++) {
    char suffix[16];
    snprintf(suffix, sizeof(suffix), "%04d", i);
    frames.push_back(kiv_test::ReadFileBytes(dir + "/" + name + suffix));
  }
  return frames;
}

// Hashes the frames one after another as a single stream, so the result equals the digest of their
// concatenation. That is what ffmpeg's md5 output computes over the packets it copies, which makes
// the two strings comparable.
std::string MD5(const std::vector<Bytes> &frames) {
  MD5Context context;
  md5_init(&context);
  for (const Bytes &frame : frames) md5_update(&context, frame.data(), (uint32_t)frame.size());
  uint8_t digest[16];
  md5_final(digest, &context);
  return md5_digest_str(digest);
}

}  // namespace

// Every essence family's element key, with the track number its last four bytes give, and the
// essence value at 0x60000 for pictures and 0x41000 for sound, in files without samples.
TEST(AvidClipTest, ElementKeysAndTrackNumbers) {
  struct Case {
    EssenceType type;
    const char *key;
    uint32_t track_number;
  };
  // The last key bytes and the number are stated separately, so that the essence element in the
  // file and the track in the metadata are both tested against fixed values. For PCM the key ends
  // in 16 01 02 01 and the number is 0x16010201.
  const Case cases[] = {
      {WAVE_PCM, "06 0e 2b 34 01 02 01 01 0d 01 03 01 16 01 02 01", 0x16010201},
      {IEC_DV_25, "06 0e 2b 34 01 02 01 01 0d 01 03 01 18 01 02 01", 0x18010201},
      {DV_100_1080i, "06 0e 2b 34 01 02 01 01 0d 01 03 01 18 01 02 01", 0x18010201},
      {MPEG_2_Long_GOP_422P_HL_1080i, "06 0e 2b 34 01 02 01 01 0e 04 03 01 15 01 03 01", 0x15010301},
      {VC3_1080p_1237, "06 0e 2b 34 01 02 01 01 0e 04 03 01 15 01 06 01", 0x15010601},
      {VC3_1080i_1242, "06 0e 2b 34 01 02 01 01 0e 04 03 01 15 01 06 01", 0x15010601},
      {D10_50, "06 0e 2b 34 01 02 01 01 0d 01 03 01 05 01 01 01", 0x05010101},
      {AVCI_100_1080i, "06 0e 2b 34 01 02 01 01 0d 01 03 01 15 01 06 01", 0x15010601},
      {AVC_High, "06 0e 2b 34 01 02 01 01 0d 01 03 01 15 01 06 01", 0x15010601},
      {Unc_HD_1080i, "06 0e 2b 34 01 02 01 01 0d 01 03 01 15 01 03 01", 0x15010301},
      {Avid_10b_Unc_SD, "06 0e 2b 34 01 02 01 01 0e 04 03 01 15 01 07 01", 0x15010701},
      {Avid_Unc_Alpha_SD, "06 0e 2b 34 01 02 01 01 0e 04 03 01 15 01 08 01", 0x15010801},
      {MJPEG_20_1, "06 0e 2b 34 01 02 01 01 0e 04 03 01 15 01 01 01", 0x15010101},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(essence_type_to_string(c.type));
    // The enum name goes into the path, so every case has its own file, even where two types share
    // a key.
    std::string path = kiv_test::TempPath(std::string("key_") + essence_type_to_enum_string(c.type) + ".mxf");
    {
      // The clip lives in its own scope so that it is completed and destroyed before the file is
      // read back.
      std::unique_ptr<ClipWriter> clip = OpenClip(0);
      testing::internal::CaptureStdout();  // the AVC warning
      clip->CreateTrack(c.type, path);
      testing::internal::GetCapturedStdout();
      clip->PrepareWrite();
      clip->CompleteWrite();
    }
    Bytes bytes = kiv_test::ReadFileBytes(path);
    size_t value_pos = c.type == WAVE_PCM ? 0x41000 : 0x60000;
    // Guards the fixed offsets below: in a shorter file the indexing would run past the end of the
    // buffer.
    ASSERT_GT(bytes.size(), value_pos);
    // The key and length stand directly before the value, 16 + 9 = 25 bytes. The key therefore
    // begins at value_pos - 25 and ends at value_pos - 9; for sound that is 0x40fe7 up to 0x40ff7.
    EXPECT_EQ(Key(c.key), Bytes(&bytes[value_pos - 25], &bytes[value_pos - 9]));
    // The last 8 of the 9 length bytes hold the essence size, which is zero because no sample was
    // written between PrepareWrite and CompleteWrite.
    EXPECT_EQ(0u, BigEndian(&bytes[value_pos - 8], 8));

    ReadBack file(path);
    klvobj::GenericTrack *track = file.file_package()->getTracks().at(0);
    EXPECT_EQ(c.track_number, track->getTrackNumber());
    EXPECT_EQ(c.type == WAVE_PCM ? "A1" : "V1", track->getTrackName());
  }
}

// Real essence of each kind that ffmpeg makes, through the facade: ffprobe sees one stream per
// file with the codec, frame count and start timecode, mediainfo sees OP-Atom, and the essence
// that ffmpeg copies out is the input.
TEST(AvidClipTest, FfmpegEssenceIsReadBack) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  struct Case {
    const char *name;
    EssenceType type;
    const char *source;
    const char *options;
    const char *codec;
    const char *mediainfo_format;
    // how each frame fills its edit unit in what ffmpeg copies out: exactly, followed by zero
    // padding up to the sample size, or preceded by the zeros that align it
    enum { EXACT, ZEROS_AFTER, ZEROS_BEFORE } fit;
  };
  const Case cases[] = {
      {"dnxhd", VC3_1080p_1237, "testsrc=size=1920x1080:rate=25", "-c:v dnxhd -b:v 120M -pix_fmt yuv422p", "dnxhd",
       "VC-3", Case::EXACT},
      {"dv", IEC_DV_25, "testsrc=size=720x576:rate=25", "-c:v dvvideo -pix_fmt yuv420p", "dvvideo", "DV", Case::EXACT},
      {"mpeg2lg", MPEG_2_Long_GOP_422P_HL_1080i, "testsrc=size=1920x1080:rate=25",
       "-c:v mpeg2video -profile:v 0 -level:v 2 -pix_fmt yuv422p -b:v 30M -g 6 -bf 2 -flags +ilme+ildct -top 1",
       "mpeg2video", "MPEG Video", Case::EXACT},
      {"avci100", AVCI_100_1080p, "testsrc=size=1920x1080:rate=25",
       "-c:v libx264 -pix_fmt yuv422p10le -x264-params avcintra-class=100", "h264", "AVC", Case::EXACT},
      {"avc", AVC_High, "testsrc=size=1280x720:rate=25", "-c:v libx264 -profile:v high -pix_fmt yuv420p -g 6 -bf 2",
       "h264", "AVC", Case::EXACT},
      {"d10", D10_50, "testsrc=size=720x608:rate=25",
       "-c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 50M -minrate 50M -maxrate 50M -bufsize 2000000 "
       "-rc_init_occupancy 2000000 -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 -dc 10 -ps 1 "
       "-flags +ildct+low_delay -top 1",
       "mpeg2video", "MPEG Video", Case::ZEROS_AFTER},
      // each frame is stored after the zeros that align it
      {"unc1080i", Unc_HD_1080i, "testsrc=size=1920x1080:rate=25", "-c:v rawvideo -pix_fmt uyvy422", "rawvideo", "YUV",
       Case::ZEROS_BEFORE},
  };
  // The -g 6 cases allow at most six frames per group, so twelve frames span at least two groups
  // and the index covers more than one key frame.
  const int frames_count = 12;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> frames = MakeFrames(c.name, c.source, c.options, frames_count);
    // Stops the test when ffmpeg has failed, as the later checks all count on exactly this many
    // frames.
    ASSERT_EQ((size_t)frames_count, frames.size());
    std::string path = kiv_test::TempPath(std::string(c.name) + ".mxf");
    uint32_t edit_unit_size = 0;
    {
      std::unique_ptr<ClipWriter> clip = OpenClip(0);
      clip->SetClipName(c.name);
      clip->SetStartTimecode(Timecode(RATE_25, false, 10, 0, 0, 0));
      ClipWriterTrack *track = clip->CreateTrack(c.type, path);
      EXPECT_TRUE(track->IsPicture());
      clip->PrepareWrite();
      // One call per frame with a sample count of 1. The frames go in as ffmpeg stored them, so
      // the variable-size kinds get one index step per call.
      for (const Bytes &frame : frames) track->WriteSamples(frame.data(), (uint32_t)frame.size(), 1);
      // Read while the clip is still in scope, since the track is reached through it. The value is
      // needed after the scope for the padding of the expected frames.
      edit_unit_size = track->GetAvidTrack()->GetEditUnitSize();
      clip->CompleteWrite();
      EXPECT_EQ(frames_count, clip->GetDuration());
    }

    std::string probe;
    // With -count_packets ffprobe reads through the whole file and reports nb_read_packets, so the
    // frame count comes from the essence and not from a duration in the header.
    ASSERT_EQ(0,
              kiv_test::RunCommand("ffprobe -v error -count_packets -show_streams -show_format '" + path + "'", &probe))
        << probe;
    EXPECT_NE(std::string::npos, probe.find("nb_streams=1")) << probe;
    EXPECT_NE(std::string::npos, probe.find(std::string("codec_name=") + c.codec)) << probe;
    EXPECT_NE(std::string::npos, probe.find("nb_read_packets=" + std::to_string(frames_count))) << probe;
    EXPECT_NE(std::string::npos, probe.find("timecode=10:00:00:00")) << probe;

    std::string info;
    ASSERT_EQ(0, kiv_test::RunCommand("mediainfo '" + path + "'", &info)) << info;
    EXPECT_NE(std::string::npos, info.find("OP-Atom")) << info;
    EXPECT_NE(std::string::npos, info.find(c.mediainfo_format)) << info;
    if (c.type == VC3_1080p_1237) {
      EXPECT_NE(std::string::npos, info.find("DNxHD 120")) << info;
    }

    std::string md5;
    // -c copy passes the packets on undecoded and the md5 format prints "MD5=" and the digest, so
    // the comparison is of the stored bytes and not of decoded pictures.
    ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -v error -i '" + path + "' -map 0:v -c copy -f md5 -", &md5)) << md5;
    std::vector<Bytes> expected = frames;
    for (Bytes &frame : expected) {
      // Fills the frame with zeros at its end up to the edit unit size. The frame must not be
      // larger than the edit unit, as resize would then cut it.
      if (c.fit == Case::ZEROS_AFTER) frame.resize(edit_unit_size, 0);
      // Puts the missing bytes in front of the frame. The subtraction is unsigned and relies on
      // the edit unit being at least as large as the frame.
      if (c.fit == Case::ZEROS_BEFORE) frame.insert(frame.begin(), edit_unit_size - frame.size(), 0);
    }
    // ffmpeg reads the doubled temporal offsets of the AVC index as they stand and says so
    if (c.type != AVC_High) {
      // A match at position 0 means that nothing, such as a decoder message, was printed ahead of
      // the digest.
      EXPECT_EQ(0u, md5.find("MD5=")) << md5;
    }
    // When "MD5=" is missing, find gives npos and substr would throw. Clamped to the size it
    // yields an empty string, and the comparison fails with a readable message.
    EXPECT_EQ("MD5=" + MD5(expected) + "\n", md5.substr(std::min(md5.size(), md5.find("MD5="))));

    if (c.type == AVC_High) {
      // one entry per frame and the extra one at the end of the essence
      Bytes bytes = kiv_test::ReadFileBytes(path);
      IndexSegment index = ReadIndexSegment(bytes, FooterOffset(bytes));
      ASSERT_EQ((size_t)(frames_count + 1), index.entries.size());
      // The last entry has no frame of its own: its stream offset is the sum of all frame sizes,
      // the position just behind the essence. The sum is kept in 64 bits like the offset it is
      // compared with.
      uint64_t essence_size = 0;
      for (const Bytes &frame : frames) essence_size += frame.size();
      EXPECT_EQ(essence_size, BigEndian(&index.entries.back()[3], 8));
      EXPECT_EQ(0x80, index.entries.back()[2]);
    }
    if (c.type == MPEG_2_Long_GOP_422P_HL_1080i) {
      // two entries per frame and a last one that ends the essence
      Bytes bytes = kiv_test::ReadFileBytes(path);
      IndexSegment index = ReadIndexSegment(bytes, FooterOffset(bytes));
      EXPECT_EQ(frames_count, index.duration);
      // Entries 2n and 2n + 1 belong to frame n, so 12 frames give 24 entries and the closing one
      // makes 25, while the duration stays at 12.
      ASSERT_EQ((size_t)(2 * frames_count + 1), index.entries.size());
      EXPECT_EQ(0xc0, index.entries.back()[2]);
      EXPECT_EQ(0x80, index.entries[0][2] & 0x80);  // the first frame is a key frame
      // These are the two entries of the second frame, which must be identical in all 11 bytes.
      EXPECT_EQ(index.entries[2], index.entries[3]);
    }
  }
}

// PCM: 16-bit mono samples as the edit unit, read by ffprobe with every sample extracted, and the
// clip's duration in whole frames of the clip rate.
TEST(AvidClipTest, PCMTrack) {
  KIV_REQUIRE_TOOL("ffmpeg");
  struct Case {
    uint32_t samples;
    int64_t clip_frames;
  };
  // The counts sit around the 1920 samples of one clip frame: 1919 fill no whole frame, 1920 fill
  // one, and 48000 / 1920 = 25.
  for (const Case &c : {Case{1919, 0}, Case{1920, 1}, Case{48000, 25}}) {
    SCOPED_TRACE(c.samples);
    std::string path = kiv_test::TempPath("pcm.mxf");
    Bytes samples(c.samples * 2);
    // The pattern repeats only after 256 bytes, so a dropped, swapped or shifted sample shows up
    // in the comparison.
    for (size_t i = 0; i < samples.size(); i++) samples[i] = (unsigned char)(i * 7 + 3);
    {
      std::unique_ptr<ClipWriter> clip = OpenClip(0);
      ClipWriterTrack *track = clip->CreateTrack(WAVE_PCM, path);
      EXPECT_FALSE(track->IsPicture());
      EXPECT_EQ(1u, track->GetChannelCount());
      // One frame at 25 fps lasts 48000 / 25 = 1920 samples. That divides evenly, so the sequence
      // needs a single element; a rate that leaves a remainder would need several.
      EXPECT_EQ(std::vector<uint32_t>{1920}, track->GetShiftedSampleSequence());
      clip->PrepareWrite();
      EXPECT_EQ(2u, track->GetSampleSize());
      track->WriteSamples(samples.data(), (uint32_t)samples.size(), c.samples);
      // Asked for before CompleteWrite, so the duration has to follow the samples written so far
      // and not depend on completion.
      EXPECT_EQ(c.clip_frames, clip->GetDuration());
      clip->CompleteWrite();
    }
    Bytes bytes = kiv_test::ReadFileBytes(path);
    EXPECT_EQ(Bytes(samples.begin(), samples.end()), Bytes(&bytes[0x41000], &bytes[0x41000 + samples.size()]));
    IndexSegment index = ReadIndexSegment(bytes, FooterOffset(bytes));
    // Samples of constant size need no entry array: 2 bytes per edit unit are enough to find any
    // of them, and the index duration counts samples.
    EXPECT_EQ(2u, index.edit_unit_byte_count);
    EXPECT_EQ((int64_t)c.samples, index.duration);
    ReadBack file(path);
    klvobj::Sequence *material_sequence = SequenceOf(file.material()->getTracks().at(0));
    ASSERT_TRUE(material_sequence);
    // Track durations in the material package count samples for sound, so the last case has 48000
    // here while the clip reports 25 frames.
    EXPECT_EQ((int64_t)c.samples, material_sequence->getDuration());

    if (kiv_test::HaveRequiredTool("mediainfo")) {
      std::string info;
      EXPECT_EQ(0, kiv_test::RunCommand("mediainfo '" + path + "'", &info));
      EXPECT_NE(std::string::npos, info.find("OP-Atom")) << info;
      EXPECT_NE(std::string::npos, info.find("PCM")) << info;
    }
    std::string out = kiv_test::TempPath("pcm.raw");
    std::string output;
    // The s16le format writes bare samples without a file header, so the output can be compared
    // with the input byte for byte.
    ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -v error -y -i '" + path + "' -c copy -f s16le '" + out + "'", &output))
        << output;
    EXPECT_EQ(samples, kiv_test::ReadFileBytes(out));
  }
}

// The tape source with two video, four audio and two auxiliary timecode tracks, the material
// package's Avid items, the locators sorted with their colours and the user comments, in the
// files as written.
TEST(AvidClipTest, SourcesLocatorsAndComments) {
  std::string prefix = kiv_test::TempPath("clip");
  std::unique_ptr<ClipWriter> clip_writer = OpenClip(0, prefix);
  AvidClip *clip = clip_writer->GetAvidClip();
  ASSERT_TRUE(clip);
  clip->SetProjectName("project");
  clip_writer->SetClipName("clip name");
  clip_writer->SetStartTimecode(Timecode(RATE_25, false, 10, 0, 0, 0));
  clip_writer->SetAuxiliaryTimecodes({Timecode(RATE_25, false, 1, 0, 0, 0), Timecode(RATE_25, true, 2, 0, 0, 0)});
  klvobj::SourcePackage *tape = clip->CreateDefaultTapeSource("tape", 2, 4);

  struct TapeTrack {
    const char *name;
    uint32_t id, number;
  };
  // IDs run from 1 to 9 across all tracks, while numbers restart for video, sound and timecode.
  // The auxiliary timecodes are numbered from 3, so number 2 is not used after TC1.
  const TapeTrack tape_tracks[] = {{"V1", 1, 1}, {"V2", 2, 2},  {"A1", 3, 1},     {"A2", 4, 2},    {"A3", 5, 3},
                                   {"A4", 6, 4}, {"TC1", 7, 1}, {"AUXTC1", 8, 3}, {"AUXTC2", 9, 4}};
  std::vector<klvobj::GenericTrack *> tracks = tape->getTracks();
  ASSERT_EQ(9u, tracks.size());
  for (size_t i = 0; i < tracks.size(); i++) {
    EXPECT_EQ(tape_tracks[i].name, tracks[i]->getTrackName());
    EXPECT_EQ(tape_tracks[i].id, tracks[i]->getTrackID());
    EXPECT_EQ(tape_tracks[i].number, tracks[i]->getTrackNumber());
    // Each tape track lasts 120 hours at the clip rate: 120 x 3600 x 25 = 10800000 frames.
    EXPECT_EQ(10800000, SequenceOf(tracks[i])->getDuration());
  }
  // the auxiliary timecode starts at the tape position of the clip start
  std::vector<klvobj::StructuralComponent *> aux = SequenceOf(tracks[8])->getStructuralComponents();
  ASSERT_EQ(2u, aux.size());
  // The first component covers the tape up to the clip's start timecode of 10:00:00:00, which is
  // 10 x 3600 x 25 = 900000 frames. The auxiliary timecode takes up the rest, so both together are
  // as long as the other tracks.
  EXPECT_EQ(900000, aux[0]->getDuration());
  klvobj::TimecodeComponent *aux_tc = dynamic_cast<klvobj::TimecodeComponent *>(aux[1]);
  ASSERT_TRUE(aux_tc);
  EXPECT_EQ(10800000 - 900000, aux_tc->getDuration());
  // Two hours count as 180000 frames here, the plain product, even though this Timecode was made
  // with true as its second argument.
  EXPECT_EQ(2 * 3600 * 25, aux_tc->getStartTimecode());

  // Each reference pairs the tape's package UID with the ID of one of its tracks, in track order.
  // The first sound reference therefore carries 3, the ID after the two video tracks.
  std::vector<std::pair<mxfUMID, uint32_t>> video_refs = clip->GetSourceReferences(tape, MXF_PICTURE_DDEF);
  std::vector<std::pair<mxfUMID, uint32_t>> audio_refs = clip->GetSourceReferences(tape, MXF_SOUND_DDEF);
  ASSERT_EQ(2u, video_refs.size());
  ASSERT_EQ(4u, audio_refs.size());
  EXPECT_EQ(3u, audio_refs[0].second);

  // tracks named from the prefix, counted per kind
  ClipWriterTrack *v1 = clip_writer->CreateTrack(IEC_DV_25);
  ClipWriterTrack *a1 = clip_writer->CreateTrack(WAVE_PCM);
  ClipWriterTrack *v2 = clip_writer->CreateTrack(IEC_DV_25);
  // Only v1 and a1 are tied to the tape. v2 gets no reference, and the package count of its file
  // is compared with that of v1 at the end of the test.
  v1->GetAvidTrack()->SetSourceRef(video_refs[0].first, video_refs[0].second);
  a1->GetAvidTrack()->SetSourceRef(audio_refs[0].first, audio_refs[0].second);

  // Added out of order and with two at position 50. In the files, 10 comes first, and the two at
  // 50 keep the order in which they were added.
  AvidLocator locators[] = {{50, COLOR_RED, "second"}, {10, COLOR_WHITE, "first"}, {50, COLOR_BLUE, ""}};
  for (const AvidLocator &locator : locators) clip->AddLocator(locator);
  // The name is set twice: the second value replaces the first, so two comments are left.
  // "Comments" is read back ahead of "Descript" although it was set later.
  clip->SetUserComment("Descript", "first value");
  clip->SetUserComment("Comments", "a comment");
  clip->SetUserComment("Descript", "description");

  clip_writer->PrepareWrite();
  // 144000 bytes is one 25 Mbps DV frame of 625-line video. With one such frame per picture track
  // and 1920 samples of sound, all tracks are one clip frame long.
  Bytes frame(144000, 0x3f);
  for (ClipWriterTrack *track : {v1, v2}) track->WriteSamples(frame.data(), (uint32_t)frame.size(), 1);
  Bytes samples(1920 * 2, 0);
  a1->WriteSamples(samples.data(), (uint32_t)samples.size(), 1920);
  EXPECT_EQ(1, clip_writer->GetDuration());
  clip_writer->CompleteWrite();

  // The same checks run on each file, because every track file carries the complete material
  // package with all the clip's tracks and not just its own.
  for (const char *suffix : {"_v1.mxf", "_v2.mxf", "_a1.mxf"}) {
    SCOPED_TRACE(suffix);
    ReadBack file(prefix + suffix);
    klvobj::MaterialPackage *material = file.material();
    EXPECT_EQ("clip name", material->getName());
    EXPECT_FALSE(material->getBooleanItem(&MXF_ITEM_K(GenericPackage, ConvertFrameRate)));
    EXPECT_EQ(7, material->getInt32Item(&MXF_ITEM_K(GenericPackage, ZurCode)));
    klvobj::TaggedValue *project = FindAttribute(material->getAvidAttributes(), "_PJ");
    ASSERT_TRUE(project);
    EXPECT_EQ("project", project->getStringValue());

    // the tape carries the timecode, so the material package has none: V1, V2, A1, locators
    std::vector<klvobj::GenericTrack *> material_tracks = material->getTracks();
    ASSERT_EQ(4u, material_tracks.size());
    const char *names[] = {"V1", "V2", "A1"};
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(names[i], material_tracks[i]->getTrackName());
      EXPECT_EQ((uint32_t)i + 1, material_tracks[i]->getTrackID());
    }
    // Durations are in each track's own units: one frame for the picture and 1920 samples for the
    // sound, both the same 40 ms.
    EXPECT_EQ(1, SequenceOf(material_tracks[0])->getDuration());
    EXPECT_EQ(1920, SequenceOf(material_tracks[2])->getDuration());

    klvobj::EventTrack *event_track = dynamic_cast<klvobj::EventTrack *>(material_tracks[3]);
    ASSERT_TRUE(event_track);
    EXPECT_EQ(1000u, event_track->getTrackID());
    EXPECT_EQ(1u, event_track->getTrackNumber());
    klvobj::Sequence *event_sequence = dynamic_cast<klvobj::Sequence *>(event_track->getSequence());
    ASSERT_TRUE(event_sequence);
    std::vector<klvobj::StructuralComponent *> segments = event_sequence->getStructuralComponents();
    ASSERT_EQ(3u, segments.size());
    struct Expected {
      int64_t position;
      const char *comment;
      const char *rgb;
    };
    const Expected expected[] = {
        {10, "first", "ff fe ff ff ff ff"}, {50, "second", "a1 ff 2f 66 19 a4"}, {50, nullptr, "33 33 33 33 cc cc"}};
    for (size_t i = 0; i < 3; i++) {
      klvobj::DMSegment *segment = dynamic_cast<klvobj::DMSegment *>(segments[i]);
      ASSERT_TRUE(segment);
      EXPECT_EQ(expected[i].position, segment->getEventStartPosition());
      // A null comment in the table stands for a segment without the item at all, so its presence
      // is checked first and the text is read only where one is expected.
      EXPECT_EQ(expected[i].comment != nullptr, segment->haveEventComment());
      if (expected[i].comment) {
        EXPECT_EQ(expected[i].comment, segment->getEventComment());
      }
      // Every locator is attached to the material track with ID 1, which is V1.
      EXPECT_EQ(std::vector<uint32_t>{1}, segment->getTrackIDs());
      klvobj::ByteArray rgb = segment->getRawBytesItem(&MXF_ITEM_K(DMSegment, CommentMarkerColor));
      EXPECT_EQ(Key(expected[i].rgb), Bytes(rgb.data, rgb.data + rgb.length));
    }

    std::vector<klvobj::TaggedValue *> comments = material->getAvidUserComments();
    ASSERT_EQ(2u, comments.size());
    EXPECT_EQ("Comments", comments[0]->getName());
    EXPECT_EQ("description", comments[1]->getStringValue());
  }

  // the tape copy in a file that refers to it, placing the picture at its timecode on the tape
  ReadBack v1_file(prefix + "_v1.mxf");
  // Material package, file source package and the copy of the tape package make three.
  EXPECT_EQ(3u, v1_file.preface()->getContentStorage()->getPackages().size());
  klvobj::SourceClip *file_clip = dynamic_cast<klvobj::SourceClip *>(
      SequenceOf(v1_file.file_package()->getTracks()[0])->getStructuralComponents()[0]);
  ASSERT_TRUE(file_clip);
  // The clip starts at 10:00:00:00 on the tape, again 10 x 3600 x 25 = 900000 frames in, and not
  // at position 0.
  EXPECT_EQ(900000, file_clip->getStartPosition());
  EXPECT_TRUE(file_clip->getSourcePackageID() == tape->getPackageUID());
  klvobj::GenericPackage *tape_copy = v1_file.preface()->findPackage(tape->getPackageUID());
  ASSERT_TRUE(tape_copy);
  klvobj::GenericDescriptor *tape_descriptor = dynamic_cast<klvobj::SourcePackage *>(tape_copy)->getDescriptor();
  EXPECT_EQ(0, tape_descriptor->getInt32Item(&MXF_ITEM_K(TapeDescriptor, ColorFrame)));
  // the file without a source reference holds no tape copy
  EXPECT_EQ(2u, ReadBack(prefix + "_v2.mxf").preface()->getContentStorage()->getPackages().size());
}

// Picture and sound in creation order picture, sound, picture come out picture 1, picture 2,
// sound 1; an explicit number is followed by the next; a material timecode track without a
// physical source; an import source with an empty URI has no locator.
TEST(AvidClipTest, TrackOrderNumbersAndTimecode) {
  std::string prefix = kiv_test::TempPath("order");
  std::unique_ptr<AvidClip> clip(new AvidClip(0, RATE_25, new DefaultMXFFileFactory(), true, prefix));
  clip->SetStartTimecode(Timecode(RATE_25, false, 1, 0, 0, 0));
  klvobj::SourcePackage *import = clip->CreateDefaultImportSource("", "import", 1, 1);
  klvobj::GenericDescriptor *import_descriptor = import->getDescriptor();
  EXPECT_FALSE(import_descriptor->haveLocators());

  AvidTrack *p1 = clip->CreateTrack(IEC_DV_25);
  AvidTrack *s1 = clip->CreateTrack(WAVE_PCM);
  AvidTrack *p2 = clip->CreateTrack(IEC_DV_25);
  AvidTrack *p3 = clip->CreateTrack(IEC_DV_25);
  p2->SetOutputTrackNumber(5);
  // Puts the tracks in their final order and gives out numbers and IDs. Indexes passed to GetTrack
  // refer to creation order before this call and to picture-then-sound order after it, while the
  // AvidTrack pointers stay the same.
  clip->PrepareHeaderMetadata();
  EXPECT_EQ(p1, clip->GetTrack(0));
  EXPECT_EQ(p2, clip->GetTrack(1));
  EXPECT_EQ(p3, clip->GetTrack(2));
  EXPECT_EQ(s1, clip->GetTrack(3));
  EXPECT_EQ(1u, p1->GetOutputTrackNumber());
  EXPECT_EQ(5u, p2->GetOutputTrackNumber());
  // Counts on from the explicit 5 of the track before it. Without that number the third picture
  // would be 3.
  EXPECT_EQ(6u, p3->GetOutputTrackNumber());
  EXPECT_EQ(1u, s1->GetOutputTrackNumber());
  // Material track IDs follow the final order over both kinds, so the only sound track has ID 4
  // behind three pictures, while its track number is 1 because numbers are counted per kind.
  EXPECT_EQ(4u, s1->GetMaterialTrackId());
  // the import source has a timecode track: no material timecode track
  EXPECT_EQ(4u, clip->GetMaterialPackage()->getTracks().size());
  // Four tracks make 0 to 3 the valid indexes. failure_of runs the call and returns the text of
  // the check that it failed.
  EXPECT_EQ("'track_index < mTracks.size()' check failed", kiv_test::failure_of([&] { clip->GetTrack(4); }));

  // without a physical source the start timecode goes on a material track "TC1"
  std::unique_ptr<AvidClip> tc_clip(new AvidClip(0, RATE_25, new DefaultMXFFileFactory(), true, prefix + "_tc"));
  tc_clip->SetStartTimecode(Timecode(RATE_25, false, 1, 0, 0, 0));
  tc_clip->CreateTrack(WAVE_PCM);
  tc_clip->PrepareHeaderMetadata();
  std::vector<klvobj::GenericTrack *> tc_tracks = tc_clip->GetMaterialPackage()->getTracks();
  // The sound track takes ID 1 and the timecode track follows it with ID 2.
  ASSERT_EQ(2u, tc_tracks.size());
  EXPECT_EQ("TC1", tc_tracks[1]->getTrackName());
  EXPECT_EQ(2u, tc_tracks[1]->getTrackID());
}

// The growing-file flavour: the capture attributes, the expected duration of 12 hours without a
// duration, and the kinds it refuses.
TEST(AvidClipTest, GrowingFile) {
  struct Case {
    mxfRational rate;
    int64_t duration;
    int32_t expected;
  };
  // Twelve hours are 43200 seconds: times 25 gives 1080000. For 30000/1001 the rate is rounded to
  // 30, giving 43200 x 30 = 1296000 and not the 1294705 of the exact rate. The third case shows
  // that a known duration is taken as it is.
  for (const Case &c : {Case{{25, 1}, -1, 1080000}, Case{{30000, 1001}, -1, 1296000}, Case{{25, 1}, 500, 500}}) {
    std::unique_ptr<AvidClip> clip(
        new AvidClip(1, c.rate, new DefaultMXFFileFactory(), true, kiv_test::TempPath("growing")));
    clip->SetGrowingDuration(c.duration);
    clip->CreateTrack(WAVE_PCM);
    // Preparing the header metadata is enough for these checks, as the attributes can be read from
    // the material package in memory before any essence is written.
    clip->PrepareHeaderMetadata();
    klvobj::TaggedValue *bundle = FindAttribute(clip->GetMaterialPackage()->getAvidAttributes(), "_EWC_BUNDLE");
    ASSERT_TRUE(bundle);
    EXPECT_EQ("__AttributeList", bundle->getStringValue());
    // The bundle's own value is only a marker. The real entries are attributes attached to the
    // bundle, one level below those of the package.
    std::vector<klvobj::TaggedValue *> attributes = bundle->getAvidAttributes();
    ASSERT_EQ(3u, attributes.size());
    EXPECT_EQ("_EWC_EXPECTED_DUR", attributes[0]->getName());
    EXPECT_EQ(c.expected, attributes[0]->getInt32Value());
    EXPECT_EQ("_EWC_KNOWN_MEDIA_DUR", attributes[1]->getName());
    EXPECT_EQ("_EWC_MOD_TIME", attributes[2]->getName());
  }

  // the duration is ignored without the flavour
  std::unique_ptr<AvidClip> plain(new AvidClip(0, RATE_25, new DefaultMXFFileFactory(), true, "plain"));
  plain->SetGrowingDuration(100);
  // The member still holds -1, the value that stands for no duration in the cases above, so the
  // call with 100 had no effect.
  EXPECT_EQ(-1, plain->mGrowingDuration);

  std::unique_ptr<ClipWriter> clip = OpenClip(1);
  std::string path = kiv_test::TempPath("refused.mxf");
  EXPECT_EQ("Avid growing file is not supported for format 'MPEG-2 Long GOP 422P@HL 1080i'",
            kiv_test::failure_of([&] { clip->CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i, path); }));
  EXPECT_EQ("Avid growing file is not supported for format 'MJPEG 20:1'",
            kiv_test::failure_of([&] { clip->CreateTrack(MJPEG_20_1, path); }));
  // This type runs into an assertion and not into the message that names the format, so the text
  // to expect differs from the two above.
  EXPECT_EQ("'false' assertion failed", kiv_test::failure_of([&] { clip->CreateTrack(JPEG2000_CDCI, path); }));
  // A refused CreateTrack must not leave a track behind in the clip.
  EXPECT_EQ(0u, clip->GetNumTracks());
}

// The 4096th locator warns once and is dropped with every later one; a header that would outgrow
// its space once thousands of locators are added at completion is refused before any essence.
TEST(AvidClipTest, LocatorLimitAndHeaderSpace) {
  std::string path = kiv_test::TempPath("locators.mxf");
  std::unique_ptr<ClipWriter> clip_writer = OpenClip(0);
  AvidClip *clip = clip_writer->GetAvidClip();
  clip_writer->CreateTrack(WAVE_PCM, path);
  testing::internal::CaptureStdout();
  // Of the 4100 calls the first 4095 are stored and the last five are dropped. The captured output
  // shows whether the warning came once or once per dropped locator.
  for (uint32_t i = 0; i < 4100; i++) clip->AddLocator({i, COLOR_GREEN, "a locator comment of some length"});
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(4095u, clip->GetLocators().size());
  size_t first = log.find("Maximum locators, 4095, exceeded.");
  EXPECT_NE(std::string::npos, first) << log;
  // Searches again from just behind the first hit, so a second warning anywhere in the output
  // fails the check.
  EXPECT_EQ(std::string::npos, log.find("Maximum locators", first + 1)) << log;

  // The refusal has to come from PrepareWrite, while the locators are already known and no essence
  // has been handed over. At completion the header could no longer grow past the start of the
  // essence.
  std::string message = kiv_test::failure_of([&] { clip_writer->PrepareWrite(); });
  EXPECT_NE(std::string::npos, message.find("The completed header metadata of track file 0 would end at offset "))
      << message;
  EXPECT_NE(std::string::npos, message.find("beyond the 262176 bytes it can use before the essence")) << message;
  EXPECT_EQ(0u, kiv_test::ReadFileBytes(path).size());
}

// A few hundred locators fit: the header written at the start and the completed one both end
// before the essence partition.
TEST(AvidClipTest, LocatorsThatFit) {
  std::string path = kiv_test::TempPath("fit.mxf");
  {
    std::unique_ptr<ClipWriter> clip_writer = OpenClip(0);
    AvidClip *clip = clip_writer->GetAvidClip();
    clip_writer->CreateTrack(WAVE_PCM, path);
    // The positions run down from 300 to 1, so the ascending order found in the file comes from
    // sorting and not from the order of the calls.
    for (uint32_t i = 0; i < 300; i++) clip->AddLocator({300 - i, COLOR_CYAN, "comment"});
    clip_writer->PrepareWrite();
    clip_writer->CompleteWrite();
  }
  ReadBack file(path);
  // The locator track comes after the essence and timecode tracks, so it is the last track of the
  // material package.
  klvobj::EventTrack *event_track = dynamic_cast<klvobj::EventTrack *>(file.material()->getTracks().back());
  ASSERT_TRUE(event_track);
  std::vector<klvobj::StructuralComponent *> segments =
      dynamic_cast<klvobj::Sequence *>(event_track->getSequence())->getStructuralComponents();
  ASSERT_EQ(300u, segments.size());
  EXPECT_EQ(1, dynamic_cast<klvobj::DMSegment *>(segments[0])->getEventStartPosition());
  EXPECT_EQ(300, dynamic_cast<klvobj::DMSegment *>(segments[299])->getEventStartPosition());
}

namespace {

enum PieceKind { ZEROS, BLACK, INPUT };

// A stored frame is described as consecutive pieces, laid end to end from its first byte. Their
// sizes add up to the edit unit size, and input_offset counts from the start of the same frame's
// input.
struct Piece {
  PieceKind kind;
  uint32_t size;
  uint32_t input_offset;  // for INPUT
};

}  // namespace

// Input frames with fewer lines than the stored frame get black lines at the start, with more
// lines their first lines are dropped; the 10-bit form pads its low-order block with zeros and
// its high-order block with black; every stored frame follows the zeros that align it.
TEST(AvidClipTest, UncompressedLines) {
  struct Case {
    const char *name;
    EssenceType type;
    uint32_t input_height;
    uint32_t input_size;
    std::vector<Piece> pieces;
  };
  const Case cases[] = {
      {"8-bit 576 of 592 lines", Unc_SD, 576, 829440, {{ZEROS, 7680, 0}, {BLACK, 23040, 0}, {INPUT, 829440, 0}}},
      {"8-bit 608 of 592 lines", Unc_SD, 608, 875520, {{ZEROS, 7680, 0}, {INPUT, 852480, 23040}}},
      {"8-bit stored height", Unc_SD, 0, 852480, {{ZEROS, 7680, 0}, {INPUT, 852480, 0}}},
      {"10-bit 576 of 592 lines",
       Avid_10b_Unc_SD,
       576,
       1036800,
       {{ZEROS, 5760 + 7552, 0}, {INPUT, 207360, 0}, {BLACK, 23040, 0}, {INPUT, 829440, 207360}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = kiv_test::TempPath("unc.mxf");
    Bytes input(c.input_size * 2);
    // Values run from 1 to 251, so input is never mistaken for zero padding. The period of 251
    // does not divide the 1440 bytes of a line, so input displaced by a line does not match
    // either.
    for (size_t i = 0; i < input.size(); i++) input[i] = (unsigned char)(i % 251 + 1);
    uint32_t edit_unit_size = 0;
    {
      std::unique_ptr<ClipWriter> clip = OpenClip(0);
      ClipWriterTrack *track = clip->CreateTrack(c.type, path);
      track->SetInputHeight(c.input_height);
      EXPECT_EQ(c.input_size, track->GetInputSampleSize());
      clip->PrepareWrite();
      // Both frames go in with one call, so the writer has to split the input and add the zeros
      // and black lines to each frame separately.
      track->WriteSamples(input.data(), (uint32_t)input.size(), 2);
      edit_unit_size = (uint32_t)(clip->GetAvidClip()->GetTrack(0)->GetEditUnitSize());
      clip->CompleteWrite();
    }
    Bytes bytes = kiv_test::ReadFileBytes(path);
    uint32_t total = 0;
    for (const Piece &piece : c.pieces) total += piece.size;
    EXPECT_EQ(total, edit_unit_size);
    EXPECT_EQ(0u, edit_unit_size % 8192);
    // The 8 bytes before the value hold the essence length, which counts the stored frames with
    // their padding and not the input bytes.
    EXPECT_EQ(2u * edit_unit_size, BigEndian(&bytes[0x60000 - 8], 8));
    for (uint32_t frame = 0; frame < 2; frame++) {
      size_t pos = 0x60000 + (size_t)frame * edit_unit_size;
      const unsigned char *frame_input = &input[(size_t)frame * c.input_size];
      for (const Piece &piece : c.pieces) {
        Bytes expected(piece.size, 0);
        // Black in 8-bit 4:2:2 alternates chroma 0x80 and luma 0x10, chroma first. A black piece
        // starts on a line boundary, so even offsets are always chroma.
        if (piece.kind == BLACK)
          for (size_t i = 0; i < expected.size(); i++) expected[i] = (i & 1) ? 0x10 : 0x80;
        if (piece.kind == INPUT)
          expected.assign(frame_input + piece.input_offset, frame_input + piece.input_offset + piece.size);
        ASSERT_LE(pos + piece.size, bytes.size());
        // Compared inside EXPECT_TRUE so that a mismatch reports the frame and position. EXPECT_EQ
        // would try to print the contents of two large buffers.
        EXPECT_TRUE(expected == Bytes(&bytes[pos], &bytes[pos + piece.size])) << "frame " << frame << " at " << pos;
        pos += piece.size;
      }
    }
    if (c.type == Unc_SD && kiv_test::HaveRequiredTool("ffprobe")) {
      std::string probe;
      EXPECT_EQ(0, kiv_test::RunCommand("ffprobe -v error -count_packets -show_streams '" + path + "'", &probe));
      EXPECT_NE(std::string::npos, probe.find("codec_name=rawvideo")) << probe;
      EXPECT_NE(std::string::npos, probe.find("nb_read_packets=2")) << probe;
    }
  }
}

// Variable-size MJPEG frames: one key frame entry each and a last one, IndexDuration the frames.
TEST(AvidClipTest, MJPEGIndexEntries) {
  std::string path = kiv_test::TempPath("mjpeg.mxf");
  const uint32_t sizes[] = {1000, 2000, 1500};
  {
    std::unique_ptr<ClipWriter> clip = OpenClip(0);
    ClipWriterTrack *track = clip->CreateTrack(MJPEG_20_1, path);
    EXPECT_FALSE(track->IsSingleField());
    // PrepareWrite runs inside the lambda and has to succeed, because the writes below depend on
    // it. The failure comes from the two-sample call, which must leave nothing in the essence: the
    // first good frame is still expected at offset 0.
    EXPECT_EQ("'num_samples == 1' check failed", kiv_test::failure_of([&] {
                clip->PrepareWrite();
                Bytes two(10, 1);
                track->WriteSamples(two.data(), 10, 2);
              }));
    for (uint32_t size : sizes) {
      Bytes frame(size, (unsigned char)size);
      track->WriteSamples(frame.data(), size, 1);
    }
    clip->CompleteWrite();
  }
  Bytes bytes = kiv_test::ReadFileBytes(path);
  IndexSegment index = ReadIndexSegment(bytes, FooterOffset(bytes));
  EXPECT_EQ(3, index.duration);
  ASSERT_EQ(4u, index.entries.size());
  // Running sums of the sizes: 1000, 1000 + 2000 = 3000 and 3000 + 1500 = 4500. The last is the
  // end of the essence and belongs to the closing entry.
  const uint64_t offsets[] = {0, 1000, 3000, 4500};
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(Bytes({0, 0, 0x80}), Bytes(index.entries[i].begin(), index.entries[i].begin() + 3));
    EXPECT_EQ(offsets[i], BigEndian(&index.entries[i][3], 8));
  }
}

// A clip of more MPEG-2 frames than the 16-bit array length counts keeps every entry; the length
// reads 0xFFFF.
TEST(AvidClipTest, LongMPEG2IndexArray) {
  KIV_REQUIRE_TOOL("ffmpeg");
  // Two entries per frame and a closing one make 6001; at 11 bytes each with the 8-byte array
  // header that is 66019 bytes, more than the 65535 a 16-bit length can state. The ffmpeg command
  // has the 3000 written out, so both numbers must change together.
  const int frames_count = 3000;
  std::string stream = kiv_test::TempPath("long.m2v");
  std::string output;
  // The tee output writes the stream and a framecrc listing from one encoding run. The stream has
  // no frame sizes of its own to read, and the listing supplies them for exactly these bytes.
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -hide_banner -loglevel error -y -f lavfi -i color=size=64x64:rate=25 "
                                    "-frames:v 3000 -map 0:v -c:v mpeg2video -g 15 -bf 2 -b:v 200k -threads 1 -f tee "
                                    "'[f=mpeg2video]" +
                                        stream + "|[f=framecrc]" + stream + ".crc'",
                                    &output))
      << output;
  Bytes data = kiv_test::ReadFileBytes(stream);
  Bytes crc = kiv_test::ReadFileBytes(stream + ".crc");
  std::string text(crc.begin(), crc.end());
  std::vector<uint32_t> sizes;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    // Lets the last line count even if it has no newline at its end; pos = end + 1 then ends the
    // loop.
    if (end == std::string::npos) end = text.size();
    unsigned stream_index, size;
    long long dts, pts, duration;
    // Header lines of the listing start with '#'. The others give stream index, dts, pts,
    // duration, size and a checksum; only the first five are parsed, and a line that does not
    // yield all five is skipped.
    if (text[pos] != '#' &&
        sscanf(text.c_str() + pos, "%u, %lld, %lld, %lld, %u", &stream_index, &dts, &pts, &duration, &size) == 5)
      sizes.push_back(size);
    pos = end + 1;
  }
  ASSERT_EQ((size_t)frames_count, sizes.size());

  std::string path = kiv_test::TempPath("long.mxf");
  {
    std::unique_ptr<ClipWriter> clip = OpenClip(0);
    ClipWriterTrack *track = clip->CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i, path);
    clip->PrepareWrite();
    size_t offset = 0;
    for (uint32_t size : sizes) {
      ASSERT_LE(offset + size, data.size());
      // The frames are cut from the stream by their listed sizes in stored order, so together they
      // must use up the data exactly. The offset in the last index entry is compared with that
      // total.
      track->WriteSamples(&data[offset], size, 1);
      offset += size;
    }
    clip->CompleteWrite();
  }
  Bytes bytes = kiv_test::ReadFileBytes(path);
  IndexSegment index = ReadIndexSegment(bytes, FooterOffset(bytes));
  EXPECT_EQ(frames_count, index.duration);
  EXPECT_EQ(0xffffu, index.array_length);
  ASSERT_EQ((size_t)(2 * frames_count + 1), index.entries.size());
  EXPECT_EQ(0xc0, index.entries.back()[2]);
  EXPECT_EQ(data.size(), BigEndian(&index.entries.back()[3], 8));
}

// The clip's duration is its shortest track in whole clip frames; a call that does not fit the
// track's essence is refused with the check that failed.
TEST(AvidClipTest, DurationAndSampleChecks) {
  std::string prefix = kiv_test::TempPath("checks");
  std::unique_ptr<AvidClip> clip(new AvidClip(0, RATE_25, new DefaultMXFFileFactory(), true, prefix));
  EXPECT_EQ("'!mTracks.empty()' check failed", kiv_test::failure_of([&] { clip->PrepareHeaderMetadata(); }));
  // A clip without tracks has no shortest track and reports 0.
  EXPECT_EQ(0, clip->GetDuration());
  testing::internal::CaptureStdout();
  AvidTrack *dv = clip->CreateTrack(IEC_DV_25);
  AvidTrack *pcm = clip->CreateTrack(WAVE_PCM);
  AvidTrack *unc = clip->CreateTrack(Unc_SD);
  AvidTrack *avci = clip->CreateTrack(AVCI_100_1080i);
  AvidTrack *mpeg2 = clip->CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
  AvidTrack *d10 = clip->CreateTrack(D10_50);
  AvidTrack *avc = clip->CreateTrack(AVC_High);
  testing::internal::GetCapturedStdout();
  // The refusals below are about samples, so all seven tracks have to be ready to write first;
  // otherwise a call could fail on a different check.
  clip->PrepareWrite();

  Bytes data(2000000, 0);
  // Pairs a call with the check it has to fail. One PCM case passes 4 bytes for 0x80000002
  // samples: at 2 bytes each that is 0x100000004, whose low 32 bits are 4, so the call is refused
  // only because the product is taken in 64 bits. The track index 7 is the first one beyond the
  // seven tracks.
  struct Refusal {
    const char *message;
    // Held as a function so that the call happens inside failure_of, which picks up the failure,
    // and not while the table is built.
    std::function<void()> call;
  };
  // clang-format off
  const Refusal refusals[] = {
      {"'size >= (uint64_t)num_samples * mSampleSize' check failed", [&] { pcm->WriteSamples(data.data(), 3, 2); }},
      {"'size >= (uint64_t)num_samples * mSampleSize' check failed", [&] { pcm->WriteSamples(data.data(), 4, 0x80000002); }},
      {"'(uint64_t)mInputSampleSize * num_samples == size' check failed", [&] { unc->WriteSamples(data.data(), 1000, 1); }},
      {"'sample_size == GetSampleSize() || sample_size == GetSampleWithoutHeaderSize()' check failed", [&] { avci->WriteSamples(data.data(), 1000, 1); }},
      {"'num_samples == 1' check failed", [&] { mpeg2->WriteSamples(data.data(), 1000, 2); }},
      {"'size > 0 && num_samples > 0' check failed", [&] { d10->WriteSamples(data.data(), 0, 1); }},
      {"'data && size' check failed", [&] { avc->WriteSamples(nullptr, 10, 1); }},
      {"'offset >= 0' check failed", [&] { mpeg2->SetOutputStartOffset(-1); }},
      {"'offset == 0 || SupportOutputStartOffset()' check failed", [&] { dv->SetOutputStartOffset(1); }},
      {"'track_index < mTracks.size()' check failed", [&] { clip->WriteSamples(7, data.data(), 10, 1); }},
  };
  // clang-format on
  for (const Refusal &r : refusals) EXPECT_EQ(r.message, kiv_test::failure_of(r.call));

  // tracks without samples make the clip empty
  dv->WriteSamples(data.data(), 144000, 1);
  // Only the DV track has a frame at this point. The other six stand at zero, and the shortest
  // track decides.
  EXPECT_EQ(0, clip->GetDuration());

  // ten DV frames and the samples of nine and a half: nine clip frames
  std::unique_ptr<AvidClip> short_clip(new AvidClip(0, RATE_25, new DefaultMXFFileFactory(), true, prefix + "_2"));
  AvidTrack *dv2 = short_clip->CreateTrack(IEC_DV_25);
  AvidTrack *pcm2 = short_clip->CreateTrack(WAVE_PCM);
  short_clip->PrepareWrite();
  for (int i = 0; i < 10; i++) dv2->WriteSamples(data.data(), 144000, 1);
  // 19199 samples are one short of 10 x 1920 = 19200, so only 9 whole clip frames are covered
  // although the picture track has 10.
  pcm2->WriteSamples(data.data(), 19199 * 2, 19199);
  EXPECT_EQ(9, short_clip->GetDuration());
  // A track reports its duration in its own units, samples here and frames for the DV track,
  // without rounding to whole clip frames.
  EXPECT_EQ(19199, pcm2->GetOutputDuration(false));
  EXPECT_EQ(10, dv2->GetOutputDuration(true));
}
