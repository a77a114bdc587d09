#ifndef KIV_ST436_ELEMENT_H_
#define KIV_ST436_ELEMENT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "src/common/ByteArray.h"

namespace kiv {

// One line of an ANC or VBI frame element. The payload is never owned: after a parse it points
// into the parsed buffer, for building into the caller's data.
class ST436Line {
 public:
  explicit ST436Line(bool is_vbi);
  ~ST436Line() {}

  // Parses the line at data, *size holding the bytes available; returns the bytes consumed and
  // takes them off *size. Throws KIVException when the line does not fit.
  uint32_t Parse(const uint8_t *data, uint64_t *size);
  // Appends the line with its payload padded by zero bytes to a multiple of 4.
  void Construct(ByteArray *buffer);

  uint16_t line_number;
  uint8_t wrapping_type;
  uint8_t payload_sample_coding;
  uint16_t payload_sample_count;
  const uint8_t *payload_data;
  uint32_t payload_size;
  bool is_vbi;
};

// The element of one ANC or VBI frame: a line count and the lines. Failures throw KIVException;
// lines parsed before a failing one stay.
class ST436Element {
 public:
  explicit ST436Element(bool is_vbi);
  ~ST436Element() {}

  void Parse(const uint8_t *data, uint64_t size);
  void Construct(ByteArray *buffer);

  // Tests an element against the rules of Parse without logging or throwing; false with the
  // text Parse would report.
  static bool Check(const uint8_t *data, uint64_t size, bool is_vbi, std::string *fault);

  std::vector<ST436Line> lines;
  bool is_vbi;
};

}  // namespace kiv

#endif
