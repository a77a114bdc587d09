/*
 * Checks that the values of one chosen key are cut out of a run of KLV packets, each a 16-byte
 * key, a BER length and a value. Packets are built with klv(), joined with concat() and served
 * from memory to a KLVEssenceSource, which gives the matching values as one continuous stream;
 * KLVEssenceReader sits on top and gives one value per call. The D-10 reader tests feed raw input
 * that may start with such a packet and expect the stripping to begin by itself. The last test
 * repeats this on an MXF file, with the KLV reader's result as the reference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/essence_parser/D10RawEssenceReader.h"
#include "src/essence_parser/FileEssenceSource.h"
#include "src/essence_parser/KLVEssenceReader.h"
#include "src/essence_parser/KLVEssenceSource.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace essence_test;

namespace {

// The copy takes 16 bytes without looking at the vector's size, so each list below must hold a
// whole key.
mxfKey make_key(std::vector<uint8_t> bytes) {
  mxfKey key;
  memcpy(&key, bytes.data(), 16);
  return key;
}

// The last four bytes are the track number: K1, AVID_K and OTHER_K share 15 01 05 01, while K2 has
// 16 01 01 01. AVID_K and OTHER_K differ from K1 in earlier bytes, which the track number test
// depends on.
const mxfKey K1 =
    make_key({0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, 0x05, 0x01});
const mxfKey K2 =
    make_key({0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x16, 0x01, 0x01, 0x01});
const mxfKey AVID_K =
    make_key({0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0e, 0x04, 0x03, 0x01, 0x15, 0x01, 0x05, 0x01});
const mxfKey OTHER_K =
    make_key({0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x15, 0x01, 0x05, 0x01});

// A KLV packet; llen 0 picks the shortest BER length.
std::vector<uint8_t> klv(const mxfKey &key, const std::vector<uint8_t> &value, int llen = 0) {
  std::vector<uint8_t> bytes((const uint8_t *)&key, (const uint8_t *)&key + 16);
  uint64_t len = value.size();
  // Ten bytes give 0A, 200 give 81 C8 and 3000 give 82 0B B8; from 65536 on the length takes five
  // bytes. A caller can ask for a longer form, which pads the length with leading zeros. A form
  // too short for the length would drop its high bytes.
  if (llen == 0) llen = len < 0x80 ? 1 : len < 0x100 ? 2 : len < 0x10000 ? 3 : 5;
  if (llen == 1) {
    bytes.push_back((uint8_t)len);
  } else {
    bytes.push_back((uint8_t)(0x80 | (llen - 1)));
    for (int i = llen - 2; i >= 0; i--) bytes.push_back((uint8_t)(len >> (8 * i)));
  }
  append(&bytes, value);
  return bytes;
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto &p : parts) append(&all, p);
  return all;
}

std::vector<uint8_t> values(uint32_t size, uint8_t seed) { return pattern_bytes(size, seed); }

// Frames of 3000 bytes, found by the parser instead of a fixed sample size.
class FixedFrameParser : public EssenceParser {
 public:
  uint32_t ParseFrameStart(const uint8_t *, uint32_t data_size) override {
    return data_size > 0 ? 0 : ESSENCE_PARSER_NULL_OFFSET;
  }
  void ResetParseFrameSize() override {}
  // The size comes back even when fewer bytes than that were passed in.
  uint32_t ParseFrameSize(const uint8_t *, uint32_t) override { return 3000; }
};

}  // namespace

TEST(KLVEssenceSourceTest, ValuesByKey) {
  std::vector<uint8_t> v1 = values(10, 1), v2 = values(4, 2), v3 = values(6, 3);
  std::vector<uint8_t> stream = concat({klv(K1, v1), klv(K2, v2), klv(K1, v3, 9)});

  KLVEssenceSource source(new MemorySource(stream), &K1);
  EXPECT_EQ(concat({v1, v3}), read_bytes(&source, 20));
  EXPECT_TRUE(read_bytes(&source, 20).empty());
  // Reads that stop inside values and at their ends
  ASSERT_TRUE(source.SeekStart());
  EXPECT_EQ(slice(v1, 0, 3), read_bytes(&source, 3));
  EXPECT_EQ(3u, source.GetOffsetInV());
  // Nine bytes are the 7 left in v1 plus the first 2 of v3, so one read crosses the K2 packet and
  // the 9-byte length of v3.
  EXPECT_EQ(concat({slice(v1, 3, 7), slice(v3, 0, 2)}), read_bytes(&source, 9));
  // Moves from byte 2 to byte 4 of v3, which leaves its last two.
  EXPECT_TRUE(source.Skip(2));
  EXPECT_EQ(slice(v3, 4, 2), read_bytes(&source, 2));
  // Skipping past the end of the data is no failure
  EXPECT_TRUE(source.Skip(1000));

  // The null key adopts the first packet's key, and keeps it after a rewind
  std::vector<uint8_t> stream2 = concat({klv(K2, v2), klv(K1, v3), klv(K2, v1)});
  KLVEssenceSource adopt(new MemorySource(stream2));
  EXPECT_EQ(concat({v2, v1}), read_bytes(&adopt, 100));
  ASSERT_TRUE(adopt.SeekStart());
  EXPECT_EQ(concat({v2, v1}), read_bytes(&adopt, 100));

  // Already inside a value of 5 bytes
  std::vector<uint8_t> inside = concat({values(5, 9), klv(K2, v2), klv(K1, v1)});
  // The 5 bytes in front have no key or length of their own; the third argument makes them count
  // as value before the first key is looked for.
  KLVEssenceSource started(new MemorySource(inside), &K2, 5);
  EXPECT_EQ(concat({values(5, 9), v2}), read_bytes(&started, 100));
}

TEST(KLVEssenceSourceTest, ValuesByTrackNumber) {
  std::vector<uint8_t> v1 = values(10, 1), v2 = values(4, 2), v3 = values(6, 3), v4 = values(7, 4);
  std::vector<uint8_t> stream = concat({klv(K2, v2), klv(K1, v1), klv(OTHER_K, v4), klv(AVID_K, v3)});
  // The number is the last four key bytes read as big-endian. K2 fails on it, while OTHER_K has
  // the same number and is passed over for its earlier bytes.
  KLVEssenceSource source(new MemorySource(stream), (uint32_t)0x15010501);
  // The generic container and the Avid element of the track, not the key that is neither
  EXPECT_EQ(concat({v1, v3}), read_bytes(&source, 100));
}

TEST(KLVEssenceSourceTest, BadLengths) {
  LogCapture log;
  std::vector<uint8_t> nine = concat({klv(K1, values(3, 1)), klv(K1, {})});
  // Index 36 is the length byte of the second packet: key 16, length 1, value 3, key 16. 0x89
  // announces nine length bytes, one more than fit in 64 bits.
  nine[16 + 1 + 3 + 16] = 0x89;
  nine.insert(nine.end(), 9, 0);
  KLVEssenceSource source(new MemorySource(nine), &K1);
  EXPECT_EQ("'len_size <= 8' check failed", failure_text([&] { read_bytes(&source, 10); }));

  std::vector<uint8_t> huge((const uint8_t *)&K1, (const uint8_t *)&K1 + 16);
  // 0x88 announces eight length bytes, here 80 and seven zeros. That is 2 to the power 63, one
  // more than a signed 64-bit number can hold. The source logs this and gives no data.
  append(&huge, {0x88, 0x80, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3});
  KLVEssenceSource huge_source(new MemorySource(huge), &K1);
  EXPECT_TRUE(read_bytes(&huge_source, 10).empty());
  EXPECT_TRUE(log.Has(ERROR_LOG_LEVEL, "Unsupported KLV length 9223372036854775808 in essence source\n"));
}

TEST(KLVEssenceReaderTest, OneValuePerRead) {
  LogCapture log;
  std::vector<uint8_t> v5 = values(5, 5), v7 = values(7, 7);
  KLVEssenceReader reader(
      new KLVEssenceSource(new MemorySource(concat({klv(K1, {}), klv(K1, v5), klv(K2, v5), klv(K1, v7, 5)})), &K1));
  // The empty K1 packet in front is passed over, since a result of 0 stands for the end of the
  // data, as the last read shows.
  EXPECT_EQ(5u, reader.ReadValue());
  EXPECT_EQ(v5, std::vector<uint8_t>(reader.GetValue(), reader.GetValue() + reader.GetValueSize()));
  EXPECT_EQ(7u, reader.ReadValue());
  EXPECT_EQ(v7, std::vector<uint8_t>(reader.GetValue(), reader.GetValue() + reader.GetValueSize()));
  EXPECT_EQ(0u, reader.ReadValue());
  EXPECT_EQ(0u, reader.GetValueSize());

  // Truncated: the length claims nearly 4 GiB of which 100 bytes are there
  std::vector<uint8_t> cut((const uint8_t *)&K1, (const uint8_t *)&K1 + 16);
  // This is the largest 32-bit size, so it passes the size limit and the read itself comes up
  // short. The partial value is then reported as 0, not as 100.
  append(&cut, {0x84, 0xFF, 0xFF, 0xFF, 0xFF});
  append(&cut, values(100, 1));
  KLVEssenceReader cut_reader(new KLVEssenceSource(new MemorySource(cut), &K1));
  EXPECT_EQ(0u, cut_reader.ReadValue());
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Incomplete KLV; only read 100 of 4294967295\n"));

  std::vector<uint8_t> big((const uint8_t *)&K1, (const uint8_t *)&K1 + 16);
  // One more than the case above: 01 00 00 00 00 is 4294967296. It is refused for its size alone,
  // so no value bytes are needed.
  append(&big, {0x85, 0x01, 0x00, 0x00, 0x00, 0x00});
  KLVEssenceReader big_reader(new KLVEssenceSource(new MemorySource(big), &K1));
  EXPECT_EQ(0u, big_reader.ReadValue());
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "KLV value size 4294967296 > max uint32 is not supported\n"));
}

TEST(D10RawEssenceReaderTest, KLPrefix) {
  std::vector<uint8_t> f1 = values(3000, 1), f2 = values(3000, 2);
  mxfKey d10_key = BASE_D10_ELEMENT_KEY;
  d10_key.octet15 = 0x7f;  // the last byte is free
  std::vector<uint8_t> sound = values(40, 3);
  // The two pictures use length forms of 4 and 9 bytes, so the size of the first KL does not hold
  // for the later one.
  std::vector<uint8_t> wrapped = concat({klv(d10_key, f1, 4), klv(K2, sound), klv(d10_key, f2, 9)});

  // 0 stands for no fixed size and selects the parser. Both ways of finding the end of a sample
  // must see the stream with keys, lengths and sound removed.
  for (uint32_t fixed : {0u, 3000u}) {
    LogCapture log;
    D10RawEssenceReader reader(new MemorySource(wrapped));
    if (fixed)
      reader.SetFixedSampleSize(fixed);
    else
      reader.SetEssenceParser(new FixedFrameParser);
    std::vector<std::vector<uint8_t>> got;
    while (reader.ReadSamples(1) == 1)
      got.emplace_back(reader.GetSampleData(), reader.GetSampleData() + reader.GetSampleDataSize());
    std::vector<uint8_t> all;
    for (const auto &g : got) append(&all, g);
    // Joined before comparing, so where the reader cuts its samples is left open; stray KL or
    // sound bytes would still show.
    EXPECT_EQ(concat({f1, f2}), all);
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Using a KLV parser for the D-10 after finding a D-10 MXF KL at the start\n"));
    // After the reset the input starts with the KL again, and the first sample must still begin
    // with f1 and not with the key.
    reader.Reset();
    ASSERT_EQ(1u, reader.ReadSamples(1));
    EXPECT_EQ(slice(f1, 0, reader.GetSampleDataSize()),
              std::vector<uint8_t>(reader.GetSampleData(), reader.GetSampleData() + reader.GetSampleDataSize()));
  }

  // Without the prefix the bytes read for the test are the start of the first sample
  std::vector<uint8_t> raw = concat({f1, f2});
  {
    LogCapture log;
    D10RawEssenceReader reader(new MemorySource(raw));
    reader.SetFixedSampleSize(3000);
    ASSERT_EQ(1u, reader.ReadSamples(1));
    EXPECT_EQ(f1, std::vector<uint8_t>(reader.GetSampleData(), reader.GetSampleData() + 3000));
    ASSERT_EQ(1u, reader.ReadSamples(1));
    EXPECT_EQ(f2, std::vector<uint8_t>(reader.GetSampleData(), reader.GetSampleData() + 3000));
    EXPECT_EQ(0u, log.Count(WARN_LOG_LEVEL));
  }
  // A sound element key differs in its first 15 bytes and is not taken for a prefix
  {
    std::vector<uint8_t> other = klv(K2, f1);
    D10RawEssenceReader reader(new MemorySource(other));
    // The sample is the whole packet, 16 + 3 + 3000 = 3019 bytes, so the key and length must come
    // through as data.
    reader.SetFixedSampleSize((uint32_t)other.size());
    ASSERT_EQ(1u, reader.ReadSamples(1));
    EXPECT_EQ(other, std::vector<uint8_t>(reader.GetSampleData(), reader.GetSampleData() + other.size()));
  }
  {
    LogCapture log;
    std::vector<uint8_t> bad = klv(d10_key, f1);
    // Byte 16 is the first length byte. 0x89 makes L ten bytes with itself included, one over the
    // limit.
    bad[16] = 0x89;
    D10RawEssenceReader reader(new MemorySource(bad));
    reader.SetFixedSampleSize(3000);
    EXPECT_EQ("Length of L in D-10 frame KL prefix exceeds 9 bytes", failure_text([&] { reader.ReadSamples(1); }));
  }
}

TEST(D10RawEssenceReaderTest, PictureElementsOfRealFile) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string mxf = kiv_test::TempPath("d10.mxf");
  ASSERT_TRUE(make_d10_fixture(mxf, "pcm_s16le", kiv_test::TempPath("ref.raw"), "s16le"));

  // The picture values as the KLV reader cuts them by track number
  std::vector<std::vector<uint8_t>> pictures;
  FileEssenceSource *file = new FileEssenceSource;
  ASSERT_TRUE(file->Open(mxf, 0));
  KLVEssenceReader picture_reader(new KLVEssenceSource(file, (uint32_t)0x05010100));
  while (picture_reader.ReadValue() > 0)
    pictures.emplace_back(picture_reader.GetValue(), picture_reader.GetValue() + picture_reader.GetValueSize());
  ASSERT_EQ(5u, pictures.size());
  for (const auto &p : pictures) {
    EXPECT_EQ(250000u, p.size());
    EXPECT_EQ(std::vector<uint8_t>({0x00, 0x00, 0x01, 0xB3}), slice(p, 0, 4));
  }

  // Raw D-10 input that starts at the first picture element KL: the system items and sound
  // elements between the pictures and the footer after them never reach the samples
  std::vector<uint8_t> bytes = kiv_test::ReadFileBytes(mxf);
  // Compares 15 of the 16 key bytes, as the last one may differ from the base key.
  auto first = std::search(bytes.begin(), bytes.end(), (const uint8_t *)&BASE_D10_ELEMENT_KEY,
                           (const uint8_t *)&BASE_D10_ELEMENT_KEY + 15);
  // Stops here without a match, as the offset used below would otherwise be the end of the file.
  ASSERT_NE(bytes.end(), first);
  FileEssenceSource *raw = new FileEssenceSource;
  ASSERT_TRUE(raw->Open(mxf, first - bytes.begin()));
  LogCapture log;
  D10RawEssenceReader reader(raw);
  reader.SetFixedSampleSize(250000);
  for (const auto &p : pictures) {
    ASSERT_EQ(1u, reader.ReadSamples(1));
    EXPECT_EQ(p, std::vector<uint8_t>(reader.GetSampleData(), reader.GetSampleData() + 250000));
  }
  EXPECT_EQ(0u, reader.ReadSamples(1));
  // The switch to the KLV parser is reported once, not again for each picture.
  EXPECT_EQ(1u, log.Count(WARN_LOG_LEVEL));
}
