#ifndef KLVOBJ_FILE_H_
#define KLVOBJ_FILE_H_

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "mxf/mxf_file.h"
#include "mxf/mxf_memory_file.h"
#include "mxf/mxf_partition.h"
#include "objects/Partition.h"

namespace klvobj {

// One MXF file with its partitions. Owns the core file and the partitions; KLV-level failures
// throw MXFException.
class File {
 public:
  static File *openNew(std::string filename);
  static File *openRead(std::string filename);
  static File *openModify(std::string filename);

  // Takes ownership of the core file.
  explicit File(MXFFile *cFile);
  // An open memory file is discarded, not flushed.
  ~File();

  File(const File &) = delete;
  File &operator=(const File &) = delete;

  // Installs another core file and hands the previous one, unclosed, to the caller.
  MXFFile *swapCFile(MXFFile *cFile);
  MXFFile *getCFile() const { return _cFile; }

  void setMinLLen(uint8_t llen);
  uint8_t getMinLLen();

  // A new partition initialised from the previous one, owned by the file.
  Partition *createPartition();
  Partition *getPartition(size_t index);
  const std::vector<Partition *> &getPartitions() const { return _partitions; }
  // The packs read (where the file's offsets, the random index pack, a footer or previous
  // partition offset, placed them, or one after another) whose ThisPartition states another
  // offset: where each lies, with the offset it states. The partitions hold where they lie.
  const std::map<uint64_t, uint64_t> &getMovedPartitions() const { return _movedPartitions; }

  // These never throw: false (or null) after logging.
  bool readHeaderPartition();
  bool readPartitions();
  // A partition that the caller owns; the partition list is not changed.
  Partition *readFooterPartition();
  // The pack whose key and length the caller has just read; appended and owned by the file. A pack
  // that states another ThisPartition than where it lies is noted as getMovedPartitions says.
  Partition *readNextPartition(const mxfUL *key, uint8_t llen, uint64_t len);

  void writeRIP();

  // Brings previous and footer offsets of all partitions up to date and rewrites the packs of
  // the range in place (a last index of SIZE_MAX reaches the end).
  void updatePartitions();
  void updatePartitions(size_t first, size_t last);
  // Rewrites the runs of body partitions (generic stream partitions excluded), giving them the
  // key when it is not null.
  void updateBodyPartitions(const mxfUL *key);
  void updateGenericStreamPartitions();

  // Buffers everything from the current position in memory until closeMemoryFile writes it at
  // that position; partition updates meanwhile cover the partitions created since.
  void openMemoryFile(uint32_t chunkSize);
  void setMemoryPartitionIndexes(size_t start, size_t end);
  void closeMemoryFile();

  uint8_t readUInt8();
  uint16_t readUInt16();
  uint32_t readUInt32();
  uint64_t readUInt64();
  int8_t readInt8();
  int16_t readInt16();
  int32_t readInt32();
  int64_t readInt64();
  void readK(mxfUL *key);
  void readL(uint8_t *llen, uint64_t *len);
  void readKL(mxfUL *key, uint8_t *llen, uint64_t *len);
  void readNextNonFillerKL(mxfUL *key, uint8_t *llen, uint64_t *len);
  void readLocalTL(uint16_t *tag, uint16_t *len);
  void readBatchHeader(uint32_t *len, uint32_t *elementLen);
  void skip(uint64_t len);
  void seek(int64_t position, int whence);

  void writeUInt8(uint8_t value);
  void writeUInt16(uint16_t value);
  void writeUInt32(uint32_t value);
  void writeUInt64(uint64_t value);
  void writeInt8(int8_t value);
  void writeInt16(int16_t value);
  void writeInt32(int32_t value);
  void writeInt64(int64_t value);
  void writeUL(const mxfUL *ul);
  void writeKL(const mxfUL *key, uint64_t len);
  void writeFixedL(uint8_t llen, uint64_t len);
  void writeFixedKL(const mxfUL *key, uint8_t llen, uint64_t len);
  void writeBatchHeader(uint32_t len, uint32_t eleLen);
  void writeArrayHeader(uint32_t len, uint32_t eleLen);
  void writeZeros(uint64_t len);
  void fillToPosition(uint64_t position);
  void writeFill(uint32_t size);

  // These pass the core results through and never throw.
  uint32_t read(uint8_t *data, uint32_t count);
  uint32_t write(const uint8_t *data, uint32_t count);
  int64_t tell();
  // Hands what was written on to the disk, so that a reader of the growing file sees it.
  void flush();
  int64_t size();
  bool eof();
  bool isSeekable();

 private:
  void clearPartitions();
  // Seeks to a partition offset counted from the end of the run-in and reads the pack there.
  Partition *readPartitionAt(uint64_t offset);
  // Sets the pack's ThisPartition to where it lies; true, with the value stated noted, when it differs.
  bool placePartition(Partition *partition, uint64_t offset);
  // The two walks of readPartitions, over a list that holds no partition yet: each appends the
  // partitions it reads, and leaves them there when it fails.
  bool readPartitionsInRIP(const MXFRIP *rip, Partition *headerPartition);
  bool readPartitionsBackFromFooter(Partition *headerPartition);
  void getUpdateRange(size_t *start, size_t *end) const;
  void rewritePartitions(size_t first, size_t last);
  void updateRuns(bool (*inRun)(const Partition *partition), const mxfUL *key);

  std::vector<Partition *> _partitions;
  std::map<uint64_t, uint64_t> _movedPartitions;
  MXFFile *_cFile;
  MXFFile *_cOriginalFile;
  MXFMemoryFile *_cMemoryFile;
  size_t _memoryPartitionsStart;
  size_t _memoryPartitionsEnd;
};

}  // namespace klvobj

// A core list over a range of the file's partition packs, for the core calls that take one;
// it does not own the packs.
class PartitionList {
 public:
  // The range runs from first to min(last + 1, count); a last of SIZE_MAX reaches the end.
  PartitionList(const std::vector<klvobj::Partition *> &partitions, size_t first, size_t last);
  ~PartitionList();

  PartitionList(const PartitionList &) = delete;
  PartitionList &operator=(const PartitionList &) = delete;

  MXFFilePartitions *getList() { return &_cPartitions; }

 private:
  MXFFilePartitions _cPartitions;
};

#endif
