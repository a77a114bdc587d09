// The sound helpers: WAVE and AES3 descriptors of the plain, RDD 9 and ARD ZDF flavours with
// their defaults, channel status, labels and sizes; a second update; D-10 and MGA recognition;
// reading back through header metadata bytes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/MGAMXFDescriptorHelper.h"
#include "src/mxf_helper/SoundMXFDescriptorHelper.h"
#include "src/mxf_helper/WaveMXFDescriptorHelper.h"
#include "test/support/mxf_helper/descriptor_test_support.h"

using namespace kiv;
using kiv_test::failure_of;
using kiv_test::Label;
using kiv_test::LabelText;
using kiv_test::NamesExpression;

namespace {

// Both markers lie outside the values expected in the table. Zero could not mark a missing item,
// because an audio reference level of 0 is a real expectation for RDD 9.
const char TEST_NONE[] = "-";
const int NO_ITEM = 1000;

// Gives two lower-case hex digits per byte, without separators, so a whole channel status block
// compares as one string. The buffer of 3 holds the two digits and the terminating null.
std::string FixedDataText(const mxfAES3FixedData &data) {
  std::string text;
  char hex[3];
  for (uint8_t byte : data.bytes) {
    snprintf(hex, sizeof(hex), "%02x", byte);
    text += hex;
  }
  return text;
}

TEST(WaveMXFDescriptorHelperTest, Flavours) {
  // Both strings must come to 48 digits, the text of a 24-byte block: 2 + 46 here, and 6 + 40 + 2
  // for the next one.
  const std::string rdd9_block = "85" + std::string(46, '0');
  const std::string hdf_block = "850004" + std::string(40, '0') + "60";
  // Flavours 0x09, 0x12 and 0x92 bring an AES3 descriptor unasked, while 0x02 gets one only
  // through use_aes3. In the container labels the second to last byte follows descriptor and
  // wrapping together: 01 is wave by frame, 02 wave by clip, 03 AES3 by frame and 04 AES3 by clip.
  // Flavour 0x92 is 0x12 with the bit 0x80 added, and that bit changes the expected compression
  // label, reference level, channel status mode and fixed data.
  const struct {
    const char *what;
    int flavour;
    bool use_aes3;
    bool frame_wrapped;
    bool aes3;
    int locked;           // NO_ITEM: absent
    int audio_ref_level;  // NO_ITEM: absent
    const char *compression;
    int channel_status_mode;  // NO_ITEM: absent
    const std::string *fixed_data;
    const char *container;
  } cases[] = {
      {"plain", 0x01, false, true, false, NO_ITEM, NO_ITEM, TEST_NONE, NO_ITEM, nullptr,
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.06.01.00"},
      {"plain clip", 0x02, false, false, false, NO_ITEM, NO_ITEM, TEST_NONE, NO_ITEM, nullptr,
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.06.02.00"},
      {"AES3 asked for", 0x02, true, false, true, NO_ITEM, NO_ITEM, TEST_NONE, NO_ITEM, nullptr,
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.06.04.00"},
      {"RDD 9", 0x09, false, true, true, 1, 0, TEST_NONE, 1, &rdd9_block,
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.06.03.00"},
      {"ARD ZDF HDF", 0x12, false, true, true, 1, NO_ITEM, "06.0e.2b.34.04.01.01.01.04.02.02.01.7f.00.00.00", 2,
       &hdf_block, "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.06.03.00"},
      {"ARD ZDF XDF", 0x92, false, true, true, 1, 0, "06.0e.2b.34.04.01.01.0a.04.02.02.01.01.00.00.00", 1, &rdd9_block,
       "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.06.03.00"},
  };
  for (const auto &c : cases) {
    kiv_test::HeaderMetadataFixture header_metadata;
    WaveMXFDescriptorHelper helper;
    helper.SetFlavour(c.flavour);
    helper.SetFrameWrapped(c.frame_wrapped);
    helper.SetUseAES3AudioDescriptor(c.use_aes3);
    helper.SetQuantizationBits(24);
    helper.SetChannelCount(2);
    helper.SetSampleRate(FRAME_RATE_25);
    // All settings are made before this call because the flavour and the AES3 flag decide which
    // class is created. An AES3 descriptor is also a wave descriptor, so this cast fits every row
    // and the next one tells the two apart.
    auto *wave = dynamic_cast<klvobj::WaveAudioDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
    ASSERT_TRUE(wave) << c.what;
    auto *aes3 = dynamic_cast<klvobj::AES3AudioDescriptor *>(wave);
    EXPECT_EQ(aes3 != nullptr, c.aes3) << c.what;

    EXPECT_EQ(LabelText(wave->getEssenceContainer()), c.container) << c.what;
    EXPECT_TRUE(wave->getSampleRate() == FRAME_RATE_25) << c.what;
    EXPECT_TRUE(wave->getAudioSamplingRate() == SAMPLING_RATE_48K) << c.what;
    EXPECT_EQ(wave->getChannelCount(), 2u);
    EXPECT_EQ(wave->getQuantizationBits(), 24u);
    // 24-bit stereo at 48 kHz
    EXPECT_EQ(wave->getBlockAlign(), 6);
    // Two channels of 3 bytes make a 6-byte block, and 48000 x 6 = 288000 bytes a second.
    EXPECT_EQ(wave->getAvgBps(), 288000u);
    EXPECT_EQ(helper.GetSampleSize(), 6u);
    EXPECT_EQ(wave->haveLocked() ? (int)wave->getLocked() : NO_ITEM, c.locked) << c.what;
    EXPECT_EQ(wave->haveAudioRefLevel() ? wave->getAudioRefLevel() : NO_ITEM, c.audio_ref_level) << c.what;
    EXPECT_EQ(wave->haveSoundEssenceCompression() ? LabelText(wave->getSoundEssenceCompression()) : TEST_NONE,
              c.compression)
        << c.what;
    // None of the flavours supplies a sequence offset or a dialogue level, so without a setter
    // call both items stay out.
    EXPECT_FALSE(wave->haveSequenceOffset());
    EXPECT_FALSE(wave->haveDialNorm());
    if (!aes3) continue;
    EXPECT_EQ(aes3->haveChannelStatusMode(), c.channel_status_mode != NO_ITEM) << c.what;
    EXPECT_EQ(aes3->haveFixedChannelStatusData(), c.fixed_data != nullptr) << c.what;
    // The row that merely asks for AES3 ends here: it has neither mode nor block, and fixed_data
    // is null and must not be dereferenced below.
    if (!c.fixed_data) continue;

    // the writers update again when they learn more: the arrays keep one entry each
    for (int update = 0; update < 2; update++) {
      // The first pass checks the state left by CreateFileDescriptor, the second the state after
      // one more update. An update that appended instead of replacing would give arrays of two
      // entries.
      if (update) helper.UpdateFileDescriptor();
      std::vector<uint8_t> modes = aes3->getChannelStatusMode();
      std::vector<mxfAES3FixedData> fixed = aes3->getFixedChannelStatusData();
      ASSERT_EQ(modes.size(), 1u) << c.what << " update " << update;
      ASSERT_EQ(fixed.size(), 1u) << c.what << " update " << update;
      EXPECT_EQ(modes[0], c.channel_status_mode) << c.what;
      EXPECT_EQ(FixedDataText(fixed[0]), *c.fixed_data) << c.what;
    }
  }
}

// Flavour 0x09 alone gives locked sound and a reference level of 0, as the table above shows. The
// values false and -20 therefore prove that a setter called before creation beats the flavour's
// default.
TEST(WaveMXFDescriptorHelperTest, SetValuesWinAndSizes) {
  kiv_test::HeaderMetadataFixture header_metadata;
  WaveMXFDescriptorHelper helper;
  helper.SetFlavour(0x09);
  helper.SetLocked(false);
  helper.SetAudioRefLevel(-20);
  helper.SetDialNorm(-31);
  helper.SetQuantizationBits(20);
  helper.SetSequenceOffset(2);
  auto *wave = dynamic_cast<klvobj::WaveAudioDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
  EXPECT_FALSE(wave->getLocked());
  EXPECT_EQ(wave->getAudioRefLevel(), -20);
  EXPECT_EQ(wave->getDialNorm(), -31);
  EXPECT_EQ(wave->getSequenceOffset(), 2);
  // 20-bit mono
  EXPECT_EQ(wave->getBlockAlign(), 3);
  // A 20-bit sample takes up 3 whole bytes, so one channel at the default 48 kHz needs 48000 x 3 =
  // 144000 bytes a second.
  EXPECT_EQ(wave->getAvgBps(), 144000u);

  // 0 and 33 are the nearest values outside the accepted 1 to 32. The expected text is the
  // condition itself, so a change to how the helper spells it has to be matched here.
  EXPECT_TRUE(
      NamesExpression(failure_of([] { WaveMXFDescriptorHelper().SetQuantizationBits(0); }), "bits > 0 && bits <= 32"));
  EXPECT_TRUE(
      NamesExpression(failure_of([] { WaveMXFDescriptorHelper().SetQuantizationBits(33); }), "bits > 0 && bits <= 32"));

  // a rate with a zero denominator has no byte rate
  WaveMXFDescriptorHelper bad_rate;
  // The setter stands outside failure_of and must accept the rate; the failure is due only when
  // the descriptor is created and the byte rate is worked out.
  bad_rate.SetSamplingRate({48000, 0});
  EXPECT_NE(failure_of([&] { bad_rate.CreateFileDescriptor(header_metadata.get()); }), "(no exception)");
}

// The setter also acts on a descriptor that already exists. An offset of 0 adds no item where
// there is none, but once 3 has been stored it must overwrite that value, or the old offset would
// remain in the descriptor.
TEST(WaveMXFDescriptorHelperTest, SequenceOffset) {
  kiv_test::HeaderMetadataFixture header_metadata;
  WaveMXFDescriptorHelper helper;
  auto *wave = dynamic_cast<klvobj::WaveAudioDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
  helper.SetSequenceOffset(0);
  EXPECT_FALSE(wave->haveSequenceOffset());
  helper.SetSequenceOffset(3);
  EXPECT_EQ(wave->getSequenceOffset(), 3);
  helper.SetSequenceOffset(0);
  ASSERT_TRUE(wave->haveSequenceOffset());
  EXPECT_EQ(wave->getSequenceOffset(), 0);
}

TEST(WaveMXFDescriptorHelperTest, ProfilesNeedAnAES3Descriptor) {
  kiv_test::HeaderMetadataFixture header_metadata;
  // the XDF bit alone does not choose the AES3 descriptor
  WaveMXFDescriptorHelper helper;
  helper.SetFlavour(0x80);
  EXPECT_TRUE(
      NamesExpression(failure_of([&] { helper.CreateFileDescriptor(header_metadata.get()); }), "aes3_descriptor"));

  // A picture descriptor must be refused by both helpers, though by different checks: the sound
  // helper fails on the descriptor's class, the wave helper already on its own IsSupported.
  auto *picture = new klvobj::CDCIEssenceDescriptor(header_metadata.get());
  picture->setSampleRate(FRAME_RATE_25);
  SoundMXFDescriptorHelper sound;
  EXPECT_TRUE(NamesExpression(failure_of([&] { sound.Initialize(picture, 0x0103, g_Null_UL); }), "sound_descriptor"));
  WaveMXFDescriptorHelper wave;
  EXPECT_TRUE(NamesExpression(failure_of([&] { wave.Initialize(picture, 0x0103, g_Null_UL); }),
                              "IsSupported(file_descriptor, alternative_ec_label)"));
}

TEST(WaveMXFDescriptorHelperTest, ReadBack) {
  kiv_test::HeaderMetadataFixture header_metadata;
  WaveMXFDescriptorHelper helper;
  helper.SetFlavour(0x09);
  helper.SetFrameWrapped(false);
  helper.SetChannelCount(4);
  helper.SetSamplingRate({96000, 1});
  helper.SetReferenceImageEditRate(FRAME_RATE_2997);
  // The reader works on a descriptor rebuilt from the metadata bytes, so what it reports must have
  // been stored as items and cannot come from the state of the writing helper.
  klvobj::FileDescriptor *read = header_metadata.RoundTrip(helper.CreateFileDescriptor(header_metadata.get()));
  ASSERT_TRUE(read);
  EXPECT_EQ(MXFDescriptorHelper::IsSupported(read, g_Null_UL), WAVE_PCM);
  std::unique_ptr<MXFDescriptorHelper> created(MXFDescriptorHelper::Create(read, 0x0103, g_Null_UL));
  auto *reader = dynamic_cast<WaveMXFDescriptorHelper *>(created.get());
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetEssenceType(), WAVE_PCM);
  EXPECT_FALSE(reader->IsFrameWrapped());
  EXPECT_TRUE(reader->GetSamplingRate() == mxfRational({96000, 1}));
  EXPECT_EQ(reader->GetChannelCount(), 4u);
  // The bit depth was not set above, so 16 is the writer's default. The locked flag and the audio
  // reference level checked next were not set either and come from flavour 0x09.
  EXPECT_EQ(reader->GetQuantizationBits(), 16u);
  EXPECT_TRUE(reader->HaveLocked());
  EXPECT_TRUE(reader->GetLocked());
  EXPECT_TRUE(reader->HaveAudioRefLevel());
  EXPECT_FALSE(reader->HaveDialNorm());
  EXPECT_TRUE(reader->GetReferenceImageEditRate() == FRAME_RATE_2997);
  EXPECT_FALSE(reader->HaveReferenceAudioAlignmentLevel());
  // a helper created for reading keeps the default flavour
  EXPECT_EQ(reader->GetFlavour(), 0x01);
  // Four channels of 2 bytes each.
  EXPECT_EQ(reader->GetSampleSize(), 8u);

  // items this descriptor lacks are copied from another one
  WaveMXFDescriptorHelper other;
  // This helper sets one item that the first descriptor lacks and one that it already has, so the
  // update must treat the two differently.
  other.SetReferenceAudioAlignmentLevel(-18);
  other.SetReferenceImageEditRate(FRAME_RATE_25);
  klvobj::FileDescriptor *other_descriptor = other.CreateFileDescriptor(header_metadata.get());
  helper.UpdateFileDescriptor(other_descriptor);
  auto *wave = dynamic_cast<klvobj::WaveAudioDescriptor *>(helper.GetFileDescriptor());
  EXPECT_EQ(wave->getReferenceAudioAlignmentLevel(), -18);
  // The edit rate was already there, so the other descriptor's 25 must not replace it.
  EXPECT_TRUE(wave->getReferenceImageEditRate() == FRAME_RATE_2997);
}

// Sets just the sample rate and the container, so recognition can rest only on the class, the
// label and whatever a test adds afterwards. In particular there is no compression label yet.
// Callers get a bare pointer that they do not delete; the descriptor is created in the given
// header metadata, which has to outlive its use.
klvobj::GenericSoundEssenceDescriptor *make_sound(klvobj::HeaderMetadata *header_metadata, bool mga,
                                                  const char *label) {
  klvobj::GenericSoundEssenceDescriptor *descriptor;
  if (mga)
    descriptor = new klvobj::MGASoundEssenceDescriptor(header_metadata);
  else
    descriptor = new klvobj::WaveAudioDescriptor(header_metadata);
  descriptor->setSampleRate(FRAME_RATE_25);
  descriptor->setEssenceContainer(Label(label));
  return descriptor;
}

// Each call appends one more sub-descriptor and leaves the earlier ones in place. Only the payload
// label varies; the link ID, index and identifier are fixed fillers.
void add_mga_metadata(klvobj::HeaderMetadata *header_metadata, klvobj::GenericSoundEssenceDescriptor *descriptor,
                      const char *payload) {
  auto *metadata = new klvobj::MGAAudioMetadataSubDescriptor(header_metadata);
  metadata->setMGALinkID(g_Null_UUID);
  metadata->setMGAAudioMetadataIndex(1);
  metadata->setMGAAudioMetadataIdentifier(1);
  metadata->setMGAAudioMetadataPayloadULArray(std::vector<mxfUL>{Label(payload)});
  descriptor->appendSubDescriptors(metadata);
}

// The descriptor mga is built up step by step, and each check depends on the steps before it, so
// their order matters: Sound without a compression label, MGA with one, MGA_SADM once the right
// metadata is attached.
TEST(SoundMXFDescriptorHelperTest, D10AndMGARecognition) {
  const char MGA_FRAME[] = "06.0e.2b.34.04.01.01.0d.0d.01.03.01.02.25.01.00";
  const char MGA_CLIP[] = "06.0e.2b.34.04.01.01.0d.0d.01.03.01.02.25.02.00";
  const char TEST_SADM[] = "06.0e.2b.34.04.01.01.0d.04.04.02.12.00.00.00.00";
  const char TEST_OTHER[] = "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.7f.01.00";
  kiv_test::HeaderMetadataFixture header_metadata;
  klvobj::HeaderMetadata *hm = header_metadata.get();

  // D-10 sound by either label, every class below the generic sound descriptor
  for (const char *label :
       {"06.0e.2b.34.04.01.01.01.0d.01.03.01.02.01.01.01", "06.0e.2b.34.04.01.01.02.0d.01.03.01.02.01.06.01"}) {
    klvobj::GenericSoundEssenceDescriptor *descriptor = make_sound(hm, false, label);
    EXPECT_EQ(SoundMXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), D10_AES3_PCM) << label;
    std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(descriptor, 0x0103, g_Null_UL));
    // Comparing typeid through a reference tests the exact runtime class, whereas dynamic_cast
    // would also accept a subclass.
    const MXFDescriptorHelper &made = *helper;
    EXPECT_TRUE(typeid(made) == typeid(SoundMXFDescriptorHelper));
    EXPECT_EQ(helper->GetEssenceType(), D10_AES3_PCM);
    EXPECT_TRUE(helper->IsFrameWrapped());
    // Here the descriptor's own container label is of no use, and the D-10 label arrives as the
    // alternative argument. Being of another class than the first descriptor, it also shows that
    // the class does not matter.
    klvobj::GenericSoundEssenceDescriptor *other = make_sound(hm, true, TEST_OTHER);
    EXPECT_EQ(SoundMXFDescriptorHelper::IsSupported(other, Label(label)), D10_AES3_PCM) << label;
  }
  // With 07 in the second to last byte, where the accepted labels have 01 or 06, the answer falls
  // back to Sound.
  EXPECT_EQ(SoundMXFDescriptorHelper::IsSupported(
                make_sound(hm, false, "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.01.07.01"), g_Null_UL),
            Sound);

  klvobj::GenericSoundEssenceDescriptor *mga = make_sound(hm, true, MGA_FRAME);
  EXPECT_EQ(SoundMXFDescriptorHelper::IsSupported(mga, g_Null_UL), Sound);  // no compression label
  mga->setSoundEssenceCompression(Label("06.0e.2b.34.04.01.01.01.04.02.02.01.02.01.00.00"));
  EXPECT_EQ(SoundMXFDescriptorHelper::IsSupported(mga, g_Null_UL), MGA);
  // A matching container label is not enough without the compression label. Asked directly, the
  // MGA helper answers Unknown where the sound helper above answers Sound.
  EXPECT_EQ(MGAMXFDescriptorHelper::IsSupported(make_sound(hm, true, TEST_OTHER), Label(MGA_CLIP)), Unknown);
  klvobj::GenericSoundEssenceDescriptor *clip = make_sound(hm, true, TEST_OTHER);
  clip->setSoundEssenceCompression(g_MGA_UNC_SOUND_compdef_label);
  EXPECT_EQ(MGAMXFDescriptorHelper::IsSupported(clip, Label(MGA_CLIP)), MGA);

  // S-ADM metadata only with the payload label exactly
  add_mga_metadata(hm, mga, "06.0e.2b.34.04.01.01.01.04.04.02.12.00.00.00.00");
  EXPECT_EQ(SoundMXFDescriptorHelper::IsSupported(mga, g_Null_UL), MGA);
  // The metadata with the other label is still attached in front of this one, so the search has to
  // look beyond the first sub-descriptor.
  add_mga_metadata(hm, mga, TEST_SADM);
  EXPECT_EQ(SoundMXFDescriptorHelper::IsSupported(mga, g_Null_UL), MGA_SADM);

  // recognised, but described by a plain sound helper
  std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(mga, 0x0103, g_Null_UL));
  const MXFDescriptorHelper &made = *helper;
  EXPECT_TRUE(typeid(made) == typeid(SoundMXFDescriptorHelper));
  EXPECT_EQ(helper->GetEssenceType(), Sound);
  // This overload takes an essence type instead of a descriptor: the MGA types belong to the MGA
  // helper, and the sound helper must not claim MGA although it is the class created just above.
  EXPECT_TRUE(MGAMXFDescriptorHelper::IsSupported(MGA_SADM));
  EXPECT_FALSE(SoundMXFDescriptorHelper::IsSupported(MGA));
}

}  // namespace
