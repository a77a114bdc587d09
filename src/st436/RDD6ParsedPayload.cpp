#include "src/st436/RDD6ParsedPayload.h"

#include "src/st436/RDD6DataSegment.h"

namespace kiv {

RDD6ParsedPayload *RDD6ParsedPayload::Create(const RDD6DataSegment &segment) {
  // No payload class is built in yet: every segment is carried as raw bytes.
  (void)segment;
  return nullptr;
}

}  // namespace kiv
