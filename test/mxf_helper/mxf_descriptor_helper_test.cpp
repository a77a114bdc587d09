// The descriptor helper framework: flavour and wrapping, the setters' life cycle, the label
// comparisons and the recognition and creation order across the picture, sound and data kinds.
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/ANCDataMXFDescriptorHelper.h"
#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"
#include "src/mxf_helper/AVCMXFDescriptorHelper.h"
#include "src/mxf_helper/D10MXFDescriptorHelper.h"
#include "src/mxf_helper/DataMXFDescriptorHelper.h"
#include "src/mxf_helper/MGAMXFDescriptorHelper.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "src/mxf_helper/SoundMXFDescriptorHelper.h"
#include "src/mxf_helper/UncCDCIMXFDescriptorHelper.h"
#include "src/mxf_helper/UncRGBAMXFDescriptorHelper.h"
#include "src/mxf_helper/VBIDataMXFDescriptorHelper.h"
#include "src/mxf_helper/VC3MXFDescriptorHelper.h"
#include "src/mxf_helper/WaveMXFDescriptorHelper.h"
#include "test/support/mxf_helper/descriptor_test_support.h"

using namespace kiv;
using kiv_test::failure_of;
using kiv_test::Label;
using kiv_test::NamesExpression;

namespace {

// Expected label for uncompressed 1080i at 25, frame wrapped; also used below as an arbitrary
// valid label where the value does not matter.
const char UNC1080I25_FRAME[] = "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.02.29";
// Names no particular container. When a descriptor holds it, the comparison turns to the
// alternative label.
const char AVID_GENERIC[] = "06.0e.2b.34.01.01.01.ff.4b.46.41.41.00.0d.4d.4f";

TEST(MXFDescriptorHelperTest, FlavourAndWrapping) {
  std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(Unc_HD_1080i));
  // a helper never given a flavour is a SMPTE 377-2004 one
  EXPECT_EQ(helper->GetFlavour(), MXFDescriptorHelper::MXFDESC_SMPTE_377_2004_FLAVOUR);
  EXPECT_TRUE(helper->IsFrameWrapped());
  EXPECT_TRUE(helper->GetSampleRate() == FRAME_RATE_25);

  // the Avid bit forces clip wrapping, whatever was set before; later setters still count
  helper->SetFrameWrapped(true);
  // The helper was explicitly set to frame wrapping just before, so the false below can come from
  // the flavour alone.
  helper->SetFlavour(MXFDescriptorHelper::MXFDESC_AVID_FLAVOUR | MXFDescriptorHelper::MXFDESC_SMPTE_377_2004_FLAVOUR);
  EXPECT_FALSE(helper->IsFrameWrapped());
  helper->SetFrameWrapped(true);
  EXPECT_TRUE(helper->IsFrameWrapped());
  // Choosing a flavour without the Avid bit leaves the wrapping as it was.
  helper->SetFlavour(MXFDescriptorHelper::MXFDESC_SMPTE_377_1_FLAVOUR);
  EXPECT_TRUE(helper->IsFrameWrapped());
}

// GetEssenceContainerUL has two sources. Before the descriptor exists it returns what
// ChooseEssenceContainerUL picks; afterwards it returns the label on the descriptor, which in the
// Avid flavour is the generic one.
TEST(MXFDescriptorHelperTest, EssenceContainerLabelBeforeAndAfterTheDescriptor) {
  for (bool avid : {false, true}) {
    kiv_test::HeaderMetadataFixture header_metadata(avid);
    std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(Unc_HD_1080i));
    // 0x05 holds the Avid bit 0x04 together with 0x01. It must be set before CreateFileDescriptor,
    // since flavour changes are refused after that.
    if (avid) helper->SetFlavour(0x05);
    mxfUL chosen = helper->ChooseEssenceContainerUL();
    EXPECT_TRUE(helper->GetEssenceContainerUL() == chosen);
    helper->CreateFileDescriptor(header_metadata.get());
    EXPECT_TRUE(helper->GetEssenceContainerUL() == Label(avid ? AVID_GENERIC : UNC1080I25_FRAME)) << avid;
    EXPECT_TRUE(helper->GetFileDescriptor()->getSampleRate() == FRAME_RATE_25);
  }
}

