// The AS-11, UK DPP and AS-10 information readers over arbitrary bytes: the header metadata of
// the header partition read with the extensions registered, then every framework, the
// segmentation and the report values that the readers find.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "objects/klvobj.h"
#include "src/as10/AS10Info.h"
#include "src/as11/AS11Info.h"

namespace {

// The extensions go into the data model once; each header metadata registers its factories.
klvobj::DataModel *Model() {
  static klvobj::DataModel *model = [] {
    klvobj::DataModel *m = new klvobj::DataModel();
    klvobj::HeaderMetadata registering(m);
    kiv::AS11Info::RegisterExtensions(&registering);
    kiv::AS10Info::RegisterExtensions(&registering);
    return m;
  }();
  return model;
}

void ReadInfo(klvobj::HeaderMetadata *headerMetadata) {
  kiv::AS11Info info;
  if (info.Read(headerMetadata)) {
    info.GetSegments();
    // a missing required item throws, as it ends a report
    try {
      if (info.core) kiv::get_dm_report_values(info.core, kiv::AS11_CORE_ITEMS, info.GetShimVersion() > 0x0100);
    } catch (const klvobj::MXFException &) {
    }
    try {
      if (info.ukdpp) kiv::get_dm_report_values(info.ukdpp, kiv::UKDPP_ITEMS, info.GetShimVersion() > 0x0100);
    } catch (const klvobj::MXFException &) {
    }
  }
  kiv::AS10Info as10;
  if (as10.Read(headerMetadata)) {
    try {
      kiv::get_dm_report_values(as10.core, kiv::AS10_CORE_ITEMS, false);
    } catch (const klvobj::MXFException &) {
    }
  }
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
        kiv::AS11CoreFramework::RegisterObjectFactory(&headerMetadata);
        kiv::AS11SegmentationFramework::RegisterObjectFactory(&headerMetadata);
        kiv::UKDPPFramework::RegisterObjectFactory(&headerMetadata);
        kiv::AS10CoreFramework::RegisterObjectFactory(&headerMetadata);
        headerMetadata.read(&file, file.getPartition(0), &key, llen, len);
        ReadInfo(&headerMetadata);
      }
    }
  } catch (const klvobj::MXFException &) {
  }
  return 0;
}
