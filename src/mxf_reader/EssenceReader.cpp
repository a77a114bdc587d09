#include "src/mxf_reader/EssenceReader.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "mxf/mxf_avid_essence.h"
#include "mxf/mxf_essence_helper.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "mxf/mxf_utils.h"
#include "objects/File.h"
#include "objects/MXFException.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/frame/Frame.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "src/mxf_helper/SoundMXFDescriptorHelper.h"
#include "src/mxf_reader/FrameMetadataReader.h"
#include "src/mxf_reader/GenericStreamWalk.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"

using namespace kiv;

// A short read of essence bytes: thrown without a log line, as the file layer's failures are.
#define THROW_SHORT_READ(cond) throw KIVException("'%s' check failed near %s:%d", #cond, __FILE__, __LINE__)

namespace {

bool is_essence_element(const mxfKey *key) {
  return mxf_is_gc_essence_element(key) || mxf_avid_is_essence_element(key);
}

// Picture kinds whose descriptor fixes the size of every frame.
bool has_fixed_frame_size(EssenceType essence_type) {
  switch (essence_type) {
    case IEC_DV_25:
    case DV_Based_DV_25:
    case DV_50:
    case DV_100_1080i:
    case DV_100_720p:
      return true;
    default:
      return (essence_type >= Unc_SD && essence_type <= Avid_Unc_Alpha_HD_720p) ||
             (essence_type >= VC3_1080p_1235 && essence_type <= VC3_1080i_1260);
  }
}

MXFDescriptorHelper *create_descriptor_helper(const EssenceStreamInfo &stream, MXFTrackReader *track_reader) {
  return MXFDescriptorHelper::Create(track_reader->GetFileDescriptor(), stream.mxf_version,
                                     track_reader->GetTrackInfo()->essence_container_label);
}

// The image start and end offsets of a picture descriptor; true when the end offset was taken
// from a non-zero ImageAlignmentOffset that the descriptor left without either offset.
bool get_image_offsets(const PictureMXFDescriptorHelper *picture_helper, uint32_t *start, uint32_t *end) {
  *start = picture_helper->GetImageStartOffset();
  *end = picture_helper->GetImageEndOffset();
  uint32_t alignment = picture_helper->GetImageAlignmentOffset();
  if (alignment <= 1 || *start != 0 || *end != 0) return false;
  *end = (alignment - picture_helper->GetSampleSize() % alignment) % alignment;
  return *end != 0;
}

// The size of every frame of a picture track whose descriptor fixes one, image offsets included
// as this reader takes them; 0 when it fixes none.
uint32_t get_fixed_picture_size(const EssenceStreamInfo &stream, MXFTrackReader *track_reader) {
  const MXFTrackInfo *info = track_reader->GetTrackInfo();
  if (info->data_def != MXF_PICTURE_DDEF || !has_fixed_frame_size(info->essence_type)) return 0;
  std::unique_ptr<MXFDescriptorHelper> helper(create_descriptor_helper(stream, track_reader));
  const PictureMXFDescriptorHelper *picture_helper = dynamic_cast<const PictureMXFDescriptorHelper *>(helper.get());
  uint32_t sample_size = helper->GetSampleSize();
  if (!picture_helper || sample_size == 0) return 0;
  uint32_t start;
  uint32_t end;
  get_image_offsets(picture_helper, &start, &end);
  uint64_t size = (uint64_t)start + sample_size + end;
  return size <= UINT32_MAX ? (uint32_t)size : 0;
}

}  // namespace

EssenceReader::EssenceReader(const EssenceStreamInfo &stream, bool file_is_complete, bool skip_essence)
    : mStream(stream),
      mFile(stream.file),
      mFileIsComplete(file_is_complete),
      mSkipEssence(skip_essence),
      mEssenceChunkHelper(&mStream),
      mIndexTableHelper(&mStream),
      mFrameMetadataReader(nullptr),
      mReadStartPosition(0),
      mReadDuration(0),
      mPosition(0),
      mImageStartOffset(0),
      mImageEndOffset(0),
      mBuffer(&mStream),
      mBasePosition(-1),
      mFilePosition(-1),
      mNextKey(g_Null_Key),
      mNextLLen(0),
      mNextLen(0),
      mAtCPStart(false),
      mEssenceStartKey(g_Null_Key),
      mLastKnownFilePosition(-1),
      mLastKnownBasePosition(-1),
      mHaveFooter(file_is_complete),
      mResyncRequired(false),
      mRunInLen(mxf_get_runin_len(stream.file->getCFile())),
      mCurrentPartition(stream.file->getPartitions().size() - 1),
      mSearchFilePosition(-1),
      mSearchPartition(0) {
  std::unique_ptr<FrameMetadataReader> frame_metadata_reader(new FrameMetadataReader(&mStream));
  TakeImageOffsets();
  if (file_is_complete) {
    ReadCompleteIndex();
    for (size_t i = 0; i < mEssenceChunkHelper.GetNumChunks(); i++)
      CheckPartitionNotMoved(mEssenceChunkHelper.GetChunk(i).partition_id);
  } else {
    SettleWalkedWrapping();
  }
  // a complete file's index was read above; a walked file's segments are checked as they are met
  mIndexTableHelper.SetDescriptorEditUnitSize(GetDescriptorEditUnitSize());

  if (!mIndexTableHelper.IsComplete()) {
    mIndexTableHelper.SetEditRate(mStream.edit_rate);
    if (mStream.wrapping == MXF_CLIP_WRAPPED) SetClipEditUnitSize();
    if (mEssenceChunkHelper.IsComplete())
      mIndexTableHelper.SetEssenceDataSize(mEssenceChunkHelper.GetEssenceDataSize());
  }

  SetTrackEnds();
  if (file_is_complete) IndexRunOnPackages();
  mReadStartPosition = 0;
  mReadDuration = mIndexTableHelper.IsComplete() ? mIndexTableHelper.GetDuration() : INT64_MAX;
  CheckLastEditUnitInEssence();

  if (!file_is_complete) {
    mSearchFilePosition = mFile->tell();
    mSearchPartition = mCurrentPartition;
  }
  SetElementSizes();
  mFrameMetadataReader = frame_metadata_reader.release();
}

void EssenceReader::TakeImageOffsets() {
  MXFTrackReader *first_track = mStream.tracks[0].reader;
  if (first_track->GetTrackInfo()->data_def == MXF_PICTURE_DDEF) {
    std::unique_ptr<MXFDescriptorHelper> helper(create_descriptor_helper(mStream, first_track));
    PictureMXFDescriptorHelper *picture_helper = dynamic_cast<PictureMXFDescriptorHelper *>(helper.get());
    if (picture_helper && get_image_offsets(picture_helper, &mImageStartOffset, &mImageEndOffset)) {
      log_warn(
          "File with a non-zero ImageAlignmentOffset is missing a non-zero ImageStartOffset or "
          "ImageEndOffset. Assuming ImageEndOffset %u\n",
          mImageEndOffset);
    }
  }
}

void EssenceReader::ReadCompleteIndex() {
  if (mStream.index_sid != 0) mIndexTableHelper.ExtractIndexTable();

  int64_t first_edit_unit_size = 0;
  if (mIndexTableHelper.HaveEditUnitSize(0) && mIndexTableHelper.GetNumSegments() > 0) {
    int64_t offset;
    mIndexTableHelper.GetEditUnit(0, &offset, &first_edit_unit_size);
  }
  // Some writers label the one clip of an OP-Atom file frame-wrapped: the first edit unit's
  // size against the first element tells which it is.
  if (mxf_is_op_atom(&mStream.op_label) && first_edit_unit_size > 0) mStream.wrapping = MXF_UNKNOWN_WRAPPING_TYPE;
  mEssenceChunkHelper.CreateEssenceChunkIndex(first_edit_unit_size);
  KIV_ASSERT(mEssenceChunkHelper.IsComplete());

  if (mStream.wrapping == MXF_UNKNOWN_WRAPPING_TYPE) mStream.wrapping = mStream.guessed_wrapping;
  if (mStream.wrapping == MXF_CLIP_WRAPPED) {
    for (size_t i = 0; i < mEssenceChunkHelper.GetNumChunks(); i++) {
      const EssenceChunk &chunk = mEssenceChunkHelper.GetChunk(i);
      // a clip past the end of the file is cut short, which its reads tell
      if (chunk.size > INT64_MAX - chunk.file_position) continue;
      int64_t end = chunk.file_position + chunk.size;
      mFile->seek(end, SEEK_SET);
      if (!KLVStartsHere()) ThrowNoKLVAfterClip(chunk.file_position, chunk.size, end);
    }
  }

  if (mIndexTableHelper.IsComplete()) {
    mxfRational index_rate = mIndexTableHelper.GetEditRate();
    if (!(index_rate == mStream.edit_rate)) {
      KIV_THROW("The index table's edit rate %d/%d differs from the edit rate %d/%d of its essence tracks",
                index_rate.numerator, index_rate.denominator, mStream.edit_rate.numerator,
                mStream.edit_rate.denominator);
    }
    mIndexTableHelper.SetEssenceDataSize(mEssenceChunkHelper.GetEssenceDataSize());
  } else if (mEssenceChunkHelper.GetEssenceDataSize() > 0) {
    if (mStream.index_sid != 0) {
      log_warn("Missing index table segments (IndexSID %u) for essence data with size %" PRId64 "\n", mStream.index_sid,
               mEssenceChunkHelper.GetEssenceDataSize());
    }
  } else {
    // an empty essence container has an empty, complete index
    mIndexTableHelper.SetEditRate(mStream.edit_rate);
    mIndexTableHelper.SetIsComplete();
  }
}

void EssenceReader::SettleWalkedWrapping() {
  if (mStream.wrapping == MXF_UNKNOWN_WRAPPING_TYPE) {
    mStream.wrapping = mStream.guessed_wrapping;
    // labels that tell no wrapping (MGA, JPEG XS) leave a single track's to its first element
    mAtomWrappingOpen = mStream.wrapping == MXF_FRAME_WRAPPED && mStream.tracks.size() == 1;
  } else if (mStream.wrapping == MXF_FRAME_WRAPPED && mxf_is_op_atom(&mStream.op_label) && mStream.tracks.size() == 1) {
    // the same writers' label is settled walking by the first element, before the first read
    mAtomWrappingOpen = true;
  }
}

void EssenceReader::SetTrackEnds() {
  // where each track's duration ends in the essence, when its track states one
  for (const EssenceStreamTrack &track : mStream.tracks) {
    const MXFTrackInfo *info = track.reader->GetTrackInfo();
    if (info->duration < 0 || mStream.origin < 0 || info->edit_rate.numerator <= 0 ||
        info->edit_rate.denominator <= 0 || mStream.edit_rate.numerator <= 0 || mStream.edit_rate.denominator <= 0)
      continue;
    int64_t duration = convert_duration(info->edit_rate, info->duration, mStream.edit_rate, ROUNDING_AUTO);
    if (duration >= 0 && duration <= INT64_MAX - mStream.origin)
      mTrackEnds[info->file_track_number] = mStream.origin + duration;
  }
}

