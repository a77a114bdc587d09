// The group reader over stand-in members: the group rate, duration, origin and lead filler, the
// member counts of a read, failed members, track order and shared start timecodes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/ValueOperators.h"
#include "src/common/Timecode.h"
#include "src/mxf_reader/MXFGroupReader.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_reader/fake_reader_support.h"
#include "test/support/mxf_reader/reader_test_support.h"

using namespace kiv;
using kiv_test::FakeReader;

namespace {

struct MemberSpec {
  mxfRational rate;
  int64_t duration;
  int64_t origin;
  int64_t lead_filler;
  bool complete;
};

// The members have one track each and material packages of their own.
std::vector<FakeReader *> AddMembers(MXFGroupReader *group, const std::vector<MemberSpec> &specs) {
  std::vector<FakeReader *> members;
  for (size_t i = 0; i < specs.size(); i++) {
    FakeReader *member = new FakeReader(specs[i].rate, specs[i].duration);
    member->SetPackage(kiv_test::TestUMID((uint8_t)(i + 1)));
    member->AddTrack(specs[i].rate.numerator == 48000 ? MXF_SOUND_DDEF : MXF_PICTURE_DDEF);
    member->SetOrigin(specs[i].origin);
    member->lead_filler = specs[i].lead_filler;
    member->complete = specs[i].complete;
    group->AddReader(member);
    members.push_back(member);
  }
  return members;
}

}  // namespace

// The group runs at the lowest member rate, lasts the shortest member in whole group units,
// starts at the latest origin, and gives an incomplete group read limits from before its origin.
TEST(MXFGroupReaderTest, RateDurationOriginAndLeadFiller) {
  struct Case {
    const char *name;
    std::vector<MemberSpec> members;
    mxfRational rate;
    int64_t duration;
    int64_t origin;
    int64_t lead_filler;
    int64_t read_start;
    int64_t read_duration;
  } cases[] = {
      {"video and audio", {{{25, 1}, 50, 0, 0, true}, {{48000, 1}, 96000, 0, 0, true}}, {25, 1}, 50, 0, 0, 0, 50},
      {"audio a sample short",
       {{{48000, 1}, 50 * 1920 - 1, 0, 0, true}, {{25, 1}, 50, 0, 0, true}},
       {25, 1},
       49,
       0,
       0,
       0,
       49},
      {"video shorter", {{{25, 1}, 40, 0, 0, true}, {{48000, 1}, 96000, 0, 0, true}}, {25, 1}, 40, 0, 0, 0, 40},
      {"unknown duration", {{{25, 1}, 50, 0, 0, false}, {{25, 1}, -1, 0, 0, false}}, {25, 1}, -1, 0, 0, 0, -1},
      {"origin 2, incomplete", {{{25, 1}, 50, 2, 0, false}, {{25, 1}, 60, 0, 0, true}}, {25, 1}, 50, 2, 0, -2, 52},
      {"lead fillers 0 and 3", {{{25, 1}, 50, 0, 0, true}, {{25, 1}, 50, 0, 3, true}}, {25, 1}, 50, 0, 0, 0, 50},
      {"lead fillers 3 and 3", {{{25, 1}, 50, 0, 3, true}, {{25, 1}, 50, 0, 3, true}}, {25, 1}, 50, 0, 3, 0, 50},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MXFGroupReader group;
    AddMembers(&group, c.members);
    ASSERT_TRUE(group.Finalize());
    EXPECT_EQ(group.GetEditRate().numerator, c.rate.numerator);
    EXPECT_EQ(group.GetEditRate().denominator, c.rate.denominator);
    EXPECT_EQ(group.GetDuration(), c.duration);
    EXPECT_EQ(group.GetOrigin(), c.origin);
    EXPECT_EQ(group.GetFixedLeadFillerOffset(), c.lead_filler);
    EXPECT_EQ(group.GetReadStartPosition(), c.read_start);
    EXPECT_EQ(group.GetReadDuration(), c.read_duration);
  }
}

// A group edit unit asks each member for the units it covers, and the count read is that of the
// member that read most; the group's position is its first member's.
TEST(MXFGroupReaderTest, ReadsConvertCountsPerMember) {
  MXFGroupReader group;
  std::vector<FakeReader *> members =
      AddMembers(&group, {{{25, 1}, 3, 0, 0, true}, {{48000, 1}, 3 * 1920 + 100, 0, 0, true}});
  ASSERT_TRUE(group.Finalize());
  ASSERT_EQ(group.GetNumTrackReaders(), 2u);

  EXPECT_EQ(group.Read(1), 1u);
  EXPECT_EQ(group.GetPosition(), 1);
  EXPECT_EQ(kiv_test::TakeFramePositions(group.GetTrackReader(0)), std::vector<int64_t>{0});
  EXPECT_EQ(kiv_test::TakeFramePositions(group.GetTrackReader(1)), std::vector<int64_t>{0});
  // past the video's end the audio still reads a part: the group returns the larger count
  EXPECT_EQ(group.Read(5), 2u);
  EXPECT_FALSE(group.ReadError());
  std::vector<std::pair<int64_t, uint32_t>> video = {{0, 1}, {1, 5}};
  std::vector<std::pair<int64_t, uint32_t>> audio = {{0, 1920}, {1920, 5 * 1920}};
  EXPECT_EQ(members[0]->reads, video);
  EXPECT_EQ(members[1]->reads, audio);

  // a member that fell behind is realigned by the next read
  group.Seek(1);
  members[1]->Seek(7);
  EXPECT_EQ(group.Read(1), 1u);
  EXPECT_EQ(members[1]->reads.back(), (std::pair<int64_t, uint32_t>(1920, 1920)));
}

