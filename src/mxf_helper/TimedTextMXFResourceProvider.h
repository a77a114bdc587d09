#ifndef KIV_MXF_HELPER_TIMED_TEXT_MXF_RESOURCE_PROVIDER_H_
#define KIV_MXF_HELPER_TIMED_TEXT_MXF_RESOURCE_PROVIDER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace klvobj {
class File;
}

namespace kiv {

// Reads a timed text document or one of its ancillary resources out of an MXF file as one byte
// stream over the file ranges (offset, size) that hold it. Unknown ancillary stream ids throw
// std::out_of_range.
class TimedTextMXFResourceProvider {
 public:
  typedef std::vector<std::pair<int64_t, int64_t>> Ranges;

  // Owns the file.
  explicit TimedTextMXFResourceProvider(klvobj::File *mxf_file);
  ~TimedTextMXFResourceProvider();
  TimedTextMXFResourceProvider(const TimedTextMXFResourceProvider &) = delete;
  TimedTextMXFResourceProvider &operator=(const TimedTextMXFResourceProvider &) = delete;

  void AddTimedTextResource(const Ranges &ranges) { mTimedTextRanges = ranges; }
  void AddAncillaryResource(uint32_t stream_id, const Ranges &ranges) { mAncillaryRanges[stream_id] = ranges; }

  int64_t GetTimedTextResourceSize() const;
  int64_t GetAncillaryResourceSize(uint32_t stream_id) const;

  // Opening a resource abandons the one that was open.
  void OpenTimedTextResource();
  void OpenAncillaryResource(uint32_t stream_id);
  // Up to size bytes of the open resource; 0 at its end.
  size_t Read(uint8_t *data, size_t size);

 private:
  void Open(const Ranges &ranges);

  klvobj::File *mMXFFile;
  Ranges mTimedTextRanges;
  std::map<uint32_t, Ranges> mAncillaryRanges;
  int64_t mRemSize;
  size_t mRangeIndex;
  int64_t mRangeRemSize;
  Ranges mOpenRanges;
};

}  // namespace kiv

#endif
