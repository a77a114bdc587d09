/*
 * Watches the codestream headers of successive JPEG 2000 frames to find which coding parameters
 * hold for the whole track. The first frame also updates the file descriptor. Coding style and
 * quantization bytes are each kept while all frames agree, and CompleteProcess puts whatever
 * survived into the sub-descriptor, so it has to run after the last frame.
 */
#include "src/writer_helper/JPEG2000WriterHelper.h"

#include <cstring>
#include <vector>

#include "src/common/KIVException.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// The COD segment contents after its length field.
std::vector<uint8_t> coding_style_bytes(const J2CEssenceParser &parser) {
  // The layer count takes two bytes, high byte first as in the codestream: 258 layers become 1 and
  // 2.
  std::vector<uint8_t> bytes = {parser.GetScod(),
                                parser.GetProgressionOrder(),
                                (uint8_t)(parser.GetNumberOfLayers() >> 8),
                                (uint8_t)parser.GetNumberOfLayers(),
                                parser.GetMultipleComponentTransformation(),
                                parser.GetNumberOfDecompositionLevels(),
                                parser.GetCodeBlockWidthExponent(),
                                parser.GetCodeBlockHeightExponent(),
                                parser.GetCodeBlockStyle(),
                                parser.GetWaveletTransformation()};
  bytes.insert(bytes.end(), parser.GetPrecinctSizes().begin(), parser.GetPrecinctSizes().end());
  return bytes;
}

// The QCD segment contents after its length field.
std::vector<uint8_t> quantization_bytes(const J2CEssenceParser &parser) {
  std::vector<uint8_t> bytes = {parser.GetSqcd()};
  bytes.insert(bytes.end(), parser.GetSPqcd().begin(), parser.GetSPqcd().end());
  return bytes;
}

// Keeps the first frame's bytes; drops the array once a frame differs.
void check_constant(std::unique_ptr<ByteArray> &kept, const std::vector<uint8_t> &bytes) {
  // A null array means that frames have already differed, and it stays null from then on. An empty
  // one means no frame has been seen, which is unambiguous because both byte builders return at
  // least one byte.
  if (!kept) return;
  if (kept->GetSize() == 0) {
    kept->CopyBytes(bytes.data(), (uint32_t)bytes.size());
  } else if (kept->GetSize() != bytes.size() || memcmp(kept->GetBytes(), bytes.data(), bytes.size()) != 0) {
    kept.reset();
  }
}

}  // namespace

JPEG2000WriterHelper::JPEG2000WriterHelper()
    : mDescriptorHelper(nullptr), mFrameCount(0), mCodingStyle(new ByteArray()), mQuantization(new ByteArray()) {}

JPEG2000WriterHelper::~JPEG2000WriterHelper() {}

void JPEG2000WriterHelper::SetDescriptorHelper(JPEG2000MXFDescriptorHelper *descriptor_helper) {
  mDescriptorHelper = descriptor_helper;
}

void JPEG2000WriterHelper::ProcessFrame(const uint8_t *data, uint32_t size) {
  KIV_ASSERT(mDescriptorHelper);
  mFrameCount++;
  // Parsing stops once both arrays are dropped, as nothing is left to compare. Frame 1 always gets
  // past this, since both arrays exist from construction.
  if (!mCodingStyle && !mQuantization) return;

  mParser.ParseFrameInfo(data, size);
  if (mFrameCount == 1) mDescriptorHelper->UpdateFileDescriptor(&mParser);

  check_constant(mCodingStyle, coding_style_bytes(mParser));
  check_constant(mQuantization, quantization_bytes(mParser));
}

void JPEG2000WriterHelper::CompleteProcess() {
  klvobj::JPEG2000SubDescriptor *sub_descriptor =
      mDescriptorHelper ? mDescriptorHelper->GetJPEG2000SubDescriptor() : nullptr;
  // Without a helper or a sub-descriptor there is nowhere to record the values.
  if (!sub_descriptor) return;
  // marker segments have 16-bit lengths, so the bytes always fit the item
  if (mCodingStyle && mCodingStyle->GetSize() != 0)
    sub_descriptor->setCodingStyleDefault({mCodingStyle->GetBytes(), (uint16_t)mCodingStyle->GetSize()});
  // Each item is decided on its own, so varying quantization does not hold back a constant coding
  // style. With no frames processed, both stay unset.
  if (mQuantization && mQuantization->GetSize() != 0)
    sub_descriptor->setQuantizationDefault({mQuantization->GetBytes(), (uint16_t)mQuantization->GetSize()});
}

}  // namespace kiv