// Flavour, wrapping, rate and format decide what goes into the descriptor when it is created. A
// later change would leave helper and descriptor in disagreement, so those setters assert that
// there is no descriptor yet.
TEST(MXFDescriptorHelperTest, SettersFailOnceTheDescriptorExists) {
  kiv_test::HeaderMetadataFixture header_metadata;
  std::unique_ptr<UncCDCIMXFDescriptorHelper> picture(new UncCDCIMXFDescriptorHelper());
  picture->CreateFileDescriptor(header_metadata.get());
  std::unique_ptr<WaveMXFDescriptorHelper> sound(new WaveMXFDescriptorHelper());
  sound->CreateFileDescriptor(header_metadata.get());

  // The calls are stored as functions so that each runs on its own inside failure_of; the first
  // failure would otherwise end the test before the remaining setters were tried.
  const std::function<void()> setters[] = {
      [&] { picture->SetEssenceType(Unc_HD_1080i); },
      [&] { picture->SetSampleRate(FRAME_RATE_50); },
      [&] { picture->SetFrameWrapped(false); },
      [&] { picture->SetFlavour(0x02); },
      [&] { picture->SetComponentDepth(10); },
      [&] {
        sound->SetSamplingRate({96000, 1});
      },
      [&] { sound->SetQuantizationBits(24); },
      [&] { sound->SetChannelCount(2); },
      [&] { sound->SetLocked(true); },
      [&] { sound->SetAudioRefLevel(-20); },
      [&] { sound->SetDialNorm(-31); },
      [&] { sound->SetUseAES3AudioDescriptor(true); },
  };
  // The index is printed with a failure because a lambda has no name to show; it counts from 0 in
  // the order of the array above.
  for (size_t i = 0; i < sizeof(setters) / sizeof(setters[0]); i++) {
    std::string message = failure_of(setters[i]);
    EXPECT_TRUE(NamesExpression(message, "!mFileDescriptor")) << i << ": " << message;
    EXPECT_NE(message.find("assertion failed"), std::string::npos) << message;
  }

  // picture properties and the sound reference items may change at any time
  picture->SetAFD(9);
  // These setters store the value in the helper. The UpdateFileDescriptor calls below carry the
  // values over to the existing descriptors, so they have to come before the checks.
  picture->SetActiveWidth(1000);
  sound->SetReferenceImageEditRate(FRAME_RATE_25);
  sound->SetReferenceAudioAlignmentLevel(-18);
  sound->SetChannelAssignment(Label(UNC1080I25_FRAME));
  picture->UpdateFileDescriptor();
  sound->UpdateFileDescriptor();
  auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(picture->GetFileDescriptor());
  // The expected byte combines the code and the aspect ratio: 9 shifted left by 3 is 72, and the
  // 16:9 bit 0x04 makes it 76. No aspect ratio was set here, so 16:9 is the helper's default.
  EXPECT_EQ(cdci->getActiveFormatDescriptor(), encode_afd(9, ASPECT_RATIO_16_9));
  EXPECT_EQ(cdci->getActiveWidth(), 1000u);
  auto *wave = dynamic_cast<klvobj::WaveAudioDescriptor *>(sound->GetFileDescriptor());
  EXPECT_TRUE(wave->getReferenceImageEditRate() == FRAME_RATE_25);
  EXPECT_EQ(wave->getReferenceAudioAlignmentLevel(), -18);
  EXPECT_TRUE(wave->getChannelAssignment() == Label(UNC1080I25_FRAME));
}

