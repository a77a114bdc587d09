// The system item readers over hand-made KLVs: system scheme 1 timecode and archive CRC-32
// arrays, the SDTI-CP system metadata pack and the package metadata set.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_memory_file.h"
#include "objects/File.h"
#include "src/frame/Frame.h"
#include "src/mxf_reader/FrameMetadataReader.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf/mem_test_util.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::Hex;

namespace {

const Bytes SS1_KEY = Hex("06 0e 2b 34 02 53 01 01 0d 01 03 01 14 02 01 00");
const Bytes SYSTEM_PACK_KEY = Hex("06 0e 2b 34 02 05 01 01 0d 01 03 01 04 01 01 00");
const Bytes PACKAGE_SET_KEY = Hex("06 0e 2b 34 02 43 01 01 0d 01 03 01 04 01 02 01");
const Bytes MARK_ISO7_KEY = Hex("06 0e 2b 34 01 01 01 05 03 01 02 0a 02 00 00 00");
const Bytes MARK_UTF16_KEY = Hex("06 0e 2b 34 01 01 01 05 03 01 02 0a 02 01 00 00");
// generic container picture and sound elements of track numbers 0x15010501, 0x16010101, 0x16010102
const Bytes PICTURE_KEY = Hex("06 0e 2b 34 01 02 01 01 0d 01 03 01 15 01 05 01");
const Bytes SOUND_1_KEY = Hex("06 0e 2b 34 01 02 01 01 0d 01 03 01 16 01 01 01");
const Bytes SOUND_2_KEY = Hex("06 0e 2b 34 01 02 01 01 0d 01 03 01 16 01 01 02");

// 10:11:12:13 and 01:02:03:04 as stored, user bits zero.
const Bytes VITC = Hex("13 12 11 10 00 00 00 00");
const Bytes LTC = Hex("04 03 02 01 00 00 00 00");

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes U16(uint32_t v) { return {(uint8_t)(v >> 8), (uint8_t)v}; }
Bytes U32(uint32_t v) { return {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v}; }

// A KLV with a 4-byte BER length.
Bytes KLV(const Bytes &key, const Bytes &value) {
  size_t n = value.size();
  return Cat({key, {0x83, (uint8_t)(n >> 16), (uint8_t)(n >> 8), (uint8_t)n}, value});
}

// A local set item of a 2-byte tag and length.
Bytes Item(uint16_t tag, const Bytes &value) { return Cat({U16(tag), U16((uint32_t)value.size()), value}); }
Bytes Array(uint32_t count, uint32_t element_len, const Bytes &elements) {
  return Cat({U32(count), U32(element_len), elements});
}

// A file over the bytes whose KLVs are offered to the reader one by one, the values of those it
// does not take skipped.
class KLVFeed {
 public:
  explicit KLVFeed(const Bytes &bytes) : bytes_(bytes) {
    MXFMemoryFile *mem_file = nullptr;
    mxf_mem_file_open_read(bytes_.data(), (int64_t)bytes_.size(), 0, &mem_file);
    file_.reset(new klvobj::File(mxf_mem_file_get_file(mem_file)));
  }
  klvobj::File *file() { return file_.get(); }

  // The number of KLVs taken.
  int Feed(FrameMetadataChildReader *reader) {
    int taken = 0;
    while (file_->tell() < (int64_t)bytes_.size()) {
      mxfKey key;
      uint8_t llen;
      uint64_t len;
      file_->readKL(&key, &llen, &len);
      int64_t value_start = file_->tell();
      if (reader->ProcessFrameMetadata(&key, len)) {
        taken++;
        EXPECT_EQ(file_->tell(), value_start + (int64_t)len);
      } else {
        file_->skip(len);
      }
    }
    return taken;
  }

