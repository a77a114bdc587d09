// The AVC-Intra frame size table: the sizes by type and rate that frames must have, the same
// through the descriptor helper that reads it.
#include <gtest/gtest.h>

#include <string>

#include "src/common/EssenceType.h"
#include "src/common/RateAndPosition.h"
#include "src/essence_parser/AVCIFrameSizes.h"
#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"

using namespace kiv;

TEST(AVCIFrameSizesTest, SampleSizes) {
  struct {
    EssenceType type;
    mxfRational rate;
    uint32_t size;
  } cases[] = {
      {AVCI_100_1080i, FRAME_RATE_25, 568832},
      {AVCI_100_1080i, FRAME_RATE_2997, 472576},
      {AVCI_100_1080p, FRAME_RATE_50, 568832},
      {AVCI_100_1080p, FRAME_RATE_23976, 472576},
      {AVCI_100_720p, FRAME_RATE_50, 284672},
      {AVCI_100_720p, FRAME_RATE_5994, 236544},
      {AVCI_50_1080i, FRAME_RATE_25, 281088},
      {AVCI_50_1080p, FRAME_RATE_2997, 232960},
      {AVCI_50_720p, FRAME_RATE_25, 140800},
      {AVCI_50_720p, FRAME_RATE_23976, 116736},
      {AVCI_200_1080i, FRAME_RATE_25, 1144320},
      {AVCI_200_1080p, FRAME_RATE_5994, 952832},
      {AVCI_200_720p, FRAME_RATE_50, 572416},
      {AVCI_200_720p, FRAME_RATE_23976, 476672},
      // No row: 1080i at 50 Hz, 1080 at 30/1, and a type that is not AVC-Intra
      {AVCI_100_1080i, FRAME_RATE_50, 0},
      {AVCI_50_1080p, FRAME_RATE_30, 0},
      {AVC_High_422_Intra, FRAME_RATE_25, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(essence_type_to_string(c.type)) + " " + std::to_string(c.rate.numerator) + "/" +
                 std::to_string(c.rate.denominator));
    EXPECT_EQ(c.size, get_avci_frame_size(c.type, c.rate));
    EXPECT_EQ(c.size, AVCIMXFDescriptorHelper::GetSampleSize(c.type, c.rate));
  }
  EXPECT_EQ(568832u - AVCI_HEADER_SIZE, 568320u);

  // A rate that is not in lowest terms is the same rate
  mxfRational fifty = {50000, 1000};
  EXPECT_EQ(568832u, get_avci_frame_size(AVCI_100_1080p, fifty));
  EXPECT_EQ(568832u, AVCIMXFDescriptorHelper::GetSampleSize(AVCI_100_1080p, fifty));
}

TEST(AVCIFrameSizesTest, SupportedTypes) {
  for (size_t i = 0; i < ESSENCE_TYPE_COUNT; i++) {
    EssenceType type = ESSENCE_TYPE_INFO[i].essence_type;
    bool avci = std::string(ESSENCE_TYPE_INFO[i].name).find("AVCI ") == 0;
    EXPECT_EQ(avci, is_avci_essence_type(type)) << ESSENCE_TYPE_INFO[i].name;
    EXPECT_EQ(avci, AVCIMXFDescriptorHelper::IsSupported(type)) << ESSENCE_TYPE_INFO[i].name;
  }
}
