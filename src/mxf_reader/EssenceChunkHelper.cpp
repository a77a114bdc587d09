/*
 * Keeps an ordered list of chunks that translates between offsets in one essence container and
 * positions in the file. CreateEssenceChunkIndex fills the list in one pass over known partitions;
 * a reader that walks the file grows it instead through AppendChunk, UpdateLastChunk and
 * RewrapLastChunkAsClip. A new chunk takes its essence offset from the end of the one before, so
 * that one's size must be final by then. The look-ups share the cursor mCurrentChunk: MoveCursor
 * brings it to a candidate chunk, and the caller then tests the bounds. The stream's wrapping
 * decides how chunks are laid out, and the index pass may settle it.
 */
#include "src/mxf_reader/EssenceChunkHelper.h"

#include <cinttypes>
#include <memory>

#include "mxf/mxf_avid_essence.h"
#include "mxf/mxf_essence_helper.h"
#include "mxf/mxf_file.h"
#include "mxf/mxf_index_table.h"
#include "mxf/mxf_partition.h"
#include "mxf/mxf_utils.h"
#include "objects/File.h"
#include "objects/MXFException.h"
#include "objects/Partition.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"

using namespace kiv;

namespace {

// An essence element as met while walking a partition.
struct ElementRef {
  bool known = false;
  mxfKey key = {};
  // The length field varies in size, so this is needed to get back to the key: position -
  // mxfKey_extlen - llen.
  uint8_t llen = 0;
  uint64_t len = 0;
  int64_t position = 0;  // after the key and length
};

}  // namespace

EssenceChunkHelper::EssenceChunkHelper(EssenceStreamInfo *stream)
    : mStream(stream), mAvidFirstFrameOffset(0), mCurrentChunk(0), mNumIndexedPartitions(0), mIsComplete(false) {
  // The offset stays 0 without a track to describe it. CreateEssenceChunkIndex and AppendChunk
  // dereference mStream, so they need a stream that is not null.
  if (!stream || stream->tracks.empty()) return;
  MXFTrackReader *track_reader = stream->tracks[0].reader;
  if (track_reader->GetTrackInfo()->data_def != MXF_PICTURE_DDEF) return;
  std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(
      track_reader->GetFileDescriptor(), stream->mxf_version, track_reader->GetTrackInfo()->essence_container_label));
  PictureMXFDescriptorHelper *picture_helper = dynamic_cast<PictureMXFDescriptorHelper *>(helper.get());
  if (picture_helper && picture_helper->HaveAvidFirstFrameOffset())
    mAvidFirstFrameOffset = (uint32_t)picture_helper->GetAvidFirstFrameOffset();
}

