#ifndef KIV_TEST_AVID_METADICT_TEST_UTIL_H_
#define KIV_TEST_AVID_METADICT_TEST_UTIL_H_

// Helpers of the meta-dictionary tests: a data model that knows the meta-dictionary sets, a
// fixture with counting UUIDs, and readers of item values.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mxf/mxf_avid_metadictionary.h"
#include "mxf/mxf_data_model.h"
#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_item_values.h"
#include "test/support/mxf/header_metadata_test_util.h"

namespace md_test {

// The built-in model with the meta-dictionary sets and items, finalised.
inline bool LoadModelWithMetaDefs(MXFDataModel **model) {
  if (!mxf_load_data_model(model)) return false;
#define MXF_SET_DEFINITION(parentName, name, key) \
  if (!mxf_register_set_def(*model, #name, &MXF_SET_K(parentName), &MXF_SET_K(name))) return false;
#define MXF_ITEM_DEFINITION(setName, name, key, localTag, typeId, isRequired)                                  \
  if (!mxf_register_item_def(*model, #name, &MXF_SET_K(setName), &MXF_ITEM_K(setName, name), localTag, typeId, \
                             isRequired))                                                                      \
    return false;
#include "mxf/mxf_avid_metadef_model.def"
  return mxf_finalise_data_model(*model) != 0;
}

inline uint32_t &UUIDCounter() {
  static uint32_t counter = 0;
  return counter;
}

inline void CountingUUID(mxfUUID *uuid) {
  memset(uuid, 0, sizeof(*uuid));
  uint32_t n = ++UUIDCounter();
  uuid->octet0 = 0xa0;
  uuid->octet13 = (uint8_t)(n >> 16);
  uuid->octet14 = (uint8_t)(n >> 8);
  uuid->octet15 = (uint8_t)n;
}

// Identifiers of any 16-byte kind, compared bytewise.
template <typename A, typename B>
bool SameId(const A &a, const B &b) {
  static_assert(sizeof(A) == 16 && sizeof(B) == 16, "16-byte identifiers");
  return memcmp(&a, &b, 16) == 0;
}

inline std::string IdText(const mxfUL &id) {
  char text[48];
  mxf_sprint_key(text, &id);
  return text;
}

inline Bytes ItemBytes(MXFMetadataSet *set, const mxfKey &key) {
  MXFMetadataItem *item = nullptr;
  if (!mxf_get_item(set, &key, &item)) return Bytes{0xde, 0xad};
  return Bytes(item->value, item->value + item->length);
}

inline mxfUL ULItem(MXFMetadataSet *set, const mxfKey &key) {
  mxfUL value;
  memset(&value, 0xee, sizeof(value));
  EXPECT_TRUE(mxf_get_ul_item(set, &key, &value)) << IdText(key);
  return value;
}

inline std::wstring StringItem(MXFMetadataSet *set, const mxfKey &key) {
  uint16_t size = 0;
  if (!mxf_get_utf16string_item_size(set, &key, &size)) return L"<missing>";
  std::vector<mxfUTF16Char> buffer(size);
  EXPECT_TRUE(mxf_get_utf16string_item(set, &key, buffer.data()));
  return std::wstring(buffer.data());
}

// The names of a string array: null-terminated big-endian UTF-16 names one after the other.
inline std::vector<std::wstring> NamesItem(MXFMetadataSet *set, const mxfKey &key) {
  std::vector<std::wstring> names;
  Bytes bytes = ItemBytes(set, key);
  std::wstring name;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    wchar_t unit = (wchar_t)((bytes[i] << 8) | bytes[i + 1]);
    if (unit == 0) {
      names.push_back(name);
      name.clear();
    } else {
      name += unit;
    }
  }
  return names;
}

// The sets that a strong reference array names, in order; null for one that does not resolve.
inline std::vector<MXFMetadataSet *> StrongRefs(MXFMetadataSet *set, const mxfKey &key) {
  std::vector<MXFMetadataSet *> sets;
  MXFArrayItemIterator iter;
  if (!mxf_have_item(set, &key) || !mxf_initialise_array_item_iterator(set, &key, &iter)) return sets;
  uint8_t *element;
  uint32_t length;
  while (mxf_next_array_item_element(&iter, &element, &length)) {
    MXFMetadataSet *target = nullptr;
    if (length != 16 || !mxf_get_strongref(set->headerMetadata, element, &target)) target = nullptr;
    sets.push_back(target);
  }
  return sets;
}

// The set that a 16-byte reference value names, or null.
inline MXFMetadataSet *Target(MXFHeaderMetadata *hm, const uint8_t *value) {
  MXFMetadataSet *target = nullptr;
  return mxf_get_weakref(hm, value, &target) ? target : nullptr;
}

inline MXFMetadataSet *RefItemTarget(MXFMetadataSet *set, const mxfKey &key) {
  MXFMetadataItem *item = nullptr;
  if (!mxf_get_item(set, &key, &item) || item->length != 16) return nullptr;
  return Target(set->headerMetadata, item->value);
}

inline size_t CountSets(MXFHeaderMetadata *hm, const mxfKey &key) {
  MXFList *list = nullptr;
  if (!mxf_find_set_by_key(hm, &key, &list)) return (size_t)-1;
  size_t n = mxf_get_list_length(list);
  mxf_free_list(&list);
  return n;
}

// A header metadata over the model with the meta-dictionary sets; UUIDs count up from 1.
class MetaDictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UUIDCounter() = 0;
    mxf_generate_uuid = CountingUUID;
    ASSERT_TRUE(LoadModelWithMetaDefs(&model_));
    ASSERT_TRUE(mxf_create_header_metadata(&hm_, model_));
  }
  void TearDown() override {
    mxf_avid_free_metadictionary(&metaDict_);
    mxf_free_header_metadata(&hm_);
    mxf_free_data_model(&model_);
    mxf_generate_uuid = mxf_default_generate_uuid;
  }

  MXFDataModel *model_ = nullptr;
  MXFHeaderMetadata *hm_ = nullptr;
  AvidMetaDictionary *metaDict_ = nullptr;
};

}  // namespace md_test

#endif
