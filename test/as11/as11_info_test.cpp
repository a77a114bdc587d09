/*
 * Exercises the AS-11 reader on header metadata built in memory. A prepared clip supplies valid
 * metadata through the writer helper, each case then adds to it or damages it, and the reader's
 * result and public fields are compared with what should have been recognised. Later tests cover
 * how segment starts are worked out and what happens when no material package exists. The cases
 * show that a track with an unexpected structure is passed over as a whole and does not raise an
 * error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "objects/HeaderMetadata.h"
#include "src/as11/AS11Info.h"
#include "test/support/as11/as11_clip_support.h"
#include "test/support/mxf/header_metadata_test_util.h"

using namespace kiv;
using kiv_test::PreparedClip;

namespace {

// Relies on the helper having just added a track, so that the newest one is at the back; the list
// must not be empty.
klvobj::GenericTrack *last_track(PreparedClip *clip) { return clip->material_package()->getTracks().back(); }

// Gives null when the track holds something other than a Sequence. The cases use the result
// directly, so they call this on tracks the helper built.
klvobj::Sequence *sequence_of(klvobj::GenericTrack *track) {
  return dynamic_cast<klvobj::Sequence *>(track->getSequence());
}

}  // namespace

// What the reader finds in header metadata that the writer helper made and a case then changed.
TEST(AS11InfoTest, FindsFrameworksAndSegmentation) {
  struct Case {
    const char *name;
    // Runs on a fresh clip before the reader does; the fields after it are what the reader should
    // then report.
    std::function<void(PreparedClip *)> make;
    bool found;
    int core;  // 0 none, else the programme title's number
    bool ukdpp;
    size_t segments;
    mxfRational rate;
  } cases[] = {
      {"nothing", [](PreparedClip *) {}, false, 0, false, 0, {0, 1}},
      {"later core wins",
       [](PreparedClip *c) {
         for (int i = 1; i <= 2; i++) {
           // Two core frameworks titled "1" and "2" go onto the clip, and the reader must end up
           // with "2", the one inserted last.
           AS11CoreFramework *core = new AS11CoreFramework(c->hm());
           core->SetProgrammeTitle(std::to_string(i));
           c->helper->InsertAS11CoreFramework(core);
         }
         c->helper->InsertUKDPPFramework(new UKDPPFramework(c->hm()));
       },
       true,
       2,
       true,
       0,
       {0, 1}},
      {"two segments on a static track",
       [](PreparedClip *c) {
         c->helper->InsertAS11CoreFramework(new AS11CoreFramework(c->hm()));
         // The additional segment gives the static track two components. The reader then ignores
         // the track, including the well-formed core framework in its first segment.
         klvobj::DMSegment *extra = new klvobj::DMSegment(c->hm());
         extra->setDataDefinition(g_DescriptiveMetadata_datadef_label);
         sequence_of(last_track(c))->appendStructuralComponents(extra);
       },
       false,
       0,
       false,
       0,
       {0, 1}},
      {"segmentation rate normalised",
       [](PreparedClip *c) {
         // The gap between position 10 and 20 becomes a filler, so the sequence has three
         // components: segment, filler, segment. The edit rate 60000/2002 is set afterwards to
         // show that it is reduced by 2 to 30000/1001.
         c->helper->InsertPosSegmentation({{0, 10, 1, 1}, {20, 5, 1, 1}});
         dynamic_cast<klvobj::Track *>(last_track(c))->setEditRate({60000, 2002});
       },
       true,
       0,
       false,
       3,
       {30000, 1001}},
      {"segment without framework",
       [](PreparedClip *c) {
         c->helper->InsertPosSegmentation({{0, 10, 1, 1}});
         // A segment with no framework attached spoils the whole segmentation: the valid segment
         // before it is dropped as well and the rate stays 0/1.
         klvobj::DMSegment *bare = new klvobj::DMSegment(c->hm());
         bare->setDataDefinition(g_DescriptiveMetadata_datadef_label);
         bare->setDuration(1);
         sequence_of(last_track(c))->appendStructuralComponents(bare);
       },
       false,
       0,
       false,
       0,
       {0, 1}},
      {"source clip in segmentation",
       [](PreparedClip *c) {
         c->helper->InsertPosSegmentation({{0, 10, 1, 1}});
         // A source clip is neither a filler nor a descriptive segment, so the segmentation is
         // rejected in the same way.
         klvobj::SourceClip *clip = new klvobj::SourceClip(c->hm());
         clip->setDataDefinition(g_DescriptiveMetadata_datadef_label);
         clip->setDuration(1);
         sequence_of(last_track(c))->appendStructuralComponents(clip);
       },
       false,
       0,
       false,
       0,
       {0, 1}},
      {"empty segmentation", [](PreparedClip *c) { c->helper->InsertPosSegmentation({}); }, false, 0, false, 0, {0, 1}},
      {"malformed specification identifiers",
       [](PreparedClip *c) {
         // Three bytes are too few for the 8 byte header of a batch (element count and element
         // size). The reader has to treat the item as unusable and return false without letting an
         // exception out.
         uint8_t bytes[3] = {0, 0, 1};
         c->hm()->getPreface()->setRawBytesItem(&g_Preface_SpecificationIdentifiers_item_key, {bytes, 3});
       },
       false,
       0,
       false,
       0,
       {0, 1}},
      {"specification identifiers only",
       [](PreparedClip *c) { c->helper->SetSpecificationId(AS11_X8_SPEC); },
       true,
       0,
       false,
       0,
       {0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PreparedClip clip;
    c.make(&clip);
    AS11Info info;
    EXPECT_EQ(c.found, info.Read(clip.hm()));
    EXPECT_EQ(c.core != 0, info.core != nullptr);
    // Compares the title only when a core framework is both expected and found, because reading it
    // from a null pointer would end the run.
    if (info.core && c.core) {
      EXPECT_EQ(std::to_string(c.core), info.core->GetProgrammeTitle());
    }
    EXPECT_EQ(c.ukdpp, info.ukdpp != nullptr);
    EXPECT_EQ(c.segments, info.segmentation.size());
    EXPECT_EQ(c.rate.numerator, info.segmentation_rate.numerator);
    EXPECT_EQ(c.rate.denominator, info.segmentation_rate.denominator);
  }
}

// Segment starts count the fillers; the report's "som" is the start timecode advanced by them.
TEST(AS11InfoTest, SegmentStarts) {
  PreparedClip clip;
  clip.helper->InsertPosSegmentation({{0, 100, 1, 2}, {125, 50, 2, 2}});
  AS11Info info;
  ASSERT_TRUE(info.Read(clip.hm()));
  std::vector<AS11SegmentInfo> segments = info.GetSegments();
  ASSERT_EQ(2u, segments.size());
  EXPECT_EQ(0, segments[0].start);
  // The first segment ends at 100 and the filler covers 25 more, so the second starts at 125. The
  // filler itself is not among the returned segments.
  EXPECT_EQ(125, segments[1].start);
  EXPECT_EQ(50, segments[1].duration);
  Timecode som(info.segmentation_rate, false, 10, 0, 0, 0);
  som.AddOffset(segments[1].start, info.segmentation_rate);
  // 125 frames at 25 fps are exactly 5 seconds, which gives 10:00:05:00.
  EXPECT_EQ(5, som.GetSecond());
  EXPECT_EQ(0, som.GetFrame());
  // No core framework was inserted, so this is the version assumed in its absence.
  EXPECT_EQ(0x0100, info.GetShimVersion());
}

// Specification identifiers without a material package: a warning and nothing found.
TEST(AS11InfoTest, NoMaterialPackage) {
  klvobj::DataModel data_model;
  klvobj::HeaderMetadata header_metadata(&data_model);
  AS11Info::RegisterExtensions(&header_metadata);
  klvobj::Preface *preface = new klvobj::Preface(&header_metadata);
  klvobj::ContentStorage *storage = new klvobj::ContentStorage(&header_metadata);
  preface->setContentStorage(storage);
  // An explicitly empty package list, so the search for a material package runs and finds nothing.
  storage->setPackages(std::vector<klvobj::GenericPackage *>());
  preface->appendULArrayItem(&g_Preface_SpecificationIdentifiers_item_key, AS11_CORE_DM_SCHEME_LABEL);

  // Has to exist before Read is called in order to catch its warning.
  hm_test::LogCapture log;
  AS11Info info;
  EXPECT_FALSE(info.Read(&header_metadata));
  EXPECT_TRUE(log.Has("No material package found\n", MXF_WLOG));
  // The identifiers are kept although Read returns false, so the failure to find a package does
  // not discard them.
  EXPECT_EQ(1u, info.spec_identifiers.size());
}
