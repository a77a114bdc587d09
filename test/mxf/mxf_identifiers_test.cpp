/*
 * Checks the identifiers, timestamps, printed forms and version texts the library gives out while
 * its process-wide hooks have their starting values. The hooks are function pointers, and the
 * first test compares them with the default functions. One test swaps the UUID hook for a fixed
 * pattern and restores it on leaving, because later tests in the process share the pointer.
 * Version and platform texts are compared with the build's git values and with uname.
 */
#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "mxf/mxf.h"
#include "test/support/test_util.h"

namespace {

// A unit of 0x80 or more becomes '?' instead of being cut to its low byte: 0x0141 would otherwise
// turn into 'A' and could match by accident.
std::string Wide(const mxfUTF16Char *text) {
  std::string out;
  for (; *text; text++) out.push_back(*text < 0x80 ? (char)*text : '?');
  return out;
}

const uint8_t UMID_PREFIX[16] = {0x06, 0x0a, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x05,
                                 0x01, 0x01, 0x0f, 0x20, 0x13, 0x00, 0x00, 0x00};

// Writes a0 to af through the address of the first octet, which relies on the sixteen octets lying
// next to each other. Distinct bytes make a changed order visible.
void FixedUuid(mxfUUID *uuid) {
  for (int i = 0; i < 16; i++) (&uuid->octet0)[i] = (uint8_t)(0xa0 + i);
}

// Points the UUID hook at FixedUuid while the object lives.
struct FixedUuidHook {
  // The old hook is saved before it is replaced, so leaving the scope restores it even when an
  // ASSERT ends the test early.
  FixedUuidHook() : saved(mxf_generate_uuid) { mxf_generate_uuid = FixedUuid; }
  ~FixedUuidHook() { mxf_generate_uuid = saved; }
  void (*saved)(mxfUUID *);
};

TEST(DefaultIdentifiers, HooksStartAtDefaults) {
  EXPECT_EQ(mxf_generate_uuid, mxf_default_generate_uuid);
  EXPECT_EQ(mxf_generate_umid, mxf_default_generate_umid);
  EXPECT_EQ(mxf_generate_key, mxf_default_generate_key);
  EXPECT_EQ(mxf_get_timestamp_now, mxf_default_get_timestamp_now);
  EXPECT_EQ(mxf_get_version, mxf_default_get_version);
  EXPECT_EQ(mxf_get_platform_string, mxf_default_get_platform_string);
  EXPECT_EQ(mxf_get_scm_version_string, mxf_default_get_scm_version_string);
}

TEST(DefaultIdentifiers, UuidsAreFresh) {
  mxfUUID a, b;
  mxf_generate_uuid(&a);
  mxf_generate_uuid(&b);
  EXPECT_FALSE(mxf_equals_uuid(&a, &b));
  EXPECT_FALSE(mxf_equals_uuid(&a, &g_Null_UUID));
}

TEST(DefaultIdentifiers, UmidAndKeyTakeTheUuidHook) {
  mxfUMID umid;
  mxf_generate_umid(&umid);
  EXPECT_EQ(std::memcmp(&umid, UMID_PREFIX, 16), 0);
  EXPECT_TRUE(mxf_is_simple_idau_umid(&umid));

  FixedUuidHook fixed;
  mxf_generate_umid(&umid);
  mxfUUID material, expected;
  mxf_extract_umid_material_number(&material, &umid);
  FixedUuid(&expected);
  EXPECT_TRUE(mxf_equals_uuid(&material, &expected));

  mxfKey key;
  mxf_generate_key(&key);
  char text[48];
  mxf_sprint_key(text, &key);
  // The key is the hook's UUID with its halves swapped: octets 8 to 15 (a8 to af) come first, then
  // octets 0 to 7.
  EXPECT_STREQ(text, "a8 a9 aa ab ac ad ae af a0 a1 a2 a3 a4 a5 a6 a7");
}

// Bounded by two readings of the clock that the stamp is taken from: time() can lag it by a second.
TEST(DefaultIdentifiers, TimestampIsUtcNow) {
  auto milliseconds = [] {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (int64_t)tv.tv_sec * 1000 + tv.tv_usec / 1000;
  };
  int64_t before = milliseconds();
  mxfTimestamp now;
  mxf_get_timestamp_now(&now);
  int64_t after = milliseconds();

  // The field counts steps of 4 ms, so 999 ms gives 249, the highest value.
  EXPECT_LE(now.qmsec, 249);
  time_t seconds;
  ASSERT_TRUE(kiv_test::TimestampSeconds(now, &seconds));
  // the quarter milliseconds cut off up to 3 ms
  int64_t stamped = (int64_t)seconds * 1000 + now.qmsec * 4;
  // A clock at 7 ms is stamped 7 / 4 = 1 step, read back as 4 ms, 3 below the reading. Cutting off
  // can only lower the stamp, so the upper bound needs no slack.
  EXPECT_GE(stamped, before - 3);
  EXPECT_LE(stamped, after);
}

TEST(Printing, KeysLabelsAndUmids) {
  char text[96];
  // With the buffer filled first, a string left without its terminator shows up in strlen: 16
  // bytes print as 32 digits and 15 spaces, 47 characters.
  std::memset(text, 'x', sizeof(text));
  mxf_sprint_key(text, &g_ClosedComplete_Header_pp_key);
  EXPECT_STREQ(text, "06 0e 2b 34 02 05 01 01 0d 01 02 01 01 02 04 00");
  EXPECT_EQ(std::strlen(text), 47u);
  mxf_sprint_label(text, &g_AvidObjectDirectory_key);
  EXPECT_STREQ(text, "96 13 b3 8a 87 34 87 46 f1 02 96 f0 56 e0 4d 2a");

  mxfUMID umid = g_Null_UMID;
  umid.octet0 = 0xff;
  umid.octet31 = 0x1a;
  mxf_sprint_umid(text, &umid);
  // 32 bytes give 64 digits and 31 spaces, which with the terminator fill the buffer exactly.
  // Octet n starts at 3n, so position 90 is octet 30.
  EXPECT_EQ(std::strlen(text), 95u);
  EXPECT_EQ(std::string(text).substr(0, 6), "ff 00 ");
  EXPECT_EQ(std::string(text).substr(90), "00 1a");

  testing::internal::CaptureStdout();
  mxf_print_key(&g_PrimerPack_key);
  mxf_print_label(&g_Sound_datadef_label);
  mxf_print_umid(&g_Null_UMID);
  std::string expectedUmid = "UMID = 00";
  for (int i = 1; i < 32; i++) expectedUmid += " 00";
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "K = 06 0e 2b 34 02 05 01 01 0d 01 02 01 01 05 01 00\n"
            "K = 06 0e 2b 34 04 01 01 01 01 03 02 02 02 00 00 00\n" +
                expectedUmid + "\n");
}

