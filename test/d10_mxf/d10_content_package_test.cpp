/*
 * Checks how D10ContentPackageManager turns picture, sound and timecode input into content
 * packages, by writing them to an in-memory MXF file and taking the bytes apart again. A test
 * registers its tracks, sets its options and calls PrepareWrite, then feeds samples and pulls
 * packages out with WriteNextContentPackage or FinalWrite. ValueOf finds the n-th element with a
 * given key in the written stream, and SoundFrame decodes the sound words inside such an element.
 * Registration and options come before PrepareWrite throughout, and a package can be taken once
 * its inputs have arrived.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/common/CDataBuffer.h"
#include "src/d10_mxf/D10ContentPackage.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_op1a/op1a_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::Hex;
using kiv_test::MemoryMXFFile;
using kiv_test::ReadKLs;
using kiv_test::Slice;

namespace {

const mxfRational k25 = {25, 1};
const mxfRational k2997 = {30000, 1001};
const mxfUL kD10_50_625 = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                           0x0d, 0x01, 0x03, 0x01, 0x02, 0x01, 0x01, 0x01};

// Sound samples per frame at 48 kHz. At 29.97 Hz a frame lasts 1601.6 samples, so five frames
// share 8008 samples as 1602 + 1601 + 1602 + 1601 + 1602.
std::vector<uint32_t> Sequence(mxfRational rate) {
  return rate.numerator == 25 ? std::vector<uint32_t>{1920} : std::vector<uint32_t>{1602, 1601, 1602, 1601, 1602};
}

void WritePicture(D10ContentPackageManager &manager, uint32_t track_index, uint32_t size, uint8_t value) {
  std::vector<uint8_t> frame(size, value);
  manager.WriteSamples(track_index, frame.data(), size, 1);
}

// The value of the n-th KLV with the key, in a written stream.
Bytes ValueOf(const Bytes &bytes, const Bytes &key, int n) {
  // Walks the stream one KLV at a time, with a 16-byte key and a 4-byte length in front of each
  // value. A key that occurs n times or fewer gives empty bytes, so a missing element shows up as
  // a size mismatch in the caller.
  size_t pos = 0;
  int found = 0;
  while (pos + 20 <= bytes.size()) {
    // Byte 16 is the length's own prefix and is passed over; the three bytes after it hold the
    // value size, high byte first.
    uint32_t len = ((uint32_t)bytes[pos + 17] << 16) | ((uint32_t)bytes[pos + 18] << 8) | bytes[pos + 19];
    // The post-increment sits behind the key comparison, so found counts matching elements and not
    // every KLV passed.
    if (Slice(bytes, pos, 16) == key && found++ == n) return Slice(bytes, pos + 20, len);
    pos += 20 + len;
  }
  return Bytes();
}

const Bytes SYSTEM_PACK_KEY = Hex("06 0e 2b 34 02 05 01 01 0d 01 03 01 04 01 01 00");
const Bytes PICTURE_KEY = Hex("06 0e 2b 34 01 02 01 01 0d 01 03 01 05 01 01 00");
const Bytes SOUND_KEY = Hex("06 0e 2b 34 01 02 01 01 0d 01 03 01 06 01 10 00");

// Expected sizes for one picture size. An item is key, length and value padded to a multiple of
// 512: 150000 + 20 = 150020 bytes round up to 294 * 512 = 150528.
struct SizeCase {
  mxfRational rate;
  uint32_t picture_size;
  uint32_t picture_item;
  uint32_t package;
};

TEST(D10ContentPackageTest, ItemSizesAndDeltasPerTypeAndRate) {
  const SizeCase cases[] = {
      {k25, 150000, 150528, 212992},   {k25, 200000, 200192, 262656},   {k25, 250000, 250368, 312832},
      {k2997, 125125, 125440, 177664}, {k2997, 166833, 166912, 219136}, {k2997, 208541, 208896, 261120},
  };
  for (const SizeCase &c : cases) {
    D10ContentPackageManager manager(c.rate);
    manager.RegisterMPEGTrackElement(0, c.picture_size);
    manager.PrepareWrite();
    // The package has room for a sound item although no sound track is registered. At 25 Hz that
    // is 20 + 4 + 32 * 1920 = 61464 bytes, padded to 61952, and 512 + 150528 + 61952 = 212992.
    EXPECT_EQ(manager.GetContentPackageSize(), c.package) << c.picture_size;
    // The system item takes the first 512 bytes, the picture item starts behind it, and the sound
    // item starts where the padded picture item ends.
    EXPECT_EQ(manager.GetElementOffsets(), (std::vector<uint32_t>{0, 512, 512 + c.picture_item}));

    // one package written is exactly that size, its picture element the frame size
    MemoryMXFFile file;
    WritePicture(manager, 0, c.picture_size, 0xab);
    ASSERT_TRUE(manager.HaveContentPackage());
    manager.WriteNextContentPackage(file.get());
    Bytes bytes = file.bytes();
    EXPECT_EQ(bytes.size(), c.package);
    EXPECT_EQ(ValueOf(bytes, PICTURE_KEY, 0).size(), c.picture_size);
    EXPECT_EQ(manager.GetDuration(), 1);
  }
}

TEST(D10ContentPackageTest, SystemPackKnownBytes) {
  for (mxfRational rate : {k25, k2997}) {
    D10ContentPackageManager manager(rate);
    manager.SetEssenceContainerUL(kD10_50_625);
    manager.RegisterMPEGTrackElement(0, 1000);
    // The start is given as a frame count. It uses the rounded rate of 30 for 29.97 Hz without
    // drop frame, so both rates begin at 10:00:00:00.
    manager.SetStartTimecode(Timecode(rate, false, 10 * 3600 * (rate.numerator == 25 ? 25 : 30)));
    manager.PrepareWrite();
    MemoryMXFFile file;
    // The checks below look at the second package, because a continuity count and a timecode that
    // fail to advance cannot be told apart from correct ones in the first.
    for (int i = 0; i < 2; i++) {
      WritePicture(manager, 0, 1000, 0);
      manager.WriteNextContentPackage(file.get());
    }
    Bytes pack = ValueOf(file.bytes(), SYSTEM_PACK_KEY, 1);
    // 57 bytes are 7 of leading fields, 16 of essence container label, 17 of zeros, and a 17-byte
    // stamp made of 5 bytes with the timecode and 12 zeros.
    ASSERT_EQ(pack.size(), 57u);
    // bitmap 0x5c, rate, type 0, channel handle 0, continuity count 1
    EXPECT_EQ(Slice(pack, 0, 7), Hex(rate.numerator == 25 ? "5c 04 00 00 00 00 01" : "5c 07 00 00 00 00 01"));
    EXPECT_EQ(Slice(pack, 7, 16), Bytes((const uint8_t *)&kD10_50_625, (const uint8_t *)&kD10_50_625 + 16));
    EXPECT_EQ(Slice(pack, 23, 17), Bytes(17, 0));
    // 10:00:00:01
    EXPECT_EQ(Slice(pack, 40, 5), Hex("81 01 00 00 10"));
    // The stamp's timecode bytes are BCD with frames first and hours last, and these zeros fill up
    // the rest of its 17 bytes.
    EXPECT_EQ(Slice(pack, 45, 12), Bytes(12, 0));
  }
}

// The user date/time stamp: the caller's timecode when it gives them, else the start timecode
// counted on by the position (dropped when it is at another base than the frame rate's), else the
// position from zero.
TEST(D10ContentPackageTest, UserTimecodeChoice) {
  struct Case {
    const char *name;
    mxfRational rate;
    bool input_user_timecode;
    Timecode start_timecode;
    const char *timecode;  // of position 1
  };
  // The start at base 30 shows the fallback: its hour 10 does not appear, and position 1 counts
  // from zero as frame 01.
  const Case cases[] = {
      {"no start", k25, false, Timecode(), "01 00 00 00"},
      {"no start at 29.97", k2997, false, Timecode(), "01 00 00 00"},
      {"start", k25, false, Timecode(k25, false, 10, 0, 0, 0), "01 00 00 10"},
      {"start at another base", k25, false, Timecode({30, 1}, false, 10, 0, 0, 0), "01 00 00 00"},
      {"input", k25, true, Timecode(k25, false, 10, 0, 0, 0), "04 03 02 01"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    D10ContentPackageManager manager(c.rate);
    manager.RegisterMPEGTrackElement(0, 1000);
    manager.SetStartTimecode(c.start_timecode);
    manager.SetHaveInputUserTimecode(c.input_user_timecode);
    manager.PrepareWrite();
    MemoryMXFFile file;
    for (int i = 0; i < 2; i++) {
      WritePicture(manager, 0, 1000, 0);
      // With user timecodes announced, the picture alone does not complete a package. It stays
      // unavailable until WriteUserTimecode delivers the stamp for this frame.
      EXPECT_EQ(!c.input_user_timecode, manager.HaveContentPackage());
      if (c.input_user_timecode) manager.WriteUserTimecode(Timecode(k25, false, 1, 2, 3, 4));
      ASSERT_TRUE(manager.HaveContentPackage());
      manager.WriteNextContentPackage(file.get());
    }
    Bytes pack = ValueOf(file.bytes(), SYSTEM_PACK_KEY, 1);
    ASSERT_EQ(pack.size(), 57u);
    EXPECT_EQ(Slice(pack, 40, 5), Hex((std::string("81 ") + c.timecode).c_str()));
  }
}

// A disk that fills while the user date/time stamp is written.
TEST(D10ContentPackageTest, ShortWriteOfTheSystemItem) {
  D10ContentPackageManager manager(k25);
  manager.RegisterMPEGTrackElement(0, 1000);
  manager.PrepareWrite();
  WritePicture(manager, 0, 1000, 0);
  // The limit of 60 bytes covers the key, the length and the first 40 bytes of the pack, so
  // writing stops exactly where the date/time stamp begins. The 97 bytes in the message are 20 +
  // 57 for the pack plus another 20.
  kiv_test::ShortWriteMXFFile file(16 + 4 + 7 + 16 + 17);
  EXPECT_EQ("Failed to write the 97-byte system item of edit unit 0",
            failure_of([&] { manager.WriteNextContentPackage(file.get()); }));
}

// One frame at 25 Hz with one track of the given channels and sample size, written and read back.
struct SoundFrame {
  Bytes element;
  // Words are little-endian, eight channels of 4 bytes for each sample, behind a 4-byte element
  // header. Sample 1, channel 0 therefore starts at 4 + 32 = 36. The cast on the top byte keeps
  // the shift by 24 out of the sign bit of an int.
  uint32_t Word(uint32_t sample, uint32_t channel) const {
    const uint8_t *w = &element[4 + sample * 32 + channel * 4];
    return w[0] | (w[1] << 8) | (w[2] << 16) | ((uint32_t)w[3] << 24);
  }
};

SoundFrame WriteSoundFrame(uint8_t channel_index, uint32_t channels, uint32_t ch_size, const Bytes &first_sample,
                           uint8_t mute, uint8_t invalid) {
  D10ContentPackageManager manager(k25);
  manager.RegisterMPEGTrackElement(0, 100);
  manager.RegisterPCMTrackElement(1, channel_index, {1920}, ch_size * channels, channels);
  manager.SetMuteSoundFlags(mute);
  manager.SetInvalidSoundFlags(invalid);
  manager.PrepareWrite();
  // The track is silent apart from its first sample across the channels, which the caller gives as
  // interleaved little-endian bytes. first_sample must not be longer than this buffer.
  std::vector<uint8_t> audio(1920 * ch_size * channels, 0);
  memcpy(audio.data(), first_sample.data(), first_sample.size());
  WritePicture(manager, 0, 100, 0);
  manager.WriteSamples(1, audio.data(), (uint32_t)audio.size(), 1920);
  MemoryMXFFile file;
  manager.WriteNextContentPackage(file.get());
  return SoundFrame{ValueOf(file.bytes(), SOUND_KEY, 0)};
}

TEST(D10ContentPackageTest, AES3ElementBitByBit) {
  // 0xFFFF (16 bits) on channel 0
  SoundFrame a = WriteSoundFrame(0, 1, 2, Hex("ff ff"), 0, 0);
  ASSERT_EQ(a.element.size(), 4u + 32 * 1920);
  // The element header is the sequence index 0, the sample count 0x0780 = 1920 with its low byte
  // first, and one flag bit for each channel in use.
  EXPECT_EQ(Slice(a.element, 0, 4), Hex("00 80 07 01"));
  // A 16-bit sample is moved to the top of the 24-bit field, in bits 12 to 27: 0xFFFF becomes the
  // word 0x0ffff000.
  EXPECT_EQ(Slice(a.element, 4, 4), Hex("00 f0 ff 0f"));
  // silent words carry their channel number
  EXPECT_EQ(a.Word(0, 5), 5u);
  EXPECT_EQ(a.Word(1, 0), 0u);

  // 0x123456 (24 bits) on channel 3: a track of four channels from channel 0
  SoundFrame b = WriteSoundFrame(0, 4, 3, Hex("00 00 00 00 00 00 00 00 00 56 34 12"), 0, 0);
  // A 24-bit sample sits in bits 4 to 27 above the channel number: 0x123456 << 4 | 3 = 0x01234563.
  EXPECT_EQ(Slice(b.element, 4 + 12, 4), Hex("63 45 23 01"));
  EXPECT_EQ(b.element[3], 0x0f);

  // the sign bit of a negative sample does not spread into bits 28-31
  SoundFrame c = WriteSoundFrame(0, 1, 3, Hex("00 00 80"), 0, 0);
  EXPECT_EQ(c.Word(0, 0), 0x08000000u);
}

TEST(D10ContentPackageTest, AES3ElementOfEightChannelsOf24Bits) {
  // every sample and channel different, the last sample's last channel at the input's very end
  D10ContentPackageManager manager(k25);
  manager.RegisterMPEGTrackElement(0, 100);
  manager.RegisterPCMTrackElement(1, 0, {1920}, 24, 8);
  manager.PrepareWrite();
  std::vector<uint8_t> audio(1920 * 24);
  // Adding the sample number i / 24 makes a given byte position grow by 121 modulo 256 from sample
  // to sample, so the pattern repeats after 256 samples. Without it the step would be 120 and the
  // pattern would repeat after 32, hiding some mix-ups between samples.
  for (size_t i = 0; i < audio.size(); i++) audio[i] = (uint8_t)(i * 37 + i / 24);
  memcpy(&audio[21], Hex("56 34 12").data(), 3);  // sample 0, channel 7
  WritePicture(manager, 0, 100, 0);
  manager.WriteSamples(1, audio.data(), (uint32_t)audio.size(), 1920);
  MemoryMXFFile file;
  manager.WriteNextContentPackage(file.get());
  SoundFrame frame{ValueOf(file.bytes(), SOUND_KEY, 0)};
  ASSERT_EQ(frame.element.size(), 4u + 32 * 1920);
  EXPECT_EQ(Slice(frame.element, 4 + 28, 4), Hex("67 45 23 01"));
  for (uint32_t sample = 0; sample < 1920; sample++) {
    for (uint32_t channel = 0; channel < 8; channel++) {
      const uint8_t *in = &audio[sample * 24 + channel * 3];
      uint32_t expected = channel | ((uint32_t)in[0] << 4) | ((uint32_t)in[1] << 12) | ((uint32_t)in[2] << 20);
      ASSERT_EQ(frame.Word(sample, channel), expected) << sample << " " << channel;
    }
  }
}

TEST(D10ContentPackageTest, MuteAndInvalidFlags) {
  // a stereo 24-bit track on channels 1-2, channels 3-4 muted
  SoundFrame muted = WriteSoundFrame(0, 2, 3, Hex("01 00 00 02 00 00"), 0x0c, 0);
  // The track's own channels give 0x03 and the muted ones add 0x0c. A muted channel is flagged as
  // present while its words hold no more than the channel number.
  EXPECT_EQ(muted.element[3], 0x0f);
  EXPECT_EQ(muted.Word(0, 0), 0x10u);
  EXPECT_EQ(muted.Word(0, 1), 0x21u);
  EXPECT_EQ(muted.Word(0, 2), 2u);
  EXPECT_EQ(muted.Word(0, 3), 3u);

  // channel 2 invalid: flagged off and not written
  SoundFrame invalid = WriteSoundFrame(0, 2, 3, Hex("01 00 00 02 00 00"), 0x0c, 0x02);
  // The invalid flag takes its bit out of the combined flags: 0x0f without 0x02 is 0x0d.
  EXPECT_EQ(invalid.element[3], 0x0d);
  EXPECT_EQ(invalid.Word(0, 0), 0x10u);
  EXPECT_EQ(invalid.Word(0, 1), 1u);
}

TEST(D10ContentPackageTest, SoundChannelCount) {
  D10ContentPackageManager manager(k25);
  manager.RegisterPCMTrackElement(1, 4, {1920}, 4, 2);
  // The count is 4 or 8. Channels at indexes 4 and 5 need six places, which goes up to 8, while
  // indexes 0 and 1 fit in 4.
  EXPECT_EQ(manager.GetSoundChannelCount(), 8);
  D10ContentPackageManager low(k25);
  low.RegisterPCMTrackElement(1, 0, {1920}, 4, 2);
  EXPECT_EQ(low.GetSoundChannelCount(), 4);
}

TEST(D10ContentPackageTest, RegistrationFailures) {
  D10ContentPackageManager manager(k25);
  manager.RegisterPCMTrackElement(1, 0, {1920}, 4, 2);
  // The first track holds indexes 0 and 1, so a stereo track from index 1 overlaps at one channel.
  // From index 7 it would need index 8, since 7 + 2 = 9 exceeds the limit of 8.
  EXPECT_EQ(failure_of([&] { manager.RegisterPCMTrackElement(2, 1, {1920}, 4, 2); }),
            "Duplicate AES-3 channel indexes");
  EXPECT_EQ(failure_of([&] { manager.RegisterPCMTrackElement(2, 7, {1920}, 4, 2); }),
            "'output_channel_index + channel_count <= 8' check failed");
  // a sample count whose byte size wraps in 32 bits is still refused
  D10ContentPackageManager wrap(k25);
  // 0x10000 * 0x10000 is 2^32, which is 0 in 32 bits. A product formed that way would let the
  // single byte below pass as large enough.
  wrap.RegisterMPEGTrackElement(0, 0x10000);
  wrap.PrepareWrite();
  uint8_t byte = 0;
  EXPECT_EQ(failure_of([&] { wrap.WriteSamples(0, &byte, 1, 0x10000); }),
            "'size >= input_sample_size * num_samples' check failed");
  D10ContentPackageManager no_picture(k25);
  EXPECT_EQ(failure_of([&] { no_picture.PrepareWrite(); }), "Require video track for D10 MXF");
  EXPECT_EQ(failure_of([] {
              D10ContentPackageManager bad({24, 1});
            }),
            "'frame_rate == FRAME_RATE_25 || frame_rate == FRAME_RATE_2997' check failed");
}

// Samples per frame and sequence indexes of the first frames written at 29.97 Hz.
void WritePhaseFrames(D10ContentPackageManager &manager, const std::vector<uint32_t> &counts, Bytes *out) {
  // After each frame there may be no package ready, or several, so the loop drains what is
  // available and FinalWrite deals with the rest.
  MemoryMXFFile file;
  for (uint32_t count : counts) {
    WritePicture(manager, 0, 100, 0);
    std::vector<uint8_t> audio(count * 2, 0);
    manager.WriteSamples(1, audio.data(), (uint32_t)audio.size(), count);
    while (manager.HaveContentPackage()) manager.WriteNextContentPackage(file.get());
  }
  manager.FinalWrite(file.get());
  *out = file.bytes();
}

TEST(D10ContentPackageTest, FiveFramePhaseAt2997) {
  struct Case {
    bool set;
    uint8_t offset;
    std::vector<uint32_t> counts;
    uint8_t expected_offset;
  };
  const Case cases[] = {
      {true, 2, {1602, 1601, 1602, 1602, 1601}, 2},
      {false, 0, {1601, 1602, 1601, 1602, 1602, 1601}, 1},
      {false, 0, {1602, 1602, 1601}, 4},
  };
  // Without a set offset, it follows from the counts. Two 1602s in a row occur only from index 4
  // to index 0, so {1602, 1602, 1601} means offset 4.
  for (const Case &c : cases) {
    D10ContentPackageManager manager(k2997);
    manager.RegisterMPEGTrackElement(0, 100);
    manager.RegisterPCMTrackElement(1, 0, Sequence(k2997), 2, 1);
    if (c.set) manager.SetSoundSequenceOffset(c.offset);
    manager.PrepareWrite();
    Bytes bytes;
    WritePhaseFrames(manager, c.counts, &bytes);
    EXPECT_EQ(manager.GetSoundSequenceOffset(), c.expected_offset);
    EXPECT_EQ(manager.GetDuration(), (int64_t)c.counts.size());
    for (size_t i = 0; i < c.counts.size(); i++) {
      Bytes element = ValueOf(bytes, SOUND_KEY, (int)i);
      ASSERT_EQ(element.size(), 4 + 32 * c.counts[i]);
      // Each element carries its place in the five-frame sequence. With offset 4, the three frames
      // of the last case are numbered 4, 0 and 1.
      EXPECT_EQ(element[0], (i + c.expected_offset) % 5);
      EXPECT_EQ(element[1] | (element[2] << 8), (int)c.counts[i]);
    }
  }
}

TEST(D10ContentPackageTest, ShortAudioAtTheEndIsNotWritten) {
  D10ContentPackageManager manager(k25);
  manager.RegisterMPEGTrackElement(0, 100);
  manager.RegisterPCMTrackElement(1, 0, {1920}, 2, 1);
  manager.PrepareWrite();
  MemoryMXFFile file;
  WritePicture(manager, 0, 100, 0);
  WritePicture(manager, 0, 100, 0);
  std::vector<uint8_t> audio(1920 * 2 + 100, 0);
  // 1970 samples make one full frame of 1920 with 50 left over. The second picture has no complete
  // sound to go with it, so FinalWrite writes one package and drops the rest.
  manager.WriteSamples(1, audio.data(), (uint32_t)audio.size(), 1920 + 50);
  manager.FinalWrite(file.get());
  EXPECT_EQ(manager.GetDuration(), 1);
  EXPECT_EQ(file.bytes().size(), manager.GetContentPackageSize());
}

TEST(D10ContentPackageTest, PictureThroughDataBuffers) {
  D10ContentPackageManager manager(k25);
  manager.RegisterMPEGTrackElement(0, 8);
  manager.PrepareWrite();
  uint8_t a[3] = {1, 2, 3}, b[5] = {4, 5, 6, 7, 8};
  CDataBuffer buffers[2] = {{a, 3}, {b, 5}};
  // The two buffers are pieces of one frame, 3 + 5 = 8 bytes, and are joined in array order. The
  // first alone gives 3 bytes, which the size check refuses below.
  manager.WriteSample(0, buffers, 2);
  MemoryMXFFile file;
  manager.WriteNextContentPackage(file.get());
  EXPECT_EQ(ValueOf(file.bytes(), PICTURE_KEY, 0), Hex("01 02 03 04 05 06 07 08"));
  EXPECT_EQ(failure_of([&] { manager.WriteSample(0, buffers, 1); }),
            "'size == mInfo->picture_sample_size' check failed");
}

}  // namespace
