#include "src/mxf_helper/DataMXFDescriptorHelper.h"

#include "src/common/KIVException.h"
#include "src/mxf_helper/ANCDataMXFDescriptorHelper.h"
#include "src/mxf_helper/TimedTextMXFDescriptorHelper.h"
#include "src/mxf_helper/VBIDataMXFDescriptorHelper.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

EssenceType DataMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  if (!dynamic_cast<klvobj::GenericDataEssenceDescriptor *>(file_descriptor)) return Unknown;
  EssenceType essence_type = ANCDataMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label);
  if (essence_type == Unknown)
    essence_type = VBIDataMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label);
  if (essence_type == Unknown)
    essence_type = TimedTextMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label);
  return essence_type == Unknown ? Data : essence_type;
}

DataMXFDescriptorHelper *DataMXFDescriptorHelper::Create(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                                         mxfUL alternative_ec_label) {
  DataMXFDescriptorHelper *helper;
  if (ANCDataMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label))
    helper = new ANCDataMXFDescriptorHelper();
  else if (VBIDataMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label))
    helper = new VBIDataMXFDescriptorHelper();
  else if (TimedTextMXFDescriptorHelper::IsSupported(file_descriptor, alternative_ec_label))
    helper = new TimedTextMXFDescriptorHelper();
  else
    helper = new DataMXFDescriptorHelper();
  return initialize_helper(helper, file_descriptor, mxf_version, alternative_ec_label);
}

bool DataMXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  return ANCDataMXFDescriptorHelper::IsSupported(essence_type) ||
         VBIDataMXFDescriptorHelper::IsSupported(essence_type) ||
         TimedTextMXFDescriptorHelper::IsSupported(essence_type);
}

DataMXFDescriptorHelper *DataMXFDescriptorHelper::Create(EssenceType essence_type) {
  KIV_ASSERT(IsSupported(essence_type));
  DataMXFDescriptorHelper *helper;
  if (ANCDataMXFDescriptorHelper::IsSupported(essence_type))
    helper = new ANCDataMXFDescriptorHelper();
  else if (VBIDataMXFDescriptorHelper::IsSupported(essence_type))
    helper = new VBIDataMXFDescriptorHelper();
  else
    helper = new TimedTextMXFDescriptorHelper();
  helper->SetEssenceType(essence_type);
  return helper;
}

DataMXFDescriptorHelper::DataMXFDescriptorHelper() { mEssenceType = Data; }

DataMXFDescriptorHelper::~DataMXFDescriptorHelper() {}

void DataMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                         mxfUL alternative_ec_label) {
  MXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);
  mEssenceType = Data;
}

klvobj::FileDescriptor *DataMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  (void)header_metadata;
  KIV_ASSERT(false);
}

uint32_t DataMXFDescriptorHelper::GetSampleSize() const { KIV_ASSERT(false); }

mxfUL DataMXFDescriptorHelper::ChooseEssenceContainerUL() const { KIV_ASSERT(false); }

}  // namespace kiv
