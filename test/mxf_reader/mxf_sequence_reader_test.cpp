// The sequence and sequence track readers over stand-in readers: segments, timecode order and
// joins, offsets and remainders, reads across segments, a failed segment, read limits.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/ValueOperators.h"
#include "src/common/Timecode.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFSequenceReader.h"
#include "src/mxf_reader/MXFSequenceTrackReader.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_reader/fake_reader_support.h"
#include "test/support/mxf_reader/reader_test_support.h"

using namespace kiv;
using kiv_test::FakeReader;

namespace {

Timecode TC(int hour, int minute, int second) { return Timecode({25, 1}, false, hour, minute, second, 0); }

// A 25/1 reader with one sound track.
FakeReader *SoundReader(int64_t duration, uint8_t package, const Timecode *timecode = nullptr) {
  FakeReader *reader = new FakeReader({25, 1}, duration);
  reader->SetPackage(package ? kiv_test::TestUMID(package) : g_Null_UMID);
  reader->AddTrack(MXF_SOUND_DDEF, 1);
  if (timecode) reader->SetMaterialTimecode(*timecode);
  return reader;
}

}  // namespace

// Segments play in timecode order whatever the order added, also across midnight; a read that
// reaches a segment's end goes on in the next.
TEST(MXFSequenceReaderTest, TimecodeOrderAndReadsAcrossSegments) {
  struct Case {
    const char *name;
    std::vector<Timecode> added;  // in the order added
    std::vector<size_t> played;   // the indexes in added, in play order
  } cases[] = {
      {"third, first, second", {TC(10, 0, 20), TC(10, 0, 0), TC(10, 0, 10)}, {1, 2, 0}},
      {"across midnight", {TC(0, 0, 0), TC(0, 0, 10), TC(23, 59, 50)}, {2, 0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MXFSequenceReader sequence;
    std::vector<FakeReader *> readers;
    for (size_t i = 0; i < c.added.size(); i++) {
      readers.push_back(SoundReader(250, (uint8_t)(i + 1), &c.added[i]));
      sequence.AddReader(readers.back());
    }
    ASSERT_TRUE(sequence.Finalize(false, false));
    EXPECT_EQ(sequence.GetNumSegments(), 3u);
    EXPECT_EQ(sequence.GetDuration(), 750);
    // The members keep the sequence's indexes, so their file ids and labels stay the sequence's.
    for (FakeReader *reader : readers) {
      EXPECT_EQ(reader->GetFileIndex(), sequence.GetFileIndex());
      EXPECT_EQ(reader->GetMCALabelIndex(), sequence.GetMCALabelIndex());
    }
    ASSERT_TRUE(sequence.GetMaterialStartTimecode());
    EXPECT_EQ(*sequence.GetMaterialStartTimecode(), c.added[c.played[0]]);
    ASSERT_EQ(sequence.GetNumTrackReaders(), 1u);
    MXFTrackReader *track = sequence.GetTrackReader(0);
    EXPECT_EQ(track->GetDuration(), 750);

    sequence.Seek(245);
    EXPECT_EQ(sequence.Read(10), 10u);
    EXPECT_EQ(sequence.GetPosition(), 255);
    EXPECT_EQ(track->GetPosition(), 255);
    EXPECT_EQ(readers[c.played[0]]->reads.back(), (std::pair<int64_t, uint32_t>(245, 10)));
    EXPECT_EQ(readers[c.played[1]]->reads.back(), (std::pair<int64_t, uint32_t>(0, 5)));
    EXPECT_EQ(kiv_test::TakeFramePositions(track), (std::vector<int64_t>{245, 0}));

    // the last unit, asked for 10: one read, the position moves on by the count asked for
    sequence.Seek(749);
    EXPECT_EQ(sequence.Read(10), 1u);
    EXPECT_FALSE(sequence.ReadError());
    EXPECT_EQ(sequence.GetPosition(), 759);
  }
}

// Segments that do not join are refused, or with input order kept only warned about; the start
// timecode that does not continue is then dropped.
TEST(MXFSequenceReaderTest, TimecodeDiscontinuity) {
  Timecode first = TC(10, 0, 0);
  Timecode gap = TC(10, 0, 11);
  for (bool no_reorder : {false, true}) {
    SCOPED_TRACE(no_reorder);
    kiv_test::ReaderLogCapture log;
    MXFSequenceReader sequence;
    sequence.AddReader(SoundReader(250, 1, &gap));
    sequence.AddReader(SoundReader(250, 2, &first));
    EXPECT_EQ(sequence.Finalize(false, no_reorder), no_reorder);
    if (no_reorder) {
      EXPECT_EQ(log.text(), "W: Ignoring timecode discontinuity between sequence track segments\n");
      EXPECT_EQ(sequence.GetDuration(), 500);
      EXPECT_EQ(sequence.GetMaterialStartTimecode(), nullptr);
      // input order: the first added plays first
      sequence.Seek(0);
      EXPECT_EQ(sequence.Read(1), 1u);
      EXPECT_EQ(sequence.GetFileSourceStartTimecode(), nullptr);
    } else {
      EXPECT_EQ(log.text(), "E: Timecode discontinuity between sequence track segments\n");
      EXPECT_EQ(sequence.GetNumTrackReaders(), 0u);
      EXPECT_EQ(sequence.GetDuration(), 0);
    }
  }
}

// One segment per material package and lead filler offset; readers of a null package are
// segments of their own.
TEST(MXFSequenceReaderTest, SegmentsByPackageAndLeadFiller) {
  struct Case {
    const char *name;
    uint8_t packages[2];
    int64_t lead_fillers[2];
    size_t segments;
  } cases[] = {
      {"one package", {1, 1}, {0, 0}, 1},
      {"null packages", {0, 0}, {0, 0}, 2},
      {"different lead fillers", {1, 1}, {0, 3}, 2},
      {"different packages", {1, 2}, {0, 0}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MXFSequenceReader sequence;
    for (size_t i = 0; i < 2; i++) {
      FakeReader *reader = SoundReader(100, c.packages[i]);
      reader->lead_filler = c.lead_fillers[i];
      sequence.AddReader(reader);
    }
    ASSERT_TRUE(sequence.Finalize(false, false));
    EXPECT_EQ(sequence.GetNumSegments(), c.segments);
    EXPECT_EQ(sequence.GetDuration(), c.segments == 1 ? 100 : 200);
  }
}

// A 48 kHz segment of 96100 samples in a 25/1 sequence counts 50 units; its 100 samples left
// over put the next segment's first unit at -100. A track missing in later segments is dropped,
// the others play on, and a track's clip precharge is asked of that track in each segment.
TEST(MXFSequenceReaderTest, RemaindersAndDroppedTracks) {
  MXFSequenceReader sequence;
  FakeReader *video = new FakeReader({25, 1}, 10);
  video->SetPackage(kiv_test::TestUMID(1));
  video->AddTrack(MXF_PICTURE_DDEF, 1);
  FakeReader *audio_0 = new FakeReader({48000, 1}, 19200);
  audio_0->SetPackage(kiv_test::TestUMID(1));
  audio_0->AddTrack(MXF_SOUND_DDEF, 2);
  FakeReader *audio_1 = new FakeReader({48000, 1}, 96100);
  audio_1->SetPackage(kiv_test::TestUMID(2));
  audio_1->AddTrack(MXF_SOUND_DDEF, 2);
  FakeReader *audio_2 = new FakeReader({48000, 1}, 96000);
  audio_2->SetPackage(kiv_test::TestUMID(3));
  audio_2->AddTrack(MXF_SOUND_DDEF, 2);
  for (FakeReader *reader : {video, audio_0, audio_1, audio_2}) sequence.AddReader(reader);
  ASSERT_TRUE(sequence.Finalize(false, false));

  EXPECT_EQ(sequence.GetEditRate().numerator, 25);
  EXPECT_EQ(sequence.GetNumSegments(), 3u);
  EXPECT_EQ(sequence.GetDuration(), 10 + 50 + 50);
  ASSERT_EQ(sequence.GetNumTrackReaders(), 1u);
  MXFTrackReader *track = sequence.GetTrackReader(0);
  EXPECT_EQ(track->GetTrackInfo()->data_def, MXF_SOUND_DDEF);
  EXPECT_EQ(track->GetTrackIndex(), 1u);
  EXPECT_EQ(track->GetDuration(), 19200 + 96100 + 96000);
  EXPECT_FALSE(video->GetTrackReader(0)->IsEnabled());

  sequence.Seek(60);
  EXPECT_EQ(audio_2->GetPosition(), -100);
  sequence.Seek(12);
  EXPECT_EQ(audio_1->GetPosition(), 2 * 1920);

  // the sound track is the second of the first segment, whose group runs at 25/1
  EXPECT_EQ(kiv_test::failure_of([&] { sequence.GetTrackPrecharge(0, 0, -1); }),
            "Currently only support precharge in group members if member edit rate equals group edit rate");
  EXPECT_EQ(sequence.GetTrackRollout(0, 0, 0), 0);
}

TEST(MXFSequenceReaderTest, FinalizeAndAddFailures) {
  {
    kiv_test::ReaderLogCapture log;
    MXFSequenceReader sequence;
    EXPECT_FALSE(sequence.Finalize(false, false));
    EXPECT_EQ(log.text(), "E: Sequence reader has no tracks\n");
  }
  {
    // the second reader has no track to continue the first's
    kiv_test::ReaderLogCapture log;
    MXFSequenceReader sequence;
    sequence.AddReader(SoundReader(100, 1));
    FakeReader *picture = new FakeReader({25, 1}, 100);
    picture->SetPackage(kiv_test::TestUMID(2));
    picture->AddTrack(MXF_PICTURE_DDEF, 1);
    sequence.AddReader(picture);
    EXPECT_FALSE(sequence.Finalize(false, false));
    EXPECT_EQ(log.text(), "E: No track could be appended from the group to the sequence\n");
  }
  {
    MXFSequenceReader sequence;
    FakeReader *incomplete = SoundReader(100, 1);
    incomplete->complete = false;
    std::unique_ptr<FakeReader> owner(incomplete);
    EXPECT_EQ(kiv_test::failure_of([&] { sequence.AddReader(incomplete); }),
              "MXF sequence reader currently only supports complete files with known duration");
  }
}

// A segment whose read fails fails the sequence's read, and the track's own read, with its
// message: nothing of that read is kept and the position stays. A segment that ends is no error.
TEST(MXFSequenceReaderTest, FailedSegmentFailsTheRead) {
  MXFSequenceReader sequence;
  FakeReader *first = SoundReader(250, 1);
  FakeReader *second = SoundReader(250, 2);
  sequence.AddReader(first);
  sequence.AddReader(second);
  ASSERT_TRUE(sequence.Finalize(false, false));
  second->fail_at = 2;
  MXFTrackReader *track = sequence.GetTrackReader(0);

  sequence.Seek(245);
  EXPECT_EQ(sequence.Read(10), 0u);
  EXPECT_TRUE(sequence.ReadError());
  EXPECT_EQ(sequence.ReadErrorMessage(), "member failed");
  EXPECT_EQ(sequence.GetPosition(), 245);
  EXPECT_EQ(track->GetFrameBuffer()->GetNumFrames(), 0u);

  EXPECT_EQ(track->Read(10), 0u);
  EXPECT_TRUE(track->ReadError());
  EXPECT_EQ(track->ReadErrorMessage(), "member failed");
  EXPECT_EQ(track->GetPosition(), 245);
  EXPECT_EQ(track->GetFrameBuffer()->GetNumFrames(), 0u);

  EXPECT_EQ(sequence.Read(5), 5u);
  EXPECT_FALSE(sequence.ReadError());
  EXPECT_EQ(track->Read(2), 2u);
  EXPECT_FALSE(track->ReadError());
  EXPECT_EQ(kiv_test::TakeFramePositions(track), (std::vector<int64_t>{245, 0}));
}

// Positions of a two-segment track map into the segment that holds them, and read limits are
// split over the segments, those outside marked so.
TEST(MXFSequenceTrackReaderTest, PositionsAndReadLimits) {
  MXFSequenceReader sequence;
  FakeReader *first = SoundReader(250, 1);
  FakeReader *second = SoundReader(300, 2);
  for (FakeReader *reader : {first, second}) {
    MXFTrackInfo *info = reader->GetTrackReader(0)->GetTrackInfo();
    info->file_package_uid = kiv_test::TestUMID(reader == first ? 10 : 11);
    info->file_track_id = 3;
    info->file_track_number = 7;
    sequence.AddReader(reader);
  }
  ASSERT_TRUE(sequence.Finalize(false, false));
  MXFTrackReader *track = sequence.GetTrackReader(0);
  EXPECT_EQ(track->GetDuration(), 550);
  // the merged record keeps what the segments share
  const MXFTrackInfo *info = track->GetTrackInfo();
  EXPECT_EQ(info->duration, 550);
  EXPECT_EQ(info->file_package_uid, g_Null_UMID);
  EXPECT_EQ(info->file_track_id, 0u);
  EXPECT_EQ(info->file_track_number, 7u);
  EXPECT_EQ(info->material_package_uid, g_Null_UMID);
  EXPECT_EQ(info->material_track_number, 1u);

  struct Seek {
    int64_t position;
    FakeReader *segment;
    int64_t segment_position;
  } seeks[] = {{260, second, 10}, {-2, first, -2}, {600, second, 350}};
  for (const Seek &seek : seeks) {
    track->Seek(seek.position);
    EXPECT_EQ(seek.segment->GetPosition(), seek.segment_position) << seek.position;
    EXPECT_EQ(track->GetPosition(), seek.position);
  }

  struct Limits {
    int64_t start;
    int64_t duration;
    int64_t first_start, first_duration, second_start, second_duration;
  } limits[] = {{10, 20, 10, 20, -9999, 0}, {240, 20, 240, 10, 0, 10}, {260, 20, -9999, 0, 10, 20}};
  for (const Limits &l : limits) {
    SCOPED_TRACE(l.start);
    track->SetReadLimits(l.start, l.duration, false);
    EXPECT_EQ(first->GetReadStartPosition(), l.first_start);
    EXPECT_EQ(first->GetReadDuration(), l.first_duration);
    EXPECT_EQ(second->GetReadStartPosition(), l.second_start);
    EXPECT_EQ(second->GetReadDuration(), l.second_duration);
    EXPECT_EQ(track->GetReadStartPosition(), l.start);
    EXPECT_EQ(track->GetReadDuration(), l.duration);
  }

  // the sequence's own limits, wholly inside the second segment
  sequence.SetReadLimits(260, 20, false);
  EXPECT_EQ(first->GetReadStartPosition(), -9999);
  EXPECT_EQ(second->GetReadStartPosition(), 10);
  EXPECT_EQ(second->GetReadDuration(), 20);
  EXPECT_EQ(sequence.GetReadStartPosition(), 260);
  EXPECT_EQ(sequence.GetReadDuration(), 20);

  EXPECT_EQ(kiv_test::failure_of([&] { track->GetFileSourcePackage(); }), "'mFileSourcePackage' check failed");
}
