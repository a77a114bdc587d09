/*
 * Sets up AS-11 clips for tests, feeds them essence and reads their metadata back. PreparedClip
 * stops at prepared header metadata, so that a test can drive the helper and inspect the
 * segmentation track. For a whole clip, MakeAS11Essence produces the frames and sound, NewAS11Clip
 * creates the tracks, the caller prepares the clip and WriteAS11Essence interleaves the samples.
 * Picture as track 0, sound as track 1 and 1920 sound samples a frame tie these functions
 * together.
 */
#ifndef KIV_TEST_AS11_AS11_CLIP_SUPPORT_H_
#define KIV_TEST_AS11_AS11_CLIP_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "src/as11/AS11WriterHelper.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/d10_mxf/D10File.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "test/support/d10_mxf/d10_essence_support.h"
#include "test/support/test_util.h"

namespace kiv_test {

// An OP-1A clip with one sound track and its header metadata prepared, as the helper needs it.
struct PreparedClip {
  explicit PreparedClip(kiv::Timecode start = kiv::Timecode()) {
    clip.reset(kiv::ClipWriter::OpenNewOP1AClip(kiv::OP1A_DEFAULT_FLAVOUR,
                                                klvobj::File::openNew(kiv_test::TempPath("prepared.mxf")), {25, 1}));
    kiv::ClipWriterTrack *sound = clip->CreateTrack(kiv::WAVE_PCM);
    sound->SetChannelCount(1);
    sound->SetQuantizationBits(16);
    // An invalid start leaves the clip's own start timecode alone. A valid one has to be set
    // before the header metadata is prepared.
    if (!start.IsInvalid()) clip->SetStartTimecode(start);
    clip->PrepareHeaderMetadata();
    helper.reset(new kiv::AS11WriterHelper(clip.get()));
  }
  klvobj::HeaderMetadata *hm() { return clip->GetHeaderMetadata(); }
  klvobj::MaterialPackage *material_package() { return hm()->getPreface()->findMaterialPackage(); }
  // A track name is optional, hence the haveTrackName test first. Components dereferences the
  // result, so it may be called only once the segmentation track exists.
  klvobj::Track *segmentation_track() {
    for (klvobj::GenericTrack *track : material_package()->getTracks())
      if (track->haveTrackName() && track->getTrackName() == "AS_11_Segmentation")
        return dynamic_cast<klvobj::Track *>(track);
    return nullptr;
  }
  // Each component as "segment <duration> <part>/<total>" or "filler <duration>", then the
  // sequence duration.
  std::vector<std::string> Components() {
    // A 100-frame part 1 of 2 and a 50-frame gap give "segment 100 1/2", "filler 50" and "duration
    // 150": one entry more than there are components.
    std::vector<std::string> result;
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(segmentation_track()->getSequence());
    for (klvobj::StructuralComponent *component : sequence->getStructuralComponents()) {
      std::string text;
      klvobj::DMSegment *segment = dynamic_cast<klvobj::DMSegment *>(component);
      if (segment) {
        kiv::AS11SegmentationFramework *framework =
            dynamic_cast<kiv::AS11SegmentationFramework *>(segment->getDMFramework());
        text = "segment " + std::to_string(component->getDuration()) + " " +
               std::to_string(framework->GetPartNumber()) + "/" + std::to_string(framework->GetPartTotal());
      } else {
        // EXPECT rather than ASSERT, because gtest's fatal macros do not compile in a function
        // that returns a value.
        EXPECT_TRUE(mxf_equals_key(component->getKey(), &MXF_SET_K(Filler)));
        text = "filler " + std::to_string(component->getDuration());
      }
      mxfUL data_def = component->getDataDefinition();
      EXPECT_TRUE(mxf_equals_ul(&data_def, &g_DescriptiveMetadata_datadef_label));
      result.push_back(text);
    }
    result.push_back("duration " + std::to_string(sequence->getDuration()));
    return result;
  }

  // Declared before helper so that it is destroyed after it: the helper is built on this clip's
  // raw pointer.
  std::unique_ptr<kiv::ClipWriter> clip;
  std::unique_ptr<kiv::AS11WriterHelper> helper;
};

// The "name : value" lines of mediainfo's output as "name: value".
inline std::set<std::string> MediainfoFields(const std::string &out) {
  std::set<std::string> fields;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    size_t colon = line.find(" : ");
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      // Cuts the column padding: "Format   : MXF" becomes "Format: MXF". For a name of blanks
      // alone, npos + 1 wraps to 0 and the whole name is erased.
      name.erase(name.find_last_not_of(' ') + 1);
      fields.insert(name + ": " + line.substr(colon + 3));
    }
    start = end + 1;
  }
  return fields;
}

