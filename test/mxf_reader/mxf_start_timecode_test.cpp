// Start timecodes: ffmpeg-made files against ffprobe's timecode tag, and hand-made source
// package chains for the physical source timecodes and the reference walk.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/common/Timecode.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::HeaderBuilder;
using kiv_test::ReaderLogCapture;

// Both files carry the same start timecode in the material package and in the file source package,
// so the reader's two getters are compared with one probed string. The temp path is the same in
// each pass, and the reader is local to the loop body, so it is gone before the next file is
// written there.
TEST(MXFStartTimecodeTest, FfmpegTimecodeAsProbed) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  // The first option set yields an OP-1A file with picture and sound; the second maps only the
  // second input and writes it as an OP-Atom file.
  for (const char *options : {"-c:v mpeg2video -c:a pcm_s16le -f mxf", "-map 1 -c:a pcm_s16le -f mxf_opatom"}) {
    SCOPED_TRACE(options);
    std::string path = kiv_test::TempPath("tc.mxf");
    ASSERT_TRUE(kiv_test::MakeFfmpegFile(path, std::string("-timecode 10:11:12:13 ") + options));
    std::string probed;
    // With csv=p=0 ffprobe prints the bare value without a section name, so only the line ending
    // has to be stripped before comparing.
    ASSERT_EQ(
        kiv_test::RunCommand("ffprobe -v error -show_entries format_tags=timecode -of csv=p=0 '" + path + "'", &probed),
        0);
    while (!probed.empty() && (probed.back() == '\n' || probed.back() == '\r')) probed.pop_back();
    // Checking ffprobe against the literal first separates a badly made input file from a reader
    // that misreads a good one.
    ASSERT_EQ(probed, "10:11:12:13");
    ReaderLogCapture log;
    MXFFileReader reader;
    ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
    ASSERT_NE(reader.GetMaterialStartTimecode(), nullptr);
    EXPECT_EQ(get_timecode_string(*reader.GetMaterialStartTimecode()), probed);
    ASSERT_NE(reader.GetFileSourceStartTimecode(), nullptr);
    EXPECT_EQ(get_timecode_string(*reader.GetFileSourceStartTimecode()), probed);
  }
}

