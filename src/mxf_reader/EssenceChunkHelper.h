#ifndef KIV_ESSENCE_CHUNK_HELPER_H_
#define KIV_ESSENCE_CHUNK_HELPER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/mxf_reader/EssenceStreamInfo.h"

namespace kiv {

// One contiguous run of the essence container in one partition.
struct EssenceChunk {
  int64_t file_position = 0;  // first essence byte: a key (frame wrapping) or a clip value byte
  int64_t essence_offset = 0;
  int64_t size = 0;
  bool is_complete = false;
  size_t partition_id = 0;
  mxfUL element_key = {};
};

// Maps essence offsets of the file's internal essence container to file positions over its
// chunks, which follow each other without gaps whatever the partition packs say. Failures throw
// KIVException.
class EssenceChunkHelper {
 public:
  // The stream is the essence reader's; null stands for a stream without tracks.
  explicit EssenceChunkHelper(EssenceStreamInfo *stream);

  // The whole map from the partition list; first_edit_unit_size (the indexed size of edit unit
  // 0, or 0) settles a wrapping that the labels left open, in the stream's wrapping.
  void CreateEssenceChunkIndex(int64_t first_edit_unit_size);

  // file_position is the position just after the element's key and length.
  void AppendChunk(size_t partition_id, int64_t file_position, const mxfUL *element_key, uint8_t llen, uint64_t len);
  void UpdateLastChunk(int64_t file_position, bool is_end);
  // The last chunk, started at a frame-wrapped element's key, is that element's value, a clip.
  void RewrapLastChunkAsClip(int64_t value_position, uint64_t len);
  // An essence element of a clip-wrapped container is a track's clip: one whose key names a track
  // number that no track of the stream has throws, naming it (system items are no track's).
  void CheckClipElementTrack(const mxfKey *key, int64_t key_position) const;
  void SetIsComplete() { mIsComplete = true; }
  bool IsComplete() const { return mIsComplete; }
  size_t GetNumIndexedPartitions() const { return mNumIndexedPartitions; }

  int64_t GetEssenceDataSize() const;
  size_t GetNumChunks() const { return mEssenceChunks.size(); }
  const EssenceChunk &GetChunk(size_t index) const { return mEssenceChunks[index]; }
  uint32_t GetAvidFirstFrameOffset() const { return mAvidFirstFrameOffset; }
  void SetAvidFirstFrameOffset(uint32_t offset) { mAvidFirstFrameOffset = offset; }

  bool HaveFilePosition(int64_t essence_offset);
  int64_t GetFilePosition(int64_t essence_offset);
  void GetKeyAndFilePosition(int64_t essence_offset, int64_t size, mxfUL *key, int64_t *file_position);
  int64_t GetEssenceOffset(int64_t file_position);

  // A clip is one element of its track in its partition: another one of the track after it (a
  // frame-wrapped file, or a clip written twice) is refused with this text.
  [[noreturn]] static void ThrowElementAfterClip(const mxfKey *key, int64_t position, int64_t clip_position);

  // The cursor moves from the chunk of the last look-up.
  void EssenceOffsetUpdate(int64_t essence_offset);
  void FilePositionUpdate(int64_t file_position);

 private:
  void AppendFrameChunk(size_t partition_id, int64_t file_position, const mxfUL *element_key, uint8_t llen,
                        uint64_t len, int64_t partition_end);
  // Both cursors: start names the chunk field (essence offset or file position) that value counts.
  void MoveCursor(int64_t value, int64_t EssenceChunk::*start);

  EssenceStreamInfo *mStream;
  uint32_t mAvidFirstFrameOffset;
  std::vector<EssenceChunk> mEssenceChunks;
  size_t mCurrentChunk;
  size_t mNumIndexedPartitions;
  bool mIsComplete;
};

}  // namespace kiv

#endif
