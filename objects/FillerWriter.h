#ifndef KLVOBJ_FILLER_WRITER_H_
#define KLVOBJ_FILLER_WRITER_H_

#include <cstdint>

namespace klvobj {

class File;
class Partition;

// What follows header metadata or an index table segment: the writer of that data calls write
// after its last byte.
class FillerWriter {
 public:
  virtual ~FillerWriter() {}

  virtual void write(File *file) = 0;
};

// Reserves space (at least reserveSize bytes of fill) and ends on the partition's KAG grid.
class KAGFillerWriter : public FillerWriter {
 public:
  KAGFillerWriter(Partition *partition, uint32_t reserveSize);
  ~KAGFillerWriter() override {}

  void write(File *file) override;

 private:
  Partition *_partition;
  uint32_t _reserveSize;
};

// Fills up to a fixed position, so that rewritten data ends exactly where the old data ended.
class PositionFillerWriter : public FillerWriter {
 public:
  explicit PositionFillerWriter(int64_t position);
  ~PositionFillerWriter() override {}

  void write(File *file) override;

 private:
  int64_t _position;
};

}  // namespace klvobj

#endif
