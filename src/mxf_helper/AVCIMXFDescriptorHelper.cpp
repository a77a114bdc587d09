/*
 * Maps AVC-Intra essence to and from MXF picture descriptors through a table keyed by essence type
 * and sample rate. When reading, Initialize matches a descriptor's coding label and rate to a row;
 * when writing, the setters pick the row and CreateFileDescriptor builds the descriptor from it.
 * The row's index is kept in mEssenceIndex, through which the frame size, coding label and AVC
 * sub-descriptor values are read. Type and rate must be settled before the descriptor is created,
 * as the setters assert that none exists. The update that takes a parser then adds colour items
 * from a parsed frame.
 */
#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"
#include "src/essence_parser/AVCEssenceParser.h"
#include "src/mxf_helper/AVCMXFDescriptorHelper.h"
#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// The rate is part of the key: lookups compare it together with the coding label when reading and
// with the type when writing.
struct SupportedEssence {
  EssenceType essence_type;
  mxfRational sample_rate;
  mxfUL pc_label;
  uint32_t frame_size;
  int32_t avid_resolution_id;
};

// Holds the sub-descriptor values for the row at the same position in SUPPORTED_ESSENCE. It is
// reached by index, so its own type and rate are not compared.
struct AVCDescriptorInfo {
  EssenceType essence_type;
  mxfRational sample_rate;
  uint8_t coded_content_kind;
  uint32_t bit_rate;
  uint8_t profile;
  uint8_t profile_constraint;
  uint8_t level;
};

// The .def file is expanded twice, with KIV_AVCI_ESSENCE picking different columns each time, so
// both tables get the same rows in the same order. The macro gets a second body for the next
// table, so the .def file has to undefine it at its end.
const SupportedEssence SUPPORTED_ESSENCE[] = {
#define KIV_AVCI_ESSENCE(type, rate, version, byte15, byte16, frame_size, avid_id, kind, bit_rate, profile, level) \
  {type,                                                                                                           \
   rate,                                                                                                           \
   {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, version, 0x04, 0x01, 0x02, 0x02, 0x01, 0x32, byte15, byte16},        \
   frame_size,                                                                                                     \
   avid_id},
#include "src/essence_parser/avci_frame_sizes.def"
};

// every AVC-Intra profile is constrained to intra coding
const AVCDescriptorInfo AVC_DESCRIPTOR_INFO[] = {
#define KIV_AVCI_ESSENCE(type, rate, version, byte15, byte16, frame_size, avid_id, kind, bit_rate, profile, level) \
  {type, rate, kind, bit_rate, profile, 0x10, level},
#include "src/essence_parser/avci_frame_sizes.def"
};

// A row added to the .def file stops the build until this count is changed too.
static_assert(KIV_ARRAY_SIZE(SUPPORTED_ESSENCE) == 36, "one row per AVC-Intra type and rate");
// An index found in the first table is used in the second, so unequal lengths could read past the
// end or pair a type with another type's values.
static_assert(KIV_ARRAY_SIZE(AVC_DESCRIPTOR_INFO) == KIV_ARRAY_SIZE(SUPPORTED_ESSENCE), "parallel tables");

const size_t NO_ESSENCE_INDEX = (size_t)(-1);

// Gives NO_ESSENCE_INDEX when the container is not accepted, the coding label is absent, or no row
// has both the label and the rate. The rate is normalised first because it is compared for
// equality with the table's rates.
size_t get_essence_index(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  if (!is_avc_descriptor_container(file_descriptor, alternative_ec_label)) return NO_ESSENCE_INDEX;
  mxfRational sample_rate = normalize_rate(get_descriptor_sample_rate(file_descriptor));
  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor);
  // The cast gives null for anything but a picture descriptor, and the coding label is an optional
  // item, so both are tested before the label is read.
  if (!picture_descriptor || !picture_descriptor->havePictureEssenceCoding()) return NO_ESSENCE_INDEX;
  mxfUL pc_label = picture_descriptor->getPictureEssenceCoding();
  for (size_t i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    if (mxf_equals_ul_mod_regver(&pc_label, &SUPPORTED_ESSENCE[i].pc_label) &&
        SUPPORTED_ESSENCE[i].sample_rate == sample_rate) {
      return i;
    }
  }
  return NO_ESSENCE_INDEX;
}

// UpdateFileDescriptor takes the geometry from these three groups, so a new AVC-Intra type has to
// join one of them or it reaches the assertion there.
bool is_1080i(EssenceType essence_type) {
  return essence_type == AVCI_200_1080i || essence_type == AVCI_100_1080i || essence_type == AVCI_50_1080i;
}