// A member that fails or throws fails the group's read with its message: nothing of that read
// stays in any buffer and the position is where the read began.
TEST(MXFGroupReaderTest, FailedMemberFailsTheRead) {
  for (bool throws : {false, true}) {
    SCOPED_TRACE(throws);
    MXFGroupReader group;
    std::vector<FakeReader *> members = AddMembers(&group, {{{25, 1}, 10, 0, 0, true}, {{25, 1}, 10, 0, 0, true}});
    ASSERT_TRUE(group.Finalize());
    if (throws)
      members[1]->throw_at = 3;
    else
      members[1]->fail_at = 3;
    group.Seek(2);
    EXPECT_EQ(group.Read(2), 0u);
    EXPECT_TRUE(group.ReadError());
    EXPECT_EQ(group.ReadErrorMessage(), throws ? "member threw" : "member failed");
    EXPECT_EQ(group.GetPosition(), 2);
    EXPECT_EQ(group.GetTrackReader(0)->GetFrameBuffer()->GetNumFrames(), 0u);
    EXPECT_EQ(group.GetTrackReader(1)->GetFrameBuffer()->GetNumFrames(), 0u);
    EXPECT_EQ(group.Read(1), 1u);
    EXPECT_FALSE(group.ReadError());
    EXPECT_EQ(group.ReadErrorMessage(), "");
  }
}

TEST(MXFGroupReaderTest, FinalizeFailures) {
  {
    kiv_test::ReaderLogCapture log;
    MXFGroupReader group;
    EXPECT_FALSE(group.Finalize());
    EXPECT_EQ(log.text(), "E: Group reader has no members\n");
  }
  {
    kiv_test::ReaderLogCapture log;
    MXFGroupReader group;
    AddMembers(&group, {{{24, 1}, 10, 0, 0, true}, {{25, 1}, 10, 0, 0, true}});
    EXPECT_FALSE(group.Finalize());
    EXPECT_EQ(log.text(), "E: Incompatible group edit rate (24/1) and member edit rate (25/1)\n");
    EXPECT_EQ(group.GetNumTrackReaders(), 0u);
    EXPECT_EQ(group.GetDuration(), 0);
  }
  {
    MXFGroupReader group;
    AddMembers(&group, {{{0, 1}, 10, 0, 0, true}});
    EXPECT_EQ(kiv_test::failure_of([&] { group.Finalize(); }), "'mEditRate.numerator != 0' check failed");
  }
}

// Tracks of one material package are ordered picture, sound, data and by track number, numbered
// ones first; the tracks of different packages keep member order, each member's sorted.
TEST(MXFGroupReaderTest, TrackOrder) {
  for (bool one_package : {true, false}) {
    SCOPED_TRACE(one_package);
    MXFGroupReader group;
    FakeReader *first = new FakeReader({25, 1}, 10);
    FakeReader *second = new FakeReader({25, 1}, 10);
    first->SetPackage(kiv_test::TestUMID(1));
    second->SetPackage(kiv_test::TestUMID(one_package ? 1 : 2));
    kiv_test::FakeTrack *data = first->AddTrack(MXF_DATA_DDEF, 1);
    kiv_test::FakeTrack *sound_unnumbered = first->AddTrack(MXF_SOUND_DDEF, 0, 7);
    kiv_test::FakeTrack *sound_2 = first->AddTrack(MXF_SOUND_DDEF, 2);
    kiv_test::FakeTrack *sound_1 = second->AddTrack(MXF_SOUND_DDEF, 1);
    kiv_test::FakeTrack *picture = second->AddTrack(MXF_PICTURE_DDEF, 1);
    group.AddReader(first);
    group.AddReader(second);
    ASSERT_TRUE(group.Finalize());
    std::vector<MXFTrackReader *> expected;
    if (one_package)
      expected = {picture, sound_1, sound_2, sound_unnumbered, data};
    else
      expected = {sound_2, sound_unnumbered, data, picture, sound_1};
    std::vector<MXFTrackReader *> actual;
    for (size_t t = 0; t < group.GetNumTrackReaders(); t++) actual.push_back(group.GetTrackReader(t));
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(kiv_test::failure_of([&] { group.GetTrackReader(5); }),
              "'track_index < mTrackReaders.size()' check failed");
  }
}

// What every member agrees on stays in the group; a member without a start timecode removes it.
TEST(MXFGroupReaderTest, SharedTimecodesAndNames) {
  Timecode ten(25, false, 10 * 3600 * 25);
  for (bool all_have_timecode : {true, false}) {
    SCOPED_TRACE(all_have_timecode);
    MXFGroupReader group;
    std::vector<FakeReader *> members =
        AddMembers(&group, {{{25, 1}, 10, 0, 0, true}, {{25, 1}, 10, 0, 0, true}, {{25, 1}, 10, 0, 0, true}});
    for (size_t i = 0; i < members.size(); i++) {
      if (all_have_timecode || i != 2) members[i]->SetMaterialTimecode(ten);
      members[i]->SetName(i == 1 ? "other" : "clip");
    }
    ASSERT_TRUE(group.Finalize());
    ASSERT_EQ(group.GetMaterialStartTimecode() != nullptr, all_have_timecode);
    if (all_have_timecode) {
      EXPECT_EQ(*group.GetMaterialStartTimecode(), ten);
    }
    EXPECT_EQ(group.GetMaterialPackageName(), "");
    // the members' packages differ
    EXPECT_EQ(group.GetMaterialPackageUID(), g_Null_UMID);
  }
}
