/*
 * Gives throwing access to a core MXF file and keeps the list of its partitions, which the File
 * owns. Partitions enter the list by being created for writing, or by being read through the
 * random index pack, the footer's chain of previous offsets, or one after another. Offsets in
 * packs count from the end of the run-in, while seek and tell work on real file positions, so the
 * code converts between the two. For writing, output can be diverted to a memory file, and while
 * that is open the update methods rewrite just the partitions assigned to it.
 */
#include "objects/File.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <memory>

#include "mxf/mxf_logging.h"
#include "objects/MXFException.h"

using namespace klvobj;

// Builds a core list over partitions first to last, both included. The list has no free function,
// so clearing it leaves the partitions themselves alive.
PartitionList::PartitionList(const std::vector<Partition *> &partitions, size_t first, size_t last) {
  mxf_initialise_list(&_cPartitions, 0);
  // SIZE_MAX stands for the end of the list and is tested apart, because adding 1 to it would wrap
  // to 0. With 5 partitions, last = 2 gives end = 3, and last = 9 is cut to 5. A first at or past
  // the end gives an empty list.
  size_t end = (last == SIZE_MAX ? partitions.size() : std::min(last + 1, partitions.size()));
  try {
    for (size_t i = first; i < end; i++)
      KLVOBJ_CHECK(mxf_append_partition(&_cPartitions, partitions[i]->getCPartition()));
  } catch (...) {
    // The destructor does not run when the constructor throws, so nodes already appended are
    // released here.
    mxf_clear_list(&_cPartitions);
    throw;
  }
}

PartitionList::~PartitionList() { mxf_clear_list(&_cPartitions); }

File *File::openNew(std::string filename) {
  MXFFile *cFile;
  KLVOBJ_CHECK(mxf_disk_file_open_new(filename.c_str(), &cFile));
  return new File(cFile);
}

File *File::openRead(std::string filename) {
  MXFFile *cFile;
  KLVOBJ_CHECK(mxf_disk_file_open_read(filename.c_str(), &cFile));
  return new File(cFile);
}

File *File::openModify(std::string filename) {
  MXFFile *cFile;
  KLVOBJ_CHECK(mxf_disk_file_open_modify(filename.c_str(), &cFile));
  return new File(cFile);
}

File::File(MXFFile *cFile)
    : _cFile(cFile),
      _cOriginalFile(0),
      _cMemoryFile(0),
      _memoryPartitionsStart(SIZE_MAX),
      _memoryPartitionsEnd(SIZE_MAX) {}

// With a memory file open, _cFile is the buffer and _cOriginalFile the real file, so both are
// closed. Nothing is flushed here: closeMemoryFile must come first for the buffered bytes to reach
// the file.
File::~File() {
  if (_cFile) mxf_file_close(&_cFile);
  if (_cOriginalFile) mxf_file_close(&_cOriginalFile);
  clearPartitions();
}

// Ownership changes hands both ways: the caller now has to close the returned file, and this
// object closes the new one. The partition list stays as it was.
MXFFile *File::swapCFile(MXFFile *cFile) {
  MXFFile *previous = _cFile;
  _cFile = cFile;
  return previous;
}

void File::setMinLLen(uint8_t llen) { mxf_file_set_min_llen(_cFile, llen); }

uint8_t File::getMinLLen() { return mxf_get_min_llen(_cFile); }

Partition *File::createPartition() {
  Partition *partition = new Partition();
  try {
    // Once in the list the partition belongs to the File, so a failing check further down does not
    // leak it.
    _partitions.push_back(partition);
  } catch (...) {
    delete partition;
    throw;
  }
  if (_partitions.size() > 1) {
    // The new partition is already last, so its predecessor sits at size - 2. The predecessor's
    // ThisPartition is copied as it stands now; later changes to it reach this link through the
    // update methods.
    Partition *previousPartition = _partitions[_partitions.size() - 2];
    KLVOBJ_CHECK(mxf_initialise_with_partition(previousPartition->getCPartition(), partition->getCPartition()));
    partition->setPreviousPartition(previousPartition->getThisPartition());
  }
  return partition;
}