 private:
  Bytes bytes_;
  std::unique_ptr<klvobj::File> file_;
};

template <class T>
const T *Only(const Frame &frame, const char *id) {
  const FrameMetadataList *list = frame.GetMetadata(id);
  if (!list || list->size() != 1) return nullptr;
  return dynamic_cast<const T *>((*list)[0]);
}

// The first system scheme 1 record of the kind in the frame, or null.
template <class T>
const T *FirstSS1(const Frame &frame) {
  const FrameMetadataList *list = frame.GetMetadata(SYSTEM_SCHEME_1_FMETA_ID);
  if (!list) return nullptr;
  for (const FrameMetadata *metadata : *list) {
    const T *record = dynamic_cast<const T *>(metadata);
    if (record) return record;
  }
  return nullptr;
}

const SS1ZELChecksum *Checksum(const Frame &frame) { return FirstSS1<SS1ZELChecksum>(frame); }
const SS1TimecodeArray *Timecodes(const Frame &frame) { return FirstSS1<SS1TimecodeArray>(frame); }

// An archive content package: an SDTI-CP system pack, the system scheme 1 element (VITC and LTC,
// three CRC-32 values), then a picture and two sound elements. The i-th value belongs to the i-th
// essence element (the system items carry none), so the frames of the picture, first and second
// sound track get values 0, 1 and 2; outside an archive file the CRC-32 item is skipped and the
// array is not an archive one.
TEST(SystemScheme1ReaderTest, ArchiveTimecodesAndChecksumsPerElement) {
  struct Case {
    bool is_zel_file;
    uint32_t crc[3];
  } cases[] = {
      {true, {0, 1, 2}},
      {true, {0xdeadbeef, 0x01020304, 0xcafef00d}},
      {false, {0, 1, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.crc[0]);
    Bytes ss1 = Cat({Item(0x0102, Array(2, 8, Cat({VITC, LTC}))),
                     Item(0xffff, Array(3, 4, Cat({U32(c.crc[0]), U32(c.crc[1]), U32(c.crc[2])})))});
    KLVFeed feed(Cat({KLV(SYSTEM_PACK_KEY, Bytes(57)), KLV(SS1_KEY, ss1), KLV(PICTURE_KEY, Bytes(10)),
                      KLV(SOUND_1_KEY, Bytes(4)), KLV(SOUND_2_KEY, Bytes(4))}));
    SystemScheme1Reader reader(feed.file(), {25, 1}, c.is_zel_file);
    EXPECT_EQ(feed.Feed(&reader), 1);

    const uint32_t track_numbers[] = {0x15010501, 0x16010101, 0x16010102, 0x17010101};
    for (size_t i = 0; i < 4; i++) {
      DefaultFrame frame;
      reader.InsertFrameMetadata(&frame, track_numbers[i]);
      const SS1TimecodeArray *timecodes = Timecodes(frame);
      ASSERT_TRUE(timecodes);
      ASSERT_EQ(timecodes->mTimecodes.size(), 2u);
      EXPECT_EQ(Bytes(timecodes->mTimecodes[1].bytes, timecodes->mTimecodes[1].bytes + 8), LTC);
      EXPECT_EQ(timecodes->IsKestaZELTimecodeArray(), c.is_zel_file);
      const SS1ZELChecksum *checksum = Checksum(frame);
      if (c.is_zel_file && i < 3) {
        ASSERT_TRUE(checksum) << i;
        EXPECT_EQ(checksum->mCRC32, c.crc[i]);
        EXPECT_EQ(timecodes->GetVITC().GetOffset(), Timecode({25, 1}, false, 10, 11, 12, 13).GetOffset());
        EXPECT_EQ(timecodes->GetLTC().GetOffset(), Timecode({25, 1}, false, 1, 2, 3, 4).GetOffset());
      } else {
        EXPECT_FALSE(checksum) << i;
      }
      if (!c.is_zel_file) {
        EXPECT_EQ(failure_of([&] { timecodes->GetVITC(); }), "'IsKestaZELTimecodeArray()' check failed");
      }
    }

    // a clone is deep and keeps the type
    DefaultFrame frame;
    reader.InsertFrameMetadata(&frame, 0x16010102);
    std::unique_ptr<Frame> copy(frame.Clone());
    EXPECT_EQ(copy->GetMetadata(SYSTEM_SCHEME_1_FMETA_ID)->size(), c.is_zel_file ? 2u : 1u);
  }
}

// The timecodes of every element read since the last reset accumulate; a reset drops them.
TEST(SystemScheme1ReaderTest, TwoContentPackagesGiveFourTimecodes) {
  Bytes ss1 = KLV(SS1_KEY, Item(0x0102, Array(2, 8, Cat({VITC, LTC}))));
  KLVFeed feed(Cat({ss1, KLV(PICTURE_KEY, Bytes(3)), ss1, KLV(PICTURE_KEY, Bytes(3))}));
  SystemScheme1Reader reader(feed.file(), {25, 1}, true);
  EXPECT_EQ(feed.Feed(&reader), 2);
  DefaultFrame frame;
  reader.InsertFrameMetadata(&frame, 0x15010501);
  ASSERT_TRUE(Timecodes(frame));
  EXPECT_EQ(Timecodes(frame)->mTimecodes.size(), 4u);
  EXPECT_FALSE(Timecodes(frame)->IsKestaZELTimecodeArray());

  reader.Reset();
  DefaultFrame empty;
  reader.InsertFrameMetadata(&empty, 0x15010501);
  EXPECT_FALSE(empty.GetMetadata(SYSTEM_SCHEME_1_FMETA_ID));
}

// Items that do not fit are refused before any element is read: a count from the file that the
// item length does not hold (0xFFFFFFFF included), a length that is no multiple, an item
// running past its element.
TEST(SystemScheme1ReaderTest, MalformedItemsRefusedBeforeReading) {
  struct Case {
    const char *name;
    Bytes value;
    bool is_zel_file;
    const char *message;
  } cases[] = {
      {"length 12", Item(0x0102, Cat({Array(1, 8, Bytes(0)), Bytes(4)})), true,
       "Unexpected system scheme 1 timecode array data item length 12"},
      {"huge count", Item(0x0102, Array(0xffffffff, 8, VITC)), true,
       "Unexpected system scheme 1 timecode array data item length 16"},
      {"count above the item", Item(0x0102, Array(2, 8, VITC)), true,
       "Unexpected system scheme 1 timecode array data item length 16"},
      {"element length", Item(0x0102, Array(1, 4, Bytes(8))), true,
       "Unexpected system scheme 1 timecode array element length 4"},
      {"crc huge count", Item(0xffff, Array(0xffffffff, 4, U32(1))), true,
       "Unexpected Kesta preservation CRC-32 array data item length 12"},
      {"crc length", Item(0xffff, Cat({Array(1, 4, U32(1)), Bytes(2)})), true,
       "Unexpected Kesta preservation CRC-32 array data item length 14"},
      {"item past the element", Cat({U16(0x0001), U16(40), Bytes(4)}), true, "System scheme 1 element length mismatch"},
      {"tail shorter than a tag", Cat({Item(0x0001, Bytes(2)), Bytes(2)}), false,
       "System scheme 1 element length mismatch"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    KLVFeed feed(Cat({KLV(SS1_KEY, c.value), Bytes(64)}));
    SystemScheme1Reader reader(feed.file(), {25, 1}, c.is_zel_file);
    EXPECT_EQ(failure_of([&] { feed.Feed(&reader); }), c.message);
    // never further than the item's header
    EXPECT_LE(feed.file()->tell(), 20 + 4 + 8);
    DefaultFrame frame;
    reader.InsertFrameMetadata(&frame, 0x15010501);
    EXPECT_FALSE(frame.GetMetadata(SYSTEM_SCHEME_1_FMETA_ID));
  }
}

// The rate byte (code, 1.001 bit) and the two time stamps of the system metadata pack.
TEST(SDTICPSystemMetadataReaderTest, RateAndTimeStamps) {
  struct Case {
    uint8_t rate_byte;
    size_t len;
    uint8_t bitmap;
    uint8_t creation_type;
    uint8_t user_type;
    mxfRational rate;
    bool creation;
    bool user;
  } cases[] = {
      {0x07, 57, 0x30, 0x81, 0x81, {30000, 1001}, true, true},
      {0x1e, 57, 0x30, 0x81, 0x81, {0, 1}, false, false},
      {0x04, 57, 0x10, 0x81, 0x81, {25, 1}, true, true},
      {0x04, 57, 0x20, 0x81, 0x81, {25, 1}, true, false},
      {0x04, 57, 0x10, 0x82, 0x80, {25, 1}, false, false},
      {0x04, 32, 0x30, 0x81, 0x81, {25, 1}, true, false},
      {0x04, 31, 0x30, 0x81, 0x81, {25, 1}, false, false},
      {0x19, 2, 0x00, 0x00, 0x00, {120000, 1001}, false, false},
      {0x00, 57, 0x30, 0x81, 0x81, {0, 1}, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)c.rate_byte << " len " << std::dec << c.len);
    Bytes pack(57, 0);
    pack[0] = c.bitmap;
    pack[1] = c.rate_byte;
    pack[23] = c.creation_type;
    for (int i = 0; i < 8; i++) pack[24 + i] = VITC[i];
    pack[40] = c.user_type;
    for (int i = 0; i < 8; i++) pack[41 + i] = LTC[i];
    pack.resize(c.len);
    KLVFeed feed(KLV(SYSTEM_PACK_KEY, pack));
    SDTICPSystemMetadataReader reader(feed.file());
    EXPECT_EQ(feed.Feed(&reader), 1);
    DefaultFrame frame;
    reader.InsertFrameMetadata(&frame, 1);
    const SDTICPSystemMetadata *metadata = Only<SDTICPSystemMetadata>(frame, SDTI_CP_SYSTEM_METADATA_FMETA_ID);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->mRate.numerator, c.rate.numerator);
    EXPECT_EQ(metadata->mRate.denominator, c.rate.denominator);
    EXPECT_EQ(metadata->mHaveCreationTimecode, c.creation);
    EXPECT_EQ(metadata->mHaveUserTimecode, c.user);
    if (c.creation) {
      EXPECT_EQ(Bytes(metadata->mCreationTimecode.bytes, metadata->mCreationTimecode.bytes + 8), VITC);
    }
    if (c.user) {
      EXPECT_EQ(Bytes(metadata->mUserTimecode.bytes, metadata->mUserTimecode.bytes + 8), LTC);
    }
  }

  for (size_t len : {1, 58}) {
    KLVFeed feed(KLV(SYSTEM_PACK_KEY, Bytes(len, 0x04)));
    SDTICPSystemMetadataReader reader(feed.file());
    EXPECT_EQ(failure_of([&] { feed.Feed(&reader); }),
              "Unexpected len " + std::to_string(len) + " for system metadata pack");
  }
}

// The UMID and the essence mark of the package metadata set, and its malformed items.
TEST(SDTICPPackageMetadataReaderTest, UMIDAndEssenceMark) {
  Bytes umid(32);
  for (size_t i = 0; i < umid.size(); i++) umid[i] = (uint8_t)(i + 1);
  auto umid_item = [](const Bytes &value) { return Cat({{0x83}, U16((uint32_t)value.size()), value}); };
  auto klv_item = [](const Bytes &klv) { return Cat({{0x88}, U16((uint32_t)klv.size()), klv}); };
  Bytes utf16 = Hex("00 4d 00 e4 20 ac");  // "Mä€"

  struct Case {
    const char *name;
    Bytes value;
    bool have_umid;
    std::string mark;
    const char *message;
  } cases[] = {
      {"umid and iso mark", Cat({umid_item(umid), klv_item(KLV(MARK_ISO7_KEY, Cat({Hex("4d 41 52 4b 00 58")})))}), true,
       "MARK", nullptr},
      {"utf-16 mark and other tags", Cat({Cat({{0x01}, U16(2), Bytes(2)}), klv_item(KLV(MARK_UTF16_KEY, utf16))}),
       false, "M\xC3\xA4\xE2\x82\xAC", nullptr},
      {"extended umid", umid_item(Bytes(64, 7)), true, "", nullptr},
      {"umid 48", umid_item(Bytes(48)), false, "", "Unexpected item len 48 for UMID in system item package metadata"},
      {"klv short", Cat({{0x88}, U16(16), Bytes(16)}), false, "",
       "Unexpected item len 16 for KLV in system item package metadata"},
      {"klv length differs", Cat({{0x88}, U16(30), KLV(MARK_ISO7_KEY, Bytes(4)), Bytes(6)}), false, "",
       "Unexpected item len 30 for KLV in system item package metadata"},
      {"item past the set", Cat({{0x01}, U16(100), Bytes(3)}), false, "",
       "System item package metadata pack length mismatch"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    KLVFeed feed(Cat({KLV(PACKAGE_SET_KEY, c.value), KLV(PICTURE_KEY, Bytes(128))}));
    SDTICPPackageMetadataReader reader(feed.file());
    if (c.message) {
      EXPECT_EQ(failure_of([&] { feed.Feed(&reader); }), c.message);
      continue;
    }
    EXPECT_EQ(feed.Feed(&reader), 1);
    DefaultFrame frame;
    reader.InsertFrameMetadata(&frame, 1);
    const SDTICPPackageMetadata *metadata = Only<SDTICPPackageMetadata>(frame, SDTI_CP_PACKAGE_METADATA_FMETA_ID);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->mHaveUMID, c.have_umid);
    if (c.have_umid) {
      EXPECT_EQ(((const uint8_t *)&metadata->mUMID)[0], c.value[3]);
    }
    EXPECT_EQ(metadata->mEssenceMark, c.mark);
  }
}

}  // namespace
