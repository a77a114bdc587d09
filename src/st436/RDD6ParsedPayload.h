#ifndef KIV_RDD6_PARSED_PAYLOAD_H_
#define KIV_RDD6_PARSED_PAYLOAD_H_

#include <cstdint>

#include "src/common/XMLWriter.h"

namespace kiv {

class RDD6DataSegment;

// The fields of one data segment's payload, as the segment id defines them. Parsing and
// construction fail with KIVException after logging; Validate never throws.
class RDD6ParsedPayload {
 public:
  // The payload object for the segment's id (ids 1 to 6), holding what it needs of the segment
  // besides the payload bytes; null for an id without a payload class, whose segment is carried
  // as raw bytes.
  static RDD6ParsedPayload *Create(const RDD6DataSegment &segment);

 public:
  virtual ~RDD6ParsedPayload() {}

  // Every field within its range; the first one out of range is logged.
  virtual bool Validate() const = 0;
  virtual void Construct8BitPayload(RDD6DataSegment *segment) const = 0;
  virtual void Parse8BitPayload(const RDD6DataSegment *segment) = 0;
  virtual void UnparseXML(XMLWriter *writer) const = 0;

 protected:
  // A segment parsed as this class must carry its id.
  static void CheckParseId(const RDD6DataSegment *segment, uint8_t class_id);
  // A segment of id 0 takes the class's id; another id fails (Dolby E complete names the
  // construction in its message).
  static void SetConstructId(RDD6DataSegment *segment, uint8_t class_id, bool construct_message = false);
};

}  // namespace kiv

#endif