namespace {

// Builds a 25 fps track whose Sequence holds an optional Filler and then one TimecodeComponent.
// The filler length decides where on the track the timecode begins: with start 3000 and filler 2,
// track position 5 lies 3 frames into the component and reads 3003.
klvobj::Track *TimecodeTrack(klvobj::HeaderMetadata *header_metadata, uint32_t track_id, uint32_t track_number,
                             int64_t start, int64_t filler) {
  auto *track = new klvobj::Track(header_metadata);
  track->setTrackID(track_id);
  track->setTrackNumber(track_number);
  track->setEditRate({25, 1});
  track->setOrigin(0);
  auto *timecode = new klvobj::TimecodeComponent(header_metadata);
  timecode->setDataDefinition(g_Timecode_datadef_label);
  timecode->setDuration(100);
  timecode->setRoundedTimecodeBase(25);
  timecode->setDropFrame(false);
  timecode->setStartTimecode(start);
  auto *sequence = new klvobj::Sequence(header_metadata);
  sequence->setDataDefinition(g_Timecode_datadef_label);
  sequence->setDuration(100);
  std::vector<klvobj::StructuralComponent *> components;
  // A filler of 0 adds no component at all, so the timecode is then the first one in the sequence.
  if (filler > 0) {
    auto *fill = static_cast<klvobj::StructuralComponent *>(header_metadata->createAndWrap(&MXF_SET_K(Filler)));
    fill->setDataDefinition(g_Timecode_datadef_label);
    fill->setDuration(filler);
    components.push_back(fill);
  }
  // The timecode has to follow the filler in the list, as component order is what places it on the
  // track.
  components.push_back(timecode);
  sequence->setStructuralComponents(components);
  track->setSequence(sequence);
  return track;
}

// The file source track of the builder plays track 1 of a tape source package holding the
// timecode tracks given as (track number, start, filler).
klvobj::SourcePackage *AddTapePackage(HeaderBuilder *builder, const std::vector<std::vector<int64_t>> &timecodes) {
  klvobj::HeaderMetadata *header_metadata = builder->get();
  auto *tape = new klvobj::SourcePackage(header_metadata);
  // LinkToTape and the cycle test refer to the tape through this UID, so it must be set before
  // either runs.
  tape->setPackageUID(kiv_test::TestUMID(9));
  tape->setName("tape 1");
  auto *descriptor =
      dynamic_cast<klvobj::GenericDescriptor *>(header_metadata->createAndWrap(&MXF_SET_K(TapeDescriptor)));
  // EXPECT is used because ASSERT macros return without a value and cannot stand in a function
  // that returns a pointer.
  EXPECT_NE(descriptor, nullptr);
  tape->setDescriptor(descriptor);
  std::vector<klvobj::GenericTrack *> tracks;
  // Track ID 1 is the one LinkToTape names as the source track, so the reference walk arrives
  // here.
  auto *sound = new klvobj::Track(header_metadata);
  sound->setTrackID(1);
  sound->setTrackNumber(0);
  sound->setEditRate({25, 1});
  sound->setOrigin(0);
  auto *sound_clip = new klvobj::SourceClip(header_metadata);
  sound_clip->setDataDefinition(HeaderBuilder::DataDefLabel(MXF_SOUND_DDEF));
  sound_clip->setDuration(100);
  sound_clip->setStartPosition(0);
  // A null package UID with track ID 0 marks the end of a source reference chain, so the walk has
  // nowhere to go beyond the tape.
  sound_clip->setSourcePackageID(g_Null_UMID);
  sound_clip->setSourceTrackID(0);
  sound->setSequence(sound_clip);
  tracks.push_back(sound);
  // Timecode track IDs start at 10 to keep clear of the sound track's 1 and of the 2 that the
  // cycle test adds.
  uint32_t id = 10;
  for (const std::vector<int64_t> &timecode : timecodes)
    tracks.push_back(TimecodeTrack(header_metadata, id++, (uint32_t)timecode[0], timecode[1], timecode[2]));
  tape->setTracks(tracks);
  builder->storage()->appendPackages(tape);
  return tape;
}

// The builder's file source clip plays the tape from position 5.
void LinkToTape(HeaderBuilder *builder, klvobj::SourcePackage *tape) {
  // Relies on the builder having had its file track added first: that track must be the source
  // package's first, and its sequence must begin with a source clip, since the cast to Sequence is
  // unchecked.
  klvobj::Track *file_track = dynamic_cast<klvobj::Track *>(builder->source()->getTracks()[0]);
  auto *clip = dynamic_cast<klvobj::SourceClip *>(
      static_cast<klvobj::Sequence *>(file_track->getSequence())->getStructuralComponents()[0]);
  clip->setSourcePackageID(tape->getPackageUID());
  clip->setSourceTrackID(1);
  clip->setStartPosition(5);
}

}  // namespace

