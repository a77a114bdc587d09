#ifndef KIV_INDEX_TABLE_HELPER_H_
#define KIV_INDEX_TABLE_HELPER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "objects/IndexTable.h"

namespace klvobj {
class File;
}

namespace kiv {

struct EssenceStreamInfo;
struct MXFIndexEntryExt;

// One index table segment as the index keeps it: the core segment holds the rates, positions,
// byte count and delta entries, the index entries are kept here in compact form. Failures throw
// KIVException.
class IndexTableHelperSegment : public klvobj::IndexTableSegment {
 public:
  IndexTableHelperSegment();
  ~IndexTableHelperSegment() override;

  // Reads the value of the segment whose key and length were just read.
  void ReadIndexTableSegment(klvobj::File *file, uint64_t segment_len);
  // The core reader's entry callback; data is the segment.
  static int add_frame_offset_index_entry(void *data, uint32_t num_entries, MXFIndexTableSegment *segment,
                                          int8_t temporal_offset, int8_t key_frame_offset, uint8_t flags,
                                          uint64_t stream_offset, uint32_t *slice_offset, mxfRational *pos_table);

  // Validates the segment, halving paired entries and taking an extra end entry; throws when the
  // segment cannot be used.
  void ProcessIndexTableSegment(mxfRational expected_edit_rate);

  // 0 when found, -1 when the position lies after the segment, -2 when before it.
  int GetEditUnit(int64_t position, int8_t *temporal_offset, int8_t *key_frame_offset, uint8_t *flags,
                  int64_t *stream_offset) const;

  bool CanAppendIndexEntry() const;
  // The first call fixes the capacity: num_entries must be a count that bounds what will follow
  // (the core reader has checked it against the segment's bytes).
  void AppendIndexEntry(uint32_t num_entries, int8_t temporal_offset, int8_t key_frame_offset, uint8_t flags,
                        int64_t stream_offset);

  bool HaveConstantEditUnitSize() const { return getEditUnitByteCount() > 0; }
  uint32_t GetEditUnitSize() const { return getEditUnitByteCount(); }

  void SetEssenceStartOffset(int64_t offset);
  int64_t GetEssenceEndOffset() const;
  bool HaveEssenceEndOffset() const { return mHaveEssenceEndOffset; }
  int64_t GetVBEEssenceEndOffset() const { return mEssenceEndOffset; }

  void SetHavePairedIndexEntries() { mHavePairedIndexEntries = true; }
  bool HavePairedIndexEntries() const { return mHavePairedIndexEntries; }
  bool IsFileSegment() const { return mIsFileSegment; }
  // made of the edit units found by walking the content packages
  bool IsWalked() const { return mIsWalked; }
  void SetWalked() { mIsWalked = true; }
  uint32_t GetNumIndexEntries() const { return mNumIndexEntries; }

  void UpdateStartPosition(int64_t position);
  void UpdateDuration(int64_t duration);
  void CopyIndexEntries(const IndexTableHelperSegment *from_segment, uint32_t duration);

 private:
  struct Entry {
    int64_t stream_offset;
    int8_t temporal_offset;
    int8_t key_frame_offset;
    uint8_t flags;
  };

  const Entry &LiveEntry(int64_t index) const { return mIndexEntries[mIndexEntriesOffset + (size_t)index]; }

  std::vector<Entry> mIndexEntries;
  bool mHaveIndexEntries;
  uint32_t mAllocIndexEntries;
  uint32_t mNumIndexEntries;
  uint32_t mIndexEntriesOffset;
  bool mHaveEssenceEndOffset;
  int64_t mEssenceEndOffset;
  bool mHavePairedIndexEntries;
  int64_t mEssenceStartOffset;
  bool mIsFileSegment;
  bool mIsWalked = false;
  std::string mEntryError;  // why the entry callback refused an entry; the core cannot carry it
};

// The edit unit index of a file's internal essence container: its segments merged into one
// contiguous index from position 0, or one constant edit unit size, or entries added while the
// content packages are walked. Failures throw KIVException.
class IndexTableHelper {
 public:
  // The stream gives the file and the index SID; null makes an index of no file.
  explicit IndexTableHelper(const EssenceStreamInfo *stream);
  ~IndexTableHelper();

