/*
 * Maps the edit unit positions of an MXF essence stream to byte offsets and sizes. Segments are
 * read from the file and merged by AddSegment, made by UpdateIndex while content packages are
 * walked, or stand for one constant edit unit size. The helper owns them and keeps them in
 * position order without overlap. GetEditUnit searches that list from the segment that answered
 * last. SetEditRate and SetConstantEditUnitSize must come before the first segment is held, and an
 * unknown duration is 0 until the essence data size gives one.
 */
#include "src/mxf_reader/IndexTableHelper.h"

#include <algorithm>
#include <cinttypes>
#include <memory>
#include <utility>

#include "mxf/mxf_avid_index.h"
#include "mxf/mxf_file.h"
#include "mxf/mxf_partition.h"
#include "mxf/mxf_utils.h"
#include "objects/File.h"
#include "objects/Partition.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_reader/EssenceStreamInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"

using namespace kiv;

namespace {

// Segments made while walking the content packages grow by this many entries at a time.
const uint32_t SEQUENTIAL_SEGMENT_ENTRIES = 1500;

// A file segment's array may announce more entries than arrive when the file is cut short; the
// rest is added as the entries are read.
const uint32_t MAX_INITIAL_RESERVE = 65536;

}  // namespace

IndexTableHelperSegment::IndexTableHelperSegment()
    : mHaveIndexEntries(false),
      mAllocIndexEntries(0),
      mNumIndexEntries(0),
      mIndexEntriesOffset(0),
      mHaveEssenceEndOffset(false),
      mEssenceEndOffset(0),
      mHavePairedIndexEntries(false),
      mEssenceStartOffset(0),
      mIsFileSegment(false) {}

IndexTableHelperSegment::~IndexTableHelperSegment() {}

// Parses the segment at the file position, just after its key and length. The core calls
// add_frame_offset_index_entry for each entry, so the entry array fills during the read. Throws
// when the segment runs past the file end or an entry is refused.
void IndexTableHelperSegment::ReadIndexTableSegment(klvobj::File *file, uint64_t segment_len) {
  mIsFileSegment = true;

  // The entry count is bounded by the segment's bytes, so the segment must lie inside the file.
  // a pipe has no size to check against
  int64_t file_size = file->isSeekable() ? file->size() : -1;
  if (file_size >= 0) {
    int64_t position = file->tell();
    if (position < 0 || position > file_size || segment_len > (uint64_t)(file_size - position)) {
      KIV_THROW("Index table segment of %" PRIu64 " bytes at file position 0x%" PRIx64 " runs past the end of the file",
                segment_len, (uint64_t)position);
    }
  }

  // Entries are appended during the read, so whatever an earlier read left must go first, and the
  // next entry then sets the capacity anew.
  mIndexEntries.clear();
  mHaveIndexEntries = false;
  mAllocIndexEntries = 0;
  mNumIndexEntries = 0;
  mIndexEntriesOffset = 0;

  MXFIndexTableSegment *c_segment = nullptr;
  // An old text left here would be thrown in place of the real cause if this read failed for
  // another reason.
  mEntryError.clear();
  if (!mxf_avid_read_index_table_segment_2(file->getCFile(), segment_len, mxf_default_add_delta_entry, 0,
                                           add_frame_offset_index_entry, this, &c_segment)) {
    if (!mEntryError.empty()) throw KIVException(mEntryError);
    // A fixed text that callers match; the read goes to a new core segment that replaces ours.
    KIV_THROW("'%s' check failed",
              "mxf_avid_read_index_table_segment_2(file->getCFile(), segment_len, mxf_default_add_delta_entry, 0, "
              "add_frame_offset_index_entry, this, &_cSegment)");
  }
  // After the swap c_segment holds the former contents of this object's core segment, so freeing
  // it releases those and leaves the newly read ones here.
  std::swap(*getCIndexTableSegment(), *c_segment);
  mxf_free_index_table_segment(&c_segment);
}

// Called back by the core for each index entry, with the segment being read passed through data.
// Returns 1 to go on and 0 to make the core's read fail.
int IndexTableHelperSegment::add_frame_offset_index_entry(void *data, uint32_t num_entries, MXFIndexTableSegment *,
                                                          int8_t temporal_offset, int8_t key_frame_offset,
                                                          uint8_t flags, uint64_t stream_offset, uint32_t *,
                                                          mxfRational *) {
  IndexTableHelperSegment *segment = static_cast<IndexTableHelperSegment *>(data);
  // An exception must not pass through the core's reader, which then could not free its segment:
  // the refusal goes back as a failed entry and is thrown once the core has cleaned up.
  try {
    // Offsets are kept as signed 64-bit values, so a larger one would turn negative.
    KIV_CHECK(stream_offset <= INT64_MAX);
    segment->AppendIndexEntry(num_entries, temporal_offset, key_frame_offset, flags, (int64_t)stream_offset);
  } catch (const KIVException &ex) {
    segment->mEntryError = ex.what();
    return 0;
  }
  return 1;
}

