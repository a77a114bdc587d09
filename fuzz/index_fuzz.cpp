// Index table segment values over arbitrary bytes. The first byte picks the reader (standard,
// Avid-tolerant, or the object layer's); the rest is the segment value. A segment that reads
// is written again and read back, and its delta entries are looked up.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "mxf/mxf.h"
#include "objects/IndexTable.h"
#include "objects/klvobj.h"

namespace {

void WriteAndReadBack(const MXFIndexTableSegment *segment) {
  MXFMemoryFile *memFile = nullptr;
  if (!mxf_mem_file_open_new(0, 0, &memFile)) return;
  MXFFile *out = mxf_mem_file_get_file(memFile);
  if (mxf_write_index_table_segment(out, segment) && mxf_file_seek(out, 0, SEEK_SET)) {
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    MXFIndexTableSegment *again = nullptr;
    if (mxf_read_kl(out, &key, &llen, &len) && mxf_read_index_table_segment(out, len, &again)) {
      mxf_free_index_table_segment(&again);
    }
  }
  mxf_file_close(&out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  kiv_fuzz::QuietLogging();
  uint8_t reader = data[0] % 3;
  MXFFile *cFile = kiv_fuzz::OpenMemoryFile(data + 1, size - 1);
  if (!cFile) return 0;
  if (reader == 2) {
    klvobj::File file(cFile);
    try {
      std::unique_ptr<klvobj::IndexTableSegment> segment(klvobj::IndexTableSegment::read(&file, size - 1));
      for (uint32_t delta = 0; delta < 64; delta += 3) {
        for (uint8_t slice = 0; slice < 3; slice++) {
          if (segment->haveDeltaEntryAtDelta(delta, slice)) segment->getDeltaEntryAtDelta(delta, slice);
        }
      }
      WriteAndReadBack(segment->getCIndexTableSegment());
    } catch (const klvobj::MXFException &) {
    }
    return 0;
  }
  MXFIndexTableSegment *segment = nullptr;
  int ok = reader == 0 ? mxf_read_index_table_segment(cFile, size - 1, &segment)
                       : mxf_avid_read_index_table_segment(cFile, size - 1, &segment);
  if (ok) {
    WriteAndReadBack(segment);
    mxf_free_index_table_segment(&segment);
  }
  mxf_file_close(&cFile);
  return 0;
}