TEST(DefaultVersion, TagDescriptions) {
  struct Case {
    const char *tag;
    int dirty;
    int applied;
    uint16_t patch;
    uint16_t release;
  };
  const Case cases[] = {
      {"v1.6-12-gabc1234", 0, 1, 12, 2},
      {"v1.6-0-gabc1234", 0, 1, 0, 1},
      {"v1.6-12-gabc1234", 1, 1, 12, 0},
      {"release-1-6-3-gabc", 0, 1, 3, 2},  // dashes inside the tag name
      {"v1.6-65535-gabc", 0, 1, 65535, 2},
      {"v1.6-65536-gabc", 0, 0, 7, 9},  // too large
      {"v1.6-x1-gabc", 0, 0, 7, 9},
      {"v1.6--gabc", 0, 0, 7, 9},
      {"abc1234", 0, 0, 7, 9},
      {"-12", 0, 0, 7, 9},
      {"unknown", 0, 0, 7, 9},
      {"", 0, 0, 7, 9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    // No accepted row yields patch 7 or release 9, so finding both again shows that a refused tag
    // leaves the version untouched. An accepted tag sets patch to the commit count, and release to
    // 0 for a dirty tree, else 1 for count 0 and 2 above it.
    mxfProductVersion v = {1, 6, 7, 0, 9};
    EXPECT_EQ(mxf_apply_describe_tag(&v, c.tag, c.dirty), c.applied);
    EXPECT_EQ(v.patch, c.patch);
    EXPECT_EQ(v.release, c.release);
    EXPECT_EQ(v.major, 1);
    EXPECT_EQ(v.minor, 6);
  }
}

TEST(DefaultVersion, BuildValues) {
  const mxfProductVersion *v = mxf_get_version();
  EXPECT_EQ(v->major, 1);
  EXPECT_EQ(v->minor, 6);
  EXPECT_EQ(v->build, 0);
  EXPECT_EQ(mxf_get_version(), v);
  if (std::string(klvcore_git_DescribeTag()) == "unknown") {
    EXPECT_EQ(v->patch, 0);
    EXPECT_EQ(v->release, 0);
  }

  // Without a tag the text is the short commit identifier, marked when the tree had changes.
  std::string scm = mxf_get_scm_version_string();
  std::string base =
      std::string(klvcore_git_DescribeTag()) == "unknown" ? klvcore_git_Describe() : klvcore_git_DescribeTag();
  EXPECT_EQ(scm, klvcore_git_AnyUncommittedChanges() ? base + "-dirty" : base);
  EXPECT_EQ(Wide(mxf_get_scm_version_wstring()), scm);

  // The platform the library was built for, which for this native build is the one running it.
  std::string machine;
  ASSERT_EQ(kiv_test::RunCommand("uname -sm", &machine), 0);
  std::string platform = "klvcore (" + machine.substr(0, machine.find('\n')) + ")";
  EXPECT_EQ(mxf_get_platform_string(), platform);
  EXPECT_EQ(Wide(mxf_get_platform_wstring()), platform);
}

}  // namespace
