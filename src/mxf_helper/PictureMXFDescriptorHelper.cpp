/*
 * Chooses the codec helper for a picture descriptor or essence type, and moves the common picture
 * properties between helper and descriptor. Both searches walk one ordered table, and the first
 * row that accepts wins. Initialize() reads the properties into optional members and
 * UpdateFileDescriptor() writes them back, both by expanding the same property list with different
 * macros. The Avid items have no such members: their accessors work on the descriptor directly and
 * need it to exist.
 */
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"

#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_avid_values.h"
#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"
#include "src/mxf_helper/AVCMXFDescriptorHelper.h"
#include "src/mxf_helper/D10MXFDescriptorHelper.h"
#include "src/mxf_helper/DVMXFDescriptorHelper.h"
#include "src/mxf_helper/JPEG2000MXFDescriptorHelper.h"
#include "src/mxf_helper/JPEGXSMXFDescriptorHelper.h"
#include "src/mxf_helper/MJPEGMXFDescriptorHelper.h"
#include "src/mxf_helper/MPEG2LGMXFDescriptorHelper.h"
#include "src/mxf_helper/RDD36MXFDescriptorHelper.h"
#include "src/mxf_helper/UncCDCIMXFDescriptorHelper.h"
#include "src/mxf_helper/UncRGBAMXFDescriptorHelper.h"
#include "src/mxf_helper/VC2MXFDescriptorHelper.h"
#include "src/mxf_helper/VC3MXFDescriptorHelper.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// One codec kind of the picture factory; the functions are null for a kind whose helper is not
// part of this build, which the factory passes over.
struct PictureHelperKind {
  const char *name;
  // Declines a descriptor by returning Unknown; any other value claims it.
  EssenceType (*is_supported_descriptor)(klvobj::FileDescriptor *, mxfUL);
  bool (*is_supported_type)(EssenceType);
  PictureMXFDescriptorHelper *(*create)();
};

// A constructor has no address, so this gives each helper class a plain function that the table
// can point to.
template <class T>
PictureMXFDescriptorHelper *create_helper() {
  return new T();
}

// T::IsSupported is named twice, and the type of the field being filled selects the overload. A
// codec helper must have both overloads from its own side of the hierarchy: those inherited from
// PictureMXFDescriptorHelper would search this table again and recurse without end.
template <class T>
constexpr PictureHelperKind helper_kind(const char *name) {
  return {name, T::IsSupported, T::IsSupported, create_helper<T>};
}

// The order in which the codec helpers are asked, for recognition and creation alike; a kind
// joins in its own place.
const PictureHelperKind PICTURE_HELPER_KINDS[] = {
    helper_kind<D10MXFDescriptorHelper>("D10"),           helper_kind<DVMXFDescriptorHelper>("DV"),
    helper_kind<AVCIMXFDescriptorHelper>("AVCI"),         helper_kind<AVCMXFDescriptorHelper>("AVC"),
    helper_kind<UncCDCIMXFDescriptorHelper>("UncCDCI"),   helper_kind<UncRGBAMXFDescriptorHelper>("UncRGBA"),
    helper_kind<MPEG2LGMXFDescriptorHelper>("MPEG2LG"),   helper_kind<RDD36MXFDescriptorHelper>("RDD36"),
    helper_kind<JPEG2000MXFDescriptorHelper>("JPEG2000"), helper_kind<JPEGXSMXFDescriptorHelper>("JPEGXS"),
    helper_kind<VC2MXFDescriptorHelper>("VC2"),           helper_kind<VC3MXFDescriptorHelper>("VC3"),
    helper_kind<MJPEGMXFDescriptorHelper>("MJPEG"),
};

// Adding or removing a row breaks the build until this number is changed with it.
static_assert(KIV_ARRAY_SIZE(PICTURE_HELPER_KINDS) == 13, "one row per picture codec kind");

// On a match essence_type holds what the row reported, which may be any of the types its helper
// covers. Without a match it is Unknown and the result is null. Where two rows would accept the
// same descriptor, the earlier one gets it, so moving rows can change which helper a file is read
// with.
const PictureHelperKind *find_kind(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label,
                                   EssenceType *essence_type) {
  for (const PictureHelperKind &kind : PICTURE_HELPER_KINDS) {
    *essence_type = kind.is_supported_descriptor(file_descriptor, alternative_ec_label);
    if (*essence_type != Unknown) return &kind;
  }
  *essence_type = Unknown;
  return nullptr;
}

const PictureHelperKind *find_kind(EssenceType essence_type) {
  for (const PictureHelperKind &kind : PICTURE_HELPER_KINDS) {
    if (kind.is_supported_type(essence_type)) return &kind;
  }
  return nullptr;
}

}  // namespace

