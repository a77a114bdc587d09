/*
 * Tests how the writer helper places AS-11 metadata in a clip's header metadata, mostly without
 * writing essence. Segments given by position or by timecode become a sequence of segments and
 * fillers, which can afterwards be completed to the package duration. The tests compare the
 * resulting components as short text lines and check the messages of rejected input. The last test
 * follows the specification labels, scheme labels and static tracks down to the order of the
 * underlying sets.
 */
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
#include "src/wave/WaveFileIO.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "test/support/as11/as11_clip_support.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::failure_of;
using kiv_test::PreparedClip;

namespace {

const mxfRational RATE_25 = {25, 1};

// Prints the last eight octets, which is where the specification labels differ. The first eight
// are compared separately in the test.
std::string label_tail(const mxfUL &label) {
  char text[64];
  snprintf(text, sizeof(text), "%02x.%02x.%02x.%02x.%02x.%02x.%02x.%02x", label.octet8, label.octet9, label.octet10,
           label.octet11, label.octet12, label.octet13, label.octet14, label.octet15);
  return text;
}

}  // namespace

// Segments by position, then completion to the package duration with and without a filler.
TEST(AS11WriterHelperTest, PositionSegmentationAndCompletion) {
  struct Case {
    std::vector<AS11PosSegment> segments;
    int64_t package_duration;  // -1: no completion
    bool add_filler;
    // One line per component in sequence order, with duration and "part/total" for a segment, then
    // the duration of the sequence as the last line.
    std::vector<std::string> components;
    uint16_t total_segments;
    // Sums the segments without the fillers: 100 + 50 gives 150 although the sequence is 200 long.
    int64_t total_duration;
  } cases[] = {
      {{{0, 100, 1, 2}, {150, 50, 2, 2}},
       -1,
       false,
       {"segment 100 1/2", "filler 50", "segment 50 2/2", "duration 200"},
       2,
       150},
      {{{10, 20, 1, 1}}, -1, false, {"filler 10", "segment 20 1/1", "duration 30"}, 1, 20},
      {{{0, 100, 1, 2}, {100, 50, 2, 2}}, -1, false, {"segment 100 1/2", "segment 50 2/2", "duration 150"}, 2, 150},
      {{{0, 100, 1, 2}, {150, 50, 2, 2}},
       300,
       true,
       {"segment 100 1/2", "filler 50", "segment 50 2/2", "filler 100", "duration 300"},
       2,
       150},
      {{{0, 100, 1, 2}, {150, 50, 2, 2}},
       300,
       false,
       {"segment 100 1/2", "filler 50", "segment 150 2/2", "duration 300"},
       2,
       250},
      {{}, 300, false, {"filler 300", "duration 300"}, 0, 0},
      {{{0, 100, 1, 1}}, 100, false, {"segment 100 1/1", "duration 100"}, 1, 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.components.front());
    PreparedClip clip;
    clip.helper->InsertPosSegmentation(c.segments);
    if (c.package_duration >= 0) {
      // Sets the package duration directly, so that completion can be tested without writing any
      // frames.
      clip.clip->GetOP1AClip()->SetInputDuration(c.package_duration);
      // With segments ending at 200 and a package of 300, true appends a filler of 100 and leaves
      // the total at 150. With false the last segment grows from 50 to 150 and the total becomes
      // 250. An empty segmentation gets a filler of 300 even with false, as there is no segment to
      // extend, and an exact fit adds nothing.
      clip.helper->CompleteSegmentation(c.add_filler);
    }
    EXPECT_EQ(c.components, clip.Components());
    EXPECT_EQ(c.total_segments, clip.helper->GetTotalSegments());
    EXPECT_EQ(c.total_duration, clip.helper->GetTotalSegmentDuration());

    klvobj::Track *track = clip.segmentation_track();
    EXPECT_EQ(5002u, track->getTrackID());
    EXPECT_EQ(0u, track->getTrackNumber());
    mxfRational rate = track->getEditRate();
    EXPECT_EQ(25, rate.numerator);
    EXPECT_EQ(0, track->getOrigin());
  }
}

