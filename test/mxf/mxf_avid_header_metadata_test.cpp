// Avid header metadata: the layout written (primer, fill, root set, meta-dictionary, Preface and
// the other sets, object directory), the directory offsets against the file, and the filtered
// read back.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_avid_dictionary.h"
#include "mxf/mxf_avid_header_metadata.h"
#include "mxf/mxf_avid_metadictionary.h"
#include "mxf/mxf_avid_values.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "mxf/mxf_utils.h"
#include "test/support/mxf/avid_test_util.h"
#include "test/support/mxf/header_metadata_test_util.h"

namespace {

using hm_test::Append;
using hm_test::AppendBE;
using hm_test::AppendId;
using hm_test::Failed;
using hm_test::KeyText;
using hm_test::LogCapture;
using hm_test::MemFile;

const char TEST_FILE[] = "mxf/mxf_avid_header_metadata.cpp";

uint32_t &UUIDCounter() {
  static uint32_t counter = 0;
  return counter;
}

// Instance UIDs b0 00 .. 00 n, counted from 1 in each test.
void NumberedUUID(mxfUUID *uuid) {
  memset(uuid, 0, sizeof(*uuid));
  uint32_t n = ++UUIDCounter();
  uuid->octet0 = 0xb0;
  uuid->octet14 = (uint8_t)(n >> 8);
  uuid->octet15 = (uint8_t)n;
}

Bytes Uid(uint32_t n) {
  mxfUUID uuid;
  uint32_t saved = UUIDCounter();
  UUIDCounter() = n - 1;
  NumberedUUID(&uuid);
  UUIDCounter() = saved;
  return Bytes(&uuid.octet0, &uuid.octet0 + 16);
}

Bytes Slice(const Bytes &bytes, size_t pos, size_t len) {
  return Bytes(bytes.begin() + pos, bytes.begin() + pos + len);
}

uint64_t BE(const Bytes &bytes, size_t pos, int size) {
  uint64_t value = 0;
  for (int i = 0; i < size; i++) value = (value << 8) | bytes[pos + i];
  return value;
}

// One KLV of the written file.
struct Klv {
  mxfKey key;
  size_t pos;
  size_t valuePos;
  uint64_t len;
};

std::vector<Klv> ParseKlvs(const Bytes &bytes, size_t from, size_t to) {
  std::vector<Klv> klvs;
  size_t pos = from;
  while (pos < to) {
    Klv klv;
    memcpy(&klv.key, &bytes[pos], 16);
    klv.pos = pos;
    uint8_t first = bytes[pos + 16];
    size_t llen = first < 0x80 ? 1 : 1 + (first & 0x7f);
    klv.len = first < 0x80 ? first : BE(bytes, pos + 17, (int)llen - 1);
    klv.valuePos = pos + 16 + llen;
    klvs.push_back(klv);
    pos = klv.valuePos + (size_t)klv.len;
  }
  EXPECT_EQ(pos, to);
  return klvs;
}

Bytes RootSet(const Bytes &id, uint64_t directoryOffset, const Bytes &metaDictUid, const Bytes &prefaceUid) {
  Bytes root;
  AppendId(&root, g_AvidMetadataRoot_key);
  root.push_back(0x60);
  Append(&root, {0x3c, 0x0a, 0x00, 0x10});
  Append(&root, id);
  Append(&root, {0x00, 0x03, 0x00, 0x18});
  Append(&root, Bytes(16, 0));
  AppendBE(&root, directoryOffset, 8);
  Append(&root, {0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08});
  Append(&root, {0x00, 0x01, 0x00, 0x10});
  Append(&root, metaDictUid);
  Append(&root, {0x00, 0x02, 0x00, 0x10});
  Append(&root, prefaceUid);
  return root;
}

class AvidHeaderTest : public avid_test::AvidHeaderMetadataFixture {
 protected:
  void SetUp() override {
    AvidHeaderMetadataFixture::SetUp();
    UUIDCounter() = 0;
    mxf_generate_uuid = NumberedUUID;
  }
  void TearDown() override {
    mxf_free_header_metadata(&read_);
    mxf_free_data_model(&readModel_);
    AvidHeaderMetadataFixture::TearDown();
  }

