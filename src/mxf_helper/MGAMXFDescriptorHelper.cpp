#include "src/mxf_helper/MGAMXFDescriptorHelper.h"

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

const mxfUL MGA_FRAME_WRAPPED_EC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                          0x0d, 0x01, 0x03, 0x01, 0x02, 0x25, 0x01, 0x00};
const mxfUL MGA_CLIP_WRAPPED_EC_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                         0x0d, 0x01, 0x03, 0x01, 0x02, 0x25, 0x02, 0x00};
const mxfUL SADM_METADATA_PAYLOAD_UL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                        0x04, 0x04, 0x02, 0x12, 0x00, 0x00, 0x00, 0x00};

}  // namespace

EssenceType MGAMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  klvobj::GenericSoundEssenceDescriptor *sound_descriptor =
      dynamic_cast<klvobj::GenericSoundEssenceDescriptor *>(file_descriptor);
  if (!sound_descriptor || !sound_descriptor->haveSoundEssenceCompression()) return Unknown;
  mxfUL compression = sound_descriptor->getSoundEssenceCompression();
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  if (!mxf_equals_ul_mod_regver(&compression, &g_MGA_UNC_SOUND_compdef_label) ||
      (!CompareECULs(ec_label, alternative_ec_label, MGA_FRAME_WRAPPED_EC_LABEL) &&
       !CompareECULs(ec_label, alternative_ec_label, MGA_CLIP_WRAPPED_EC_LABEL))) {
    return Unknown;
  }

  if (sound_descriptor->haveSubDescriptors()) {
    for (klvobj::SubDescriptor *sub_descriptor : sound_descriptor->getSubDescriptors()) {
      klvobj::MGAAudioMetadataSubDescriptor *metadata_descriptor =
          dynamic_cast<klvobj::MGAAudioMetadataSubDescriptor *>(sub_descriptor);
      if (!metadata_descriptor) continue;
      for (const mxfUL &payload : metadata_descriptor->getMGAAudioMetadataPayloadULArray()) {
        if (payload == SADM_METADATA_PAYLOAD_UL) return MGA_SADM;
      }
    }
  }
  return MGA;
}

bool MGAMXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  return essence_type == MGA || essence_type == MGA_SADM;
}

MGAMXFDescriptorHelper::MGAMXFDescriptorHelper() { mEssenceType = MGA; }

MGAMXFDescriptorHelper::~MGAMXFDescriptorHelper() {}

}  // namespace kiv
