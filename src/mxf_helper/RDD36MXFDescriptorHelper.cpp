/*
 * Recognises, builds and completes CDCI descriptors for RDD 36 essence from three constant tables:
 * profile to coding label, picture format to default properties, and stream colour code to colour
 * label. CreateFileDescriptor writes the caller's settings, an optional pass copies items from an
 * input descriptor, and a pass over a parsed frame supplies geometry, levels and colour. Geometry
 * is overwritten from the stream, but levels, colour labels and guessed items only fill gaps. The
 * passes therefore have to run in that order for explicit settings to win over the input's, the
 * stream's and the guesses.
 */
#include "src/mxf_helper/RDD36MXFDescriptorHelper.h"

#include <numeric>

#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "src/essence_parser/RDD36EssenceParser.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// The eighth byte is the registry version, which the label comparisons in this file ignore, though
// it is written to the descriptor as it stands here. Byte 13 selects the group (1 transfer, 2
// coding equations, 3 primaries) and byte 14 the entry within it.
#define KIV_COLOUR_LABEL(regver, kind, number) \
  { 0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, regver, 0x04, 0x01, 0x01, 0x01, kind, number, 0x00, 0x00 }
// Marks an empty slot in a format row: label_fits skips it, so it cannot match a label that is
// set. GuessProperties also uses it as the value of a label the descriptor lacks.
const mxfUL NONE = {};
const mxfUL PRIMARIES_SMPTE170M = KIV_COLOUR_LABEL(0x06, 0x03, 0x01);
const mxfUL PRIMARIES_BT470 = KIV_COLOUR_LABEL(0x06, 0x03, 0x02);
const mxfUL PRIMARIES_BT709 = KIV_COLOUR_LABEL(0x06, 0x03, 0x03);
const mxfUL PRIMARIES_BT2020 = KIV_COLOUR_LABEL(0x0d, 0x03, 0x04);
const mxfUL PRIMARIES_ST428 = KIV_COLOUR_LABEL(0x0d, 0x03, 0x05);
const mxfUL TRANSFER_BT470 = KIV_COLOUR_LABEL(0x01, 0x01, 0x01);
const mxfUL TRANSFER_BT709 = KIV_COLOUR_LABEL(0x01, 0x01, 0x02);
const mxfUL TRANSFER_SMPTE240M = KIV_COLOUR_LABEL(0x01, 0x01, 0x03);
const mxfUL TRANSFER_BT1361 = KIV_COLOUR_LABEL(0x06, 0x01, 0x05);
const mxfUL TRANSFER_LINEAR = KIV_COLOUR_LABEL(0x06, 0x01, 0x06);
const mxfUL TRANSFER_ST428 = KIV_COLOUR_LABEL(0x08, 0x01, 0x07);
const mxfUL TRANSFER_IEC61966 = KIV_COLOUR_LABEL(0x0d, 0x01, 0x08);
const mxfUL TRANSFER_BT2020 = KIV_COLOUR_LABEL(0x0e, 0x01, 0x09);
const mxfUL TRANSFER_ST2084 = KIV_COLOUR_LABEL(0x0d, 0x01, 0x0a);
const mxfUL TRANSFER_HLG = KIV_COLOUR_LABEL(0x0d, 0x01, 0x0b);
const mxfUL CODING_BT601 = KIV_COLOUR_LABEL(0x01, 0x02, 0x01);
const mxfUL CODING_BT709 = KIV_COLOUR_LABEL(0x01, 0x02, 0x02);
const mxfUL CODING_SMPTE240M = KIV_COLOUR_LABEL(0x06, 0x02, 0x03);
const mxfUL CODING_YCGCO = KIV_COLOUR_LABEL(0x0d, 0x02, 0x04);
const mxfUL CODING_GBR = KIV_COLOUR_LABEL(0x0d, 0x02, 0x05);
const mxfUL CODING_BT2020 = KIV_COLOUR_LABEL(0x0d, 0x02, 0x06);
#undef KIV_COLOUR_LABEL