  // A header partition pack, then the Avid header metadata; headerStart_ and headerEnd_ are set.
  int Write(uint32_t kagSize) {
    MXFPartition *partition = nullptr;
    EXPECT_TRUE(mxf_create_partition(&partition));
    partition->key = g_OpenIncomplete_Header_pp_key;
    partition->kagSize = kagSize;
    MemFile out;
    EXPECT_TRUE(mxf_write_partition(out, partition));
    headerStart_ = out.pos();
    int result = mxf_avid_write_header_metadata(out, hm_, partition);
    headerEnd_ = out.pos();
    bytes_ = out.bytes();
    mxf_free_partition(&partition);
    return result;
  }

  Bytes Primer() {
    MemFile primer;
    EXPECT_TRUE(mxf_write_header_primer_pack(primer, hm_));
    return primer.bytes();
  }

  // Reads the header written back into a fresh model with the Avid extensions.
  int Read(int skipDataDefs) {
    mxf_free_header_metadata(&read_);
    mxf_free_data_model(&readModel_);
    EXPECT_TRUE(avid_test::LoadAvidModel(&readModel_));
    EXPECT_TRUE(mxf_create_header_metadata(&read_, readModel_));
    MemFile in(bytes_);
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    EXPECT_TRUE(mxf_file_seek(in, (int64_t)headerStart_, SEEK_SET));
    EXPECT_TRUE(mxf_read_kl(in, &key, &llen, &len));
    return mxf_avid_read_filtered_header_metadata(in, skipDataDefs, read_, headerEnd_ - headerStart_, &key, llen, len);
  }

  size_t Count(MXFHeaderMetadata *hm, const mxfKey &key) {
    size_t count = 0;
    for (MXFListElement *e = hm->sets.elements; e; e = e->next)
      count += mxf_equals_key(&static_cast<MXFMetadataSet *>(e->data)->key, &key);
    return count;
  }

