#ifndef KLVOBJ_VALUE_OPERATORS_H_
#define KLVOBJ_VALUE_OPERATORS_H_

#include <cstring>

#include "mxf/mxf_types.h"
#include "mxf/mxf_utils.h"

// Comparisons of the core identifier and rational types, in the global namespace so that they
// work wherever the core types are used (map keys, plain comparisons). Identifier comparisons
// are exact over all bytes, the registry version byte of a label included, and order bytewise.

#define KLVOBJ_BYTEWISE_OPERATORS(Type)                                                                            \
  inline bool operator==(const Type &left, const Type &right) { return memcmp(&left, &right, sizeof(Type)) == 0; } \
  inline bool operator!=(const Type &left, const Type &right) { return !(left == right); }                         \
  inline bool operator<(const Type &left, const Type &right) { return memcmp(&left, &right, sizeof(Type)) < 0; }

// mxfKey, mxfUID and mxfAUID share the label type
KLVOBJ_BYTEWISE_OPERATORS(mxfUL)
KLVOBJ_BYTEWISE_OPERATORS(mxfUUID)
KLVOBJ_BYTEWISE_OPERATORS(mxfUMID)
KLVOBJ_BYTEWISE_OPERATORS(mxfExtendedUMID)

#undef KLVOBJ_BYTEWISE_OPERATORS

// Equal as values: any two zero numerators are equal, otherwise the cross products (in 64 bits)
// decide. There is no order.
inline bool operator==(const mxfRational &left, const mxfRational &right) {
  return mxf_equals_rational_value(&left, &right) != 0;
}
inline bool operator!=(const mxfRational &left, const mxfRational &right) { return !(left == right); }

#endif