Partition *File::getPartition(size_t index) {
  KLVOBJ_CHECK(index < _partitions.size());
  return _partitions[index];
}

// Deletes the partitions, so pointers handed out by createPartition, getPartition or
// readNextPartition are dangling afterwards.
void File::clearPartitions() {
  for (Partition *partition : _partitions) delete partition;
  _partitions.clear();
  _movedPartitions.clear();
}

// Reads the pack at an offset counted from the end of the run-in: with a run-in of 8, offset 1000
// is read at file position 1008. The result is not added to the list and belongs to the caller.
Partition *File::readPartitionAt(uint64_t offset) {
  uint16_t runinLen = mxf_get_runin_len(_cFile);
  // the offset comes from the file: it must fit a signed seek once the run-in is added
  KLVOBJ_CHECK(offset <= (uint64_t)(INT64_MAX - runinLen));
  seek((int64_t)(offset + runinLen), SEEK_SET);

  mxfKey key;
  uint8_t llen;
  uint64_t len;
  readKL(&key, &llen, &len);
  // an offset that lands on anything else would be parsed as a pack of garbage
  KLVOBJ_CHECK(mxf_is_partition_pack(&key));
  std::unique_ptr<Partition> partition(Partition::read(this, &key, len));
  // the offsets that led here place the pack: its own may be wrong, which the essence's reader judges
  if (placePartition(partition.get(), offset)) {
    mxf_log_warn("Updating (in-memory) partition property ThisPartition %" PRIu64 " to actual file position %" PRIu64
                 "\n",
                 _movedPartitions[offset], offset);
  }
  return partition.release();
}

// Makes the pack's ThisPartition agree with where it was found, and keeps the pack's own value in
// _movedPartitions under the real offset. A pack at 2000 that claims 1900 gives
// _movedPartitions[2000] = 1900, ThisPartition 2000 and a result of true.
bool File::placePartition(Partition *partition, uint64_t offset) {
  if (partition->getThisPartition() == offset) return false;
  _movedPartitions[offset] = partition->getThisPartition();
  partition->setThisPartition(offset);
  return true;
}

bool File::readHeaderPartition() {
  // The old list is dropped before anything is read, so a false result leaves the list empty.
  clearPartitions();
  try {
    seek(mxf_get_runin_len(_cFile), SEEK_SET);

    mxfKey key;
    uint8_t llen;
    uint64_t len;
    if (!mxf_read_header_pp_kl(_cFile, &key, &llen, &len)) return false;

    std::unique_ptr<Partition> partition(Partition::read(this, &key, len));
    // Ownership is released after push_back has succeeded; if push_back throws, the unique_ptr
    // still deletes the partition.
    _partitions.push_back(partition.get());
    partition.release();
    return true;
  } catch (const MXFException &) {
    clearPartitions();
    return false;
  }
}

// Reading goes on in the order of the pack, but such a pack gives a partition list out of file
// order or with a partition twice, which later updates would link wrongly.
static void warn_rip_order(const MXFRIP *rip) {
  std::vector<uint64_t> offsets;
  offsets.reserve(mxf_get_list_length((MXFList *)&rip->entries));
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &rip->entries);
  while (mxf_next_list_iter_element(&iter))
    offsets.push_back(((const MXFRIPEntry *)mxf_get_iter_element(&iter))->thisPartition);

  if (std::is_sorted(offsets.begin(), offsets.end()) &&
      std::adjacent_find(offsets.begin(), offsets.end()) == offsets.end())
    return;

  if (!std::is_sorted(offsets.begin(), offsets.end()))
    mxf_log_warn("Random index pack entries are not in file order\n");
  // Sorting this local copy brings equal offsets together, and the pack's own list keeps its
  // order. Offsets 0, 900, 500, 500 become 0, 500, 500, 900 and count as one duplicate.
  std::sort(offsets.begin(), offsets.end());
  size_t numDuplicates = 0;
  for (size_t i = 1; i < offsets.size(); i++) {
    if (offsets[i] == offsets[i - 1]) numDuplicates++;
  }
  if (numDuplicates > 0)
    mxf_log_warn("Random index pack lists %zu partition offset(s) more than once\n", numDuplicates);
}

