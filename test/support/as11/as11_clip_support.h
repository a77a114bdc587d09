#ifndef KIV_TEST_AS11_AS11_CLIP_SUPPORT_H_
#define KIV_TEST_AS11_AS11_CLIP_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "src/as11/AS11WriterHelper.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/mxf_op1a/OP1AFile.h"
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
    if (!start.IsInvalid()) clip->SetStartTimecode(start);
    clip->PrepareHeaderMetadata();
    helper.reset(new kiv::AS11WriterHelper(clip.get()));
  }
  klvobj::HeaderMetadata *hm() { return clip->GetHeaderMetadata(); }
  klvobj::MaterialPackage *material_package() { return hm()->getPreface()->findMaterialPackage(); }
  klvobj::Track *segmentation_track() {
    for (klvobj::GenericTrack *track : material_package()->getTracks())
      if (track->haveTrackName() && track->getTrackName() == "AS_11_Segmentation")
        return dynamic_cast<klvobj::Track *>(track);
    return nullptr;
  }
  // Each component as "segment <duration> <part>/<total>" or "filler <duration>", then the
  // sequence duration.
  std::vector<std::string> Components() {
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

  std::unique_ptr<kiv::ClipWriter> clip;
  std::unique_ptr<kiv::AS11WriterHelper> helper;
};

}  // namespace kiv_test

#endif
