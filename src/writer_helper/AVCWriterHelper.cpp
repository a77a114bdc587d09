/*
 * Gathers stream statistics and index entries for AVC frames that arrive in coded order.
 * ProcessFrame updates the statistics and queues the frame by picture order count; PopDecodedFrame
 * takes the lowest count as the next displayed frame and works out its offsets. An entry moves
 * from mProcessedFrames through mDisplayedFrames and mIndexFrames to mCompleteIndexFrames, where
 * TakeCompleteIndexEntry collects it in coded order. CompleteProcess flushes the queue and fills
 * in the descriptors, so it belongs after the last frame.
 */
#include "src/writer_helper/AVCWriterHelper.h"

#include <algorithm>

#include "src/common/KIVException.h"
#include "src/mxf_helper/AVCMXFDescriptorHelper.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// Frames beyond this many pending are output: the display order is decided within a window of
// one more frame.
const size_t MAX_PENDING_FRAMES = 16;
// Counts entries, not frames: with separate fields a frame adds two. A first GOP that needs more
// is reported as not identical instead of being recorded further.
const size_t MAX_FIRST_GOP_TYPES = 4095;
// The maximum GOP size is kept in 16 bits, so 65535 is the largest that can be reported.
const int64_t GOP_SIZE_OVERFLOW = 65536;
// below the int8 range: no key frame to refer to
const int64_t NO_KEY_FRAME_OFFSET = -2147483649LL;

const uint8_t RANDOM_ACCESS_FLAG = 0x80;
const uint8_t SEQUENCE_HEADER_FLAG = 0x40;
const uint8_t FORWARD_PREDICTION_FLAG = 0x20;
const uint8_t OFFSET_OUT_OF_RANGE_FLAG = 0x08;
const uint8_t IDR_FLAG = 0x04;
const uint8_t P_FRAME_FLAGS = 0x22;
// Contains the forward prediction bit 0x20, which PopDecodedFrame may clear again, turning 0x33
// into 0x13.
const uint8_t B_FRAME_FLAGS = 0x33;

uint8_t parameter_set_flag(bool constant, bool every_au, bool every_i_frame, bool first_au_only) {
  uint8_t flag = constant ? 0x80 : 0x00;
  if (every_au)
    flag |= 0x20;
  else if (every_i_frame)
    flag |= 0x30;
  else if (first_au_only)
    flag |= 0x10;
  return flag;
}

// The parameter set location members of one kind, SPS or PPS.
void track_first_field(bool present, bool constant_data, bool i_frame, bool *constant, bool *first_au_only,
                       bool *every_au, bool *every_i_frame) {
  // Each member is a claim that holds until a frame disproves it; nothing here turns one back to
  // true.
  if (present) {
    if (!constant_data) *constant = false;
    *first_au_only = false;
  } else {
    *every_au = false;
    if (i_frame) *every_i_frame = false;
  }
}

void track_second_field(bool present, bool constant_data, bool *constant, bool *first_au_only, bool *every_au) {
  if (present) {
    if (!constant_data) *constant = false;
    *first_au_only = false;
  } else {
    *every_au = false;
  }
}

}  // namespace

AVCWriterHelper::AVCWriterHelper()
    : mDescriptorHelper(nullptr),
      mPosition(0),
      mNextIndexPosition(0),
      mNextCompletePosition(0),
      mKeyFramePosition(-1),
      mIDRPosition(-1),
      mMaxDecodingDelay(0),
      mBPictureRun(0),
      mMaxBPictureCount(0),
      mConstantBPicture(true),
      mPictureCoding(0),
      mCodedContent(0),
      mClosedGOP(true),
      mGOPStartPosition(0),
      mMaxGOPSizeOverflow(false),
      mMaxGOPSize(0),
      mStartsWithIFrame(true),
      mIdenticalGOP(true),
      mFirstGOP(true),
      mMaxBitRate(0),
      mMaxNumRefFrames(0),
      mSPSConstant(true),
      mSPSFirstAUOnly(false),
      mSPSEveryAU(false),
      mSPSEveryIFrame(false),
      mPPSConstant(true),
      mPPSFirstAUOnly(false),
      mPPSEveryAU(false),
      mPPSEveryIFrame(false) {}

AVCWriterHelper::~AVCWriterHelper() {}