// Byte 8 may differ, any other differing byte in these rows makes the labels unequal: 0d against
// 01 in byte 8 passes, while 02 against 01 in byte 7 fails. The generic rows show that the same
// tolerance holds for the alternative label.
TEST(MXFDescriptorHelperTest, LabelComparisons) {
  const mxfUL expected = Label(UNC1080I25_FRAME);
  struct {
    const char *label;
    // Decides the result in the rows with the generic label: an ending of 02.29 matches the
    // expected container, 02.39 does not.
    const char *alternative;
    bool equal;
  } cases[] = {
      {UNC1080I25_FRAME, "00.00.00.00.00.00.00.00.00.00.00.00.00.00.00.00", true},
      // byte 8 is the registry version
      {"06.0e.2b.34.04.01.01.0d.0d.01.03.01.02.05.02.29", "00.00.00.00.00.00.00.00.00.00.00.00.00.00.00.00", true},
      {"06.0e.2b.34.04.01.02.01.0d.01.03.01.02.05.02.29", "00.00.00.00.00.00.00.00.00.00.00.00.00.00.00.00", false},
      {"06.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.02.2a", "00.00.00.00.00.00.00.00.00.00.00.00.00.00.00.00", false},
      {"07.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.02.29", "00.00.00.00.00.00.00.00.00.00.00.00.00.00.00.00", false},
      // a generic label on the descriptor, the container named by the alternative label
      {AVID_GENERIC, "06.0e.2b.34.04.01.01.05.0d.01.03.01.02.05.02.29", true},
      {AVID_GENERIC, "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.05.02.39", false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(MXFDescriptorHelper::CompareECULs(Label(c.label), Label(c.alternative), expected), c.equal)
        << c.label << " " << c.alternative;
  }

  EXPECT_TRUE(MXFDescriptorHelper::IsNullAvidECUL(Label(AVID_GENERIC), g_Null_UL));
  // Byte 8 is ignored for the generic label as well: 01 is accepted just like the ff in
  // AVID_GENERIC.
  EXPECT_TRUE(MXFDescriptorHelper::IsNullAvidECUL(Label("06.0e.2b.34.01.01.01.01.4b.46.41.41.00.0d.4d.4f"), g_Null_UL));
  // any alternative label, even the Avid one itself, means the container is named elsewhere
  EXPECT_FALSE(MXFDescriptorHelper::IsNullAvidECUL(Label(AVID_GENERIC), Label(AVID_GENERIC)));
  // One byte that is not zero, here the last, is enough for the alternative label to count as
  // present.
  EXPECT_FALSE(MXFDescriptorHelper::IsNullAvidECUL(Label(AVID_GENERIC),
                                                   Label("00.00.00.00.00.00.00.00.00.00.00.00.00.00.00.01")));
  // A label that names a real container is not the generic one, even without an alternative label.
  EXPECT_FALSE(MXFDescriptorHelper::IsNullAvidECUL(Label(UNC1080I25_FRAME), g_Null_UL));
}

// A descriptor of one class with one container label, for recognition.
struct RecognitionCase {
  const char *what;
  // Builds a new descriptor inside the given header metadata, so each case starts from untouched
  // items.
  std::function<klvobj::FileDescriptor *(klvobj::HeaderMetadata *)> make;
  const char *label;
  EssenceType essence_type;         // IsSupported
  // Held as a pointer because a type_info cannot be copied; the object behind typeid lives until
  // the program ends.
  const std::type_info *helper;     // the class Create builds; null when Create fails
  // Can differ from essence_type: the MGA case is recognised as MGA, but the helper built for it
  // reports the general type Sound.
  EssenceType helper_essence_type;  // the created helper's type
};

// For classes that need no items of their own to be recognised. The loop in the test adds the
// sample rate and the container label.
template <class T>
klvobj::FileDescriptor *make(klvobj::HeaderMetadata *header_metadata) {
  return new T(header_metadata);
}

// Serves two cases. With the 1080i label it is recognised as Unc_HD_1080i, with an unknown label
// it falls back to Picture, so the difference comes from the label alone.
klvobj::FileDescriptor *make_1080i(klvobj::HeaderMetadata *header_metadata) {
  auto *descriptor = new klvobj::CDCIEssenceDescriptor(header_metadata);
  descriptor->setDisplayWidth(1920);
  descriptor->setDisplayHeight(1080);
  descriptor->setStoredWidth(1920);
  descriptor->setStoredHeight(1080);
  // Layout 3 stores both fields interleaved in one frame, so the heights above are the full 1080
  // and not 540.
  descriptor->setFrameLayout(3);
  descriptor->setComponentDepth(8);
  return descriptor;
}

// An RGBA descriptor whose pixel layout holds nothing but an 8-bit alpha component, combined with
// a stored size of 720 by 592.
klvobj::FileDescriptor *make_alpha(klvobj::HeaderMetadata *header_metadata) {
  auto *descriptor = new klvobj::RGBAEssenceDescriptor(header_metadata);
  descriptor->setDisplayWidth(720);
  descriptor->setStoredWidth(720);
  descriptor->setStoredHeight(592);
  descriptor->setFrameLayout(3);
  // The empty braces zero the whole layout, so the components after the first read as unused.
  // Without them the rest of the array would be indeterminate.
  mxfRGBALayout layout = {};
  layout.components[0] = {'A', 8};
  descriptor->setPixelLayout(layout);
  return descriptor;
}

// Adds the sound compression label to the MGA descriptor class; the container label comes from the
// test case.
klvobj::FileDescriptor *make_mga(klvobj::HeaderMetadata *header_metadata) {
  auto *descriptor = new klvobj::MGASoundEssenceDescriptor(header_metadata);
  descriptor->setSoundEssenceCompression(g_MGA_UNC_SOUND_compdef_label);
  return descriptor;
}

// Runs each descriptor through both entry points: IsSupported, which names the essence type, and
// Create, which builds the helper. The fallback cases check that an unknown label still gives the
// general helper of the kind the descriptor class belongs to.
TEST(MXFDescriptorHelperTest, RecognitionAndCreationAcrossKinds) {
  const char *TEST_OTHER = "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.7e.01.00";
  const RecognitionCase cases[] = {
      {"uncompressed 1080i", make_1080i, UNC1080I25_FRAME, Unc_HD_1080i, &typeid(UncCDCIMXFDescriptorHelper),
       Unc_HD_1080i},
      {"unknown picture", make_1080i, TEST_OTHER, Picture, &typeid(PictureMXFDescriptorHelper), Picture},
      {"alpha", make_alpha, "06.0e.2b.34.04.01.01.01.0e.04.03.01.02.08.01.00", Avid_Unc_Alpha_SD,
       &typeid(UncRGBAMXFDescriptorHelper), Avid_Unc_Alpha_SD},
      {"BWF clip", make<klvobj::WaveAudioDescriptor>, "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.06.02.00", WAVE_PCM,
       &typeid(WaveMXFDescriptorHelper), WAVE_PCM},
      {"D-10 sound", make<klvobj::AES3AudioDescriptor>, "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.01.05.01", D10_AES3_PCM,
       &typeid(SoundMXFDescriptorHelper), D10_AES3_PCM},
      {"MGA", make_mga, "06.0e.2b.34.04.01.01.0d.0d.01.03.01.02.25.01.00", MGA, &typeid(SoundMXFDescriptorHelper),
       Sound},
      {"unknown sound", make<klvobj::GenericSoundEssenceDescriptor>, TEST_OTHER, Sound,
       &typeid(SoundMXFDescriptorHelper), Sound},
      {"ANC", make<klvobj::ANCDataDescriptor>, "06.0e.2b.34.04.01.01.09.0d.01.03.01.02.0e.00.00", ANC_Data,
       &typeid(ANCDataMXFDescriptorHelper), ANC_Data},
      {"VBI", make<klvobj::VBIDataDescriptor>, "06.0e.2b.34.04.01.01.09.0d.01.03.01.02.0d.00.00", VBI_Data,
       &typeid(VBIDataMXFDescriptorHelper), VBI_Data},
      {"unknown data", make<klvobj::GenericDataEssenceDescriptor>, TEST_OTHER, Data, &typeid(DataMXFDescriptorHelper),
       Data},
      {"no kind", make<klvobj::MultipleDescriptor>, TEST_OTHER, Unknown, nullptr, Unknown},
  };
  for (const RecognitionCase &c : cases) {
    kiv_test::HeaderMetadataFixture header_metadata;
    klvobj::FileDescriptor *descriptor = c.make(header_metadata.get());
    // Rate and container label are set before the first query, because recognition reads them from
    // the descriptor.
    descriptor->setSampleRate(FRAME_RATE_25);
    descriptor->setEssenceContainer(Label(c.label));

    EXPECT_EQ(MXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), c.essence_type) << c.what;
    if (!c.helper) {
      // IsSupported answers Unknown without failing, but Create has no helper to return for such a
      // descriptor and asserts.
      EXPECT_TRUE(
          NamesExpression(failure_of([&] { MXFDescriptorHelper::Create(descriptor, 0x0103, g_Null_UL); }), "false"))
          << c.what;
      continue;
    }
    std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(descriptor, 0x0103, g_Null_UL));
    // typeid gives the class of the actual object when applied to a reference to a polymorphic
    // type; applied to the pointer it would give the pointer type.
    const MXFDescriptorHelper &made = *helper;
    EXPECT_TRUE(typeid(made) == *c.helper) << c.what;
    EXPECT_EQ(helper->GetEssenceType(), c.helper_essence_type) << c.what;
    // The same pointer, not an equal copy: the helper works on the descriptor it was given, and
    // changes made through it show up there.
    EXPECT_EQ(helper->GetFileDescriptor(), descriptor);
    // Maps the specific type to its kind, for example ANC_Data to Data and WAVE_PCM to Sound, so
    // exactly one of the three flags below is expected to be true.
    EssenceType generic = get_generic_essence_type(c.essence_type);
    EXPECT_EQ(helper->IsPicture(), generic == Picture) << c.what;
    EXPECT_EQ(helper->IsSound(), generic == Sound) << c.what;
    EXPECT_EQ(helper->IsData(), generic == Data) << c.what;
  }
  // A null descriptor is accepted and gives Unknown, so callers need no check of their own before
  // asking.
  EXPECT_EQ(MXFDescriptorHelper::IsSupported(nullptr, g_Null_UL), Unknown);
}