// Validates a segment and brings it to the form the lookups rely on: normalised rate, duration in
// edit units, paired entries recognised and the end offset taken from a spare entry. An expected
// rate with numerator 0 means no rate is known yet. It throws on a bad segment, which AddSegment
// turns into a warning.
void IndexTableHelperSegment::ProcessIndexTableSegment(mxfRational expected_edit_rate) {
  // the stored value is named: normalising would show a rate with a zero term as 0/1
  mxfRational file_rate = getIndexEditRate();
  if (file_rate.numerator <= 0 || file_rate.denominator <= 0) {
    KIV_THROW("The index table segment of IndexSID %u starting at edit unit %" PRId64
              " has the IndexEditRate %d/%d, which is no rate",
              getIndexSID(), getIndexStartPosition(), file_rate.numerator, file_rate.denominator);
  }
  // The comparison below is field by field, so equal rates written with different terms must first
  // be brought to one form.
  mxfRational edit_rate = normalize_rate(file_rate);
  setIndexEditRate(edit_rate);
  if (expected_edit_rate.numerator != 0 && !mxf_equals_rational_fields(&edit_rate, &expected_edit_rate)) {
    KIV_THROW("Index table segment edit rate %d/%d differs from expected edit rate %d/%d", edit_rate.numerator,
              edit_rate.denominator, expected_edit_rate.numerator, expected_edit_rate.denominator);
  }

  if (getIndexDuration() < 0) {
    log_warn("Index duration %" PRId64 " is invalid. Assuming index duration 0 instead.\n", getIndexDuration());
    setIndexDuration(0);
  }

  // positions and byte products of a segment from the file must stay within 64 bits
  KIV_CHECK(getIndexStartPosition() >= 0 && getIndexDuration() <= INT64_MAX - getIndexStartPosition());
  // A constant size segment needs no entries, since offsets are multiplied out. Its duration may
  // be 0, which GetEditUnit takes as open-ended.
  if (getEditUnitByteCount() > 0) {
    // Dividing the limit instead of multiplying the end position keeps the check itself from
    // overflowing.
    KIV_CHECK(getIndexStartPosition() + getIndexDuration() <= INT64_MAX / getEditUnitByteCount());
    if (mNumIndexEntries > 0)
      KIV_THROW("VBE index table with non-zero edit unit byte count or CBE index table with index entries is invalid");
    return;
  }

  int64_t duration = getIndexDuration();
  int64_t num_entries = mNumIndexEntries;
  // Without a duration and without entries the segment locates nothing, and AddSegment then drops
  // it without an error.
  if (duration == 0) {
    if (num_entries > 0) KIV_THROW("VBE index table segment with index entries but unknown duration is invalid");
    return;
  }
  if (duration > num_entries) {
    if (num_entries > 0) KIV_THROW("VBE index table is missing index entries");
    KIV_THROW("CBE index table edit unit byte count is invalid or VBE index table is missing index entries");
  }
  if (num_entries < 2 || num_entries <= duration) return;

  // Two leading entries with the same stream offset mark an index that holds two entries per edit
  // unit.
  if (LiveEntry(0).stream_offset == LiveEntry(1).stream_offset) {
    SetHavePairedIndexEntries();
    // A duration that counts entries rather than edit units is halved.
    if (2 * duration > num_entries) {
      // For example, duration 20 with 21 entries becomes 10 edit units of two entries each, and
      // entry 20 is left over as the end offset. An odd duration could not be split into pairs.
      if ((duration & 1) || (duration != num_entries && duration != num_entries - 1)) {
        KIV_THROW("VBE index table duration %" PRId64 " does not match index entry count %" PRId64, duration,
                  num_entries);
      }
      duration /= 2;
      setIndexDuration(duration);
    }
    // An entry beyond those of the last edit unit tells where the essence ends, so the last edit
    // unit's size needs no essence data size.
    if (2 * duration < num_entries) {
      mHaveEssenceEndOffset = true;
      mEssenceEndOffset = LiveEntry(2 * duration).stream_offset;
    }
  } else {
    mHaveEssenceEndOffset = true;
    // With duration 10 and 11 entries, entry 10 is the end of edit unit 9.
    mEssenceEndOffset = LiveEntry(duration).stream_offset;
  }
}

