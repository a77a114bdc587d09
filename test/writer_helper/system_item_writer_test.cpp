/*
 * Sets up a SystemItemWriter, has it write one item into an in-memory MXF file and compares the
 * bytes with a sequence put together from keys, lengths and hex text. Settings go in first, then a
 * single Write takes the position and, for one case, a caller's timecode. The same expected bytes
 * also check GetItemSize, so the predicted size and the written size can't drift apart. The second
 * test calls the static StartTimecodeAtRate on its own, with no file.
 */
#include <gtest/gtest.h>

#include <string>

#include "mxf/mxf_labels_and_keys.h"
#include "src/common/Timecode.h"
#include "src/writer_helper/SystemItemWriter.h"
#include "test/support/mxf_op1a/op1a_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::Hex;
using kiv_test::KeyBytes;
using kiv_test::MemoryMXFFile;

namespace {

const mxfRational k25 = {25, 1};
const mxfRational k2997 = {30000, 1001};
const mxfRational k50 = {50, 1};
const mxfUL kD10Label = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                         0x0d, 0x01, 0x03, 0x01, 0x02, 0x01, 0x01, 0x01};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes &part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

}  // namespace

// The whole item byte for byte, with the fill that the KAG asks for.
TEST(SystemItemWriterTest, KnownBytes) {
  struct Case {
    const char *name;
    mxfRational rate;
    uint32_t kag_size;
    uint8_t item_bits;
    bool d10_label;
    bool field_mark;
    Timecode start_timecode;
    bool input;
    // Only the low 16 bits reach the continuity count: 65541 is 65536 + 5 and is written as 00 05.
    int64_t position;
    const char *pack_head;  // bitmap, rate, type, channel handle, continuity count
    // Frames, seconds, minutes, hours, two decimal digits to a byte. Position 65541 at 25 fps is
    // 2621 seconds and 16 frames, which gives 16 41 43 00. With the field mark at 50 Hz, position
    // 3 becomes frame 1 and the mark sets the top bit of the hours byte, turning 10 into 90.
    const char *timecode;
  };
  const Case cases[] = {
      {"defaults", k25, 1, 0, false, false, Timecode(), false, 65541, "50 04 00 00 00 00 05", "16 41 43 00"},
      {"D-10 at 29.97 with the caller's timecode", k2997, 512,
       SystemItemWriter::PICTURE_ITEM_BIT | SystemItemWriter::SOUND_ITEM_BIT, true, false, Timecode(), true, 1,
       "5c 07 00 00 00 00 01", "04 03 02 01"},
      {"field mark at 50 Hz", k50, 1, SystemItemWriter::DATA_ITEM_BIT, false, true, Timecode(k50, false, 10, 0, 0, 0),
       false, 3, "52 0a 00 00 00 00 03", "01 00 00 90"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SystemItemWriter item(c.rate);
    item.SetKAG(c.kag_size, 4);
    item.AddItemBits(c.item_bits);
    if (c.d10_label) item.SetEssenceContainerLabel(kD10Label);
    item.SetFieldMark(c.field_mark);
    item.SetStartTimecode(c.start_timecode);
    Timecode input(c.rate, false, 1, 2, 3, 4);

    MemoryMXFFile file;
    // A null timecode makes the item count from the start timecode by the position. A given one is
    // written as it is, so 01:02:03:04 appears although the position is 1.
    item.Write(file.get(), c.position, c.input ? &input : nullptr);
    Bytes expected = Join({KeyBytes(g_SDTI_CP_System_Pack_esselement_key), Hex("83 00 00 39"), Hex(c.pack_head),
                           c.d10_label ? Bytes((const uint8_t *)&kD10Label, (const uint8_t *)&kD10Label + 16)
                                       : KeyBytes(g_MultipleWrappings_esscont_label),
                           Bytes(17, 0), Hex((std::string("81 ") + c.timecode).c_str()), Bytes(12, 0),
                           KeyBytes(g_EmptyPackageMetadataSet_esselement_key), Hex("83 00 00 00")});
    ASSERT_EQ(SystemItemWriter::ITEM_SIZE, expected.size());
    // The fill brings the item up to the next multiple of the KAG: 97 bytes of item, 20 of fill
    // key and length and 395 zeros make 512.
    if (c.kag_size > 1) expected = Join({expected, KeyBytes(g_KLVFill_key), Hex("83 00 01 8b"), Bytes(395, 0)});
    EXPECT_EQ(expected.size(), item.GetItemSize());
    EXPECT_EQ(expected, file.bytes());
  }
}

// A start timecode counts on only at the frame rate's own timecode base.
TEST(SystemItemWriterTest, StartTimecodeAtRate) {
  const struct {
    Timecode start_timecode;
    mxfRational rate;
    bool kept;
  } cases[] = {
      {Timecode(), k25, false},
      {Timecode(k25, false, 10, 0, 0, 0), k25, true},
      {Timecode(k2997, false, 10, 0, 0, 0), k2997, true},
      {Timecode(k2997, false, 10, 0, 0, 0), k25, false},
      {Timecode(k25, false, 10, 0, 0, 0), k50, false},
  };
  for (const auto &c : cases) {
    Timecode result = SystemItemWriter::StartTimecodeAtRate(c.start_timecode, c.rate);
    EXPECT_EQ(c.kept, !result.IsInvalid());
    // A refused start has no offset worth comparing. The refused rows pair base 30 with 25 and
    // base 25 with 50, where the same frame count would mean another time of day.
    if (c.kept) {
      EXPECT_EQ(c.start_timecode.GetOffset(), result.GetOffset());
    }
  }
}
