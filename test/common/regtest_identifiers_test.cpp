#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "src/common/Identifiers.h"

using namespace kiv;

// Regression-test identifiers share one process-wide counter, so this test has a process of its
// own and generates nothing before it switches the mode on.
// The counter runs on for the whole process: a repeated run (--gtest_repeat) expects the values
// after those of the runs before it.
TEST(RegressionIdentifiers, SharedCounterFrom65537) {
  KIV_REGRESSION_TEST = true;
  static uint8_t runs_before = 0;
  const uint8_t shift = (uint8_t)(3 * runs_before++);

  const uint8_t first_uuid[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x00, (uint8_t)(0x01 + shift)};
  const uint8_t umid[32] = {0x06, 0x0a, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x05,
                            0x01, 0x01, 0x0f, 0x20, 0x13, 0x00, 0x00, 0x00,
                            0,    0,    0,    0,    0,    0,    0,    0,
                            0,    0,    0,    0,    0x00, 0x01, 0x00, (uint8_t)(0x02 + shift)};
  const uint8_t third_uuid[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x00, (uint8_t)(0x03 + shift)};

  mxfUUID u1 = generate_uuid();
  mxfUMID m2 = generate_umid();
  mxfUUID u3 = generate_uuid();
  EXPECT_EQ(std::memcmp(&u1, first_uuid, 16), 0);
  EXPECT_EQ(std::memcmp(&m2, umid, 32), 0);
  EXPECT_EQ(std::memcmp(&u3, third_uuid, 16), 0);
  char third_text[40];
  snprintf(third_text, sizeof(third_text), "00000000-0000-0000-0000-0000000100%02x", 0x03 + shift);
  EXPECT_EQ(get_uuid_string(u3), third_text);

  mxfTimestamp now = generate_timestamp_now();
  EXPECT_EQ(now.year, 1970);
  EXPECT_EQ(now.month, 1);
  EXPECT_EQ(now.day, 1);
  EXPECT_EQ(now.hour, 0);
  EXPECT_EQ(now.min, 0);
  EXPECT_EQ(now.sec, 0);
  EXPECT_EQ(now.qmsec, 0);

  // Name-based UUIDs are the same in every mode.
  EXPECT_EQ(get_uuid_string(create_uuid_from_name("Default_KIV_Payload_Scheme_ID")),
            "ed408333-6d17-3b1f-8c3e-a3bd21f58a43");
}