// An OP-Atom tape with timecode tracks 1, 3 and 5 (and 2, passed over): a primary and auxiliary
// timecodes 0 and 2, each at the file's position 5 in the tape; the one with filler starts later.
TEST(MXFStartTimecodeTest, OPAtomPhysicalSourceTimecodeTracks) {
  // The same tape is read under two operational patterns, and only the OP-Atom one is expected to
  // fill the auxiliary timecodes.
  struct Case {
    const mxfUL *op;
    bool aux;
  } cases[] = {{&g_NTracks_NSourceClips_op_atom_label, true}, {&g_MultiTrack_Stream_Internal_op_1a_label, false}};
  for (const Case &c : cases) {
    HeaderBuilder builder;
    builder.AddFileTrack(MXF_SOUND_DDEF, 1, 0x16010100, 25);
    builder.AddPlayedTrack(MXF_SOUND_DDEF, 2, 1, 1, 25);
    // in OP-1A the first timecode track (number 1) ends the search
    LinkToTape(&builder, AddTapePackage(&builder, {{1, 1000, 0}, {3, 2000, 0}, {5, 3000, 2}, {2, 0, 0}}));
    std::string path = kiv_test::TempPath("tape.mxf");
    kiv_test::WriteHeaderOnly(path, builder.get(), *c.op);
    ReaderLogCapture log;
    MXFFileReader reader;
    ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
    EXPECT_EQ(reader.GetMaterialStartTimecode(), nullptr);
    EXPECT_EQ(reader.GetFileSourceStartTimecode(), nullptr);
    ASSERT_NE(reader.GetPhysicalSourceStartTimecode(), nullptr);
    // Track number 1 starts at 1000 and the file begins at tape position 5, giving 1005.
    EXPECT_EQ(reader.GetPhysicalSourceStartTimecode()->GetOffset(), 1005);
    EXPECT_EQ(reader.GetPhysicalSourcePackageName(), "tape 1");
    const std::vector<Timecode *> &aux = reader.GetAvidAuxTimecodes();
    // The vector has five slots under either pattern, and a slot without a timecode holds null.
    ASSERT_EQ(aux.size(), 5u);
    if (c.aux) {
      ASSERT_NE(aux[0], nullptr);
      // Track number 3 lands in slot 0 with 2000 + 5 = 2005.
      EXPECT_EQ(aux[0]->GetOffset(), 2005);
      ASSERT_NE(aux[2], nullptr);
      // Track number 5 lands in slot 2. Its 2 frames of filler come off the position, so the
      // result is 3000 + (5 - 2) = 3003.
      EXPECT_EQ(aux[2]->GetOffset(), 3003);
      EXPECT_EQ(aux[1], nullptr);
    } else {
      for (Timecode *timecode : aux) EXPECT_EQ(timecode, nullptr);
    }
  }
}

// Two tape tracks that play each other: the walk ends with the warning instead of looping, also
// when a start position moves the offset on at every turn of the cycle.
TEST(MXFStartTimecodeTest, ReferenceCycleEnds) {
  // With 0 the walk returns to the same track at the same offset; with 1 the offset grows by one
  // each turn, so a check that waited for an identical track and offset would never stop.
  for (int64_t start_position : {0, 1}) {
    SCOPED_TRACE(start_position);
    HeaderBuilder builder;
    builder.AddFileTrack(MXF_SOUND_DDEF, 1, 0x16010100, 25);
    builder.AddPlayedTrack(MXF_SOUND_DDEF, 2, 1, 1, 25);
    // An empty list leaves the tape with just its sound track, which becomes the first half of the
    // cycle.
    klvobj::SourcePackage *tape = AddTapePackage(&builder, {});
    // not a physical source: the walk goes on through its track 1 to track 2 and back
    tape->setDescriptor(new klvobj::WaveAudioDescriptor(builder.get()));
    auto *first = dynamic_cast<klvobj::Track *>(tape->getTracks()[0]);
    auto *first_clip = dynamic_cast<klvobj::SourceClip *>(first->getSequence());
    // Replaces the null reference, so track 1 now plays track 2 of the same package.
    first_clip->setSourcePackageID(tape->getPackageUID());
    first_clip->setSourceTrackID(2);
    auto *second = new klvobj::Track(builder.get());
    second->setTrackID(2);
    second->setTrackNumber(0);
    second->setEditRate({25, 1});
    second->setOrigin(0);
    auto *second_clip = new klvobj::SourceClip(builder.get());
    second_clip->setDataDefinition(HeaderBuilder::DataDefLabel(MXF_SOUND_DDEF));
    second_clip->setDuration(100);
    second_clip->setStartPosition(start_position);
    second_clip->setSourcePackageID(tape->getPackageUID());
    second_clip->setSourceTrackID(1);
    second->setSequence(second_clip);
    tape->appendTracks(second);
    // The file's clip is the entry to the cycle; without this link the walk would not reach the
    // tape.
    LinkToTape(&builder, tape);
    std::string path = kiv_test::TempPath("cycle" + std::to_string(start_position) + ".mxf");
    kiv_test::WriteHeaderOnly(path, builder.get());
    ReaderLogCapture log;
    MXFFileReader reader;
    ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
    // Exactly one warning is expected, and opening still succeeds: a cycle costs the physical
    // timecode, not the file.
    EXPECT_EQ(log.count("W: Track "), 1u) << log.text();
    EXPECT_TRUE(log.contains(" references itself\n")) << log.text();
    EXPECT_EQ(reader.GetPhysicalSourceStartTimecode(), nullptr);
  }
}
