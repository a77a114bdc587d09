#include <gtest/gtest.h>

#include "test/support/mxf_op1a/op1a_file_support.h"

using kiv_test::Bytes;
using kiv_test::Hex;
using kiv_test::KeyBytes;
using kiv_test::OP1AFileFixture;

// The first OP-1A writer switches the process to the version-2 fill key for good, so this runs
// in a process of its own.
TEST(OP1AFillKeyTest, SwitchedAtTheFirstWriterAndNeverBack) {
  EXPECT_EQ(Hex("06 0e 2b 34 01 01 01 01 03 01 02 10 01 00 00 00"), KeyBytes(g_KLVFill_key));
  {
    OP1AFileFixture file(0, {25, 1});
    EXPECT_EQ(Hex("06 0e 2b 34 01 01 01 02 03 01 02 10 01 00 00 00"), KeyBytes(g_KLVFill_key));
  }
  EXPECT_EQ(KeyBytes(g_CompliantKLVFill_key), KeyBytes(g_KLVFill_key));
}
