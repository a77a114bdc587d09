// The Avid header metadata over arbitrary bytes, with the data model extended by the Avid
// meta-dictionary and dictionary sets: read whole (meta-dictionary included) by the core, then
// read filtered as the object layer's Avid header metadata does and walked through every getter.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "mxf/mxf.h"
#include "objects/klvobj.h"
#include "fuzz/set_walk.h"

namespace {

MXFDataModel *AvidModel() {
  static MXFDataModel *model = kiv_fuzz::LoadDataModel(true);
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  MXFFile *cFile = kiv_fuzz::OpenMemoryFile(data, size);
  if (!cFile) return 0;
  kiv_fuzz::ReadAndUseHeader(cFile, AvidModel());
  uint64_t headerByteCount;
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  if (kiv_fuzz::StartHeaderMetadata(cFile, &headerByteCount, &key, &llen, &len)) {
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
