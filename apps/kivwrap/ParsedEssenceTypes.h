#ifndef KIV_APPS_KIVWRAP_PARSED_ESSENCE_TYPES_H_
#define KIV_APPS_KIVWRAP_PARSED_ESSENCE_TYPES_H_

#include <cstdint>

#include "src/common/EssenceType.h"
#include "src/essence_parser/DVEssenceParser.h"

// The exact essence types by what the first frame's parser reads, for the detection of a group
// option's type and for the check of an exact type option.

struct DVTypeRow {
  kiv::DVEssenceParser::DVEssenceType parsed;
  kiv::EssenceType essence_type;
};
inline const DVTypeRow DV_TYPES[] = {
    {kiv::DVEssenceParser::IEC_DV25, kiv::IEC_DV_25},
    {kiv::DVEssenceParser::DVBASED_DV25, kiv::DV_Based_DV_25},
    {kiv::DVEssenceParser::DV50, kiv::DV_50},
    {kiv::DVEssenceParser::DV100_1080I, kiv::DV_100_1080i},
    {kiv::DVEssenceParser::DV100_720P, kiv::DV_100_720p},
};

struct VC3TypeRow {
  uint32_t compression_id;
  kiv::EssenceType essence_type;
};
inline const VC3TypeRow VC3_TYPES[] = {
    {1235, kiv::VC3_1080p_1235}, {1237, kiv::VC3_1080p_1237}, {1238, kiv::VC3_1080p_1238}, {1241, kiv::VC3_1080i_1241},
    {1242, kiv::VC3_1080i_1242}, {1243, kiv::VC3_1080i_1243}, {1244, kiv::VC3_1080i_1244}, {1250, kiv::VC3_720p_1250},
    {1251, kiv::VC3_720p_1251},  {1252, kiv::VC3_720p_1252},  {1253, kiv::VC3_1080p_1253}, {1258, kiv::VC3_720p_1258},
    {1259, kiv::VC3_1080p_1259}, {1260, kiv::VC3_1080i_1260}, {1270, kiv::VC3_DNXHR_444},  {1271, kiv::VC3_DNXHR_HQX},
    {1272, kiv::VC3_DNXHR_HQ},   {1273, kiv::VC3_DNXHR_SQ},   {1274, kiv::VC3_DNXHR_LB},
};

// D-10 types by the sequence's bit rate (units of 400 bit/s), which fixes the frame size
struct D10TypeRow {
  uint32_t bit_rate;
  kiv::EssenceType essence_type;
};
inline const D10TypeRow D10_TYPES[] = {{75000, kiv::D10_30}, {100000, kiv::D10_40}, {125000, kiv::D10_50}};

#endif
