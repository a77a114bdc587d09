#ifndef KIV_WRITER_HELPER_SYSTEM_ITEM_WRITER_H_
#define KIV_WRITER_HELPER_SYSTEM_ITEM_WRITER_H_

#include <cstdint>

#include "mxf/mxf_types.h"
#include "src/common/Timecode.h"

namespace klvobj {
class File;
}  // namespace klvobj

namespace kiv {

// The SDTI-CP system item that leads a content package of the OP-1A (when asked for), RDD 9 and
// D-10 writers: the system metadata pack, whose user date/time stamp carries the package's
// timecode, and an empty package metadata set, filled to the item's KAG-aligned size. A content
// package holds its own copy, so it keeps what was set when it was made. Failures throw
// KIVException.
class SystemItemWriter {
 public:
  // The system metadata bitmap bit of each item a package holds besides the system item.
  static constexpr uint8_t PICTURE_ITEM_BIT = 0x08;
  static constexpr uint8_t SOUND_ITEM_BIT = 0x04;
  static constexpr uint8_t DATA_ITEM_BIT = 0x02;

  // The pack and the package metadata set with their keys and lengths, before the item's fill.
  static constexpr uint32_t ITEM_SIZE = 97;

  // The content package rate and the timecode base come from the frame rate; the essence
  // container label is that of multiple wrappings and the item has no fill. A short write of the
  // item fails with "Failed to write the 97-byte system item of edit unit <position>" and the
  // output's name.
  explicit SystemItemWriter(mxfRational frame_rate);

  // A start timecode counts the packages on only at the frame rate's timecode base; another one,
  // like the invalid one, gives the invalid timecode.
  static Timecode StartTimecodeAtRate(Timecode start_timecode, mxfRational frame_rate);

  void AddItemBits(uint8_t item_bits) { mItemBits |= item_bits; }
  // A kind with one essence container names it in the pack.
  void SetEssenceContainerLabel(const mxfUL &label) { mEssenceContainerLabel = label; }
  void SetFieldMark(bool enable) { mFieldMark = enable; }
  // Without a valid start timecode the timecodes count the position from zero.
  void SetStartTimecode(Timecode start_timecode) { mStartTimecode = start_timecode; }
  // The item is filled up to its KLV aligned to the KAG.
  void SetKAG(uint32_t kag_size, uint8_t min_llen);

  mxfRational GetFrameRate() const { return mFrameRate; }
  // ITEM_SIZE and its fill.
  uint32_t GetItemSize() const { return mItemSize; }

  // The caller's timecode when it gives them (non-null), else the start timecode counted on by the
  // position, else the position from zero.
  Timecode GetUserTimecode(int64_t position, const Timecode *input_user_timecode) const;

  void Write(klvobj::File *mxf_file, int64_t position, const Timecode *input_user_timecode) const;
  // The item without its fill: ITEM_SIZE bytes.
  uint32_t WritePackAndSet(klvobj::File *mxf_file, int64_t position, const Timecode *input_user_timecode) const;

 private:
  mxfRational mFrameRate;
  uint8_t mCPRate;
  uint8_t mItemBits;
  mxfUL mEssenceContainerLabel;
  bool mFieldMark;
  Timecode mStartTimecode;
  uint32_t mItemSize;
};

}  // namespace kiv

#endif
