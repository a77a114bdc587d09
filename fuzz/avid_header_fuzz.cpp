// The Avid header metadata over arbitrary bytes, with the data model extended by the Avid
// meta-dictionary and dictionary sets: read whole (meta-dictionary included) by the core, then
// read filtered as the object layer's Avid header metadata does and walked through every getter.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "mxf/mxf.h"
#include "objects/klvobj.h"
#include "set_walk.h"

namespace {

MXFDataModel *AvidModel() {
  static MXFDataModel *model = [] {
    MXFDataModel *m = nullptr;
    if (!mxf_load_data_model(&m) || !mxf_avid_load_extensions(m) || !mxf_finalise_data_model(m)) abort();
    return m;
  }();
  return model;
}

// Positions the file after the header partition pack and reads the next KL; false when there is
// no header metadata there.
bool StartHeaderMetadata(MXFFile *file, uint64_t *headerByteCount, mxfKey *key, uint8_t *llen, uint64_t *len) {
  if (!mxf_file_seek(file, 0, SEEK_SET)) return false;
  MXFPartition *header = nullptr;
  if (!mxf_read_header_pp_kl_with_runin(file, key, llen, len) || !mxf_read_partition(file, key, *len, &header))
    return false;
  *headerByteCount = header->headerByteCount;
  mxf_free_partition(&header);
  return mxf_read_next_nonfiller_kl(file, key, llen, len) && mxf_is_header_metadata(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  MXFFile *cFile = kiv_fuzz::OpenMemoryFile(data, size);
  if (!cFile) return 0;
  uint64_t headerByteCount;
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  if (StartHeaderMetadata(cFile, &headerByteCount, &key, &llen, &len)) {
    MXFHeaderMetadata *whole = nullptr;
    MXFHeaderMetadata *clones = nullptr;
    if (mxf_create_header_metadata(&whole, AvidModel()) && mxf_create_header_metadata(&clones, AvidModel()) &&
        mxf_read_header_metadata(cFile, whole, headerByteCount, &key, llen, len)) {
      kiv_fuzz::UseEverySet(whole, clones);
    }
    mxf_free_header_metadata(&clones);
    mxf_free_header_metadata(&whole);
  }
  if (StartHeaderMetadata(cFile, &headerByteCount, &key, &llen, &len)) {
    klvobj::DataModel model(AvidModel(), false);
    klvobj::HeaderMetadata headerMetadata(&model);
    klvobj::TaggedValue::registerObjectFactory(&headerMetadata);
    int skipDataDefs = size > 0 && (data[size - 1] & 1);
    if (mxf_avid_read_filtered_header_metadata(cFile, skipDataDefs, headerMetadata.getCHeaderMetadata(),
                                               headerByteCount, &key, llen, len)) {
      kiv_fuzz::SetWalk().Walk(&headerMetadata);
    }
  }
  mxf_file_close(&cFile);
  return 0;
}