EssenceType PictureMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor,
                                                    mxfUL alternative_ec_label) {
  // The cast also yields null for a null pointer, so a null descriptor ends here as Unknown and no
  // row sees it.
  if (!dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor)) return Unknown;
  EssenceType essence_type;
  if (find_kind(file_descriptor, alternative_ec_label, &essence_type)) return essence_type;
  // A picture descriptor that no row claims is still reported as a picture. Callers therefore get
  // a helper for it from Create() instead of a failure.
  return Picture;
}

PictureMXFDescriptorHelper *PictureMXFDescriptorHelper::Create(klvobj::FileDescriptor *file_descriptor,
                                                               uint16_t mxf_version, mxfUL alternative_ec_label) {
  EssenceType essence_type;
  const PictureHelperKind *kind = find_kind(file_descriptor, alternative_ec_label, &essence_type);
  // The plain helper is the fallback for a descriptor that no row claims. It can read the common
  // properties, but its CreateFileDescriptor() and ChooseEssenceContainerUL() throw.
  PictureMXFDescriptorHelper *helper = kind ? kind->create() : new PictureMXFDescriptorHelper();
  // Takes ownership of the new helper at once, so it is deleted if Initialize() throws, for
  // instance because the descriptor is not a picture descriptor.
  return initialize_helper(helper, file_descriptor, mxf_version, alternative_ec_label);
}

// Unlike the descriptor form there is no fallback to Picture: an essence type without a row is not
// supported.
bool PictureMXFDescriptorHelper::IsSupported(EssenceType essence_type) { return find_kind(essence_type) != nullptr; }

PictureMXFDescriptorHelper *PictureMXFDescriptorHelper::Create(EssenceType essence_type) {
  // Must come before the next line, which uses the result of find_kind() without a null test.
  KIV_ASSERT(IsSupported(essence_type));
  PictureMXFDescriptorHelper *helper = find_kind(essence_type)->create();
  // Allowed because a new helper has no descriptor yet. One class may serve several essence types,
  // so the helper has to be told which of them was asked for.
  helper->SetEssenceType(essence_type);
  return helper;
}

// The three offsets start at their neutral values, 1, 0 and 0, but are marked as not set. Codec
// helpers run this first and can then replace the Picture essence type.
PictureMXFDescriptorHelper::PictureMXFDescriptorHelper()
    : mAvidResolutionId(0), mImageAlignmentOffset{1, false}, mImageStartOffset{0, false}, mImageEndOffset{0, false} {
  mEssenceType = Picture;
}

PictureMXFDescriptorHelper::~PictureMXFDescriptorHelper() {}

// Copies only the items that are present, so each absent one keeps its initial value with is_set
// false and a later update does not write it, except AspectRatio, which is always written.
void PictureMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                            mxfUL alternative_ec_label) {
  MXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor);
  KIV_ASSERT(picture_descriptor);
  // At most one of these two casts is expected to succeed, and both may give null. The CDCI and
  // RGBA readers below test their pointer and skip their properties when it is null.
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(file_descriptor);
  klvobj::RGBAEssenceDescriptor *rgba_descriptor = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(file_descriptor);

  if (picture_descriptor->haveImageAlignmentOffset())
    mImageAlignmentOffset.Set(picture_descriptor->getImageAlignmentOffset());
  if (picture_descriptor->haveImageStartOffset()) mImageStartOffset.Set(picture_descriptor->getImageStartOffset());
  if (picture_descriptor->haveImageEndOffset()) mImageEndOffset.Set(picture_descriptor->getImageEndOffset());

