#ifndef KIV_TEST_AS02_AS02_TEST_SUPPORT_H_
#define KIV_TEST_AS02_AS02_TEST_SUPPORT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/as02/AS02Bundle.h"
#include "src/as02/AS02Clip.h"
#include "src/as02/AS02Track.h"
#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_helper/SoundMXFDescriptorHelper.h"
#include "src/mxf_helper/UniqueIdHelper.h"
#include "test/support/objects/header_file_test_util.h"
#include "test/support/test_util.h"

namespace kiv_test {

const mxfRational AS02_RATE_25 = {25, 1};
const mxfRational AS02_RATE_48K = {48000, 1};

// Stand-ins for the essence kinds, enough to drive the bundle: a picture kind writing one
// frame-wrapped element per frame (DV element key), and a sound kind writing one clip-wrapped
// element of 16-bit mono samples at 48 kHz.
class TestPictureTrack : public kiv::AS02Track {
 public:
  TestPictureTrack(kiv::AS02Clip *clip, uint32_t track_index, kiv::EssenceType essence_type, klvobj::File *file,
                   const std::string &rel_uri)
      : AS02Track(clip, track_index, essence_type, file, rel_uri) {
    mDescriptorHelper->SetFrameWrapped(true);
    // One sample is one frame here, so the container duration counts clip frames.
    mDescriptorHelper->SetSampleRate(clip->GetFrameRate());
    SetEssenceElementKey(
        {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x18, 0x01, 0x01, 0x00});
  }

  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override {
    // Data beyond num_samples whole frames is allowed and ignored; fewer bytes fail the check
    // before anything is written.
    KIV_CHECK(mMXFFile && size >= num_samples * mSampleSize);
    for (uint32_t i = 0; i < num_samples; i++) {
      mMXFFile->writeFixedKL(&mEssenceElementKey, mEssenceElementLLen, mSampleSize);
      KIV_CHECK(mMXFFile->write(data + i * mSampleSize, mSampleSize) == mSampleSize);
      // The checksum covers the frame bytes only, while the container size also counts the key and
      // length written before each frame.
      UpdateEssenceOnlyChecksum(data + i * mSampleSize, mSampleSize);
      mContainerSize += mxfKey_extlen + mEssenceElementLLen + mSampleSize;
      mContainerDuration++;
    }
  }
};

class TestSoundTrack : public kiv::AS02Track {
 public:
  TestSoundTrack(kiv::AS02Clip *clip, uint32_t track_index, kiv::EssenceType essence_type, klvobj::File *file,
                 const std::string &rel_uri)
      : AS02Track(clip, track_index, essence_type, file, rel_uri) {
    // The cast gives null if the essence type did not lead to a sound descriptor helper, and the
    // assertion stops there.
    kiv::SoundMXFDescriptorHelper *sound = dynamic_cast<kiv::SoundMXFDescriptorHelper *>(mDescriptorHelper);
    KIV_ASSERT(sound);
    sound->SetFrameWrapped(false);
    sound->SetSamplingRate(AS02_RATE_48K);
    // The sample rate equals the sampling rate, so durations of this track count audio samples and
    // not frames; GetOutputDuration converts them when asked.
    sound->SetSampleRate(AS02_RATE_48K);
    sound->SetQuantizationBits(16);
    sound->SetChannelCount(1);
    mIsPicture = false;
    KIV_CHECK(kiv::get_sample_sequence(clip->GetFrameRate(), AS02_RATE_48K, &mSampleSequence));
    SetEssenceElementKey(
        {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x16, 0x01, 0x02, 0x00});
  }

  // Successive calls append bare samples to the one element that PreSampleWriting opened, so the
  // container size grows by value bytes only and can serve as the element's length.
  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override {
    uint32_t write_size = num_samples * mSampleSize;
    KIV_CHECK(mMXFFile && size >= write_size);
    KIV_CHECK(mMXFFile->write(data, write_size) == write_size);
    UpdateEssenceOnlyChecksum(data, write_size);
    mContainerSize += write_size;
    mContainerDuration += num_samples;
  }

  int64_t GetOutputDuration(bool clip_frame_rate) const override {
    // The end offset is added, so a cut at the end is negative. With 48000 samples, a start offset
    // of 1920 and an end offset of -1920, 44160 samples remain: 23 frames at 25 fps, where a frame
    // takes 1920 samples.
    int64_t samples = mContainerDuration + mOutputEndOffset - mOutputStartOffset;
    if (samples <= 0) return 0;
    if (!clip_frame_rate) return samples;
    return kiv::convert_duration_lower(samples, mSampleSequence, kiv::get_sequence_size(mSampleSequence));
  }

 protected:
  // Writes the key with a length of 0 and remembers where, as the size is not known yet. The
  // length field is fixed at 8 bytes so that PostSampleWriting can overwrite it without moving the
  // samples.
  void PreSampleWriting() override {
    mElementPos = mMXFFile->tell();
    mMXFFile->writeFixedKL(&mEssenceElementKey, 8, 0);
  }

  void PostSampleWriting(klvobj::Partition *) override {
    int64_t end = mMXFFile->tell();
    mMXFFile->seek(mElementPos, SEEK_SET);
    mMXFFile->writeFixedKL(&mEssenceElementKey, 8, (uint64_t)mContainerSize);
    // Going back to the end keeps later writes from landing on the samples.
    mMXFFile->seek(end, SEEK_SET);
  }

