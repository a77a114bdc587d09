#ifndef KIV_WRITER_HELPER_CONTENT_PACKAGE_HELPER_H_
#define KIV_WRITER_HELPER_CONTENT_PACKAGE_HELPER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/KIVException.h"

namespace klvobj {
class File;
}  // namespace klvobj

namespace kiv {

// The steps that the content package writers of the OP-1A, RDD 9 and D-10 kinds share. Failures
// throw KIVException.

// Writes one essence element of the content package at position: the key, a length field of
// llen bytes, the value and then the KLV fill that brings the element to slot_size bytes (none
// when the KLV fills the slot). A short write of the value fails with "Failed to write the
// <size>-byte <element_name> element of edit unit <position>" and the output's name.
void write_content_package_element(klvobj::File *mxf_file, const mxfKey *key, uint8_t llen, const uint8_t *value,
                                   uint32_t size, uint32_t slot_size, const char *element_name, int64_t position);

// " to '<name>'" of the output whose write failed, where the file layer noted one; else empty.
std::string failed_output_words();

// The first offset into the sound sample sequence at which each of the counts, one per package
// from the first on, equals its entry of the sequence taken cyclically. False when no offset fits
// (or the sequence is empty).
bool match_sound_sequence_offset(const std::vector<uint32_t> &sequence, const std::vector<uint32_t> &counts,
                                 size_t *offset);

// Settles the sound sequence offset from the sound sample counts (count(package), 0 for none) of
// the buffered packages up to the first without any: it is settled once the counts cover the
// whole sequence, or when final. Returns whether it is settled, with the offset in *offset. No
// fitting offset fails with invalid_text.
template <class Queue, class Count>
bool settle_sound_sequence_offset(const Queue &queue, Count count, const std::vector<uint32_t> &sequence, bool final,
                                  const char *invalid_text, size_t *offset) {
  std::vector<uint32_t> counts;
  for (const auto *content_package : queue) {
    uint32_t package_count = count(*content_package);
    if (package_count == 0) break;
    counts.push_back(package_count);
  }
  if (!match_sound_sequence_offset(sequence, counts, offset)) KIV_THROW("%s", invalid_text);
  return final || counts.size() >= sequence.size();
}

// Orders the elements of a content package by element type, keeping the registration order
// within a type; each kind numbers its types in its own package order.
template <class Element>
void sort_by_element_type(std::vector<Element *> *elements) {
  std::stable_sort(elements->begin(), elements->end(),
                   [](const Element *left, const Element *right) { return left->element_type < right->element_type; });
}

// The first sound element, whose sample sequence every other sound element must share; null
// without sound.
template <class Element>
const Element *get_common_sound_element(const std::vector<Element *> &elements,
                                        typename Element::ElementType sound_type) {
  const Element *first_sound = nullptr;
  for (const Element *element : elements) {
    if (element->element_type != sound_type) continue;
    if (!first_sound)
      first_sound = element;
    else if (element->sample_sequence != first_sound->sample_sequence)
      KIV_THROW("Sound tracks have different number of samples per frame");
  }
  return first_sound;
}

// Lists the sizes a frame-wrapped content package reports to its index table: the system item's
// (none when system_item_size is 0), then each element's (size(element data)) in package order.
// Returns their sum.
template <class ElementData, class Size>
uint64_t list_content_package_sizes(uint32_t system_item_size, const std::vector<ElementData *> &element_data,
                                    Size size, std::vector<uint32_t> *sizes) {
  sizes->clear();
  uint64_t total = 0;
  if (system_item_size) {
    sizes->push_back(system_item_size);
    total += system_item_size;
  }
  for (const ElementData *data : element_data) {
    sizes->push_back(size(*data));
    total += sizes->back();
  }
  return total;
}

}  // namespace kiv

#endif
