#ifndef KIV_RDD6_METADATA_SUB_FRAME_H_
#define KIV_RDD6_METADATA_SUB_FRAME_H_

#include <cstdint>
#include <string>
#include <vector>

#include "src/common/BitBuffer.h"
#include "src/common/XMLWriter.h"
#include "src/st436/RDD6DataSegment.h"
#include "src/st436/RDD6GetBitBuffer.h"
#include "src/st436/RDD6XMLItems.h"

namespace kiv {

// One subframe of an RDD 6 metadata frame: sync word, sync segment and data segments (owned).
class RDD6MetadataSubFrame {
 public:
  static const uint16_t FIRST_SYNC_WORD = 0xcffc;
  static const uint16_t SECOND_SYNC_WORD = 0x3ff3;

  // The "sync" element group, for writing and reading the sync segment fields.
  static const RDD6XMLItem<RDD6MetadataSubFrame> SYNC_XML_ITEMS[];

 public:
  explicit RDD6MetadataSubFrame(bool first);
  ~RDD6MetadataSubFrame();

  RDD6MetadataSubFrame(const RDD6MetadataSubFrame &) = delete;
  RDD6MetadataSubFrame &operator=(const RDD6MetadataSubFrame &) = delete;

  bool IsFirst() const { return sync_word == FIRST_SYNC_WORD; }

  void ClearDataSegments();

  // The sync word has been read. On a failure the segments parsed before it stay.
  void Parse8Bit(RDD6GetBitBuffer *buffer);
  void Construct8Bit(PutBitBuffer *buffer) const;
  void UnparseXML(XMLWriter *writer) const;

  void UpdateStatic(const std::vector<uint8_t> &description_text_chars, uint16_t new_frame_count);
  // Both work on the first data segment with id 1 and do nothing without one.
  void GetDescriptionTextChars(std::vector<uint8_t> *chars) const;
  void SetCumulativeDescriptionTextChars(const std::vector<std::string> &cumulative_desc_chars);
  void BufferPayloads();

  // The first data segment with the id, or null.
  RDD6DataSegment *GetDataSegment(uint8_t segment_id) const;

 public:
  uint16_t sync_word;
  uint8_t rev_id;
  uint8_t orig_id;
  uint16_t orig_addr;
  uint16_t frame_count;
  uint16_t sync_spare;
  std::vector<RDD6DataSegment *> data_segments;
};

}  // namespace kiv

#endif
