/*
 * Writes variable-size frames that are each indexed on their own, with a length field of fixed
 * width. The first frame is also parsed to complete the file descriptor. mSampleCount serves both
 * as the test for that first frame and as the index position.
 */
#include "src/mxf_op1a/OP1ARDD36Track.h"

#include "src/common/KIVException.h"
#include "src/essence_parser/RDD36EssenceParser.h"
#include "src/mxf_op1a/OP1AContentPackage.h"

namespace kiv {

namespace {

// The length field of every frame, whatever its size.
const uint8_t RDD36_ESSENCE_LLEN = 5;

}  // namespace

OP1ARDD36Track::OP1ARDD36Track(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                               mxfRational frame_rate, EssenceType essence_type)
    : OP1APictureTrack(file, track_index, track_id, track_type_number, frame_rate, essence_type), mSampleCount(0) {
  mRDD36DescriptorHelper = dynamic_cast<RDD36MXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mRDD36DescriptorHelper);
  mRDD36DescriptorHelper->SetComponentDepth(10);

  SetElementKeyAndTrackNumber(0x15, 0x01, 0x17, 0x00);
}

OP1ARDD36Track::~OP1ARDD36Track() {}

void OP1ARDD36Track::SetComponentDepth(uint32_t depth) { mRDD36DescriptorHelper->SetComponentDepth(depth); }

void OP1ARDD36Track::PrepareWrite(uint8_t track_count) {
  RegisterPictureElement(track_count, false, false, RDD36_ESSENCE_LLEN);
}

void OP1ARDD36Track::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(num_samples == 1);
  KIV_CHECK(data && size);

  // Later frames are not parsed and leave the descriptor as it is.
  if (mSampleCount == 0) {
    RDD36EssenceParser parser;
    parser.ParseFrameInfo(data, size);
    mRDD36DescriptorHelper->UpdateFileDescriptor(&parser);
  }

  mCPManager->WriteSamples(mTrackIndex, data, size, num_samples);
  // The count is raised after the entry is added, so the first frame is indexed at 0 and the third
  // at 2.
  AddIntraFrameIndexEntry(mSampleCount);
  mSampleCount++;
}

}  // namespace kiv
