#ifndef KIV_AS02_AS02_MIC_TYPE_H_
#define KIV_AS02_AS02_MIC_TYPE_H_

namespace kiv {

// Media integrity check settings of an AS-02 manifest entry; only MD5 is ever computed.
enum MICType : int {
  NONE_MIC_TYPE = 0,
  CRC16_MIC_TYPE = 1,
  CRC32_MIC_TYPE = 2,
  MD5_MIC_TYPE = 3,
  HMAC_SHA1_MIC_TYPE = 4,
};

enum MICScope : int {
  ESSENCE_ONLY_MIC_SCOPE = 0,
  ENTIRE_FILE_MIC_SCOPE = 1,
};

}  // namespace kiv

#endif