void EssenceReader::CheckLastEditUnitInEssence() {
  if (mEssenceChunkHelper.IsComplete() && mIndexTableHelper.IsComplete() && mIndexTableHelper.GetDuration() > 0) {
    int64_t last_offset;
    int64_t last_size;
    mIndexTableHelper.GetEditUnit(mIndexTableHelper.GetDuration() - 1, &last_offset, &last_size);
    if (last_offset + last_size > mEssenceChunkHelper.GetEssenceDataSize()) {
      KIV_THROW("Last edit unit (offset %" PRId64 ", size %" PRId64
                ") not available in essence container (size %" PRId64 ")",
                last_offset, last_size, mEssenceChunkHelper.GetEssenceDataSize());
    }
    // a clip whose index states its duration ends within an edit unit of it: a longer element
    // length is wrong
    int64_t left = mEssenceChunkHelper.GetEssenceDataSize() - (last_offset + last_size);
    uint32_t edit_unit_size = mIndexTableHelper.GetEditUnitSize();
    if (mStream.wrapping == MXF_CLIP_WRAPPED && edit_unit_size > 0 && left >= edit_unit_size) {
      KIV_THROW("Clip-wrapped essence of %" PRId64 " bytes goes on for %" PRId64 " bytes past the %" PRId64
                " edit units of %u bytes that the index holds",
                mEssenceChunkHelper.GetEssenceDataSize(), left, mIndexTableHelper.GetDuration(), edit_unit_size);
    }
  }
}

void EssenceReader::SetElementSizes() {
  // PCM element sizes follow the audio sample sequence of the edit rate
  for (size_t i = 0; i < mStream.tracks.size(); i++) {
    const MXFSoundTrackInfo *sound_info =
        dynamic_cast<const MXFSoundTrackInfo *>(mStream.tracks[i].reader->GetTrackInfo());
    std::vector<uint32_t> sequence;
    if (!sound_info || sound_info->essence_type != WAVE_PCM || sound_info->block_align == 0 ||
        !get_sample_sequence(mStream.edit_rate, sound_info->sampling_rate, &sequence))
      continue;
    PCMElementSizes &sizes = mPCMElementSizes[sound_info->file_track_number];
    sizes.block_align = sound_info->block_align;
    for (uint32_t count : sequence) {
      uint32_t size = count * sound_info->block_align;
      sizes.sizes.push_back(size);
      sizes.fewest = std::min(sizes.fewest, size);
      sizes.most = std::max(sizes.most, size);
    }
  }
  // frame-wrapped picture elements of a kind whose descriptor fixes the frame size
  if (mStream.wrapping == MXF_FRAME_WRAPPED) {
    for (const EssenceStreamTrack &track : mStream.tracks) {
      uint32_t size = get_fixed_picture_size(mStream, track.reader);
      if (size > 0) mFixedElementSizes[track.reader->GetTrackInfo()->file_track_number] = size;
    }
  }
}

EssenceReader::~EssenceReader() {
  delete mFrameMetadataReader;
  mBuffer.Clear();
}

void EssenceReader::IndexRunOnPackages() {
  int64_t last = mIndexTableHelper.GetDuration() - 1;
  if (mStream.wrapping != MXF_FRAME_WRAPPED || !mFile->isSeekable() || !mIndexTableHelper.IsComplete() || last < 0 ||
      !mIndexTableHelper.IsSizeToEssenceEnd(last))
    return;
  bool runs_on = false;
  for (const auto &end : mTrackEnds) runs_on = runs_on || end.second > last + 1;
  if (!runs_on) return;

  // The last indexed edit unit is sized by the essence that is left. A sound track that runs on
  // past the picture is written after it in packages of its own, each a track's element once:
  // they are indexed when every element after the last package is of a track whose duration
  // runs on to that package. Anything else is left to the read, which tells what is wrong.
  int64_t start_file_position = mFile->tell();
  std::vector<int64_t> package_offsets;
  try {
    int64_t offset;
    int64_t size;
    mIndexTableHelper.GetEditUnit(last, &offset, &size);
    mxfUL key;
    int64_t file_position;
    mEssenceChunkHelper.GetKeyAndFilePosition(offset, size, &key, &file_position);
    mFile->seek(file_position, SEEK_SET);
    int64_t position = last;
    std::vector<uint32_t> tracks;
    int64_t done = 0;
    bool valid = true;
    while (valid && done < size) {
      uint8_t llen;
      uint64_t len;
      mFile->readKL(&key, &llen, &len);
      int64_t kl_size = mxfKey_extlen + llen;
      if (kl_size > size - done || len > (uint64_t)(size - done - kl_size)) {
        valid = false;
        break;
      }
      if (is_essence_element(&key)) {
        uint32_t track_number = mxf_get_track_number(&key);
        if (std::find(tracks.begin(), tracks.end(), track_number) != tracks.end()) {
          position++;
          package_offsets.push_back(offset + done);
          tracks.clear();
        }
        tracks.push_back(track_number);
        auto end = mTrackEnds.find(track_number);
        if (position > last && (end == mTrackEnds.end() || end->second <= position)) valid = false;
      } else if (!mxf_is_filler(&key) && position > last) {
        valid = false;
      }
      mFile->skip(len);
      done += kl_size + (int64_t)len;
    }
    if (!valid) package_offsets.clear();
  } catch (...) {
    package_offsets.clear();
  }
  mFile->seek(start_file_position, SEEK_SET);
  for (size_t i = 0; i < package_offsets.size(); i++)
    mIndexTableHelper.UpdateIndex(last + 1 + (int64_t)i, package_offsets[i], 0);
}

uint32_t EssenceReader::GetConstantEditUnitSize() {
  if (mStream.tracks.size() != 1) {
    KIV_THROW("A constant edit unit size is known for a container of one essence track, not of %zu",
              mStream.tracks.size());
  }
  std::unique_ptr<MXFDescriptorHelper> helper(create_descriptor_helper(mStream, mStream.tracks[0].reader));
  EssenceType essence_type = helper->GetEssenceType();

  if (has_fixed_frame_size(essence_type)) {
    PictureMXFDescriptorHelper *picture_helper = dynamic_cast<PictureMXFDescriptorHelper *>(helper.get());
    return picture_helper ? picture_helper->GetEditUnitSize() : 0;
  }

  if (essence_type == WAVE_PCM) {
    SoundMXFDescriptorHelper *sound_helper = dynamic_cast<SoundMXFDescriptorHelper *>(helper.get());
    std::vector<uint32_t> sequence;
    if (sound_helper && get_sample_sequence(mStream.edit_rate, sound_helper->GetSamplingRate(), &sequence) &&
        sequence.size() == 1)
      return sequence[0] * sound_helper->GetSampleSize();
  }
  return 0;
}

void EssenceReader::SetClipEditUnitSize() {
  if (mIndexTableHelper.GetNumSegments() > 0) return;
  uint32_t edit_unit_size = GetConstantEditUnitSize();
  if (edit_unit_size > 0)
    mIndexTableHelper.SetConstantEditUnitSize(mStream.edit_rate, edit_unit_size);
  else
    log_warn("Failed to set a constant edit unit size for clip wrapped essence data\n");
}

bool EssenceReader::IsClipElement(uint64_t len) {
  if (!mFile->isSeekable()) {
    // A pipe tells by the descriptor's edit unit size, or else by a footer that the element's end
    // reaches: the edit units after the first of a frame-wrapped file hold more than its size.
    // An empty element is an empty clip: a frame holds a sample at least.
    uint32_t edit_unit_size = GetConstantEditUnitSize();
    if (edit_unit_size > 0) return len == 0 || len > edit_unit_size;
    uint64_t footer = mFile->getPartitions()[0]->getFooterPartition();
    int64_t value_start = mFile->tell() - mRunInLen;
    // FooterPartition 0 is not known yet (a streaming writer's): OP-Atom's clip is likelier, and
    // the index read ahead after it bears the clip out or refuses it
    if (footer == 0) return mxf_is_op_atom(&mStream.op_label);
    if (value_start < 0 || len > footer || footer - len < (uint64_t)value_start) return false;
    bool is_clip = footer - len - (uint64_t)value_start < len;
    mFramesAwaitFooterIndex = !is_clip;
    return is_clip;
  }
  // A frame-wrapped file's next content package starts with the same key; a clip ends its
  // partition, or the file.
  int64_t value_position = mFile->tell();
  bool is_clip = true;
  if (len <= (uint64_t)(INT64_MAX - value_position) && HaveFileBytes(value_position, len)) {
    mFile->seek(value_position + (int64_t)len, SEEK_SET);
    mxfKey key;
    uint8_t llen;
    uint64_t next_len;
    if (HaveFileBytes(mFile->tell(), mxfKey_extlen + 1)) {
      mFile->readNextNonFillerKL(&key, &llen, &next_len);
      is_clip = !is_essence_element(&key);
      // the footer's index, read ahead, must not make the element a clip that the next one follows
      int64_t element = value_position - mxfKey_extlen - mNextLLen;
      if (!is_clip && mxf_get_track_number(&key) == mStream.tracks[0].number &&
          GetFooterIndexOffset(1) - (mxfKey_extlen + mNextLLen) < (int64_t)len) {
        EssenceChunkHelper::ThrowElementAfterClip(&key, mFile->tell() - mxfKey_extlen - llen, element);
      }
    }
    mFile->seek(value_position, SEEK_SET);
  }
  return is_clip;
}