// Returns 0 when found, -2 when the position lies before this segment and -1 when it lies after it
// or has no entry. The helper picks its search direction from the two failure codes, so they must
// stay distinct. The outputs are set only on 0.
int IndexTableHelperSegment::GetEditUnit(int64_t position, int8_t *temporal_offset, int8_t *key_frame_offset,
                                         uint8_t *flags, int64_t *stream_offset) const {
  int64_t start = getIndexStartPosition();
  int64_t duration = getIndexDuration();
  if (position < start) return -2;
  // Duration 0 skips this test, so an open-ended constant size segment answers for any position
  // from its start.
  if (duration > 0 && position - start >= duration) return -1;

  int64_t index = position - start;
  if (getEditUnitByteCount() == 0) {
    // With paired entries, the edit unit 3 after the start is found at entry 6, the first of its
    // pair.
    if (mHavePairedIndexEntries) index *= 2;
    if (index >= mNumIndexEntries) return -1;
    const Entry &entry = LiveEntry(index);
    // Each of the paired entries counts the offsets in entries, not edit units.
    *temporal_offset = mHavePairedIndexEntries ? (int8_t)(entry.temporal_offset / 2) : entry.temporal_offset;
    *key_frame_offset = mHavePairedIndexEntries ? (int8_t)(entry.key_frame_offset / 2) : entry.key_frame_offset;
    *flags = entry.flags;
    *stream_offset = entry.stream_offset;
  } else {
    *temporal_offset = 0;
    *key_frame_offset = 0;
    *flags = 0x80;
    *stream_offset = mEssenceStartOffset + index * (int64_t)getEditUnitByteCount();
  }
  return 0;
}

// Entries dropped from the front still occupy the array, so they count against the capacity: with
// room for 1500, 100 dropped and 1400 live the segment is full.
bool IndexTableHelperSegment::CanAppendIndexEntry() const {
  return (uint64_t)mIndexEntriesOffset + mNumIndexEntries < mAllocIndexEntries;
}

// The first call fixes the capacity from num_entries, which must not be 0. Later calls ignore that
// argument, and an entry beyond the capacity throws.
void IndexTableHelperSegment::AppendIndexEntry(uint32_t num_entries, int8_t temporal_offset, int8_t key_frame_offset,
                                               uint8_t flags, int64_t stream_offset) {
  if (!mHaveIndexEntries) {
    KIV_CHECK(num_entries > 0);
    mIndexEntries.reserve(std::min(num_entries, MAX_INITIAL_RESERVE));
    mAllocIndexEntries = num_entries;
    mHaveIndexEntries = true;
  }
  KIV_CHECK(CanAppendIndexEntry());
  mIndexEntries.push_back(Entry{stream_offset, temporal_offset, key_frame_offset, flags});
  mNumIndexEntries++;
}

// Places a constant size segment after the ones before it. Segments with entries hold their stream
// offsets themselves, hence the assertion.
void IndexTableHelperSegment::SetEssenceStartOffset(int64_t offset) {
  KIV_ASSERT(mNumIndexEntries == 0);
  mEssenceStartOffset = offset;
}

// For constant size segments of known duration only: a start offset of 1000 and 25 edit units of
// 100 bytes give 3500.
int64_t IndexTableHelperSegment::GetEssenceEndOffset() const {
  KIV_ASSERT(mNumIndexEntries == 0 && getIndexDuration() > 0);
  return mEssenceStartOffset + (int64_t)getEditUnitByteCount() * getIndexDuration();
}

// Drops edit units from the front by moving the live window over the entries, without erasing any.
// The end of the segment stays put, so a known essence end offset remains valid. At least one edit
// unit must be left.
void IndexTableHelperSegment::UpdateStartPosition(int64_t position) {
  KIV_ASSERT(mNumIndexEntries > 0);
  KIV_ASSERT(position >= getIndexStartPosition());
  KIV_ASSERT(position - getIndexStartPosition() < getIndexDuration());

  // Moving a start from 100 to 120 in a segment of 50 edit units drops 20 of them, or 40 entries
  // when paired, and leaves a duration of 30.
  int64_t dropped = position - getIndexStartPosition();
  int64_t dropped_entries = mHavePairedIndexEntries ? 2 * dropped : dropped;
  KIV_ASSERT(dropped_entries <= mNumIndexEntries);
  setIndexDuration(getIndexDuration() - dropped);
  mNumIndexEntries -= (uint32_t)dropped_entries;
  mIndexEntriesOffset += (uint32_t)dropped_entries;
  setIndexStartPosition(position);
}

// Cuts edit units from the end and keeps the first ones. A duration of 0 is not allowed, since it
// would mean an unknown duration.
void IndexTableHelperSegment::UpdateDuration(int64_t duration) {
  KIV_ASSERT(mNumIndexEntries > 0);
  KIV_ASSERT(duration > 0 && duration <= getIndexDuration());

  int64_t kept_entries = mHavePairedIndexEntries ? 2 * duration : duration;
  if (kept_entries < mNumIndexEntries) {
    mNumIndexEntries = (uint32_t)kept_entries;
    // AppendIndexEntry pushes at the back of the array, so the array must end where the live
    // entries end or a later entry would land at the wrong index.
    mIndexEntries.resize((size_t)mIndexEntriesOffset + mNumIndexEntries);
  }
  // the entry after the new end no longer ends this segment
  mHaveEssenceEndOffset = false;
  setIndexDuration(duration);
}

