// RDD 6 metadata frames over arbitrary bytes: the first byte picks the 8-bit or the ST 2020 form
// and where the input is split into the two spans of an ANC packet pair; a parsed frame is then
// buffered, built again in both forms, taken through the static sequence and written as XML.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "fuzz/fuzz_support.h"
#include "src/common/ByteArray.h"
#include "src/common/KIVException.h"
#include "src/st436/RDD6MetadataFrame.h"
#include "src/st436/RDD6MetadataSequence.h"

namespace {

// Each later step runs on its own, so that one refusal does not hide the steps after it.
void Step(const std::function<void()> &step) {
  try {
    step();
  } catch (const kiv::KIVException &) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  if (size < 1) return 0;
  uint8_t pick = data[0];
  data++;
  size--;
  size_t split = size * (pick >> 1) / 127;
  if (split > size) split = size;
  const uint8_t *span_a = data;
  const uint8_t *span_b = data + split;
  uint32_t size_a = (uint32_t)split;
  uint32_t size_b = (uint32_t)(size - split);

  Step([&] {
    bool first = false;
    kiv::RDD6MetadataFrame::GetST2020SubFrameIndex(data, (uint32_t)size, &first);
  });

  kiv::RDD6MetadataFrame frame;
  try {
    if (pick & 1)
      frame.ParseST2020(span_a, size_a, span_b, size_b);
    else
      frame.Parse8Bit(span_a, size_a, span_b, size_b);
  } catch (const kiv::KIVException &) {
    return 0;
  }
  Step([&] { frame.BufferPayloads(); });
  Step([&] {
    kiv::ByteArray out;
    frame.Construct8Bit(&out, nullptr);
  });
  Step([&] {
    kiv::ByteArray out;
    frame.ConstructST2020(&out, 1, true);
  });
  Step([&] {
    kiv::RDD6MetadataSequence sequence;
    frame.InitStaticSequence(&sequence);
    frame.UpdateStaticFrame(&sequence);
  });
  Step([&] { frame.UnparseXML("/dev/null"); });
  return 0;
}