// Hands the parser the parameter sets found in a separate header; NAL units of other types in it
// are ignored.
void AVCWriterHelper::SetHeader(const uint8_t *data, uint32_t size) {
  std::vector<NALReference> nal_units;
  mEssenceParser.ParseNALUnits(data, size, &nal_units);
  for (const NALReference &nal_unit : nal_units) {
    if (nal_unit.nal_unit_type == AVCCodedPictureEssenceParser::SEQUENCE_PARAMETER_SET)
      mEssenceParser.SetSPS(nal_unit.data, nal_unit.size);
    else if (nal_unit.nal_unit_type == AVCCodedPictureEssenceParser::PICTURE_PARAMETER_SET)
      mEssenceParser.SetPPS(nal_unit.data, nal_unit.size);
  }
}

void AVCWriterHelper::ProcessFrame(const uint8_t *data, uint32_t size) {
  KIV_ASSERT(mDescriptorHelper);
  // Position of this frame in coded order. It equals mPosition until the end of the call, which
  // PopDecodedFrame relies on.
  const int64_t n = mPosition;

  mEssenceParser.ParseFrameInfo2(data, ParsedFrameSize(size));
  int32_t poc;
  // The state carries over from picture to picture, so each frame has to pass through here once
  // and in coded order.
  mEssenceParser.DecodePOC(&mPOCState, &poc);

  MPEGFrameType frame_type = mEssenceParser.GetFirstFrameType();
  KIV_CHECK(frame_type != UNKNOWN_FRAME_TYPE);
  const bool field_coding = mEssenceParser.IsSeparateFieldPicture();
  const MPEGFrameType second_type = field_coding ? mEssenceParser.GetSecondFrameType() : UNKNOWN_FRAME_TYPE;
  const bool idr_frame = mEssenceParser.IsIDRFrame();
  const AVCCodedPictureEssenceParser *coded_parser = mEssenceParser.GetCodedPictureParser();

  CountBPicture(frame_type);
  // Fields count as pictures of their own, so one frame of two B fields lengthens the run by two.
  if (field_coding) CountBPicture(second_type);

  const bool field_picture = coded_parser->IsFieldPicture();
  // mPictureCoding is 0 for frame pictures, 1 for field pictures and 2 once both occurred.
  // mCodedContent is 0 for frame pictures without adaptive coding, 1 for field pictures, 2 for
  // macroblock-adaptive ones and 3 for a mixture.
  if (n == 0) {
    mPictureCoding = field_picture ? 1 : 0;
    if (mEssenceParser.IsFrameMBSOnly())
      mCodedContent = 0;
    else if (field_picture)
      mCodedContent = 1;
    else if (mEssenceParser.IsMBAdaptiveFF())
      mCodedContent = 2;
  } else {
    if ((mPictureCoding == 1 && !field_picture) || (mPictureCoding == 0 && field_picture)) mPictureCoding = 2;
    // The mixed value 3 matches none of these tests, so it stays for the rest of the stream.
    if ((mCodedContent == 2 && field_picture) || (mCodedContent == 1 && !field_picture) ||
        (mCodedContent == 0 && field_picture)) {
      mCodedContent = 3;
    } else if (mCodedContent == 0 && mEssenceParser.IsMBAdaptiveFF()) {
      mCodedContent = 2;
    }
  }

  if (frame_type == I_FRAME) {
    if (!idr_frame) mClosedGOP = false;
    if (!mMaxGOPSizeOverflow) MeasureGOP((n - mGOPStartPosition) * (field_coding ? 2 : 1));
    if (!mStartsWithIFrame) mIdenticalGOP = false;
  } else if (n == 0) {
    mStartsWithIFrame = false;
  }

  if (mIdenticalGOP) {
    if (frame_type == I_FRAME && n > 0 && mFirstGOP) {
      mFirstGOP = false;
      CompareFrameTypes(0, frame_type, second_type, field_coding);
    } else if (mFirstGOP) {
      mFirstGOPFrameTypes.push_back(frame_type);
      if (field_coding) mFirstGOPFrameTypes.push_back(second_type);
      if (mFirstGOPFrameTypes.size() > MAX_FIRST_GOP_TYPES) mIdenticalGOP = false;
    } else {
      CompareFrameTypes(frame_type == I_FRAME ? 0 : (size_t)(n - mGOPStartPosition), frame_type, second_type,
                        field_coding);
    }
  }

  mMaxNumRefFrames = std::max(mMaxNumRefFrames, coded_parser->GetMaxNumRefFrames());
  mMaxBitRate = std::max(mMaxBitRate, coded_parser->GetMaxBitRate());

  const bool first_sps = mEssenceParser.HaveFirstActiveSPS();
  const bool first_pps = mEssenceParser.HaveFirstActivePPS();
  if (n == 0) {
    if (first_sps) {
      // A first frame with the set satisfies both claims at once; the following fields and frames
      // decide which of them survives.
      mSPSFirstAUOnly = true;
      mSPSEveryAU = true;
      mSPSEveryIFrame = frame_type == I_FRAME;
    }
    if (first_pps) {
      mPPSFirstAUOnly = true;
      mPPSEveryAU = true;
      mPPSEveryIFrame = frame_type == I_FRAME;
    }
  } else {
    track_first_field(first_sps, mEssenceParser.IsSPSDataConstant(), frame_type == I_FRAME, &mSPSConstant,
                      &mSPSFirstAUOnly, &mSPSEveryAU, &mSPSEveryIFrame);
    track_first_field(first_pps, mEssenceParser.IsPPSDataConstant(), frame_type == I_FRAME, &mPPSConstant,
                      &mPPSFirstAUOnly, &mPPSEveryAU, &mPPSEveryIFrame);
  }
  if (field_coding) {
    track_second_field(mEssenceParser.HaveSecondActiveSPS(), mEssenceParser.IsSPSDataConstant(), &mSPSConstant,
                       &mSPSFirstAUOnly, &mSPSEveryAU);
    track_second_field(mEssenceParser.HaveSecondActivePPS(), mEssenceParser.IsPPSDataConstant(), &mPPSConstant,
                       &mPPSFirstAUOnly, &mPPSEveryAU);
  }

  uint8_t flags = idr_frame ? (RANDOM_ACCESS_FLAG | IDR_FLAG) : 0;
  if (first_sps) flags |= SEQUENCE_HEADER_FLAG;
  if (frame_type == P_FRAME)
    flags |= P_FRAME_FLAGS;
  else if (frame_type == B_FRAME)
    flags |= B_FRAME_FLAGS;

  // picture order counts restart at an IDR frame
  if (idr_frame) {
    // Earlier frames must leave before this one is queued. An IDR frame with count 0 would
    // otherwise sort ahead of a pending frame with count 8 that is shown before it.
    PopAllDecodedFrames();
  } else {
    while (mReorderBuffer.size() > MAX_PENDING_FRAMES) PopDecodedFrame();
  }

  // The count is the key of the queue, so a second frame with the same count would overwrite the
  // first one's position and that frame would never be popped.
  if (mReorderBuffer.count(poc)) KIV_THROW("Duplicate AVC pic order count value %d", poc);
  IndexedFrame &frame = mProcessedFrames[n];
  frame.position = n;
  frame.frame_type = frame_type;
  frame.poc = poc;
  frame.flags = flags;
  mReorderBuffer[poc] = n;

  // Set after the flush above, because the frames popped there may still refer to the previous IDR
  // frame.
  if (idr_frame) mIDRPosition = n;
  if (n == 0) mDescriptorHelper->UpdateFileDescriptor(&mEssenceParser);
  // Updated last, since the GOP measurement and comparison above need the old start.
  if (frame_type == I_FRAME) mGOPStartPosition = n;
  mPosition++;
}