bool is_1080p(EssenceType essence_type) {
  return essence_type == AVCI_200_1080p || essence_type == AVCI_100_1080p || essence_type == AVCI_50_1080p;
}

bool is_720p(EssenceType essence_type) {
  return essence_type == AVCI_200_720p || essence_type == AVCI_100_720p || essence_type == AVCI_50_720p;
}

bool is_avci_50(EssenceType essence_type) {
  return essence_type == AVCI_50_1080i || essence_type == AVCI_50_1080p || essence_type == AVCI_50_720p;
}

}  // namespace

bool AVCIMXFDescriptorHelper::IsSupported(EssenceType essence_type) { return is_avci_essence_type(essence_type); }

EssenceType AVCIMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  size_t essence_index = get_essence_index(file_descriptor, alternative_ec_label);
  return essence_index == NO_ESSENCE_INDEX ? Unknown : SUPPORTED_ESSENCE[essence_index].essence_type;
}

uint32_t AVCIMXFDescriptorHelper::GetSampleSize(EssenceType essence_type, mxfRational sample_rate) {
  return get_avci_frame_size(essence_type, sample_rate);
}

AVCIMXFDescriptorHelper::AVCIMXFDescriptorHelper()
    : mEssenceIndex(0),
      mIncludeHeader(false),
      mIncludeHeaderSet(false),
      mUseAVCSubDescriptor(false),
      mAVCSubDescriptor(nullptr) {
  // Index 0 is only a starting value, not looked up for this type. A setter, Initialize or
  // CreateFileDescriptor settles it; until then GetSampleSize reports the first row.
  mEssenceType = AVCI_100_1080i;
}

// mAVCSubDescriptor is not deleted here: it was either created with the header metadata or found
// in the descriptor passed to Initialize.
AVCIMXFDescriptorHelper::~AVCIMXFDescriptorHelper() {}

void AVCIMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                         mxfUL alternative_ec_label) {
  // The index looked up below is used without another test, so a descriptor that matches no row
  // must not get past this point.
  KIV_ASSERT(IsSupported(file_descriptor, alternative_ec_label));
  PictureMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  mFrameWrapped = is_avc_frame_wrapped(file_descriptor, alternative_ec_label);
  mEssenceIndex = get_essence_index(file_descriptor, alternative_ec_label);
  mEssenceType = SUPPORTED_ESSENCE[mEssenceIndex].essence_type;
  mAvidResolutionId = SUPPORTED_ESSENCE[mEssenceIndex].avid_resolution_id;
  mAVCSubDescriptor = find_avc_sub_descriptor(file_descriptor);
}

void AVCIMXFDescriptorHelper::SetEssenceType(EssenceType essence_type) {
  KIV_ASSERT(!mFileDescriptor);
  PictureMXFDescriptorHelper::SetEssenceType(essence_type);
  UpdateEssenceIndex();
}

// The new rate is looked up with the type held at this moment, just as SetEssenceType uses the
// current rate. The pair must therefore have a row after each of the two calls, not only after
// both.
void AVCIMXFDescriptorHelper::SetSampleRate(mxfRational sample_rate) {
  KIV_ASSERT(!mFileDescriptor);
  PictureMXFDescriptorHelper::SetSampleRate(sample_rate);
  UpdateEssenceIndex();
}

void AVCIMXFDescriptorHelper::SetIncludeHeader(bool include_header) {
  KIV_ASSERT(!mFileDescriptor);
  mIncludeHeader = include_header;
  // Tells an explicit false apart from no call at all; without a call, UpdateFileDescriptor leaves
  // the Avid frame sample size alone.
  mIncludeHeaderSet = true;
}

void AVCIMXFDescriptorHelper::SetUseAVCSubDescriptor(bool enable) {
  KIV_ASSERT(!mFileDescriptor);
  mUseAVCSubDescriptor = enable;
}

void AVCIMXFDescriptorHelper::UpdateEssenceIndex() {
  mxfRational sample_rate = normalize_rate(mSampleRate);
  size_t i;
  for (i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    if (SUPPORTED_ESSENCE[i].essence_type == mEssenceType && SUPPORTED_ESSENCE[i].sample_rate == sample_rate) break;
  }
  // With no match the loop ends with i equal to the table size, so an unsupported pair fails here
  // before the index or the Avid resolution id is changed.
  KIV_CHECK(i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE));
  mEssenceIndex = i;
  mAvidResolutionId = SUPPORTED_ESSENCE[i].avid_resolution_id;
}

