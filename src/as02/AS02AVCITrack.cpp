/*
 * Writes AVC-Intra frames into an AS-02 track file and indexes them with a constant frame size per
 * index segment. Each frame goes through the writer helper, which decides by mode whether the
 * header is kept, added or left out, and the resulting pieces are written as one sample. The
 * second frame written settles whether the index needs one segment or two. The index is written
 * first with room to spare and later rewritten in the same space.
 */
#include "src/as02/AS02AVCITrack.h"

#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_index_table.h"
#include "objects/File.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"
#include "src/common/KIVException.h"
#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"

namespace kiv {

namespace {

// The list is expanded through the macro, one table row per entry. The table is searched both
// ways: SetMode goes from the track's mode to the helper's, SelectAVCIMode from the helper's to
// the track's.
const AVCIKindModeRow<AS02AVCIMode> MODES[] = {
#define KIV_AS02_AVCI_MODE(program_mode, kind_mode, helper_mode) {program_mode, kind_mode, helper_mode},
#include "src/writer_helper/avci_modes.def"
};

}  // namespace

const mxfKey AS02AVCITrack::VIDEO_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                                 0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, 0x05, 0x00};

AS02AVCITrack::AS02AVCITrack(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
                             const std::string &rel_uri)
    : AS02PictureTrack(clip, track_index, essence_type, file, rel_uri),
      mFirstFrameHeaderOnly(false),
      mIndexSegment1(nullptr),
      mIndexSegment2(nullptr),
      mIndexReserveEndPos(0) {
  mAVCIDescriptorHelper = dynamic_cast<AVCIMXFDescriptorHelper *>(mDescriptorHelper);
  // The base class supplies the descriptor helper; an essence type whose helper is not an
  // AVC-Intra one stops here.
  KIV_ASSERT(mAVCIDescriptorHelper);
  mWriterHelper.SetDescriptorHelper(mAVCIDescriptorHelper);
  mWriterHelper.SetMode(AVCI_ALL_FRAME_HEADER_MODE);
  SetEssenceElementKey(VIDEO_ELEMENT_KEY);
}

AS02AVCITrack::~AS02AVCITrack() {
  delete mIndexSegment1;
  delete mIndexSegment2;
}

void AS02AVCITrack::SetMode(AS02AVCIMode mode) {
  AVCIMode helper_mode;
  if (find_avci_helper_mode(MODES, mode, &helper_mode)) mWriterHelper.SetMode(helper_mode);
}

// Returns false and leaves the current mode alone when the table has no track mode for the
// requested one.
bool AS02AVCITrack::SelectAVCIMode(AVCIMode mode) {
  AS02AVCIMode kind_mode;
  if (!find_avci_kind_mode(MODES, mode, &kind_mode)) return false;
  SetMode(kind_mode);
  return true;
}

void AS02AVCITrack::SetHeader(const uint8_t *data, uint32_t size) { mWriterHelper.SetHeader(data, size); }

void AS02AVCITrack::SetUseAVCSubDescriptor(bool enable) { mAVCIDescriptorHelper->SetUseAVCSubDescriptor(enable); }

uint32_t AS02AVCITrack::GetSampleWithoutHeaderSize() const {
  return mAVCIDescriptorHelper->GetSampleWithoutHeaderSize();
}

void AS02AVCITrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(data && size && num_samples);

  // every frame is checked before the first is written
  uint32_t sample_size = size / num_samples;
  // Catches a size that does not divide evenly: 10 bytes as 3 samples gives 3 each, and 3 * 3 is
  // not 10.
  KIV_CHECK(sample_size * num_samples == size);
  KIV_CHECK(sample_size == GetSampleSize() || sample_size == GetSampleWithoutHeaderSize());

  const CDataBuffer *pieces;
  uint32_t num_pieces;
  for (uint32_t i = 0; i < num_samples; i++) {
    uint32_t output_size =
        mWriterHelper.ProcessFrame(data + (uint64_t)i * sample_size, sample_size, &pieces, &num_pieces);
    WriteSample(pieces, num_pieces);
    // the second frame tells whether the later frames go without the header
    if (mContainerDuration == 2 && output_size == GetSampleWithoutHeaderSize()) mFirstFrameHeaderOnly = true;
  }
}

void AS02AVCITrack::PostSampleWriting(klvobj::Partition *) { mWriterHelper.CompleteProcess(); }

// The first call creates a segment of duration 0 and sets the reserve; a later call fills in the
// real durations and writes over the same space. With 100 frames and the header only in the first,
// the segments cover frame 0 and then 99 frames from position 1.
void AS02AVCITrack::WriteCBEIndexTable(klvobj::Partition *partition) {
  auto new_segment = [&](int64_t start_position, int64_t duration, uint32_t frame_size) {
    mxfUUID instance_uid;
    mxf_generate_uuid(&instance_uid);
    klvobj::IndexTableSegment *segment = new klvobj::IndexTableSegment();
    segment->setInstanceUID(instance_uid);
    segment->setIndexEditRate(GetSampleRate());
    segment->setIndexStartPosition(start_position);
    segment->setIndexDuration(duration);
    segment->setIndexSID(mIndexSID);
    segment->setBodySID(mBodySID);
    // An edit unit on disk is key, length and frame: a frame of 1000 bytes with a 4-byte length
    // and the 16-byte key counts 1020.
    segment->setEditUnitByteCount(frame_size + mEssenceElementLLen + mxfKey_extlen);
    return segment;
  };

  if (!mIndexSegment1) {
    mIndexSegment1 = new_segment(0, 0, GetSampleSize());
  } else if (mFirstFrameHeaderOnly) {
    mIndexSegment1->setIndexDuration(1);
    if (!mIndexSegment2) mIndexSegment2 = new_segment(1, mContainerDuration - 1, GetSampleWithoutHeaderSize());
  } else {
    mIndexSegment1->setIndexDuration(mContainerDuration);
  }

  partition->markIndexStart(mMXFFile);

  int64_t file_pos = mMXFFile->tell();
  KIV_CHECK(mxf_write_index_table_segment(mMXFFile->getCFile(), mIndexSegment1->getCIndexTableSegment()));
  uint32_t segment_size = (uint32_t)(mMXFFile->tell() - file_pos);
  if (mIndexSegment2) {
    file_pos = mMXFFile->tell();
    KIV_CHECK(mxf_write_index_table_segment(mMXFFile->getCFile(), mIndexSegment2->getCIndexTableSegment()));
    // The reserve was measured on the first segment, so the second must take exactly as many bytes
    // to fit.
    KIV_ASSERT((uint32_t)(mMXFFile->tell() - file_pos) == segment_size);
  }

  // the first write keeps room for the second segment that completion may add
  if (mIndexReserveEndPos == 0) {
    partition->allocateSpaceToKag(mMXFFile, segment_size);
    mIndexReserveEndPos = mMXFFile->tell();
  } else {
    // Filling up to the same end, with one segment or two, keeps whatever follows the index where
    // it is.
    mMXFFile->fillToPosition(mIndexReserveEndPos);
  }

  partition->markIndexEnd(mMXFFile);
}

}  // namespace kiv
