/*
 * Holds the DV variants in a table and carries a row's properties into a CDCI descriptor, or finds
 * the row that an existing descriptor belongs to. For writing, UpdateEssenceIndex picks the row
 * from the helper's type, rate and wrapping, and UpdateFileDescriptor copies its labels, geometry
 * and colour properties; for reading, Initialize finds the row and takes type, wrapping and
 * resolution id from it. Both paths leave their result in mEssenceIndex, which the size and label
 * getters use without a search. The component depth is not in the table but held by the helper,
 * and has to be set before the descriptor is made.
 */
#include "src/mxf_helper/DVMXFDescriptorHelper.h"

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// One DV variant. Apart from the stored width, which has a second value for the Avid flavour, a
// row's properties hold for either flavour.
struct SupportedEssence {
  mxfUL pc_label;
  mxfUL ec_label;
  EssenceType essence_type;
  mxfRational sample_rate;
  bool frame_wrapped;
  int32_t avid_resolution_id;
  uint32_t sample_size;
  // The two factors together give the chroma format: 2 and 1 mean 4:2:2, 4 and 1 mean 4:1:1, 2 and
  // 2 mean 4:2:0.
  uint32_t horiz_subsampling;
  uint32_t vert_subsampling;
  uint32_t stored_width;
  uint32_t stored_height;
  uint32_t avid_stored_width;
  mxfVideoLineMap video_line_map;
  uint8_t color_siting;
  uint8_t frame_layout;
  uint8_t signal_standard;
  mxfUL coding_equations;
};

// A row names its coding equations as BT601 or BT709, which the row macro pastes onto this prefix.
// Any other name needs a definition here, or the row does not compile.
#define KIV_DV_CODING_EQ_BT601 ITU601_CODING_EQ
#define KIV_DV_CODING_EQ_BT709 ITU709_CODING_EQ
// The numbers in pc13 to ec15 are byte positions counted from 0, so pc15 and ec15 are the last of
// the 16 bytes of their labels.
#define KIV_DV_ESSENCE(type, rate_num, rate_den, frame_wrapped, pc13, pc14, pc15, ec14, ec15, resolution_id,    \
                       sample_size, h_sub, v_sub, stored_width, stored_height, avid_stored_width, line1, line2, \
                       color_siting, frame_layout, signal_standard, coding_eq)                                  \
  {{0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x04, 0x01, 0x02, 0x02, 0x02, pc13, pc14, pc15},            \
   {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x02, ec14, ec15},            \
   type,                                                                                                        \
   {rate_num, rate_den},                                                                                        \
   frame_wrapped,                                                                                               \
   resolution_id,                                                                                               \
   sample_size,                                                                                                 \
   h_sub,                                                                                                       \
   v_sub,                                                                                                       \
   stored_width,                                                                                                \
   stored_height,                                                                                               \
   avid_stored_width,                                                                                           \
   {line1, line2},                                                                                              \
   color_siting,                                                                                                \
   frame_layout,                                                                                                \
   signal_standard,                                                                                             \
   KIV_DV_CODING_EQ_##coding_eq},
const SupportedEssence SUPPORTED_ESSENCE[] = {
#include "src/mxf_helper/dv_descriptor_rows.def"
};
#undef KIV_DV_CODING_EQ_BT601
#undef KIV_DV_CODING_EQ_BT709

// The count has to change together with the .def; a lost or extra row stops the build.
static_assert(KIV_ARRAY_SIZE(SUPPORTED_ESSENCE) == 26, "DV support table rows");

const size_t NO_ESSENCE_INDEX = (size_t)(-1);

}  // namespace

EssenceType DVMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  size_t essence_index = find_coded_row(SUPPORTED_ESSENCE, file_descriptor, alternative_ec_label);
  // The test comes first because NO_ESSENCE_INDEX is no valid subscript.
  return essence_index == NO_ESSENCE_INDEX ? Unknown : SUPPORTED_ESSENCE[essence_index].essence_type;
}

bool DVMXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  // Relies on the order of EssenceType: the DV types must lie together between these two. A DV
  // type declared outside the range would be refused, and a foreign type declared inside it
  // accepted.
  return essence_type >= IEC_DV_25 && essence_type <= DV_100_720p;
}

// Row 0 is only a start value until a search has run. The essence type is assigned in the body
// because a base class member cannot stand in this initialiser list.
DVMXFDescriptorHelper::DVMXFDescriptorHelper() : mEssenceIndex(0), mComponentDepth(8) { mEssenceType = IEC_DV_25; }

DVMXFDescriptorHelper::~DVMXFDescriptorHelper() {}

void DVMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                       mxfUL alternative_ec_label) {
  // Stops a descriptor that matches no row, for which the index below would lie outside the table.
  KIV_ASSERT(IsSupported(file_descriptor, alternative_ec_label));

  RowChoiceMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  mEssenceIndex = find_coded_row(SUPPORTED_ESSENCE, file_descriptor, alternative_ec_label);
  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];
  // Type and wrapping come from the row, so that these members agree with the index the getters
  // use.
  mEssenceType = row.essence_type;
  mFrameWrapped = row.frame_wrapped;
  mAvidResolutionId = row.avid_resolution_id;
}

void DVMXFDescriptorHelper::SetComponentDepth(uint32_t depth) {
  KIV_ASSERT(!mFileDescriptor);
  // The type is tested at the time of the call, so it has to be set first: a depth of 10 is
  // refused while the type is still the initial IEC_DV_25, and accepted once it is DV_100_720p. A
  // depth of 8 passes for any type.
  KIV_CHECK(depth == 8 || (depth == 10 && (mEssenceType == DV_100_720p || mEssenceType == DV_100_1080i)));
  mComponentDepth = depth;
}

klvobj::FileDescriptor *DVMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  // Searches again because type, rate or wrapping may have changed since the last search.
  UpdateEssenceIndex();
  mFileDescriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
  // Works through mFileDescriptor, so the assignment has to come first. From that assignment on,
  // SetComponentDepth fails its assertion.
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void DVMXFDescriptorHelper::UpdateFileDescriptor() {
  // The base class goes first, so that for a property set by both the value given below stands.
  RowChoiceMXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];
  bool avid = HaveFlavour(MXFDESC_AVID_FLAVOUR);

  SetColorSitingMod(row.color_siting);
  cdci_descriptor->setFrameLayout(row.frame_layout);
  cdci_descriptor->setImageAlignmentOffset(1);
  cdci_descriptor->setComponentDepth(mComponentDepth);
  cdci_descriptor->setBlackRefLevel(16);
  cdci_descriptor->setWhiteReflevel(235);
  cdci_descriptor->setColorRange(225);
  cdci_descriptor->setSignalStandard(row.signal_standard);
  SetCodingEquationsMod(row.coding_equations);
  cdci_descriptor->setVideoLineMap(row.video_line_map);
  // One width serves the stored, display and sampled rectangles, so they cannot differ. A row with
  // a stored width of 1920 and an Avid width of 1440 would write 1440 to all three under the Avid
  // flavour.
  uint32_t stored_width = avid ? row.avid_stored_width : row.stored_width;
  cdci_descriptor->setStoredWidth(stored_width);
  cdci_descriptor->setStoredHeight(row.stored_height);
  cdci_descriptor->setDisplayWidth(stored_width);
  cdci_descriptor->setDisplayHeight(row.stored_height);
  cdci_descriptor->setSampledWidth(stored_width);
  cdci_descriptor->setSampledHeight(row.stored_height);
  // The picture offsets are written here for the Avid flavour only; for other files this method
  // leaves them as they are.
  if (avid) {
    set_zero_picture_offsets(cdci_descriptor);
  }
  cdci_descriptor->setPictureEssenceCoding(row.pc_label);
  cdci_descriptor->setHorizontalSubsampling(row.horiz_subsampling);
  cdci_descriptor->setVerticalSubsampling(row.vert_subsampling);
}

// The size depends on the row alone, so before Initialize or UpdateEssenceIndex has run it is that
// of row 0, whatever type was set.
uint32_t DVMXFDescriptorHelper::GetSampleSize() const { return SUPPORTED_ESSENCE[mEssenceIndex].sample_size; }

mxfUL DVMXFDescriptorHelper::ChooseEssenceContainerUL() const { return SUPPORTED_ESSENCE[mEssenceIndex].ec_label; }

void DVMXFDescriptorHelper::UpdateEssenceIndex() {
  size_t i;
  for (i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    const SupportedEssence &row = SUPPORTED_ESSENCE[i];
    // The flavour plays no part in the choice. Of several rows with the same type, rate and
    // wrapping this search reaches only the first, so their order in the .def matters.
    if (row.essence_type == mEssenceType && row.sample_rate == mSampleRate && row.frame_wrapped == mFrameWrapped) break;
  }
  // A combination without a row, such as a type with a frame rate it is not listed for, leaves i
  // at the table size and fails here, before the index is stored.
  KIV_CHECK(i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE));
  mEssenceIndex = i;
  // Keeps the resolution id in step with the index, as Initialize does.
  mAvidResolutionId = SUPPORTED_ESSENCE[i].avid_resolution_id;
}

}  // namespace kiv
