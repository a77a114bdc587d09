#ifndef KIV_COMMON_ESSENCE_TYPE_H_
#define KIV_COMMON_ESSENCE_TYPE_H_

#include <cstddef>

#include "mxf/mxf_types.h"

// The one list of essence types: X(enumerator, generic type, display name), in value order.
// Families occupy contiguous value ranges and callers test them by range, so rows are only
// ever appended within the order below, never reordered.
#define KIV_ESSENCE_TYPE_TABLE(X)                                                  \
  X(Unknown, Unknown, "unknown essence type")                                      \
  X(Picture, Picture, "picture essence")                                           \
  X(Sound, Sound, "sound essence")                                                 \
  X(Data, Data, "data essence")                                                    \
  X(D10_30, Picture, "D10 30")                                                     \
  X(D10_40, Picture, "D10 40")                                                     \
  X(D10_50, Picture, "D10 50")                                                     \
  X(IEC_DV_25, Picture, "IEC DV25")                                                \
  X(DV_Based_DV_25, Picture, "DV-Based DV25")                                      \
  X(DV_50, Picture, "DV50")                                                        \
  X(DV_100_1080i, Picture, "DV100 1080i")                                          \
  X(DV_100_720p, Picture, "DV100 720p")                                            \
  X(AVCI_200_1080i, Picture, "AVCI 200 1080i")                                     \
  X(AVCI_200_1080p, Picture, "AVCI 200 1080p")                                     \
  X(AVCI_200_720p, Picture, "AVCI 200 720p")                                       \
  X(AVCI_100_1080i, Picture, "AVCI 100 1080i")                                     \
  X(AVCI_100_1080p, Picture, "AVCI 100 1080p")                                     \
  X(AVCI_100_720p, Picture, "AVCI 100 720p")                                       \
  X(AVCI_50_1080i, Picture, "AVCI 50 1080i")                                       \
  X(AVCI_50_1080p, Picture, "AVCI 50 1080p")                                       \
  X(AVCI_50_720p, Picture, "AVCI 50 720p")                                         \
  X(AVC_Baseline, Picture, "AVC Baseline")                                         \
  X(AVC_Constrained_Baseline, Picture, "AVC Constrained Baseline")                 \
  X(AVC_Main, Picture, "AVC Main")                                                 \
  X(AVC_Extended, Picture, "AVC Extended")                                         \
  X(AVC_High, Picture, "AVC High")                                                 \
  X(AVC_High_10, Picture, "AVC High 10")                                           \
  X(AVC_High_422, Picture, "AVC High 4:2:2")                                       \
  X(AVC_High_444, Picture, "AVC High 4:4:4")                                       \
  X(AVC_High_10_Intra, Picture, "AVC High 10 Intra")                               \
  X(AVC_High_422_Intra, Picture, "AVC High 4:2:2 Intra")                           \
  X(AVC_High_444_Intra, Picture, "AVC High 4:4:4 Intra")                           \
  X(AVC_CAVLC_444_Intra, Picture, "AVC CAVLC 4:4:4 Intra")                         \
  X(Unc_SD, Picture, "uncompressed SD")                                            \
  X(Unc_HD_1080i, Picture, "uncompressed HD 1080i")                                \
  X(Unc_HD_1080p, Picture, "uncompressed HD 1080p")                                \
  X(Unc_HD_720p, Picture, "uncompressed HD 720p")                                  \
  X(Unc_UHD_3840, Picture, "uncompressed UHD 3840x2160")                           \
  X(Avid_10b_Unc_SD, Picture, "Avid 10-bit uncompressed SD")                       \
  X(Avid_10b_Unc_HD_1080i, Picture, "Avid 10-bit uncompressed HD 1080i")           \
  X(Avid_10b_Unc_HD_1080p, Picture, "Avid 10-bit uncompressed HD 1080p")           \
  X(Avid_10b_Unc_HD_720p, Picture, "Avid 10-bit uncompressed HD 720p")             \
  X(Avid_Unc_Alpha_SD, Picture, "Avid uncompressed Alpha SD")                      \
  X(Avid_Unc_Alpha_HD_1080i, Picture, "Avid uncompressed Alpha HD 1080i")          \
  X(Avid_Unc_Alpha_HD_1080p, Picture, "Avid uncompressed Alpha HD 1080p")          \
  X(Avid_Unc_Alpha_HD_720p, Picture, "Avid uncompressed Alpha HD 720p")            \
  X(MPEG_2_Long_GOP_422P_ML_576i, Picture, "MPEG-2 Long GOP 422P@ML 576i")         \
  X(MPEG_2_Long_GOP_MP_ML_576i, Picture, "MPEG-2 Long GOP MP@ML 576i")             \
  X(MPEG_2_Long_GOP_422P_HL_1080i, Picture, "MPEG-2 Long GOP 422P@HL 1080i")       \
  X(MPEG_2_Long_GOP_422P_HL_1080p, Picture, "MPEG-2 Long GOP 422P@HL 1080p")       \
  X(MPEG_2_Long_GOP_422P_HL_720p, Picture, "MPEG-2 Long GOP 422P@HL 720p")         \
  X(MPEG_2_Long_GOP_MP_HL_1920_1080i, Picture, "MPEG-2 Long GOP MP@HL 1920x1080i") \
  X(MPEG_2_Long_GOP_MP_HL_1920_1080p, Picture, "MPEG-2 Long GOP MP@HL 1920x1080p") \
  X(MPEG_2_Long_GOP_MP_HL_1440_1080i, Picture, "MPEG-2 Long GOP MP@HL 1440x1080i") \
  X(MPEG_2_Long_GOP_MP_HL_1440_1080p, Picture, "MPEG-2 Long GOP MP@HL 1440x1080p") \
  X(MPEG_2_Long_GOP_MP_HL_720p, Picture, "MPEG-2 Long GOP MP@HL 720p")             \
  X(MPEG_2_Long_GOP_MP_H14_1080i, Picture, "MPEG-2 Long GOP MP@H14 1080i")         \
  X(MPEG_2_Long_GOP_MP_H14_1080p, Picture, "MPEG-2 Long GOP MP@H14 1080p")         \
  X(RDD36_422_Proxy, Picture, "RDD36 4:2:2 Proxy")                                 \
  X(RDD36_422_LT, Picture, "RDD36 4:2:2 LT")                                       \
  X(RDD36_422, Picture, "RDD36 4:2:2")                                             \
  X(RDD36_422_HQ, Picture, "RDD36 4:2:2 HQ")                                       \
  X(RDD36_4444, Picture, "RDD36 4:4:4:4")                                          \
  X(RDD36_4444_XQ, Picture, "RDD36 4:4:4:4 XQ")                                    \
  X(JPEG2000_CDCI, Picture, "JPEG 2000 CDCI")                                      \
  X(JPEG2000_RGBA, Picture, "JPEG 2000 RGBA")                                      \
  X(JPEGXS_CDCI, Picture, "JPEG XS CDCI")                                          \
  X(JPEGXS_RGBA, Picture, "JPEG XS RGBA")                                          \
  X(VC2, Picture, "VC2")                                                           \
  X(VC3_1080p_1235, Picture, "VC3 1080p 1235")                                     \
  X(VC3_1080p_1237, Picture, "VC3 1080p 1237")                                     \
  X(VC3_1080p_1238, Picture, "VC3 1080p 1238")                                     \
  X(VC3_1080i_1241, Picture, "VC3 1080i 1241")                                     \
  X(VC3_1080i_1242, Picture, "VC3 1080i 1242")                                     \
  X(VC3_1080i_1243, Picture, "VC3 1080i 1243")                                     \
  X(VC3_1080i_1244, Picture, "VC3 1080i 1244")                                     \
  X(VC3_720p_1250, Picture, "VC3 720p 1250")                                       \
  X(VC3_720p_1251, Picture, "VC3 720p 1251")                                       \
  X(VC3_720p_1252, Picture, "VC3 720p 1252")                                       \
  X(VC3_1080p_1253, Picture, "VC3 1080p 1253")                                     \
  X(VC3_720p_1258, Picture, "VC3 720p 1258")                                       \
  X(VC3_1080p_1259, Picture, "VC3 1080p 1259")                                     \
  X(VC3_1080i_1260, Picture, "VC3 1080i 1260")                                     \
  X(VC3_DNXHR_444, Picture, "VC3 DNxHR 444")                                       \
  X(VC3_DNXHR_HQX, Picture, "VC3 DNxHR HQX")                                       \
  X(VC3_DNXHR_HQ, Picture, "VC3 DNxHR HQ")                                         \
  X(VC3_DNXHR_SQ, Picture, "VC3 DNxHR SQ")                                         \
  X(VC3_DNXHR_LB, Picture, "VC3 DNxHR LB")                                         \
  X(MJPEG_2_1, Picture, "MJPEG 2:1")                                               \
  X(MJPEG_3_1, Picture, "MJPEG 3:1")                                               \
  X(MJPEG_10_1, Picture, "MJPEG 10:1")                                             \
  X(MJPEG_20_1, Picture, "MJPEG 20:1")                                             \
  X(MJPEG_4_1_M, Picture, "MJPEG 4:1m")                                            \
  X(MJPEG_10_1_M, Picture, "MJPEG 10:1m")                                          \
  X(MJPEG_15_1_S, Picture, "MJPEG 15:1s")                                          \
  X(WAVE_PCM, Sound, "WAVE PCM")                                                   \
  X(D10_AES3_PCM, Sound, "D10 AES3 PCM")                                           \
  X(MGA, Sound, "MGA")                                                             \
  X(MGA_SADM, Sound, "MGA S-ADM")                                                  \
  X(ANC_Data, Data, "ANC data")                                                    \
  X(VBI_Data, Data, "VBI data")                                                    \
  X(Timed_Text, Data, "Timed Text")

