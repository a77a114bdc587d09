/*
 * Describes AVC essence by profile, where the type fixes only the coding label and the picture
 * items come from a parsed frame. CreateFileDescriptor builds a CDCI descriptor with an AVC
 * sub-descriptor, and the update that takes a parser fills both from the stream's headers. Another
 * update copies missing items from a source descriptor; called before the parser's update, its
 * signal standard and colour items are kept wherever that update tests for them. The container
 * checks, sub-descriptor search and colour mappings near the top are shared with the AVC-Intra
 * helper.
 */
#include "src/mxf_helper/AVCMXFDescriptorHelper.h"

#include <numeric>

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"
#include "src/essence_parser/AVCEssenceParser.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// Unlike the AVC-Intra table there is no sample rate here, so the coding label alone decides the
// type.
struct SupportedEssence {
  EssenceType essence_type;
  mxfUL pc_label;
};

// The .def file holds two kinds of row and is included twice, each time with the macro for one
// kind defined here.
const SupportedEssence SUPPORTED_ESSENCE[] = {
#define KIV_AVC_ESSENCE(type, version, byte13, byte14) \
  {type, {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, version, 0x04, 0x01, 0x02, 0x02, 0x01, byte13, byte14, 0x01}},
#include "src/mxf_helper/avc_descriptor_rows.def"
};

// UpdateEssenceIndex uses the distance from AVC_Baseline as the index, so the rows must also
// follow the order of the enum, while this assertion checks only their number.
static_assert(KIV_ARRAY_SIZE(SUPPORTED_ESSENCE) == AVC_CAVLC_444_Intra - AVC_Baseline + 1,
              "one row per AVC profile type");

// The same code number can occur under each item with a different meaning, so a code is looked up
// together with its item.
enum VUIItem {
  ColorPrimaries,
  TransferCharacteristic,
  CodingEquations,
};

struct VUILabel {
  VUIItem item;
  uint8_t code;
  mxfUL label;
};

const VUILabel VUI_LABELS[] = {
#define KIV_AVC_VUI_LABEL(item, code, version, byte12, byte13) \
  {item, code, {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, version, 0x04, 0x01, 0x01, 0x01, byte12, byte13, 0x00, 0x00}},
#include "src/mxf_helper/avc_descriptor_rows.def"
};

// Returns a pointer into the static table, or null for a code without a row, which the Map methods
// take as leave the item alone.
const mxfUL *find_vui_label(VUIItem item, uint8_t code) {
  for (const VUILabel &row : VUI_LABELS) {
    if (row.item == item && row.code == code) return &row.label;
  }
  return nullptr;
}

// Requires the helper to have a CDCI descriptor already, so the mappings that use it can run only
// after one is created or passed to Initialize.
klvobj::CDCIEssenceDescriptor *cdci_descriptor_of(PictureMXFDescriptorHelper *helper) {
  klvobj::CDCIEssenceDescriptor *cdci_descriptor =
      dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper->GetFileDescriptor());
  KIV_ASSERT(cdci_descriptor);
  return cdci_descriptor;
}

const size_t NO_ESSENCE_INDEX = (size_t)(-1);

// Gives NO_ESSENCE_INDEX for a container that is not accepted, a descriptor that is not a picture
// descriptor, or a missing coding label. The label comparison ignores the registry version, so
// files written with another version byte still match.
size_t get_essence_index(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  if (!is_avc_descriptor_container(file_descriptor, alternative_ec_label)) return NO_ESSENCE_INDEX;
  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor);
  if (!picture_descriptor || !picture_descriptor->havePictureEssenceCoding()) return NO_ESSENCE_INDEX;
  mxfUL pc_label = picture_descriptor->getPictureEssenceCoding();
  for (size_t i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    if (mxf_equals_ul_mod_regver(&pc_label, &SUPPORTED_ESSENCE[i].pc_label)) return i;
  }
  return NO_ESSENCE_INDEX;
}

}  // namespace

