/*
 * Checks the conversion of AES3 sound elements to PCM and the splitting and joining of interleaved
 * channels, on hand-made bytes, pseudo-random ones and a D-10 file made with ffmpeg. The AES3
 * tests build an element, convert one channel or several, and compare the output and often the
 * returned byte count. The one-channel copy, itself pinned by known bytes, is the reference for
 * the one-pass split. Rejected arguments sit in tables of a call and its exact failure message,
 * run through failure_text. Many outputs are pre-filled with 0x55 or 0xEE so that an unwritten or
 * overrun byte shows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/essence_parser/FileEssenceSource.h"
#include "src/essence_parser/KLVEssenceReader.h"
#include "src/essence_parser/SoundConversion.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using essence_test::append;
using essence_test::slice;

using SoundConversionTest = essence_test::QuietLogTest;
using essence_test::failure_text;

namespace {

// An element of sample_count samples; channel c of sample s holds the 24-bit value
// 0x100000 * c + s in bits 4-27 of its word.
std::vector<uint8_t> make_aes3(uint16_t sample_count, uint8_t valid_flags) {
  // Four header bytes, then 32 bytes a sample: one 4-byte word for each of eight channels. 1920
  // samples give 4 + 61440 = 61444 bytes.
  std::vector<uint8_t> e(4 + 32 * (size_t)sample_count, 0);
  e[0] = 0x80;
  // The count is stored low byte first: 1920 is 0x0780, so bytes 1 and 2 become 0x80 and 0x07. In
  // byte 3, bit n marks channel n as valid.
  e[1] = (uint8_t)sample_count;
  e[2] = (uint8_t)(sample_count >> 8);
  e[3] = valid_flags;
  for (uint32_t s = 0; s < sample_count; s++) {
    for (uint32_t c = 0; c < 8; c++) {
      // For c = 2 and s = 3 the value 0x200003 becomes the word 0xF200003F. With the outer bits
      // set, a converter that fails to strip them gives wrong bytes.
      uint32_t word = ((0x100000 * c + s) << 4) | 0xF000000Fu;  // bits outside 4-27 must be ignored
      uint8_t *p = &e[4 + (s * 8 + c) * 4];
      p[0] = (uint8_t)word;
      p[1] = (uint8_t)(word >> 8);
      p[2] = (uint8_t)(word >> 16);
      p[3] = (uint8_t)(word >> 24);
    }
  }
  return e;
}

}  // namespace

TEST_F(SoundConversionTest, AES3WordToPCMBytes) {
  // The header is four bytes: count 1 as 01 00 in bytes 1 and 2, then flags with channel 0 valid.
  // The word follows, low byte first; without its lowest and highest four bits it is 0xABCDEF.
  std::vector<uint8_t> e = {0x00, 0x01, 0x00, 0x01, 0xF0, 0xDE, 0xBC, 0x0A};  // word 0x0ABCDEF0
  // The words of the other seven channels must be present too: a one-sample element is 36 bytes,
  // which is also what each conversion returns.
  e.resize(4 + 32, 0);
  EXPECT_EQ(1u, get_aes3_sample_count(e.data(), (uint32_t)e.size()));
  EXPECT_EQ(1u, get_aes3_channel_valid_flags(e.data(), (uint32_t)e.size()));
  uint8_t out[3] = {0x55, 0x55, 0x55};
  EXPECT_EQ(36u, convert_aes3_to_pcm(e.data(), (uint32_t)e.size(), false, 24, 0, out, 3));
  EXPECT_EQ(std::vector<uint8_t>({0xEF, 0xCD, 0xAB}), std::vector<uint8_t>(out, out + 3));
  // 16 bits keep the upper two bytes of 0xABCDEF. The low byte is cut off, not rounded, or the
  // result would be 0xABCE.
  EXPECT_EQ(36u, convert_aes3_to_pcm(e.data(), (uint32_t)e.size(), false, 16, 0, out, 2));
  EXPECT_EQ(std::vector<uint8_t>({0xCD, 0xAB}), std::vector<uint8_t>(out, out + 2));
  // 20 bits are carried in 3 bytes holding all 24 bits of the element
  EXPECT_EQ(36u, convert_aes3_to_pcm(e.data(), (uint32_t)e.size(), false, 20, 0, out, 3));
  EXPECT_EQ(std::vector<uint8_t>({0xEF, 0xCD, 0xAB}), std::vector<uint8_t>(out, out + 3));
}

TEST_F(SoundConversionTest, ValidFlagsAndChannels) {
  std::vector<uint8_t> e = make_aes3(4, 0x05);  // channels 0 and 2 valid
  std::vector<uint8_t> out(12, 0x55);
  // Flags 0x05 leave bit 1 clear, so channel 1 must come out as zeros although its words hold
  // data. The 0x55 fill proves that the zeros are written.
  convert_aes3_to_pcm(e.data(), (uint32_t)e.size(), false, 24, 1, out.data(), (uint32_t)out.size());
  EXPECT_EQ(std::vector<uint8_t>(12, 0), out);
  // With the third argument true the valid flags are ignored and the same channel yields its
  // samples: 0x100000 + s is stored as s, 0x00, 0x10.
  convert_aes3_to_pcm(e.data(), (uint32_t)e.size(), true, 24, 1, out.data(), (uint32_t)out.size());
  EXPECT_EQ(std::vector<uint8_t>({0, 0, 0x10, 1, 0, 0x10, 2, 0, 0x10, 3, 0, 0x10}), out);

  // Three channels interleaved, the invalid channel 1 as zeros, 16 bits: top 16 of 24
  std::vector<uint8_t> mc(4 * 3 * 2, 0x55);
  EXPECT_EQ(4u + 32 * 4,
            convert_aes3_to_mc_pcm(e.data(), (uint32_t)e.size(), false, 16, 3, mc.data(), (uint32_t)mc.size()));
  std::vector<uint8_t> expected;
  for (uint32_t s = 0; s < 4; s++) {
    for (uint32_t c = 0; c < 3; c++) {
      // The shift drops the low byte, which holds s, so each sample of channel 2 is 0x2000, stored
      // as 00 20. Channel 0 comes to 0 as well, so channel 2 is the one that shows the order.
      uint32_t v = c == 1 ? 0 : ((0x100000 * c + s) >> 8);
      expected.push_back((uint8_t)v);
      expected.push_back((uint8_t)(v >> 8));
    }
  }
  EXPECT_EQ(expected, mc);
}

TEST_F(SoundConversionTest, AES3Checks) {
  std::vector<uint8_t> e = make_aes3(1920, 0xFF);
  ASSERT_EQ(61444u, e.size());
  std::vector<uint8_t> out(1920 * 3 * 8);
  EXPECT_EQ(61444u, convert_aes3_to_pcm(e.data(), 61444, false, 24, 7, out.data(), (uint32_t)out.size()));

  // The sizes miss their limits by one: 61443 bytes hold (61443 - 4) / 32 = 1919 samples, 5759 is
  // one below 1920 * 3, and 7679 one below 1920 * 2 * 2. Nine channels would also need 51840 bytes
  // against the 46080 of out, so that row fixes that the channel count is checked before the
  // output size.
  struct Case {
    std::function<void()> call;
    const char *message;
  } cases[] = {
      {[&] { convert_aes3_to_pcm(e.data(), 61443, false, 24, 0, out.data(), 5760); },
       "'sample_count <= (aes3_data_size - 4) / (8 * 4)' check failed"},
      {[&] { convert_aes3_to_mc_pcm(e.data(), 61443, false, 24, 2, out.data(), 11520); },
       "'sample_count <= (aes3_data_size - 4) / (8 * 4)' check failed"},
      {[&] { convert_aes3_to_pcm(e.data(), 3, false, 24, 0, out.data(), 5760); }, "'aes3_data_size >= 4' check failed"},
      {[&] { get_aes3_sample_count(e.data(), 2); }, "'aes3_data_size >= 3' check failed"},
      {[&] { convert_aes3_to_pcm(e.data(), 61444, false, 8, 0, out.data(), 5760); },
       "'block_align == 2 || block_align == 3' check failed"},
      {[&] { convert_aes3_to_pcm(e.data(), 61444, false, 32, 0, out.data(), 5760); },
       "'block_align == 2 || block_align == 3' check failed"},
      {[&] { convert_aes3_to_mc_pcm(e.data(), 61444, false, 25, 2, out.data(), 11520); },
       "'bytes_per_sample == 2 || bytes_per_sample == 3' check failed"},
      {[&] { convert_aes3_to_pcm(e.data(), 61444, false, 24, 8, out.data(), 5760); }, "'channel_num < 8' check failed"},
      {[&] { convert_aes3_to_pcm(e.data(), 61444, false, 24, 0, out.data(), 5759); },
       "'pcm_data_size >= block_align * sample_count' check failed"},
      {[&] { convert_aes3_to_mc_pcm(e.data(), 61444, false, 24, 9, out.data(), (uint32_t)out.size()); },
       "'channel_count <= 8' check failed"},
      {[&] { convert_aes3_to_mc_pcm(e.data(), 61444, false, 16, 2, out.data(), 7679); },
       "'pcm_data_size >= channel_count * bytes_per_sample * sample_count' check failed"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.message, failure_text(c.call));
}

TEST_F(SoundConversionTest, Deinterleave) {
  std::vector<uint8_t> in = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<uint8_t> out(4, 0x55);
  // A block is 2 * 2 = 4 bytes, so ten bytes hold two blocks and the last two bytes are ignored.
  // Channel 1 starts at byte 2 of each block.
  deinterleave_audio(in.data(), 10, 16, 2, 1, out.data(), 4);
  EXPECT_EQ(std::vector<uint8_t>({2, 3, 6, 7}), out);

  // A width without a dedicated copy, and one byte
  std::vector<uint8_t> wide(3 * 5);
  for (size_t i = 0; i < wide.size(); i++) wide[i] = (uint8_t)i;
  std::vector<uint8_t> w(5);
  // 40 bits are five bytes, so the 15 bytes form a single block and channel 1 is bytes 5 to 9.
  // Read as 8 bits further down, the same bytes form five blocks.
  deinterleave_audio(wide.data(), 15, 40, 3, 1, w.data(), 5);
  EXPECT_EQ(std::vector<uint8_t>({5, 6, 7, 8, 9}), w);
  std::vector<uint8_t> one(5);
  deinterleave_audio(wide.data(), 15, 8, 3, 2, one.data(), 5);
  EXPECT_EQ(std::vector<uint8_t>({2, 5, 8, 11, 14}), one);

  // Less than one block: nothing is copied, any output size will do
  deinterleave_audio(in.data(), 3, 16, 2, 0, nullptr, 0);

  // 24 bits, moved a word at a time: every channel of 1 to 5 samples, the byte after the output
  // untouched and the last channel's last sample taken from the input's last bytes
  for (uint32_t samples = 1; samples <= 5; samples++) {
    std::vector<uint8_t> pcm(samples * 3 * 3);
    // The values run from 1 to at most 45, so none can be mistaken for the guard byte 0xEE.
    for (size_t i = 0; i < pcm.size(); i++) pcm[i] = (uint8_t)(i + 1);
    for (uint16_t c = 0; c < 3; c++) {
      // The last byte lies past the output size passed below. A copy that stored a four-byte word
      // for the final three-byte sample would overwrite it.
      std::vector<uint8_t> ch(samples * 3 + 1, 0xEE);
      deinterleave_audio(pcm.data(), (uint32_t)pcm.size(), 24, 3, c, ch.data(), samples * 3);
      std::vector<uint8_t> expected;
      for (uint32_t s = 0; s < samples; s++)
        expected.insert(expected.end(), pcm.begin() + s * 9 + c * 3, pcm.begin() + s * 9 + c * 3 + 3);
      expected.push_back(0xEE);
      EXPECT_EQ(expected, ch) << samples << " samples, channel " << c;
    }
  }
}

// The one-pass split of every channel, with each vector unit and with none, must give what
// the copy of each channel alone gives, into outputs of the exact size (for the address
// sanitizer) and past a trailing partial block; the widths and counts cross every vector step.
TEST_F(SoundConversionTest, DeinterleaveAllChannels) {
  const SplitVectorUnit units[] = {SplitVectorUnit::NONE, SplitVectorUnit::SSSE3, SplitVectorUnit::AVX2};
  const uint32_t bits_cases[] = {8, 16, 20, 24, 32};
  // Zero samples means outputs of size zero. 15, 16 and 17 lie around one group of sixteen, and 33
  // leaves one sample after two such groups.
  const uint32_t sample_counts[] = {0, 1, 2, 3, 15, 16, 17, 33, 1000};
  uint32_t seed = 12345;
  for (uint32_t bits : bits_cases) {
    uint32_t width = (bits + 7) / 8;
    for (uint16_t channels = 1; channels <= 9; channels++) {
      for (uint32_t samples : sample_counts) {
        for (uint32_t partial : {0u, 1u}) {
          // With partial set, the input ends in the longest tail that is not yet a block: two
          // 24-bit channels get 5 bytes of a 6-byte block. For one 8-bit channel the tail is
          // empty.
          std::vector<uint8_t> in((size_t)samples * channels * width + partial * (channels * width - 1));
          for (uint8_t &b : in) {
            // The fixed seed gives the same bytes on each run, and the unsigned arithmetic wraps
            // by definition. Bits 16 to 23 are taken because the lowest bits of such a generator
            // repeat after short periods.
            seed = seed * 1103515245u + 12345u;
            b = (uint8_t)(seed >> 16);
          }
          uint32_t size = samples * width;
          std::vector<std::vector<uint8_t>> expected(channels, std::vector<uint8_t>(size));
          for (uint16_t c = 0; c < channels; c++)
            deinterleave_audio(in.data(), (uint32_t)in.size(), bits, channels, c, expected[c].data(), size);
          for (SplitVectorUnit unit : units) {
            std::vector<std::vector<uint8_t>> out(channels, std::vector<uint8_t>(size, 0xEE));
            std::vector<uint8_t *> outputs;
            for (std::vector<uint8_t> &o : out) outputs.push_back(o.data());
            deinterleave_all_channels(in.data(), (uint32_t)in.size(), bits, channels, outputs.data(), size, unit);
            // Comparing inside EXPECT_TRUE makes a failure print the case and not the contents of
            // up to nine buffers.
            EXPECT_TRUE(expected == out) << "unit " << (int)unit << ": " << bits << " bits, " << channels
                                         << " channels, " << samples << " samples, partial " << partial;
          }
        }
      }
    }
  }

  // Known bytes: two 24-bit channels of four samples, and 16 bits of 8 channels
  std::vector<uint8_t> pcm(24);
  for (size_t i = 0; i < pcm.size(); i++) pcm[i] = (uint8_t)i;
  std::vector<uint8_t> left(12), right(12);
  uint8_t *lr[] = {left.data(), right.data()};
  deinterleave_all_channels(pcm.data(), 24, 24, 2, lr, 12);
  EXPECT_EQ(std::vector<uint8_t>({0, 1, 2, 6, 7, 8, 12, 13, 14, 18, 19, 20}), left);
  EXPECT_EQ(std::vector<uint8_t>({3, 4, 5, 9, 10, 11, 15, 16, 17, 21, 22, 23}), right);
  // Sixteen blocks of 16 bytes use each value from 0 to 255 once, so a value is its own input
  // position. Channel 7 takes bytes 14 and 15 of each block, 254 and 255 in the last one.
  std::vector<uint8_t> eight(16 * 16);
  for (size_t i = 0; i < eight.size(); i++) eight[i] = (uint8_t)i;
  std::vector<std::vector<uint8_t>> channel(8, std::vector<uint8_t>(32));
  std::vector<uint8_t *> channel_out;
  for (std::vector<uint8_t> &o : channel) channel_out.push_back(o.data());
  deinterleave_all_channels(eight.data(), (uint32_t)eight.size(), 16, 8, channel_out.data(), 32);
  for (uint32_t s = 0; s < 16; s++) {
    EXPECT_EQ(s * 16 + 14, channel[7][s * 2]);
    EXPECT_EQ(s * 16 + 15, channel[7][s * 2 + 1]);
  }

  // 24 bytes of two 24-bit channels are four samples, so each output needs 4 * 3 = 12 bytes and 11
  // must be refused.
  struct Case {
    std::function<void()> call;
    const char *message;
  } cases[] = {
      {[&] { deinterleave_all_channels(pcm.data(), 24, 24, 2, lr, 11); },
       "'output_data_size >= sample_count * width' check failed"},
      {[&] { deinterleave_all_channels(pcm.data(), 24, 24, 0, lr, 12); }, "'channel_count >= 1' check failed"},
      {[&] { deinterleave_all_channels(pcm.data(), 24, 0, 2, lr, 12, SplitVectorUnit::NONE); },
       "'bits_per_sample >= 1' check failed"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.message, failure_text(c.call));
}

TEST_F(SoundConversionTest, Interleave) {
  std::vector<uint8_t> in = {0xA0, 0xA1, 0xA2, 0xB0, 0xB1, 0xB2};
  std::vector<uint8_t> out(18, 0x55);
  // A block is 9 bytes and channel 2 starts at byte 6, so the two samples land at bytes 6 and 15.
  // The bytes of the other channels must stay as they were, since a full block is built by one
  // call per channel into the same buffer.
  interleave_audio(in.data(), 6, 24, 3, 2, out.data(), 18);
  EXPECT_EQ(std::vector<uint8_t>({0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0xA0, 0xA1, 0xA2, 0x55, 0x55, 0x55, 0x55, 0x55,
                                  0x55, 0xB0, 0xB1, 0xB2}),
            out);
  // Round trip of every channel of a 4-channel 32-bit block
  std::vector<uint8_t> pcm(4 * 4 * 3);
  // As 7 is odd, the 48 products remain distinct after the cut to one byte, so a misplaced sample
  // cannot match by chance.
  for (size_t i = 0; i < pcm.size(); i++) pcm[i] = (uint8_t)(i * 7);
  std::vector<uint8_t> rebuilt(pcm.size(), 0);
  for (uint16_t c = 0; c < 4; c++) {
    std::vector<uint8_t> ch(4 * 3);
    deinterleave_audio(pcm.data(), (uint32_t)pcm.size(), 32, 4, c, ch.data(), (uint32_t)ch.size());
    interleave_audio(ch.data(), (uint32_t)ch.size(), 32, 4, c, rebuilt.data(), (uint32_t)rebuilt.size());
  }
  EXPECT_EQ(pcm, rebuilt);
}

TEST_F(SoundConversionTest, InterleaveChecksWriteNothing) {
  std::vector<uint8_t> in(8, 0x11);
  std::vector<uint8_t> out(16, 0x55);
  // Eight bytes of 16-bit sound are four samples to interleave, which need 4 * 4 = 16 output
  // bytes, but two stereo blocks to split, which need 2 * 2 = 4. The sizes 15 and 3 are each one
  // short.
  struct Case {
    std::function<void()> call;
    const char *message;
  } cases[] = {
      {[&] { interleave_audio(in.data(), 8, 16, 2, 2, out.data(), 16); },
       "'channel_index < channel_count' check failed"},
      {[&] { deinterleave_audio(in.data(), 8, 16, 2, 5, out.data(), 16); },
       "'channel_index < channel_count' check failed"},
      {[&] { interleave_audio(in.data(), 8, 16, 0, 0, out.data(), 16); }, "'channel_count >= 1' check failed"},
      {[&] { deinterleave_audio(in.data(), 8, 16, 0, 0, out.data(), 16); }, "'channel_count >= 1' check failed"},
      {[&] { interleave_audio(in.data(), 8, 0, 2, 0, out.data(), 16); }, "'bits_per_sample >= 1' check failed"},
      {[&] { deinterleave_audio(in.data(), 8, 0, 2, 0, out.data(), 16); }, "'bits_per_sample >= 1' check failed"},
      {[&] { interleave_audio(in.data(), 8, 16, 2, 1, out.data(), 15); },
       "'output_data_size >= sample_count * output_block_align' check failed"},
      {[&] { deinterleave_audio(in.data(), 8, 16, 2, 1, out.data(), 3); },
       "'output_data_size >= sample_count * output_block_align' check failed"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.message, failure_text(c.call));
    // Looked at after each case, so a check that came after the first stored byte would be caught.
    EXPECT_EQ(std::vector<uint8_t>(16, 0x55), out);
  }
  // A width that would wrap to a small one in 32 bits is wider than the input: no sample
  interleave_audio(in.data(), 8, 0xFFFFFFFFu, 2, 1, out.data(), 16);
  // Rounding up as (bits + 7) / 8 in 32 bits would wrap the sum to 6 and give a width of 0. The
  // call must return without a failure and leave the output alone.
  EXPECT_EQ(std::vector<uint8_t>(16, 0x55), out);
}

// The sound elements of a D-10 file converted to PCM must give the sound the file was made
// from, in both sample widths.
TEST_F(SoundConversionTest, D10SoundElementsOfRealFile) {
  KIV_REQUIRE_TOOL("ffmpeg");
  struct Case {
    const char *codec;
    const char *raw_format;
    uint32_t bits;
  } cases[] = {{"pcm_s16le", "s16le", 16}, {"pcm_s24le", "s24le", 24}};
  for (const Case &c : cases) {
    std::string mxf = kiv_test::TempPath(std::string("d10_") + c.codec + ".mxf");
    std::string raw = kiv_test::TempPath(std::string("ref_") + c.codec + ".raw");
    // Makes both the MXF file and the raw sound it is compared with, so it has to succeed before
    // raw is read.
    ASSERT_TRUE(essence_test::make_d10_fixture(mxf, c.codec, raw, c.raw_format));
    std::vector<uint8_t> reference = kiv_test::ReadFileBytes(raw);
    const uint32_t width = c.bits / 8;

    FileEssenceSource *file = new FileEssenceSource;
    ASSERT_TRUE(file->Open(mxf, 0));
    // The D-10 sound element key: 06.0e.2b.34.01.02.01.01.0d.01.03.01 then track 06 01 10 00
    KLVEssenceReader reader(new KLVEssenceSource(file, (uint32_t)0x06011000));
    std::vector<uint8_t> stereo, left;
    uint32_t elements = 0;
    // Both results grow in file order, so a lost, repeated or reordered element shows in the
    // comparisons after the loop.
    while (reader.ReadValue() > 0) {
      elements++;
      const uint8_t *e = reader.GetValue();
      uint32_t size = reader.GetValueSize();
      // Asserted because the buffers below are sized for exactly 1920 samples. The flags 0x03 then
      // mark channels 0 and 1 as valid.
      ASSERT_EQ(61444u, size);
      EXPECT_EQ(1920u, get_aes3_sample_count(e, size));
      EXPECT_EQ(0x03u, get_aes3_channel_valid_flags(e, size));

      std::vector<uint8_t> pcm(1920 * 2 * width);
      EXPECT_EQ(61444u, convert_aes3_to_mc_pcm(e, size, false, c.bits, 2, pcm.data(), (uint32_t)pcm.size()));
      append(&stereo, pcm);
      std::vector<uint8_t> mono(1920 * width);
      EXPECT_EQ(61444u, convert_aes3_to_pcm(e, size, false, c.bits, 0, mono.data(), (uint32_t)mono.size()));
      append(&left, mono);
      // The six unused channels are marked invalid and come out as silence
      std::vector<uint8_t> all(1920 * 8 * width, 0x55);
      convert_aes3_to_mc_pcm(e, size, false, c.bits, 8, all.data(), (uint32_t)all.size());
      // Skips the first two channels of each block: at 24 bits, bytes 6 to 23 of 24 must be zero
      // in place of the 0x55 fill.
      for (uint32_t s = 0; s < 1920; s++)
        for (uint32_t b = 2 * width; b < 8 * width; b++) ASSERT_EQ(0, all[s * 8 * width + b]);
    }
    EXPECT_EQ(5u, elements);
    // Five elements of 1920 samples make 9600 stereo samples.
    ASSERT_EQ(9600u * 2 * width, reference.size());
    EXPECT_EQ(reference, stereo) << c.codec;
    std::vector<uint8_t> reference_left(9600 * width);
    // Takes the left channel straight from the reference, so the one-channel conversion is
    // compared with sound that never went through the AES3 code.
    deinterleave_audio(reference.data(), (uint32_t)reference.size(), c.bits, 2, 0, reference_left.data(),
                       (uint32_t)reference_left.size());
    EXPECT_EQ(reference_left, left) << c.codec;
    // The two channels differ, so a swapped channel order could not pass
    std::vector<uint8_t> reference_right(9600 * width);
    deinterleave_audio(reference.data(), (uint32_t)reference.size(), c.bits, 2, 1, reference_right.data(),
                       (uint32_t)reference_right.size());
    EXPECT_NE(reference_left, reference_right);
  }
}