// Copies the entries of the first duration edit units from the live window of another segment, so
// entries dropped from its front are left behind. This segment must not have received entries yet.
void IndexTableHelperSegment::CopyIndexEntries(const IndexTableHelperSegment *from_segment, uint32_t duration) {
  KIV_ASSERT(!mHaveIndexEntries);
  KIV_ASSERT(from_segment->mHaveIndexEntries);

  uint64_t count = from_segment->mHavePairedIndexEntries ? 2 * (uint64_t)duration : duration;
  KIV_ASSERT(count <= from_segment->mNumIndexEntries);
  auto first = from_segment->mIndexEntries.begin() + from_segment->mIndexEntriesOffset;
  mIndexEntries.assign(first, first + (ptrdiff_t)count);
  // The capacity equals the count, so the copy is full and a walk starts a new segment instead of
  // extending it.
  mAllocIndexEntries = (uint32_t)count;
  mNumIndexEntries = (uint32_t)count;
  mIndexEntriesOffset = 0;
  mHaveIndexEntries = true;
  mHavePairedIndexEntries = from_segment->mHavePairedIndexEntries;
}

IndexTableHelper::IndexTableHelper(const EssenceStreamInfo *stream)
    : mStream(stream),
      mFile(stream ? stream->file : nullptr),
      mIsComplete(false),
      mCurrentSegment(0),
      mEditUnitSize(0),
      mEssenceDataSize(0),
      mEditRate({0, 1}),
      mDuration(0) {}

IndexTableHelper::~IndexTableHelper() {
  for (IndexTableHelperSegment *segment : mSegments) delete segment;
}

// Visits each partition that carries the stream's IndexSID, skips to its first index table segment
// and reads segments until the index bytes are used up. It moves the file position and does not
// restore it.
void IndexTableHelper::ExtractIndexTable() {
  uint32_t index_sid = mStream->index_sid;
  const std::vector<klvobj::Partition *> &partitions = mFile->getPartitions();
  uint64_t runin_len = mxf_get_runin_len(mFile->getCFile());
  int64_t file_size = mFile->size();
  mxfKey key;
  uint8_t llen;
  uint64_t len;

  for (size_t i = 0; i < partitions.size(); i++) {
    klvobj::Partition *partition = partitions[i];
    if (partition->getIndexSID() != index_sid) continue;

    // Partition pack offsets do not include the run-in that may precede the header partition, so
    // its length is added.
    mFile->seek((int64_t)(runin_len + partition->getThisPartition()), SEEK_SET);
    mFile->readKL(&key, &llen, &len);
    mFile->skip(len);

    mFile->readNextNonFillerKL(&key, &llen, &len);
    while (!mxf_is_index_table_segment(&key) && !mxf_is_partition_pack(&key)) {
      if (mxf_is_primer_pack(&key)) {
        // The key and length are read already: with a header byte count of 10000 and a 4-byte
        // length, 16 + 4 bytes are behind the file position and 9980 remain to skip. A count too
        // small to hold the primer pack is ignored and only the pack is skipped.
        uint64_t header_byte_count = partition->getHeaderByteCount();
        // the header byte count starts at the primer pack's key
        if (header_byte_count > mxfKey_extlen + llen + len)
          mFile->skip(header_byte_count - mxfKey_extlen - llen);
        else
          mFile->skip(len);
      } else {
        mFile->skip(len);
      }
      mFile->readNextNonFillerKL(&key, &llen, &len);
    }
    // Reaching the next partition pack means this partition had no index segment to read, which is
    // reported but not fatal.
    if (mxf_is_partition_pack(&key)) {
      log_warn("Failed to find an index table segment in partition with IndexSID = %u\n", index_sid);
      continue;
    }

    uint64_t index_byte_count = partition->getIndexByteCount();
    bool is_last = (i + 1 == partitions.size());
    // Starts with the key and length of the first segment, which the search above has consumed;
    // filler skipped before it is not counted.
    uint64_t count = mxfKey_extlen + llen;
    while (true) {
      if (mxf_is_index_table_segment(&key)) {
        ReadIndexTableSegment(len);
        count += len;
      } else if (mxf_is_filler(&key)) {
        mFile->skip(len);
        count += len;
      } else {
        // This KLV is not part of the index, so its key and length, added when it was read, are
        // taken back out.
        count -= mxfKey_extlen + llen;
        break;
      }
      // Stops once the count reaches the announced size. The test for 0 comes first because
      // subtracting 1 from an unsigned 0 would wrap.
      if (index_byte_count > 0 && count > index_byte_count - 1) break;
      // With no announced size, the segments of the last partition may run up to the end of the
      // file, where reading another key would fail. In earlier partitions the next partition pack
      // ends the loop.
      if (index_byte_count == 0 && is_last && file_size >= 0 && mFile->tell() >= file_size) break;
      mFile->readKL(&key, &llen, &len);
      count += mxfKey_extlen + llen;
    }
    if (index_byte_count != 0 && index_byte_count != count) {
      log_warn("Index byte count %" PRIu64 " does not equal value in partition pack %" PRIu64 "\n", count,
               index_byte_count);
    }
  }

  // Without any usable segment the index stays incomplete, even if partitions announced one.
  mIsComplete = !mSegments.empty();
}