// The second argument of mxf_is_avc_ec selects frame wrapping with 1 and clip wrapping with 0, so
// both are tried on both labels. A null descriptor is refused here, which lets the callers pass
// the result of a failed search.
bool is_avc_descriptor_container(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  if (!file_descriptor) return false;
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  return mxf_is_avc_ec(&ec_label, 1) || mxf_is_avc_ec(&ec_label, 0) || mxf_is_avc_ec(&alternative_ec_label, 1) ||
         mxf_is_avc_ec(&alternative_ec_label, 0) || MXFDescriptorHelper::IsNullAvidECUL(ec_label, alternative_ec_label);
}

// Anything that is not frame wrapped by label gives false, including a descriptor accepted only
// for Avid's generic label. It does not test for null, so is_avc_descriptor_container should have
// accepted the descriptor first.
bool is_avc_frame_wrapped(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  return mxf_is_avc_ec(&ec_label, 1) || mxf_is_avc_ec(&alternative_ec_label, 1);
}

// The cast picks out the AVC entry, since the list may hold sub-descriptors of other kinds.
klvobj::AVCSubDescriptor *find_avc_sub_descriptor(klvobj::FileDescriptor *file_descriptor) {
  if (!file_descriptor->haveSubDescriptors()) return nullptr;
  for (klvobj::SubDescriptor *sub_descriptor : file_descriptor->getSubDescriptors()) {
    klvobj::AVCSubDescriptor *avc_sub_descriptor = dynamic_cast<klvobj::AVCSubDescriptor *>(sub_descriptor);
    if (avc_sub_descriptor) return avc_sub_descriptor;
  }
  return nullptr;
}

EssenceType AVCMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  size_t essence_index = get_essence_index(file_descriptor, alternative_ec_label);
  return essence_index == NO_ESSENCE_INDEX ? Unknown : SUPPORTED_ESSENCE[essence_index].essence_type;
}

// A plain range test, which holds only while the AVC profile types stay contiguous in the enum.
bool AVCMXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  return essence_type >= AVC_Baseline && essence_type <= AVC_CAVLC_444_Intra;
}

// Replaces whatever primaries the descriptor holds when the code is known, so callers that want to
// keep an existing value test for it first.
void AVCMXFDescriptorHelper::MapColorPrimaries(uint8_t code, PictureMXFDescriptorHelper *helper) {
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = cdci_descriptor_of(helper);
  const mxfUL *label = find_vui_label(ColorPrimaries, code);
  if (label) cdci_descriptor->setColorPrimaries(*label);
}

void AVCMXFDescriptorHelper::MapTransferCharacteristic(uint8_t code, PictureMXFDescriptorHelper *helper) {
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = cdci_descriptor_of(helper);
  const mxfUL *label = find_vui_label(TransferCharacteristic, code);
  if (label) cdci_descriptor->setCaptureGamma(*label);
}

void AVCMXFDescriptorHelper::MapMatrixCoefficients(uint8_t code, PictureMXFDescriptorHelper *helper) {
  const mxfUL *label = find_vui_label(CodingEquations, code);
  if (label) helper->SetCodingEquationsMod(*label);
}

// Index 0 and AVC_Baseline agree, because the index is the distance from that type.
AVCMXFDescriptorHelper::AVCMXFDescriptorHelper() : mEssenceIndex(0), mAVCSubDescriptor(nullptr) {
  mEssenceType = AVC_Baseline;
}

AVCMXFDescriptorHelper::~AVCMXFDescriptorHelper() {}

void AVCMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                        mxfUL alternative_ec_label) {
  // The lookup below must find a row, as its result indexes the table directly.
  KIV_ASSERT(IsSupported(file_descriptor, alternative_ec_label));
  PictureMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  mFrameWrapped = is_avc_frame_wrapped(file_descriptor, alternative_ec_label);
  mEssenceIndex = get_essence_index(file_descriptor, alternative_ec_label);
  mEssenceType = SUPPORTED_ESSENCE[mEssenceIndex].essence_type;
  // May be null for a file without an AVC sub-descriptor; the update that takes a parser asserts
  // that there is one.
  mAVCSubDescriptor = find_avc_sub_descriptor(file_descriptor);
}