// The footer offset from the header pack or, when the pack has none, from a search back from
// the end of the file; false when there is no footer.
static bool find_footer_offset(MXFFile *cFile, const Partition *headerPartition, uint64_t *footerOffset) {
  *footerOffset = headerPartition->getFooterPartition();
  // A footer has to lie after the header, so an offset at or before the header's, such as 0 for an
  // unset one, starts the search instead.
  if (*footerOffset > headerPartition->getThisPartition()) return true;

  if (headerPartition->isClosed())
    mxf_log_warn("Header partition is marked Closed but footer partition offset is not set\n");
  // A successful search leaves the file positioned at the footer's pack, so the position less the
  // run-in is the footer offset.
  if (!mxf_find_footer_partition(cFile)) return false;
  mxf_log_warn("File is missing both a RIP and a footer partition offset in the header partition pack\n");
  *footerOffset = (uint64_t)(mxf_file_tell(cFile) - mxf_get_runin_len(cFile));
  return true;
}

// Whether the partition after the header partition in a list read from the random index pack or
// the footer's chain is the one whose pack follows the header's metadata and index (past fill):
// false, with a warning, when another pack lies there, which the list skipped. Anything else there
// (essence in the header partition, bytes that start no KLV) tells nothing.
static bool follows_header(MXFFile *cFile, const Partition *header, uint64_t nextOffset) {
  int64_t runin = mxf_get_runin_len(cFile);
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  if (header->getThisPartition() > (uint64_t)(INT64_MAX - runin) ||
      !mxf_file_seek(cFile, runin + (int64_t)header->getThisPartition(), SEEK_SET) ||
      !mxf_read_kl(cFile, &key, &llen, &len) || !mxf_skip(cFile, len))
    return true;
  // each count runs from the first key after the fill that follows what came before
  for (uint64_t count : {header->getHeaderByteCount(), header->getIndexByteCount()}) {
    if (count == 0) continue;
    if (!mxf_read_next_nonfiller_kl(cFile, &key, &llen, &len)) return true;
    // The KL just read is part of the count, so it is taken off before skipping. With a count of
    // 4096 and a 4-byte length, 16 + 4 = 20 bytes are already consumed and 4076 remain. A count
    // smaller than the KL would make the subtraction wrap.
    uint64_t kl = mxfKey_extlen + llen;
    if (count < kl || !mxf_skip(cFile, count - kl)) return true;
  }
  if (!mxf_read_next_nonfiller_kl(cFile, &key, &llen, &len) || !mxf_is_partition_pack(&key)) return true;
  // The position is now just past the pack's KL, so key, length and run-in are taken off to get
  // its offset: 5140 with a 4-byte length and no run-in gives 5120.
  int64_t pack = mxf_file_tell(cFile) - (int64_t)(mxfKey_extlen + llen) - runin;
  if (pack == (int64_t)nextOffset) return true;
  mxf_log_warn("The partition list read skips the partition pack at offset %" PRId64 " after the header partition\n",
               pack);
  return false;
}

// Fills the list with the header and then the entries in the pack's order. On failure, partitions
// read so far stay in the list for readPartitions to clean up.
bool File::readPartitionsInRIP(const MXFRIP *rip, Partition *headerPartition) {
  try {
    _partitions.push_back(headerPartition);
    warn_rip_order(rip);

    MXFListIterator iter;
    mxf_initialise_list_iter(&iter, &rip->entries);
    while (mxf_next_list_iter_element(&iter)) {
      const MXFRIPEntry *entry = (const MXFRIPEntry *)mxf_get_iter_element(&iter);
      // The header was read beforehand and heads the list, so its own entry, and one placed before
      // it, is skipped.
      if (entry->thisPartition <= headerPartition->getThisPartition()) continue;
      std::unique_ptr<Partition> partition(readPartitionAt(entry->thisPartition));
      _partitions.push_back(partition.get());
      partition.release();
    }
    // With the header alone there is no following partition to compare against.
    if (_partitions.size() < 2) return true;
    // the pack's entries may be out of order
    uint64_t next = UINT64_MAX;
    for (size_t i = 1; i < _partitions.size(); i++) next = std::min(next, _partitions[i]->getThisPartition());
    return follows_header(_cFile, headerPartition, next);
  } catch (const MXFException &) {
    mxf_log_error("Failed to read partitions listed in RIP\n");
    return false;
  }
}

