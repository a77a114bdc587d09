#ifndef KIV_RDD6_PAYLOAD_FIELDS_H_
#define KIV_RDD6_PAYLOAD_FIELDS_H_

#include <cstdint>
#include <type_traits>

#include "src/common/BitBuffer.h"
#include "src/st436/RDD6GetBitBuffer.h"

namespace kiv {

// How Validate tests a field.
enum RDD6FieldCheck {
  RDD6_FIELD_UNCHECKED,
  RDD6_FIELD_RANGE,            // min to max
  RDD6_FIELD_ENABLE,           // 0 to 1; chooses the range of the gain or profile fields after it
  RDD6_FIELD_GAIN_OR_PROFILE,  // 0 to 255 after an enable bit of 1, else a profile 0 to 5
};

// One bit field of a payload layout of object type T, in stream order; a row with a null name
// ends the layout. One table per layout drives parsing, construction and validation.
template <class T>
struct RDD6PayloadField {
  const char *name;
  uint8_t bits;
  bool is_signed;  // two's complement of bits
  RDD6FieldCheck check;
  int min;
  int max;
  int exempt;        // a value that passes the check, or -1
  bool must_be_one;  // the extended sets require the flag
  int64_t (*get)(const T &);
  void (*set)(T *, int64_t);
};

#define KIV_RDD6_FIELD_ACCESS(T, field) \
  [](const T &o) -> int64_t { return (int64_t)o.field; }, [](T *o, int64_t v) { o->field = (decltype(o->field))v; }
#define KIV_RDD6_FIELD_ROW(T, field, bits, check, min, max, exempt, must_be_one)                      \
  {                                                                                                   \
#field, bits, std::is_signed < decltype(T::field)> ::value, check, min, max, exempt, must_be_one, \
        KIV_RDD6_FIELD_ACCESS(T, field)                                                               \
  }
// The common forms: a field without a range, one with a range and the two parts of a gain or profile.
#define KIV_RDD6_FIELD(T, field, bits) KIV_RDD6_FIELD_ROW(T, field, bits, RDD6_FIELD_UNCHECKED, 0, 0, -1, false)
#define KIV_RDD6_RANGED_FIELD(T, field, bits, min, max) \
  KIV_RDD6_FIELD_ROW(T, field, bits, RDD6_FIELD_RANGE, min, max, -1, false)
#define KIV_RDD6_ENABLE_FIELD(T, field) KIV_RDD6_FIELD_ROW(T, field, 1, RDD6_FIELD_ENABLE, 0, 1, -1, false)
#define KIV_RDD6_GAIN_OR_PROFILE_FIELD(T, field) \
  KIV_RDD6_FIELD_ROW(T, field, 8, RDD6_FIELD_GAIN_OR_PROFILE, 0, 5, -1, false)
#define KIV_RDD6_FIELD_END \
  { nullptr, 0, false, RDD6_FIELD_UNCHECKED, 0, 0, -1, false, nullptr, nullptr }

// Logs "Validation error: ..." for a value outside min to max and gives false.
bool validate_range(const char *name, int value, int min, int max);
// Logs that an extended set flag is not 1 and gives false.
bool validate_must_be_one(const char *name, int value);

template <class T>
uint64_t get_payload_fields_bit_size(const RDD6PayloadField<T> *fields) {
  uint64_t bits = 0;
  for (const RDD6PayloadField<T> *field = fields; field->name; field++) bits += field->bits;
  return bits;
}

// The caller has tested that the bits are there.
template <class T>
void parse_payload_fields(RDD6GetBitBuffer *buffer, T *object, const RDD6PayloadField<T> *fields) {
  for (const RDD6PayloadField<T> *field = fields; field->name; field++) {
    if (field->is_signed) {
      int64_t value = 0;
      buffer->GetBits(field->bits, &value);
      field->set(object, value);
    } else {
      uint64_t value = 0;
      buffer->GetBits(field->bits, &value);
      field->set(object, (int64_t)value);
    }
  }
}

// Values are written as held, masked to their width.
template <class T>
void construct_payload_fields(PutBitBuffer *buffer, const T &object, const RDD6PayloadField<T> *fields) {
  for (const RDD6PayloadField<T> *field = fields; field->name; field++) {
    if (field->is_signed)
      buffer->PutBits(field->bits, field->get(object));
    else
      buffer->PutBits(field->bits, (uint64_t)field->get(object));
  }
}

// Every value fits its field's width (construction would cut it silently); throws KIVException
// naming the field otherwise, logging nothing, as the value parsers do. U is T or derived from it.
void check_field_width(const char *name, uint8_t bits, bool is_signed, int64_t value);
template <class T, class U>
void check_payload_fields_width(const U &object, const RDD6PayloadField<T> *fields) {
  for (const RDD6PayloadField<T> *field = fields; field->name; field++)
    check_field_width(field->name, field->bits, field->is_signed, field->get(object));
}

// The first field that fails its check is logged and ends the test with false.
template <class T>
bool validate_payload_fields(const T &object, const RDD6PayloadField<T> *fields) {
  int enable = 0;
  for (const RDD6PayloadField<T> *field = fields; field->name; field++) {
    if (field->check == RDD6_FIELD_UNCHECKED) continue;
    int value = (int)field->get(object);
    switch (field->check) {
      case RDD6_FIELD_UNCHECKED:
        break;
      case RDD6_FIELD_RANGE:
      case RDD6_FIELD_ENABLE:
        if (value == field->exempt) continue;
        if (!validate_range(field->name, value, field->min, field->max)) return false;
        if (field->must_be_one && !validate_must_be_one(field->name, value)) return false;
        if (field->check == RDD6_FIELD_ENABLE) enable = value;
        break;
      case RDD6_FIELD_GAIN_OR_PROFILE:
        if (!validate_range(field->name, value, field->min, enable ? 255 : field->max)) return false;
        break;
    }
  }
  return true;
}

}  // namespace kiv

#endif