  IndexTableHelper(const IndexTableHelper &) = delete;
  IndexTableHelper &operator=(const IndexTableHelper &) = delete;

  // The segments of every partition with the essence container's index SID (complete files).
  void ExtractIndexTable();
  // The segment whose key and length were just read; its end position, or -1 when it was ignored.
  int64_t ReadIndexTableSegment(uint64_t segment_len);

  void SetEssenceDataSize(int64_t size);
  void SetEditRate(mxfRational edit_rate);
  void SetConstantEditUnitSize(mxfRational edit_rate, uint32_t size);
  void SetIsComplete();
  // The size of every edit unit by the essence descriptor (0 when it fixes none): a file's
  // constant edit unit byte count must equal it, in the segments read so far and those to come.
  void SetDescriptorEditUnitSize(uint32_t size);

  bool IsComplete() const { return mIsComplete; }
  mxfRational GetEditRate() const { return mEditRate; }
  uint32_t GetEditUnitSize() const { return mEditUnitSize; }
  int64_t GetDuration() const { return mDuration; }
  int64_t GetEssenceDataSize() const { return mEssenceDataSize; }
  size_t GetNumSegments() const { return mSegments.size(); }
  const IndexTableHelperSegment *GetSegment(size_t index) const { return mSegments[index]; }

  // The next edit unit found by walking the content packages. A segment read later must place
  // the edit units walked where the walk found them, and the next one after the last's size.
  void UpdateIndex(int64_t position, int64_t essence_offset, int64_t size);

  bool HaveEditUnit(int64_t position) const;
  bool HaveEditUnitOffset(int64_t position) const;
  bool HaveEditUnitSize(int64_t position) const;
  // Whether the size of the edit unit at the position is what is left of the essence data: the
  // last of a variable size index that gives no end offset.
  bool IsSizeToEssenceEnd(int64_t position) const;

  void GetEditUnit(int64_t position, int8_t *temporal_offset, int8_t *key_frame_offset, uint8_t *flags, int64_t *offset,
                   int64_t *size);
  void GetEditUnit(int64_t position, int64_t *offset, int64_t *size);
  int64_t GetEditUnitOffset(int64_t position);

  bool GetTemporalReordering(uint32_t element_delta) const;

  // False outside the indexed duration; the file offset is left to the caller, which knows the
  // chunk map.
  bool GetIndexEntry(MXFIndexEntryExt *entry, int64_t position);

  // A new segment with the edit rate and start of the segment, the duration and a copy of its
  // first entries; the caller owns it.
  static IndexTableHelperSegment *CreateStartSegment(IndexTableHelperSegment *segment, uint32_t duration);

  // Validates and inserts a segment that was read, taking ownership; its end position, or -1
  // when it was ignored. Insertion failures (sparse, mixed) throw.
  int64_t AddSegment(IndexTableHelperSegment *segment);

 private:
  void InsertCBEIndexSegment(IndexTableHelperSegment *segment);
  void InsertVBEIndexSegment(IndexTableHelperSegment *segment);
  void UpdateDurationFromEssenceSize();
  void CheckDescriptorEditUnitSize(const IndexTableHelperSegment *segment) const;
  void CheckWalkedEditUnits(const IndexTableHelperSegment *segment) const;

  const EssenceStreamInfo *mStream;
  klvobj::File *mFile;
  bool mIsComplete;
  uint32_t mDescriptorEditUnitSize = 0;
  std::vector<IndexTableHelperSegment *> mSegments;
  size_t mCurrentSegment;
  uint32_t mEditUnitSize;
  int64_t mEssenceDataSize;
  mxfRational mEditRate;
  int64_t mDuration;
  // the essence offset after the last edit unit walked, -1 before one is
  int64_t mWalkedEnd = -1;
};

}  // namespace kiv

#endif
