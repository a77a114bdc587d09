/*
 * Wraps one core partition pack and writes it, with its fill, to a file. Setters and getters work
 * on the pack in memory, read() builds one from a file, and write() puts it out at the current
 * position. writeCounted() brackets header metadata or index data with marks that measure its byte
 * count. The KAG size in the pack steers the fill, so it has to be set before anything is written.
 */
#include "objects/Partition.h"

#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/MXFException.h"

using namespace klvobj;

Partition::Partition() : _cPartition(0) { KLVOBJ_CHECK(mxf_create_partition(&_cPartition)); }

Partition::Partition(MXFPartition *cPartition) : _cPartition(cPartition) {}

// Offsets, SIDs and byte counts do not come along, so the copy needs its own before it is written.
Partition::Partition(const Partition &partition) : _cPartition(0) {
  KLVOBJ_CHECK(mxf_create_from_partition(partition._cPartition, &_cPartition));
}

// Pointers handed out by getCPartition(), getKey() and getOperationalPattern() point to or into
// this pack and end with it.
Partition::~Partition() { mxf_free_partition(&_cPartition); }

Partition *Partition::read(File *file, const mxfUL *key, uint64_t len) {
  MXFPartition *cPartition;
  // The check has to precede the wrapping: cPartition has no value until the core call has
  // succeeded.
  KLVOBJ_CHECK(mxf_read_partition(file->getCFile(), key, len, &cPartition));
  return new Partition(cPartition);
}

void Partition::setKey(const mxfUL *key) { _cPartition->key = *key; }

void Partition::setVersion(uint16_t majorVersion, uint16_t minorVersion) {
  _cPartition->majorVersion = majorVersion;
  _cPartition->minorVersion = minorVersion;
}

// Takes effect on the next fill at once, whereas the file sees the new value only when the pack is
// written again.
void Partition::setKagSize(uint32_t size) { _cPartition->kagSize = size; }
void Partition::setThisPartition(uint64_t offset) { _cPartition->thisPartition = offset; }
void Partition::setPreviousPartition(uint64_t offset) { _cPartition->previousPartition = offset; }
void Partition::setFooterPartition(uint64_t offset) { _cPartition->footerPartition = offset; }
void Partition::setHeaderByteCount(uint64_t count) { _cPartition->headerByteCount = count; }
void Partition::setIndexByteCount(uint64_t count) { _cPartition->indexByteCount = count; }
void Partition::setIndexSID(uint32_t sid) { _cPartition->indexSID = sid; }
void Partition::setBodyOffset(uint64_t offset) { _cPartition->bodyOffset = offset; }
void Partition::setBodySID(uint32_t sid) { _cPartition->bodySID = sid; }
void Partition::setOperationalPattern(const mxfUL *label) { _cPartition->operationalPattern = *label; }
void Partition::setOperationalPattern(mxfUL label) { _cPartition->operationalPattern = label; }

// Appends to the list and replaces nothing: a Partition copied from another already starts with
// the labels of its source.
void Partition::addEssenceContainer(const mxfUL *essenceContainer) {
  KLVOBJ_CHECK(mxf_append_partition_esscont_label(_cPartition, essenceContainer));
}

void Partition::addEssenceContainer(mxfUL essenceContainer) {
  KLVOBJ_CHECK(mxf_append_partition_esscont_label(_cPartition, &essenceContainer));
}

// Points into the pack, so a later setKey() changes what the caller sees through it.
const mxfUL *Partition::getKey() const { return &_cPartition->key; }
uint16_t Partition::getMajorVersion() const { return _cPartition->majorVersion; }
uint16_t Partition::getMinorVersion() const { return _cPartition->minorVersion; }
uint32_t Partition::getKagSize() const { return _cPartition->kagSize; }
uint64_t Partition::getThisPartition() const { return _cPartition->thisPartition; }
uint64_t Partition::getPreviousPartition() const { return _cPartition->previousPartition; }
uint64_t Partition::getFooterPartition() const { return _cPartition->footerPartition; }
uint64_t Partition::getHeaderByteCount() const { return _cPartition->headerByteCount; }
uint64_t Partition::getIndexByteCount() const { return _cPartition->indexByteCount; }
uint32_t Partition::getIndexSID() const { return _cPartition->indexSID; }
uint64_t Partition::getBodyOffset() const { return _cPartition->bodyOffset; }
uint32_t Partition::getBodySID() const { return _cPartition->bodySID; }
const mxfUL *Partition::getOperationalPattern() const { return &_cPartition->operationalPattern; }