// Ties an essence type to the coding label written for it and to the chroma sampling its stream
// must have. The label is held by address, so it has to refer to an object that lives as long as
// the table.
struct Profile {
  EssenceType essence_type;
  const mxfUL *pc_label;
  bool sampling_4444;
};

// The trailing comma belongs to the macro, so rows in the included file need no separators. That
// file is included once per table, with that table's row macro defined just before.
#define KIV_RDD36_PROFILE(type, label, sampling_4444) {type, &label, sampling_4444},
const Profile SUPPORTED_ESSENCE[] = {
#include "src/mxf_helper/rdd36_descriptor_rows.def"
};

// Adding or dropping a profile row stops the build until this count is changed too.
static_assert(KIV_ARRAY_SIZE(SUPPORTED_ESSENCE) == 6, "RDD 36 profiles");

// One row of defaults for GuessProperties. Size, scan type and the three label lists are the
// conditions; the signal standard and line map are the results. The height is that of the whole
// frame, also for interlaced rows.
struct PictureFormat {
  uint32_t width;
  uint32_t height;
  bool progressive;
  const mxfUL *color_primaries[4];
  const mxfUL *transfer_characteristics[4];
  const mxfUL *coding_equations[3];
  uint8_t signal_standard;
  mxfVideoLineMap video_line_map;
};

#define KIV_RDD36_FORMAT(width, height, progressive, cp1, cp2, cp3, cp4, tc1, tc2, tc3, tc4, ce1, ce2, ce3, \
                         signal_standard, line1, line2)                                                     \
  {                                                                                                         \
      width,                                                                                                \
      height,                                                                                               \
      progressive,                                                                                          \
      {&cp1, &cp2, &cp3, &cp4},                                                                             \
      {&tc1, &tc2, &tc3, &tc4},                                                                             \
      {&ce1, &ce2, &ce3},                                                                                   \
      signal_standard,                                                                                      \
      {line1, line2}},
const PictureFormat DEFAULT_PARAM_MATCHES[] = {
#include "src/mxf_helper/rdd36_descriptor_rows.def"
};

static_assert(KIV_ARRAY_SIZE(DEFAULT_PARAM_MATCHES) == 6, "RDD 36 picture formats");

enum ColourKind { ColorPrimaries, Transfer, Coding };

// The kind is part of the key because the same number can occur in the primaries, transfer and
// matrix fields of the stream with a different meaning in each.
struct ColourCode {
  ColourKind kind;
  uint8_t code;
  const mxfUL *label;
};

#define KIV_RDD36_COLOUR_CODE(kind, code, label) {kind, code, &label},
const ColourCode COLOUR_CODES[] = {
#include "src/mxf_helper/rdd36_descriptor_rows.def"
};

const Profile *find_profile(EssenceType essence_type) {
  for (const Profile &profile : SUPPORTED_ESSENCE) {
    if (profile.essence_type == essence_type) return &profile;
  }
  return nullptr;
}

// Null means the code has no row, and the caller then leaves the item unset instead of writing a
// wrong label.
const mxfUL *map_colour_code(ColourKind kind, uint8_t code) {
  for (const ColourCode &colour_code : COLOUR_CODES) {
    if (colour_code.kind == kind && colour_code.code == code) return colour_code.label;
  }
  return nullptr;
}

// An unset label fits any format; a set one must be one of the format's.
template <size_t N>
bool label_fits(bool have_label, const mxfUL &label, const mxfUL *const (&labels)[N]) {
  if (!have_label) return true;
  for (const mxfUL *format_label : labels) {
    // The registry version is ignored, so a label from a file that carries another version byte
    // still matches. Empty slots are passed over before the comparison.
    if (*format_label != NONE && mxf_equals_ul_mod_regver(&label, format_label)) return true;
  }
  return false;
}