// Each block uses a new clip, since a helper accepts one segmentation and a failed call could
// otherwise affect the next check.
TEST(AS11WriterHelperTest, SegmentationFailures) {
  {
    PreparedClip clip;
    // The first segment occupies positions 0 to 99, and the message names 99 as its last position.
    // The next segment may start at 100 at the earliest.
    EXPECT_EQ("AS11 segment starts (99) before end of last segment (99)", failure_of([&] {
                clip.helper->InsertPosSegmentation({{0, 100, 1, 2}, {99, 10, 2, 2}});
              }));
  }
  {
    PreparedClip clip;
    clip.helper->InsertPosSegmentation({{0, 200, 1, 1}});
    // A second insertion is refused even when its list is empty, because the sequence from the
    // first call already exists.
    EXPECT_EQ("'!mSegmentationSequence' assertion failed", failure_of([&] { clip.helper->InsertPosSegmentation({}); }));
    clip.clip->GetOP1AClip()->SetInputDuration(150);
    // Completion can extend a segmentation but does not cut it: 200 frames do not fit into a
    // package of 150.
    EXPECT_EQ("AS-11 segmentation duration (200) exceeds package duration (150)",
              failure_of([&] { clip.helper->CompleteSegmentation(true); }));
  }
  {
    // The first segment here is valid, so the check has to be applied to each segment in turn and
    // not just to the first.
    PreparedClip clip;
    // clang-format off
    EXPECT_EQ("'segment.duration >= 0 && segment.duration <= INT64_MAX - segment.start' check failed",
              failure_of([&] { clip.helper->InsertPosSegmentation({{0, 10, 1, 2}, {10, -5, 2, 2}}); }));
    // clang-format on
  }
  {
    PreparedClip clip;
    // The limit is compared by subtraction because start plus duration would overflow. INT64_MAX
    // minus the start leaves 1, and 10 exceeds it.
    EXPECT_EQ("'segment.duration >= 0 && segment.duration <= INT64_MAX - segment.start' check failed", failure_of([&] {
                clip.helper->InsertPosSegmentation({{INT64_MAX - 1, 10, 1, 1}});
              }));
  }
  {
    // a clip without header metadata
    std::unique_ptr<ClipWriter> wave(ClipWriter::OpenNewWaveClip(WaveFileIO::OpenNew(kiv_test::TempPath("a.wav"))));
    // The helper asserts this in its constructor, so a wave clip is turned away before any
    // metadata call is made.
    EXPECT_EQ("'header_metadata' assertion failed", failure_of([&] { AS11WriterHelper helper(wave.get()); }));
  }
  {
    PreparedClip clip;
    // without an input duration the duration written counts
    clip.helper->InsertPosSegmentation({{0, 1, 1, 1}});
    // No frame was written and no input duration was set, so the package counts as 0 long and even
    // one frame is too much.
    EXPECT_EQ("AS-11 segmentation duration (1) exceeds package duration (0)",
              failure_of([&] { clip.helper->CompleteSegmentation(false); }));
  }
}

// Timecodes become positions from the clip's start timecode; a segment timecode before the clip
// start is the next day's.
TEST(AS11WriterHelperTest, TimecodeSegmentation) {
  struct Case {
    Timecode clip_start;
    Timecode segment_start;
    // Expected start in frames at the clip's rate. From 23:59:00:00 to 00:00:10:00 on the next day
    // is 70 seconds, and 70 * 25 = 1750.
    int64_t position;
  } cases[] = {
      {Timecode(RATE_25, false, 23, 59, 0, 0), Timecode(RATE_25, false, 0, 0, 10, 0), 1750},
      {Timecode(RATE_25, false, 10, 0, 0, 0), Timecode(RATE_25, false, 10, 0, 4, 0), 100},
      // a 50 fps timecode of the same time at the clip's 25 fps
      {Timecode(RATE_25, false, 10, 0, 0, 0), Timecode({50, 1}, false, 10, 0, 2, 0), 50},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.position);
    PreparedClip clip(c.clip_start);
    clip.helper->InsertTCSegmentation({{c.segment_start, 25, 1, 1}});
    // The single segment starts after the clip start in each case, so a filler of exactly that
    // offset comes first. At 50 fps, 2 seconds are 100 frames, but the filler is 50 because the
    // offset is converted to 25 fps.
    std::vector<std::string> expected = {"filler " + std::to_string(c.position), "segment 25 1/1",
                                         "duration " + std::to_string(c.position + 25)};
    EXPECT_EQ(expected, clip.Components());
  }
}