int64_t EssenceReader::GetFooterIndexOffset(int64_t position) {
  uint64_t footer = mFile->getPartitions()[0]->getFooterPartition();
  if (footer == 0 || footer > (uint64_t)(INT64_MAX - mRunInLen)) return INT64_MAX;
  int64_t file_position = mFile->tell();
  int64_t offset = INT64_MAX;
  try {
    mFile->seek(mRunInLen + (int64_t)footer, SEEK_SET);
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    mFile->readKL(&key, &llen, &len);
    // the footer pack's HeaderByteCount and IndexSID, at bytes 32 and 48 of its value
    uint8_t pack[52];
    if (mxf_is_footer_partition_pack(&key) && len >= sizeof(pack) && mFile->read(pack, sizeof(pack)) == sizeof(pack)) {
      uint64_t header_bytes = 0;
      for (int i = 0; i < 8; i++) header_bytes = header_bytes << 8 | pack[32 + i];
      uint32_t index_sid = (uint32_t)pack[48] << 24 | (uint32_t)pack[49] << 16 | (uint32_t)pack[50] << 8 | pack[51];
      mFile->skip(len - sizeof(pack));
      mFile->readNextNonFillerKL(&key, &llen, &len);
      if (mxf_is_primer_pack(&key) && header_bytes > (uint64_t)(mxfKey_extlen + llen)) {
        mFile->skip(header_bytes - mxfKey_extlen - llen);
        mFile->readNextNonFillerKL(&key, &llen, &len);
      }
      if (index_sid == mStream.index_sid && index_sid != 0 && mxf_is_index_table_segment(&key)) {
        IndexTableHelperSegment segment;
        segment.ReadIndexTableSegment(mFile, len);
        segment.ProcessIndexTableSegment(mStream.edit_rate);
        int8_t temporal_offset;
        int8_t key_frame_offset;
        uint8_t flags;
        int64_t stream_offset;
        if (segment.GetEditUnit(position, &temporal_offset, &key_frame_offset, &flags, &stream_offset) == 0)
          offset = stream_offset;
      }
    }
  } catch (...) {
    // a footer that cannot be read tells nothing here; the walk meets it in its turn
  }
  mFile->seek(file_position, SEEK_SET);
  return offset;
}

void EssenceReader::SettleAtomWrapping() {
  mAtomWrappingOpen = false;
  mNeedsBytesPastEnd = false;
  // the first element, found as the first frame-wrapped content package is
  if (!SeekEssence(0)) return;
  mWrappingSettled = true;
  if (!IsClipElement(mNextLen)) return;
  mEssenceChunkHelper.CheckClipElementTrack(&mNextKey, mFile->tell() - mxfKey_extlen - mNextLLen);
  mStream.wrapping = MXF_CLIP_WRAPPED;
  // the walk found the element as a content package's first: the clip starts at its value
  mEssenceChunkHelper.RewrapLastChunkAsClip(mFile->tell(), mNextLen);
  if (mNextLen <= (uint64_t)(INT64_MAX - mFile->tell())) mClipValueEnd = mFile->tell() + (int64_t)mNextLen;
  SetContentPackageStart(0, mFile->tell(), false);
  mLastKnownFilePosition = mFilePosition;
  mIndexTableHelper.SetDescriptorEditUnitSize(GetDescriptorEditUnitSize());
  SetClipEditUnitSize();
}

void EssenceReader::ReadIndexPastClip() {
  // A clip of edit units of no constant size is split by the index, which follows it: the walk
  // reads on to the end of the file for its segments and comes back to the clip. A pipe cannot
  // come back: its clip bytes go to a spool on the way, and are read from there.
  bool seekable = mFile->isSeekable();
  int64_t clip_position = mFile->tell();
  size_t clip_partition = mCurrentPartition;
  mxfUL next_key = mNextKey;
  uint8_t next_llen = mNextLLen;
  uint64_t next_len = mNextLen;
  // the key position of the last clip chunk's element, and of an element of the track after it in
  // its partition, which would make the clip frames
  int64_t chunk_element = clip_position - mxfKey_extlen - next_llen;
  int64_t element_after = -1;
  mxfKey key_after = g_Null_Key;
  int64_t damaged_clip = -1;
  uint64_t damaged_clip_len = 0;
  int64_t damaged_clip_end = -1;
  try {
    bool new_chunk = true;
    while (true) {
      int64_t value_position = mFile->tell();
      uint64_t len = mNextLen;
      if (seekable || !new_chunk)
        mFile->skip(mNextLen);
      else
        SpoolClipChunk(mNextLen);
      ResetNextKL();
      if (new_chunk) {
        int64_t end = mFile->tell();
        if (!KLVStartsHere(true)) {
          damaged_clip = value_position;
          damaged_clip_len = len;
          damaged_clip_end = end;
          break;
        }
      }
      size_t num_chunks = mEssenceChunkHelper.GetNumChunks();
      if (!SeekContentPackageStart()) break;
      // an element past the chunk map's end is no clip byte
      new_chunk = mEssenceChunkHelper.GetNumChunks() > num_chunks;
      if (!new_chunk) continue;
      int64_t element = mFile->tell() - mxfKey_extlen - mNextLLen;
      if (num_chunks > 0 && mxf_get_track_number(&mNextKey) == mxf_get_track_number(&next_key) &&
          mEssenceChunkHelper.GetChunk(num_chunks).partition_id ==
              mEssenceChunkHelper.GetChunk(num_chunks - 1).partition_id) {
        element_after = element;
        key_after = mNextKey;
        break;
      }
      chunk_element = element;
    }
  } catch (const KIVIOException &) {
    // the spool failed, not the file
    throw;
  } catch (...) {
    // a file cut short: the clip reads as far as the segments found locate it
  }
  if (element_after >= 0) EssenceChunkHelper::ThrowElementAfterClip(&key_after, element_after, chunk_element);
  if (seekable) {
    mFile->seek(clip_position, SEEK_SET);
    mCurrentPartition = clip_partition;
  }
  SetNextKL(&next_key, next_llen, next_len);
  if (damaged_clip >= 0) ThrowNoKLVAfterClip(damaged_clip, (int64_t)damaged_clip_len, damaged_clip_end);
}

bool EssenceReader::KLVStartsHere(bool keep_kl) {
  // A clip's value ends where the file does or a KLV starts (fill, a partition pack, an index
  // segment, another element): other bytes there tell that the clip's length is wrong.
  int64_t position = mFile->tell();
  if (mFile->isSeekable() ? !HaveFileBytes(position, 1) : mFile->eof()) return true;
  if (mFile->isSeekable() && !HaveFileBytes(position, mxfKey_extlen)) return false;
  mxfKey key;
  mFile->readK(&key);
  if (!mxf_is_ul(reinterpret_cast<const mxfUID *>(&key))) return false;
  if (!keep_kl) {
    mFile->seek(position, SEEK_SET);
    return true;
  }
  // the walk goes on from the KLV read here
  uint8_t llen;
  uint64_t len;
  mFile->readL(&llen, &len);
  SetNextKL(&key, llen, len);
  return true;
}

void EssenceReader::ThrowNoKLVAfterClip(int64_t value_position, int64_t size, int64_t end) {
  KIV_THROW("Clip-wrapped essence of %" PRId64 " bytes at file position 0x%" PRIx64
            " is followed by bytes that start no KLV, at file position 0x%" PRIx64 ": its length is wrong",
            size, (uint64_t)value_position, (uint64_t)end);
}

void EssenceReader::SpoolClipChunk(uint64_t len) {
  // the chunk just appended is the clip's value, less any bytes an Avid first frame offset skips
  const EssenceChunk &chunk = mEssenceChunkHelper.GetChunk(mEssenceChunkHelper.GetNumChunks() - 1);
  uint64_t lead = (uint64_t)(chunk.file_position - mFile->tell());
  mFile->skip(lead);
  mSpool.Append(mFile, (uint64_t)chunk.size);
  mFile->skip(len - lead - (uint64_t)chunk.size);
}

void EssenceReader::ReadClipBytes(int64_t file_position, uint8_t *bytes, uint32_t size) {
  if (!mSpool.IsOpen()) {
    if (mFile->tell() != file_position) mFile->seek(file_position, SEEK_SET);
    if (mFile->read(bytes, size) != size) THROW_SHORT_READ(num_read == size);
    return;
  }
  mSpool.Read(mEssenceChunkHelper.GetEssenceOffset(file_position), bytes, size);
}

uint32_t EssenceReader::GetDescriptorEditUnitSize() {
  if (mStream.wrapping != MXF_CLIP_WRAPPED || mStream.tracks.size() != 1) return 0;
  MXFTrackReader *track_reader = mStream.tracks[0].reader;
  const MXFTrackInfo *info = track_reader->GetTrackInfo();
  const MXFSoundTrackInfo *sound_info = dynamic_cast<const MXFSoundTrackInfo *>(info);
  if (sound_info) {
    std::vector<uint32_t> sequence;
    if (sound_info->essence_type != WAVE_PCM ||
        !get_sample_sequence(mStream.edit_rate, sound_info->sampling_rate, &sequence) || sequence.size() != 1)
      return 0;
    uint64_t size = (uint64_t)sequence[0] * sound_info->block_align;
    return size <= UINT32_MAX ? (uint32_t)size : 0;
  }
  return get_fixed_picture_size(mStream, track_reader);
}

int64_t EssenceReader::GetReadLimitEnd() const {
  if (mReadDuration > INT64_MAX - mReadStartPosition) return INT64_MAX;
  return mReadStartPosition + mReadDuration;
}

uint32_t EssenceReader::Read(uint32_t num_samples) {
  int64_t end = mPosition + num_samples;
  mFrameMetadataReader->Reset();

  uint32_t num_read = 0;
  if (mBuffer.PopOrPrepareRead(mPosition, num_samples, &num_read)) {
    mBuffer.PushFrames(num_read);
    mPosition = end;
    return num_read;
  }

  num_read = 0;
  mEndOfData = false;
  int64_t read_position = mPosition;
  if (mAtomWrappingOpen && mReadDuration > 0 && end > 0) {
    try {
      SettleAtomWrapping();
    } catch (...) {
      SetResyncRequired();
      if (!AtEndOfAvailableData()) throw;
    }
  }
  if (mReadDuration > 0 && mPosition < GetReadLimitEnd() && end > 0) {
    uint32_t first_sample_offset = 0;
    uint32_t remaining = num_samples;
    if (mPosition < 0) {
      first_sample_offset = (uint32_t)(-mPosition);
      remaining -= first_sample_offset;
      mPosition = 0;
    }
    int64_t first_position = mPosition;

    int64_t available = GetReadLimitEnd() - mPosition;
    uint32_t read_num_samples = (int64_t)remaining < available ? remaining : (uint32_t)available;
    KIV_ASSERT(read_num_samples > 0);

    try {
      if (mStream.wrapping == MXF_CLIP_WRAPPED)
        num_read = ReadClipWrappedSamples(read_num_samples);
      else
        num_read = ReadFrameWrappedSamples(read_num_samples);
    } catch (const klvobj::MXFException &) {
      // the object layer tells which of its calls failed; the reader's user needs where the file is damaged
      KIV_THROW("The essence container is damaged or cut short near file position 0x%" PRIx64 " (edit unit %" PRId64
                ")",
                (uint64_t)mFile->tell(), mPosition);
    }

    int8_t temporal_offset = 0;
    int8_t key_frame_offset = 0;
    uint8_t flags = 0;
    if (mIndexTableHelper.HaveEditUnit(first_position)) {
      int64_t offset;
      mIndexTableHelper.GetEditUnit(first_position, &temporal_offset, &key_frame_offset, &flags, &offset, nullptr);
    }
    for (size_t i = 0; i < mStream.tracks.size(); i++) {
      Frame *frame = mBuffer.GetFrame((uint32_t)i);
      if (!frame) continue;
      frame->temporal_offset = temporal_offset;
      frame->key_frame_offset = key_frame_offset;
      frame->flags = flags;
      frame->skipped_samples = first_sample_offset;
      mFrameMetadataReader->InsertFrameMetadata(frame, mStream.tracks[i].number);
    }
  }

  mBuffer.PushFrames(num_read);
  // At the end of what an incomplete file holds so far the position stays at the first edit unit
  // not delivered, so that a later read of a growing file goes on from there.
  if (mEndOfData)
    mPosition = num_read == 0 ? read_position : mPosition;
  else
    mPosition = end;
  if (mFramesAwaitFooterIndex && !mEndOfData) HoldFramesAgainstFooterIndex();
  return num_read;
}

