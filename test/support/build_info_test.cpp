#include <gtest/gtest.h>

#include <cstring>

#include "mxf/kiv_build_info.h"

// The build information is generated at configure time; a tree without git data still has text.
TEST(BuildInfo, HasTexts) {
  EXPECT_GT(std::strlen(kiv_build_scm_version()), 0u);
  EXPECT_EQ(std::strlen(kiv_build_date()), 11u);
  EXPECT_EQ(std::strlen(kiv_build_time()), 8u);
  EXPECT_GT(kiv_build_epoch(), 1600000000LL);
}
