#ifndef KIV_WRITER_HELPER_ESSENCE_TRACK_FILE_H_
#define KIV_WRITER_HELPER_ESSENCE_TRACK_FILE_H_

#include <cstdint>

namespace kiv {

// The file side of an essence track of the OP-1A and RDD 9 writers: the file takes each track's
// samples, writes the content packages they complete, and knows the durations every track reports.
class EssenceTrackFile {
 public:
  virtual void WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples) = 0;
  virtual int64_t GetDuration() const = 0;
  virtual int64_t GetContainerDuration() const = 0;

 protected:
  ~EssenceTrackFile() = default;
};

}  // namespace kiv

#endif