// Here the type alone selects the class, with no descriptor to look at. General types are
// recognised when reading but refused for writing, because they do not say what to write.
TEST(MXFDescriptorHelperTest, CreationForWriting) {
  struct {
    EssenceType essence_type;
    const std::type_info *helper;  // null: not supported for writing
  } cases[] = {
      {Unc_SD, &typeid(UncCDCIMXFDescriptorHelper)},
      {Avid_10b_Unc_HD_720p, &typeid(UncCDCIMXFDescriptorHelper)},
      {Avid_Unc_Alpha_HD_1080p, &typeid(UncRGBAMXFDescriptorHelper)},
      {WAVE_PCM, &typeid(WaveMXFDescriptorHelper)},
      {D10_AES3_PCM, &typeid(SoundMXFDescriptorHelper)},
      {ANC_Data, &typeid(ANCDataMXFDescriptorHelper)},
      {VBI_Data, &typeid(VBIDataMXFDescriptorHelper)},
      {AVCI_100_1080i, &typeid(AVCIMXFDescriptorHelper)},
      {AVC_High, &typeid(AVCMXFDescriptorHelper)},
      {D10_50, &typeid(D10MXFDescriptorHelper)},
      {VC3_DNXHR_HQ, &typeid(VC3MXFDescriptorHelper)},
      // the generic kinds and MGA are never written; the other codec kinds have no helper here
      {Unknown, nullptr},
      {Picture, nullptr},
      {Sound, nullptr},
      {Data, nullptr},
      {MGA, nullptr},
      {MGA_SADM, nullptr},
  };
  for (const auto &c : cases) {
    const char *name = essence_type_to_enum_string(c.essence_type);
    if (!c.helper) {
      // The result of Create is not kept: the call is expected to throw before it returns a
      // helper.
      EXPECT_TRUE(NamesExpression(failure_of([&] { MXFDescriptorHelper::Create(c.essence_type); }), "false")) << name;
      continue;
    }
    std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(c.essence_type));
    const MXFDescriptorHelper &made = *helper;
    // Compares the exact class. A cast would also accept a class derived from the expected one.
    EXPECT_TRUE(typeid(made) == *c.helper) << name;
    // The requested type is kept unchanged, in contrast to reading, where MGA ends up as Sound.
    EXPECT_EQ(helper->GetEssenceType(), c.essence_type) << name;
  }

  // each kind base only creates its own kind
  const std::function<void()> outside[] = {
      [] { delete PictureMXFDescriptorHelper::Create(WAVE_PCM); },
      [] { delete SoundMXFDescriptorHelper::Create(Unc_SD); },
      [] { delete SoundMXFDescriptorHelper::Create(MGA); },
      [] { delete DataMXFDescriptorHelper::Create(Unc_SD); },
  };
  for (const auto &f : outside) EXPECT_TRUE(NamesExpression(failure_of(f), "IsSupported(essence_type)"));
}