klvobj::FileDescriptor *AVCIMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  // Needed even when no setter was called, since the constructor does not look up a row for its
  // default type.
  UpdateEssenceIndex();
  bool hdf = HaveFlavour(MXFDESC_ARD_ZDF_HDF_PROFILE_FLAVOUR);
  // Avid alone gets a CDCI descriptor without an AVC sub-descriptor; the explicit request and ARD
  // ZDF HDF get both; everything else gets an MPEG video descriptor.
  if (mUseAVCSubDescriptor || HaveFlavour(MXFDESC_AVID_FLAVOUR) || hdf) {
    klvobj::CDCIEssenceDescriptor *cdci_descriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
    mFileDescriptor = cdci_descriptor;
    if (mUseAVCSubDescriptor || hdf) {
      mAVCSubDescriptor = new klvobj::AVCSubDescriptor(header_metadata);
      cdci_descriptor->appendSubDescriptors(mAVCSubDescriptor);
    }
  } else {
    mFileDescriptor = new klvobj::MPEGVideoDescriptor(header_metadata);
  }
  // Comes after the sub-descriptor is attached, because the update fills the AVC items only when
  // mAVCSubDescriptor is set.
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void AVCIMXFDescriptorHelper::UpdateFileDescriptor() {
  PictureMXFDescriptorHelper::UpdateFileDescriptor();

  bool avid = HaveFlavour(MXFDESC_AVID_FLAVOUR);
  bool hdf = HaveFlavour(MXFDESC_ARD_ZDF_HDF_PROFILE_FLAVOUR);
  if (avid && mIncludeHeaderSet)
    SetAvidFrameSampleSize((int32_t)(mIncludeHeader ? GetSampleSize() : GetSampleWithoutHeaderSize()));

  // This cast has to succeed for the MPEG video descriptor as well, since all the picture items
  // below are set through the CDCI interface.
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  klvobj::MPEGVideoDescriptor *mpeg_descriptor = dynamic_cast<klvobj::MPEGVideoDescriptor *>(mFileDescriptor);
  KIV_ASSERT(mUseAVCSubDescriptor || (mFlavour & MXFDESC_AVID_FLAVOUR) ||
             (mFlavour & MXFDESC_ARD_ZDF_HDF_PROFILE_FLAVOUR) || mpeg_descriptor);

  const SupportedEssence &row = SUPPORTED_ESSENCE[mEssenceIndex];
  cdci_descriptor->setPictureEssenceCoding(row.pc_label);
  cdci_descriptor->setSignalStandard(is_720p(mEssenceType) ? 5 : 4);

  // Frame layout 1 goes with the interlaced types, whose heights below are those of one field, 540
  // and not 1080.
  if (is_1080i(mEssenceType)) {
    cdci_descriptor->setFrameLayout(1);
    if (hdf) {
      cdci_descriptor->setStoredF2Offset(0);
      cdci_descriptor->setDisplayF2Offset(0);
      cdci_descriptor->setFieldDominance(1);
    }
  } else {
    cdci_descriptor->setFrameLayout(0);
  }

  SetColorSitingMod(0);
  // These are 10-bit video levels. The colour range counts the chroma codes 64 to 960, so 960 - 64
  // + 1 = 897, and is not the black to white span.
  cdci_descriptor->setComponentDepth(10);
  cdci_descriptor->setBlackRefLevel(64);
  cdci_descriptor->setWhiteReflevel(940);
  cdci_descriptor->setColorRange(897);

  uint32_t stored_width;
  uint32_t stored_height;
  if (is_1080i(mEssenceType)) {
    // the stored height of a field, coded in whole macroblocks under ARD ZDF HDF
    stored_width = 1920;
    // 540 lines are 33.75 macroblocks of 16, so HDF rounds up to 34 * 16 = 544. Display and
    // sampled heights stay at 540, which keeps the padding out of the picture. The progressive
    // case does the same with 68 * 16 = 1088.
    stored_height = hdf ? 544 : 540;
    cdci_descriptor->setVideoLineMap(21, 584);
    cdci_descriptor->setDisplayHeight(540);
    cdci_descriptor->setSampledHeight(540);
  } else if (is_1080p(mEssenceType)) {
    stored_width = 1920;
    stored_height = hdf ? 1088 : 1080;
    cdci_descriptor->setVideoLineMap(42, 0);
    cdci_descriptor->setDisplayHeight(1080);
    cdci_descriptor->setSampledHeight(1080);
  } else if (is_720p(mEssenceType)) {
    stored_width = 1280;
    // 720 is exactly 45 macroblocks, so HDF needs no separate stored height here.
    stored_height = 720;
    cdci_descriptor->setVideoLineMap(26, 0);
    cdci_descriptor->setDisplayHeight(stored_height);
    cdci_descriptor->setSampledHeight(stored_height);
  } else {
    KIV_ASSERT(false);
  }
  cdci_descriptor->setStoredWidth(stored_width);
  cdci_descriptor->setStoredHeight(stored_height);
  cdci_descriptor->setDisplayWidth(stored_width);
  cdci_descriptor->setSampledWidth(stored_width);

  if (avid || hdf) {
    cdci_descriptor->setSampledXOffset(0);
    cdci_descriptor->setSampledYOffset(0);
    cdci_descriptor->setDisplayXOffset(0);
    cdci_descriptor->setDisplayYOffset(0);
  }
  if (hdf) {
    cdci_descriptor->setImageStartOffset(0);
    cdci_descriptor->setImageEndOffset(0);
    cdci_descriptor->setPaddingBits(0);
  }

  cdci_descriptor->setHorizontalSubsampling(2);
  // The 50 class is 4:2:0, halved in both directions; the 100 and 200 classes are 4:2:2, halved
  // only horizontally.
  cdci_descriptor->setVerticalSubsampling(is_avci_50(mEssenceType) ? 2 : 1);

  // Null for plain and Avid descriptors created without a request for it, and for files that carry
  // none; the AVC items are then skipped.
  if (mAVCSubDescriptor) {
    KIV_CHECK(mEssenceIndex < KIV_ARRAY_SIZE(AVC_DESCRIPTOR_INFO));
    const AVCDescriptorInfo &info = AVC_DESCRIPTOR_INFO[mEssenceIndex];
    mAVCSubDescriptor->setAVCDecodingDelay(0);
    mAVCSubDescriptor->setAVCCodedContentKind(info.coded_content_kind);
    mAVCSubDescriptor->setAVCClosedGOPIndicator(true);
    mAVCSubDescriptor->setAVCIdenticalGOPIndicator(true);
    // Intra coding makes every frame a GOP of its own, hence size 1 and no B pictures. One table
    // figure serves as both maximum and average bit rate.
    mAVCSubDescriptor->setAVCMaximumGOPSize(1);
    mAVCSubDescriptor->setAVCMaximumBPictureCount(0);
    mAVCSubDescriptor->setAVCMaximumBitrate(info.bit_rate);
    mAVCSubDescriptor->setAVCAverageBitrate(info.bit_rate);
    mAVCSubDescriptor->setAVCProfile(info.profile);
    mAVCSubDescriptor->setAVCProfileConstraint(info.profile_constraint);
    mAVCSubDescriptor->setAVCLevel(info.level);
    if (hdf) {
      // the writer helper sets both again from the frames it sees
      mAVCSubDescriptor->setAVCSequenceParameterSetFlag(0xa0);
      mAVCSubDescriptor->setAVCPictureParameterSetFlag(0xa0);
    }
  }
}