// Walks the KLVs of each partition that carries the body SID until one settles where its chunk
// starts, which gives at most one chunk per partition. A wrapping settled in one partition holds
// for those after it. The file is left wherever the walk ended, so callers must seek before they
// read.
void EssenceChunkHelper::CreateEssenceChunkIndex(int64_t first_edit_unit_size) {
  klvobj::File *file = mStream->file;
  const std::vector<klvobj::Partition *> &partitions = file->getPartitions();
  int64_t runin_len = mxf_get_runin_len(file->getCFile());
  int64_t file_size = file->size();
  uint32_t body_sid = mStream->body_sid;
  mxfKey key;
  uint8_t llen;
  uint64_t len;

  for (size_t i = 0; i < partitions.size(); i++) {
    klvobj::Partition *partition = partitions[i];
    if (partition->getBodySID() != body_sid) continue;

    // Partition offsets do not count the run-in: with a run-in of 100 bytes and a next pack at
    // 5000, this partition ends at file position 5100.
    int64_t partition_end =
        i + 1 < partitions.size() ? runin_len + (int64_t)partitions[i + 1]->getThisPartition() : file_size;
    file->seek(runin_len + (int64_t)partition->getThisPartition(), SEEK_SET);
    file->readKL(&key, &llen, &len);
    file->skip(len);

    ElementRef first;
    ElementRef track;
    bool skipped = false;
    bool chunked = false;
    while (!chunked && file->tell() < file_size) {
      file->readKL(&key, &llen, &len);
      if (mxf_is_partition_pack(&key)) break;
      if (mxf_is_filler(&key)) {
        file->skip(len);
        continue;
      }
      if (mxf_is_primer_pack(&key) || mxf_is_index_table_segment(&key)) {
        // header metadata and index segments are skipped whole by their byte counts
        uint64_t byte_count =
            mxf_is_primer_pack(&key) ? partition->getHeaderByteCount() : partition->getIndexByteCount();
        // The byte count starts at the key just read, so the key and length already consumed come
        // off it: a count of 4096 with a 16-byte key and 4-byte length skips 4076. A count no
        // larger than this KLV skips the KLV alone.
        if (byte_count > mxfKey_extlen + llen + len)
          file->skip(byte_count - mxfKey_extlen - llen);
        else
          file->skip(len);
        continue;
      }
      if (!mxf_is_gc_essence_element(&key) && !mxf_avid_is_essence_element(&key)) {
        file->skip(len);
        continue;
      }

      ElementRef element;
      element.known = true;
      element.key = key;
      element.llen = llen;
      element.len = len;
      element.position = file->tell();
      // Compared before first is set below, so that the first element does not count as its own
      // repeat.
      bool is_first_key = first.known && mxf_equals_key(&key, &first.key);
      if (!first.known) first = element;
      bool in_track = mStream->GetTrackByNumber(mxf_get_track_number(&key)) != nullptr;
      if (mStream->wrapping == MXF_CLIP_WRAPPED ||
          (mStream->wrapping == MXF_UNKNOWN_WRAPPING_TYPE && mxf_is_op_atom(&mStream->op_label)))
        CheckClipElementTrack(&key, element.position - mxfKey_extlen - llen);
      // Two elements are remembered because a frame chunk starts at the first element of any kind,
      // perhaps a system item, while a clip chunk starts at the first one that belongs to a track.
      if (in_track && !track.known) track = element;

      MXFEssenceWrappingType wrapping = mStream->wrapping;
      if (wrapping == MXF_FRAME_WRAPPED) {
        AppendFrameChunk(i, first.position, &first.key, first.llen, first.len, partition_end);
        chunked = true;
      } else if (wrapping == MXF_CLIP_WRAPPED) {
        if (track.known) {
          AppendChunk(i, track.position, &track.key, track.llen, track.len);
          chunked = true;
        }
      } else if (in_track && first_edit_unit_size > 0) {
        // a clip element holds more than the first edit unit
        if (len < (uint64_t)first_edit_unit_size) {
          // An indexed frame-wrapped edit unit includes its keys and lengths, so its element is
          // shorter: for a first edit unit of 1000 bytes, an element of 980 is a frame.
          mStream->wrapping = MXF_FRAME_WRAPPED;
          AppendFrameChunk(i, first.position, &first.key, first.llen, first.len, partition_end);
        } else {
          // An equal length lands here too: a clip of one edit unit is exactly as long as that
          // edit unit.
          mStream->wrapping = MXF_CLIP_WRAPPED;
          AppendChunk(i, element.position, &element.key, element.llen, element.len);
        }
        chunked = true;
      } else if (is_first_key && skipped) {
        // the first element's key comes round again: one content package per edit unit
        mStream->wrapping = MXF_FRAME_WRAPPED;
        AppendFrameChunk(i, first.position, &first.key, first.llen, first.len, partition_end);
        chunked = true;
      }
      if (!chunked) {
        file->skip(len);
        skipped = true;
      }
    }

    // A clip that claims to run beyond its partition leaves nothing behind it to examine, so the
    // look past its end is made only when its value fits.
    if (chunked && mStream->wrapping == MXF_CLIP_WRAPPED && track.len <= (uint64_t)(partition_end - track.position)) {
      // the first KLV after the clip, past any fill; bytes that start none are not this check's
      file->seek(track.position + (int64_t)track.len, SEEK_SET);
      // Stays or returns to -1 unless the last KLV read was something other than fill, so a
      // partition that ends in fill reports no element.
      int64_t position = -1;
      try {
        while (file->tell() < partition_end) {
          position = file->tell();
          file->readKL(&key, &llen, &len);
          if (!mxf_is_filler(&key)) break;
          file->skip(len);
          position = -1;
        }
      } catch (const klvobj::MXFException &) {
        // A failed read finds no element here; EssenceReader::ReadCompleteIndex tests clip ends
        // afterwards with KLVStartsHere.
        position = -1;
      }
      if (position >= 0 && (mxf_is_gc_essence_element(&key) || mxf_avid_is_essence_element(&key)) &&
          mxf_get_track_number(&key) == mxf_get_track_number(&track.key))
        ThrowElementAfterClip(&key, position, track.position - mxfKey_extlen - track.llen);
    }

    // The partition ran out before anything told the wrapping, as with a single element and no
    // index, so the guess decides. Without a track's element the wrapping stays open for the next
    // partition.
    if (!chunked && mStream->wrapping == MXF_UNKNOWN_WRAPPING_TYPE && track.known) {
      mStream->wrapping = mStream->guessed_wrapping;
      if (mStream->wrapping == MXF_FRAME_WRAPPED)
        AppendFrameChunk(i, first.position, &first.key, first.llen, first.len, partition_end);
      else
        AppendChunk(i, track.position, &track.key, track.llen, track.len);
    }
  }

  // Set even when no chunk was found: the data size is then 0, which the reader takes as an empty
  // container.
  mIsComplete = true;
}