// One ProcessFrame call can complete no entry or several, so a caller that wants all that are
// ready repeats this until it returns false.
bool AVCWriterHelper::TakeCompleteIndexEntry(int64_t *position, int8_t *temporal_offset, int8_t *key_frame_offset,
                                             uint8_t *flags, MPEGFrameType *frame_type) {
  if (mCompleteIndexFrames.empty()) return false;
  SetIndexResult(mCompleteIndexFrames.front(), position, temporal_offset, key_frame_offset, flags, frame_type);
  mCompleteIndexFrames.pop_front();
  return true;
}

void AVCWriterHelper::GetIncompleteIndexEntry(int64_t *position, int8_t *temporal_offset, int8_t *key_frame_offset,
                                              uint8_t *flags, MPEGFrameType *frame_type) {
  const int64_t last_position = mPosition - 1;
  // The search order matters: mIndexFrames can hold a placeholder with nothing but a temporal
  // offset for a frame whose real entry is still in one of the first two maps. The entry is copied
  // out and stays where it is.
  for (const std::map<int64_t, IndexedFrame> *frames : {&mProcessedFrames, &mDisplayedFrames, &mIndexFrames}) {
    auto iter = frames->find(last_position);
    if (iter != frames->end()) {
      SetIndexResult(iter->second, position, temporal_offset, key_frame_offset, flags, frame_type);
      return;
    }
  }
  SetIndexResult(IndexedFrame(), position, temporal_offset, key_frame_offset, flags, frame_type);
}

