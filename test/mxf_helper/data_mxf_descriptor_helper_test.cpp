// The ANC and VBI data helpers: descriptor class and label for writing, and recognition by the
// descriptor's own label only.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/ANCDataMXFDescriptorHelper.h"
#include "src/mxf_helper/DataMXFDescriptorHelper.h"
#include "src/mxf_helper/VBIDataMXFDescriptorHelper.h"
#include "test/support/mxf_helper/descriptor_test_support.h"

using namespace kiv;
using kiv_test::Label;
using kiv_test::LabelText;

namespace {

// The ANC and VBI labels differ in their fourteenth byte alone, 0e against 0d.
const char TEST_ANC[] = "06.0e.2b.34.04.01.01.09.0d.01.03.01.02.0e.00.00";
const char TEST_VBI[] = "06.0e.2b.34.04.01.01.09.0d.01.03.01.02.0d.00.00";
const char AVID_GENERIC[] = "06.0e.2b.34.01.01.01.ff.4b.46.41.41.00.0d.4d.4f";

TEST(DataMXFDescriptorHelperTest, Writing) {
  const struct {
    EssenceType essence_type;
    int flavour;
    bool frame_wrapped;
    // The label expected in the descriptor. For flavour 0x05 it is the generic Avid one, which
    // differs from what the helper itself reports.
    const char *descriptor_label;
  } cases[] = {
      {ANC_Data, 0x01, true, TEST_ANC},  {ANC_Data, 0x02, false, TEST_ANC},     {VBI_Data, 0x01, true, TEST_VBI},
      {VBI_Data, 0x02, false, TEST_VBI}, {ANC_Data, 0x05, false, AVID_GENERIC},
  };
  for (const auto &c : cases) {
    std::string name = essence_type_to_enum_string(c.essence_type);
    kiv_test::HeaderMetadataFixture header_metadata(c.flavour & 0x04);
    // The factory of the base class picks the helper from the essence type, so the test reaches
    // the ANC and VBI classes without naming them.
    std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(c.essence_type));
    helper->SetFlavour(c.flavour);
    helper->SetFrameWrapped(c.frame_wrapped);
    // Wrapping, flavour and rate are all set before CreateFileDescriptor, which builds the
    // descriptor from the helper's state.
    helper->SetSampleRate(FRAME_RATE_2997);
    klvobj::FileDescriptor *descriptor = helper->CreateFileDescriptor(header_metadata.get());
    if (c.essence_type == ANC_Data)
      EXPECT_TRUE(dynamic_cast<klvobj::ANCDataDescriptor *>(descriptor)) << name;
    else
      EXPECT_TRUE(dynamic_cast<klvobj::VBIDataDescriptor *>(descriptor)) << name;
    EXPECT_EQ(LabelText(descriptor->getEssenceContainer()), c.descriptor_label) << name;
    // The helper keeps naming the specific label even when the descriptor carries the generic Avid
    // one, so a caller can still tell ANC from VBI.
    EXPECT_EQ(LabelText(helper->ChooseEssenceContainerUL()), c.essence_type == ANC_Data ? TEST_ANC : TEST_VBI) << name;
    EXPECT_TRUE(descriptor->getSampleRate() == FRAME_RATE_2997) << name;
    // frames vary in size; the wrapping stays as set
    EXPECT_EQ(helper->GetSampleSize(), 0u) << name;
    EXPECT_EQ(helper->IsFrameWrapped(), c.frame_wrapped) << name;
    EXPECT_TRUE(helper->IsData());
  }
}

TEST(DataMXFDescriptorHelperTest, Recognition) {
  const struct {
    bool anc_class;
    const char *label;
    // Null stands for no alternative and is turned into g_Null_UL below.
    const char *alternative;
    // Data is the fallback when the descriptor's class and its label do not agree on ANC or VBI.
    EssenceType essence_type;
  } cases[] = {
      {true, TEST_ANC, nullptr, ANC_Data},
      {false, TEST_VBI, nullptr, VBI_Data},
      // the registry version byte is ignored
      {true, "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.0e.00.00", nullptr, ANC_Data},
      {false, "06.0e.2b.34.04.01.01.0d.0d.01.03.01.02.0d.00.00", nullptr, VBI_Data},
      // the alternative label does not count for data
      {true, AVID_GENERIC, TEST_ANC, Data},
      {false, AVID_GENERIC, TEST_VBI, Data},
      // a label of the other class
      {false, TEST_ANC, nullptr, Data},
      {true, TEST_VBI, nullptr, Data},
  };
  for (const auto &c : cases) {
    kiv_test::HeaderMetadataFixture header_metadata;
    // The base pointer is enough, because the rate and the container label are set through
    // FileDescriptor. The class of the object still matters: an ANC label on a VBI descriptor is
    // not taken as ANC.
    klvobj::FileDescriptor *descriptor;
    if (c.anc_class)
      descriptor = new klvobj::ANCDataDescriptor(header_metadata.get());
    else
      descriptor = new klvobj::VBIDataDescriptor(header_metadata.get());
    descriptor->setSampleRate(FRAME_RATE_25);
    descriptor->setEssenceContainer(Label(c.label));
    mxfUL alternative = c.alternative ? Label(c.alternative) : g_Null_UL;
    // A mismatch gives Data and not Unknown, so the descriptor still counts as supported.
    EXPECT_EQ(MXFDescriptorHelper::IsSupported(descriptor, alternative), c.essence_type) << c.label;
    std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(descriptor, 0x0103, alternative));
    // Create must reach the same answer as IsSupported. For the Data cases too it returns a
    // helper, which has taken the rate from the descriptor.
    EXPECT_EQ(helper->GetEssenceType(), c.essence_type) << c.label;
    EXPECT_TRUE(helper->GetSampleRate() == FRAME_RATE_25);
  }
}

}  // namespace
