#ifndef KIV_TEST_SUPPORT_APPS_REPORT_HEADER_SUPPORT_H_
#define KIV_TEST_SUPPORT_APPS_REPORT_HEADER_SUPPORT_H_

#include "mxf/mxf_labels_and_keys.h"
#include "objects/metadata/SetClasses.h"
#include "test/support/mxf_reader/reader_test_support.h"

namespace kiv_test {

// The items of a hand-made header that kivdump's report shows for every file: an
// Identification's required items (one is added when there is none) and every package's dates.
inline void AddReportItems(HeaderBuilder *builder) {
  klvobj::Preface *preface = builder->preface();
  if (!preface->haveItem(&MXF_ITEM_K(Preface, Identifications))) {
    auto *ident = new klvobj::Identification(builder->get());
    ident->setModificationDate({2019, 5, 6, 7, 8, 9, 10});
    preface->appendIdentifications(ident);
  }
  for (klvobj::Identification *ident : preface->getIdentifications()) {
    ident->setThisGenerationUID(g_Null_UUID);
    ident->setCompanyName("test maker");
    ident->setProductName("test product");
    ident->setVersionString("1.0");
    ident->setProductUID(g_Null_UUID);
  }
  for (klvobj::GenericPackage *package : builder->storage()->getPackages()) {
    package->setPackageCreationDate({2019, 5, 6, 7, 8, 9, 10});
    package->setPackageModifiedDate({2019, 5, 6, 7, 8, 9, 10});
  }
}

}  // namespace kiv_test

#endif
