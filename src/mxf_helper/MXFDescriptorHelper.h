#ifndef KIV_MXF_DESCRIPTOR_HELPER_H_
#define KIV_MXF_DESCRIPTOR_HELPER_H_

#include <cstdint>
#include <memory>

#include "src/common/EssenceType.h"
#include "mxf/mxf_types.h"

namespace klvobj {
class FileDescriptor;
class HeaderMetadata;
}  // namespace klvobj

namespace kiv {

// A value and whether anyone set it.
template <class T>
struct OptionalValue {
  T value;
  bool is_set;

  void Set(const T &new_value) {
    value = new_value;
    is_set = true;
  }
};

// Stands between an essence type and the file descriptor that describes it. Writers create a
// helper from the essence type, set it up while no descriptor exists, let it create the
// descriptor and update it again whenever they learn more; readers ask the static recognisers
// which essence type a descriptor holds and create a helper initialised from it. A helper never
// owns its descriptor: the header metadata does.
//
// Failures (setters once the descriptor exists, unsupported types, descriptors of the wrong
// class) throw KIVException after logging.
class MXFDescriptorHelper {
 public:
  // Flavour bits, set once by the track writer right after creating the helper.
  enum {
    MXFDESC_SMPTE_377_2004_FLAVOUR = 0x01,
    MXFDESC_SMPTE_377_1_FLAVOUR = 0x02,
    MXFDESC_AVID_FLAVOUR = 0x04,
    MXFDESC_RDD9_FLAVOUR = 0x08,
    MXFDESC_ARD_ZDF_HDF_PROFILE_FLAVOUR = 0x10,
    MXFDESC_AS10_FLAVOUR = 0x20,
    MXFDESC_IMF_FLAVOUR = 0x40,
    MXFDESC_ARD_ZDF_XDF_PROFILE_FLAVOUR = 0x80,
  };

  // The essence type held by the descriptor, asking the picture, sound and data kinds in turn;
  // Unknown when no kind accepts it (a null descriptor included).
  static EssenceType IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label);
  // A helper of the recognising class, initialised from the descriptor; the caller owns it.
  static MXFDescriptorHelper *Create(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                     mxfUL alternative_ec_label);
  // A helper for writing the essence type; the caller owns it.
  static MXFDescriptorHelper *Create(EssenceType essence_type);

  // True when either label names the expected container; the registry version byte is ignored.
  static bool CompareECULs(mxfUL ec_label, mxfUL alternative_ec_label, mxfUL expected_ec_label);
  // True when the only container label is the generic Avid one (no alternative label at all).
  static bool IsNullAvidECUL(mxfUL ec_label, mxfUL alternative_ec_label);

 public:
  MXFDescriptorHelper();
  virtual ~MXFDescriptorHelper();

  virtual bool IsPicture() const { return false; }
  virtual bool IsSound() const { return false; }
  virtual bool IsData() const { return false; }

  // Reading: the sample rate (normalised) and the descriptor; subclasses set the rest.
  virtual void Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version, mxfUL alternative_ec_label);

  // Only while no descriptor exists. The Avid flavour bit turns clip wrapping on.
  virtual void SetEssenceType(EssenceType essence_type);
  virtual void SetSampleRate(mxfRational sample_rate);
  virtual void SetFrameWrapped(bool frame_wrapped);
  virtual void SetFlavour(int flavour);

  // Creates the descriptor in the header metadata, which owns it, and updates it.
  virtual klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) = 0;
  // Writes the helper's values into the descriptor; overrides call their parent's first.
  virtual void UpdateFileDescriptor();
  // Copies items this descriptor lacks from another one; nothing here.
  virtual void UpdateFileDescriptor(klvobj::FileDescriptor *file_descriptor_in);

  // Bytes of one frame (of one sample of all channels for sound); 0 where sizes vary.
  virtual uint32_t GetSampleSize() const = 0;
  virtual mxfUL ChooseEssenceContainerUL() const = 0;

  // The descriptor's EssenceContainer once there is one, else the helper's choice.
  mxfUL GetEssenceContainerUL() const;

  EssenceType GetEssenceType() const { return mEssenceType; }
  mxfRational GetSampleRate() const { return mSampleRate; }
  bool IsFrameWrapped() const { return mFrameWrapped; }
  int GetFlavour() const { return mFlavour; }
  klvobj::FileDescriptor *GetFileDescriptor() const { return mFileDescriptor; }

 protected:
  bool HaveFlavour(int bits) const { return (mFlavour & bits) != 0; }

  EssenceType mEssenceType;
  mxfRational mSampleRate;
  bool mFrameWrapped;
  int mFlavour;
  klvobj::FileDescriptor *mFileDescriptor;
};

// The EssenceContainer item of a descriptor, the null label when it is absent (files may lack
// it although it is required).
mxfUL get_essence_container_label(klvobj::FileDescriptor *file_descriptor);
// The SampleRate item, 0/0 when it is absent.
mxfRational get_descriptor_sample_rate(klvobj::FileDescriptor *file_descriptor);

// A new helper initialised from the descriptor, deleted when that fails.
template <class T>
T *initialize_helper(T *new_helper, klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                     mxfUL alternative_ec_label) {
  std::unique_ptr<T> helper(new_helper);
  helper->Initialize(file_descriptor, mxf_version, alternative_ec_label);
  return helper.release();
}

}  // namespace kiv

#endif