void EssenceReader::HoldFramesAgainstFooterIndex() {
  // Once the track's last edit unit is read, the walk goes on to the footer, whose index segments
  // it holds against the packages walked: a clip written twice passes for two frames otherwise.
  auto end = mTrackEnds.find(mStream.tracks[0].number);
  if (end == mTrackEnds.end() || mPosition < end->second) return;
  mFramesAwaitFooterIndex = false;
  try {
    SeekContentPackageStart();
  } catch (const KIVException &) {
    SetResyncRequired();
    throw;
  } catch (...) {
    // the rest of the stream cannot be read: the frames stand as the walk found them
    SetResyncRequired();
  }
}

bool EssenceReader::AtEndOfAvailableData() {
  // with every partition known, or the footer reached, the essence cannot stop short of its end
  if (mFileIsComplete || mHaveFooter) return false;
  if (!mFile->isSeekable()) return mFile->eof();
  int64_t size = mFile->size();
  if (!mNeedsBytesPastEnd && !mFile->eof() && mFile->tell() < size) return false;
  // a file whose footer partition is there holds its essence before it: bytes missing there are damage
  uint64_t footer = mFile->getPartitions()[0]->getFooterPartition();
  return footer == 0 || mRunInLen + (int64_t)footer >= size;
}

uint32_t EssenceReader::ReadFrameWrappedSamples(uint32_t num_samples) {
  int64_t start_position = mPosition;
  // the frame of each track number met in this read; null for a track that gets no essence
  std::map<uint32_t, Frame *> track_frames;

  // frame sizes and sample counts before the edit unit being read, to drop a partial one
  std::vector<std::pair<uint32_t, uint32_t>> frame_states;
  bool may_end_early = !mFileIsComplete;

  uint32_t num_read = 0;
  for (; num_read < num_samples; num_read++) {
    if (may_end_early) {
      frame_states.assign(mStream.tracks.size(), {0, 0});
      for (size_t i = 0; i < frame_states.size(); i++) {
        Frame *frame = mBuffer.GetFrame((uint32_t)i);
        if (frame) frame_states[i] = {frame->GetSize(), frame->read_samples};
      }
    }
    mNeedsBytesPastEnd = false;
    try {
      if (!ReadFrameWrappedEditUnit(start_position, &track_frames)) break;
    } catch (...) {
      if (!may_end_early || !AtEndOfAvailableData()) throw;
      for (size_t i = 0; i < frame_states.size(); i++) {
        Frame *frame = mBuffer.GetFrame((uint32_t)i);
        if (!frame) continue;
        frame->SetSize(frame_states[i].first);
        frame->read_samples = frame_states[i].second;
      }
      SetResyncRequired();
      mEndOfData = true;
      break;
    }
  }
  return num_read;
}

bool EssenceReader::ReadFrameWrappedEditUnit(int64_t start_position, std::map<uint32_t, Frame *> *track_frames) {
  if (!SeekEssence(mPosition)) return false;
  PackageRead package;
  LocateContentPackage(&package);

  mxfKey key;
  uint8_t llen;
  uint64_t len;
  bool first = true;
  while (!package.have_size || (int64_t)package.cp_num_read < package.cp_size) {
    if (first) {
      if (!ReadFirstEssenceKL(&key, &llen, &len)) return false;
      ResetNextKL();
      mAtCPStart = false;
      first = false;
    } else if (!ReadNextPackageKL(package, &key, &llen, &len)) {
      break;
    }
    uint64_t kl_size = mxfKey_extlen + llen;
    package.cp_num_read += kl_size;

    if (mFrameMetadataReader->ProcessFrameMetadata(&key, len)) {
      package.cp_num_read += len;
      continue;
    }
    Frame *frame = nullptr;
    if (is_essence_element(&key)) frame = GetElementFrame(&key, kl_size, start_position, track_frames, &package);
    if (frame && !mPCMElementSizes.empty()) CheckPackageSoundElement(&key, len, &package);
    if (frame)
      ReadElementInto(frame, &key, len);
    else
      mFile->skip(len);
    package.cp_num_read += len;
  }

  CompleteContentPackage(package);
  mPosition++;
  return true;
}

void EssenceReader::LocateContentPackage(PackageRead *package) {
  package->cp_file_position = mFilePosition;
  if (mIndexTableHelper.HaveEditUnitSize(mPosition)) {
    int64_t offset;
    mIndexTableHelper.GetEditUnit(mPosition, &offset, &package->cp_size);
    mxfUL key;
    mEssenceChunkHelper.GetKeyAndFilePosition(offset, package->cp_size, &key, &package->cp_file_position);
    package->have_size = (package->cp_size != 0);
    package->to_essence_end = package->have_size && mIndexTableHelper.IsSizeToEssenceEnd(mPosition);
  } else if (mIndexTableHelper.HaveEditUnitOffset(mPosition)) {
    package->cp_file_position = mEssenceChunkHelper.GetFilePosition(mIndexTableHelper.GetEditUnitOffset(mPosition));
  }
  // walking found the content package elsewhere: the packages before it or the index are damaged
  if (package->cp_file_position != mFilePosition) {
    KIV_THROW("Content package of edit unit %" PRId64 " found at file position 0x%" PRIx64
              " where the index places it at 0x%" PRIx64,
              mPosition, (uint64_t)mFilePosition, (uint64_t)package->cp_file_position);
  }
}

bool EssenceReader::ReadNextPackageKL(const PackageRead &package, mxfKey *key, uint8_t *llen, uint64_t *len) {
  if (package.short_sounds.empty() && package.track_ends.empty())
    return ReadNonfirstEssenceKL(key, llen, len, !package.have_size);

  // Bytes after a short sound element that are no KLV tell that its length is wrong. After the
  // end of the file's sound (not a track's, where its duration ends) only fill and the other
  // sound tracks' elements follow: another KLV tells the same.
  const ShortSoundElement &short_sound = package.short_sounds.empty() ? package.track_ends[0] : package.short_sounds[0];
  bool more;
  try {
    mNoKLVAfterLast = false;
    more = ReadNonfirstEssenceKL(key, llen, len, !package.have_size);
  } catch (...) {
    // a cut file or a failed read keeps its own message
    if (!mNoKLVAfterLast) throw;
    ThrowSoundElementSize(short_sound);
  }
  if (!more) return false;
  if (!package.short_sounds.empty() && !mxf_is_filler(key) &&
      !(is_essence_element(key) && mPCMElementSizes.count(mxf_get_track_number(key))))
    ThrowSoundElementSize(package.short_sounds[0]);
  return true;
}

Frame *EssenceReader::GetElementFrame(const mxfKey *key, uint64_t kl_size, int64_t start_position,
                                      std::map<uint32_t, Frame *> *track_frames, PackageRead *package) {
  uint32_t track_number = mxf_get_track_number(key);
  if (package->to_essence_end) {
    std::vector<uint32_t> &tracks = package->package_tracks;
    if (std::find(tracks.begin(), tracks.end(), track_number) != tracks.end())
      ThrowPastIndexEnd(key, mFile->tell() - (int64_t)kl_size);
    tracks.push_back(track_number);
  }
  auto known = track_frames->find(track_number);
  if (known != track_frames->end()) return known->second;

  Frame *frame = nullptr;
  const EssenceStreamTrack *track = mStream.GetTrackByNumber(track_number);
  if (track && track->reader->IsEnabled() && mPosition == start_position) {
    frame = mBuffer.GetFrame((uint32_t)track->reader->GetTrackIndex());
    if (package->cp_num_read > UINT32_MAX) {
      KIV_THROW("Essence element at file position 0x%" PRIx64 " lies more than 4 GiB into its content package",
                (uint64_t)mFile->tell());
    }
    uint64_t element_offset = package->cp_num_read - kl_size;
    frame->container_position = start_position;
    frame->cp_file_position = package->cp_file_position;
    frame->file_position = package->cp_file_position + (int64_t)element_offset;
    frame->kl_size = (uint8_t)kl_size;
    frame->file_id = mStream.file_id;
    frame->element_key = *key;
    if (mIndexTableHelper.HaveEditUnit(start_position))
      frame->temporal_reordering = mIndexTableHelper.GetTemporalReordering((uint32_t)element_offset);
  }
  (*track_frames)[track_number] = frame;
  return frame;
}

void EssenceReader::CheckPackageSoundElement(const mxfKey *key, uint64_t len, PackageRead *package) {
  uint32_t track_number = mxf_get_track_number(key);
  CheckNotPastTrackEnd(track_number, mFile->tell());
  for (const ShortSoundElement &end : package->track_ends) {
    if (end.track_number == track_number) ThrowSoundElementSize(end);
  }
  if (CheckSoundElementSize(key, len)) return;
  ShortSoundElement element = {mPosition, mFile->tell(), len, track_number};
  auto end = mTrackEnds.find(track_number);
  if (end != mTrackEnds.end() && element.edit_unit + 1 == end->second)
    package->track_ends.push_back(element);
  else
    package->short_sounds.push_back(element);
}

void EssenceReader::ReadElementInto(Frame *frame, const mxfKey *key, uint64_t len) {
  if (len > UINT32_MAX || (uint64_t)frame->GetSize() + len > UINT32_MAX) {
    KIV_THROW("Essence element at file position 0x%" PRIx64 " of %" PRIu64 " bytes makes a frame of 4 GiB or more",
              (uint64_t)mFile->tell(), len);
  }
  // the length comes from the file: nothing is allocated for bytes that are not there
  if (!HaveFileBytes(mFile->tell(), len)) {
    mNeedsBytesPastEnd = true;
    THROW_SHORT_READ(num_read == len);
  }
  if (!mFixedElementSizes.empty()) CheckFixedElementSize(key, len);
  frame->Grow((uint32_t)len);
  if (mSkipEssence) {
    mFile->skip(len);
  } else {
    uint32_t num_bytes = mFile->read(frame->GetBytesAvailable(), (uint32_t)len);
    if (num_bytes != len) THROW_SHORT_READ(num_read == len);
  }
  frame->IncrementSize((uint32_t)len);
  frame->read_samples++;
}