// An unset label counts as BT.709, so only a label that is set and differs rules out an HD signal
// standard.
bool is_bt709(bool have_label, const mxfUL &label, const mxfUL &bt709_label) {
  return !have_label || mxf_equals_ul_mod_regver(&label, &bt709_label);
}

}  // namespace

// The container label is tested first, against the descriptor's own and the alternative label, and
// then the coding label picks the profile. A descriptor that is not CDCI or has no coding label
// gives Unknown, since the container label alone does not tell the profiles apart.
EssenceType RDD36MXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  mxfUL ec_label = get_essence_container_label(file_descriptor);
  if (!CompareECULs(ec_label, alternative_ec_label, g_RDD36FrameWrapped_esscont_label)) return Unknown;

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(file_descriptor);
  if (!cdci_descriptor || !cdci_descriptor->havePictureEssenceCoding()) return Unknown;
  mxfUL pc_label = cdci_descriptor->getPictureEssenceCoding();
  for (const Profile &profile : SUPPORTED_ESSENCE) {
    if (mxf_equals_ul_mod_regver(&pc_label, profile.pc_label)) return profile.essence_type;
  }
  return Unknown;
}

bool RDD36MXFDescriptorHelper::IsSupported(EssenceType essence_type) { return find_profile(essence_type) != nullptr; }

RDD36MXFDescriptorHelper::RDD36MXFDescriptorHelper()
    : mGuessProps(true), mIsOpaque{false, false}, mComponentDepth{10, false} {
  mEssenceType = RDD36_422;
}

RDD36MXFDescriptorHelper::~RDD36MXFDescriptorHelper() {}

void RDD36MXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                          mxfUL alternative_ec_label) {
  // The result is used as a truth value, which requires Unknown to be the zero enumerator.
  KIV_ASSERT(IsSupported(file_descriptor, alternative_ec_label));

  PictureMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(file_descriptor);
  KIV_ASSERT(cdci_descriptor);
  // Set after the base class has run, so the profile found from the coding label is the one that
  // remains.
  mEssenceType = IsSupported(file_descriptor, alternative_ec_label);
  // Values the caller set before Initialize are kept. An alpha depth on the descriptor shows that
  // the picture is not opaque; its absence leaves the property unset.
  if (!mIsOpaque.is_set && cdci_descriptor->haveAlphaSampleDepth()) mIsOpaque.Set(false);
  if (!mComponentDepth.is_set && cdci_descriptor->haveComponentDepth())
    mComponentDepth.Set(cdci_descriptor->getComponentDepth());
}

// Must come before the descriptor exists, because the coding label is written from the type when
// the descriptor is created. A type without a table row fails the check, which keeps the later
// find_profile lookups from returning null.
void RDD36MXFDescriptorHelper::SetEssenceType(EssenceType essence_type) {
  KIV_ASSERT(!mFileDescriptor);
  size_t i;
  for (i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    if (SUPPORTED_ESSENCE[i].essence_type == essence_type) break;
  }
  KIV_CHECK(i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE));
  PictureMXFDescriptorHelper::SetEssenceType(essence_type);
}

klvobj::FileDescriptor *RDD36MXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  // The member has to be assigned before the update, which works on mFileDescriptor and not on an
  // argument.
  mFileDescriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void RDD36MXFDescriptorHelper::UpdateFileDescriptor() {
  PictureMXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  // The dereference relies on mEssenceType having a row in SUPPORTED_ESSENCE. The label is written
  // from the table, so it carries the table's registry version.
  cdci_descriptor->setPictureEssenceCoding(*find_profile(mEssenceType)->pc_label);
  // An unset depth is not written here. That leaves room for the input descriptor's depth, and the
  // default of 10 is applied only in the parser pass.
  if (mComponentDepth.is_set) cdci_descriptor->setComponentDepth(mComponentDepth.value);
}