// Collects partitions from the footer towards the header, then reverses them into file order. With
// the footer at 9000 pointing to 5000 and that one to 0, the list grows as 9000, 5000, header and
// ends as header, 5000, 9000. A false result can leave a list without the header in it.
bool File::readPartitionsBackFromFooter(Partition *headerPartition) {
  uint64_t footerOffset;
  if (!find_footer_offset(_cFile, headerPartition, &footerOffset)) return false;

  try {
    // Each step must go strictly backwards from where the last pack was read, whatever
    // offsets the packs claim, so that the walk always ends. A pack whose previous offset does
    // not lie before it breaks the chain: the partitions before it are not known.
    uint64_t offset = footerOffset;
    while (true) {
      std::unique_ptr<Partition> partition(readPartitionAt(offset));
      _partitions.push_back(partition.get());
      Partition *current = partition.release();
      uint64_t previousOffset = current->getPreviousPartition();
      // A previous offset at or before the header's means the chain has arrived. The header is not
      // read again but appended below.
      if (previousOffset <= headerPartition->getThisPartition()) break;
      if (previousOffset >= offset) {
        mxf_log_warn("Partition pack at offset %" PRIu64 " gives the previous partition offset %" PRIu64
                     ", which does not lie before it\n",
                     offset, previousOffset);
        return false;
      }
      offset = previousOffset;
    }
    // Before the reversal the last element is the partition nearest the header, which is the one
    // that should follow it.
    if (!follows_header(_cFile, headerPartition, _partitions.back()->getThisPartition())) return false;
    _partitions.push_back(headerPartition);
    std::reverse(_partitions.begin(), _partitions.end());
    return true;
  } catch (const MXFException &) {
    return false;
  }
}

// Reads the full list and reports whether it is complete. The random index pack is preferred, and
// the footer's chain is used when no pack can be read; a pack that was read but led to a failure
// does not fall back to the chain. When the result is false after the header was read, the list
// holds the header alone.
bool File::readPartitions() {
  Partition *headerPartition = 0;
  if (!_partitions.empty() && _partitions[0]->isHeader()) {
    headerPartition = _partitions[0];
    // The header is taken out first because clearPartitions deletes whatever is still listed.
    _partitions.erase(_partitions.begin());
    clearPartitions();
  } else {
    if (!readHeaderPartition()) return false;
    headerPartition = _partitions[0];
    // Empties the list without deleting, since headerPartition still points to the partition and
    // the readers add it back themselves.
    _partitions.clear();
  }

  bool result;
  MXFRIP rip;
  if (mxf_read_rip(_cFile, &rip)) {
    result = readPartitionsInRIP(&rip, headerPartition);
    mxf_clear_rip(&rip);
  } else {
    mxf_clear_rip(&rip);
    result = readPartitionsBackFromFooter(headerPartition);
  }

  if (!result) {
    for (Partition *partition : _partitions) {
      // The failed reader may or may not have put the header in the list, so it is recognised by
      // pointer and spared, then listed once again below.
      if (partition != headerPartition) delete partition;
    }
    _partitions.clear();
    _partitions.push_back(headerPartition);
  }
  return result;
}

