/*
 * Checks the helpers that lay out a content package: fitting sound sample counts to a repeating
 * sequence, writing an element into a fixed slot, ordering elements and listing their sizes for an
 * index. Small local structs stand in for packages and elements, and lambdas tell the helpers how
 * to read a count or a size from them. Settling an offset builds on matching one: it collects
 * counts from a queue of packages and turns a failed match into an exception. The writing tests
 * compare whole files in memory or force a short write.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "src/writer_helper/ContentPackageHelper.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_op1a/op1a_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::Hex;
using kiv_test::KeyBytes;
using kiv_test::MemoryMXFFile;
using kiv_test::ShortWriteMXFFile;

namespace {

// At 48 kHz and 30000/1001 frames per second a frame lasts 1601.6 samples, so five frames take 3 *
// 1602 + 2 * 1601 = 8008. The sequence ends and starts with 1602, so two in a row occur only
// across the wrap.
const std::vector<uint32_t> k2997Sequence = {1602, 1601, 1602, 1601, 1602};

const mxfKey kElementKey = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                            0x0d, 0x01, 0x03, 0x01, 0x16, 0x01, 0x01, 0x01};

// A package that only counts its sound samples.
struct CountedPackage {
  // Zero marks a package without sound samples yet, where reading of the counts stops.
  uint32_t count;
};

// The enum values set the sort order: picture, sound, data. The id shows where an element ended up
// after sorting, and IndexSizes uses it as the size.
struct Element {
  enum ElementType { PICTURE_ELEMENT = 0, SOUND_ELEMENT = 1, DATA_ELEMENT = 2 };
  ElementType element_type;
  int id;
  std::vector<uint32_t> sample_sequence;
};

}  // namespace

// The first offset at which every count equals its entry of the sequence, taken cyclically.
TEST(ContentPackageHelperTest, SoundSequenceOffsetMatch) {
  struct Case {
    const char *name;
    std::vector<uint32_t> sequence;
    std::vector<uint32_t> counts;
    bool matches;
    size_t offset;
  };
  // In "at offset 2" the fourth count rules out offset 0, where 1601 would be due; from offset 2
  // the entries 2, 3, 4, 0 give 1602, 1601, 1602, 1602. An empty sequence matches nothing, not
  // even an empty list of counts, because it has no offset to return.
  const Case cases[] = {
      {"no counts yet", k2997Sequence, {}, true, 0},
      {"at offset 0", k2997Sequence, {1602, 1601, 1602}, true, 0},
      {"at offset 1", k2997Sequence, {1601, 1602, 1601}, true, 1},
      {"at offset 2", k2997Sequence, {1602, 1601, 1602, 1602}, true, 2},
      {"the two 1602 where the sequence wraps", k2997Sequence, {1602, 1602}, true, 4},
      {"longer than the sequence", k2997Sequence, {1601, 1602, 1602, 1601, 1602, 1601, 1602}, true, 3},
      {"none: two 1601 in a row", k2997Sequence, {1601, 1601}, false, 0},
      {"none: a count not in the sequence", k2997Sequence, {1602, 1600}, false, 0},
      {"none: breaks after a full cycle", k2997Sequence, {1602, 1601, 1602, 1601, 1602, 1601}, false, 0},
      {"constant sequence", {1920}, {1920, 1920, 1920}, true, 0},
      {"constant sequence, other count", {1920}, {1919}, false, 0},
      {"empty sequence", {}, {}, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // No row expects 99, so a match that leaves the offset unwritten is noticed.
    size_t offset = 99;
    ASSERT_EQ(c.matches, match_sound_sequence_offset(c.sequence, c.counts, &offset));
    if (c.matches) {
      EXPECT_EQ(c.offset, offset);
    }
  }
}

// Counts are read up to the first package without any; the offset settles once they cover the
// sequence, or at the end; no fit fails with the caller's text.
TEST(ContentPackageHelperTest, SettleSoundSequenceOffset) {
  struct Case {
    const char *name;
    std::vector<uint32_t> package_counts;
    bool final;
    bool settled;
    size_t offset;
  };
  // Three counts do not cover the five entries, so the offset 1 is written but not yet settled,
  // unless this is the end. In the row with a 0, just the two counts before it are used: 1602,
  // 1602 fits at offset 4, and the counts behind the gap do not help to settle it.
  const Case cases[] = {
      {"too few counts", {1601, 1602, 1601}, false, false, 1},
      {"too few counts at the end", {1601, 1602, 1601}, true, true, 1},
      {"a whole cycle", {1602, 1602, 1601, 1602, 1601}, false, true, 4},
      {"counts stop at a package without", {1602, 1602, 0, 1601, 1602, 1601}, false, false, 4},
      {"no package has counts", {0, 1602}, true, true, 0},
  };
  auto count = [](const CountedPackage &package) { return package.count; };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CountedPackage> packages;
    for (uint32_t package_count : c.package_counts) packages.push_back({package_count});
    std::vector<const CountedPackage *> queue;
    // Pointers are taken after the vector is complete, since a later push_back could move the
    // packages.
    for (const CountedPackage &package : packages) queue.push_back(&package);
    size_t offset = 99;
    EXPECT_EQ(c.settled, settle_sound_sequence_offset(queue, count, k2997Sequence, c.final, "no fit", &offset));
    EXPECT_EQ(c.offset, offset);
  }

  // Two 1601 in a row fit nowhere in the sequence.
  CountedPackage a{1601}, b{1601};
  std::vector<const CountedPackage *> queue = {&a, &b};
  size_t offset = 0;
  EXPECT_EQ("Invalid D10 sound sample sequence", failure_of([&] {
              settle_sound_sequence_offset(queue, count, k2997Sequence, true, "Invalid D10 sound sample sequence",
                                           &offset);
            }));
  EXPECT_EQ("Invalid sound sample sequence", failure_of([&] {
              std::vector<const CountedPackage *> none;
              // An empty sequence fails at once, even with no packages queued and more still to
              // come.
              settle_sound_sequence_offset(none, count, std::vector<uint32_t>(), false, "Invalid sound sample sequence",
                                           &offset);
            }));
}

// Key, length, value and the fill item up to the slot, byte for byte.
TEST(ContentPackageHelperTest, ElementBytes) {
  struct Case {
    const char *name;
    uint8_t llen;
    uint32_t size;
    uint32_t slot_size;
    const char *length;
    const char *fill_length;  // null: no fill item
  };
  // Worked for the first row: key 16 + length 4 + value 10 = 30 bytes, the fill item's key and
  // length take 20, and 64 - 30 - 20 = 14 = 0x0e bytes of fill. In the third row 20 + 20 = 40
  // leaves a fill item with an empty value. The fill length takes four bytes even when the
  // element's own takes eight.
  const Case cases[] = {
      {"fill to the slot", 4, 10, 64, "83 00 00 0a", "83 00 00 0e"},
      {"the value fills the slot", 4, 12, 32, "83 00 00 0c", nullptr},
      {"empty value", 4, 0, 40, "83 00 00 00", "83 00 00 00"},
      {"8-byte length", 8, 4, 48, "87 00 00 00 00 00 00 04", "83 00 00 00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes value;
    // Counts up from 0xa0, so value bytes cannot be mistaken for the zeros of the fill.
    for (uint32_t i = 0; i < c.size; i++) value.push_back((uint8_t)(0xa0 + i));
    MemoryMXFFile file;
    write_content_package_element(file.get(), &kElementKey, c.llen, value.data(), c.size, c.slot_size, "picture", 0);

    Bytes expected = KeyBytes(kElementKey);
    Bytes length = Hex(c.length);
    expected.insert(expected.end(), length.begin(), length.end());
    expected.insert(expected.end(), value.begin(), value.end());
    if (c.fill_length) {
      Bytes fill = KeyBytes(g_KLVFill_key);
      Bytes fill_length = Hex(c.fill_length);
      expected.insert(expected.end(), fill.begin(), fill.end());
      expected.insert(expected.end(), fill_length.begin(), fill_length.end());
      // Adds the zero bytes of the fill value up to the end of the slot.
      expected.resize(c.slot_size, 0);
    }
    EXPECT_EQ(expected, file.bytes());
  }
}

// A short write of the value says which element of which edit unit failed.
TEST(ContentPackageHelperTest, ShortValueWrite) {
  const uint8_t value[8] = {0};
  // Room for the key, the 4-byte length and three of the eight value bytes, so the write breaks
  // off inside the value.
  ShortWriteMXFFile file(16 + 4 + 3);
  EXPECT_EQ("Failed to write the 8-byte sound element of edit unit 12", failure_of([&] {
              write_content_package_element(file.get(), &kElementKey, 4, value, sizeof(value), 512, "sound", 12);
            }));
}

// Stable by type, in each kind's own type order, and the sound elements must share a sequence.
TEST(ContentPackageHelperTest, ElementOrderAndSoundSequence) {
  Element sound1{Element::SOUND_ELEMENT, 1, k2997Sequence};
  Element data2{Element::DATA_ELEMENT, 2, {}};
  Element picture3{Element::PICTURE_ELEMENT, 3, {}};
  Element sound4{Element::SOUND_ELEMENT, 4, k2997Sequence};
  Element picture5{Element::PICTURE_ELEMENT, 5, {}};
  std::vector<Element *> elements = {&sound1, &data2, &picture3, &sound4, &picture5};
  sort_by_element_type(&elements);
  std::vector<int> ids;
  for (const Element *element : elements) ids.push_back(element->id);
  // Both pictures come first, then the sounds, then the data; 3 before 5 and 1 before 4 keep their
  // earlier order.
  EXPECT_EQ(std::vector<int>({3, 5, 1, 4, 2}), ids);

  // Returns the first sound element in the list, or null when there is none.
  EXPECT_EQ(&sound1, get_common_sound_element(elements, Element::SOUND_ELEMENT));
  std::vector<Element *> no_sound = {&data2, &picture3};
  EXPECT_EQ(nullptr, get_common_sound_element(no_sound, Element::SOUND_ELEMENT));
  // The list holds pointers, so this change shows up in elements without building it again.
  sound4.sample_sequence = {1602, 1601};
  EXPECT_EQ("Sound tracks have different number of samples per frame",
            failure_of([&] { get_common_sound_element(elements, Element::SOUND_ELEMENT); }));
}

// The system item's size first when there is one, then each element's; the list is reused.
TEST(ContentPackageHelperTest, IndexSizes) {
  Element a{Element::PICTURE_ELEMENT, 1536, {}};
  Element b{Element::SOUND_ELEMENT, 8192, {}};
  std::vector<Element *> elements = {&a, &b};
  auto size = [](const Element &element) { return (uint32_t)element.id; };
  // Four stale entries, more than either call writes, so a list that was not cleared first would
  // fail the comparison.
  std::vector<uint32_t> sizes = {7, 7, 7, 7};
  EXPECT_EQ(512u + 1536 + 8192, list_content_package_sizes(512, elements, size, &sizes));
  EXPECT_EQ(std::vector<uint32_t>({512, 1536, 8192}), sizes);
  // A system item size of 0 adds no entry, so the picture's size comes first in the list.
  EXPECT_EQ(1536u + 8192, list_content_package_sizes(0, elements, size, &sizes));
  EXPECT_EQ(std::vector<uint32_t>({1536, 8192}), sizes);
}