// Needs a descriptor made earlier and a CDCI input. Each item is copied only if the input has it
// and this descriptor does not, so a repeated call does not replace what the first one copied.
void RDD36MXFDescriptorHelper::UpdateFileDescriptor(klvobj::FileDescriptor *file_desc_in) {
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  klvobj::CDCIEssenceDescriptor *cdci_desc_in = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(file_desc_in);
  KIV_CHECK(cdci_desc_in);

  if (!mIsOpaque.is_set) mIsOpaque.Set(!cdci_descriptor->haveAlphaSampleDepth());

  if (cdci_desc_in->haveSignalStandard() && !cdci_descriptor->haveSignalStandard())
    cdci_descriptor->setSignalStandard(cdci_desc_in->getSignalStandard());
  // this descriptor always has an aspect ratio: the input's is taken where the caller set none
  if (cdci_desc_in->haveAspectRatio() && !HaveAspectRatio()) {
    // Both the property and the descriptor are set, because the parser pass ends by writing
    // GetAspectRatio() over the descriptor's value.
    SetAspectRatio(cdci_desc_in->getAspectRatio());
    cdci_descriptor->setAspectRatio(cdci_desc_in->getAspectRatio());
  }
  if (cdci_desc_in->haveActiveFormatDescriptor() && !cdci_descriptor->haveActiveFormatDescriptor())
    cdci_descriptor->setActiveFormatDescriptor(cdci_desc_in->getActiveFormatDescriptor());
  if (cdci_desc_in->haveVideoLineMap() && !cdci_descriptor->haveVideoLineMap())
    cdci_descriptor->setVideoLineMap(cdci_desc_in->getVideoLineMap());
  if (cdci_desc_in->haveColorSiting() && !cdci_descriptor->haveColorSiting())
    SetColorSitingMod(cdci_desc_in->getColorSiting());
// The item name is pasted into the have, get and set accessors, so it must be spelled exactly as
// they are, including WhiteReflevel.
#define KIV_COPY_ITEM(item)                                         \
  if (cdci_desc_in->have##item() && !cdci_descriptor->have##item()) \
    cdci_descriptor->set##item(cdci_desc_in->get##item());
  // Copied before the parser pass derives levels from the depth. An input with depth 12 and no
  // levels thus leads to 256, 3760 and 3585 there, not to the values for 10 bits.
  KIV_COPY_ITEM(ComponentDepth)
  KIV_COPY_ITEM(BlackRefLevel)
  KIV_COPY_ITEM(WhiteReflevel)
  KIV_COPY_ITEM(ColorRange)
  KIV_COPY_ITEM(MasteringDisplayPrimaries)
  KIV_COPY_ITEM(MasteringDisplayWhitePointChromaticity)
  KIV_COPY_ITEM(MasteringDisplayMaximumLuminance)
  KIV_COPY_ITEM(MasteringDisplayMinimumLuminance)
  KIV_COPY_ITEM(ActiveWidth)
  KIV_COPY_ITEM(ActiveHeight)
  KIV_COPY_ITEM(ActiveXOffset)
  KIV_COPY_ITEM(ActiveYOffset)
  KIV_COPY_ITEM(AlternativeCenterCuts)
#undef KIV_COPY_ITEM
}

mxfUL RDD36MXFDescriptorHelper::ChooseEssenceContainerUL() const { return g_RDD36FrameWrapped_esscont_label; }

// Geometry, layout and subsampling are overwritten from the stream, while depth, levels, colour
// labels, signal standard and line map are filled only where absent. The steps build on each
// other: the layout decides the heights, the depth decides the levels, and the colour labels
// narrow the guess.
void RDD36MXFDescriptorHelper::UpdateFileDescriptor(RDD36EssenceParser *essence_parser) {
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);

  bool sampling_444 = essence_parser->GetChromaFormat() == 3;
  // Tested before anything is written, so a mismatch throws with the descriptor unchanged.
  if (sampling_444 != find_profile(mEssenceType)->sampling_4444)
    KIV_THROW("RDD-36 chroma format does not match picture coding label");

  uint8_t frame_layout;
  if (essence_parser->GetInterlaceMode() == 0)
    frame_layout = 0;
  else if (cdci_descriptor->haveFrameLayout() && cdci_descriptor->getFrameLayout() == 4)
    frame_layout = 4;
  else
    frame_layout = 1;
  cdci_descriptor->setFrameLayout(frame_layout);

  uint32_t width = essence_parser->GetHorizontalSize();
  uint32_t height = essence_parser->GetVerticalSize();
  // Layout 1 describes one field: an interlaced 1080 line frame gets 540 here, while layouts 0 and
  // 4 keep 1080.
  uint32_t display_height = frame_layout == 1 ? height / 2 : height;
  cdci_descriptor->setDisplayWidth(width);
  cdci_descriptor->setDisplayHeight(display_height);
  if (frame_layout == 1) {
    // Interlace mode 1 gives dominance 1 and offset 0; any other non-zero mode gives dominance 2
    // and offset -1.
    bool top_field_first = essence_parser->GetInterlaceMode() == 1;
    cdci_descriptor->setFieldDominance(top_field_first ? 1 : 2);
    cdci_descriptor->setDisplayF2Offset(top_field_first ? 0 : -1);
  } else if (HaveFlavour(MXFDESC_IMF_FLAVOUR)) {
    cdci_descriptor->setDisplayF2Offset(0);
  }
  cdci_descriptor->setStoredWidth(width);
  cdci_descriptor->setStoredHeight(display_height);
  cdci_descriptor->setDisplayXOffset(0);
  cdci_descriptor->setDisplayYOffset(0);
  // Both samplings keep full vertical chroma resolution; only the horizontal value differs.
  cdci_descriptor->setHorizontalSubsampling(sampling_444 ? 1 : 2);
  cdci_descriptor->setVerticalSubsampling(1);

  // Alpha is described only for 4:4:4 pictures not declared opaque. Any other alpha type leaves
  // the item as it was, and an earlier depth is not removed.
  if (sampling_444 && !(mIsOpaque.is_set && mIsOpaque.value)) {
    if (essence_parser->GetAlphaChannelType() == 1)
      cdci_descriptor->setAlphaSampleDepth(8);
    else if (essence_parser->GetAlphaChannelType() == 2)
      cdci_descriptor->setAlphaSampleDepth(16);
  }

  // The value is used even if the caller never set it, since the constructor stores 10 there with
  // the set flag off.
  if (!cdci_descriptor->haveComponentDepth()) cdci_descriptor->setComponentDepth(mComponentDepth.value);
  uint32_t depth = cdci_descriptor->getComponentDepth();
  // The three levels are derived together or not at all, so derived values are not mixed with
  // given ones. Depth 10 gives 16 << 2 = 64, 235 << 2 = 940 and (224 << 2) + 1 = 897. The range
  // test keeps the shift between 0 and 24, where the results still fit in 32 bits.
  if (depth >= 8 && depth <= 32 && !cdci_descriptor->haveBlackRefLevel() && !cdci_descriptor->haveWhiteReflevel() &&
      !cdci_descriptor->haveColorRange()) {
    cdci_descriptor->setBlackRefLevel(16u << (depth - 8));
    cdci_descriptor->setWhiteReflevel(235u << (depth - 8));
    cdci_descriptor->setColorRange((224u << (depth - 8)) + 1);
  }

  const mxfUL *label;
  // A label already present, whether from the caller or an earlier pass, wins over the stream's
  // code.
  if (!cdci_descriptor->haveColorPrimaries() &&
      (label = map_colour_code(ColorPrimaries, essence_parser->GetColorPrimaries()))) {
    cdci_descriptor->setColorPrimaries(*label);
  }
  if (!cdci_descriptor->haveCaptureGamma() &&
      (label = map_colour_code(Transfer, essence_parser->GetTransferCharacteristic()))) {
    cdci_descriptor->setCaptureGamma(*label);
  }
  if (!cdci_descriptor->haveCodingEquations() &&
      (label = map_colour_code(Coding, essence_parser->GetMatrixCoefficients()))) {
    SetCodingEquationsMod(*label);
  }

  // derived values are set as properties, so that a later update writes them again
  if (!HaveAspectRatio()) {
    if (essence_parser->GetAspectRatioInformation() == 2)
      SetAspectRatio(ASPECT_RATIO_4_3);
    else if (essence_parser->GetAspectRatioInformation() == 3)
      SetAspectRatio(ASPECT_RATIO_16_9);
  }

  // Has to follow the colour labels, which restrict the matching rows, and precede the fallbacks
  // below, which would fill the very items the guess looks for. The full frame height is passed,
  // not the field height.
  if (mGuessProps) GuessProperties(cdci_descriptor, width, height, frame_layout == 0);

  if (!cdci_descriptor->haveSignalStandard()) cdci_descriptor->setSignalStandard(0);
  // Last resort, which takes pixels as square: 2048 x 1080 has a divisor of 8 and gives 256:135.
  // Zero sizes are excluded because the divisor could be 0.
  if (!HaveAspectRatio() && width > 0 && height > 0) {
    uint32_t gcd = std::gcd(width, height);
    SetAspectRatio({(int32_t)(width / gcd), (int32_t)(height / gcd)});
  }
  if (!cdci_descriptor->haveVideoLineMap()) {
    if (frame_layout == 0)
      cdci_descriptor->setVideoLineMap(1, 0);
    else
      cdci_descriptor->setVideoLineMap(1, (int32_t)(height / 2 + 1));
  }
  cdci_descriptor->setAspectRatio(GetAspectRatio());
}

