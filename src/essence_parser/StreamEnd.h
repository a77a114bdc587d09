#ifndef KIV_STREAM_END_H_
#define KIV_STREAM_END_H_

#include <cstdint>

namespace kiv {

// What a stream held after its last whole frame, by the rule that every raw essence reader and
// the WAVE reader apply: zero bytes there are padding (capture and copy tools pad to a block) and
// are ignored; data that ends inside a frame leaves a partial frame, which is dropped. Any other
// bytes that are no frame are damage, which the readers fail on.
struct StreamEnd {
  uint64_t zero_padding = 0;  // zero bytes after the last whole frame
  uint64_t partial_size = 0;  // bytes of a partial last frame
  uint64_t missing_size = 0;  // the bytes that frame lacks; 0 when its size is not known

  bool HavePartialFrame() const { return partial_size > 0; }
  void Clear() { *this = StreamEnd(); }
};

// True when the size bytes are all zero.
bool is_zero_bytes(const uint8_t *data, uint64_t size);

}  // namespace kiv

#endif