// Returns the position after the segment's last edit unit, or -1 when the segment was ignored as
// invalid. Errors while reading the bytes are thrown, not ignored.
int64_t IndexTableHelper::ReadIndexTableSegment(uint64_t segment_len) {
  std::unique_ptr<IndexTableHelperSegment> segment(new IndexTableHelperSegment());
  segment->ReadIndexTableSegment(mFile, segment_len);
  return AddSegment(segment.release());
}

// Takes ownership of the segment in every case, including when it throws. Only a segment invalid
// in itself is ignored; one that contradicts the descriptor, the walked packages or the segments
// already held throws.
int64_t IndexTableHelper::AddSegment(IndexTableHelperSegment *new_segment) {
  std::unique_ptr<IndexTableHelperSegment> segment(new_segment);
  try {
    segment->ProcessIndexTableSegment(mEditRate);
  } catch (const KIVException &) {
    log_warn("Ignoring index table segment that is invalid or could not be processed\n");
    return -1;
  }
  CheckDescriptorEditUnitSize(segment.get());

  // Computed now because the insert functions take the segment over and may delete it.
  int64_t end = segment->getIndexStartPosition() + segment->getIndexDuration();
  if (segment->getEditUnitByteCount() > 0) {
    InsertCBEIndexSegment(segment.release());
  } else if (segment->getIndexDuration() > 0) {
    CheckWalkedEditUnits(segment.get());
    InsertVBEIndexSegment(segment.release());
  }
  // The first segment held sets the edit rate that later ones must match.
  if (mSegments.size() == 1) mEditRate = mSegments[0]->getIndexEditRate();
  return end;
}

// Appends a constant size segment, which must continue exactly where the last one ends. Repeats of
// a range already covered are dropped silently, and each return or throw before the append deletes
// the segment.
void IndexTableHelper::InsertCBEIndexSegment(IndexTableHelperSegment *new_segment) {
  std::unique_ptr<IndexTableHelperSegment> segment(new_segment);

  // The entries a walk made for the packages it found give way to a constant edit unit size from
  // the start that places them alike.
  if (!mSegments.empty() && segment->getIndexStartPosition() == 0 &&
      std::all_of(mSegments.begin(), mSegments.end(),
                  [](const IndexTableHelperSegment *known) { return known->IsWalked(); })) {
    if (segment->getIndexDuration() > 0) CheckWalkedEditUnits(segment.get());
    // The duration and edit unit size are cleared along with the segments, so the new one is taken
    // as the first below.
    for (IndexTableHelperSegment *walked : mSegments) delete walked;
    mSegments.clear();
    mCurrentSegment = 0;
    mEditUnitSize = 0;
    mDuration = 0;
  }

  // A single variable size segment from the file may be replaced. If it covers 250 edit units, a
  // constant size segment of 200 is dropped, while one of 250 or of unknown duration takes its
  // place.
  if (!mSegments.empty() && !mSegments.back()->HaveConstantEditUnitSize()) {
    IndexTableHelperSegment *last = mSegments.back();
    if (mSegments.size() != 1 || !last->IsFileSegment()) KIV_THROW("Can't mix VBE and CBE index table segments");
    // a file may carry a CBE segment in addition to a VBE one; the CBE one covering it wins
    if (segment->getIndexDuration() > 0 && segment->getIndexDuration() < last->getIndexDuration()) return;
    delete last;
    mSegments.clear();
    mCurrentSegment = 0;
    mEditUnitSize = 0;
    mDuration = 0;
  }

  if (!mSegments.empty()) {
    IndexTableHelperSegment *last = mSegments.back();
    int64_t last_end = last->getIndexStartPosition() + last->getIndexDuration();
    // An open-ended last segment already covers everything after its start, and a start before the
    // last end is a repeat. If the last segment ends at position 100, the next has to start at
    // 100: 50 is ignored and 120 throws.
    if (last->getIndexDuration() == 0 || segment->getIndexStartPosition() < last_end) return;
    segment->SetEssenceStartOffset(last->GetEssenceEndOffset());
    if (segment->getIndexStartPosition() != last_end) KIV_THROW("Sparse index table is not supported");
  } else if (segment->getIndexStartPosition() != 0) {
    KIV_THROW("Sparse index table is not supported");
  }

  mSegments.push_back(segment.release());
  if (mSegments.size() == 1) {
    mEditUnitSize = mSegments[0]->getEditUnitByteCount();
    mDuration = mSegments[0]->getIndexDuration();
  } else {
    // Once sizes differ between segments there is no common size, and 0 makes GetEditUnit work out
    // sizes from neighbouring offsets.
    if (mSegments.back()->getEditUnitByteCount() != mEditUnitSize) mEditUnitSize = 0;
    mDuration += mSegments.back()->getIndexDuration();
  }
}