void EssenceReader::CompleteContentPackage(const PackageRead &package) {
  if (package.have_size) {
    if (package.to_essence_end && (int64_t)package.cp_num_read < package.cp_size && mAtCPStart &&
        mBasePosition > mPosition)
      ThrowPastIndexEnd(&mNextKey, mFilePosition);
    if ((int64_t)package.cp_num_read != package.cp_size) {
      KIV_THROW("Read content package size (0x%" PRIx64 ") does not match size in index (0x%" PRIx64
                ") at file position 0x%" PRIx64,
                package.cp_num_read, (uint64_t)package.cp_size, (uint64_t)mFile->tell());
    }
  } else if (!mPackageEndsFile) {
    mIndexTableHelper.UpdateIndex(mPosition, mEssenceChunkHelper.GetEssenceOffset(package.cp_file_position),
                                  (int64_t)package.cp_num_read);
    CompleteAtFooter();
  }
  if (!package.short_sounds.empty()) AcceptShortSoundElements(package.short_sounds);
  for (const ShortSoundElement &element : package.track_ends) AcceptTrackEndSound(element);
}

uint32_t EssenceReader::ReadClipWrappedSamples(uint32_t num_samples) {
  if ((!mEssenceChunkHelper.IsComplete() || !mIndexTableHelper.IsComplete()) && mPosition == 0) {
    mNeedsBytesPastEnd = false;
    try {
      if (!SeekEssence(0)) return 0;
    } catch (...) {
      if (!AtEndOfAvailableData()) throw;
      mEndOfData = true;
      return 0;
    }
    if (mIndexTableHelper.GetNumSegments() == 0 && mAtCPStart) ReadIndexPastClip();
  }

  Frame *frame = mBuffer.GetFrame(0);

  // A clip whose length is known while the index is not (a file read sequentially) ends with
  // its last whole edit unit.
  uint32_t edit_unit_size = mIndexTableHelper.GetEditUnitSize();
  if (!mIndexTableHelper.IsComplete() && edit_unit_size > 0 && mEssenceChunkHelper.GetNumChunks() > 0 &&
      mEssenceChunkHelper.GetChunk(mEssenceChunkHelper.GetNumChunks() - 1).is_complete) {
    int64_t clip_edit_units = mEssenceChunkHelper.GetEssenceDataSize() / edit_unit_size;
    int64_t left = clip_edit_units > mPosition ? clip_edit_units - mPosition : 0;
    if (left < (int64_t)num_samples) num_samples = (uint32_t)left;
  }

  uint32_t total_num_samples = 0;
  while (total_num_samples < num_samples) {
    mxfUL key;
    int64_t file_position;
    int64_t size;
    uint32_t group_num_samples = 1;
    if (mImageStartOffset == 0 && mImageEndOffset == 0)
      GetEditUnitGroup(mPosition, num_samples - total_num_samples, &key, &file_position, &size, &group_num_samples);
    else
      GetEditUnit(mPosition, &key, &file_position, &size);

    if (!frame) {
      if (!mSpool.IsOpen()) mFile->seek(file_position + size, SEEK_SET);
      mPosition += group_num_samples;
      total_num_samples += group_num_samples;
      continue;
    }

    if (size < (int64_t)mImageStartOffset + mImageEndOffset) {
      KIV_THROW("Clip-wrapped edit unit %" PRId64 " of %" PRId64
                " bytes is smaller than the image start and end offsets (%u and %u bytes)",
                mPosition, size, mImageStartOffset, mImageEndOffset);
    }
    if (size > UINT32_MAX || (uint64_t)frame->GetSize() + (uint64_t)size > UINT32_MAX) {
      KIV_THROW("Clip-wrapped edit units from %" PRId64 " of %" PRId64 " bytes make a frame of 4 GiB or more",
                mPosition, size);
    }
    if (!HaveFileBytes(file_position, (uint64_t)size)) {
      // an incomplete file ends with the whole edit units it holds
      mNeedsBytesPastEnd = true;
      if (!AtEndOfAvailableData()) THROW_SHORT_READ(num_read == size);
      int64_t edit_unit_size = size / group_num_samples;
      int64_t whole = mKnownFileSize > file_position ? (mKnownFileSize - file_position) / edit_unit_size : 0;
      mEndOfData = true;
      if (whole == 0) break;
      group_num_samples = (uint32_t)whole;
      size = edit_unit_size * whole;
    }
    frame->Grow((uint32_t)size);
    uint8_t *bytes = frame->GetBytesAvailable();
    ReadClipBytes(file_position, bytes, (uint32_t)size);

    uint32_t kept_size = (uint32_t)size - mImageEndOffset;
    if (mImageStartOffset > 0) {
      memmove(bytes, bytes + mImageStartOffset, kept_size - mImageStartOffset);
      kept_size -= mImageStartOffset;
    }
    if (frame->read_samples == 0) {
      frame->container_position = mPosition;
      if (mIndexTableHelper.GetNumSegments() > 0)
        frame->temporal_reordering = mIndexTableHelper.GetTemporalReordering(0);
      frame->cp_file_position = file_position + mImageStartOffset;
      frame->file_position = frame->cp_file_position;
      frame->file_id = mStream.file_id;
      frame->element_key = key;
    }
    frame->IncrementSize(kept_size);
    frame->read_samples += group_num_samples;
    mPosition += group_num_samples;
    total_num_samples += group_num_samples;
    if (mEndOfData) break;
  }

  KIV_ASSERT(mEndOfData || total_num_samples == num_samples);
  return total_num_samples;
}

void EssenceReader::GetEditUnit(int64_t position, mxfUL *key, int64_t *file_position, int64_t *size) {
  int64_t offset;
  mIndexTableHelper.GetEditUnit(position, &offset, size);
  // the index splits the clip: its first entry starts it, each next one lies further on, and
  // every edit unit ends within it
  if (position == 0 && offset != 0)
    KIV_THROW("Index entry of edit unit 0 gives stream offset %" PRId64 " where the clip starts, at 0", offset);
  int64_t clip_size = mEssenceChunkHelper.GetEssenceDataSize();
  if (offset < 0 || (mEssenceChunkHelper.IsComplete() && (offset >= clip_size || *size > clip_size - offset))) {
    KIV_THROW("Index entry of edit unit %" PRId64 " gives stream offset %" PRId64 " and a size of %" PRId64
              " bytes, which the clip's %" PRId64 " bytes do not hold",
              position, offset, *size, clip_size);
  }
  if (*size <= 0) {
    KIV_THROW("Index entry of edit unit %" PRId64 " gives stream offset %" PRId64
              ", not before the next edit unit's %" PRId64,
              position, offset, offset + *size);
  }
  mEssenceChunkHelper.GetKeyAndFilePosition(offset, *size, key, file_position);
}

void EssenceReader::GetEditUnitGroup(int64_t position, uint32_t max_samples, mxfUL *key, int64_t *file_position,
                                     int64_t *size, uint32_t *num_samples) {
  KIV_CHECK(max_samples > 0);
  if (max_samples == 1 || mIndexTableHelper.GetEditUnitSize() == 0) {
    GetEditUnit(position, key, file_position, size);
    *num_samples = 1;
    return;
  }

  int64_t first_file_position;
  int64_t first_size;
  GetEditUnit(position, key, &first_file_position, &first_size);

  // the largest n whose last edit unit still lies where a contiguous run puts it
  uint32_t lo = 1;
  uint32_t hi = max_samples;
  uint32_t upper = max_samples;
  while (true) {
    uint32_t right_num_samples = hi;
    mxfUL right_key;
    int64_t right_file_position;
    int64_t right_size;
    GetEditUnit(position + right_num_samples - 1, &right_key, &right_file_position, &right_size);
    if (right_size != mIndexTableHelper.GetEditUnitSize()) {
      KIV_THROW("Index gives edit unit %" PRId64 " a size of %" PRId64 " bytes where its edit unit size is %u",
                position + right_num_samples - 1, right_size, mIndexTableHelper.GetEditUnitSize());
    }
    int64_t expected = first_file_position + mIndexTableHelper.GetEditUnitSize() * (int64_t)(right_num_samples - 1);
    if (right_file_position == expected) {
      lo = hi;
      uint32_t next = (uint32_t)(((uint64_t)hi + upper + 1) / 2);
      if (next == hi) break;
      hi = next;
    } else if (right_file_position > expected) {
      upper = hi;
      hi = (hi + lo) / 2;
      if (hi == lo) break;
    } else {
      KIV_THROW("Edit unit %" PRId64 " lies at file position 0x%" PRIx64 ", before the position 0x%" PRIx64
                " its constant edit unit size gives",
                position + right_num_samples - 1, (uint64_t)right_file_position, (uint64_t)expected);
    }
  }

  *file_position = first_file_position;
  *size = (int64_t)mIndexTableHelper.GetEditUnitSize() * lo;
  *num_samples = lo;
}

void EssenceReader::SetReadLimits(int64_t start_position, int64_t duration) {
  if (mIndexTableHelper.IsComplete()) {
    mReadStartPosition = LegitimisePosition(start_position);
    if (duration <= 0 || mIndexTableHelper.GetDuration() == 0) {
      mReadDuration = 0;
    } else {
      int64_t last =
          start_position > 0 && duration > INT64_MAX - start_position ? INT64_MAX : start_position + duration - 1;
      mReadDuration = LegitimisePosition(last) - mReadStartPosition + 1;
    }
  } else {
    mReadStartPosition = start_position < 0 ? 0 : start_position;
    mReadDuration = duration < 0 ? 0 : duration;
  }
}

int64_t EssenceReader::LegitimisePosition(int64_t position) const {
  if (position < 0 || mIndexTableHelper.GetDuration() == 0) return 0;
  if (position >= mIndexTableHelper.GetDuration()) return mIndexTableHelper.GetDuration() - 1;
  return position;
}

bool EssenceReader::GetIndexEntry(MXFIndexEntryExt *entry, int64_t position) {
  if (!mIndexTableHelper.GetIndexEntry(entry, position)) return false;
  mxfUL key;
  mEssenceChunkHelper.GetKeyAndFilePosition(entry->container_offset, entry->edit_unit_size, &key, &entry->file_offset);
  return true;
}

