#ifndef KIV_RDD6_PARSED_PAYLOAD_H_
#define KIV_RDD6_PARSED_PAYLOAD_H_

#include "src/common/XMLWriter.h"

namespace kiv {

class RDD6DataSegment;

// The fields of one data segment's payload, as the segment id defines them.
class RDD6ParsedPayload {
 public:
  // The payload object for the segment's id, holding what it needs of the segment besides the
  // payload bytes; null for an id without a payload class, whose segment is carried as raw bytes.
  static RDD6ParsedPayload *Create(const RDD6DataSegment &segment);

 public:
  virtual ~RDD6ParsedPayload() {}

  // Every field within its range; the first one out of range is logged.
  virtual bool Validate() const = 0;
  virtual void Construct8BitPayload(RDD6DataSegment *segment) const = 0;
  virtual void Parse8BitPayload(const RDD6DataSegment *segment) = 0;
  virtual void UnparseXML(XMLWriter *writer) const = 0;
};

}  // namespace kiv

#endif