// Merges a segment with entries into the ordered list, the new one winning wherever it overlaps.
// Putting positions 40 to 60 into a held 0 to 100 gives 0 to 40, the new segment, and 60 to 100.
// The sum adds up the durations kept before the new segment and serves to detect a gap.
void IndexTableHelper::InsertVBEIndexSegment(IndexTableHelperSegment *new_segment) {
  std::unique_ptr<IndexTableHelperSegment> segment(new_segment);
  if (mEditUnitSize != 0 || (!mSegments.empty() && mSegments.back()->HaveConstantEditUnitSize()))
    KIV_THROW("Can't mix VBE and CBE index table segments");

  int64_t start = segment->getIndexStartPosition();
  int64_t end = start + segment->getIndexDuration();
  int64_t sum = 0;
  size_t i = 0;
  while (i < mSegments.size()) {
    IndexTableHelperSegment *g = mSegments[i];
    int64_t g_start = g->getIndexStartPosition();
    int64_t g_end = g_start + g->getIndexDuration();
    if (start < g_end && g_start < end) {
      // Fully covered by the new segment, so it goes. The index is not advanced because the next
      // segment has moved into this place.
      if (g_start >= start && g_end <= end) {
        delete g;
        mSegments.erase(mSegments.begin() + (ptrdiff_t)i);
        continue;
      }
      // The new segment lies strictly inside this one. A copy of the part before it is inserted,
      // and this one is cut to begin at the new start; the next round then takes the branch that
      // trims its front and inserts the new segment.
      if (g_start < start && g_end > end) {
        std::unique_ptr<IndexTableHelperSegment> head(CreateStartSegment(g, (uint32_t)(start - g_start)));
        // The insertion can throw, so the smart pointer gives up ownership only after the list
        // holds the pointer.
        mSegments.insert(mSegments.begin() + (ptrdiff_t)i, head.get());
        head.release();
        sum += mSegments[i]->getIndexDuration();
        i++;
        g->UpdateStartPosition(start);
        continue;
      }
      // This one reaches past the new end, or it would have been removed above, so only its front
      // is cut and the new segment goes before it.
      if (g_start >= start) {
        g->UpdateStartPosition(end);
        mSegments.insert(mSegments.begin() + (ptrdiff_t)i, segment.get());
        segment.release();
        break;
      }
      // This one starts earlier and ends inside the new segment, so its tail is cut and the search
      // goes on with the next.
      g->UpdateDuration(start - g_start);
      sum += g->getIndexDuration();
      i++;
      continue;
    }
    if (g_start >= end) {
      mSegments.insert(mSegments.begin() + (ptrdiff_t)i, segment.get());
      segment.release();
      break;
    }
    sum += g->getIndexDuration();
    i++;
  }

  // removals and insertions move the segment indexes
  mCurrentSegment = 0;
  // The new segment was placed in the middle of the list. Trims and removals changed several
  // durations, so the total is counted afresh.
  if (!segment) {
    mDuration = 0;
    for (const IndexTableHelperSegment *s : mSegments) mDuration += s->getIndexDuration();
    return;
  }

  // Everything held lies before the new segment, so the durations add up to its start only if
  // there is no gap: with 100 edit units held, a start of 120 throws.
  if (start != sum) KIV_THROW("Sparse index table is not supported");
  mSegments.push_back(segment.release());
  mDuration = sum + mSegments.back()->getIndexDuration();
}

// Compares offsets only at positions that both the new segment and a walked segment can answer,
// and throws at the first difference.
void IndexTableHelper::CheckWalkedEditUnits(const IndexTableHelperSegment *segment) const {
  // The walk found the edit units one after the other, each where the one before ended: an index
  // that splits them otherwise took a clip for a frame, or a frame for a clip, or is damaged.
  int64_t start = segment->getIndexStartPosition();
  int64_t end = start + segment->getIndexDuration();
  int8_t temporal_offset;
  int8_t key_frame_offset;
  uint8_t flags;
  int64_t offset;
  int64_t walked;
  for (size_t i = 0; i < mSegments.size(); i++) {
    const IndexTableHelperSegment *known = mSegments[i];
    if (!known->IsWalked()) continue;
    int64_t known_start = known->getIndexStartPosition();
    int64_t known_end = known_start + known->getIndexDuration();
    // the position after the last walked edit unit too, which the last one's size gives
    bool last = i + 1 == mSegments.size() && mWalkedEnd >= 0;
    for (int64_t position = std::max(start, known_start); position < end && position < known_end + (last ? 1 : 0);
         position++) {
      // If the last of 10 walked edit units lies at 9000 and has 1000 bytes, the new segment must
      // place position 10, if it has it, at 10000.
      if (position < known_end) {
        if (known->GetEditUnit(position, &temporal_offset, &key_frame_offset, &flags, &walked) != 0) continue;
      } else {
        walked = mWalkedEnd;
      }
      if (segment->GetEditUnit(position, &temporal_offset, &key_frame_offset, &flags, &offset) != 0) continue;
      if (offset != walked) {
        KIV_THROW("Index table segment gives edit unit %" PRId64 " the stream offset %" PRId64
                  " where the content packages walked place it at %" PRId64,
                  position, offset, walked);
      }
    }
  }
}

