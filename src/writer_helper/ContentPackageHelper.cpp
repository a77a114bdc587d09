#include "src/writer_helper/ContentPackageHelper.h"

#include "objects/File.h"

using namespace kiv;

void kiv::write_content_package_element(klvobj::File *mxf_file, const mxfKey *key, uint8_t llen, const uint8_t *value,
                                        uint32_t size, uint32_t slot_size, const char *write_check) {
  mxf_file->writeFixedKL(key, llen, size);
  if (size > 0 && mxf_file->write(value, size) != size) KIV_THROW("'%s' check failed", write_check);
  uint64_t klv_size = (uint64_t)mxfKey_extlen + llen + size;
  if (slot_size > klv_size) mxf_file->writeFill((uint32_t)(slot_size - klv_size));
}

bool kiv::match_sound_sequence_offset(const std::vector<uint32_t> &sequence, const std::vector<uint32_t> &counts,
                                      size_t *offset) {
  size_t sequence_size = sequence.size();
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
