/*
 * Runs JPEG XS codestreams through a parser, made when the first frame needs it, and gives the
 * first frame's result to the descriptor helper.
 */
#include "src/writer_helper/JPEGXSWriterHelper.h"

#include "src/common/KIVException.h"

namespace kiv {

JPEGXSWriterHelper::JPEGXSWriterHelper() : mDescriptorHelper(nullptr), mFrameCount(0) {}

JPEGXSWriterHelper::~JPEGXSWriterHelper() {}

void JPEGXSWriterHelper::SetDescriptorHelper(JPEGXSMXFDescriptorHelper *descriptor_helper) {
  mDescriptorHelper = descriptor_helper;
}

void JPEGXSWriterHelper::ProcessFrame(const uint8_t *data, uint32_t size) {
  KIV_ASSERT(mDescriptorHelper);
  if (mDescriptorHelper->GetParseEssence()) {
    if (!mParser) mParser.reset(new JXSEssenceParser());
    mParser->ParseFrameInfo(data, size);
  }

  // Counted only after parsing, so a first frame whose parse throws leaves the descriptor update
  // to the next call.
  mFrameCount++;
  if (mFrameCount == 1) {
    if (mDescriptorHelper->GetParseEssence())
      mDescriptorHelper->UpdateFileDescriptor(mParser.get());
    else
      mDescriptorHelper->UpdateFileDescriptor();
  }
}

}  // namespace kiv
