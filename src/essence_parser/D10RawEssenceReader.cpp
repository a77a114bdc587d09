/*
 * The first ReadSamples call examines the leading bytes of the source to decide how the rest is
 * read. If they form a D-10 key and length, a KLVEssenceSource is put in front of the source;
 * otherwise they are kept as essence data. The base class does the actual reading in both cases.
 */
#include "src/essence_parser/D10RawEssenceReader.h"

#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/essence_parser/KLVEssenceSource.h"
#include "mxf/mxf_utils.h"

using namespace kiv;

const mxfKey kiv::BASE_D10_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                          0x0d, 0x01, 0x03, 0x01, 0x05, 0x01, 0x01, 0x00};

D10RawEssenceReader::D10RawEssenceReader(EssenceSource *essence_source) : RawEssenceReader(essence_source) {
  mCheckedKLPrefix = false;
}

D10RawEssenceReader::~D10RawEssenceReader() {}

uint32_t D10RawEssenceReader::ReadSamples(uint32_t num_samples) {
  if (!mCheckedKLPrefix) {
    mCheckedKLPrefix = true;

    uint8_t kl[16 + 9];
    uint32_t num_read = mEssenceSource->Read(kl, 17);
    bool have_klv_source = false;
    mxfKey key;
    memcpy(&key, kl, sizeof(key));
    if (num_read == 17 && mxf_equals_key_prefix(&key, &BASE_D10_ELEMENT_KEY, 15)) {
      // A byte below 0x80 is the length itself; otherwise its low 7 bits count the length bytes
      // that follow. 0x83 0x00 0x10 0x00 gives llen 4 and len 4096.
      uint32_t llen = kl[16] < 0x80 ? 1 : 1 + (kl[16] & 0x7f);
      if (llen > 9) KIV_THROW("Length of L in D-10 frame KL prefix exceeds 9 bytes");
      if (llen > 1) num_read += mEssenceSource->Read(&kl[17], llen - 1);
      if (num_read == 16 + llen) {
        uint64_t len = kl[16];
        if (kl[16] >= 0x80) {
          len = 0;
          for (uint32_t i = 17; i < 16 + llen; i++) len = (len << 8) | kl[i];
        }
        if (len < (1ULL << 63)) {
          mEssenceSource = new KLVEssenceSource(mEssenceSource, &key, len);
          have_klv_source = true;
          log_warn("Using a KLV parser for the D-10 after finding a D-10 MXF KL at the start\n");
        }
      }
    }
    // The source has already moved past these bytes, so the first frame would lose its start
    // without this.
    if (!have_klv_source) AppendBytes(kl, num_read);
  }

  return RawEssenceReader::ReadSamples(num_samples);
}