// Makes a segment of the first edit units of another, owned by the caller. It gets no essence end
// offset, as another segment follows it in the list.
IndexTableHelperSegment *IndexTableHelper::CreateStartSegment(IndexTableHelperSegment *segment, uint32_t duration) {
  std::unique_ptr<IndexTableHelperSegment> start_segment(new IndexTableHelperSegment());
  start_segment->setIndexEditRate(segment->getIndexEditRate());
  start_segment->setIndexStartPosition(segment->getIndexStartPosition());
  start_segment->setIndexDuration(duration);
  start_segment->CopyIndexEntries(segment, duration);
  return start_segment.release();
}

void IndexTableHelper::SetEssenceDataSize(int64_t size) {
  mEssenceDataSize = size;
  UpdateDurationFromEssenceSize();
}

// Allowed only before any segment is held, since each one added is checked against this rate.
void IndexTableHelper::SetEditRate(mxfRational edit_rate) {
  KIV_ASSERT(mSegments.empty());
  mEditRate = edit_rate;
}

// Holds one open-ended segment from position 0. The duration stays 0 until SetEssenceDataSize or
// SetIsComplete derives it from the essence size.
void IndexTableHelper::SetConstantEditUnitSize(mxfRational edit_rate, uint32_t size) {
  KIV_ASSERT(mSegments.empty());
  KIV_ASSERT(size > 0);
  std::unique_ptr<IndexTableHelperSegment> segment(new IndexTableHelperSegment());
  segment->setIndexEditRate(edit_rate);
  segment->setIndexStartPosition(0);
  segment->setIndexDuration(0);
  segment->setEditUnitByteCount(size);
  mSegments.push_back(segment.release());
  mEditRate = edit_rate;
  mEditUnitSize = size;
}

// Segments may arrive before or after the descriptor's size is known, so those already held are
// checked here and later ones in AddSegment.
void IndexTableHelper::SetDescriptorEditUnitSize(uint32_t size) {
  mDescriptorEditUnitSize = size;
  for (const IndexTableHelperSegment *segment : mSegments) CheckDescriptorEditUnitSize(segment);
}

void IndexTableHelper::CheckDescriptorEditUnitSize(const IndexTableHelperSegment *segment) const {
  // the reader's own constant size segment comes from the descriptor
  if (mDescriptorEditUnitSize == 0 || !segment->IsFileSegment() || !segment->HaveConstantEditUnitSize()) return;
  if (segment->GetEditUnitSize() != mDescriptorEditUnitSize) {
    KIV_THROW(
        "Index table segment's edit unit byte count %u contradicts the essence descriptor, whose edit units "
        "are %u bytes",
        segment->GetEditUnitSize(), mDescriptorEditUnitSize);
  }
}

void IndexTableHelper::SetIsComplete() {
  mIsComplete = true;
  UpdateDurationFromEssenceSize();
}

void IndexTableHelper::UpdateDurationFromEssenceSize() {
  // Fills in only an unknown duration and counts whole edit units: 1050 bytes at 100 bytes each
  // give 10.
  if (mDuration == 0 && mEditUnitSize != 0) mDuration = mEssenceDataSize / mEditUnitSize;
}

// Records an edit unit met while walking the essence. Positions must come without gaps, so the
// position is at most the current duration; those already indexed are ignored.
void IndexTableHelper::UpdateIndex(int64_t position, int64_t essence_offset, int64_t size) {
  KIV_ASSERT(position <= mDuration);
  if (position < mDuration) return;

  if (mEditUnitSize > 0) {
    // A constant size with unknown duration covers any position, so there is nothing to record.
    if (mDuration == 0) return;
    KIV_THROW("Index table with constant edit unit size and duration %" PRId64 " does not cover position %" PRId64,
              mDuration, position);
  }

  IndexTableHelperSegment *last = mSegments.empty() ? nullptr : mSegments.back();
  // Walked entries are never added to a segment read from the file, and a full segment is followed
  // by a new one that starts at this position.
  if (!last || last->IsFileSegment() || !last->CanAppendIndexEntry()) {
    std::unique_ptr<IndexTableHelperSegment> segment(new IndexTableHelperSegment());
    segment->setIndexEditRate(mEditRate);
    segment->setIndexStartPosition(position);
    segment->setIndexDuration(1);
    segment->SetWalked();
    segment->AppendIndexEntry(SEQUENTIAL_SEGMENT_ENTRIES, 0, 0, 0, essence_offset);
    mSegments.push_back(segment.release());
  } else {
    last->AppendIndexEntry(0, 0, 0, 0, essence_offset);
    if (last->HavePairedIndexEntries()) last->AppendIndexEntry(0, 0, 0, 0, essence_offset);
    last->incrementIndexDuration();
  }
  mDuration++;
  // An unknown or overflowing size gives -1, which turns off the check of the position after the
  // last walked edit unit.
  mWalkedEnd = size >= 0 && essence_offset >= 0 && size <= INT64_MAX - essence_offset ? essence_offset + size : -1;
}

bool IndexTableHelper::HaveEditUnit(int64_t position) const {
  return position >= 0 && !mSegments.empty() && position < mDuration;
}

// Position 0 needs no index, as GetEditUnitOffset answers it with 0.
bool IndexTableHelper::HaveEditUnitOffset(int64_t position) const { return position == 0 || HaveEditUnit(position); }

