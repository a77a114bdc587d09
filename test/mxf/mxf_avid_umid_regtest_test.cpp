// Switches the process-wide Avid UMID hooks: kept in a process of its own.

#include <gtest/gtest.h>

#include <cstring>

#include "mxf/mxf.h"
#include "mxf/mxf_avid_umid.h"

namespace {

std::vector<uint8_t> Generate(void (*generator)(mxfUMID *)) {
  mxfUMID umid;
  memset(&umid, 0xaa, sizeof(umid));
  generator(&umid);
  const uint8_t *bytes = (const uint8_t *)&umid;
  return std::vector<uint8_t>(bytes, bytes + 32);
}

std::vector<uint8_t> Counted(uint32_t count) {
  std::vector<uint8_t> umid(32, 0);
  umid[28] = (uint8_t)(count >> 24);
  umid[29] = (uint8_t)(count >> 16);
  umid[30] = (uint8_t)(count >> 8);
  umid[31] = (uint8_t)count;
  return umid;
}

}  // namespace

// The counters run on for the whole process: a repeated run (--gtest_repeat) expects the values
// after those of the runs before it.
TEST(AvidUMIDRegtest, HooksCountFromOneEach) {
  static uint32_t runs_before = 0;
  const uint32_t aaf = 304 * runs_before, old = 2 * runs_before, core = 2 * runs_before;
  runs_before++;
  mxf_avid_set_regtest_funcs();
  ASSERT_EQ(&mxf_regtest_generate_aafsdk_umid, mxf_generate_aafsdk_umid);
  ASSERT_EQ(&mxf_regtest_generate_old_aafsdk_umid, mxf_generate_old_aafsdk_umid);

  EXPECT_EQ(Counted(aaf + 1), Generate(mxf_generate_aafsdk_umid));
  EXPECT_EQ(Counted(aaf + 2), Generate(mxf_generate_aafsdk_umid));
  EXPECT_EQ(Counted(old + 1), Generate(mxf_generate_old_aafsdk_umid));
  EXPECT_EQ(Counted(aaf + 3), Generate(mxf_generate_aafsdk_umid));
  EXPECT_EQ(Counted(old + 2), Generate(mxf_generate_old_aafsdk_umid));

  // the counters are the Avid generators' own, apart from the core UMID hook's
  mxf_set_regtest_funcs();
  EXPECT_EQ(Counted(core + 1), Generate(mxf_generate_umid));
  EXPECT_EQ(Counted(aaf + 4), Generate(mxf_generate_aafsdk_umid));
  EXPECT_EQ(Counted(core + 2), Generate(mxf_generate_umid));

  std::vector<uint8_t> big;
  for (int i = 0; i < 300; i++) big = Generate(mxf_generate_aafsdk_umid);
  EXPECT_EQ(Counted(aaf + 304), big);
}
