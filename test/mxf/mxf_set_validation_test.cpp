/*
 * Checks mxf_validate_set on two points: whether a set holds its required items, and whether the
 * stored bytes of an item fit the item's type. The tests build sets in the fixture's header
 * metadata, fill them with typed setters or raw bytes, and compare the captured log lines word for
 * word, so a reworded message breaks them. The second argument turns the validation messages on or
 * off, and a set with missing items fails either way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_set_validation.h"
#include "test/support/mxf/header_metadata_test_util.h"

using namespace hm_test;

namespace {

const char TEST_FILE[] = "mxf/mxf_set_validation.cpp";

class SetValidation : public HeaderMetadataFixture {
 protected:
  // Stores raw bytes, so an item can get a length that its type does not allow. The size is cast
  // to uint16_t, so a value must stay below 65536 bytes. A failed ASSERT leaves this helper but
  // not the test that called it.
  void SetBytes(MXFMetadataSet *set, const mxfKey &key, const Bytes &value) {
    ASSERT_TRUE(mxf_set_item(set, &key, value.data(), (uint16_t)value.size()));
  }
};

TEST_F(SetValidation, MissingRequiredItemsOwnDefinitionFirst) {
  MXFMetadataSet *track = NewSet(MXF_SET_K(Track));
  LogCapture log;
  EXPECT_FALSE(mxf_validate_set(track, 1));
  // EditRate and Origin are defined by Track itself, TrackNumber and Sequence by GenericTrack, so
  // this order pins that a set's own definition is checked before the inherited one.
  EXPECT_EQ((std::vector<std::string>{"Missing required item 'EditRate'\n", "Missing required item 'Origin'\n",
                                      "Missing required item 'TrackNumber'\n", "Missing required item 'Sequence'\n"}),
            log.Texts());
  EXPECT_TRUE(log.Has("Missing required item 'EditRate'\n", MXF_ELOG));

  log.Clear();
  EXPECT_FALSE(mxf_validate_set(track, 0));
  EXPECT_TRUE(log.Empty());

  const mxfRational rate = {25, 1};
  ASSERT_TRUE(mxf_set_rational_item(track, &MXF_ITEM_K(Track, EditRate), &rate));
  ASSERT_TRUE(mxf_set_position_item(track, &MXF_ITEM_K(Track, Origin), 0));
  ASSERT_TRUE(mxf_set_uint32_item(track, &MXF_ITEM_K(GenericTrack, TrackNumber), 0));
  // The reference points back to the track itself, which is enough here because the check asks for
  // the item's presence.
  ASSERT_TRUE(mxf_set_strongref_item(track, &MXF_ITEM_K(GenericTrack, Sequence), track));
  EXPECT_TRUE(mxf_validate_set(track, 1));
  EXPECT_TRUE(log.Empty());
}

TEST_F(SetValidation, ItemLengthsAgainstTheirTypes) {
  struct Case {
    const char *name;
    mxfKey setKey;
    mxfKey itemKey;
    Bytes value;
    std::string message;  // empty: valid
  };
  // One byte order character plus 16 further bytes: 17 is accepted with 'L' in front, while 16
  // bytes fail on length before the byte order matters.
  Bytes indirect(17, 0);
  indirect[0] = 'L';
  Bytes badOrder(17, 0);
  // Arrays and batches start with an 8-byte header, and the rest must divide by the element
  // length: 40 - 8 = 32 is two references of 16, 41 - 8 = 33 is not a multiple of 16, and 14 - 8 =
  // 6 is not a multiple of 4. Lengths 6 and 7 cannot even hold the header.
  std::vector<Case> cases = {
      {"UInt16 of 3 bytes",
       MXF_SET_K(TimecodeComponent),
       MXF_ITEM_K(TimecodeComponent, RoundedTimecodeBase),
       {0, 0, 25},
       "Item 'RoundedTimecodeBase' has invalid length 3; expecting 2\n"},
      {"UInt16", MXF_SET_K(TimecodeComponent), MXF_ITEM_K(TimecodeComponent, RoundedTimecodeBase), {0, 25}, ""},
      {"UMID of 16 bytes", MXF_SET_K(SourcePackage), MXF_ITEM_K(GenericPackage, PackageUID), Bytes(16, 0),
       "Item 'PackageUID' has invalid length 16; expecting 32\n"},
      {"StrongRefArray 8 + 32", MXF_SET_K(SourcePackage), MXF_ITEM_K(GenericPackage, Tracks), Bytes(40, 0), ""},
      {"StrongRefArray of 41 bytes", MXF_SET_K(SourcePackage), MXF_ITEM_K(GenericPackage, Tracks), Bytes(41, 0),
       "Array item 'Tracks' has invalid length 41 with element length 16\n"},
      {"StrongRefArray of 6 bytes", MXF_SET_K(SourcePackage), MXF_ITEM_K(GenericPackage, Tracks), Bytes(6, 0),
       "Array item 'Tracks' has invalid header with length 6\n"},
      {"UInt32Batch of 14 bytes", MXF_SET_K(DMSegment), MXF_ITEM_K(DMSegment, TrackIDs), Bytes(14, 0),
       "Array item 'TrackIDs' has invalid length 14 with element length 4\n"},
      {"UInt8Array of 7 bytes", MXF_SET_K(AES3AudioDescriptor), MXF_ITEM_K(AES3AudioDescriptor, ChannelStatusMode),
       Bytes(7, 0), "Array item 'ChannelStatusMode' has invalid header with length 7\n"},
      {"UInt8Array of 9 bytes", MXF_SET_K(AES3AudioDescriptor), MXF_ITEM_K(AES3AudioDescriptor, ChannelStatusMode),
       Bytes(9, 0), ""},
      {"Indirect of 17 bytes", MXF_SET_K(TaggedValue), MXF_ITEM_K(TaggedValue, Value), indirect, ""},
      {"Indirect of 16 bytes", MXF_SET_K(TaggedValue), MXF_ITEM_K(TaggedValue, Value), Bytes(16, 'B'),
       "Indirect item 'Value' has invalid length 16\n"},
      {"Indirect in no byte order", MXF_SET_K(TaggedValue), MXF_ITEM_K(TaggedValue, Value), badOrder,
       "Indirect item 'Value' has invalid byte order 0x00\n"},
      {"UTF16String of odd length", MXF_SET_K(TaggedValue), MXF_ITEM_K(TaggedValue, Name), Bytes(3, 'a'), ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MXFMetadataSet *set = NewSet(c.setKey);
    SetBytes(set, c.itemKey, c.value);
    LogCapture log;
    // The result is not asserted, because required items left out by a case can fail the set even
    // when the tested item is valid.
    mxf_validate_set(set, 1);
    bool found = false;
    for (const std::string &text : log.Texts()) {
      if (text == c.message)
        found = true;
      else  // a too-short array logs the header line alone
        EXPECT_EQ(0u, text.find("Missing required item")) << text;
    }
    if (!c.message.empty()) {
      EXPECT_TRUE(found) << log.All();
    } else {
      // only the required items that the case leaves out are reported
      EXPECT_EQ(std::string::npos, log.All().find(" has invalid")) << log.All();
    }
  }
}

TEST_F(SetValidation, SetsOutsideTheModelAreRefused) {
  MXFMetadataSet *set = NewSet(MXF_SET_K(Preface));
  ASSERT_TRUE(mxf_remove_set(hm_, set));
  LogCapture log;
  EXPECT_FALSE(mxf_validate_set(set, 1));
  EXPECT_TRUE(log.Has(Failed("set->headerMetadata && set->headerMetadata->dataModel", TEST_FILE)));
  ASSERT_TRUE(mxf_add_set(hm_, set));

  // The set is back in the model, so the first check passes and the altered key makes the
  // definition lookup fail. That failure is logged although the messages are turned off with 0.
  set->key.octet13 = 0x7e;
  log.Clear();
  EXPECT_FALSE(mxf_validate_set(set, 0));
  EXPECT_TRUE(log.Has(Failed("mxf_find_set_def(set->headerMetadata->dataModel, &set->key, &setDef)", TEST_FILE)));
}

}  // namespace