// Returns a new partition that the caller deletes and that is not added to the list, or null on
// failure. The kind of pack found is not tested here.
Partition *File::readFooterPartition() {
  uint64_t footerOffset = 0;
  bool haveOffset = false;

  MXFRIP rip;
  if (mxf_read_rip(_cFile, &rip)) {
    const MXFRIPEntry *lastEntry = (const MXFRIPEntry *)mxf_get_last_list_element(&rip.entries);
    // Seen as signed, the offset must be positive. That rejects 0 as well as values above
    // INT64_MAX, and sends both to the header's footer offset instead.
    if (lastEntry && (int64_t)lastEntry->thisPartition > 0) {
      footerOffset = lastEntry->thisPartition;
      haveOffset = true;
    }
  }
  mxf_clear_rip(&rip);

  if (!haveOffset) {
    // This may read the header partition into the list as a side effect, where it stays.
    if (_partitions.empty() && !readHeaderPartition()) return 0;
    if ((int64_t)_partitions[0]->getFooterPartition() <= 0) return 0;
    footerOffset = _partitions[0]->getFooterPartition();
  }

  try {
    return readPartitionAt(footerOffset);
  } catch (const MXFException &) {
    mxf_log_error("Failed to read the footer partition\n");
    return 0;
  }
}

// The file must stand just past the KL passed in. The returned partition is in the list and owned
// by the File, so the caller must not delete it.
Partition *File::readNextPartition(const mxfUL *key, uint8_t llen, uint64_t len) {
  // Worked out before the pack is read, which moves the position. At 1044 with a 4-byte length and
  // a run-in of 24, the pack starts at 1044 - 20 - 24 = 1000.
  int64_t offset = tell() - (int64_t)(mxfKey_extlen + llen) - mxf_get_runin_len(_cFile);
  KLVOBJ_CHECK(offset >= 0);
  std::unique_ptr<Partition> partition(Partition::read(this, key, len));
  placePartition(partition.get(), (uint64_t)offset);
  _partitions.push_back(partition.get());
  return partition.release();
}

void File::writeRIP() {
  PartitionList partitionList(_partitions, 0, SIZE_MAX);
  KLVOBJ_CHECK(mxf_write_rip(_cFile, partitionList.getList()));
}

// Gives an inclusive range, with SIZE_MAX for the end of the list. While a memory file is open,
// _cFile is that buffer, so the range is limited to the partitions assigned to it.
void File::getUpdateRange(size_t *start, size_t *end) const {
  if (_cMemoryFile) {
    *start = _memoryPartitionsStart;
    *end = _memoryPartitionsEnd;
  } else {
    *start = 0;
    *end = SIZE_MAX;
  }
}

void File::rewritePartitions(size_t first, size_t last) {
  PartitionList partitionList(_partitions, first, last);
  KLVOBJ_CHECK(mxf_rewrite_partitions(_cFile, partitionList.getList()));
}

void File::updatePartitions(size_t first, size_t last) {
  {
    // Links between partitions depend on neighbours outside the range, so the whole list is linked
    // in memory even though just first to last are rewritten in the file.
    PartitionList partitionList(_partitions, 0, SIZE_MAX);
    mxf_update_partitions_in_memory(partitionList.getList());
  }
  rewritePartitions(first, last);
}

void File::updatePartitions() {
  size_t start, end;
  getUpdateRange(&start, &end);
  // Happens when a memory file was opened and no partition has been created since: there is
  // nothing in the buffer to rewrite.
  if (start >= _partitions.size()) return;
  updatePartitions(start, end);
}