// The specification labels are appended per call; scheme labels enter DMSchemes once whatever
// their registry version byte; the frameworks sit on static tracks 5001 and 5101 after their
// track, sequence and segment.
TEST(AS11WriterHelperTest, LabelsAndStaticTracks) {
  struct Case {
    AS11SpecificationId spec_id;
    std::vector<std::string> labels;
  } cases[] = {
      {AS11_X1_SPEC, {"0d.01.08.01.05.01.00.00", "0d.01.08.01.05.02.00.00"}},
      {AS11_X5_SPEC, {"0d.01.08.01.03.04.00.00", "0d.01.08.01.03.0c.00.00"}},
      {AS11_X7_SPEC, {"0d.01.08.01.05.08.00.00"}},
      {AS11_X9_SPEC, {"0d.01.08.01.05.09.00.00"}},
      {AS11_UNKNOWN_SPEC, {}},
      {(AS11SpecificationId)10, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.spec_id);
    PreparedClip clip;
    clip.helper->SetSpecificationId(c.spec_id);
    klvobj::Preface *preface = clip.hm()->getPreface();
    // An unknown specification, or a number outside the enumeration such as 10, must leave the
    // item absent and not create an empty array.
    ASSERT_EQ(!c.labels.empty(), preface->haveItem(&g_Preface_SpecificationIdentifiers_item_key));
    if (c.labels.empty()) continue;
    std::vector<std::string> labels;
    for (const mxfUL &label : preface->getULArrayItem(&g_Preface_SpecificationIdentifiers_item_key)) {
      EXPECT_EQ(0, memcmp(&label, &AS11_CORE_DM_SCHEME_LABEL, 8));
      labels.push_back(label_tail(label));
    }
    EXPECT_EQ(c.labels, labels);
    clip.helper->SetSpecificationId(c.spec_id);
    // Repeating the call doubles the labels, so a caller should set each specification once. The
    // scheme labels below behave differently.
    EXPECT_EQ(2 * c.labels.size(), preface->getULArrayItem(&g_Preface_SpecificationIdentifiers_item_key).size());
  }

  PreparedClip clip;
  klvobj::Preface *preface = clip.hm()->getPreface();
  mxfUL old_version = AS11_CORE_DM_SCHEME_LABEL;
  // Octet 7 is the registry version. Changing it alone gives a label that differs in its bytes but
  // must still count as the same scheme.
  old_version.octet7 = 0x05;
  preface->setDMSchemes({old_version});
  // Both frameworks are created before either is inserted, so their sets start out next to each
  // other. The order checked at the end therefore results from the insertion, which places each
  // framework after its own segment.
  AS11CoreFramework *core = new AS11CoreFramework(clip.hm());
  UKDPPFramework *ukdpp = new UKDPPFramework(clip.hm());
  clip.helper->InsertAS11CoreFramework(core);
  clip.helper->InsertUKDPPFramework(ukdpp);
  std::vector<mxfUL> schemes = preface->getDMSchemes();
  // The core label was already present in its other version, so inserting the core framework adds
  // nothing and UK DPP adds one. The existing entry keeps its version byte.
  ASSERT_EQ(2u, schemes.size());
  EXPECT_TRUE(mxf_equals_ul(&schemes[0], &old_version));
  EXPECT_TRUE(mxf_equals_ul(&schemes[1], &UKDPP_DM_SCHEME_LABEL));

  struct Placed {
    klvobj::DMFramework *framework;
    const char *name;
    uint32_t id;
  } placed[] = {{core, "AS_11_Core", 5001}, {ukdpp, "AS_11_UKDPP", 5101}};
  std::vector<klvobj::GenericTrack *> tracks = clip.material_package()->getTracks();
  ASSERT_GE(tracks.size(), 2u);
  std::vector<MXFMetadataSet *> sets;
  // Walks the underlying C list, because the position of the sets in it is what the final checks
  // are about.
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &clip.hm()->getCHeaderMetadata()->sets);
  while (mxf_next_list_iter_element(&iter)) sets.push_back((MXFMetadataSet *)mxf_get_iter_element(&iter));
  for (size_t i = 0; i < 2; i++) {
    SCOPED_TRACE(placed[i].name);
    // The helper appends tracks, so the last two are core and UK DPP in the order of insertion.
    klvobj::StaticTrack *track = dynamic_cast<klvobj::StaticTrack *>(tracks[tracks.size() - 2 + i]);
    ASSERT_TRUE(track);
    EXPECT_EQ(placed[i].name, track->getTrackName());
    EXPECT_EQ(placed[i].id, track->getTrackID());
    EXPECT_EQ(0u, track->getTrackNumber());
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
    ASSERT_TRUE(sequence);
    // Metadata on a static track has no extent in time, so neither the sequence nor its segment
    // carries a duration item.
    EXPECT_FALSE(sequence->haveDuration());
    std::vector<klvobj::StructuralComponent *> components = sequence->getStructuralComponents();
    ASSERT_EQ(1u, components.size());
    klvobj::DMSegment *segment = dynamic_cast<klvobj::DMSegment *>(components[0]);
    ASSERT_TRUE(segment);
    EXPECT_FALSE(segment->haveDuration());
    EXPECT_EQ(placed[i].framework, segment->getDMFramework());
    // track, sequence, segment, framework at the end of the set list
    size_t end = sets.size() - 4 * (1 - i);
    // Each insertion accounts for four sets. For the core framework end lies 4 before the end of
    // the list, which selects the fourth to eighth sets from the end less the last four; for UK
    // DPP it is the end itself.
    EXPECT_EQ(track->getCMetadataSet(), sets[end - 4]);
    EXPECT_EQ(sequence->getCMetadataSet(), sets[end - 3]);
    EXPECT_EQ(segment->getCMetadataSet(), sets[end - 2]);
    EXPECT_EQ(placed[i].framework->getCMetadataSet(), sets[end - 1]);
  }
}