// These classes are complete enough to read a descriptor, but they know no concrete format.
// Creating a descriptor or choosing a container label therefore asserts, and a helper for a format
// has to override both.
TEST(MXFDescriptorHelperTest, GenericHelpersCannotCreate) {
  kiv_test::HeaderMetadataFixture header_metadata;
  PictureMXFDescriptorHelper picture;
  SoundMXFDescriptorHelper sound;
  MGAMXFDescriptorHelper mga;
  DataMXFDescriptorHelper data;
  EXPECT_EQ(mga.GetEssenceType(), MGA);
  // The picture base answers 0 for an unknown size, while the sound and data bases assert at the
  // end of this test. Code that asks for a size must know which kind it holds.
  EXPECT_EQ(picture.GetSampleSize(), 0u);
  EXPECT_EQ(picture.GetEditUnitSize(), 0u);
  // Calls through the base pointer, so the virtual functions of each class are the ones tested.
  MXFDescriptorHelper *helpers[] = {&picture, &sound, &mga, &data};
  for (MXFDescriptorHelper *helper : helpers) {
    EXPECT_TRUE(NamesExpression(failure_of([&] { helper->CreateFileDescriptor(header_metadata.get()); }), "false"));
    EXPECT_TRUE(NamesExpression(failure_of([&] { helper->ChooseEssenceContainerUL(); }), "false"));
  }
  EXPECT_TRUE(NamesExpression(failure_of([&] { sound.GetSampleSize(); }), "false"));
  EXPECT_TRUE(NamesExpression(failure_of([&] { data.GetSampleSize(); }), "false"));
}

}  // namespace
