#include "src/mxf_helper/HeaderMetadataHelper.h"

#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

void add_identification(klvobj::HeaderMetadata *header_metadata, klvobj::Preface *preface,
                        const std::string &company_name, const std::string &product_name,
                        const std::string &version_string, mxfUUID product_uid, mxfProductVersion product_version,
                        mxfTimestamp modification_date, mxfUUID generation_uid) {
  klvobj::Identification *ident = new klvobj::Identification(header_metadata);
  preface->appendIdentifications(ident);
  ident->initialise(company_name, product_name, version_string, product_uid);
  if (product_version.major || product_version.minor || product_version.patch || product_version.build ||
      product_version.release) {
    ident->setProductVersion(product_version);
  }
  ident->setModificationDate(modification_date);
  ident->setThisGenerationUID(generation_uid);
}

void set_container_duration(klvobj::GenericDescriptor *descriptor, int64_t duration) {
  klvobj::FileDescriptor *file_descriptor = dynamic_cast<klvobj::FileDescriptor *>(descriptor);
  if (file_descriptor) file_descriptor->setContainerDuration(duration);
  klvobj::MultipleDescriptor *mult_descriptor = dynamic_cast<klvobj::MultipleDescriptor *>(descriptor);
  if (!mult_descriptor) return;
  for (klvobj::GenericDescriptor *sub_descriptor : mult_descriptor->getSubDescriptorUIDs()) {
    klvobj::FileDescriptor *sub_file_descriptor = dynamic_cast<klvobj::FileDescriptor *>(sub_descriptor);
    if (sub_file_descriptor) sub_file_descriptor->setContainerDuration(duration);
  }
}

}  // namespace kiv