// Rewrites the partitions that inRun accepts, one call per unbroken run. For header, body, body,
// generic stream, body, footer and a test for bodies, the runs are 1 to 2 and 4 to 4. A null key
// leaves the keys as they are.
void File::updateRuns(bool (*inRun)(const Partition *partition), const mxfUL *key) {
  size_t start, end;
  getUpdateRange(&start, &end);
  if (_partitions.empty()) return;
  // The empty list was ruled out above, so size - 1 cannot wrap. The cut also turns SIZE_MAX into
  // a real index, which the inclusive loops below need.
  if (end >= _partitions.size()) end = _partitions.size() - 1;
  if (end < start) return;

  // The offsets are linked once for all runs: a run's keys do not change them.
  bool linked = false;
  size_t i = start;
  while (i <= end) {
    if (!inRun(_partitions[i])) {
      i++;
      continue;
    }
    size_t runStart = i;
    while (i <= end && inRun(_partitions[i])) {
      // The key is set before the run is rewritten, so the file receives the pack with its new
      // key.
      if (key) _partitions[i]->setKey(key);
      i++;
    }
    if (!linked) {
      PartitionList partitionList(_partitions, 0, SIZE_MAX);
      mxf_update_partitions_in_memory(partitionList.getList());
      linked = true;
    }
    rewritePartitions(runStart, i - 1);
  }
}

// Generic stream partitions are left out so that a key meant for bodies is not put on them.
static bool is_body_only(const Partition *partition) { return partition->isBody() && !partition->isGenericStream(); }

static bool is_generic_stream(const Partition *partition) { return partition->isGenericStream(); }

void File::updateBodyPartitions(const mxfUL *key) { updateRuns(is_body_only, key); }

void File::updateGenericStreamPartitions() { updateRuns(is_generic_stream, 0); }

void File::openMemoryFile(uint32_t chunkSize) {
  // One memory file at a time: a second would overwrite _cOriginalFile and lose the real file.
  KLVOBJ_CHECK(!_cMemoryFile);

  MXFMemoryFile *memFile;
  // The buffer starts at the real file's current position, so offsets taken while writing into it
  // match where the bytes will land after the flush.
  KLVOBJ_CHECK(mxf_mem_file_open_new(chunkSize, mxf_file_tell(_cFile), &memFile));
  MXFFile *memCFile = mxf_mem_file_get_file(memFile);
  mxf_file_set_min_llen(memCFile, mxf_get_min_llen(_cFile));
  // partition offsets written into the buffer count from the end of the same run-in
  mxf_set_runin_len(memCFile, mxf_get_runin_len(_cFile));

  _cOriginalFile = _cFile;
  _cFile = memCFile;
  _cMemoryFile = memFile;
  // Partitions already listed lie in the real file, so the range begins with the next one created.
  _memoryPartitionsStart = _partitions.size();
  _memoryPartitionsEnd = SIZE_MAX;
}

// Sets the range used by the update methods while a memory file is open; both indexes are
// included.
void File::setMemoryPartitionIndexes(size_t start, size_t end) {
  _memoryPartitionsStart = start;
  _memoryPartitionsEnd = end;
}

void File::closeMemoryFile() {
  if (!_cMemoryFile) return;

  // The flush must come before the close, which discards the buffer.
  KLVOBJ_CHECK(mxf_mem_file_flush_to_file(_cMemoryFile, _cOriginalFile));
  // The minimum length size may have been changed while buffering, so it is carried back to the
  // real file.
  mxf_file_set_min_llen(_cOriginalFile, mxf_get_min_llen(_cFile));
  // Closing _cFile here closes the memory file itself, so _cMemoryFile is cleared below along with
  // it.
  mxf_file_close(&_cFile);

  _cFile = _cOriginalFile;
  _cOriginalFile = 0;
  _cMemoryFile = 0;
  _memoryPartitionsStart = SIZE_MAX;
  _memoryPartitionsEnd = SIZE_MAX;
}

// Big-endian integers: one reader and one writer per type.
#define KLVOBJ_FILE_INTEGER(Name, Type, core)      \
  Type File::read##Name() {                        \
    Type value;                                    \
    KLVOBJ_CHECK(mxf_read_##core(_cFile, &value)); \
    return value;                                  \
  }                                                \
  void File::write##Name(Type value) { KLVOBJ_CHECK(mxf_write_##core(_cFile, value)); }

