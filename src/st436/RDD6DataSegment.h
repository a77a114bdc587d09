#ifndef KIV_RDD6_DATA_SEGMENT_H_
#define KIV_RDD6_DATA_SEGMENT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "src/common/BitBuffer.h"
#include "src/common/ByteArray.h"
#include "src/common/XMLWriter.h"
#include "src/st436/RDD6GetBitBuffer.h"

namespace kiv {

class RDD6ParsedPayload;

enum RDD6DataSegmentId {
  DS_END = 0,
  DS_DOLBY_E_COMPLETE = 1,
  DS_DOLBY_E_ESSENTIAL = 2,
  DS_DOLBY_DIGITAL_COMPLETE_EXT_BSI = 3,
  DS_DOLBY_DIGITAL_ESSENTIAL_EXT_BSI = 4,
  DS_DOLBY_DIGITAL_COMPLETE = 5,
  DS_DOLBY_DIGITAL_ESSENTIAL = 6,
};

// One data segment of an RDD 6 subframe: id, size byte, payload and checksum byte. A parsed
// payload points into the bytes it was parsed from (unless it straddled the two spans) until
// BufferPayload copies it into the segment's own buffer.
class RDD6DataSegment {
 public:
  RDD6DataSegment();

  RDD6DataSegment(const RDD6DataSegment &) = delete;
  RDD6DataSegment &operator=(const RDD6DataSegment &) = delete;

  // The id byte has been read and stored in id. A mismatching checksum is logged as a warning
  // and the segment kept.
  void Parse8Bit(RDD6GetBitBuffer *buffer);
  // Writes the stored checksum, not a new one.
  void Construct8Bit(PutBitBuffer *buffer) const;
  // Two's complement of the sum of the size byte and the payload bytes (the id not included).
  uint8_t CalcChecksum() const;

  // A payload class writes its fields into payload_buffer between these two.
  void PrepareConstruct8BitPayload();
  void CompleteConstruct8BitPayload();
  void Construct8BitPayload(const RDD6ParsedPayload *parsed_payload);
  void Parse8BitPayload(RDD6ParsedPayload *parsed_payload) const;

  // Id 0 writes nothing; a segment without a payload class is written as a raw "segment".
  void UnparseXML(XMLWriter *writer) const;

  // Ids 1 and 5 only, and only for a payload in the segment's own buffer: clears the time code,
  // sets the description characters (id 1) and recomputes the checksum.
  void UpdateStatic(const std::vector<uint8_t> &description_text_chars);
  // Id 1 only.
  void GetDescriptionTextChars(std::vector<uint8_t> *chars) const;
  // Id 1 only: text i becomes what follows the first STX in cumulative_desc_chars[i], up to the
  // first character that is not printable ASCII.
  void SetCumulativeDescriptionTextChars(const std::vector<std::string> &cumulative_desc_chars);

  void BufferPayload();

 public:
  uint8_t id;
  uint16_t size;  // 1 to 256 once set
  ByteArray payload_buffer;
  const uint8_t *payload;
  uint8_t checksum;
  std::string cumulative_description_text[8];  // Dolby E programs 1 to 8 (id 1)
};

}  // namespace kiv

#endif
