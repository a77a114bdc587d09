/*
 * Writes single elements of a content package at a fixed slot size and finds where a track's sound
 * sample counts enter a repeating sequence. The functions keep no state of their own.
 */
#include "src/writer_helper/ContentPackageHelper.h"

#include "mxf/mxf_file.h"
#include "objects/File.h"

using namespace kiv;

void kiv::write_content_package_element(klvobj::File *mxf_file, const mxfKey *key, uint8_t llen, const uint8_t *value,
                                        uint32_t size, uint32_t slot_size, const char *element_name, int64_t position) {
  mxf_file->writeFixedKL(key, llen, size);
  if (size > 0 && mxf_file->write(value, size) != size) {
    KIV_THROW("Failed to write the %u-byte %s element of edit unit %lld%s", size, element_name, (long long)position,
              failed_output_words().c_str());
  }
  // Summed in 64 bits so that a large value cannot wrap. With a 4-byte length, 400 bytes in a
  // 512-byte slot make 420, leaving 92 to fill.
  uint64_t klv_size = (uint64_t)mxfKey_extlen + llen + size;
  if (slot_size > klv_size) mxf_file->writeFill((uint32_t)(slot_size - klv_size));
}

std::string kiv::failed_output_words() {
  int errnum;
  const char *filename;
  if (!mxf_file_get_write_failure(&errnum, &filename) || !filename) return "";
  return std::string(" to '") + filename + "'";
}

bool kiv::match_sound_sequence_offset(const std::vector<uint32_t> &sequence, const std::vector<uint32_t> &counts,
                                      size_t *offset) {
  size_t sequence_size = sequence.size();
  // For the sequence 1602, 1601, 1602, 1601, 1602 the counts 1601, 1602, 1602 first fit at 3,
  // wrapping round. Empty counts fit at 0.
  for (size_t start = 0; start < sequence_size; start++) {
    size_t i = 0;
    while (i < counts.size() && counts[i] == sequence[(i + start) % sequence_size]) i++;
    if (i == counts.size()) {
      *offset = start;
      return true;
    }
  }
  return false;
}