// Both positions are those of keys, so callers holding a value position first subtract the key and
// length.
void EssenceChunkHelper::ThrowElementAfterClip(const mxfKey *key, int64_t position, int64_t clip_position) {
  KIV_THROW("Essence element of track number 0x%08x at file position 0x%" PRIx64
            " follows the clip-wrapped element of its track at file position 0x%" PRIx64
            " in one partition: a clip is one element",
            mxf_get_track_number(key), (uint64_t)position, (uint64_t)clip_position);
}

void EssenceChunkHelper::CheckClipElementTrack(const mxfKey *key, int64_t key_position) const {
  uint32_t track_number = mxf_get_track_number(key);
  uint8_t item_type = mxf_get_essence_element_item_type(track_number);
  // Item types 0x04 and 0x14 are system items, which have no track to look up.
  if (item_type == 0x04 || item_type == 0x14 || mStream->GetTrackByNumber(track_number)) return;
  KIV_THROW("Clip-wrapped essence element at file position 0x%" PRIx64
            " names track number 0x%08x, which no track read from the file has",
            (uint64_t)key_position, track_number);
}

// For partitions whose end is known: the chunk that AppendChunk leaves open is closed at once. A
// first key at 5000 and a partition end of 9000 give 4000 bytes, with keys, lengths and fill
// counted.
void EssenceChunkHelper::AppendFrameChunk(size_t partition_id, int64_t file_position, const mxfUL *element_key,
                                          uint8_t llen, uint64_t len, int64_t partition_end) {
  AppendChunk(partition_id, file_position, element_key, llen, len);
  EssenceChunk &chunk = mEssenceChunks.back();
  if (!chunk.is_complete && partition_end >= chunk.file_position + chunk.size) {
    chunk.size = partition_end - chunk.file_position;
    chunk.is_complete = true;
  }
}