int64_t EssenceReader::GetIndexedFilePosition(int64_t position) {
  // a constant edit unit size segment of unknown duration (a file written in one pass) gives the
  // offset of every edit unit; the chunk map tells whether the file holds it yet
  bool open_cbe = mIndexTableHelper.GetEditUnitSize() > 0 && mIndexTableHelper.GetDuration() == 0 &&
                  mIndexTableHelper.GetNumSegments() > 0;
  if (!mIndexTableHelper.HaveEditUnitOffset(position) && !open_cbe) return -1;
  int64_t offset = position == 0 ? 0 : mIndexTableHelper.GetEditUnitOffset(position);
  if (!mEssenceChunkHelper.HaveFilePosition(offset)) return -1;
  // the end of a finished last chunk is the start of one not yet found
  if (!mEssenceChunkHelper.IsComplete() && mEssenceChunkHelper.GetNumChunks() > 0) {
    const EssenceChunk &last = mEssenceChunkHelper.GetChunk(mEssenceChunkHelper.GetNumChunks() - 1);
    if (last.is_complete && offset >= last.essence_offset + last.size) return -1;
  }
  return mEssenceChunkHelper.GetFilePosition(offset);
}

bool EssenceReader::SeekEssence(int64_t base_position) {
  KIV_ASSERT(base_position >= 0);
  if (mAtCPStart && base_position == mBasePosition) return true;

  try {
    int64_t file_position = -1;
    if (base_position == mLastKnownBasePosition)
      file_position = mLastKnownFilePosition;
    else
      file_position = GetIndexedFilePosition(base_position);

    if (file_position >= 0) {
      CheckNoPackageAfterShortSound(base_position);
      mFile->seek(file_position, SEEK_SET);
      mCurrentPartition = GetPartitionIndex(file_position);
      mBasePosition = base_position;
      mFilePosition = file_position;
      if (base_position > mLastKnownBasePosition) {
        mLastKnownBasePosition = base_position;
        mLastKnownFilePosition = file_position;
        if (!mEssenceChunkHelper.IsComplete()) mEssenceChunkHelper.UpdateLastChunk(file_position, false);
      }
      ResetNextKL();
      mAtCPStart = true;
      mResyncRequired = false;
      return true;
    }

    KIV_ASSERT(!mEssenceChunkHelper.IsComplete() || !mIndexTableHelper.IsComplete());

    if (mBasePosition < 0) {
      if (mEssenceChunkHelper.GetNumChunks() > 0 && mStream.wrapping == MXF_FRAME_WRAPPED) {
        // the chunk map of a file whose partitions are all known starts at the first content package
        const EssenceChunk &first_chunk = mEssenceChunkHelper.GetChunk(0);
        mFile->seek(first_chunk.file_position, SEEK_SET);
        mCurrentPartition = first_chunk.partition_id;
        SetContentPackageStart(0, first_chunk.file_position, true);
      } else {
        if (mResyncRequired && mSearchFilePosition >= 0 && mFile->isSeekable()) {
          mFile->seek(mSearchFilePosition, SEEK_SET);
          mCurrentPartition = mSearchPartition;
          ResetNextKL();
        }
        if (!SeekContentPackageStart()) return false;
        SetContentPackageStart(0, -1, false);
      }
    } else if (mLastKnownBasePosition > mBasePosition || mResyncRequired) {
      KIV_ASSERT(mLastKnownBasePosition < base_position);
      mFile->seek(mLastKnownFilePosition, SEEK_SET);
      mCurrentPartition = GetPartitionIndex(mLastKnownFilePosition);
      mBasePosition = mLastKnownBasePosition;
      mFilePosition = mLastKnownFilePosition;
      ResetNextKL();
      mAtCPStart = true;
      mResyncRequired = false;
    }
    // walking goes forward only: a position behind it must have been found above
    KIV_CHECK(base_position >= mBasePosition);

    mxfKey key;
    uint8_t llen;
    uint64_t len;
    while (mBasePosition < base_position) {
      if (!ReadFirstEssenceKL(&key, &llen, &len)) return false;
      if (mBasePosition >= base_position) break;

      int64_t cp_position = mBasePosition;
      int64_t cp_file_position = mFilePosition;
      mFile->skip(len);
      ResetNextKL();
      mAtCPStart = false;
      uint64_t cp_size = mxfKey_extlen + llen + len;
      while (ReadNonfirstEssenceKL(&key, &llen, &len, true)) {
        mFile->skip(len);
        cp_size += mxfKey_extlen + llen + len;
      }
      if (mPackageEndsFile) continue;
      mIndexTableHelper.UpdateIndex(cp_position, mEssenceChunkHelper.GetEssenceOffset(cp_file_position),
                                    (int64_t)cp_size);
      CompleteAtFooter();
    }
    return true;
  } catch (...) {
    SetResyncRequired();
    throw;
  }
}