 private:
  std::vector<uint32_t> mSampleSequence;
  int64_t mElementPos = 0;
};

// A clip whose version file is a stand-in of a few bytes, listed in the manifest like the real
// one; its tracks are the test kinds for IEC_DV_25 and WAVE_PCM and the library's for the rest.
class TestClip : public kiv::AS02Clip {
 public:
  // The bundle chooses the path and the matching relative URI, which the constructor needs for the
  // manifest. The caller owns the returned clip.
  static TestClip *OpenNew(kiv::AS02Bundle *bundle, mxfRational frame_rate) {
    std::string rel_uri;
    std::string filepath = bundle->CreatePrimaryVersionFilepath(&rel_uri);
    return new TestClip(bundle, filepath, rel_uri, frame_rate);
  }

  TestClip(kiv::AS02Bundle *bundle, const std::string &filepath, const std::string &rel_uri, mxfRational frame_rate)
      : AS02Clip(bundle, filepath, frame_rate) {
    bundle->GetManifest()->RegisterFile(rel_uri, kiv::VERSION_ROLE);
    WriteFileBytes(filepath, {'v', 'e', 'r', 's', 'i', 'o', 'n'});
  }

  kiv::UniqueIdHelper *GetTrackIdHelper() override { return &mTrackIdHelper; }
  kiv::UniqueIdHelper *GetStreamIdHelper() override { return &mStreamIdHelper; }

 protected:
  kiv::AS02Track *OpenTrack(klvobj::File *file, const std::string &rel_uri, uint32_t track_index,
                            kiv::EssenceType essence_type) override {
    if (essence_type == kiv::IEC_DV_25) return new TestPictureTrack(this, track_index, essence_type, file, rel_uri);
    if (essence_type == kiv::WAVE_PCM) return new TestSoundTrack(this, track_index, essence_type, file, rel_uri);
    return AS02Clip::OpenTrack(file, rel_uri, track_index, essence_type);
  }

 private:
  kiv::UniqueIdHelper mTrackIdHelper;
  kiv::UniqueIdHelper mStreamIdHelper;
};

// A bundle and its clip, deleted bundle first as the clip writer does.
struct TestBundle {
  TestBundle(const std::string &root, mxfRational frame_rate = AS02_RATE_25)
      : bundle(kiv::AS02Bundle::OpenNew(root, true, new kiv::DefaultMXFFileFactory(), true)),
        clip(TestClip::OpenNew(bundle.get(), frame_rate)) {}
  // Left to themselves, the members would be destroyed in reverse order of declaration, the clip
  // first; the explicit resets turn that round.
  ~TestBundle() {
    bundle.reset();
    clip.reset();
  }

  // The bundle must be declared before the clip, since the clip is opened with the bundle's
  // pointer during initialization.
  std::unique_ptr<kiv::AS02Bundle> bundle;
  std::unique_ptr<TestClip> clip;
};

const uint32_t DV25_FRAME_SIZE = 144000;

// A written file opened again with its header partition and header metadata read.
struct ReadBackFile {
  explicit ReadBackFile(const std::string &path)
      : file(klvobj::File::openRead(path)), header_metadata(new klvobj::HeaderMetadata(&data_model)) {
    ReadHeaderMetadata(file.get(), header_metadata.get());
  }
  klvobj::Preface *preface() { return header_metadata->getPreface(); }
  // Null when the primary package is not a source package.
  klvobj::SourcePackage *file_source_package() {
    return dynamic_cast<klvobj::SourcePackage *>(preface()->getPrimaryPackage());
  }
  // Gives the first material package in storage order, or null if there is none.
  klvobj::MaterialPackage *material_package() {
    for (klvobj::GenericPackage *package : preface()->getContentStorage()->getPackages()) {
      klvobj::MaterialPackage *material = dynamic_cast<klvobj::MaterialPackage *>(package);
      if (material) return material;
    }
    return nullptr;
  }

  // Declared first because the header metadata is built with its address; it is therefore also
  // destroyed last.
  klvobj::DataModel data_model;
  std::unique_ptr<klvobj::File> file;
  std::unique_ptr<klvobj::HeaderMetadata> header_metadata;
};

// Frames of a byte pattern that differs per frame, so that an MD5 over them shows order and
// framing.
inline std::vector<uint8_t> PatternFrames(uint32_t frame_size, uint32_t count) {
  std::vector<uint8_t> data((size_t)frame_size * count);
  // The frame index is added because i * 7 alone would repeat every second frame at a size of
  // 144000. With it, frames 0, 1 and 2 start with 0, 129 and 2.
  for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(i * 7 + i / frame_size);
  return data;
}

// The MD5 that md5sum gives for the file, or empty when md5sum cannot be run.
inline std::string Md5sum(const std::string &path) {
  std::string output;
  // The digest is the first 32 characters of the output, before the file name; anything shorter
  // counts as a failed run.
  if (RunCommand("md5sum '" + path + "'", &output) != 0 || output.size() < 32) return "";
  return output.substr(0, 32);
}

}  // namespace kiv_test

#endif
