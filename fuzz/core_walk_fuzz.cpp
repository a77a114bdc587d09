// The core MXF walk over arbitrary bytes: the header partition pack behind any run-in, the
// primer pack and header metadata, the random index pack and every partition it lists, and
// the search for the footer partition.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "mxf/mxf.h"

namespace {

MXFDataModel *DataModel() {
  static MXFDataModel *model = kiv_fuzz::LoadDataModel(false);
  return model;
}

void ReadListedPartitions(MXFFile *file) {
  MXFRIP rip;
  if (mxf_read_rip(file, &rip)) {
    MXFListIterator iter;
    mxf_initialise_list_iter(&iter, &rip.entries);
    while (mxf_next_list_iter_element(&iter)) {
      MXFRIPEntry *entry = (MXFRIPEntry *)mxf_get_iter_element(&iter);
      mxfKey key;
      uint8_t llen;
      uint64_t len;
      MXFPartition *partition = nullptr;
      if (mxf_file_seek(file, (int64_t)(entry->thisPartition & 0x7fffffffffffffffULL) + mxf_get_runin_len(file),
                        SEEK_SET) &&
          mxf_read_kl(file, &key, &llen, &len) && mxf_is_partition_pack(&key) &&
          mxf_read_partition(file, &key, len, &partition)) {
        if (partition->headerByteCount > 0 && mxf_read_next_nonfiller_kl(file, &key, &llen, &len) &&
            mxf_is_header_metadata(&key)) {
          kiv_fuzz::ReadAndUseHeaderMetadata(file, DataModel(), partition->headerByteCount, &key, llen, len);
        }
        mxf_free_partition(&partition);
      }
    }
  }
  mxf_clear_rip(&rip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  MXFFile *file = kiv_fuzz::OpenMemoryFile(data, size);
  if (!file) return 0;
  kiv_fuzz::ReadAndUseHeader(file, DataModel());
  ReadListedPartitions(file);
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  if (mxf_find_footer_partition(file) && mxf_read_kl(file, &key, &llen, &len) && mxf_is_partition_pack(&key)) {
    MXFPartition *footer = nullptr;
    if (mxf_read_partition(file, &key, len, &footer)) mxf_free_partition(&footer);
  }
  mxf_file_close(&file);
  return 0;
}
