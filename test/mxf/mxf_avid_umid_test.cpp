#include "mxf/mxf_avid_umid.h"

#include <gtest/gtest.h>

#include <sys/times.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "mxf/mxf.h"

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes Generate(void (*generator)(mxfUMID *)) {
  mxfUMID umid;
  memset(&umid, 0xaa, sizeof(umid));
  generator(&umid);
  const uint8_t *bytes = (const uint8_t *)&umid;
  return Bytes(bytes, bytes + 32);
}

uint32_t Seconds(const Bytes &umid) {
  return ((uint32_t)umid[16] << 24) | ((uint32_t)umid[17] << 16) | ((uint32_t)umid[18] << 8) | umid[19];
}

// bytes 20 to 23 hold tick bits 15-8, 7-0, 31-24 and 23-16
uint32_t Tick(const Bytes &umid) {
  return ((uint32_t)umid[22] << 24) | ((uint32_t)umid[23] << 16) | ((uint32_t)umid[20] << 8) | umid[21];
}

}  // namespace

TEST(AvidUMID, HooksStartAtTheDefaults) {
  EXPECT_EQ(&mxf_default_generate_aafsdk_umid, mxf_generate_aafsdk_umid);
  EXPECT_EQ(&mxf_default_generate_old_aafsdk_umid, mxf_generate_old_aafsdk_umid);
}

TEST(AvidUMID, DefaultForms) {
  struct Case {
    void (*generator)(mxfUMID *);
    Bytes label;
  };
  const Case cases[] = {
      {mxf_default_generate_aafsdk_umid, {0x06, 0x0a, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x0f, 0x00}},
      {mxf_default_generate_old_aafsdk_umid, {0x06, 0x0c, 0x2b, 0x34, 0x02, 0x05, 0x11, 0x01, 0x01, 0x04, 0x10, 0x00}},
  };
  const Bytes tail = {0x06, 0x0e, 0x2b, 0x34, 0x7f, 0x7f, 0x2a, 0x80};
  for (const Case &c : cases) {
    uint32_t before = (uint32_t)time(nullptr);
    Bytes previous = Generate(c.generator);
    bool sameTickSeen = false;
    for (int i = 0; i < 1000; i++) {
      Bytes umid = Generate(c.generator);
      EXPECT_EQ(c.label, Bytes(umid.begin(), umid.begin() + 12));
      EXPECT_EQ((Bytes{0x13, 0x00, 0x00, 0x00}), Bytes(umid.begin() + 12, umid.begin() + 16));
      EXPECT_EQ(tail, Bytes(umid.begin() + 24, umid.end()));
      ASSERT_GT(Tick(umid), Tick(previous)) << "ticks grow with every call";
      if (Tick(umid) == Tick(previous) + 1) sameTickSeen = true;
      previous = umid;
    }
    uint32_t after = (uint32_t)time(nullptr);
    EXPECT_GE(Seconds(previous), before);
    EXPECT_LE(Seconds(previous), after);
    // a thousand calls cannot each take a clock tick of their own
    EXPECT_TRUE(sameTickSeen);
  }
}

TEST(AvidUMID, GeneratorsKeepSeparateTicks) {
  Bytes a1 = Generate(mxf_default_generate_aafsdk_umid);
  for (int i = 0; i < 100; i++) Generate(mxf_default_generate_old_aafsdk_umid);
  Bytes a2 = Generate(mxf_default_generate_aafsdk_umid);
  struct tms buf;
  uint32_t clockAfter = (uint32_t)times(&buf);
  // A shared last value would have moved by at least 101; a separate one moves by one, or to
  // the clock when the clock has passed it (as it may under load).
  EXPECT_GT(Tick(a2), Tick(a1));
  EXPECT_LE(Tick(a2), std::max(Tick(a1) + 1, clockAfter));
}
