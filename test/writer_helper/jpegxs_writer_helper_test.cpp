// The JPEG XS writer helper: every frame is parsed, only the first one describes the picture.
#include <vector>

#include <gtest/gtest.h>

#include "src/essence_parser/EssenceParser.h"
#include "src/writer_helper/JPEGXSWriterHelper.h"
#include "test/support/essence_parser/jxs_codestream_support.h"
#include "test/support/mxf_helper/descriptor_test_support.h"

using namespace kiv;
using coded_stream_test::JXSCodestream;

TEST(JPEGXSWriterHelperTest, OnlyTheFirstFrameDescribes) {
  kiv_test::HeaderMetadataFixture header_metadata;
  JPEGXSMXFDescriptorHelper helper;
  auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
  // nothing of the codestream before the first frame
  EXPECT_FALSE(cdci->haveStoredWidth());
  JPEGXSWriterHelper writer;
  writer.SetDescriptorHelper(&helper);

  JXSCodestream first;
  JXSCodestream second;
  second.wf = 1280;
  second.hf = 720;
  second.ppih = 3;
  for (const JXSCodestream &codestream : {first, second}) {
    std::vector<uint8_t> bytes = codestream.Build();
    writer.ProcessFrame(bytes.data(), (uint32_t)bytes.size());
  }
  EXPECT_EQ(writer.GetFrameCount(), 2);
  EXPECT_EQ(cdci->getStoredWidth(), 1920u);
  EXPECT_EQ(helper.GetJPEGXSSubDescriptor()->getJPEGXSPpih(), 0x1500);

  // later frames are still parsed: one that is no codestream ends the write
  JXSCodestream broken;
  broken.nc = 4;
  std::vector<uint8_t> bytes = broken.Build();
  EXPECT_THROW(writer.ProcessFrame(bytes.data(), (uint32_t)bytes.size()), InvalidData);
}