// ffmpeg-made frames at 25/1: D-10 30 Mbit/s or uncompressed SD pictures, and one channel of
// 16-bit sound per frame.
struct AS11Essence {
  std::vector<std::vector<unsigned char>> frames;
  std::vector<unsigned char> audio;
};

// The result goes through a pointer because ASSERT needs a void function. A failed ASSERT leaves
// only this function, so the caller must check for a fatal failure itself.
inline void MakeAS11Essence(bool d10, uint32_t num_frames, AS11Essence *essence) {
  if (d10) {
    essence->frames = kiv_test::MakeD10Frames(kiv_test::D10_KINDS[0], num_frames, kiv_test::TempDir());
  } else {
    std::string raw_video = kiv_test::TempPath("in.uyvy");
    ASSERT_EQ(0,
              kiv_test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x576:rate=25 "
                                   "-frames:v " +
                                   std::to_string(num_frames) + " -f rawvideo -pix_fmt uyvy422 '" + raw_video + "'"));
    std::vector<unsigned char> video = kiv_test::ReadFileBytes(raw_video);
    // The raw file is frames back to back without headers. With two bytes a pixel, each one is 720
    // * 576 * 2 = 829440 bytes.
    ASSERT_EQ(0u, video.size() % num_frames);
    size_t frame_size = video.size() / num_frames;
    for (uint32_t i = 0; i < num_frames; i++)
      essence->frames.emplace_back(video.begin() + i * frame_size, video.begin() + (i + 1) * frame_size);
  }
  ASSERT_EQ(num_frames, essence->frames.size());
  std::string raw_audio = kiv_test::TempPath("in.pcm");
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=sample_rate=48000 -t " +
                                    std::to_string(num_frames * 0.04) + " -f s16le '" + raw_audio + "'"));
  essence->audio = kiv_test::ReadFileBytes(raw_audio);
  // At 48000 Hz a frame of 0.04 s has 1920 samples of two bytes, 3840 bytes in all.
  ASSERT_EQ((size_t)1920 * 2 * num_frames, essence->audio.size());
}

// An AS-11 D-10 clip, or an OP-1A clip of the flavour, starting at 10:00:00:00 with a picture
// and a sound track for the essence; the header metadata is not prepared yet.
inline std::unique_ptr<kiv::ClipWriter> NewAS11Clip(const std::string &path, bool d10, int op1a_flavour) {
  const mxfRational rate = {25, 1};
  std::unique_ptr<kiv::ClipWriter> clip(
      d10 ? kiv::ClipWriter::OpenNewD10Clip(kiv::D10File::D10_AS11_FLAVOUR, klvobj::File::openNew(path), rate)
          : kiv::ClipWriter::OpenNewOP1AClip(op1a_flavour, klvobj::File::openNew(path), rate));
  clip->SetStartTimecode(kiv::Timecode(rate, false, 10, 0, 0, 0));
  // The creation order fixes the track indexes that WriteAS11Essence uses: picture 0, sound 1.
  clip->CreateTrack(d10 ? kiv::D10_30 : kiv::Unc_SD);
  kiv::ClipWriterTrack *sound = clip->CreateTrack(kiv::WAVE_PCM);
  sound->SetChannelCount(1);
  sound->SetQuantizationBits(16);
  sound->SetSequenceOffset(0);
  return clip;
}

// After PrepareWrite.
inline void WriteAS11Essence(kiv::ClipWriter *clip, const AS11Essence &essence) {
  for (size_t i = 0; i < essence.frames.size(); i++) {
    clip->WriteSamples(0, essence.frames[i].data(), (uint32_t)essence.frames[i].size(), 1);
    // Frame i owns the 3840 bytes from i * 3840, so frame 2 starts at byte 7680. The audio must
    // cover every frame, as MakeAS11Essence asserts.
    clip->WriteSamples(1, &essence.audio[i * 1920 * 2], 1920 * 2, 1920);
  }
}

}  // namespace kiv_test

#endif