void AVCIMXFDescriptorHelper::UpdateFileDescriptor(AVCEssenceParser *essence_parser) {
  // Runs first so that the type's fixed items are in place; the colour items below are then added
  // only where still absent.
  UpdateFileDescriptor();
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  const AVCCodedPictureEssenceParser *parser = essence_parser->GetCodedPictureParser();

  // A colour item already in the descriptor wins over the stream. A code without a label writes
  // nothing, which is why the items are tested again below before a default is applied.
  if (!cdci_descriptor->haveColorPrimaries())
    AVCMXFDescriptorHelper::MapColorPrimaries(parser->GetColourPrimaries(), this);
  if (!cdci_descriptor->haveCaptureGamma())
    AVCMXFDescriptorHelper::MapTransferCharacteristic(parser->GetTransferCharacteristics(), this);
  if (!cdci_descriptor->haveCodingEquations())
    AVCMXFDescriptorHelper::MapMatrixCoefficients(parser->GetMatrixCoefficients(), this);

  if (HaveFlavour(MXFDESC_ARD_ZDF_HDF_PROFILE_FLAVOUR)) {
    // BT.709, which VUI code 1 maps to
    if (!cdci_descriptor->haveCaptureGamma()) AVCMXFDescriptorHelper::MapTransferCharacteristic(1, this);
  } else if (!cdci_descriptor->haveCodingEquations()) {
    SetCodingEquationsMod(ITU709_CODING_EQ);
  }
}

uint32_t AVCIMXFDescriptorHelper::GetSampleSize() const { return SUPPORTED_ESSENCE[mEssenceIndex].frame_size; }

uint32_t AVCIMXFDescriptorHelper::GetSampleWithoutHeaderSize() const { return GetSampleSize() - AVCI_HEADER_SIZE; }

// Relies on mFrameWrapped, which Initialize takes from the file's labels.
mxfUL AVCIMXFDescriptorHelper::ChooseEssenceContainerUL() const {
  return mFrameWrapped ? AVC_FRAME_WRAPPED_EC_LABEL : AVC_CLIP_WRAPPED_EC_LABEL;
}

}  // namespace kiv