bool IndexTableHelper::HaveEditUnitSize(int64_t position) const {
  if (mEditUnitSize > 0) return true;
  if (mSegments.empty()) return false;
  if (position != 0 && (position < 0 || position >= mDuration)) return false;
  // The size of an edit unit is the distance to the next one's offset. The last one has no next,
  // so it needs an essence end offset or the essence data size.
  return position + 1 < mDuration || mSegments.back()->HaveEssenceEndOffset() || mEssenceDataSize != 0;
}

// True when the last edit unit's size can only be taken as everything up to the end of the essence
// data.
bool IndexTableHelper::IsSizeToEssenceEnd(int64_t position) const {
  return mEditUnitSize == 0 && !mSegments.empty() && mDuration > 0 && position + 1 == mDuration &&
         !mSegments.back()->HaveEssenceEndOffset();
}

// Throws when no segment holds the position. A null size skips the size calculation.
void IndexTableHelper::GetEditUnit(int64_t position, int8_t *temporal_offset, int8_t *key_frame_offset, uint8_t *flags,
                                   int64_t *offset, int64_t *size) {
  // clip-wrapped essence of variable edit unit size read without its index, for one
  if (mSegments.empty()) KIV_THROW("No index table segment locates edit unit %" PRId64, position);
  KIV_CHECK(mDuration == 0 || position < mDuration);

  // Starting from the segment that answered last makes sequential reads cheap. The return code
  // then says whether to search backwards or forwards.
  int result = mSegments[mCurrentSegment]->GetEditUnit(position, temporal_offset, key_frame_offset, flags, offset);
  if (result == -2) {
    size_t i = mCurrentSegment;
    while (i > 0 && result == -2) {
      i--;
      result = mSegments[i]->GetEditUnit(position, temporal_offset, key_frame_offset, flags, offset);
    }
    if (result == 0) mCurrentSegment = i;
  } else if (result == -1) {
    size_t i = mCurrentSegment;
    while (i + 1 < mSegments.size() && result == -1) {
      i++;
      result = mSegments[i]->GetEditUnit(position, temporal_offset, key_frame_offset, flags, offset);
    }
    if (result == 0) mCurrentSegment = i;
  }
  if (result != 0) KIV_THROW("Failed to find edit unit index information for position 0x%" PRIx64, (uint64_t)position);

  if (!size) return;
  if (mEditUnitSize > 0) {
    *size = mEditUnitSize;
  } else if (mDuration > 0 && position + 1 >= mDuration) {
    const IndexTableHelperSegment *last = mSegments.back();
    if (last->HaveEssenceEndOffset()) {
      *size = last->GetVBEEssenceEndOffset() - *offset;
    } else {
      // A data size that is not set, or that ends before this edit unit, would give a negative
      // size.
      if (mEssenceDataSize < *offset) {
        KIV_THROW("Failed to calc valid last edit unit size because essence data size %" PRId64 " is too small",
                  mEssenceDataSize);
      }
      *size = mEssenceDataSize - *offset;
    }
  } else {
    int8_t next_temporal_offset;
    int8_t next_key_frame_offset;
    uint8_t next_flags;
    int64_t next_offset;
    // The next edit unit may lie in another segment, so the whole lookup is repeated for it.
    // Passing null for the size ends the recursion after one step.
    GetEditUnit(position + 1, &next_temporal_offset, &next_key_frame_offset, &next_flags, &next_offset, nullptr);
    *size = next_offset - *offset;
  }
}

void IndexTableHelper::GetEditUnit(int64_t position, int64_t *offset, int64_t *size) {
  int8_t temporal_offset;
  int8_t key_frame_offset;
  uint8_t flags;
  GetEditUnit(position, &temporal_offset, &key_frame_offset, &flags, offset, size);
}

int64_t IndexTableHelper::GetEditUnitOffset(int64_t position) {
  if (position == 0) return 0;
  int64_t offset;
  GetEditUnit(position, &offset, nullptr);
  return offset;
}

// Returns false for a position outside the known duration, so while the duration is 0 it does so
// for every position. Inside it, a failed lookup still throws.
bool IndexTableHelper::GetIndexEntry(MXFIndexEntryExt *entry, int64_t position) {
  if (position < 0 || position >= mDuration) return false;
  GetEditUnit(position, &entry->temporal_offset, &entry->key_frame_offset, &entry->flags, &entry->container_offset,
              &entry->edit_unit_size);
  return true;
}

bool IndexTableHelper::GetTemporalReordering(uint32_t element_delta) const {
  KIV_ASSERT(!mSegments.empty());
  const IndexTableHelperSegment *first = mSegments[0];
  // In an MXF delta entry a PosTableIndex of -1 says that the element is subject to temporal
  // reordering. Only the first segment's delta entries are consulted.
  return first->haveDeltaEntryAtDelta(element_delta, 0) &&
         first->getDeltaEntryAtDelta(element_delta, 0).posTableIndex == -1;
}