void AVCWriterHelper::CompleteProcess() {
  KIV_ASSERT(mDescriptorHelper);
  // The decoding delay written below is final only after the last pending frames have been popped.
  PopAllDecodedFrames();
  const bool field_coding = mEssenceParser.IsSeparateFieldPicture();
  if (!mMaxGOPSizeOverflow) MeasureGOP((mPosition - mGOPStartPosition) * (field_coding ? 2 : 1));

  klvobj::CDCIEssenceDescriptor *cdci_descriptor =
      dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mDescriptorHelper->GetFileDescriptor());
  KIV_ASSERT(cdci_descriptor);

  // A layout that is already set takes precedence. Otherwise 1 is chosen as soon as field or
  // macroblock-adaptive coding was seen.
  if (!cdci_descriptor->haveFrameLayout()) cdci_descriptor->setFrameLayout(mPictureCoding || mCodedContent ? 1 : 0);
  uint8_t frame_layout = cdci_descriptor->getFrameLayout();
  // The heights are changed in place, so this method may run only once: a second call would halve
  // them again.
  if (frame_layout == 1) {
    // separate fields: the heights of one field
    if (cdci_descriptor->haveStoredHeight()) cdci_descriptor->setStoredHeight(cdci_descriptor->getStoredHeight() / 2);
    if (cdci_descriptor->haveDisplayHeight())
      cdci_descriptor->setDisplayHeight(cdci_descriptor->getDisplayHeight() / 2);
    if (cdci_descriptor->haveSampledHeight())
      cdci_descriptor->setSampledHeight(cdci_descriptor->getSampledHeight() / 2);
  }
  if (!cdci_descriptor->haveVideoLineMap()) {
    int32_t second = 0;
    if (frame_layout != 0 && cdci_descriptor->haveDisplayHeight()) {
      int32_t display_height = (int32_t)cdci_descriptor->getDisplayHeight();
      // The display height was halved above for layout 1 but not for 3 and 4. A 1080-line frame
      // therefore gives 540 + 1 = 541 with layout 1 and 1080 / 2 + 1 = 541 with layout 3.
      second = (frame_layout == 3 || frame_layout == 4) ? display_height / 2 + 1 : display_height + 1;
    }
    cdci_descriptor->setVideoLineMap(1, second);
  }

  klvobj::AVCSubDescriptor *avc_sub_descriptor = mDescriptorHelper->GetAVCSubDescriptor();
  KIV_ASSERT(avc_sub_descriptor);
  // Without B pictures the delay is written as 0 whatever was measured, and the constant B picture
  // flag is left unset.
  if (mMaxBPictureCount != 0) {
    avc_sub_descriptor->setAVCDecodingDelay(mMaxDecodingDelay);
    if (!avc_sub_descriptor->haveAVCConstantBPictureFlag())
      avc_sub_descriptor->setAVCConstantBPictureFlag(mConstantBPicture);
  } else {
    avc_sub_descriptor->setAVCDecodingDelay(0);
  }

  // Combinations not listed stay 0. A stream of frame pictures that later brings a field picture
  // has reached 2 and 3, which gives 4.
  uint8_t coded_content_kind = 0;
  if (mPictureCoding == 0 && mCodedContent == 0)
    coded_content_kind = 1;
  else if (mPictureCoding == 0 && mCodedContent == 2)
    coded_content_kind = 3;
  else if (mPictureCoding == 1 && mCodedContent == 1)
    coded_content_kind = 2;
  else if (mPictureCoding == 2 && (mCodedContent == 2 || mCodedContent == 3))
    coded_content_kind = 4;
  avc_sub_descriptor->setAVCCodedContentKind(coded_content_kind);

  avc_sub_descriptor->setAVCClosedGOPIndicator(mClosedGOP);
  avc_sub_descriptor->setAVCIdenticalGOPIndicator(mIdenticalGOP);
  avc_sub_descriptor->setAVCMaximumGOPSize(mMaxGOPSize);
  avc_sub_descriptor->setAVCMaximumBPictureCount(mMaxBPictureCount);
  // Zero means that no frame gave a bit rate, so the property is left out.
  if (mMaxBitRate != 0) avc_sub_descriptor->setAVCMaximumBitrate(mMaxBitRate);
  avc_sub_descriptor->setAVCMaximumRefFrames(mMaxNumRefFrames);
  if (!avc_sub_descriptor->haveAVCSequenceParameterSetFlag())
    avc_sub_descriptor->setAVCSequenceParameterSetFlag(GetSPSFlag());
  if (!avc_sub_descriptor->haveAVCPictureParameterSetFlag())
    avc_sub_descriptor->setAVCPictureParameterSetFlag(GetPPSFlag());
}