// The labels are copied out, so the result stays valid when the pack changes or goes away.
std::vector<mxfUL> Partition::getEssenceContainers() const {
  std::vector<mxfUL> result;
  result.reserve(mxf_get_list_length(&_cPartition->essenceContainers));
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &_cPartition->essenceContainers);
  while (mxf_next_list_iter_element(&iter)) result.push_back(*(const mxfUL *)mxf_get_iter_element(&iter));
  return result;
}

// This test and those below look at the pack key alone; setKey() is what changes their answers.
bool Partition::isClosed() const { return mxf_partition_is_closed(&_cPartition->key) != 0; }
bool Partition::isComplete() const { return mxf_partition_is_complete(&_cPartition->key) != 0; }
bool Partition::isClosedAndComplete() const { return mxf_partition_is_closed_and_complete(&_cPartition->key) != 0; }
bool Partition::isHeader() const { return mxf_is_header_partition_pack(&_cPartition->key) != 0; }
bool Partition::isBody() const { return mxf_is_body_partition_pack(&_cPartition->key) != 0; }
bool Partition::isGenericStream() const { return mxf_is_generic_stream_partition_pack(&_cPartition->key) != 0; }
bool Partition::isFooter() const { return mxf_is_footer_partition_pack(&_cPartition->key) != 0; }

void Partition::write(File *file) {
  KLVOBJ_CHECK(mxf_write_partition(file->getCFile(), _cPartition));
  fillToKag(file);
}

void Partition::fillToKag(File *file) {
  if (_cPartition->kagSize == 0) return;
  KLVOBJ_CHECK(mxf_fill_to_kag(file->getCFile(), _cPartition));
}

void Partition::allocateSpaceToKag(File *file, uint32_t size) {
  // Without a grid there is nothing to align to, so the plain allocation is used.
  if (_cPartition->kagSize == 0) {
    KLVOBJ_CHECK(mxf_allocate_space(file->getCFile(), size));
    return;
  }
  KLVOBJ_CHECK(mxf_allocate_space_to_kag(file->getCFile(), _cPartition, size));
}

void Partition::markHeaderStart(File *file) { KLVOBJ_CHECK(mxf_mark_header_start(file->getCFile(), _cPartition)); }

void Partition::markHeaderEnd(File *file) { KLVOBJ_CHECK(mxf_mark_header_end(file->getCFile(), _cPartition)); }

void Partition::markIndexStart(File *file) { KLVOBJ_CHECK(mxf_mark_index_start(file->getCFile(), _cPartition)); }

void Partition::markIndexEnd(File *file) { KLVOBJ_CHECK(mxf_mark_index_end(file->getCFile(), _cPartition)); }

// Example: 700 bytes of data starting on a grid of 512 get 324 bytes of fill, and the count
// becomes 1024. Any value of bytes other than HEADER_METADATA_BYTES is counted as index data.
void Partition::writeCounted(File *file, CountedBytes bytes, FillerWriter *filler,
                             const std::function<void()> &writeData) {
  if (bytes == HEADER_METADATA_BYTES)
    markHeaderStart(file);
  else
    markIndexStart(file);
  // Must leave the file positioned at the end of its data, because the fill and the end mark go on
  // from there. If it throws, the end mark is not reached.
  writeData();
  // A filler takes the place of the KAG fill; the two are not combined.
  if (filler)
    filler->write(file);
  else
    fillToKag(file);
  // Comes after the fill, or the fill would be missing from the count.
  if (bytes == HEADER_METADATA_BYTES)
    markHeaderEnd(file);
  else
    markIndexEnd(file);
}