size_t EssenceReader::GetPartitionIndex(int64_t file_position) const {
  const std::vector<klvobj::Partition *> &partitions = mFile->getPartitions();
  size_t lo = 0;
  size_t hi = partitions.size();
  // the last partition whose pack lies at or before the position
  while (hi - lo > 1) {
    size_t mid = lo + (hi - lo) / 2;
    if (mRunInLen + (int64_t)partitions[mid]->getThisPartition() <= file_position)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

bool EssenceReader::SeekContentPackageStart() {
  mxfKey key;
  uint8_t llen = 0;
  uint64_t len = 0;
  // a partition pack or random index pack that ended the last content package is dealt with first
  bool have_kl = !mxf_equals_key(&mNextKey, &g_Null_Key);
  if (have_kl) {
    key = mNextKey;
    llen = mNextLLen;
    len = mNextLen;
  }
  ResetNextKL();

  uint32_t body_sid = mStream.body_sid;
  uint32_t index_sid = mStream.index_sid;
  bool seekable = mFile->isSeekable();
  // a KLV starts where a partition pack's value ends: other bytes there tell that its length is wrong
  int64_t pack_position = -1;
  while (true) {
    // a file whose partitions were all known at the open walks on while its index is incomplete
    if (mFileIsComplete && mIndexTableHelper.IsComplete()) return false;

    if (!have_kl) {
      if (mBasePosition < 0) {
        mSearchFilePosition = mFile->tell();
        mSearchPartition = mCurrentPartition;
      }
      // a footer that ends the file without a random index pack
      if (mHaveFooter && seekable && mFile->tell() >= mFile->size()) {
        SetFileIsComplete();
        return false;
      }
      int64_t after_pack = mFile->tell();
      try {
        mFile->readNextNonFillerKL(&key, &llen, &len);
      } catch (...) {
        // the end of what an incomplete file holds so far, which may cut a walked stream short
        if (mWalk && mFile->tell() > after_pack) mWalk->TakeCutKLV();
        throw;
      }
      if (pack_position >= 0 && !mxf_is_ul(reinterpret_cast<const mxfUID *>(&key))) {
        KIV_THROW("Partition pack at file position 0x%" PRIx64
                  " is followed by bytes that start no KLV, at file position 0x%" PRIx64 ": its length is wrong",
                  (uint64_t)pack_position, (uint64_t)after_pack);
      }
    }
    have_kl = false;
    pack_position = -1;

    klvobj::Partition *partition = mFile->getPartitions()[mCurrentPartition];
    if (mxf_is_partition_pack(&key)) {
      if (partition->getBodySID() == body_sid)
        mEssenceChunkHelper.UpdateLastChunk(mFile->tell() - mxfKey_extlen - llen, true);
      pack_position = mFile->tell() - mxfKey_extlen - llen;
      ReadNextPartition(&key, llen, len);
    } else if (mxf_equals_key(&key, &g_RandomIndexPack_key)) {
      if (!mHaveFooter) KIV_THROW("Encountered a RIP key before a footer partition pack");
      // the walk goes on from after the file's last KLV
      if (mWalk) PassKLV(&key, llen, len);
      SetFileIsComplete();
      return false;
    } else if (mxf_is_primer_pack(&key)) {
      uint64_t header_byte_count = partition->getHeaderByteCount();
      if (header_byte_count > mxfKey_extlen + llen + len)
        mFile->skip(header_byte_count - mxfKey_extlen - llen);
      else
        mFile->skip(len);
    } else if (mxf_is_index_table_segment(&key)) {
      if (!mIndexTableHelper.IsComplete() && partition->getIndexSID() == index_sid && index_sid != 0) {
        // frames that the first element decided must be the index's: the last package walked lies
        // where the index places its edit unit
        int64_t walked = -1;
        bool check_walked = mWrappingSettled && mStream.wrapping == MXF_FRAME_WRAPPED && mLastKnownBasePosition > 0 &&
                            mIndexTableHelper.HaveEditUnit(mLastKnownBasePosition);
        if (check_walked) walked = mIndexTableHelper.GetEditUnitOffset(mLastKnownBasePosition);
        int64_t end = mIndexTableHelper.ReadIndexTableSegment(len);
        if (check_walked && mIndexTableHelper.HaveEditUnit(mLastKnownBasePosition) &&
            mIndexTableHelper.GetEditUnitOffset(mLastKnownBasePosition) != walked) {
          KIV_THROW("Content package of edit unit %" PRId64 " at file position 0x%" PRIx64
                    " lies at essence offset %" PRId64 " where the index places that edit unit at %" PRId64
                    ": its element is no frame",
                    mLastKnownBasePosition, (uint64_t)mLastKnownFilePosition, walked,
                    mIndexTableHelper.GetEditUnitOffset(mLastKnownBasePosition));
        }
        bool footer_segment = mHaveFooter && mCurrentPartition + 1 == mFile->getPartitions().size() && end >= 0;
        // the footer's index ends where the file's edit units end: a package walked past it is none
        if (footer_segment && end > 0 && end <= mLastKnownBasePosition) {
          KIV_THROW("Content package of edit unit %" PRId64 " at file position 0x%" PRIx64 " lies past the %" PRId64
                    " edit units that the footer's index holds",
                    mLastKnownBasePosition, (uint64_t)mLastKnownFilePosition, end);
        }
        if (footer_segment && end >= mIndexTableHelper.GetDuration()) SetFileIsComplete();
      } else {
        PassKLV(&key, llen, len);
      }
    } else if (partition->getBodySID() != body_sid ||
               (mxf_equals_key(&mEssenceStartKey, &g_Null_Key) && !is_essence_element(&key)) ||
               (!mxf_equals_key(&mEssenceStartKey, &g_Null_Key) && !mxf_equals_key(&key, &mEssenceStartKey))) {
      PassKLV(&key, llen, len);
    } else if (mStream.wrapping == MXF_CLIP_WRAPPED && !mStream.GetTrackByNumber(mxf_get_track_number(&key))) {
      mEssenceChunkHelper.CheckClipElementTrack(&key, mFile->tell() - mxfKey_extlen - llen);
      mFile->skip(len);
    } else {
      CheckPartitionNotMoved(mCurrentPartition);
      if (!mEssenceChunkHelper.IsComplete() && (mStream.wrapping == MXF_CLIP_WRAPPED ||
                                                mEssenceChunkHelper.GetNumIndexedPartitions() <= mCurrentPartition)) {
        mEssenceChunkHelper.AppendChunk(mCurrentPartition, mFile->tell(), &key, llen, len);
      }
      if (mxf_equals_key(&mEssenceStartKey, &g_Null_Key)) mEssenceStartKey = key;
      if (mStream.wrapping == MXF_CLIP_WRAPPED && len <= (uint64_t)(INT64_MAX - mFile->tell()))
        mClipValueEnd = mFile->tell() + (int64_t)len;
      SetNextKL(&key, llen, len);
      return true;
    }
  }
}

void EssenceReader::CheckPartitionNotMoved(size_t partition) const {
  // a pack that lies elsewhere than it says was moved, or bytes before it were lost or added
  uint64_t offset = mFile->getPartitions()[partition]->getThisPartition();
  auto moved = mFile->getMovedPartitions().find(offset);
  if (moved == mFile->getMovedPartitions().end()) return;
  KIV_THROW("Partition pack at file position 0x%" PRIx64 " gives ThisPartition 0x%" PRIx64
            ", not where it lies: the essence that follows it is damaged",
            (uint64_t)(mRunInLen + (int64_t)offset), moved->second);
}

void EssenceReader::ReadNextPartition(const mxfKey *key, uint8_t llen, uint64_t len) {
  int64_t partition_position = mFile->tell() - mxfKey_extlen - llen;
  const std::vector<klvobj::Partition *> &partitions = mFile->getPartitions();

  // a pack met again (walking a file whose partitions are all known, or after a failed read)
  size_t known = GetPartitionIndex(partition_position);
  if (partition_position >= 0 && mRunInLen + (int64_t)partitions[known]->getThisPartition() == partition_position) {
    mFile->skip(len);
    mCurrentPartition = known;
    return;
  }

  if (partition_position < 0 || mFile->getPartitions().back()->getThisPartition() >= (uint64_t)partition_position) {
    KIV_THROW("Partition pack at file position 0x%" PRIx64 " lies before the last partition known, at 0x%" PRIx64,
              (uint64_t)partition_position, (uint64_t)mFile->getPartitions().back()->getThisPartition());
  }
  klvobj::Partition *partition = mFile->readNextPartition(key, llen, len);
  mCurrentPartition = partitions.size() - 1;
  auto moved = mFile->getMovedPartitions().find(partition->getThisPartition());
  if (moved != mFile->getMovedPartitions().end()) {
    log_warn("Updating (in-memory) partition property ThisPartition %" PRId64 " to actual file position %" PRId64 "\n",
             (int64_t)moved->second, (int64_t)moved->first);
  }

  if (mWalk) mWalk->TakePartition(partition->getBodySID(), partition->getBodyOffset());

  if (mxf_is_footer_partition_pack(key)) {
    if (!mHaveFooter) SetHaveFooter();
    if (partition->getIndexByteCount() == 0) SetFileIsComplete();
  }
}

void EssenceReader::PassKLV(const mxfKey *key, uint8_t llen, uint64_t len) {
  if (!mWalk || !mWalk->TakeKLV(key, llen, len)) mFile->skip(len);
}

void EssenceReader::FinishGenericStreamWalk() {
  KIV_ASSERT(mWalk);
  // after a failed read the file may be anywhere in a KLV, and a stream that cannot seek cannot
  // go back to the last one known
  if (mResyncRequired && !mFile->eof())
    KIV_THROW("The generic streams after the failed essence read cannot be read from an input that cannot seek back");
  if (mStream.wrapping == MXF_CLIP_WRAPPED) {
    // the key and length of the clip are kept for its reads; a clip spooled was read past already
    if (!mSpool.IsOpen() && mClipValueEnd > mFile->tell()) mFile->skip((uint64_t)(mClipValueEnd - mFile->tell()));
    mWalk->Run();
  } else if (!mxf_equals_key(&mNextKey, &g_Null_Key)) {
    // the partition pack, random index pack or element that ended the last content package read
    mWalk->Run(&mNextKey, mNextLLen, mNextLen);
    ResetNextKL();
  } else {
    mWalk->Run();
  }
}

void EssenceReader::SetContentPackageStart(int64_t base_position, int64_t file_position, bool at_key) {
  CheckNoPackageAfterShortSound(base_position);
  mBasePosition = base_position;
  mFilePosition = file_position < 0 ? mFile->tell() : file_position;
  if (!at_key && mStream.wrapping == MXF_FRAME_WRAPPED) {
    KIV_ASSERT(mNextLLen != 0);
    mFilePosition -= mxfKey_extlen + mNextLLen;
  }
  if (mBasePosition > mLastKnownBasePosition) {
    mLastKnownBasePosition = mBasePosition;
    mLastKnownFilePosition = mFilePosition;
    if (!mEssenceChunkHelper.IsComplete()) mEssenceChunkHelper.UpdateLastChunk(mFilePosition, false);
  }
  if (at_key) ResetNextKL();
  mAtCPStart = true;
  mResyncRequired = false;
}

bool EssenceReader::ReadFirstEssenceKL(mxfUL *key, uint8_t *llen, uint64_t *len) {
  try {
    size_t start_index = 0;
    if (mAtCPStart) {
      if (mxf_equals_key(&mNextKey, &g_Null_Key)) {
        mxfKey next_key;
        uint8_t next_llen;
        uint64_t next_len;
        mFile->readKL(&next_key, &next_llen, &next_len);
        SetNextKL(&next_key, next_llen, next_len);
        // a package read first through the index after a track's end (sound that runs on past the
        // picture) may start with another track's element than the first package
        if (mxf_equals_key(&mEssenceStartKey, &g_Null_Key) && (mBasePosition == 0 || !AnyTrackEnded(mBasePosition)))
          mEssenceStartKey = next_key;
      }
      // a walked package that ended at an element out of the layout left that element here;
      // after the end of the tracks that start the layout, the package starts with the next
      if (!mxf_equals_key(&mEssenceStartKey, &g_Null_Key) && !mxf_equals_key(&mEssenceStartKey, &mNextKey)) {
        bool starts_package;
        if (mHaveLayout) {
          start_index = GetPackageStartIndex(&mNextKey);
          starts_package = start_index < mLayout.size();
        } else {
          starts_package = HasEnded(&mEssenceStartKey, mBasePosition) && is_essence_element(&mNextKey) &&
                           !HasEnded(&mNextKey, mBasePosition);
        }
        if (!starts_package) KIV_THROW("First element in content package has different key than before");
      }
    } else {
      if (!SeekContentPackageStart()) return false;
      SetContentPackageStart(mBasePosition + 1, -1, false);
    }
    SetLastKLV(&mNextKey, mFilePosition + mxfKey_extlen + mNextLLen, mNextLen);
    mLayoutIndex = start_index + 1;
    mPackageEndsFile = false;
    if (!mHaveLayout) mFirstPackageKeys.assign(1, mNextKey);
    *key = mNextKey;
    *llen = mNextLLen;
    *len = mNextLen;
    return true;
  } catch (...) {
    SetResyncRequired();
    throw;
  }
}

bool EssenceReader::ReadNonfirstEssenceKL(mxfUL *key, uint8_t *llen, uint64_t *len, bool walked) {
  KIV_ASSERT(mxf_equals_key(&mNextKey, &g_Null_Key) && !mAtCPStart);
  // An incomplete file that ends right after a package with every element of the layout ends with
  // that whole package; it is not indexed, as fill may still follow it in a growing file.
  if (walked && mHaveLayout && mLayoutIndex == mLayout.size() && !mFileIsComplete && !mHaveFooter &&
      !HaveFileBytes(mFile->tell(), 1)) {
    mPackageEndsFile = true;
    return false;
  }
  try {
    mFile->readKL(key, llen, len);
    // every KLV of a content package is a key of the registry's: other bytes mean that the
    // length before them is wrong, and would be taken for KLVs of their own
    if (!mxf_is_ul(reinterpret_cast<const mxfUID *>(key))) ThrowNoKLVAfterLast(mxfKey_extlen + *llen);
    SetLastKLV(key, mFile->tell(), *len);
    bool package_end = mxf_equals_key(key, &mEssenceStartKey);
    bool partition_end = !package_end && (mxf_is_partition_pack(key) || mxf_equals_key(key, &g_RandomIndexPack_key));
    if (walked && mHaveLayout && !mTrackEnds.empty()) SkipEndedLayoutElements(key);
    if (walked && (package_end || partition_end)) {
      if (!mHaveLayout) {
        mLayout = mFirstPackageKeys;
        mHaveLayout = true;
      } else if (mLayoutIndex != mLayout.size()) {
        ThrowLayoutMismatch(mxfKey_extlen + *llen);
      }
    }
    if (package_end) {
      SetNextKL(key, *llen, *len);
      SetContentPackageStart(mBasePosition + 1, -1, false);
      return false;
    }
    if (partition_end) {
      mEssenceChunkHelper.UpdateLastChunk(mFile->tell() - mxfKey_extlen - *llen, true);
      if (!mHaveFooter && mxf_is_footer_partition_pack(key)) SetHaveFooter();
      SetNextKL(key, *llen, *len);
      return false;
    }
    if (walked && !mxf_is_filler(key)) {
      // A walked package holds the elements of the first one, in its order, each once. An element
      // past them (or a second one of a track in the first package) starts the next package, whose
      // first key then fails it: two edit units are never handed out as one. Past the read limit
      // no read would meet that first key: the bytes after the last package read are damaged, as
      // where its last element was cut short, and fail it.
      bool ends_package;
      if (mHaveLayout) {
        ends_package = mLayoutIndex == mLayout.size();
        if (!ends_package && !mxf_equals_key(key, &mLayout[mLayoutIndex])) ThrowLayoutMismatch(mxfKey_extlen + *llen);
        mLayoutIndex++;
      } else {
        ends_package = false;
        for (const mxfKey &seen : mFirstPackageKeys) ends_package = ends_package || mxf_equals_key(&seen, key);
        if (ends_package) {
          mLayout = mFirstPackageKeys;
          mHaveLayout = true;
        } else {
          mFirstPackageKeys.push_back(*key);
        }
      }
      if (ends_package) {
        if (mBasePosition >= GetReadLimitEnd() - 1) {
          KIV_THROW("Bytes at file position 0x%" PRIx64 " after the content package of edit unit %" PRId64
                    " at file position 0x%" PRIx64 " are neither the next content package, a partition pack nor fill",
                    (uint64_t)(mFile->tell() - (int64_t)(mxfKey_extlen + *llen)), mBasePosition,
                    (uint64_t)mFilePosition);
        }
        SetNextKL(key, *llen, *len);
        SetContentPackageStart(mBasePosition + 1, -1, false);
        return false;
      }
    }
    return true;
  } catch (...) {
    SetResyncRequired();
    throw;
  }
}

bool EssenceReader::CheckSoundElementSize(const mxfKey *key, uint64_t len) {
  auto sizes = mPCMElementSizes.find(mxf_get_track_number(key));
  if (sizes == mPCMElementSizes.end()) return true;
  for (uint32_t size : sizes->second.sizes) {
    if (len == size) return true;
  }
  if (len < sizes->second.most && len % sizes->second.block_align == 0) return false;
  ThrowSoundElementSize({mBasePosition, mFile->tell(), len, mxf_get_track_number(key)});
}

void EssenceReader::ThrowSoundElementSize(const ShortSoundElement &element) {
  KIV_THROW("Sound element of %" PRIu64 " bytes at file position 0x%" PRIx64
            " in the content package of edit unit %" PRId64 " is no size the track's sample sequence allows",
            element.len, (uint64_t)element.file_position, element.edit_unit);
}

void EssenceReader::AcceptTrackEndSound(const ShortSoundElement &element) {
  // a walk that found the next package at an element of the track: the track goes on
  if (mAtCPStart && mBasePosition > element.edit_unit && is_essence_element(&mNextKey) &&
      mxf_get_track_number(&mNextKey) == element.track_number)
    ThrowSoundElementSize(element);
  // told once, not again when the edit unit is read again
  if (!mTrackEndSounds.emplace(element.track_number, element).second) return;
  bool last = IsLastPackage(element.edit_unit);
  // in the last package it is the end of the file's sound too, which no package follows
  if (last && !mHaveShortSound) {
    mHaveShortSound = true;
    mShortSound = element;
  }
  WarnShortSound(element, last);
}

void EssenceReader::CheckNotPastTrackEnd(uint32_t track_number, int64_t file_position) {
  auto known = mTrackEndSounds.find(track_number);
  if (known == mTrackEndSounds.end()) return;
  const ShortSoundElement &end = known->second;
  // the short element itself, read again, or an element of an edit unit before it
  if (mPosition < end.edit_unit || (mPosition == end.edit_unit && file_position <= end.file_position)) return;
  ThrowSoundElementSize(end);
}

bool EssenceReader::AnyTrackEnded(int64_t position) const {
  for (const auto &end : mTrackEnds) {
    if (end.second <= position) return true;
  }
  return false;
}

bool EssenceReader::HasEnded(const mxfKey *key, int64_t position) const {
  if (!is_essence_element(key)) return false;
  auto end = mTrackEnds.find(mxf_get_track_number(key));
  return end != mTrackEnds.end() && end->second <= position;
}

void EssenceReader::SkipEndedLayoutElements(const mxfKey *key) {
  if (mxf_is_filler(key)) return;
  while (mLayoutIndex < mLayout.size() && !mxf_equals_key(key, &mLayout[mLayoutIndex]) &&
         HasEnded(&mLayout[mLayoutIndex], mBasePosition))
    mLayoutIndex++;
}

size_t EssenceReader::GetPackageStartIndex(const mxfKey *key) const {
  for (size_t i = 0; i < mLayout.size(); i++) {
    if (mxf_equals_key(key, &mLayout[i])) return i;
    if (!HasEnded(&mLayout[i], mBasePosition)) break;
  }
  return mLayout.size();
}

bool EssenceReader::IsLastPackage(int64_t edit_unit) const {
  // a complete index tells the last edit unit; a walk, what ends the package
  if (mIndexTableHelper.IsComplete() && mIndexTableHelper.HaveEditUnit(edit_unit))
    return edit_unit + 1 == mIndexTableHelper.GetDuration();
  return !(mAtCPStart && mBasePosition > edit_unit);
}

void EssenceReader::AcceptShortSoundElements(const std::vector<ShortSoundElement> &elements) {
  int64_t edit_unit = elements[0].edit_unit;
  if (!IsLastPackage(edit_unit)) ThrowSoundElementSize(elements[0]);
  // told once, not again when the last edit unit is read again
  if (mHaveShortSound && mShortSound.edit_unit == edit_unit) return;
  mHaveShortSound = true;
  mShortSound = elements[0];

  for (const ShortSoundElement &element : elements) WarnShortSound(element, true);
}

void EssenceReader::WarnShortSound(const ShortSoundElement &element, bool last_package) {
  const PCMElementSizes &sizes = mPCMElementSizes[element.track_number];
  uint32_t fewest = sizes.fewest;
  uint32_t most = sizes.most;
  uint64_t samples = element.len / sizes.block_align;
  char where[96];
  snprintf(where, sizeof(where),
           last_package ? "the last content package, of edit unit %" PRId64
                        : "the content package of edit unit %" PRId64 ", its track's last",
           element.edit_unit);
  if (fewest == most) {
    log_warn("Sound element at file position 0x%" PRIx64 " in %s, holds %" PRIu64
             " of the %u samples of an edit unit: the sound ends %" PRIu64 " samples short\n",
             (uint64_t)element.file_position, where, samples, most / sizes.block_align,
             most / sizes.block_align - samples);
  } else {
    log_warn("Sound element at file position 0x%" PRIx64 " in %s, holds %" PRIu64
             " samples, fewer than the %u to %u of an edit unit: the sound ends short\n",
             (uint64_t)element.file_position, where, samples, fewest / sizes.block_align, most / sizes.block_align);
  }
}

void EssenceReader::ThrowPastIndexEnd(const mxfKey *key, int64_t file_position) {
  char what[64] = "A content package";
  // the item type of a generic container key: 0x04 and 0x14 are system items
  if (mxf_is_gc_essence_element(key) && (key->octet12 == 0x04 || key->octet12 == 0x14))
    snprintf(what, sizeof(what), "A system item");
  else if (is_essence_element(key))
    snprintf(what, sizeof(what), "An essence element of track number 0x%08x", mxf_get_track_number(key));
  KIV_THROW("%s at file position 0x%" PRIx64 " follows the content package of edit unit %" PRId64
            ", the last that the index holds, before the end of the essence container",
            what, (uint64_t)file_position, mPosition);
}

void EssenceReader::CheckNoPackageAfterShortSound(int64_t base_position) {
  if (mHaveShortSound && base_position > mShortSound.edit_unit) ThrowSoundElementSize(mShortSound);
}

void EssenceReader::CheckFixedElementSize(const mxfKey *key, uint64_t len) {
  auto size = mFixedElementSizes.find(mxf_get_track_number(key));
  if (size == mFixedElementSizes.end() || len == size->second) return;
  // the one clip of whole frames of an OP-Atom file that its labels call frame-wrapped
  if (mxf_is_op_atom(&mStream.op_label) && len % size->second == 0) return;
  KIV_THROW("Picture element of %" PRIu64 " bytes at file position 0x%" PRIx64
            " in the content package of edit unit %" PRId64
            " contradicts the essence descriptor, whose frames are %u bytes",
            len, (uint64_t)mFile->tell(), mBasePosition, size->second);
}

void EssenceReader::ThrowLayoutMismatch(uint64_t kl_size) {
  KIV_THROW("Content package of edit unit %" PRId64 " at file position 0x%" PRIx64
            " does not hold the elements of the packages before it: element %zu at file position 0x%" PRIx64 " differs",
            mBasePosition, (uint64_t)mFilePosition, mLayoutIndex, (uint64_t)(mFile->tell() - (int64_t)kl_size));
}

void EssenceReader::ThrowNoKLVAfterLast(uint64_t kl_size) {
  mNoKLVAfterLast = true;
  KIV_THROW("%s of %" PRIu64 " bytes at file position 0x%" PRIx64 " in the content package of edit unit %" PRId64
            " is followed by bytes that start no KLV, at file position 0x%" PRIx64 ": its length is wrong",
            is_essence_element(&mLastKLVKey) ? "Essence element" : "KLV", mLastKLVLen, (uint64_t)mLastKLVPosition,
            mBasePosition, (uint64_t)(mFile->tell() - (int64_t)kl_size));
}

void EssenceReader::SetLastKLV(const mxfKey *key, int64_t position, uint64_t len) {
  mLastKLVKey = *key;
  mLastKLVPosition = position;
  mLastKLVLen = len;
}

bool EssenceReader::HaveFileBytes(int64_t file_position, uint64_t size) {
  if (!mFile->isSeekable()) return true;
  if (file_position < 0 || size > (uint64_t)(INT64_MAX - file_position)) return false;
  int64_t end = file_position + (int64_t)size;
  // The size is asked again only past the size last seen: a file only grows while it is read, and
  // one that shrank fails the read itself.
  if (end > mKnownFileSize) mKnownFileSize = mFile->size();
  return end <= mKnownFileSize;
}

void EssenceReader::SetHaveFooter() {
  mHaveFooter = true;
  mEssenceChunkHelper.SetIsComplete();
  mIndexTableHelper.SetEssenceDataSize(mEssenceChunkHelper.GetEssenceDataSize());
}

void EssenceReader::CompleteAtFooter() {
  // With every partition known no essence follows the footer: the content package just indexed
  // was the last, and every segment of the file was read at the open.
  if (mFileIsComplete && !mIndexTableHelper.IsComplete() && mxf_is_footer_partition_pack(&mNextKey))
    SetFileIsComplete();
}

void EssenceReader::SetFileIsComplete() {
  // A walk that met the footer has found every content package: the index segments it read
  // hold no edit unit more, or a package was lost before the footer.
  if (!mFileIsComplete && mStream.wrapping == MXF_FRAME_WRAPPED && !mAtomWrappingOpen &&
      mIndexTableHelper.GetNumSegments() > 0 && mIndexTableHelper.GetEditUnitSize() == 0 &&
      mIndexTableHelper.GetDuration() > mLastKnownBasePosition + 1) {
    char message[160];
    snprintf(message, sizeof(message),
             "The index holds %" PRId64 " edit units, but the essence container before the footer holds %" PRId64
             " content packages",
             mIndexTableHelper.GetDuration(), mLastKnownBasePosition + 1);
    mLostPackages = message;
  }
  if (!mHaveFooter) SetHaveFooter();
  mFileIsComplete = true;
  mIndexTableHelper.SetIsComplete();
  SetReadLimits(mReadStartPosition, mReadDuration);
}

void EssenceReader::SetResyncRequired() {
  ResetState();
  mResyncRequired = true;
}

void EssenceReader::ResetState() {
  ResetNextKL();
  mAtCPStart = false;
}

void EssenceReader::ResetNextKL() {
  mNextKey = g_Null_Key;
  mNextLLen = 0;
  mNextLen = 0;
}

void EssenceReader::SetNextKL(const mxfUL *key, uint8_t llen, uint64_t len) {
  mNextKey = *key;
  mNextLLen = llen;
  mNextLen = len;
}