  MXFDataModel *readModel_ = nullptr;
  MXFHeaderMetadata *read_ = nullptr;
  Bytes bytes_;
  size_t headerStart_ = 0;
  size_t headerEnd_ = 0;
};

TEST_F(AvidHeaderTest, SmallestHeaderByteForByte) {
  NewSet(MXF_SET_K(MetaDictionary));  // b0..01
  NewSet(MXF_SET_K(Preface));         // b0..02
  ASSERT_TRUE(Write(1));              // the root id is b0..03

  size_t rootPos = headerStart_ + Primer().size();
  size_t metaDictPos = rootPos + 16 + 1 + 96;
  size_t prefacePos = metaDictPos + 40;
  size_t directoryPos = prefacePos + 40;

  Bytes expected = Primer();
  Append(&expected, RootSet(Uid(3), directoryPos, Uid(1), Uid(2)));
  for (uint32_t n : {1u, 2u}) {
    AppendId(&expected, n == 1 ? MXF_SET_K(MetaDictionary) : MXF_SET_K(Preface));
    Append(&expected, {0x83, 0x00, 0x00, 0x14, 0x3c, 0x0a, 0x00, 0x10});
    Append(&expected, Uid(n));
  }
  AppendId(&expected, g_AvidObjectDirectory_key);
  expected.push_back(84);
  AppendBE(&expected, 3, 8);
  expected.push_back(25);
  const std::pair<uint32_t, size_t> entries[] = {{3, rootPos}, {1, metaDictPos}, {2, prefacePos}};
  for (const auto &entry : entries) {
    Append(&expected, Uid(entry.first));
    AppendBE(&expected, entry.second, 8);
    expected.push_back(0x00);
  }

  EXPECT_EQ(Slice(bytes_, headerStart_, bytes_.size() - headerStart_), expected);
  EXPECT_EQ(headerEnd_, directoryPos + 17 + 84);
}

TEST_F(AvidHeaderTest, MissingOrDuplicateSingularSetsFailBeforeWriting) {
  struct Case {
    int metaDicts, prefaces;
    const char *expression;
  } cases[] = {
      {0, 1, "mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(MetaDictionary), &metaDictSet)"},
      {1, 0, "mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(Preface), &prefaceSet)"},
      {1, 2, "mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(Preface), &prefaceSet)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expression);
    mxf_free_header_metadata(&hm_);
    ASSERT_TRUE(mxf_create_header_metadata(&hm_, model_));
    for (int i = 0; i < c.metaDicts; i++) NewSet(MXF_SET_K(MetaDictionary));
    for (int i = 0; i < c.prefaces; i++) NewSet(MXF_SET_K(Preface));
    LogCapture log;
    EXPECT_FALSE(Write(1));
    EXPECT_EQ(headerEnd_, headerStart_);
    EXPECT_TRUE(log.Has(Failed(c.expression, TEST_FILE))) << log.All();
  }
}

// A full Avid header: the default meta-dictionary and dictionary, a Dictionary made before the
// Preface and a meta-definition made after the ordinary sets.
class AvidFullHeaderTest : public AvidHeaderTest {
 protected:
  void SetUp() override {
    AvidHeaderTest::SetUp();
    MXFMetadataSet *metaDict = nullptr;
    ASSERT_TRUE(mxf_avid_create_default_metadictionary(hm_, &metaDict));
    ASSERT_TRUE(mxf_avid_create_default_dictionary(hm_, &dict_));
    preface_ = NewSet(MXF_SET_K(Preface));
    ASSERT_TRUE(mxf_set_strongref_item(preface_, &MXF_ITEM_K(Preface, Dictionary), dict_));
    ASSERT_TRUE(mxf_set_utf16string_item(preface_, &MXF_ITEM_K(Preface, ProjectName), L"project"));
    MXFMetadataSet *storage = NewSet(MXF_SET_K(ContentStorage));
    ASSERT_TRUE(mxf_set_strongref_item(preface_, &MXF_ITEM_K(Preface, ContentStorage), storage));
    MXFMetadataSet *package = NewSet(MXF_SET_K(MaterialPackage));
    ASSERT_TRUE(mxf_add_array_item_strongref(storage, &MXF_ITEM_K(ContentStorage, Packages), package));
    ASSERT_TRUE(mxf_avid_attach_mob_attribute(hm_, package, L"_PJ", L"project"));
    lateClassDef_ = NewSet(MXF_SET_K(ClassDefinition));
  }

  MXFMetadataSet *dict_ = nullptr;
  MXFMetadataSet *preface_ = nullptr;
  MXFMetadataSet *lateClassDef_ = nullptr;
};

TEST_F(AvidFullHeaderTest, DirectoryListsEverySetAtItsPosition) {
  ASSERT_TRUE(Write(512));
  std::vector<Klv> klvs = ParseKlvs(bytes_, headerStart_, headerEnd_);
  ASSERT_GE(klvs.size(), 4u);
  EXPECT_TRUE(mxf_equals_key(&klvs[0].key, &g_PrimerPack_key));
  EXPECT_TRUE(mxf_is_filler(&klvs[1].key));
  const Klv &root = klvs[2];
  EXPECT_TRUE(mxf_equals_key(&root.key, &g_AvidMetadataRoot_key));
  EXPECT_EQ(root.pos % 512, 0u) << "the root set starts on the KAG grid of the partition at 0";
  const Klv &directory = klvs.back();
  ASSERT_TRUE(mxf_equals_key(&directory.key, &g_AvidObjectDirectory_key));

  // the sets between root and directory: MetaDictionary, meta-definitions in set order,
  // Preface, then every other set in set order
  std::vector<MXFMetadataSet *> expectedOrder;
  std::vector<MXFMetadataSet *> ordinary;
  MXFMetadataSet *metaDict = nullptr;
  for (MXFListElement *e = hm_->sets.elements; e; e = e->next) {
    MXFMetadataSet *set = static_cast<MXFMetadataSet *>(e->data);
    if (mxf_equals_key(&set->key, &MXF_SET_K(MetaDictionary)))
      metaDict = set;
    else if (mxf_is_subclass_of(model_, &set->key, &MXF_SET_K(MetaDefinition)))
      expectedOrder.push_back(set);
    else if (set != preface_)
      ordinary.push_back(set);
  }
  ASSERT_NE(metaDict, nullptr);
  EXPECT_EQ(expectedOrder.back(), lateClassDef_);
  EXPECT_EQ(ordinary.front(), dict_);
  expectedOrder.insert(expectedOrder.begin(), metaDict);
  expectedOrder.push_back(preface_);
  expectedOrder.insert(expectedOrder.end(), ordinary.begin(), ordinary.end());
  ASSERT_EQ(klvs.size(), 3 + expectedOrder.size() + 1);

  // the directory: every set with the position of its key, the root first
  ASSERT_EQ(directory.len, 9 + 25 * (expectedOrder.size() + 1));
  EXPECT_EQ(BE(bytes_, directory.valuePos, 8), expectedOrder.size() + 1);
  EXPECT_EQ(bytes_[directory.valuePos + 8], 25);
  auto entry = [&](size_t i) { return directory.valuePos + 9 + 25 * i; };
  EXPECT_EQ(Slice(bytes_, entry(0), 16), Slice(bytes_, root.valuePos + 4, 16));
  EXPECT_EQ(BE(bytes_, entry(0) + 16, 8), root.pos);
  for (size_t i = 0; i < expectedOrder.size(); i++) {
    SCOPED_TRACE(i);
    const Klv &klv = klvs[3 + i];
    MXFMetadataSet *set = expectedOrder[i];
    EXPECT_TRUE(mxf_equals_key(&klv.key, &set->key)) << KeyText(klv.key);
    EXPECT_EQ(Slice(bytes_, entry(i + 1), 16), Bytes(&set->instanceUID.octet0, &set->instanceUID.octet0 + 16));
    EXPECT_EQ(BE(bytes_, entry(i + 1) + 16, 8), klv.pos);
    EXPECT_EQ(bytes_[entry(i + 1) + 24], 0x00);
  }

  // the root, rewritten with the directory's position
  EXPECT_EQ(root.len, 96u);
  EXPECT_EQ(Slice(bytes_, root.valuePos + 24, 16), Bytes(16, 0));
  EXPECT_EQ(BE(bytes_, root.valuePos + 40, 8), directory.pos);
  EXPECT_EQ(BE(bytes_, root.valuePos + 52, 4), 8u);
  EXPECT_EQ(Slice(bytes_, root.valuePos + 60, 16),
            Bytes(&metaDict->instanceUID.octet0, &metaDict->instanceUID.octet0 + 16));
  EXPECT_EQ(Slice(bytes_, root.valuePos + 80, 16),
            Bytes(&preface_->instanceUID.octet0, &preface_->instanceUID.octet0 + 16));
}

TEST_F(AvidFullHeaderTest, ReadBackWithoutTheDictionaries) {
  ASSERT_TRUE(Write(512));
  for (int skipDataDefs = 0; skipDataDefs <= 1; skipDataDefs++) {
    SCOPED_TRACE(skipDataDefs);
    LogCapture log;
    ASSERT_TRUE(Read(skipDataDefs)) << log.All();
    EXPECT_FALSE(log.Has("", MXF_ELOG)) << log.All();

    const mxfKey *dropped[] = {&MXF_SET_K(MetaDictionary),       &MXF_SET_K(ClassDefinition),
                               &MXF_SET_K(PropertyDefinition),   &MXF_SET_K(TypeDefinitionInteger),
                               &MXF_SET_K(Dictionary),           &MXF_SET_K(ContainerDefinition),
                               &MXF_SET_K(TaggedValueDefinition)};
    for (const mxfKey *key : dropped) EXPECT_EQ(Count(read_, *key), 0u) << KeyText(*key);
    EXPECT_EQ(Count(read_, MXF_SET_K(DataDefinition)), skipDataDefs ? 0u : 14u);
    // Preface, ContentStorage, MaterialPackage and TaggedValue, and the data definitions
    EXPECT_EQ(mxf_get_list_length(&read_->sets), 4u + (skipDataDefs ? 0 : 14));

    MXFMetadataSet *preface = nullptr;
    ASSERT_TRUE(mxf_find_singular_set_by_key(read_, &MXF_SET_K(Preface), &preface));
    EXPECT_TRUE(mxf_equals_uuid(&preface->instanceUID, &preface_->instanceUID));
    uint16_t size = 0;
    ASSERT_TRUE(mxf_get_utf16string_item_size(preface, &MXF_ITEM_K(Preface, ProjectName), &size));
    // the dictionary it refers to was not read
    MXFMetadataSet *dict = nullptr;
    EXPECT_FALSE(mxf_get_strongref_item_light(preface, &MXF_ITEM_K(Preface, Dictionary), &dict));

    MXFMetadataSet *package = nullptr;
    ASSERT_TRUE(mxf_find_singular_set_by_key(read_, &MXF_SET_K(MaterialPackage), &package));
    MXFList *names = nullptr;
    MXFList *values = nullptr;
    ASSERT_TRUE(mxf_avid_read_string_mob_attributes(package, &names, &values));
    ASSERT_EQ(mxf_get_list_length(values), 1u);
    EXPECT_EQ(std::wstring(static_cast<mxfUTF16Char *>(mxf_get_list_element(values, 0))), L"project");
    mxf_free_list(&names);
    mxf_free_list(&values);
  }
}

}  // namespace
