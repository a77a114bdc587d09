#ifndef KIV_TEST_SUPPORT_APPS_MXF_SET_ITEMS_H_
#define KIV_TEST_SUPPORT_APPS_MXF_SET_ITEMS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kiv_test {

typedef std::vector<unsigned char> SetKey;

const SetKey WAVE_DESCRIPTOR_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                    0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x48, 0x00};
const SetKey AES3_DESCRIPTOR_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                    0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x47, 0x00};
const SetKey INDEX_SEGMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                  0x0d, 0x01, 0x02, 0x01, 0x01, 0x10, 0x01, 0x00};

// Local tags of the items changed in damage tests.
const uint16_t CHANNEL_COUNT_TAG = 0x3d07;
const uint16_t QUANTIZATION_BITS_TAG = 0x3d01;
const uint16_t BLOCK_ALIGN_TAG = 0x3d0a;
const uint16_t EDIT_UNIT_BYTE_COUNT_TAG = 0x3f05;

// The BER length at pos in a file's bytes, the bytes it takes in *size; the bytes past the end
// count as zero.
inline uint64_t BerLength(const std::vector<unsigned char> &bytes, size_t pos, size_t *size) {
  uint64_t length = pos < bytes.size() ? bytes[pos] : 0;
  *size = 1;
  if (length & 0x80) {
    *size += length & 0x7f;
    length = 0;
    for (size_t i = 1; i < *size; i++) length = length << 8 | (pos + i < bytes.size() ? bytes[pos + i] : 0);
  }
  return length;
}

// An item of a local set in a file's bytes.
struct SetItem {
  uint16_t tag;
  size_t position;  // of the value
  size_t size;
};

// The items of every local set with the key, in file order.
inline std::vector<SetItem> LocalSetItems(const std::vector<unsigned char> &bytes, const SetKey &key) {
  std::vector<SetItem> items;
  for (auto pos = std::search(bytes.begin(), bytes.end(), key.begin(), key.end()); pos != bytes.end();
       pos = std::search(pos + 1, bytes.end(), key.begin(), key.end())) {
    size_t at = (size_t)(pos - bytes.begin()) + key.size();
    if (at >= bytes.size()) break;
    size_t llen;
    uint64_t length = BerLength(bytes, at, &llen);
    size_t end = std::min(bytes.size(), at + llen + (size_t)length);
    for (size_t item = at + llen; item + 4 <= end;) {
      uint16_t tag = (uint16_t)(bytes[item] << 8 | bytes[item + 1]);
      size_t size = (size_t)(bytes[item + 2] << 8 | bytes[item + 3]);
      if (item + 4 + size > end) break;
      items.push_back({tag, item + 4, size});
      item += 4 + size;
    }
  }
  return items;
}

// The value positions of one item of every local set with the key.
inline std::vector<SetItem> LocalSetItems(const std::vector<unsigned char> &bytes, const SetKey &key, uint16_t tag) {
  std::vector<SetItem> items;
  for (const SetItem &item : LocalSetItems(bytes, key)) {
    if (item.tag == tag) items.push_back(item);
  }
  return items;
}

// Writes value big-endian over the item's bytes.
inline void SetItemValue(std::vector<unsigned char> *bytes, const SetItem &item, uint64_t value) {
  for (size_t i = 0; i < item.size; i++)
    (*bytes)[item.position + item.size - 1 - i] = i < 8 ? (unsigned char)(value >> 8 * i) : 0;
}

}  // namespace kiv_test

#endif
