// Sound descriptors of files that ffmpeg writes, recognised and read back: PCM in OP-1A and the
// AES3 sound of a D-10 file.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test/support/essence_parser/essence_test_support.h"
#include "src/mxf_helper/SoundMXFDescriptorHelper.h"
#include "src/mxf_helper/WaveMXFDescriptorHelper.h"
#include "test/support/objects/header_file_test_util.h"
#include "test/support/mxf_helper/descriptor_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

// The file descriptors of the file source packages, those inside a multiple descriptor included.
std::vector<klvobj::FileDescriptor *> FileDescriptors(klvobj::HeaderMetadata *header_metadata) {
  std::vector<klvobj::FileDescriptor *> result;
  // A package whose descriptor is not a multiple descriptor adds one entry, and a multiple
  // descriptor adds one entry for each of its sub-descriptors. Only that one level is opened.
  for (klvobj::SourcePackage *package : header_metadata->getPreface()->findFileSourcePackages()) {
    klvobj::GenericDescriptor *descriptor = package->getDescriptor();
    if (auto *multiple = dynamic_cast<klvobj::MultipleDescriptor *>(descriptor)) {
      for (klvobj::GenericDescriptor *sub_descriptor : multiple->getSubDescriptorUIDs())
        result.push_back(dynamic_cast<klvobj::FileDescriptor *>(sub_descriptor));
    } else {
      // A descriptor that is no file descriptor, or a missing one, goes into the list as null.
      // Callers must allow for that. Sound() does, because a dynamic_cast of a null pointer gives
      // null and the entry is skipped.
      result.push_back(dynamic_cast<klvobj::FileDescriptor *>(descriptor));
    }
  }
  return result;
}

// A file's header metadata and its one sound descriptor.
class SoundFile {
 public:
  // The file is opened before the body reads from it, and the header metadata is given the address
  // of the data model, so the members must keep their declared order.
  explicit SoundFile(const std::string &path) : file_(klvobj::File::openRead(path)), header_metadata_(&data_model_) {
    kiv_test::ReadHeaderMetadata(file_.get(), &header_metadata_);
  }

  // Returns null when the file has no sound descriptor, so the tests assert on the result before
  // they use it. With several, the expectation records a failure but the loop goes on, and the
  // last one is returned.
  klvobj::FileDescriptor *Sound() {
    klvobj::FileDescriptor *sound = nullptr;
    for (klvobj::FileDescriptor *descriptor : FileDescriptors(&header_metadata_)) {
      if (!dynamic_cast<klvobj::GenericSoundEssenceDescriptor *>(descriptor)) continue;
      EXPECT_FALSE(sound) << "more than one sound descriptor";
      sound = descriptor;
    }
    return sound;
  }

 private:
  std::unique_ptr<klvobj::File> file_;
  // Must stay declared before header_metadata_, which holds its address: it is then built first
  // and destroyed last.
  klvobj::DataModel data_model_;
  klvobj::HeaderMetadata header_metadata_;
};

TEST(FfmpegDescriptorRecognitionTest, OP1APCM) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = kiv_test::TempPath("op1a_pcm.mxf");
  ASSERT_TRUE(kiv_test::MakeFfmpegMxf(path));
  SoundFile file(path);
  klvobj::FileDescriptor *descriptor = file.Sound();
  ASSERT_TRUE(descriptor);
  EXPECT_EQ(MXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), WAVE_PCM);
  std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(descriptor, 0x0103, g_Null_UL));
  // The PCM items are read through the wave helper, so this cast also checks which kind of helper
  // Create() chose.
  auto *wave = dynamic_cast<WaveMXFDescriptorHelper *>(helper.get());
  ASSERT_TRUE(wave);
  EXPECT_TRUE(wave->IsFrameWrapped());
  EXPECT_TRUE(wave->GetSamplingRate() == mxfRational({48000, 1}));
  EXPECT_EQ(wave->GetQuantizationBits(), 16u);
  EXPECT_EQ(wave->GetChannelCount(), 1u);
  // One mono sample of 16 bits: 16 / 8 * 1 channel = 2 bytes.
  EXPECT_EQ(wave->GetSampleSize(), 2u);
}

TEST(FfmpegDescriptorRecognitionTest, D10AES3) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = kiv_test::TempPath("d10.mxf");
  ASSERT_TRUE(essence_test::make_d10_fixture(path, "pcm_s24le", kiv_test::TempPath("d10.pcm"), "s24le"));
  SoundFile file(path);
  klvobj::FileDescriptor *descriptor = file.Sound();
  ASSERT_TRUE(descriptor);
  EXPECT_EQ(MXFDescriptorHelper::IsSupported(descriptor, g_Null_UL), D10_AES3_PCM);
  std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(descriptor, 0x0103, g_Null_UL));
  const MXFDescriptorHelper &made = *helper;
  // typeid of a reference to a polymorphic object gives its dynamic type, so this demands exactly
  // the sound helper. The dynamic_cast below would also accept a class derived from it.
  EXPECT_TRUE(typeid(made) == typeid(SoundMXFDescriptorHelper));
  auto *sound = dynamic_cast<SoundMXFDescriptorHelper *>(helper.get());
  EXPECT_EQ(sound->GetEssenceType(), D10_AES3_PCM);
  EXPECT_TRUE(sound->IsFrameWrapped());
  EXPECT_EQ(sound->GetChannelCount(), 8u);
  EXPECT_EQ(sound->GetQuantizationBits(), 24u);
  // This is the descriptor's sample rate, 25 units a second to match the frame wrapping. It is not
  // the audio sampling rate, which the PCM test reads with GetSamplingRate().
  EXPECT_TRUE(sound->GetSampleRate() == mxfRational({25, 1}));
}

}  // namespace
