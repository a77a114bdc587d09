#ifndef KIV_RDD6_XML_ENUMS_H_
#define KIV_RDD6_XML_ENUMS_H_

#include "src/st436/RDD6XMLValues.h"

namespace kiv {

// The enumeration tables of the RDD 6 XML form, used for writing and reading alike.
extern const XMLEnumInfo PROGRAM_CONFIG_ENUM[];
extern const XMLEnumInfo FRAME_RATE_ENUM[];
extern const XMLEnumInfo DATARATE_ENUM[];
extern const XMLEnumInfo BSMOD_1_ENUM[];  // ac3_acmod below 2
extern const XMLEnumInfo BSMOD_2_ENUM[];  // ac3_acmod 2 and above
extern const XMLEnumInfo ACMOD_ENUM[];
extern const XMLEnumInfo CMIXLEVEL_ENUM[];
extern const XMLEnumInfo SURMIXLEVEL_ENUM[];
extern const XMLEnumInfo ROOM_TYPE_ENUM[];
extern const XMLEnumInfo DMIXMOD_ENUM[];
extern const XMLEnumInfo LTRTCMIXLEVEL_ENUM[];
extern const XMLEnumInfo *const LTRTSURMIXLEVEL_ENUM;  // the same rows as LTRTCMIXLEVEL_ENUM
extern const XMLEnumInfo ADCONVTYPE_ENUM[];
extern const XMLEnumInfo COMPR_ENUM[];

}  // namespace kiv

#endif
