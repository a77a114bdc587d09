/*
 * Feeds MPEG-2 long GOP frames to the content package manager and their index data to the index
 * table. Each frame is first parsed by the writer helper, which yields its position, flags and key
 * frame offset, and often a temporal offset for an earlier frame's entry. The constructor ties the
 * writer helper to the descriptor helper, and PrepareWrite registers the track before any frame is
 * written. CompleteWrite checks what was gathered over all frames and puts it in the file
 * descriptor, which must exist by then.
 */
#include "src/rdd9_mxf/RDD9MPEG2LGTrack.h"

#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/MXFCoding.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/MPEG2LGMXFDescriptorHelper.h"
#include "src/rdd9_mxf/RDD9ContentPackage.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/rdd9_mxf/RDD9IndexTable.h"
#include "src/writer_helper/MPEG2Validator.h"

namespace kiv {

namespace {

const mxfKey ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                            0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, 0x05, 0x00};
// Key and number are templates; PrepareWrite fills in the element count and element number.
const uint32_t TRACK_NUMBER = 0x15010500;

// the largest GOPs the delivery rules allow; 0 where they say nothing
uint32_t max_gop_size(mxfRational frame_rate, bool progressive) {
  if ((frame_rate == FRAME_RATE_2997 && progressive) || (frame_rate == FRAME_RATE_5994 && !progressive)) return 15;
  if ((frame_rate == FRAME_RATE_23976 && progressive) || frame_rate == FRAME_RATE_25 ||
      (frame_rate == FRAME_RATE_50 && progressive)) {
    return 12;
  }
  return 0;
}

}  // namespace

RDD9MPEG2LGTrack::RDD9MPEG2LGTrack(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number,
                                   mxfRational frame_rate, EssenceType essence_type)
    : RDD9Track(file, track_index, track_id, element_number, frame_rate, essence_type), mValidator(nullptr) {
  mPictureDescriptorHelper = dynamic_cast<PictureMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mPictureDescriptorHelper);
  mWriterHelper.SetDescriptorHelper(dynamic_cast<MPEG2LGMXFDescriptorHelper *>(mDescriptorHelper));
  // The default for a track on which SetAspectRatio is never called.
  mPictureDescriptorHelper->SetAspectRatio(ASPECT_RATIO_16_9);

  mEssenceElementKey = ELEMENT_KEY;
  mTrackNumber = TRACK_NUMBER;
}

RDD9MPEG2LGTrack::~RDD9MPEG2LGTrack() { delete mValidator; }

void RDD9MPEG2LGTrack::SetAspectRatio(mxfRational aspect_ratio) {
  if (aspect_ratio != ASPECT_RATIO_16_9) {
    log_warn("Image aspect ratio is set to %d/%d; RDD9 requires image aspect ratio 16/9\n", aspect_ratio.numerator,
             aspect_ratio.denominator);
  }
  mPictureDescriptorHelper->SetAspectRatio(aspect_ratio);
}

void RDD9MPEG2LGTrack::SetAFD(uint8_t afd) { mPictureDescriptorHelper->SetAFD(afd); }

void RDD9MPEG2LGTrack::SetValidator(EssenceValidator *validator) {
  MPEG2Validator *mpeg2_validator = dynamic_cast<MPEG2Validator *>(validator);
  KIV_ASSERT(mpeg2_validator);
  MPEG2LGMXFDescriptorHelper *mpeg2_writer_helper = dynamic_cast<MPEG2LGMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mpeg2_writer_helper);

  // Both casts have been checked by now, so a validator of the wrong kind is refused while the old
  // one is still held.
  delete mValidator;
  mValidator = mpeg2_validator;
  mValidator->SetDescriptorHelper(mpeg2_writer_helper);
  // The validator works with this track's own writer helper, a member, so it must not be used
  // after the track is gone.
  mValidator->SetWriterHelper(&mWriterHelper);
}

void RDD9MPEG2LGTrack::PrepareWrite(uint8_t track_count) {
  // Completing the key comes first because the content package manager is given the finished key
  // on the next line.
  CompleteEssenceKeyAndTrackNum(track_count);
  mCPManager->RegisterPictureTrackElement(mTrackIndex, mEssenceElementKey);
  mIndexTable->RegisterPictureTrackElement(mTrackIndex);
}

void RDD9MPEG2LGTrack::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  // Each call is exactly one coded frame, since one index entry is made per call.
  KIV_CHECK(num_samples == 1);
  KIV_CHECK(data && size);

  mWriterHelper.ProcessFrame(data, size);
  // The helper has already counted this frame, so its own position is one less.
  int64_t position = mWriterHelper.GetPosition() - 1;
  if (mValidator) mValidator->ProcessFrame(data, size);

  // The offset belongs to the entry at this frame's display position. In coding order I P B B, the
  // first B is at position 2 but shown second, so its offset of 1 goes to entry 2 - 1 = 1. This
  // frame's own entry is not added until the end of the method.
  if (mWriterHelper.HavePrevTemporalOffset()) {
    int8_t prev_offset = mWriterHelper.GetPrevTemporalOffset();
    // A larger offset would point before position 0, which the index table does not accept.
    if (prev_offset <= position)
      mIndexTable->UpdateIndexEntry(mTrackIndex, position - prev_offset, prev_offset);
    else
      log_warn("Invalid MPEG temporal reference - failed to set MXF temporal offset in index entry before start\n");
  }

  mCPManager->WriteSamples(mTrackIndex, data, size, num_samples);
  // The index table takes only positions it has not indexed yet, so the content package of this
  // frame must still be waiting. An unknown temporal offset goes in as 0 until a later frame
  // supplies it. The GOP header flag becomes can_start_partition, which steers where index
  // segments are cut.
  mIndexTable->AddIndexEntry(
      mTrackIndex, position, mWriterHelper.HaveTemporalOffset() ? mWriterHelper.GetTemporalOffset() : 0,
      mWriterHelper.GetKeyFrameOffset(), mWriterHelper.GetFlags(), mWriterHelper.HaveGOPHeader());
}

void RDD9MPEG2LGTrack::CompleteWrite() {
  MPEG2LGMXFDescriptorHelper *mpeg2_writer_helper = dynamic_cast<MPEG2LGMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mpeg2_writer_helper);

  // Some entries may still hold the placeholder 0 if the frames that would have supplied their
  // offsets never came; writing completes all the same.
  if (!mWriterHelper.CheckTemporalOffsetsComplete(mRDD9File->GetOutputEndOffset()))
    log_warn("Incomplete MPEG-2 temporal offset data in index table\n");

  uint8_t frame_layout = mpeg2_writer_helper->GetFrameLayout();
  bool progressive = frame_layout == 0 || frame_layout == 4;
  uint32_t limit = max_gop_size(mFrameRate, progressive);
  // A limit of 0 means there is no rule for this rate and scan type, so nothing is compared.
  if (limit && mWriterHelper.GetMaxGOP() > limit) {
    log_warn("Maximum GOP size %u exceeds maximum %u specified in SMPTE RDD9\n", mWriterHelper.GetMaxGOP(), limit);
  }

  if (mValidator) mValidator->CompleteWrite();

  klvobj::MPEGVideoDescriptor *mpeg_descriptor =
      dynamic_cast<klvobj::MPEGVideoDescriptor *>(mDescriptorHelper->GetFileDescriptor());
  KIV_ASSERT(mpeg_descriptor);
  // Done last because the values cover the whole stream. The descriptor is the one created in
  // AddHeaderMetadata, so that call has to come earlier.
  mWriterHelper.UpdateDescriptor(mpeg_descriptor);
}

}  // namespace kiv
