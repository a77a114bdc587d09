// Regression-test mode replaces the process-wide hooks for good, so it has a process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mxf/mxf.h"

namespace {

std::string Hex(const void *value, size_t size) {
  char text[96];
  if (size == 16)
    mxf_sprint_key(text, static_cast<const mxfKey *>(value));
  else
    mxf_sprint_umid(text, static_cast<const mxfUMID *>(value));
  return text;
}

std::string Wide(const mxfUTF16Char *text) {
  std::string out;
  for (; *text; text++) out.push_back((char)*text);
  return out;
}

// The last four bytes as printed.
std::string Counter(uint32_t value) {
  char text[16];
  snprintf(text, sizeof(text), "%02x %02x %02x %02x", value >> 24, (value >> 16) & 0xff, (value >> 8) & 0xff,
           value & 0xff);
  return text;
}

// The counters run on for the whole process: a repeated run (--gtest_repeat) expects the values
// after those of the runs before it.
TEST(RegtestIdentifiers, CountersTimesAndTexts) {
  static uint32_t runs_before = 0;
  const uint32_t uuids = 4 * runs_before, umids = 2 * runs_before, keys = runs_before;
  runs_before++;
  mxf_set_regtest_funcs();

  const std::string zeros12 = "00 00 00 00 00 00 00 00 00 00 00 00 ";
  mxfUUID uuid;
  for (uint32_t i = 1; i <= 3; i++) {
    mxf_generate_uuid(&uuid);
    EXPECT_EQ(Hex(&uuid, 16), zeros12 + Counter(uuids + i));
  }

  // Each kind counts on its own.
  mxfUMID umid;
  mxf_generate_umid(&umid);
  EXPECT_EQ(Hex(&umid, 32), zeros12 + zeros12 + "00 00 00 00 " + Counter(umids + 1));
  mxf_generate_umid(&umid);
  EXPECT_EQ(Hex(&umid, 32).substr(84), Counter(umids + 2));

  mxfKey key;
  mxf_generate_key(&key);
  EXPECT_EQ(Hex(&key, 16), zeros12 + Counter(keys + 1));

  // The default UMID over the regression UUID hook ends in the UUID counter.
  mxf_default_generate_umid(&umid);
  EXPECT_TRUE(mxf_is_simple_idau_umid(&umid));
  EXPECT_EQ(Hex(&umid, 32).substr(84), Counter(uuids + 4));

  mxfTimestamp now = {2024, 5, 1, 10, 0, 0, 7};
  mxf_get_timestamp_now(&now);
  EXPECT_EQ(now.year, 0);
  EXPECT_EQ(now.month, 0);
  EXPECT_EQ(now.day, 0);
  EXPECT_EQ(now.hour, 0);
  EXPECT_EQ(now.min, 0);
  EXPECT_EQ(now.sec, 0);
  EXPECT_EQ(now.qmsec, 0);

  const mxfProductVersion *v = mxf_get_version();
  EXPECT_EQ(v->major, 1);
  EXPECT_EQ(v->minor, 0);
  EXPECT_EQ(v->patch, 0);
  EXPECT_EQ(v->build, 0);
  EXPECT_EQ(v->release, 0);

  EXPECT_STREQ(mxf_get_platform_string(), "klvcore (Linux)");
  EXPECT_EQ(Wide(mxf_get_platform_wstring()), "klvcore (Linux)");
  EXPECT_STREQ(mxf_get_scm_version_string(), "regtest-head");
  EXPECT_EQ(Wide(mxf_get_scm_version_wstring()), "regtest-head");

  // The defaults stay callable by name.
  EXPECT_EQ(mxf_default_get_version()->minor, 6);
}

}  // namespace