uint8_t AVCWriterHelper::GetSPSFlag() const {
  return parameter_set_flag(mSPSConstant, mSPSEveryAU, mSPSEveryIFrame, mSPSFirstAUOnly);
}

uint8_t AVCWriterHelper::GetPPSFlag() const {
  return parameter_set_flag(mPPSConstant, mPPSEveryAU, mPPSEveryIFrame, mPPSFirstAUOnly);
}

void AVCWriterHelper::PopDecodedFrame() {
  // The number of frames popped so far: with 3 frames taken in and 2 still pending, this one is
  // shown at position 1.
  const int64_t display_position = mPosition - (int64_t)mReorderBuffer.size();
  const auto lowest = mReorderBuffer.begin();
  const int64_t position = lowest->second;
  // Counted in fields when fields are coded separately. Frames shown later than they are coded
  // give a negative delay and leave the maximum alone; values above 255 are capped to fit the
  // member.
  int64_t delay = (position - display_position) * (mEssenceParser.IsSeparateFieldPicture() ? 2 : 1);
  if (delay > mMaxDecodingDelay) mMaxDecodingDelay = (uint8_t)std::min<int64_t>(delay, UINT8_MAX);

  auto processed = mProcessedFrames.find(position);
  IndexedFrame &frame = mDisplayedFrames[position];
  frame = processed->second;
  mProcessedFrames.erase(processed);
  if (frame.frame_type == I_FRAME) {
    frame.key_frame_offset = 0;
    mKeyFramePosition = position;
  } else if (mKeyFramePosition >= 0) {
    frame.key_frame_offset = mKeyFramePosition - position;
  } else if (mIDRPosition >= 0 && mIDRPosition <= position) {
    // a B frame shown before any I frame refers back to the IDR frame only
    frame.key_frame_offset = mIDRPosition - position;
    if (frame.frame_type == B_FRAME) frame.flags &= (uint8_t)~FORWARD_PREDICTION_FLAG;
  } else {
    frame.key_frame_offset = NO_KEY_FRAME_OFFSET;
  }
  frame.display_offset = display_position - position;
  // A frame shown at its own coded position gets its temporal offset from no other frame, so it is
  // settled now.
  if (frame.display_offset == 0) frame.have_temporal_offset = true;
  frame.have_key_frame_offset = true;

  // Entries leave in coded order without gaps. A B frame popped before the P frame coded ahead of
  // it waits here until that P frame is popped.
  while (!mDisplayedFrames.empty() && mDisplayedFrames.begin()->first == mNextIndexPosition &&
         mDisplayedFrames.begin()->second.have_key_frame_offset) {
    IndexedFrame entry = mDisplayedFrames.begin()->second;
    mDisplayedFrames.erase(mDisplayedFrames.begin());
    auto existing = mIndexFrames.find(entry.position);
    if (existing != mIndexFrames.end()) {
      // The existing entry is a placeholder left by an earlier frame; its temporal offset must be
      // saved before the assignment below overwrites it.
      entry.temporal_offset = existing->second.temporal_offset;
      entry.have_temporal_offset = true;
    }
    mIndexFrames[entry.position] = entry;
    // The temporal offset belongs to the display slot, not to the frame itself. For I, P, B coded
    // at 0, 1, 2 and shown as I, B, P, the P frame has display offset 1 and gives entry 2 the
    // value -1; the B frame has -1 and gives entry 1 the value 1.
    if (entry.display_offset != 0) {
      // the frame shown at its display position is this one
      auto target = mIndexFrames.find(entry.position + entry.display_offset);
      if (target != mIndexFrames.end()) {
        target->second.temporal_offset = -entry.display_offset;
        target->second.have_temporal_offset = true;
      } else {
        // The target has not arrived yet, so its offset is parked under its position. The
        // completion loop cannot overtake it, because the real entry is merged in before that loop
        // reaches it.
        IndexedFrame placeholder;
        placeholder.temporal_offset = -entry.display_offset;
        mIndexFrames[entry.position + entry.display_offset] = placeholder;
      }
    }
    mNextIndexPosition++;
  }

  // The oldest entry holds back all later ones until its temporal offset is known, which keeps the
  // finished entries in coded order.
  while (!mIndexFrames.empty() && mIndexFrames.begin()->first == mNextCompletePosition &&
         mIndexFrames.begin()->second.have_temporal_offset) {
    IndexedFrame &entry = mIndexFrames.begin()->second;
    if (entry.frame_type == I_FRAME && entry.temporal_offset == 0) entry.flags |= RANDOM_ACCESS_FLAG;
    mCompleteIndexFrames.push_back(entry);
    mIndexFrames.erase(mIndexFrames.begin());
    mNextCompletePosition++;
  }

  // Removing the frame moves the next display position on by one. It comes last because the
  // position above is computed from the size that includes this frame.
  mReorderBuffer.erase(lowest);
}