#define KIV_READ_Any(name, item) \
  if (picture_descriptor->have##item()) m##name.Set(picture_descriptor->get##item());
#define KIV_READ_CDCI(name, item) \
  if (cdci_descriptor && cdci_descriptor->have##item()) m##name.Set(cdci_descriptor->get##item());
#define KIV_READ_RGBA(name, item) \
  if (rgba_descriptor && rgba_descriptor->have##item()) m##name.Set(rgba_descriptor->get##item());
// Properties that need more than a plain get and set go to a ReadX method, which makes its own
// test for presence.
#define KIV_READ_Own(name, item) Read##name(picture_descriptor, mxf_version);
// The kind column is pasted into the macro name, so a row of kind CDCI expands through
// KIV_READ_CDCI. A new kind needs a KIV_READ_, a KIV_WRITE_ and matching #undef lines.
#define KIV_PICTURE_PROPERTY(kind, name, type, initial, item) KIV_READ_##kind(name, item)
#include "src/mxf_helper/picture_properties.def"
#undef KIV_READ_Own
#undef KIV_READ_RGBA
#undef KIV_READ_CDCI
#undef KIV_READ_Any
}

// Only a codec helper knows which descriptor class to create, so each one that writes must
// override this.
klvobj::FileDescriptor *PictureMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  (void)header_metadata;
  KIV_ASSERT(false);
}

// The parent call comes first and asks ChooseEssenceContainerUL() unless the flavour is Avid.
// Items are set and never removed, so a property that is not set leaves whatever the descriptor
// already holds. This makes it possible to call the method again when more is known.
void PictureMXFDescriptorHelper::UpdateFileDescriptor() {
  MXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(picture_descriptor);
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  klvobj::RGBAEssenceDescriptor *rgba_descriptor = dynamic_cast<klvobj::RGBAEssenceDescriptor *>(mFileDescriptor);

#define KIV_WRITE_Any(name, item) \
  if (m##name.is_set) picture_descriptor->set##item(m##name.value);
#define KIV_WRITE_CDCI(name, item) \
  if (m##name.is_set && cdci_descriptor) cdci_descriptor->set##item(m##name.value);
#define KIV_WRITE_RGBA(name, item) \
  if (m##name.is_set && rgba_descriptor) rgba_descriptor->set##item(m##name.value);
// Runs whether or not the property is set; the WriteX method decides. That is how AspectRatio gets
// written even when nobody set it.
#define KIV_WRITE_Own(name, item) Write##name(picture_descriptor);
#define KIV_PICTURE_PROPERTY(kind, name, type, initial, item) KIV_WRITE_##kind(name, item)
#include "src/mxf_helper/picture_properties.def"
#undef KIV_WRITE_Own
#undef KIV_WRITE_RGBA
#undef KIV_WRITE_CDCI
#undef KIV_WRITE_Any

  if (HaveFlavour(MXFDESC_AVID_FLAVOUR)) {
    // An alignment of 1 and a start offset of 0 mean no padding and are left out. The virtual
    // getters are used, so a codec helper's own geometry counts here even if the members were
    // never set.
    if (GetImageAlignmentOffset() > 1) picture_descriptor->setImageAlignmentOffset(GetImageAlignmentOffset());
    if (GetImageStartOffset() != 0) picture_descriptor->setImageStartOffset(GetImageStartOffset());
    // The item is a signed 32-bit value, so the edit unit has to stay below 2^31 bytes. It is
    // computed afresh at each update and replaces an earlier SetAvidFrameSampleSize().
    SetAvidFrameSampleSize((int32_t)GetEditUnitSize());
    // Zero stands for no resolution id, and the item is then not touched.
    if (mAvidResolutionId != 0) SetAvidResolutionID(mAvidResolutionId);
  }
}

// A codec helper has to override this before UpdateFileDescriptor() can work with a flavour other
// than Avid.
mxfUL PictureMXFDescriptorHelper::ChooseEssenceContainerUL() const { KIV_ASSERT(false); }

// The three parts come from virtual getters. With a start offset of 512, a sample of 1000 bytes
// and no end offset the result is 1512. Where GetSampleSize() returns 0 for varying sizes, only
// the padding is counted.
uint32_t PictureMXFDescriptorHelper::GetEditUnitSize() const {
  return GetImageStartOffset() + GetSampleSize() + GetImageEndOffset();
}

// Writes straight to the descriptor and leaves mCodingEquations alone, so if that property is set,
// the next UpdateFileDescriptor() replaces what was written here. Without a descriptor the cast
// gives null and the assertion throws.
void PictureMXFDescriptorHelper::SetCodingEquationsMod(mxfUL label) {
  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(picture_descriptor);
  if (HaveFlavour(MXFDESC_AVID_FLAVOUR)) {
    mxfAUID auid;
    mxf_avid_set_auid(&label, &auid);
    picture_descriptor->setCodingEquations(auid);
  } else {
    picture_descriptor->setCodingEquations(label);
  }
}

// With the 377-2004 bit set, 4 is kept and 5 becomes 0xFF; without it 5 and 6 are kept and 7
// becomes 0xFF. The member mColorSiting is not changed, so a later update writes its value again
// if it is set. An RGBA descriptor fails the assertion.
void PictureMXFDescriptorHelper::SetColorSitingMod(uint8_t color_siting) {
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(mFileDescriptor);
  KIV_ASSERT(cdci_descriptor);
  // values above 4 were added after the 2004 edition
  uint8_t highest = HaveFlavour(MXFDESC_SMPTE_377_2004_FLAVOUR) ? 4 : 6;
  cdci_descriptor->setColorSiting(color_siting > highest ? 0xFF : color_siting);
}

void PictureMXFDescriptorHelper::ReadAspectRatio(klvobj::GenericPictureEssenceDescriptor *picture_descriptor,
                                                 uint16_t mxf_version) {
  (void)mxf_version;
  if (picture_descriptor->haveAspectRatio()) mAspectRatio.Set(picture_descriptor->getAspectRatio());
}

// Asks the descriptor, not mAspectRatio.is_set, about the AspectRatio item. The result is
// therefore the same whether this runs before or after ReadAspectRatio().
void PictureMXFDescriptorHelper::ReadAFD(klvobj::GenericPictureEssenceDescriptor *picture_descriptor,
                                         uint16_t mxf_version) {
  if (!picture_descriptor->haveActiveFormatDescriptor()) return;
  uint8_t code;
  mxfRational aspect_ratio;
  decode_afd(picture_descriptor->getActiveFormatDescriptor(), mxf_version, &code, &aspect_ratio);
  mAFD.Set(code);
  // the AspectRatio item, when there is one, says more than the AFD byte
  if (!picture_descriptor->haveAspectRatio()) mAspectRatio.Set(aspect_ratio);
}

void PictureMXFDescriptorHelper::ReadVideoLineMap(klvobj::GenericPictureEssenceDescriptor *picture_descriptor,
                                                  uint16_t mxf_version) {
  (void)mxf_version;
  if (!picture_descriptor->haveVideoLineMap()) return;
  // its first two entries: single-field pictures have one line, and an absent second is 0
  std::vector<int32_t> lines = picture_descriptor->getVideoLineMap();
  // A map of {21, 584} is kept as it is, {42} becomes {42, 0} and an empty one {0, 0}. In each
  // case the property counts as set and two entries are written back.
  mVideoLineMap.Set(mxfVideoLineMap{lines.size() > 0 ? lines[0] : 0, lines.size() > 1 ? lines[1] : 0});
}

void PictureMXFDescriptorHelper::ReadCodingEquations(klvobj::GenericPictureEssenceDescriptor *picture_descriptor,
                                                     uint16_t mxf_version) {
  (void)mxf_version;
  if (picture_descriptor->haveCodingEquations()) mCodingEquations.Set(picture_descriptor->getCodingEquations());
}

// With any other frame layout, or none, the offset stays unset and an update does not write it.
void PictureMXFDescriptorHelper::ReadDisplayF2Offset(klvobj::GenericPictureEssenceDescriptor *picture_descriptor,
                                                     uint16_t mxf_version) {
  (void)mxf_version;
  // a field offset means nothing without separate or mixed fields
  if (picture_descriptor->haveDisplayF2Offset() && picture_descriptor->haveFrameLayout() &&
      (picture_descriptor->getFrameLayout() == 1 || picture_descriptor->getFrameLayout() == 3)) {
    mDisplayF2Offset.Set(picture_descriptor->getDisplayF2Offset());
  }
}

// Keeps the value as the file has it. The limit that depends on the flavour is applied only on
// writing, in SetColorSitingMod().
void PictureMXFDescriptorHelper::ReadColorSiting(klvobj::GenericPictureEssenceDescriptor *picture_descriptor,
                                                 uint16_t mxf_version) {
  (void)mxf_version;
  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(picture_descriptor);
  if (cdci_descriptor && cdci_descriptor->haveColorSiting()) mColorSiting.Set(cdci_descriptor->getColorSiting());
}

// Has no is_set test on purpose of the rule that this item is always written; the initial value
// serves when none was set.
void PictureMXFDescriptorHelper::WriteAspectRatio(klvobj::GenericPictureEssenceDescriptor *picture_descriptor) {
  picture_descriptor->setAspectRatio(mAspectRatio.value);
}

void PictureMXFDescriptorHelper::WriteAFD(klvobj::GenericPictureEssenceDescriptor *picture_descriptor) {
  // The aspect ratio is taken from the helper, not from the descriptor, so this does not depend on
  // WriteAspectRatio() having run. It also means that changing the aspect ratio can change the AFD
  // byte at the next update.
  if (mAFD.is_set) picture_descriptor->setActiveFormatDescriptor(encode_afd(mAFD.value, mAspectRatio.value));
}

void PictureMXFDescriptorHelper::WriteVideoLineMap(klvobj::GenericPictureEssenceDescriptor *picture_descriptor) {
  if (mVideoLineMap.is_set) picture_descriptor->setVideoLineMap(mVideoLineMap.value);
}

// Goes through SetCodingEquationsMod() so that the Avid flavour gets its AUID form. That method
// finds the descriptor through mFileDescriptor, which is why the parameter is not used.
void PictureMXFDescriptorHelper::WriteCodingEquations(klvobj::GenericPictureEssenceDescriptor *picture_descriptor) {
  (void)picture_descriptor;
  if (mCodingEquations.is_set) SetCodingEquationsMod(mCodingEquations.value);
}

void PictureMXFDescriptorHelper::WriteDisplayF2Offset(klvobj::GenericPictureEssenceDescriptor *picture_descriptor) {
  if (mDisplayF2Offset.is_set) picture_descriptor->setDisplayF2Offset(mDisplayF2Offset.value);
}

void PictureMXFDescriptorHelper::WriteColorSiting(klvobj::GenericPictureEssenceDescriptor *picture_descriptor) {
  // colour siting belongs to CDCI descriptors only
  if (mColorSiting.is_set && dynamic_cast<klvobj::CDCIEssenceDescriptor *>(picture_descriptor))
    SetColorSitingMod(mColorSiting.value);
}

// The three methods here are the only route to the Avid items and throw while there is no
// descriptor, so a writer must call CreateFileDescriptor() before it uses any of the accessors
// below.
bool PictureMXFDescriptorHelper::HaveAvidItem(const mxfKey *item_key) const {
  KIV_ASSERT(mFileDescriptor);
  return mFileDescriptor->haveItem(item_key);
}

int32_t PictureMXFDescriptorHelper::GetAvidItem(const mxfKey *item_key) const {
  KIV_ASSERT(mFileDescriptor);
  return mFileDescriptor->getInt32Item(item_key);
}

// The value goes into the descriptor at once, with no copy kept in the helper and no need for an
// update.
void PictureMXFDescriptorHelper::SetAvidItem(const mxfKey *item_key, int32_t value) {
  KIV_ASSERT(mFileDescriptor);
  mFileDescriptor->setInt32Item(item_key, value);
}

#define KIV_AVID_ITEM(name) (&MXF_ITEM_K(GenericPictureEssenceDescriptor, name))
bool PictureMXFDescriptorHelper::HaveAvidResolutionID() const { return HaveAvidItem(KIV_AVID_ITEM(ResolutionID)); }
int32_t PictureMXFDescriptorHelper::GetAvidResolutionID() const { return GetAvidItem(KIV_AVID_ITEM(ResolutionID)); }
// Does not change mAvidResolutionId. If that member is not zero, the next update with the Avid
// flavour writes it over the value given here.
void PictureMXFDescriptorHelper::SetAvidResolutionID(int32_t resolution_id) {
  SetAvidItem(KIV_AVID_ITEM(ResolutionID), resolution_id);
}
bool PictureMXFDescriptorHelper::HaveAvidFrameSampleSize() const {
  return HaveAvidItem(KIV_AVID_ITEM(FrameSampleSize));
}
int32_t PictureMXFDescriptorHelper::GetAvidFrameSampleSize() const {
  return GetAvidItem(KIV_AVID_ITEM(FrameSampleSize));
}
void PictureMXFDescriptorHelper::SetAvidFrameSampleSize(int32_t size) {
  SetAvidItem(KIV_AVID_ITEM(FrameSampleSize), size);
}
bool PictureMXFDescriptorHelper::HaveAvidImageSize() const { return HaveAvidItem(KIV_AVID_ITEM(ImageSize)); }
int32_t PictureMXFDescriptorHelper::GetAvidImageSize() const { return GetAvidItem(KIV_AVID_ITEM(ImageSize)); }
// UpdateFileDescriptor() in this class does not write ImageSize or FirstFrameOffset, so a value
// set here or by SetFirstFrameOffset() survives it.
void PictureMXFDescriptorHelper::SetAvidImageSize(int32_t size) { SetAvidItem(KIV_AVID_ITEM(ImageSize), size); }
bool PictureMXFDescriptorHelper::HaveAvidFirstFrameOffset() const {
  return HaveAvidItem(KIV_AVID_ITEM(FirstFrameOffset));
}
int32_t PictureMXFDescriptorHelper::GetAvidFirstFrameOffset() const {
  return GetAvidItem(KIV_AVID_ITEM(FirstFrameOffset));
}
void PictureMXFDescriptorHelper::SetFirstFrameOffset(int32_t offset) {
  SetAvidItem(KIV_AVID_ITEM(FirstFrameOffset), offset);
}
#undef KIV_AVID_ITEM

}  // namespace kiv
