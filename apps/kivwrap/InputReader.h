#ifndef KIV_APPS_KIVWRAP_INPUT_READER_H_
#define KIV_APPS_KIVWRAP_INPUT_READER_H_

#include <cstdint>
#include <memory>

#include "apps/kivwrap/RawInput.h"
#include "src/essence_parser/StreamEnd.h"

// The frame loop's one view of an input, whichever of its readers (raw, KLV or WAVE) reads it.
class InputReader {
 public:
  // The samples of the last read, interleaved as read.
  struct Samples {
    const uint8_t *data = nullptr;
    uint32_t size = 0;
    uint32_t num_samples = 0;
  };

  virtual ~InputReader() = default;

  // Reads the samples of the next edit unit, one value of a KLV input; the number read. The
  // reader's own exceptions pass through.
  virtual uint32_t Read(uint32_t num_samples) = 0;
  // The last read's samples, no more than max_samples of them.
  virtual Samples GetSamples(uint32_t max_samples) const = 0;
  // True when the last read, of num_read samples, stopped at a failure rather than at the end
  // of the data.
  virtual bool HaveReadError(uint32_t num_read) const = 0;
  // What followed the last whole frame, once the data has ended, and the size of one sample;
  // false when the reader cannot tell.
  virtual bool GetStreamEnd(kiv::StreamEnd *end, uint32_t *sample_size) const = 0;
};

// The view of the reader that the input has.
std::unique_ptr<InputReader> open_input_reader(RawInput *input);

#endif