void AVCWriterHelper::PopAllDecodedFrames() {
  while (!mReorderBuffer.empty()) PopDecodedFrame();
}

void AVCWriterHelper::SetIndexResult(const IndexedFrame &frame, int64_t *position, int8_t *temporal_offset,
                                     int8_t *key_frame_offset, uint8_t *flags, MPEGFrameType *frame_type) const {
  *position = frame.position;
  *frame_type = frame.frame_type;
  *flags = frame.flags;
  // An offset that does not fit is clamped and flagged: -200 is returned as -128 with 0x08 added
  // to the flags.
  if (frame.temporal_offset < INT8_MIN) {
    *temporal_offset = INT8_MIN;
    *flags |= OFFSET_OUT_OF_RANGE_FLAG;
  } else if (frame.temporal_offset > INT8_MAX) {
    *temporal_offset = INT8_MAX;
    *flags |= OFFSET_OUT_OF_RANGE_FLAG;
  } else {
    *temporal_offset = (int8_t)frame.temporal_offset;
  }
  // NO_KEY_FRAME_OFFSET lies far below the range, so a frame without a key frame ends up here as
  // -128 with the flag set.
  if (frame.key_frame_offset < INT8_MIN) {
    *key_frame_offset = INT8_MIN;
    *flags |= OFFSET_OUT_OF_RANGE_FLAG;
  } else {
    *key_frame_offset = (int8_t)(frame.key_frame_offset & 0xff);
  }
}

void AVCWriterHelper::CountBPicture(MPEGFrameType frame_type) {
  if (frame_type == B_FRAME) {
    // Stops at 65535, since wrapping to 0 would make a very long run look like none.
    if (mBPictureRun < UINT16_MAX) mBPictureRun++;
    if (mBPictureRun > mMaxBPictureCount) mMaxBPictureCount = mBPictureRun;
  } else if (mBPictureRun != 0) {
    if (mBPictureRun != mMaxBPictureCount) mConstantBPicture = false;
    mBPictureRun = 0;
  }
}

// Callers skip this after an overflow, so the 0 stored here remains as the reported size.
void AVCWriterHelper::MeasureGOP(int64_t gop_size) {
  if (gop_size >= GOP_SIZE_OVERFLOW) {
    mMaxGOPSizeOverflow = true;
    mMaxGOPSize = 0;
  } else if (gop_size > mMaxGOPSize) {
    mMaxGOPSize = (uint16_t)gop_size;
  }
}

void AVCWriterHelper::CompareFrameTypes(size_t index, MPEGFrameType first_type, MPEGFrameType second_type,
                                        bool field_coding) {
  // With separate fields the pattern holds two entries per frame, so frame 3 is checked against
  // entries 6 and 7. An index past the end means this GOP is longer than the first and also counts
  // as a difference.
  size_t i = field_coding ? 2 * index : index;
  if (i >= mFirstGOPFrameTypes.size() || mFirstGOPFrameTypes[i] != first_type ||
      (field_coding && (i + 1 >= mFirstGOPFrameTypes.size() || mFirstGOPFrameTypes[i + 1] != second_type))) {
    mIdenticalGOP = false;
  }
}

}  // namespace kiv
