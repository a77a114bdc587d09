#include "mxf/mxf_avid_essence.h"

#include <gtest/gtest.h>

#include <cstring>

#include "mxf/mxf.h"

namespace {

mxfKey KeyFrom(const uint8_t (&bytes)[16]) {
  mxfKey key;
  memcpy(&key, bytes, sizeof(key));
  return key;
}

}  // namespace

TEST(AvidEssenceElementKey, KindTests) {
  typedef int (*KindTest)(const mxfKey *);
  struct Case {
    const mxfKey *key;
    KindTest test;
  };
  const Case cases[] = {
      {&g_AvidMJPEGClipWrapped_esselement_key, mxf_avid_is_mjpeg_essence_element},
      {&g_DNxHD_esselement_key, mxf_avid_is_dnxhd_essence_element},
      {&g_AvidMPEGClipWrapped_esselement_key, mxf_avid_is_mpeg_essence_element},
      {&g_AvidUnc10BitClipWrapped_esselement_key, mxf_avid_is_unc10bit_essence_element},
  };
  // each kind test accepts its own key only, and every one is an Avid element
  for (const Case &keyCase : cases) {
    EXPECT_TRUE(mxf_avid_is_essence_element(keyCase.key));
    for (const Case &testCase : cases) EXPECT_EQ(keyCase.key == testCase.key, testCase.test(keyCase.key) != 0);
  }
  EXPECT_TRUE(mxf_avid_is_essence_element(&g_AvidUncRGBA_esselement_key));
  for (const Case &testCase : cases) EXPECT_FALSE(testCase.test(&g_AvidUncRGBA_esselement_key));
}

TEST(AvidEssenceElementKey, FreeAndComparedBytes) {
  // bytes 13 and 15 are free
  const uint8_t dnxhd[16] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                             0x0e, 0x04, 0x03, 0x01, 0x15, 0x02, 0x06, 0x05};
  mxfKey key = KeyFrom(dnxhd);
  EXPECT_TRUE(mxf_avid_is_dnxhd_essence_element(&key));
  EXPECT_TRUE(mxf_avid_is_essence_element(&key));

  // byte 12 belongs to the kind tests but not to the prefix test
  key.octet12 = 0x16;
  EXPECT_FALSE(mxf_avid_is_dnxhd_essence_element(&key));
  EXPECT_TRUE(mxf_avid_is_essence_element(&key));

  // byte 11 ends the prefix
  key = KeyFrom(dnxhd);
  key.octet11 = 0x02;
  EXPECT_FALSE(mxf_avid_is_essence_element(&key));
  EXPECT_FALSE(mxf_avid_is_dnxhd_essence_element(&key));

  // a generic container element key is not an Avid one
  EXPECT_FALSE(mxf_avid_is_essence_element(&g_UncClipWrapped_esselement_key));
  EXPECT_FALSE(mxf_avid_is_mpeg_essence_element(&g_UncClipWrapped_esselement_key));
}