void AVCMXFDescriptorHelper::SetEssenceType(EssenceType essence_type) {
  KIV_ASSERT(!mFileDescriptor);
  PictureMXFDescriptorHelper::SetEssenceType(essence_type);
  UpdateEssenceIndex();
}

void AVCMXFDescriptorHelper::UpdateEssenceIndex() {
  // A type below AVC_Baseline turns into a huge value in size_t, so the single comparison below
  // rejects types on either side of the range.
  size_t i = (size_t)(mEssenceType - AVC_Baseline);
  KIV_CHECK(i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE));
  mEssenceIndex = i;
}

klvobj::FileDescriptor *AVCMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  UpdateEssenceIndex();
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
  mFileDescriptor = cdci_descriptor;
  // Created whatever the flavour, unlike in the AVC-Intra helper, because profile and level are
  // always written to it from the stream.
  mAVCSubDescriptor = new klvobj::AVCSubDescriptor(header_metadata);
  cdci_descriptor->appendSubDescriptors(mAVCSubDescriptor);
  // Only the items known from the type can be written at this point; size, depth and subsampling
  // wait for the first parsed frame.
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void AVCMXFDescriptorHelper::UpdateFileDescriptor() {
  PictureMXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  cdci_descriptor->setPictureEssenceCoding(SUPPORTED_ESSENCE[mEssenceIndex].pc_label);
  // Avid's generic container label, which the base wrote, does not say AVC
  if (HaveFlavour(MXFDESC_AVID_FLAVOUR)) cdci_descriptor->setEssenceContainer(ChooseEssenceContainerUL());
}

