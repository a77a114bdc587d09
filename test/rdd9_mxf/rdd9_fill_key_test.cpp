#include <gtest/gtest.h>

#include <cstring>

#include "src/rdd9_mxf/RDD9ContentPackage.h"
#include "src/rdd9_mxf/RDD9IndexTable.h"
#include "test/support/mxf_op1a/op1a_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::Hex;
using kiv_test::MemoryMXFFile;
using kiv_test::Slice;

// The system item's fill uses the fill key in force, which the RDD 9 file writer switches; the
// switch is process-wide, so it runs in a process of its own.
TEST(RDD9FillKeyTest, SystemItemFillUsesTheKeyInForce) {
  memcpy(&g_KLVFill_key, &g_CompliantKLVFill_key, sizeof(g_KLVFill_key));
  const mxfRational rate = {25, 1};
  MemoryMXFFile file;
  RDD9IndexTable table(1, 2, rate, false);
  RDD9ContentPackageManager manager(file.get(), &table, rate);
  const mxfKey key = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x16, 0x01, 0x03, 0x00};
  manager.RegisterSoundTrackElement(0, key, {1920}, 2);
  table.RegisterSoundTrackElement(0);
  manager.PrepareWrite();
  table.PrepareWrite();
  std::vector<uint8_t> samples(3840, 0);
  manager.WriteSamples(0, samples.data(), 3840, 1920);
  ASSERT_TRUE(manager.HaveContentPackage(false));
  manager.WriteNextContentPackage();

  Bytes bytes = file.bytes();
  ASSERT_EQ(512u + 4096u, bytes.size());
  EXPECT_EQ(0x54, bytes[20]);  // sound only
  EXPECT_EQ(Hex("06 0e 2b 34 01 01 01 02 03 01 02 10 01 00 00 00  83 00 01 8b"), Slice(bytes, 97, 20));
  // The sound element's own fill of 4096 - 20 - 3840 = 236 bytes.
  EXPECT_EQ(Hex("06 0e 2b 34 01 01 01 02 03 01 02 10 01 00 00 00  83 00 00 d8"), Slice(bytes, 512 + 3860, 20));
}
