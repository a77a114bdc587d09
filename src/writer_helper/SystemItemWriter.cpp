/*
 * Writes the system item of a content package: a system metadata pack, then an empty package
 * metadata set and, from Write, any fill needed for alignment. FieldWriter lays the fields out in
 * a local buffer and moves on with each call, so the order of calls is the byte order in the file.
 * Frame rate, label and size are held by the object, while the position and an optional user
 * timecode come with each write.
 */
#include "src/writer_helper/SystemItemWriter.h"

#include <cstring>

#include "mxf/mxf_item_values.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "src/common/KIVException.h"
#include "src/common/MXFCoding.h"
#include "src/common/RateAndPosition.h"
#include "src/writer_helper/ContentPackageHelper.h"

using namespace kiv;

namespace {

// Every length of the item takes four bytes, whatever the kind's essence lengths take.
const uint8_t ITEM_LLEN = 4;
// Bitmap, rate, type, channel handle, continuity count, essence container label and two stamps.
const uint16_t SYSTEM_METADATA_PACK_SIZE = 57;
// One type byte and 16 bytes of value.
const uint32_t STAMP_SIZE = 17;
// Bits of the system metadata bitmap: the label and the user stamp are always given; the creation
// stamp is left empty and unflagged.
const uint8_t SMPTE_LABEL_BIT = 0x40;
const uint8_t USER_STAMP_BIT = 0x10;
// The stamp type of a SMPTE 12M timecode.
const uint8_t TIMECODE_STAMP_TYPE = 0x81;

// With 16-byte keys this is 16 + 4 + 57 + 16 + 4 = 97 bytes.
static_assert(SystemItemWriter::ITEM_SIZE ==
                  mxfKey_extlen + ITEM_LLEN + SYSTEM_METADATA_PACK_SIZE + mxfKey_extlen + ITEM_LLEN,
              "the pack and the empty package metadata set");

// The item's fields one after the other.
class FieldWriter {
 public:
  // The buffer stays the caller's and must have room for every field written.
  explicit FieldWriter(uint8_t *bytes) : mBytes(bytes), mPos(bytes) {}

  void Key(const mxfKey &key) {
    memcpy(mPos, &key, mxfKey_extlen);
    mPos += mxfKey_extlen;
  }
  void Length(uint16_t len) {
    // BER long form: the first byte says that three length bytes follow, so a length of 57 becomes
    // 83 00 00 39 in hexadecimal.
    U8(0x80 | (ITEM_LLEN - 1));
    U8(0);
    U16(len);
  }
  void U8(uint8_t value) { mxf_set_uint8(value, mPos++); }
  void U16(uint16_t value) {
    mxf_set_uint16(value, mPos);
    mPos += 2;
  }
  void Label(const mxfUL &label) {
    mxf_set_ul(&label, mPos);
    mPos += mxfUL_extlen;
  }
  void EmptyStamp() {
    memset(mPos, 0, STAMP_SIZE);
    mPos += STAMP_SIZE;
  }
  void TimecodeStamp(const Timecode &timecode, bool field_mark) {
    U8(TIMECODE_STAMP_TYPE);
    encode_smpte_timecode(timecode, field_mark, mPos, STAMP_SIZE - 1);
    mPos += STAMP_SIZE - 1;
  }

  uint32_t Size() const { return (uint32_t)(mPos - mBytes); }

 private:
  uint8_t *mBytes;
  uint8_t *mPos;
};

}  // namespace

SystemItemWriter::SystemItemWriter(mxfRational frame_rate)
    : mFrameRate(frame_rate),
      mCPRate(get_system_item_cp_rate(frame_rate)),
      mItemBits(0),
      mEssenceContainerLabel(g_MultipleWrappings_esscont_label),
      mFieldMark(false),
      mItemSize(ITEM_SIZE) {}

// Keeps a start timecode only if it counts at the rounded base of the frame rate; one with base 25
// on a track with base 30 comes back invalid, which makes GetUserTimecode count from the position
// alone.
Timecode SystemItemWriter::StartTimecodeAtRate(Timecode start_timecode, mxfRational frame_rate) {
  if (start_timecode.IsInvalid() || start_timecode.GetRoundedTCBase() != get_rounded_tc_base(frame_rate))
    start_timecode.SetInvalid();
  return start_timecode;
}

void SystemItemWriter::SetKAG(uint32_t kag_size, uint8_t min_llen) {
  // Always worked out from ITEM_SIZE, so calling this again replaces the earlier alignment instead
  // of adding to it.
  mItemSize = (uint32_t)get_kag_aligned_size(ITEM_SIZE, kag_size, min_llen);
}

Timecode SystemItemWriter::GetUserTimecode(int64_t position, const Timecode *input_user_timecode) const {
  // The caller's timecode wins over the start timecode, and that wins over a plain count of the
  // position.
  if (input_user_timecode) return *input_user_timecode;
  if (mStartTimecode.IsInvalid()) return Timecode(get_rounded_tc_base(mFrameRate), false, position);
  // Offsets a copy, so each timecode is worked out from the start and does not depend on earlier
  // writes.
  Timecode timecode = mStartTimecode;
  timecode.AddOffset(position);
  return timecode;
}

void SystemItemWriter::Write(klvobj::File *mxf_file, int64_t position, const Timecode *input_user_timecode) const {
  WritePackAndSet(mxf_file, position, input_user_timecode);
  if (mItemSize > ITEM_SIZE) mxf_file->writeFill(mItemSize - ITEM_SIZE);
}

// Returns the size without fill, so a caller using this instead of Write has to account for any
// alignment itself.
uint32_t SystemItemWriter::WritePackAndSet(klvobj::File *mxf_file, int64_t position,
                                           const Timecode *input_user_timecode) const {
  uint8_t bytes[ITEM_SIZE];
  FieldWriter item(bytes);
  item.Key(g_SDTI_CP_System_Pack_esselement_key);
  item.Length(SYSTEM_METADATA_PACK_SIZE);
  item.U8(SMPTE_LABEL_BIT | USER_STAMP_BIT | mItemBits);
  item.U8(mCPRate);
  item.U8(0);                               // content package type
  item.U16(0);                              // channel handle
  // Only the low 16 bits are kept: position 65535 is followed by 0 again.
  item.U16((uint16_t)(position & 0xffff));  // continuity count
  item.Label(mEssenceContainerLabel);
  item.EmptyStamp();  // creation date/time
  item.TimecodeStamp(GetUserTimecode(position, input_user_timecode), mFieldMark);
  item.Key(g_EmptyPackageMetadataSet_esselement_key);
  item.Length(0);
  // Confirms that the fields filled the buffer exactly before any byte reaches the file.
  KIV_ASSERT(item.Size() == ITEM_SIZE);

  if (mxf_file->write(bytes, ITEM_SIZE) != ITEM_SIZE) {
    KIV_THROW("Failed to write the %u-byte system item of edit unit %lld%s", ITEM_SIZE, (long long)position,
              failed_output_words().c_str());
  }
  return ITEM_SIZE;
}