// The wrapping must be settled before the call, since anything but frame wrapping is laid out as a
// clip.
void EssenceChunkHelper::AppendChunk(size_t partition_id, int64_t file_position, const mxfUL *element_key, uint8_t llen,
                                     uint64_t len) {
  EssenceChunk chunk;
  uint64_t body_offset = mStream->file->getPartitions()[partition_id]->getBodyOffset();
  if (mEssenceChunks.empty()) {
    if (body_offset != 0) {
      log_warn("Ignoring potential missing essence container data; partition pack's BodyOffset 0x%" PRIx64
               " > expected offset 0x00\n",
               body_offset);
    }
  } else {
    const EssenceChunk &last = mEssenceChunks.back();
    // BodyOffset is only compared, not used: after a chunk at offset 0 of 4000 bytes the next
    // starts at 4000, even if its pack says 5000.
    chunk.essence_offset = last.essence_offset + last.size;
    uint64_t expected = (uint64_t)chunk.essence_offset;
    if (body_offset > expected) {
      log_warn("Ignoring potential missing essence container data; partition pack's BodyOffset 0x%" PRIx64
               " > expected offset 0x%" PRIx64 "\n",
               body_offset, expected);
    } else if (body_offset < expected) {
      log_warn("Ignoring potential overlapping essence container data; partition pack's BodyOffset 0x%" PRIx64
               " < expected offset 0x%" PRIx64 "\n",
               body_offset, expected);
    }
  }

  if (mStream->wrapping == MXF_FRAME_WRAPPED) {
    // Frame-wrapped essence offsets count keys and lengths, so the chunk begins at the key. Its
    // size is not known yet and grows through UpdateLastChunk.
    chunk.file_position = file_position - mxfKey_extlen - llen;
    chunk.size = 0;
    chunk.is_complete = false;
  } else {
    // a clip length from the file beyond the signed range is no size at all
    KIV_CHECK(len <= (uint64_t)INT64_MAX);
    chunk.file_position = file_position;
    chunk.size = (int64_t)len;
    // Only the container's first chunk has the lead to skip: a value at 1000 of 5000 bytes with an
    // offset of 512 becomes position 1512 and size 4488. An offset larger than the clip fails the
    // check below.
    if (mEssenceChunks.empty() && mAvidFirstFrameOffset > 0) {
      chunk.file_position += mAvidFirstFrameOffset;
      chunk.size -= mAvidFirstFrameOffset;
    }
    // clang-format off
    KIV_CHECK(chunk.size >= 0);
    // clang-format on
    chunk.is_complete = true;
  }
  chunk.partition_id = partition_id;
  chunk.element_key = *element_key;
  mEssenceChunks.push_back(chunk);
  // One past this partition's index, counting partitions without a chunk. SeekContentPackageStart
  // compares it with the current partition so as not to start a second frame chunk there.
  mNumIndexedPartitions = partition_id + 1;
}

// Only extends an open chunk: a key at 5000 and a position of 5800 make it 800 bytes. Completed
// chunks and positions short of the known end are left alone, so going back over walked essence
// does not shrink the map.
void EssenceChunkHelper::UpdateLastChunk(int64_t file_position, bool is_end) {
  if (mEssenceChunks.empty()) return;
  EssenceChunk &last = mEssenceChunks.back();
  if (!last.is_complete && file_position >= last.file_position + last.size) {
    last.size = file_position - last.file_position;
    last.is_complete = is_end;
  }
}

// The essence offset is kept while the start moves from the key to the value. The caller switches
// the stream's wrapping itself, as SettleAtomWrapping does.
void EssenceChunkHelper::RewrapLastChunkAsClip(int64_t value_position, uint64_t len) {
  KIV_CHECK(!mEssenceChunks.empty() && len <= (uint64_t)INT64_MAX);
  EssenceChunk &last = mEssenceChunks.back();
  last.file_position = value_position;
  last.size = (int64_t)len;
  last.is_complete = true;
}

// Chunks have no gaps between their offsets, so the end of the last is the total; for a chunk
// still growing it is the total so far.
int64_t EssenceChunkHelper::GetEssenceDataSize() const {
  if (mEssenceChunks.empty()) return 0;
  return mEssenceChunks.back().essence_offset + mEssenceChunks.back().size;
}

void EssenceChunkHelper::EssenceOffsetUpdate(int64_t essence_offset) {
  MoveCursor(essence_offset, &EssenceChunk::essence_offset);
}

void EssenceChunkHelper::FilePositionUpdate(int64_t file_position) {
  MoveCursor(file_position, &EssenceChunk::file_position);
}

