// The object layer over arbitrary bytes: a File over the input in memory, the header partition
// and its header metadata read, every getter of every set with references followed, then the
// partitions that the random index pack or the footer search finds.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "objects/klvobj.h"
#include "fuzz/set_walk.h"

namespace {

klvobj::DataModel *Model() {
  static klvobj::DataModel *model = new klvobj::DataModel();
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kiv_fuzz::QuietLogging();
  MXFFile *cFile = kiv_fuzz::OpenMemoryFile(data, size);
  if (!cFile) return 0;
  klvobj::File file(cFile);
  try {
    if (file.readHeaderPartition()) {
      mxfKey key;
      uint8_t llen;
      uint64_t len;
      file.readNextNonFillerKL(&key, &llen, &len);
      if (klvobj::HeaderMetadata::isHeaderMetadata(&key)) {
        klvobj::HeaderMetadata headerMetadata(Model());
        klvobj::TaggedValue::registerObjectFactory(&headerMetadata);
        headerMetadata.read(&file, file.getPartition(0), &key, llen, len);
        kiv_fuzz::SetWalk().Walk(&headerMetadata);
      }
    }
  } catch (const klvobj::MXFException &) {
  }
  try {
    file.readPartitions();
    delete file.readFooterPartition();
  } catch (const klvobj::MXFException &) {
  }
  return 0;
}
