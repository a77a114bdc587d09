/*
 * Checks the MXF data model through its public functions: what a loaded model holds, how types,
 * sets and items are registered, how finalisation links them, and how look-ups, consistency checks
 * and cloning use those links. The fixture gives each of its tests a freshly loaded model and
 * redirects the library's log into g_log, so a test can check both a refusal and the message that
 * explains it. The order of calls matters throughout. Registration only stores definitions with
 * the keys of their parents and sets, and finalisation turns those keys into parent pointers and
 * per-set item lists. Look-ups within a set and subclass tests see nothing new until that has been
 * done.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "mxf/mxf.h"
#include "mxf/mxf_data_model.h"

namespace {

// Collects every core message (level and text) while a test runs.
struct LogLine {
  MXFLogLevel level;
  std::string text;
};
// One log is shared by the whole program. The fixture empties it before each of its tests, and
// tests empty it again before a step whose messages they count or look for on their own.
std::vector<LogLine> g_log;

// Has the signature of the library's mxf_vlog hook. vsnprintf cuts a message at 1023 characters
// and still terminates it, so text expected in a test has to lie within that length.
void CaptureVlog(MXFLogLevel level, const char *format, va_list args) {
  char buffer[1024];
  vsnprintf(buffer, sizeof(buffer), format, args);
  g_log.push_back({level, buffer});
}

// Looks for a part of a message, but at exactly the given level: with the default argument a
// warning that contains the text is not a match.
bool Logged(const std::string &text, MXFLogLevel level = MXF_ELOG) {
  for (const LogLine &line : g_log) {
    if (line.level == level && line.text.find(text) != std::string::npos) return true;
  }
  return false;
}

// Builds the start of the message for a failed check and stops at the colon after the file name.
// What follows the colon is thus not compared, and edits that move lines in the source do not
// break the tests.
std::string CheckFailed(const std::string &expression) {
  return "'" + expression + "' failed, in mxf/mxf_data_model.cpp:";
}

// Keys made here differ only in their last byte, so two calls with the same value name the same
// set or item. Within one test each definition needs its own value; MakeKey(2) appears in log
// messages as 06 0e 2b 34, eleven times 7f, then 02.
mxfKey MakeKey(uint8_t last) {
  mxfKey key = {0x06, 0x0e, 0x2b, 0x34, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, last};
  return key;
}

// Sixteen bytes of two hex digits with a blank between them take 47 characters, and the terminator
// fills the 48th.
std::string KeyHex(const mxfKey &key) {
  char text[48];
  mxf_sprint_key(text, &key);
  return text;
}

// The result 1 reports success for the node. A callback that reports failure makes the traversal
// itself fail, which is how a bad set definition surfaces in a finalisation.
int CountSetDef(void *, void *count) {
  (*static_cast<int *>(count))++;
  return 1;
}

int CollectSetDef(void *setDef, void *setDefs) {
  static_cast<std::vector<MXFSetDef *> *>(setDefs)->push_back(static_cast<MXFSetDef *>(setDef));
  return 1;
}

// The pointers still belong to the model and are valid only until it is freed. They come in the
// order of the tree traversal, which lets a test pair up the sets of two models that hold the same
// keys.
std::vector<MXFSetDef *> AllSetDefs(MXFDataModel *model) {
  std::vector<MXFSetDef *> setDefs;
  mxf_tree_traverse(&model->setDefs, CollectSetDef, &setDefs);
  return setDefs;
}

int SetDefCount(MXFDataModel *model) {
  int count = 0;
  mxf_tree_traverse(&model->setDefs, CountSetDef, &count);
  return count;
}

// Serves the model's list of all items as well as the list of a single set. The returned vector is
// a copy, but the definitions in it remain the model's, so comparing two such vectors compares
// identity and order.
std::vector<MXFItemDef *> ListItems(const MXFList *list) {
  std::vector<MXFItemDef *> items;
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, list);
  while (mxf_next_list_iter_element(&iter)) items.push_back(static_cast<MXFItemDef *>(mxf_get_iter_element(&iter)));
  return items;
}

// Names are copied into strings, so they can be compared between different models, where the
// pointers would never match. The item names must not be null.
std::vector<std::string> ItemNames(const MXFSetDef *setDef) {
  std::vector<std::string> names;
  for (MXFItemDef *itemDef : ListItems(&setDef->itemDefs)) names.push_back(itemDef->name);
  return names;
}

// Uses EXPECT because ASSERT can only be used in functions that return void. An unregistered key
// is recorded as a failure and gives a null pointer, which most callers would dereference at once,
// so pass registered keys only.
MXFSetDef *SetDef(MXFDataModel *model, const mxfKey &key) {
  MXFSetDef *setDef = nullptr;
  EXPECT_TRUE(mxf_find_set_def(model, &key, &setDef));
  return setDef;
}

// Base of nearly all tests here. The model is loaded but deliberately not finalised, because
// several tests check the state before that step or register more definitions first.
class DataModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    // The hook goes in before the load, so that messages from building the model are captured too
    // and a test can demand an empty log.
    mxf_vlog = CaptureVlog;
    ASSERT_TRUE(mxf_load_data_model(&model));
  }
  void TearDown() override {
    // Freeing takes the address of the pointer and sets it to null, which the next line checks.
    mxf_free_data_model(&model);
    EXPECT_EQ(model, nullptr);
    // The hook is global, so it is put back for tests that do not use this fixture. This comes
    // after the freeing, whose messages are therefore still captured.
    mxf_vlog = mxf_vlog_default;
  }
  MXFDataModel *model = nullptr;
};

TEST_F(DataModelTest, LoadedModelHoldsTheBuiltInContent) {
  std::map<MXFItemTypeCategory, int> categories;
  // Covers each slot of the type table, including id 0, which is not a type and has to give null.
  // The category counts below add up to the 75 filled slots: 9 + 35 + 7 + 24.
  for (uint32_t id = 0; id <= MXF_MAX_ITEM_TYPE_ID; id++) {
    MXFItemType *type = mxf_get_item_def_type(model, id);
    EXPECT_EQ(type != nullptr, id >= 1 && id <= 75) << id;
    if (!type) continue;
    EXPECT_EQ(type->typeId, id);
    categories[type->category]++;
  }
  EXPECT_EQ(categories[MXF_BASIC_TYPE_CAT], 9);
  EXPECT_EQ(categories[MXF_ARRAY_TYPE_CAT], 35);
  EXPECT_EQ(categories[MXF_COMPOUND_TYPE_CAT], 7);
  EXPECT_EQ(categories[MXF_INTERPRET_TYPE_CAT], 24);
  // The last valid id is 127, so this one lies just outside the table and has to be answered with
  // null rather than a read beyond the end.
  EXPECT_EQ(mxf_get_item_def_type(model, 128), nullptr);
  // Extension ids begin directly after the last built-in one. Adding a built-in type therefore
  // shifts this constant and the literal ids 76 to 79 used in the tests below.
  EXPECT_EQ(MXF_EXTENSION_TYPE, 76);
  EXPECT_EQ(MXF_J2K_EXTENDED_CAPABILITIES_TYPE, 75);

  EXPECT_EQ(SetDefCount(model), 72);
  std::vector<MXFItemDef *> items = ListItems(&model->itemDefs);
  ASSERT_EQ(items.size(), 282u);
  int tagged = 0, required = 0;
  for (MXFItemDef *itemDef : items) {
    tagged += itemDef->localTag != 0;
    required += itemDef->isRequired != 0;
  }
  EXPECT_EQ(tagged, 141);
  EXPECT_EQ(required, 100);
  // The list keeps the order of registration, so its ends are the first and last items registered
  // by the load. Look-ups by key depend on this order when two items share a key.
  EXPECT_STREQ(items.front()->name, "InstanceUID");
  EXPECT_STREQ(items.back()->name, "StillFrame");

  // The tree holds the set definitions in bytewise key order.
  std::vector<const mxfKey *> inOrder;
  // An in-order walk with its own stack: go left as far as possible, take the top node, then
  // continue in its right subtree. It reads the nodes directly, so the result shows the order held
  // in the tree itself and not one produced by mxf_tree_traverse.
  std::vector<MXFTreeNode *> stack;
  for (MXFTreeNode *node = model->setDefs.root; node || !stack.empty();) {
    for (; node; node = node->left) stack.push_back(node);
    node = stack.back();
    stack.pop_back();
    inOrder.push_back(&static_cast<MXFSetDef *>(node->data)->key);
    node = node->right;
  }
  ASSERT_EQ(inOrder.size(), 72u);
  // Strictly less also rules out equal keys, so this proves uniqueness as well as order.
  for (size_t i = 1; i < inOrder.size(); i++) EXPECT_LT(memcmp(inOrder[i - 1], inOrder[i], 16), 0);
  EXPECT_EQ(memcmp(inOrder[0], &g_Null_Key, 16), 0);
  EXPECT_TRUE(g_log.empty());
}

// Follows one type down to its base: UUID interprets type 62 with a fixed count of 16, type 62
// interprets type 17 with no fixed count, and type 17 is an array of type 5, UInt8. A UUID is thus
// sixteen single bytes.
TEST_F(DataModelTest, BuiltInTypes) {
  MXFItemType *uuid = mxf_get_item_def_type(model, MXF_UUID_TYPE);
  ASSERT_NE(uuid, nullptr);
  EXPECT_STREQ(uuid->name, "UUID");
  EXPECT_EQ(uuid->category, MXF_INTERPRET_TYPE_CAT);
  EXPECT_EQ(uuid->info.interpret.typeId, 62u);
  EXPECT_EQ(uuid->info.interpret.fixedArrayCount, 16u);

  MXFItemType *identifier = mxf_get_item_def_type(model, 62);
  EXPECT_STREQ(identifier->name, "Identifier");
  EXPECT_EQ(identifier->category, MXF_INTERPRET_TYPE_CAT);
  EXPECT_EQ(identifier->info.interpret.typeId, 17u);
  // A count of 0 means that the length is not fixed; the same holds for the array below.
  EXPECT_EQ(identifier->info.interpret.fixedArrayCount, 0u);

  MXFItemType *uint8Array = mxf_get_item_def_type(model, 17);
  EXPECT_STREQ(uint8Array->name, "UInt8Array");
  EXPECT_EQ(uint8Array->category, MXF_ARRAY_TYPE_CAT);
  EXPECT_EQ(uint8Array->info.array.elementTypeId, 5u);
  EXPECT_EQ(uint8Array->info.array.fixedCount, 0u);

  MXFItemType *layout = mxf_get_item_def_type(model, MXF_RGBALAYOUT_TYPE);
  EXPECT_EQ(layout->info.array.elementTypeId, (uint32_t)MXF_RGBALAYOUTCOMPONENT_TYPE);
  EXPECT_EQ(layout->info.array.fixedCount, 8u);
  EXPECT_EQ(mxf_get_item_def_type(model, MXF_INT64_TYPE)->info.basic.size, 8u);
  EXPECT_EQ(mxf_get_item_def_type(model, MXF_RAW_TYPE)->info.basic.size, 0u);
  EXPECT_STREQ(mxf_get_item_def_type(model, 75)->name, "J2KExtendedCapabilities");
  EXPECT_EQ(mxf_get_item_def_type(model, MXF_AES3_FIXED_DATA_TYPE)->info.interpret.fixedArrayCount, 24u);

  struct Compound {
    uint32_t typeId;
    std::vector<std::pair<std::string, uint32_t>> members;
  };
  const Compound compounds[] = {
      {MXF_TIMESTAMP_TYPE,
       {{"Year", 6}, {"Month", 5}, {"Day", 5}, {"Hours", 5}, {"Minutes", 5}, {"Seconds", 5}, {"QMSec", 5}}},
      {MXF_PRODUCTVERSION_TYPE, {{"Major", 6}, {"Minor", 6}, {"Patch", 6}, {"Build", 6}, {"Release", 6}}},
      {MXF_INDIRECT_TYPE, {{"Type", MXF_UL_TYPE}, {"Value", MXF_UINT8ARRAY_TYPE}}},
  };
  for (const Compound &c : compounds) {
    MXFItemType *type = mxf_get_item_def_type(model, c.typeId);
    ASSERT_EQ(type->category, MXF_COMPOUND_TYPE_CAT);
    size_t i = 0;
    // Members are not counted anywhere in the type; the first one with type id 0 ends the list.
    for (; type->info.compound.members[i].typeId != 0; i++) {
      // Stops the test when the type has more members than expected, before the next lines would
      // index past the end of the expected ones. The comparison after the loop catches the
      // opposite case, too few members.
      ASSERT_LT(i, c.members.size()) << type->name;
      EXPECT_EQ(type->info.compound.members[i].name, c.members[i].first);
      EXPECT_EQ(type->info.compound.members[i].typeId, c.members[i].second);
    }
    EXPECT_EQ(i, c.members.size()) << type->name;
  }
}

TEST_F(DataModelTest, ExtensionTypeIds) {
  // Automatic ids take the lowest free extension slot; explicit ones may lie in the range too.
  ASSERT_NE(mxf_register_array_type(model, "Explicit", 100, MXF_UINT8_TYPE, 0), nullptr);
  // Id 0 asks for an automatic id. Slot 100 is already taken, yet the search starts from the
  // bottom of the range, so this gets 76 and not 101.
  MXFItemType *array = mxf_register_array_type(model, "A", 0, MXF_UINT8_TYPE, 2);
  MXFItemType *compound = mxf_register_compound_type(model, "C", 0);
  MXFItemType *interpret = mxf_register_interpret_type(model, "I", 0, MXF_UINT8_TYPE, 0);
  ASSERT_TRUE(array && compound && interpret);
  EXPECT_EQ(array->typeId, 76u);
  EXPECT_EQ(array->info.array.fixedCount, 2u);
  EXPECT_EQ(compound->typeId, 77u);
  EXPECT_EQ(compound->category, MXF_COMPOUND_TYPE_CAT);
  // A new compound type begins with an empty member list, that is, with the end mark in the first
  // place. Members are added afterwards by separate calls.
  EXPECT_EQ(compound->info.compound.members[0].typeId, 0u);
  EXPECT_EQ(interpret->typeId, 78u);
  EXPECT_EQ(mxf_get_item_def_type(model, 78), interpret);

  int next = 79;
  for (; next <= 127; next++) {
    // This slot belongs to the type registered explicitly above. Automatic ids have to step over
    // it, so 99 is followed by 101.
    if (next == 100) continue;
    // Passing no name is allowed for a type, and the name then stays null instead of becoming an
    // empty string.
    MXFItemType *type = mxf_register_interpret_type(model, nullptr, 0, MXF_UINT8_TYPE, 0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->typeId, (uint32_t)next);
    EXPECT_EQ(type->name, nullptr);
  }
  EXPECT_TRUE(g_log.empty());
  // Slots 76 to 127 are all in use now, so an automatic id can no longer be found. The request
  // ends in the same check that refuses a bad explicit id.
  EXPECT_EQ(mxf_register_compound_type(model, "Full", 0), nullptr);
  EXPECT_TRUE(
      Logged(CheckFailed("actualTypeId > 0 && actualTypeId < ARRAY_SIZE(dataModel->types) && "
                         "dataModel->types[actualTypeId].typeId == 0")));
}

// The first case is caught by a check that only basic types have, since slot 76 is still free and
// would pass the general one. Id 0 is refused for a basic type because, unlike the other kinds, it
// gets no automatic id.
TEST_F(DataModelTest, RefusedTypeRegistrations) {
  const std::string slotCheck = CheckFailed(
      "actualTypeId > 0 && actualTypeId < ARRAY_SIZE(dataModel->types) && dataModel->types[actualTypeId].typeId == 0");
  struct Case {
    const char *what;
    MXFItemType *(*reg)(MXFDataModel *);
    std::string message;
  };
  const Case cases[] = {
      {"basic in the extension range",
       [](MXFDataModel *m) { return mxf_register_basic_type(m, "B", MXF_EXTENSION_TYPE, 1); },
       CheckFailed("actualTypeId < MXF_EXTENSION_TYPE")},
      {"basic with id 0", [](MXFDataModel *m) { return mxf_register_basic_type(m, "B", 0, 1); }, slotCheck},
      {"basic in a taken slot", [](MXFDataModel *m) { return mxf_register_basic_type(m, "B", 5, 1); }, slotCheck},
      {"array in a taken slot",
       [](MXFDataModel *m) { return mxf_register_array_type(m, "A", MXF_UINT8ARRAY_TYPE, 5, 0); }, slotCheck},
      {"interpret beyond the table", [](MXFDataModel *m) { return mxf_register_interpret_type(m, "I", 128, 5, 0); },
       slotCheck},
  };
  for (const Case &c : cases) {
    g_log.clear();
    EXPECT_EQ(c.reg(model), nullptr) << c.what;
    // Exactly one message means that a refused registration stops at its first failed check.
    ASSERT_EQ(g_log.size(), 1u) << c.what;
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(g_log[0].text.rfind(c.message, 0), 0u) << c.what << ": " << g_log[0].text;
  }
  // A refused registration leaves the table as it was: the taken slot keeps its type and the free
  // one stays empty.
  EXPECT_STREQ(mxf_get_item_def_type(model, 5)->name, "UInt8");
  EXPECT_EQ(mxf_get_item_def_type(model, MXF_EXTENSION_TYPE), nullptr);
}

// The member array has sixteen places, but the last must keep type id 0 because that is what ends
// the list. Fifteen members, M0 to M14, are therefore the most a type can take; filling the
// sixteenth place would send readers past the end of the array.
TEST_F(DataModelTest, CompoundMembersStopAtFifteen) {
  MXFItemType *type = mxf_register_compound_type(model, "Wide", 0);
  ASSERT_NE(type, nullptr);
  for (int i = 0; i < 15; i++) {
    std::string name = "M" + std::to_string(i);
    ASSERT_TRUE(mxf_register_compound_type_member(type, name.c_str(), MXF_UINT8_TYPE));
  }
  EXPECT_FALSE(mxf_register_compound_type_member(type, "M15", MXF_UINT8_TYPE));
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].text.rfind("Number of compound item type members exceeds hardcoded maximum 15, in "
                                "mxf/mxf_data_model.cpp:",
                                0),
            0u);
  EXPECT_STREQ(type->info.compound.members[14].name, "M14");
  EXPECT_EQ(type->info.compound.members[15].typeId, 0u);
  EXPECT_EQ(type->info.compound.members[15].name, nullptr);
}

// Sets are identified by key alone, so the different name and parent do not help. The tree reports
// the clash first and the model's own check follows; the existing definition stays in place and
// the count does not change.
TEST_F(DataModelTest, DuplicateSetKeyIsRefused) {
  EXPECT_FALSE(mxf_register_set_def(model, "Other", &g_InterchangeObject_set_key, &g_Preface_set_key));
  EXPECT_TRUE(Logged("Node with same key already exists in tree\n"));
  EXPECT_TRUE(Logged(CheckFailed("mxf_tree_insert(&dataModel->setDefs, newSetDef)")));
  EXPECT_STREQ(SetDef(model, g_Preface_set_key)->name, "Preface");
  EXPECT_EQ(SetDefCount(model), 72);
}

TEST_F(DataModelTest, FinalisationLinksParentsAndItems) {
  // Nothing is linked before finalisation.
  MXFItemDef *itemDef = nullptr;
  MXFSetDef *track = SetDef(model, g_Track_set_key);
  // Registered definitions only hold keys at this point. The set's item list is empty and it has
  // no parent pointer, so even an item of its ancestor cannot be found.
  EXPECT_FALSE(mxf_find_item_def_in_set_def(&g_InterchangeObject_InstanceUID_item_key, track, &itemDef));
  EXPECT_FALSE(mxf_is_subclass_of(model, &g_MPEGVideoDescriptor_set_key, &g_CDCIEssenceDescriptor_set_key));

  ASSERT_TRUE(mxf_finalise_data_model(model));

  // Each set's own list is its part of the model's list, in registration order.
  std::map<MXFSetDef *, std::vector<MXFItemDef *>> expected;
  // Groups the model's whole list by the set key stored in each item. As the list is in
  // registration order, so is each group.
  for (MXFItemDef *def : ListItems(&model->itemDefs)) expected[SetDef(model, def->setDefKey)].push_back(def);
  int empty = 0;
  for (MXFSetDef *setDef : AllSetDefs(model)) {
    // Compares pointers, so the set's list must hold the very same definitions as the model's
    // list, not equal copies. A set without items gets an empty vector from the map and matches an
    // empty list.
    EXPECT_EQ(ListItems(&setDef->itemDefs), expected[setDef]) << setDef->name;
    empty += mxf_get_list_length(&setDef->itemDefs) == 0;
  }
  EXPECT_EQ(empty, 17);
  EXPECT_EQ(ItemNames(SetDef(model, g_GenericPackage_set_key)),
            (std::vector<std::string>{"PackageUID", "Name", "PackageCreationDate", "PackageModifiedDate", "Tracks",
                                      "UserComments"}));
  EXPECT_EQ(mxf_get_list_length(&SetDef(model, g_GenericPictureEssenceDescriptor_set_key)->itemDefs), 35u);

  // A second finalisation rebuilds the same links.
  std::map<MXFSetDef *, std::vector<MXFItemDef *>> first;
  for (MXFSetDef *setDef : AllSetDefs(model)) first[setDef] = ListItems(&setDef->itemDefs);
  // Finalising must not append to the lists already there, or each item would appear twice in its
  // set. Extensions rely on this, as they finalise a model again after adding to it.
  ASSERT_TRUE(mxf_finalise_data_model(model));
  for (MXFSetDef *setDef : AllSetDefs(model)) EXPECT_EQ(ListItems(&setDef->itemDefs), first[setDef]);

  // root and InterchangeObject have no parent link; the deepest chains are five below.
  EXPECT_EQ(SetDef(model, g_root_set_key)->parentSetDef, nullptr);
  MXFSetDef *interchangeObject = SetDef(model, g_InterchangeObject_set_key);
  EXPECT_EQ(interchangeObject->parentSetDef, nullptr);
  // For the MPEG descriptor the five links lead through the CDCI, generic picture, file and
  // generic descriptors to InterchangeObject.
  for (const mxfKey *key : {&g_MPEGVideoDescriptor_set_key, &g_AES3AudioDescriptor_set_key}) {
    int links = 0;
    MXFSetDef *setDef = SetDef(model, *key);
    for (; setDef->parentSetDef; setDef = setDef->parentSetDef) links++;
    EXPECT_EQ(setDef, interchangeObject);
    EXPECT_EQ(links, 5);
  }
  EXPECT_TRUE(g_log.empty());
}

// Registrations after a finalisation (extensions are registered into a finalised model, each
// finalising again) end with the links of one finalisation over the whole model: items of new
// and of built-in sets, a new set below a new set, a new set whose parent is registered in a
// later round.
TEST_F(DataModelTest, LaterFinalisationsLinkAsOneOverEverything) {
  const mxfKey base = MakeKey(1), derived = MakeKey(2), late = MakeKey(3), lateParent = MakeKey(4);
  const mxfKey items[] = {MakeKey(0x10), MakeKey(0x11), MakeKey(0x12), MakeKey(0x13), MakeKey(0x14)};
  // Runs the same registrations on two models; the flag decides whether the model is also
  // finalised between rounds or only at the start and the end. An ASSERT that fails in here leaves
  // just this lambda, not the test.
  auto rounds = [&](MXFDataModel *m, bool finaliseEachRound) {
    ASSERT_TRUE(mxf_finalise_data_model(m));
    ASSERT_TRUE(mxf_register_set_def(m, "Base", &g_InterchangeObject_set_key, &base));
    ASSERT_TRUE(mxf_register_item_def(m, "Extra", &g_Track_set_key, &items[0], 0, MXF_UINT8_TYPE, 0));
    ASSERT_TRUE(mxf_register_item_def(m, "BaseValue", &base, &items[1], 0, MXF_UINT8_TYPE, 0));
    if (finaliseEachRound) {
      ASSERT_TRUE(mxf_finalise_data_model(m));
    }
    ASSERT_TRUE(mxf_register_set_def(m, "Derived", &base, &derived));
    ASSERT_TRUE(mxf_register_item_def(m, "DerivedValue", &derived, &items[2], 0, MXF_UINT8_TYPE, 0));
    ASSERT_TRUE(mxf_register_item_def(m, "Extra2", &g_Track_set_key, &items[3], 0, MXF_UINT8_TYPE, 0));
    if (finaliseEachRound) {
      ASSERT_TRUE(mxf_finalise_data_model(m));
    }
    // The set of this item does not exist yet, and the parent of the set on the next line does not
    // either. Registration accepts both, because keys are only resolved by the finalisation.
    ASSERT_TRUE(mxf_register_item_def(m, "LateValue", &late, &items[4], 0, MXF_UINT8_TYPE, 0));
    ASSERT_TRUE(mxf_register_set_def(m, "Late", &lateParent, &late));
    if (finaliseEachRound) {
      // the parent and the set of an item are still missing: refused, and linked later
      EXPECT_FALSE(mxf_finalise_data_model(m));
    }
    ASSERT_TRUE(mxf_register_set_def(m, "LateParent", &derived, &lateParent));
    ASSERT_TRUE(mxf_finalise_data_model(m));
  };
  MXFDataModel *once = nullptr;
  ASSERT_TRUE(mxf_load_data_model(&once));
  rounds(once, false);
  rounds(model, true);

  std::vector<MXFSetDef *> sets = AllSetDefs(model), onceSets = AllSetDefs(once);
  ASSERT_EQ(sets.size(), onceSets.size());
  // Pairing by index works because both models hold the same keys in the same order, which the
  // first check in the loop confirms. Parents are compared by name, since their pointers belong to
  // different models.
  for (size_t i = 0; i < sets.size(); i++) {
    EXPECT_TRUE(mxf_equals_key(&sets[i]->key, &onceSets[i]->key));
    EXPECT_EQ(ItemNames(sets[i]), ItemNames(onceSets[i])) << sets[i]->name;
    ASSERT_EQ(sets[i]->parentSetDef == nullptr, onceSets[i]->parentSetDef == nullptr) << sets[i]->name;
    if (sets[i]->parentSetDef) {
      EXPECT_STREQ(sets[i]->parentSetDef->name, onceSets[i]->parentSetDef->name);
    }
  }
  std::vector<std::string> track = ItemNames(SetDef(model, g_Track_set_key));
  // Later items go to the end of a built-in set's list, in the order in which they were
  // registered, even though a finalisation lies between them in this model.
  EXPECT_EQ(std::vector<std::string>(track.end() - 2, track.end()), (std::vector<std::string>{"Extra", "Extra2"}));
  MXFItemDef *itemDef = nullptr;
  // BaseValue belongs to a set three levels up: Late has the parent LateParent, then Derived, then
  // Base. The look-up only succeeds if links made in different rounds join into one chain.
  EXPECT_TRUE(mxf_find_item_def_in_set_def(&items[1], SetDef(model, late), &itemDef));
  EXPECT_TRUE(mxf_is_subclass_of(model, &late, &g_InterchangeObject_set_key));
  mxf_free_data_model(&once);
}

TEST_F(DataModelTest, FinalisationFailures) {
  mxfKey orphanSet = MakeKey(1), missingParent = MakeKey(2), itemKey = MakeKey(3);
  // Registering an item for an unknown set succeeds; the error shows up in the finalisation.
  ASSERT_TRUE(mxf_register_item_def(model, "Stray", &missingParent, &itemKey, 0, MXF_UINT8_TYPE, 0));
  EXPECT_FALSE(mxf_finalise_data_model(model));
  EXPECT_TRUE(Logged(CheckFailed("mxf_find_set_def(dataModel, &itemDef->setDefKey, &setDef)")));

  g_log.clear();
  ASSERT_TRUE(mxf_register_set_def(model, "Orphan", &missingParent, &orphanSet));
  // The stray item is still in the model, so this call would fail without the orphan as well. The
  // messages looked for below are what show that the missing parent was noticed, first for the set
  // and then for the traversal.
  EXPECT_FALSE(mxf_finalise_data_model(model));
  EXPECT_TRUE(Logged(CheckFailed("mxf_find_set_def(dataModel, &setDef->parentSetDefKey, &setDef->parentSetDef)")));
  EXPECT_TRUE(Logged(CheckFailed("mxf_tree_traverse(&dataModel->setDefs, finalise_set_def, dataModel)")));
}

TEST_F(DataModelTest, ParentLoopIsRefused) {
  // Sets that are their own ancestors would make every walk up their chain endless.
  ASSERT_TRUE(mxf_finalise_data_model(model));
  mxfKey a = MakeKey(1), b = MakeKey(2), self = MakeKey(3), item = MakeKey(4);
  // Covers a loop of two sets and a set that is its own parent. Each parent key resolves to a
  // registered set, so looking for missing parents would not find these; it takes a separate check
  // of the chains.
  ASSERT_TRUE(mxf_register_set_def(model, "A", &b, &a));
  ASSERT_TRUE(mxf_register_set_def(model, "B", &a, &b));
  ASSERT_TRUE(mxf_register_set_def(model, "Self", &self, &self));
  EXPECT_FALSE(mxf_finalise_data_model(model));
  EXPECT_TRUE(Logged(CheckFailed("mxf_tree_traverse(&dataModel->setDefs, check_parent_chain, &chainCheckData)")));

  // The links of the last good finalisation stay, so walks still end.
  MXFItemDef *itemDef;
  // Set A was registered after the last good finalisation, so it still has no parent link and the
  // walk ends at A itself. The built-in sets keep the links they had, as the last line checks.
  EXPECT_FALSE(mxf_find_item_def_in_set_def(&item, SetDef(model, a), &itemDef));
  EXPECT_FALSE(mxf_is_subclass_of(model, &a, &g_InterchangeObject_set_key));
  EXPECT_TRUE(mxf_is_subclass_of(model, &g_Track_set_key, &g_GenericTrack_set_key));
}

TEST_F(DataModelTest, SubclassRelations) {
  ASSERT_TRUE(mxf_finalise_data_model(model));
  struct Case {
    const mxfKey *set;
    const mxfKey *parent;
    int expected;
  };
  // Not present in the model at all. It still counts as a subclass of itself, because equal keys
  // are enough, while any other question about it is answered with no.
  const mxfKey unregistered = MakeKey(9);
  const Case cases[] = {
      {&g_MPEGVideoDescriptor_set_key, &g_MPEGVideoDescriptor_set_key, 1},
      {&g_MPEGVideoDescriptor_set_key, &g_CDCIEssenceDescriptor_set_key, 1},
      {&g_MPEGVideoDescriptor_set_key, &g_GenericPictureEssenceDescriptor_set_key, 1},
      {&g_MPEGVideoDescriptor_set_key, &g_FileDescriptor_set_key, 1},
      {&g_MPEGVideoDescriptor_set_key, &g_GenericDescriptor_set_key, 1},
      {&g_MPEGVideoDescriptor_set_key, &g_InterchangeObject_set_key, 1},
      {&g_MPEGVideoDescriptor_set_key, &g_RGBAEssenceDescriptor_set_key, 0},
      {&g_MPEGVideoDescriptor_set_key, &g_root_set_key, 0},
      {&g_CDCIEssenceDescriptor_set_key, &g_MPEGVideoDescriptor_set_key, 0},
      {&g_AES3AudioDescriptor_set_key, &g_GenericSoundEssenceDescriptor_set_key, 1},
      {&g_MGASoundfieldGroupLabelSubDescriptor_set_key, &g_MCALabelSubDescriptor_set_key, 1},
      {&g_TapeDescriptor_set_key, &g_PhysicalDescriptor_set_key, 1},
      {&g_DMSourceClip_set_key, &g_SourceClip_set_key, 1},
      {&g_Filler_set_key, &g_SourceClip_set_key, 0},
      {&g_root_set_key, &g_root_set_key, 1},
      {&g_InterchangeObject_set_key, &g_root_set_key, 0},
      {&unregistered, &unregistered, 1},
      {&unregistered, &g_InterchangeObject_set_key, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(mxf_is_subclass_of(model, c.set, c.parent), c.expected) << KeyHex(*c.set) << " of " << KeyHex(*c.parent);
  }

  // The variant with suffix 2 takes the set definition instead of its key. Apart from root, which
  // stands outside the hierarchy, each set descends from InterchangeObject.
  for (MXFSetDef *setDef : AllSetDefs(model)) {
    bool interchange = !mxf_equals_key(&setDef->key, &g_root_set_key);
    EXPECT_EQ(mxf_is_subclass_of_2(model, setDef, &g_InterchangeObject_set_key), interchange) << setDef->name;
  }
  MXFSetDef *root = nullptr;
  ASSERT_TRUE(mxf_find_set_def(model, &g_Null_Key, &root));
  EXPECT_STREQ(root->name, "root");
}

TEST_F(DataModelTest, ItemLookups) {
  ASSERT_TRUE(mxf_finalise_data_model(model));
  MXFItemDef *itemDef = nullptr;

  // InstanceUID is defined once, for InterchangeObject, and is reached from the other sets through
  // their parent links. Root has no such link and does not find it.
  for (MXFSetDef *setDef : AllSetDefs(model)) {
    bool interchange = !mxf_equals_key(&setDef->key, &g_root_set_key);
    EXPECT_EQ(mxf_find_item_def_in_set_def(&g_InterchangeObject_InstanceUID_item_key, setDef, &itemDef), interchange)
        << setDef->name;
  }

  // The look-up returns the definition of the ancestor unchanged, so its set key names
  // GenericTrack although the search began at Track.
  ASSERT_TRUE(
      mxf_find_item_def_in_set_def(&g_GenericTrack_TrackNumber_item_key, SetDef(model, g_Track_set_key), &itemDef));
  EXPECT_STREQ(itemDef->name, "TrackNumber");
  EXPECT_TRUE(mxf_equals_key(&itemDef->setDefKey, &g_GenericTrack_set_key));
  itemDef = nullptr;
  // The search goes up the chain only: an item of the derived Track set is not visible from its
  // parent GenericTrack. The pointer is cleared first so that its value after the miss can be
  // checked.
  EXPECT_FALSE(
      mxf_find_item_def_in_set_def(&g_Track_EditRate_item_key, SetDef(model, g_GenericTrack_set_key), &itemDef));
  EXPECT_EQ(itemDef, nullptr);

  // BodySID and EssenceStreamID share one key: the model finds the first, a set its own.
  EXPECT_TRUE(mxf_equals_key(&g_EssenceContainerData_BodySID_item_key,
                             &g_DCTimedTextResourceSubDescriptor_EssenceStreamID_item_key));
  // The search over the whole model ignores sets and returns the first registered item with the
  // key. To get the right definition for a shared key, search within the set.
  ASSERT_TRUE(mxf_find_item_def(model, &g_DCTimedTextResourceSubDescriptor_EssenceStreamID_item_key, &itemDef));
  EXPECT_STREQ(itemDef->name, "BodySID");
  EXPECT_TRUE(mxf_equals_key(&itemDef->setDefKey, &g_EssenceContainerData_set_key));
  ASSERT_TRUE(mxf_find_item_def_in_set_def(&g_EssenceContainerData_BodySID_item_key,
                                           SetDef(model, g_DCTimedTextResourceSubDescriptor_set_key), &itemDef));
  EXPECT_STREQ(itemDef->name, "EssenceStreamID");
  EXPECT_EQ(itemDef->localTag, 0x3f07);

  // The whole-model look-up works before finalisation and for every registered item.
  mxfKey key = MakeKey(5);
  ASSERT_TRUE(mxf_register_item_def(model, "Later", &g_Preface_set_key, &key, 0, MXF_UINT8_TYPE, 0));
  ASSERT_TRUE(mxf_find_item_def(model, &key, &itemDef));
  EXPECT_STREQ(itemDef->name, "Later");
  // The item is in the model's list at once but enters the list of its set only with the next
  // finalisation.
  EXPECT_FALSE(mxf_find_item_def_in_set_def(&key, SetDef(model, g_Preface_set_key), &itemDef));
  for (MXFItemDef *def : ListItems(&model->itemDefs)) {
    ASSERT_TRUE(mxf_find_item_def(model, &def->key, &itemDef));
    // The shared key is the one exception: asking for the key of EssenceStreamID returns the
    // BodySID definition.
    EXPECT_TRUE(itemDef == def || mxf_equals_key(&def->key, &g_EssenceContainerData_BodySID_item_key)) << def->name;
  }
}

TEST_F(DataModelTest, CheckWarnings) {
  ASSERT_TRUE(mxf_finalise_data_model(model));
  // The built-in model passes although two of its items share a key. That is accepted as long as
  // their local tags agree, here 0x3f07 for both.
  EXPECT_TRUE(mxf_check_data_model(model));
  EXPECT_TRUE(g_log.empty());

  struct Case {
    const char *what;
    mxfKey key;
    uint16_t tag;
    uint32_t typeId;
    std::string warning;
  };
  // In the first case the message names the key of the item that already has the tag, not that of
  // the new one. The third case uses tag 0, which 141 built-in items also have, and still gives a
  // single message: tag 0 is not treated as a duplicate. Type 99 lies inside the table, but
  // nothing is registered there.
  const Case cases[] = {
      {"a tag that another key has", MakeKey(1), 0x3c0a, MXF_UUID_TYPE,
       "Duplicate item def local tag found. LocalTag = 0x3c0a, Key = 06 0e 2b 34 01 01 01 01 01 01 15 02 00 00 00 00, "
       "in mxf/mxf_data_model.cpp:"},
      {"a key with another tag", g_EssenceContainerData_BodySID_item_key, 0x1234, MXF_UINT32_TYPE,
       "Duplicate item defs have different local tags. Key = 06 0e 2b 34 01 01 01 04 01 03 04 04 00 00 00 00, in "
       "mxf/mxf_data_model.cpp:"},
      {"an unknown type", MakeKey(2), 0, 99,
       "Item def has unknown type (99). LocalTag = 0x0000, Key = 06 0e 2b 34 7f 7f 7f 7f 7f 7f 7f 7f 7f 7f 7f 02, in "
       "mxf/mxf_data_model.cpp:"},
  };
  for (const Case &c : cases) {
    // Each case gets its own model, so that the bad item of one case cannot add messages to the
    // next. The model is not finalised, as the check does not need it.
    MXFDataModel *other = nullptr;
    ASSERT_TRUE(mxf_load_data_model(&other));
    // Accepted without complaint even with a clashing tag or an unknown type; finding these is
    // left to mxf_check_data_model.
    ASSERT_TRUE(mxf_register_item_def(other, "Extra", &g_Preface_set_key, &c.key, c.tag, c.typeId, 0));
    g_log.clear();
    EXPECT_FALSE(mxf_check_data_model(other)) << c.what;
    ASSERT_EQ(g_log.size(), 1u) << c.what;
    // The findings are logged as warnings, not errors, although the function returns false for
    // them.
    EXPECT_EQ(g_log[0].level, MXF_WLOG) << c.what;
    EXPECT_EQ(g_log[0].text.rfind(c.warning, 0), 0u) << c.what << ": " << g_log[0].text;
    mxf_free_data_model(&other);
  }
}

class CloneTest : public DataModelTest {
 protected:
  void SetUp() override {
    DataModelTest::SetUp();
    // An extension in the source: three types that build on each other and a two-level chain
    // of sets below InterchangeObject.
    MXFItemType *code = mxf_register_interpret_type(model, "ExtCode", 0, MXF_UINT8_TYPE, 0);
    // The three registrations get ids 76, 77 and 78 in this order. The literal ids below and in
    // the tests depend on it, so a further type has to be added after them.
    MXFItemType *pair = mxf_register_compound_type(model, "ExtPair", 0);
    MXFItemType *pairs = mxf_register_array_type(model, "ExtPairArray", 0, 77, 0);
    ASSERT_TRUE(code && pair && pairs);
    ASSERT_TRUE(mxf_register_compound_type_member(pair, "Code", 76));
    ASSERT_TRUE(mxf_register_compound_type_member(pair, "Value", MXF_INT32_TYPE));
    // The derived set comes before its base on purpose: order of registration does not matter to
    // the finalisation, and cloning has to bring the base along by itself.
    ASSERT_TRUE(mxf_register_set_def(model, "ExtDerived", &baseKey, &derivedKey));
    ASSERT_TRUE(mxf_register_set_def(model, "ExtBase", &g_InterchangeObject_set_key, &baseKey));
    ASSERT_TRUE(mxf_register_item_def(model, "Pairs", &baseKey, &pairsKey, 0, 78, 1));
    ASSERT_TRUE(mxf_register_item_def(model, "Code", &derivedKey, &codeKey, 0, 76, 0));
    ASSERT_TRUE(mxf_register_item_def(model, "Count", &derivedKey, &countKey, 0, MXF_UINT32_TYPE, 0));
    ASSERT_TRUE(mxf_finalise_data_model(model));

    // The target holds only the built-in content: slots 76 to 78 are free and both extension sets
    // are missing. It is finalised beforehand, so cloning has to extend a model that is already
    // linked.
    ASSERT_TRUE(mxf_load_data_model(&target));
    ASSERT_TRUE(mxf_finalise_data_model(target));
  }
  void TearDown() override {
    // The target goes first, while the log hook is still in place; the base class then frees the
    // source and restores the hook.
    mxf_free_data_model(&target);
    DataModelTest::TearDown();
  }
  MXFDataModel *target = nullptr;
  const mxfKey baseKey = MakeKey(0x10), derivedKey = MakeKey(0x11);
  const mxfKey pairsKey = MakeKey(0x20), codeKey = MakeKey(0x21), countKey = MakeKey(0x22);
};

TEST_F(CloneTest, MissingAncestorsComeFirst) {
  MXFSetDef *cloned = nullptr;
  ASSERT_TRUE(mxf_clone_set_def(model, SetDef(model, derivedKey), target, &cloned));
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned, SetDef(target, derivedKey));
  EXPECT_STREQ(cloned->name, "ExtDerived");
  EXPECT_EQ(ItemNames(cloned), (std::vector<std::string>{"Code", "Count"}));
  MXFSetDef *base = cloned->parentSetDef;
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base, SetDef(target, baseKey));
  EXPECT_STREQ(base->name, "ExtBase");
  EXPECT_EQ(ItemNames(base), (std::vector<std::string>{"Pairs"}));
  // The new chain has to end in the target's own InterchangeObject. A link back into the source
  // would be left dangling once the source is freed.
  EXPECT_EQ(base->parentSetDef, SetDef(target, g_InterchangeObject_set_key));
  // The 72 built-in sets plus ExtBase and ExtDerived. The 282 items grow by Pairs, Code and Count.
  EXPECT_EQ(SetDefCount(target), 74);
  EXPECT_EQ(mxf_get_list_length(&target->itemDefs), 285u);

  // The items keep their definitions and types, and are found through the cloned chain at once.
  MXFItemDef *itemDef = nullptr;
  ASSERT_TRUE(mxf_find_item_def_in_set_def(&pairsKey, cloned, &itemDef));
  EXPECT_STREQ(itemDef->name, "Pairs");
  EXPECT_EQ(itemDef->typeId, 78u);
  EXPECT_EQ(itemDef->isRequired, 1);
  EXPECT_TRUE(mxf_equals_key(&itemDef->setDefKey, &baseKey));
  EXPECT_TRUE(mxf_find_item_def_in_set_def(&g_InterchangeObject_InstanceUID_item_key, cloned, &itemDef));
  EXPECT_TRUE(mxf_is_subclass_of(target, &derivedKey, &g_InterchangeObject_set_key));
  // Only the array type 78 is named by the item Pairs. Its element type 77 and that type's member
  // type 76 have to be cloned with it, and the ids stay the same because items and types refer to
  // each other by id.
  MXFItemType *pairs = mxf_get_item_def_type(target, 78);
  ASSERT_NE(pairs, nullptr);
  EXPECT_STREQ(pairs->name, "ExtPairArray");
  EXPECT_EQ(pairs->info.array.elementTypeId, 77u);
  MXFItemType *pair = mxf_get_item_def_type(target, 77);
  ASSERT_NE(pair, nullptr);
  EXPECT_STREQ(pair->info.compound.members[0].name, "Code");
  EXPECT_EQ(pair->info.compound.members[0].typeId, 76u);
  EXPECT_STREQ(pair->info.compound.members[1].name, "Value");
  EXPECT_EQ(pair->info.compound.members[2].typeId, 0u);
  EXPECT_STREQ(mxf_get_item_def_type(target, 76)->name, "ExtCode");
  EXPECT_TRUE(mxf_check_data_model(target));

  // Cloning again, or cloning a set the target already has, adds nothing.
  MXFSetDef *again = nullptr;
  ASSERT_TRUE(mxf_clone_set_def(model, SetDef(model, derivedKey), target, &again));
  EXPECT_EQ(again, cloned);
  // The set is already in the target, so the call succeeds and returns the target's definition
  // instead of refusing a duplicate key.
  ASSERT_TRUE(mxf_clone_set_def(model, SetDef(model, g_MPEGVideoDescriptor_set_key), target, &again));
  EXPECT_EQ(again, SetDef(target, g_MPEGVideoDescriptor_set_key));
  EXPECT_EQ(SetDefCount(target), 74);
  EXPECT_EQ(mxf_get_list_length(&target->itemDefs), 285u);

  // A finalisation after the cloning links each cloned item once.
  ASSERT_TRUE(mxf_finalise_data_model(target));
  EXPECT_EQ(ItemNames(cloned), (std::vector<std::string>{"Code", "Count"}));
  EXPECT_EQ(ItemNames(base), (std::vector<std::string>{"Pairs"}));
  EXPECT_TRUE(g_log.empty());
}

// Types are matched by id alone. The target's own type 76 differs from ExtCode, which has the same
// id in the source, yet it is neither replaced nor changed, and cloning the set still succeeds.
TEST_F(CloneTest, TargetTypesAreKept) {
  MXFItemType *own = mxf_register_interpret_type(target, "TargetOwn", 0, MXF_UINT16_TYPE, 0);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->typeId, 76u);
  MXFSetDef *cloned = nullptr;
  ASSERT_TRUE(mxf_clone_set_def(model, SetDef(model, derivedKey), target, &cloned));
  EXPECT_EQ(mxf_get_item_def_type(target, 76), own);
  EXPECT_STREQ(own->name, "TargetOwn");
  EXPECT_EQ(own->info.interpret.typeId, (uint32_t)MXF_UINT16_TYPE);
}

TEST_F(CloneTest, Failures) {
  // An item of an unregistered type cannot be cloned; what came before it stays.
  mxfKey brokenKey = MakeKey(0x12), unknownItem = MakeKey(0x23);
  ASSERT_TRUE(mxf_register_set_def(model, "Broken", &derivedKey, &brokenKey));
  // No type is registered with id 120. Neither the registration nor the finalisation looks at the
  // type, so the gap is first met when the item is cloned.
  ASSERT_TRUE(mxf_register_item_def(model, "Unknown", &brokenKey, &unknownItem, 0, 120, 0));
  ASSERT_TRUE(mxf_finalise_data_model(model));
  MXFSetDef *cloned = nullptr;
  EXPECT_FALSE(mxf_clone_set_def(model, SetDef(model, brokenKey), target, &cloned));
  EXPECT_EQ(cloned, nullptr);
  // The errors run from the inside out: the type is not found, so the item type cannot be cloned,
  // so the item cannot be cloned either.
  EXPECT_TRUE(Logged(CheckFailed("(fromItemType = mxf_get_item_def_type(fromDataModel, fromItemTypeId)) != NULL")));
  EXPECT_TRUE(Logged(CheckFailed("clone_item_type(fromDataModel, fromItemDef->typeId, toDataModel, &toItemType)")));
  EXPECT_TRUE(Logged(CheckFailed("clone_item_def(fromDataModel, fromItemDef, toDataModel, &toItemDef)")));
  // The 72 built-in sets plus ExtBase, ExtDerived and Broken. The set itself is registered before
  // its items are cloned, so it remains after the failure.
  EXPECT_EQ(SetDefCount(target), 75);

  // A type that is its own element type fails instead of recursing without end.
  mxfKey loopSet = MakeKey(0x13), loopItem = MakeKey(0x24);
  // The id is only known once the type is registered, so the element type starts as 0 and is then
  // pointed at the type itself.
  MXFItemType *loop = mxf_register_array_type(model, "Loop", 0, 0, 0);
  ASSERT_NE(loop, nullptr);
  loop->info.array.elementTypeId = loop->typeId;
  ASSERT_TRUE(mxf_register_set_def(model, "LoopSet", &g_InterchangeObject_set_key, &loopSet));
  ASSERT_TRUE(mxf_register_item_def(model, "LoopItem", &loopSet, &loopItem, 0, loop->typeId, 0));
  ASSERT_TRUE(mxf_finalise_data_model(model));
  g_log.clear();
  EXPECT_FALSE(mxf_clone_set_def(model, SetDef(model, loopSet), target, &cloned));
  // The message shows that the depth limit ended the recursion. A chain of types that is nested
  // too deeply without being a loop would run into the same limit.
  EXPECT_TRUE(Logged(CheckFailed("depth < MAX_TYPE_CLONE_DEPTH")));
}

// The address must be valid, but the pointer in it may be null, so clean-up code can call this for
// a model that was never loaded. No fixture is needed, as there is neither a model nor a message
// to check.
TEST(DataModelFreeTest, NullIsIgnored) {
  MXFDataModel *model = nullptr;
  mxf_free_data_model(&model);
  EXPECT_EQ(model, nullptr);
}

}  // namespace