// Each line defines a pair, here readUInt8 and writeUInt8, which throw when the value cannot be
// read or written in full.
KLVOBJ_FILE_INTEGER(UInt8, uint8_t, uint8)
KLVOBJ_FILE_INTEGER(UInt16, uint16_t, uint16)
KLVOBJ_FILE_INTEGER(UInt32, uint32_t, uint32)
KLVOBJ_FILE_INTEGER(UInt64, uint64_t, uint64)
KLVOBJ_FILE_INTEGER(Int8, int8_t, int8)
KLVOBJ_FILE_INTEGER(Int16, int16_t, int16)
KLVOBJ_FILE_INTEGER(Int32, int32_t, int32)
KLVOBJ_FILE_INTEGER(Int64, int64_t, int64)

void File::readK(mxfUL *key) { KLVOBJ_CHECK(mxf_read_k(_cFile, key)); }

void File::readL(uint8_t *llen, uint64_t *len) { KLVOBJ_CHECK(mxf_read_l(_cFile, llen, len)); }

void File::readKL(mxfUL *key, uint8_t *llen, uint64_t *len) { KLVOBJ_CHECK(mxf_read_kl(_cFile, key, llen, len)); }

void File::readNextNonFillerKL(mxfUL *key, uint8_t *llen, uint64_t *len) {
  KLVOBJ_CHECK(mxf_read_next_nonfiller_kl(_cFile, key, llen, len));
}

void File::readLocalTL(uint16_t *tag, uint16_t *len) { KLVOBJ_CHECK(mxf_read_local_tl(_cFile, tag, len)); }

void File::readBatchHeader(uint32_t *len, uint32_t *elementLen) {
  KLVOBJ_CHECK(mxf_read_batch_header(_cFile, len, elementLen));
}

void File::skip(uint64_t len) { KLVOBJ_CHECK(mxf_skip(_cFile, len)); }

// The position is a real file position with the run-in included, unlike the offsets held in
// partition packs.
void File::seek(int64_t position, int whence) { KLVOBJ_CHECK(mxf_file_seek(_cFile, position, whence)); }

void File::writeUL(const mxfUL *ul) { KLVOBJ_CHECK(mxf_write_ul(_cFile, ul)); }

void File::writeKL(const mxfUL *key, uint64_t len) { KLVOBJ_CHECK(mxf_write_kl(_cFile, key, len)); }

// The length takes exactly llen bytes whatever its value, so it can later be overwritten in place
// with another one.
void File::writeFixedL(uint8_t llen, uint64_t len) { KLVOBJ_CHECK(mxf_write_fixed_l(_cFile, llen, len)); }

void File::writeFixedKL(const mxfUL *key, uint8_t llen, uint64_t len) {
  KLVOBJ_CHECK(mxf_write_fixed_kl(_cFile, key, llen, len));
}

void File::writeBatchHeader(uint32_t len, uint32_t eleLen) {
  KLVOBJ_CHECK(mxf_write_batch_header(_cFile, len, eleLen));
}

void File::writeArrayHeader(uint32_t len, uint32_t eleLen) {
  KLVOBJ_CHECK(mxf_write_array_header(_cFile, len, eleLen));
}

void File::writeZeros(uint64_t len) { KLVOBJ_CHECK(mxf_write_zeros(_cFile, len)); }

void File::fillToPosition(uint64_t position) { KLVOBJ_CHECK(mxf_fill_to_position(_cFile, position)); }

void File::writeFill(uint32_t size) { KLVOBJ_CHECK(mxf_write_fill(_cFile, size)); }

// Returns the number of bytes read and does not throw on a short read, so callers have to compare
// it with count. The raw write below behaves the same way.
uint32_t File::read(uint8_t *data, uint32_t count) { return mxf_file_read(_cFile, data, count); }

uint32_t File::write(const uint8_t *data, uint32_t count) { return mxf_file_write(_cFile, data, count); }

int64_t File::tell() { return mxf_file_tell(_cFile); }

void File::flush() { KLVOBJ_CHECK(mxf_file_flush(_cFile)); }

int64_t File::size() { return mxf_file_size(_cFile); }

bool File::eof() { return mxf_file_eof(_cFile) == 1; }

bool File::isSeekable() { return mxf_file_is_seekable(_cFile) == 1; }
