#ifndef KLVOBJ_PARTITION_H_
#define KLVOBJ_PARTITION_H_

#include <functional>
#include <vector>

#include "mxf/mxf_partition.h"

namespace klvobj {

class File;
class FillerWriter;

// One partition pack, owned.
class Partition {
 public:
  // A new pack with the core defaults.
  Partition();
  // Takes ownership of the pack.
  explicit Partition(MXFPartition *cPartition);
  // Takes over version, KAG size, operational pattern and essence container labels only.
  Partition(const Partition &partition);
  ~Partition();

  Partition &operator=(const Partition &) = delete;

  // The value of a pack whose key and length the caller has just read; the caller owns the
  // result.
  static Partition *read(File *file, const mxfUL *key, uint64_t len);

  MXFPartition *getCPartition() const { return _cPartition; }

  void setKey(const mxfUL *key);
  void setVersion(uint16_t majorVersion, uint16_t minorVersion);
  void setKagSize(uint32_t size);
  void setThisPartition(uint64_t offset);
  void setPreviousPartition(uint64_t offset);
  void setFooterPartition(uint64_t offset);
  void setHeaderByteCount(uint64_t count);
  void setIndexByteCount(uint64_t count);
  void setIndexSID(uint32_t sid);
  void setBodyOffset(uint64_t offset);
  void setBodySID(uint32_t sid);
  void setOperationalPattern(const mxfUL *label);
  void setOperationalPattern(mxfUL label);
  void addEssenceContainer(const mxfUL *essenceContainer);
  void addEssenceContainer(mxfUL essenceContainer);

  const mxfUL *getKey() const;
  uint16_t getMajorVersion() const;
  uint16_t getMinorVersion() const;
  uint32_t getKagSize() const;
  uint64_t getThisPartition() const;
  uint64_t getPreviousPartition() const;
  uint64_t getFooterPartition() const;
  uint64_t getHeaderByteCount() const;
  uint64_t getIndexByteCount() const;
  uint32_t getIndexSID() const;
  uint64_t getBodyOffset() const;
  uint32_t getBodySID() const;
  const mxfUL *getOperationalPattern() const;
  std::vector<mxfUL> getEssenceContainers() const;

  bool isClosed() const;
  bool isComplete() const;
  bool isClosedAndComplete() const;
  bool isHeader() const;
  // Generic stream partitions pass this test too.
  bool isBody() const;
  bool isGenericStream() const;
  bool isFooter() const;

  // The pack at the current position, then fill to the KAG.
  void write(File *file);
  // Nothing with KAG size 0 or when already on the grid.
  void fillToKag(File *file);
  // Fill of at least size bytes ending on the KAG grid; with KAG size 0 exactly size bytes.
  void allocateSpaceToKag(File *file, uint32_t size);

  void markHeaderStart(File *file);
  void markHeaderEnd(File *file);
  void markIndexStart(File *file);
  void markIndexEnd(File *file);

  // The byte counts that writeCounted measures.
  enum CountedBytes { HEADER_METADATA_BYTES, INDEX_TABLE_BYTES };
  // What writeData writes, then the filler's fill (fill to the KAG without a filler), between the
  // start and end marks of the byte count, so that the count takes in the fill.
  void writeCounted(File *file, CountedBytes bytes, FillerWriter *filler, const std::function<void()> &writeData);

 private:
  MXFPartition *_cPartition;
};

}  // namespace klvobj

#endif
