/*
 * Chooses the payload class for a data segment's id and holds the checks that payload classes and
 * field tables share: matching ids, bit widths and value ranges. Mismatched ids and values too
 * wide for their field throw, while the range validators log and return false, which lets Validate
 * report a bad field without throwing.
 */
#include "src/st436/RDD6ParsedPayload.h"

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/st436/RDD6DataSegment.h"
#include "src/st436/RDD6DolbyDigital.h"
#include "src/st436/RDD6DolbyE.h"
#include "src/st436/RDD6PayloadFields.h"

namespace kiv {

// The caller owns the returned object. It is not parsed yet: Parse8BitPayload must still be called
// to fill its fields.
RDD6ParsedPayload *RDD6ParsedPayload::Create(const RDD6DataSegment &segment) {
  switch (segment.id) {
    case DS_DOLBY_E_COMPLETE: {
      RDD6DolbyEComplete *payload = new RDD6DolbyEComplete();
      // The cumulative text is held by the segment beside its payload, so it is handed over here.
      for (int i = 0; i < 8; i++) payload->cumulative_description_text[i] = segment.cumulative_description_text[i];
      return payload;
    }
    case DS_DOLBY_E_ESSENTIAL:
      return new RDD6DolbyEEssential();
    case DS_DOLBY_DIGITAL_COMPLETE_EXT_BSI:
      return new RDD6DolbyDigitalCompleteExtBSI();
    case DS_DOLBY_DIGITAL_ESSENTIAL_EXT_BSI:
      return new RDD6DolbyDigitalEssentialExtBSI();
    case DS_DOLBY_DIGITAL_COMPLETE:
      return new RDD6DolbyDigitalComplete();
    case DS_DOLBY_DIGITAL_ESSENTIAL:
      return new RDD6DolbyDigitalEssential();
    default:
      return nullptr;
  }
}

void RDD6ParsedPayload::CheckParseId(const RDD6DataSegment *segment, uint8_t class_id) {
  if (segment->id != class_id)
    KIV_THROW("RDD6 data segment id %u does not match requested data id %u", segment->id, class_id);
}

void RDD6ParsedPayload::SetConstructId(RDD6DataSegment *segment, uint8_t class_id, bool construct_message) {
  // DS_END stands for an id not yet set. A segment that already has the class's id also passes, so
  // it can be constructed again.
  if (segment->id != DS_END && segment->id != class_id) {
    if (construct_message)
      KIV_THROW("RDD6 data segment id %u does not match requested construct data id %u", segment->id, class_id);
    KIV_THROW("RDD6 data segment id %u does not match requested data id %u", segment->id, class_id);
  }
  segment->id = class_id;
}

void check_field_width(const char *name, uint8_t bits, bool is_signed, int64_t value) {
  // A 64-bit field has room for the whole int64_t, and for an unsigned one the shift by 64 below
  // would be undefined.
  if (bits >= 64) return;
  // A signed field of 5 bits accepts -16 to 15, an unsigned one 0 to 31.
  int64_t min = is_signed ? -(INT64_C(1) << (bits - 1)) : 0;
  int64_t max = is_signed ? (INT64_C(1) << (bits - 1)) - 1 : (INT64_C(1) << bits) - 1;
  if (value < min || value > max)
    throw KIVException("Value %lld of '%s' does not fit in %u bits", (long long)value, name, (unsigned)bits);
}

bool validate_range(const char *name, int value, int min, int max) {
  if (value < min) {
    log_error("Validation error: '%s' value %d < %d\n", name, value, min);
    return false;
  }
  if (value > max) {
    log_error("Validation error: '%s' value %d > %d\n", name, value, max);
    return false;
  }
  return true;
}

bool validate_must_be_one(const char *name, int value) {
  if (value != 1) {
    log_error("Validation error: '%s' value must be 1 in extended set\n", name);
    return false;
  }
  return true;
}

}  // namespace kiv
