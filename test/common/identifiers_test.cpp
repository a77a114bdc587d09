/*
 * Checks the text forms of UUIDs, ULs and UMIDs, the UUIDs derived from names, and the generated
 * identifiers and timestamps. Fixed bytes are turned into identifier structs by the two templates,
 * so the expected texts can be read off directly. Name-based UUIDs are compared with known answers
 * because they must be repeatable, while random identifiers can just be tested for their fixed
 * parts and for being different.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

// Copies instead of casting the pointer, which avoids alignment and aliasing trouble. The source
// must hold at least sizeof(T) bytes and T must be a plain struct.
template <class T>
T from_bytes(const uint8_t *bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

// Gives each byte its own value, so a swapped or skipped byte shows up in the text. Starting at
// 0xe0, the 32 bytes of a UMID end exactly at 0xff.
template <class T>
T counting_bytes(uint8_t start) {
  uint8_t bytes[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); i++) bytes[i] = (uint8_t)(start + i);
  return from_bytes<T>(bytes);
}

}  // namespace

TEST(IdentifierTexts, KnownForms) {
  EXPECT_EQ(get_uuid_string(counting_bytes<mxfUUID>(0)), "00010203-0405-0607-0809-0a0b0c0d0e0f");

  const uint8_t ul_bytes[16] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01,
                                0x0d, 0x01, 0x03, 0x01, 0x02, 0x10, 0x60, 0xff};
  EXPECT_EQ(get_ul_string(from_bytes<mxfUL>(ul_bytes)), "060e2b34.01010101.0d010301.021060ff");

  mxfUMID umid = counting_bytes<mxfUMID>(0xe0);
  EXPECT_EQ(get_umid_string(umid), "e0e1e2e3.e4e5e6e7.e8e9eaeb.ecedeeef.f0f1f2f3.f4f5f6f7.f8f9fafb.fcfdfeff");
  EXPECT_EQ(get_umid_string_2(umid), "e0e1e2e3e4e5e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
}

TEST(IdentifierTexts, PrintHexQuadCountsTheTerminatingNull) {
  const uint8_t bytes[32] = {0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89};
  // 16 bytes: 32 digits, 3 separators and the null.
  char buffer[64];
  // Filled with a visible character, so the terminating null has to come from the call under test.
  std::memset(buffer, 'x', sizeof(buffer));
  print_hex_quad(buffer, 36, bytes, 16);
  EXPECT_STREQ(buffer, "abcdef01.23456789.00000000.00000000");
  EXPECT_THROW(print_hex_quad(buffer, 35, bytes, 16), KIVException);

  // 40 digits, 4 separators and the null make 45; one less must be refused.
  print_hex_quad(buffer, 45, bytes, 20);
  EXPECT_STREQ(buffer, "abcdef01.23456789.00000000.00000000.00000000");
  EXPECT_THROW(print_hex_quad(buffer, 44, bytes, 20), KIVException);

  // A single group has no separator: 8 digits and the null.
  print_hex_quad(buffer, 9, bytes, 4);
  EXPECT_STREQ(buffer, "abcdef01");
  EXPECT_THROW(print_hex_quad(buffer, 8, bytes, 4), KIVException);

  try {
    // 6 & 3 is 2, so the length is refused although the buffer has ample room.
    print_hex_quad(buffer, sizeof(buffer), bytes, 6);
    FAIL();
  } catch (const KIVException &ex) {
    EXPECT_STREQ(ex.what(), "'(num_bytes & 3) == 0' assertion failed");
  }
  // Zero is a multiple of four, yet it has to be refused as well.
  EXPECT_THROW(print_hex_quad(buffer, sizeof(buffer), bytes, 0), KIVException);
}

TEST(NameBasedUUID, KnownAnswers) {
  // The DNS namespace of RFC 4122 and its published version-3 example.
  const uint8_t dns_namespace[16] = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                                     0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
  EXPECT_EQ(get_uuid_string(create_uuid_from_name(dns_namespace, 16, "python.org")),
            "6fa459ea-ee8a-3ca4-894e-db77e160355e");

  // The toolkit's own namespace: these values end up in files, so they must never change.
  EXPECT_EQ(get_uuid_string(create_uuid_from_name("Default_KIV_Payload_Scheme_ID")),
            "ed408333-6d17-3b1f-8c3e-a3bd21f58a43");
  EXPECT_EQ(get_uuid_string(create_uuid_from_name("")), "051c52e7-160c-3aa0-b4b5-09030c10aac2");
  EXPECT_EQ(get_uuid_string(create_uuid_from_name("x")), "5008dfa7-214c-36b3-88db-bc09ad5075bc");

  for (const char *name : {"a", "b", "some longer name of a scheme"}) {
    mxfUUID first = create_uuid_from_name(name);
    mxfUUID second = create_uuid_from_name(name);
    EXPECT_EQ(std::memcmp(&first, &second, 16), 0);
    const uint8_t *b = (const uint8_t *)&first;
    // The upper half of byte 6 holds the version, 3 for a name hashed with MD5, and the top two
    // bits of byte 8 hold the variant, binary 10. In the python.org example these bytes are 0x3c
    // and 0x89, giving 3 and 2.
    EXPECT_EQ(b[6] >> 4, 3);
    EXPECT_EQ(b[8] >> 6, 2);
  }
}

TEST(Generation, RandomIdentifiersAndTime) {
  // Stops the test if the flag is set, as the checks below count on differing identifiers and a
  // running clock.
  ASSERT_FALSE(KIV_REGRESSION_TEST);
  mxfUUID a = generate_uuid(), b = generate_uuid();
  EXPECT_NE(std::memcmp(&a, &b, 16), 0);

  const uint8_t umid_label[16] = {0x06, 0x0a, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x05,
                                  0x01, 0x01, 0x0f, 0x20, 0x13, 0x00, 0x00, 0x00};
  mxfUMID u1 = generate_umid(), u2 = generate_umid();
  EXPECT_EQ(std::memcmp(&u1, umid_label, 16), 0);
  EXPECT_EQ(std::memcmp(&u2, umid_label, 16), 0);
  // The first 16 bytes are the shared label, so the difference has to lie in the second half.
  EXPECT_NE(std::memcmp((const uint8_t *)&u1 + 16, (const uint8_t *)&u2 + 16, 16), 0);

  // the whole stamp lies between two readings of the clock, also across New Year
  time_t before = time(nullptr);
  mxfTimestamp now = generate_timestamp_now();
  time_t after = time(nullptr);
  time_t stamped;
  // Converts the calendar fields back to seconds, so that one comparison covers them together.
  ASSERT_TRUE(kiv_test::TimestampSeconds(now, &stamped));
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);
  EXPECT_EQ(now.qmsec, 0);
}