// Fills gaps from a source descriptor and keeps everything already present. The source must be a
// CDCI descriptor, or the check fails before anything is copied.
void AVCMXFDescriptorHelper::UpdateFileDescriptor(klvobj::FileDescriptor *file_descriptor_in) {
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  klvobj::CDCIEssenceDescriptor *cdci_desc_in = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(file_descriptor_in);
  KIV_CHECK(cdci_desc_in);

// Builds the have, get and set names from the item name. The video line map is handled apart
// because its getter returns a struct, and the colour siting because it is set through the helper.
#define KIV_COPY_ITEM(item)                                         \
  if (cdci_desc_in->have##item() && !cdci_descriptor->have##item()) \
    cdci_descriptor->set##item(cdci_desc_in->get##item());
  KIV_COPY_ITEM(SignalStandard)
  KIV_COPY_ITEM(FrameLayout)
  KIV_COPY_ITEM(AspectRatio)
  KIV_COPY_ITEM(ActiveFormatDescriptor)
  if (cdci_desc_in->haveVideoLineMap() && !cdci_descriptor->haveVideoLineMap())
    cdci_descriptor->setVideoLineMap(cdci_desc_in->getVideoLineMapStruct());
  KIV_COPY_ITEM(FieldDominance)
  KIV_COPY_ITEM(CaptureGamma)
  KIV_COPY_ITEM(CodingEquations)
  KIV_COPY_ITEM(ColorPrimaries)
  if (cdci_desc_in->haveColorSiting() && !cdci_descriptor->haveColorSiting())
    SetColorSitingMod(cdci_desc_in->getColorSiting());
  KIV_COPY_ITEM(BlackRefLevel)
  KIV_COPY_ITEM(WhiteReflevel)
  KIV_COPY_ITEM(ColorRange)
#undef KIV_COPY_ITEM
}

void AVCMXFDescriptorHelper::UpdateFileDescriptor(AVCEssenceParser *essence_parser) {
  // Runs before the stream's values are written, so what the base writes on each update cannot
  // replace them within this call.
  UpdateFileDescriptor();
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  const AVCCodedPictureEssenceParser *parser = essence_parser->GetCodedPictureParser();
  bool xdf = HaveFlavour(MXFDESC_ARD_ZDF_XDF_PROFILE_FLAVOUR);

  cdci_descriptor->setStoredWidth(parser->GetStoredWidth());
  cdci_descriptor->setStoredHeight(parser->GetStoredHeight());
  cdci_descriptor->setDisplayWidth(parser->GetDisplayWidth());
  cdci_descriptor->setDisplayHeight(parser->GetDisplayHeight());
  cdci_descriptor->setDisplayXOffset((int32_t)parser->GetDisplayXOffset());
  cdci_descriptor->setDisplayYOffset((int32_t)parser->GetDisplayYOffset());
  // With a stored height of 1088 and a display height of 1080, the sampled height is 1080 under
  // XDF and 1088 otherwise.
  cdci_descriptor->setSampledWidth(xdf ? parser->GetDisplayWidth() : parser->GetStoredWidth());
  cdci_descriptor->setSampledHeight(xdf ? parser->GetDisplayHeight() : parser->GetStoredHeight());
  cdci_descriptor->setSampledXOffset(0);
  cdci_descriptor->setSampledYOffset(0);
  cdci_descriptor->setImageStartOffset(0);
  cdci_descriptor->setPaddingBits(0);

  // XDF overwrites signal standard, line map and levels without testing for earlier values. Since
  // the signal standard is then present, the PAL and NTSC rule further down does not apply.
  if (xdf) {
    cdci_descriptor->setImageEndOffset(0);
    cdci_descriptor->setImageAlignmentOffset(0);
    cdci_descriptor->setReversedByteOrder(false);
    uint32_t display_width = parser->GetDisplayWidth();
    // A width of 1280 gives 5, 1920 gives 4 and 3840 gives 0. The line map has only two cases, so
    // 3840 shares 42 with 1920.
    cdci_descriptor->setSignalStandard(display_width <= 1280 ? 5 : (display_width <= 1920 ? 4 : 0));
    if (display_width <= 1280)
      cdci_descriptor->setVideoLineMap(26, 0);
    else
      cdci_descriptor->setVideoLineMap(42, 0);
    // Depth 10 selects the 10-bit levels and any other depth the 8-bit ones. The 8-bit colour
    // range counts the chroma codes 16 to 240, so 240 - 16 + 1 = 225.
    if (parser->GetBitDepthLuma() == 10) {
      cdci_descriptor->setBlackRefLevel(64);
      cdci_descriptor->setWhiteReflevel(940);
      cdci_descriptor->setColorRange(897);
    } else {
      cdci_descriptor->setBlackRefLevel(16);
      cdci_descriptor->setWhiteReflevel(235);
      cdci_descriptor->setColorRange(225);
    }
  }

  cdci_descriptor->setComponentDepth(parser->GetBitDepthLuma());

  // H.264 codes 3, 2 and 1 stand for 4:4:4, 4:2:2 and 4:2:0. Monochrome, code 0, takes the default
  // and leaves subsampling and siting as they were.
  switch (parser->GetChromaFormatIdc()) {
    case 3:
      cdci_descriptor->setHorizontalSubsampling(1);
      cdci_descriptor->setVerticalSubsampling(1);
      if (!cdci_descriptor->haveColorSiting()) SetColorSitingMod(0);
      break;
    case 2:
      cdci_descriptor->setHorizontalSubsampling(2);
      cdci_descriptor->setVerticalSubsampling(1);
      // Under XDF the siting is forced to 0 even when one was set or copied earlier; the other two
      // formats keep an existing value.
      if (!cdci_descriptor->haveColorSiting() || xdf) SetColorSitingMod(0);
      break;
    case 1:
      cdci_descriptor->setHorizontalSubsampling(2);
      cdci_descriptor->setVerticalSubsampling(2);
      if (!cdci_descriptor->haveColorSiting()) {
        // chroma_sample_loc_type_top_field 0 to 3; 4 and 5 have no siting code
        static const uint8_t COLOR_SITING[] = {6, 3, 0, 1};
        // Location 0 gives siting 6 and location 2 gives 0. Locations 4 and 5 fail the bounds
        // test, so the item stays absent.
        uint8_t location = parser->GetChromaLocTop();
        if (location < KIV_ARRAY_SIZE(COLOR_SITING)) SetColorSitingMod(COLOR_SITING[location]);
      }
      break;
    default:
      break;
  }

  // PAL and NTSC
  if (!cdci_descriptor->haveSignalStandard() && (parser->GetVideoFormat() == 1 || parser->GetVideoFormat() == 2))
    cdci_descriptor->setSignalStandard(1);

  // An item set earlier or copied from a source descriptor wins over the stream, and an unknown
  // code leaves it absent.
  if (!cdci_descriptor->haveColorPrimaries()) MapColorPrimaries(parser->GetColourPrimaries(), this);
  if (!cdci_descriptor->haveCaptureGamma()) MapTransferCharacteristic(parser->GetTransferCharacteristics(), this);
  if (!cdci_descriptor->haveCodingEquations()) MapMatrixCoefficients(parser->GetMatrixCoefficients(), this);

  // The picture base writes an AspectRatio on every update, so the item is always there: the
  // sample aspect ratio gives it unless someone set one.
  mxfRational sar = parser->GetSampleAspectRatio();
  // Zero in the sample aspect ratio or display height would give no usable ratio, so the value
  // from the base then stays.
  if (!HaveAspectRatio() && sar.numerator > 0 && sar.denominator > 0 && parser->GetDisplayHeight() > 0) {
    // The products are taken in 64 bits because they may not fit in 32. For 1440x1080 with sample
    // ratio 4:3 they are 5760 and 3240; their divisor 360 reduces them to 16:9.
    int64_t numerator = (int64_t)parser->GetDisplayWidth() * sar.numerator;
    int64_t denominator = (int64_t)parser->GetDisplayHeight() * sar.denominator;
    int64_t divisor = std::gcd(numerator, denominator);
    numerator /= divisor;
    denominator /= divisor;
    // A ratio that is still too large after reduction is dropped, because the casts to 32 bits
    // would change its value.
    if (numerator <= INT32_MAX && denominator <= INT32_MAX) {
      SetAspectRatio(mxfRational{(int32_t)numerator, (int32_t)denominator});
      // The base's update has already run in this call, so the new ratio is written to the
      // descriptor directly as well.
      cdci_descriptor->setAspectRatio(GetAspectRatio());
    }
  }

  // Met after CreateFileDescriptor, but after Initialize only when the file had an AVC
  // sub-descriptor.
  KIV_ASSERT(mAVCSubDescriptor);
  // Profile, constraint flags and level come from the parsed headers, not from the essence type
  // chosen by the caller.
  mAVCSubDescriptor->setAVCProfile(parser->GetProfile());
  mAVCSubDescriptor->setAVCProfileConstraint(parser->GetProfileConstraint());
  mAVCSubDescriptor->setAVCLevel(parser->GetLevel());
  if (xdf) {
    mAVCSubDescriptor->setAVCConstantBPictureFlag(false);
    mAVCSubDescriptor->setAVCSequenceParameterSetFlag(0x30);
    mAVCSubDescriptor->setAVCPictureParameterSetFlag(0x30);
  }
}

mxfUL AVCMXFDescriptorHelper::ChooseEssenceContainerUL() const {
  return mFrameWrapped ? AVC_FRAME_WRAPPED_EC_LABEL : AVC_CLIP_WRAPPED_EC_LABEL;
}

}  // namespace kiv
