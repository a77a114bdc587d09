#ifndef KLVOBJ_VALUE_OPERATORS_H_
#define KLVOBJ_VALUE_OPERATORS_H_

#include <cstring>

#include "mxf/mxf_types.h"

// Comparisons of the core identifier and rational types, in the global namespace so that they
// work wherever the core types are used (map keys, plain comparisons). Identifier comparisons
// are exact over all bytes, the registry version byte of a label included, and order bytewise.

inline bool operator==(const mxfUL &left, const mxfUL &right) { return memcmp(&left, &right, sizeof(mxfUL)) == 0; }
inline bool operator!=(const mxfUL &left, const mxfUL &right) { return !(left == right); }
inline bool operator<(const mxfUL &left, const mxfUL &right) { return memcmp(&left, &right, sizeof(mxfUL)) < 0; }

inline bool operator==(const mxfUUID &left, const mxfUUID &right) {
  return memcmp(&left, &right, sizeof(mxfUUID)) == 0;
}
inline bool operator!=(const mxfUUID &left, const mxfUUID &right) { return !(left == right); }
inline bool operator<(const mxfUUID &left, const mxfUUID &right) {
  return memcmp(&left, &right, sizeof(mxfUUID)) < 0;
}

inline bool operator==(const mxfUMID &left, const mxfUMID &right) {
  return memcmp(&left, &right, sizeof(mxfUMID)) == 0;
}
inline bool operator!=(const mxfUMID &left, const mxfUMID &right) { return !(left == right); }
inline bool operator<(const mxfUMID &left, const mxfUMID &right) {
  return memcmp(&left, &right, sizeof(mxfUMID)) < 0;
}

inline bool operator==(const mxfExtendedUMID &left, const mxfExtendedUMID &right) {
  return memcmp(&left, &right, sizeof(mxfExtendedUMID)) == 0;
}
inline bool operator!=(const mxfExtendedUMID &left, const mxfExtendedUMID &right) { return !(left == right); }
inline bool operator<(const mxfExtendedUMID &left, const mxfExtendedUMID &right) {
  return memcmp(&left, &right, sizeof(mxfExtendedUMID)) < 0;
}

// Equal as values: any two zero numerators are equal, otherwise the cross products (in 64 bits)
// decide. There is no order.
inline bool operator==(const mxfRational &left, const mxfRational &right) {
  if (left.numerator == 0 || right.numerator == 0) return left.numerator == 0 && right.numerator == 0;
  return (int64_t)left.numerator * right.denominator == (int64_t)right.numerator * left.denominator;
}
inline bool operator!=(const mxfRational &left, const mxfRational &right) { return !(left == right); }

#endif
