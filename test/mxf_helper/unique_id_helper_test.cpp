#include <gtest/gtest.h>

#include "src/mxf_helper/UniqueIdHelper.h"
#include "test/support/common/failure_capture.h"

using kiv::UniqueIdHelper;
using kiv_test::failure_of;

TEST(UniqueIdHelperTest, CountersAndNamedIds) {
  UniqueIdHelper helper;
  EXPECT_EQ(1u, helper.GetNextId());
  EXPECT_EQ(2u, helper.GetNextId());

  helper.SetStartId(2, 1001);
  EXPECT_EQ(1001u, helper.GetNextId(2));
  EXPECT_EQ(1002u, helper.GetNextId(2));
  // the default counter goes on where it was, also for a type without a counter
  EXPECT_EQ(3u, helper.GetNextId());
  EXPECT_EQ(4u, helper.GetNextId(7));

  EXPECT_EQ(901u, helper.SetId("timecode", 901));
  EXPECT_EQ(901u, helper.GetId("timecode"));
  EXPECT_EQ(5u, helper.SetId("next", 0));
  EXPECT_EQ(5u, helper.GetId("next"));
  EXPECT_EQ(1003u, helper.GetNextId(2));

  // a restarted counter begins again
  helper.SetStartId(2, 3001);
  EXPECT_EQ(3001u, helper.GetNextId(2));
}

TEST(UniqueIdHelperTest, NameChecks) {
  UniqueIdHelper helper;
  helper.SetId("name", 10);
  EXPECT_EQ("'!mIdByStr.count(str_id)' check failed", failure_of([&] { helper.SetId("name", 11); }));
  EXPECT_EQ("'mIdByStr.count(str_id)' check failed", failure_of([&] { helper.GetId("other"); }));
}

TEST(UniqueIdHelperTest, ValueInUseIsSkipped) {
  UniqueIdHelper helper;
  helper.SetId("fixed", 3);
  helper.SetStartId(1, 1);
  EXPECT_EQ(1u, helper.GetNextId(1));
  EXPECT_EQ(2u, helper.GetNextId(1));
  // 3 is taken by the named id; two equal ids would make an invalid file
  EXPECT_EQ(4u, helper.GetNextId(1));
  // the default counter meets 1, 2, 3 and 4 in use
  EXPECT_EQ(5u, helper.GetNextId());
}