// The first row that fits size, scan type and all labels present supplies the missing items, and
// the search stops there, so row order matters where rows overlap. If none fits, nothing is
// changed and the caller's fallbacks apply.
void RDD36MXFDescriptorHelper::GuessProperties(klvobj::CDCIEssenceDescriptor *cdci_descriptor, uint32_t width,
                                               uint32_t height, bool progressive) {
  bool have_primaries = cdci_descriptor->haveColorPrimaries();
  bool have_transfer = cdci_descriptor->haveCaptureGamma();
  bool have_coding = cdci_descriptor->haveCodingEquations();
  mxfUL primaries = have_primaries ? cdci_descriptor->getColorPrimaries() : NONE;
  mxfUL transfer = have_transfer ? cdci_descriptor->getCaptureGamma() : NONE;
  mxfUL coding = have_coding ? cdci_descriptor->getCodingEquations() : NONE;

  for (const PictureFormat &format : DEFAULT_PARAM_MATCHES) {
    if (format.width != width || format.height != height || format.progressive != progressive ||
        !label_fits(have_primaries, primaries, format.color_primaries) ||
        !label_fits(have_transfer, transfer, format.transfer_characteristics) ||
        !label_fits(have_coding, coding, format.coding_equations)) {
      continue;
    }

    if (!cdci_descriptor->haveSignalStandard()) {
      uint8_t signal_standard = format.signal_standard;
      // the HD signal standards are BT.709 colour
      if ((signal_standard == 4 || signal_standard == 5) &&
          !(is_bt709(have_primaries, primaries, PRIMARIES_BT709) && is_bt709(have_transfer, transfer, TRANSFER_BT709) &&
            is_bt709(have_coding, coding, CODING_BT709))) {
        signal_standard = 0;
      }
      cdci_descriptor->setSignalStandard(signal_standard);
    }
    // A matched format becomes 16:9 whatever its pixel ratio, because this runs before the
    // caller's divisor fallback.
    if (!HaveAspectRatio()) SetAspectRatio(ASPECT_RATIO_16_9);
    if (!cdci_descriptor->haveVideoLineMap()) cdci_descriptor->setVideoLineMap(format.video_line_map);
    if (!cdci_descriptor->haveColorSiting()) SetColorSitingMod(0);
    break;
  }
}

}  // namespace kiv