namespace kiv {

// A fixed underlying type, so that values read from elsewhere are defined even out of range.
enum EssenceType : int {
#define KIV_ESSENCE_TYPE_ENUMERATOR(name, generic, text) name,
  KIV_ESSENCE_TYPE_TABLE(KIV_ESSENCE_TYPE_ENUMERATOR)
#undef KIV_ESSENCE_TYPE_ENUMERATOR
};

struct EssenceTypeInfo {
  EssenceType essence_type;
  EssenceType generic_type;
  const char *name;       // display name
  const char *enum_name;  // the enumerator's own name
};

#define KIV_ESSENCE_TYPE_ONE(name, generic, text) +1
constexpr size_t ESSENCE_TYPE_COUNT = 0 KIV_ESSENCE_TYPE_TABLE(KIV_ESSENCE_TYPE_ONE);
#undef KIV_ESSENCE_TYPE_ONE

// One row per essence type, in value order.
extern const EssenceTypeInfo ESSENCE_TYPE_INFO[ESSENCE_TYPE_COUNT];

// Each look-up asserts that the value names a row of the table.
const char *essence_type_to_string(EssenceType essence_type);
const char *essence_type_to_enum_string(EssenceType essence_type);
EssenceType get_generic_essence_type(EssenceType essence_type);
MXFDataDefEnum convert_essence_type_to_data_def(EssenceType essence_type);

}  // namespace kiv

#endif
