#include <gtest/gtest.h>

#include <cstring>

#include "test/support/mxf_op1a/op1a_file_support.h"

using kiv_test::Bytes;
using kiv_test::Hex;
using kiv_test::KeyBytes;
using kiv_test::OP1AFileFixture;

// The first OP-1A writer switches the process to the version-2 fill key for good, so this runs
// in a process of its own. The key is set back to version 1 first, so that the switch is seen
// again on every run, whatever ran before.
TEST(OP1AFillKeyTest, SwitchedAtTheFirstWriterAndNeverBack) {
  const mxfKey version1_key = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01,
                               0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};
  memcpy(&g_KLVFill_key, &version1_key, sizeof(g_KLVFill_key));
  {
    OP1AFileFixture file(0, {25, 1});
    EXPECT_EQ(Hex("06 0e 2b 34 01 01 01 02 03 01 02 10 01 00 00 00"), KeyBytes(g_KLVFill_key));
  }
  EXPECT_EQ(KeyBytes(g_CompliantKLVFill_key), KeyBytes(g_KLVFill_key));
}
