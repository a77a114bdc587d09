#ifndef KIV_APPS_APP_TYPES_H_
#define KIV_APPS_APP_TYPES_H_

#include <vector>

#include "mxf/mxf_types.h"

namespace kiv {

// Selects the writer flavour within a clip kind.
enum ClipSubType : int {
  NO_CLIP_SUB_TYPE = 0,
  AS11_CLIP_SUB_TYPE = 1,
  AS10_CLIP_SUB_TYPE = 2,
  IMF_CLIP_SUB_TYPE = 3,
};

// The generator behind the core library's Avid UMID hook.
enum AvidUMIDType : int {
  UUID_UMID_TYPE = 0,
  AAFSDK_UMID_TYPE = 1,
  OLD_AAFSDK_UMID_TYPE = 2,
};

// The kinds of ANC data that can be selected.
enum ANCDataType : int {
  ALL_ANC_DATA = 0,
  ST2020_ANC_DATA = 1,
  ST2016_ANC_DATA = 2,
  SDP_ANC_DATA = 3,
  ST12_ANC_DATA = 4,
  ST334_ANC_DATA = 5,
};

// How one WAVE chunk of an input is carried across to the output.
struct WaveChunkRef {
  bool is_adm = false;  // an ADM chunk that audio labels may point at
  std::vector<mxfUL> adm_labels;
};

}  // namespace kiv

#endif