// Searches outwards from the current chunk, which is cheap for sequential reads. A value outside
// every chunk still leaves the cursor on some chunk, so callers must check the range themselves.
void EssenceChunkHelper::MoveCursor(int64_t value, int64_t EssenceChunk::*start) {
  KIV_CHECK(!mEssenceChunks.empty());
  const EssenceChunk &current = mEssenceChunks[mCurrentChunk];
  if (value < current.*start) {
    // A value before the first chunk matches nothing and leaves the cursor where it was.
    for (size_t i = mCurrentChunk; i > 0; i--) {
      if (mEssenceChunks[i - 1].*start <= value) {
        mCurrentChunk = i - 1;
        return;
      }
    }
  } else if (value >= current.*start + current.size) {
    // A chunk's end belongs to the next one: with chunks of 100 and 50 bytes, offset 100 moves
    // from the first to the second. With no next chunk the cursor stays.
    for (size_t i = mCurrentChunk + 1; i < mEssenceChunks.size(); i++) {
      // the last chunk may have just been started while walking and hold nothing yet
      if (mEssenceChunks[i].*start + mEssenceChunks[i].size > value || i + 1 == mEssenceChunks.size()) {
        mCurrentChunk = i;
        return;
      }
    }
  }
}

bool EssenceChunkHelper::HaveFilePosition(int64_t essence_offset) {
  if (mEssenceChunks.empty()) return false;
  EssenceOffsetUpdate(essence_offset);
  const EssenceChunk &chunk = mEssenceChunks[mCurrentChunk];
  // The end offset is accepted too, so that the position just after the known essence can be asked
  // for; it does not promise a byte there.
  return essence_offset >= chunk.essence_offset && essence_offset <= chunk.essence_offset + chunk.size;
}

int64_t EssenceChunkHelper::GetFilePosition(int64_t essence_offset) {
  if (!HaveFilePosition(essence_offset)) {
    KIV_THROW("Failed to find edit unit offset (off=0x%" PRIx64 ") in essence container", (uint64_t)essence_offset);
  }
  // Must be read after HaveFilePosition, which moves the cursor. A chunk at file position 5000 and
  // offset 4000 puts offset 4100 at 5100.
  const EssenceChunk &chunk = mEssenceChunks[mCurrentChunk];
  return chunk.file_position + essence_offset - chunk.essence_offset;
}

void EssenceChunkHelper::GetKeyAndFilePosition(int64_t essence_offset, int64_t size, mxfUL *key,
                                               int64_t *file_position) {
  bool found = false;
  if (!mEssenceChunks.empty()) {
    EssenceOffsetUpdate(essence_offset);
    const EssenceChunk &chunk = mEssenceChunks[mCurrentChunk];
    // The whole edit unit must lie in one chunk. With an end of 1000, offset 900 and size 200 are
    // refused in a complete chunk but accepted in a growing one. Subtracting the size from the end
    // avoids an overflow from adding a huge size to the offset.
    int64_t chunk_end = chunk.essence_offset + chunk.size;
    // a growing chunk accepts an edit unit that reaches beyond its known end
    found = essence_offset >= chunk.essence_offset && size >= 0 &&
            (essence_offset <= chunk_end - size || (!chunk.is_complete && essence_offset <= chunk_end));
  }
  if (!found) {
    KIV_THROW("Failed to find edit unit (off=0x%" PRIx64 ",size=0x%" PRIx64 ") in essence container",
              (uint64_t)essence_offset, (uint64_t)size);
  }
  const EssenceChunk &chunk = mEssenceChunks[mCurrentChunk];
  *key = chunk.element_key;
  *file_position = chunk.file_position + essence_offset - chunk.essence_offset;
}

int64_t EssenceChunkHelper::GetEssenceOffset(int64_t file_position) {
  bool found = false;
  if (!mEssenceChunks.empty()) {
    FilePositionUpdate(file_position);
    const EssenceChunk &chunk = mEssenceChunks[mCurrentChunk];
    // Positions between chunks, such as those of partition packs, fail here. The position just
    // after a chunk passes and gives the chunk's end offset.
    found = file_position >= chunk.file_position && file_position <= chunk.file_position + chunk.size;
  }
  if (!found) {
    KIV_THROW("Failed to find edit unit file position (pos=0x%" PRIx64 ") in essence container",
              (uint64_t)file_position);
  }
  const EssenceChunk &chunk = mEssenceChunks[mCurrentChunk];
  return chunk.essence_offset + file_position - chunk.file_position;
}
