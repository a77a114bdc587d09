// The track readers of an opened file: the tracks of ffmpeg-made files against ffprobe, and the
// material track walk, its rejections and the track order on hand-made headers.
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_label_helper.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::HeaderBuilder;
using kiv_test::ReaderLogCapture;

namespace {

// One stream as ffprobe sees it.
struct ProbedStream {
  // Compared with "video" alone: a stream of any other type is expected to be a sound track.
  std::string codec_type;
  // Kept as ffprobe's text, such as "1/25", and compared as text with the inverted edit rate.
  std::string time_base;
  // In seconds, whereas the reader counts in edit units.
  double duration;
};

// Asks ffprobe for one comma-separated line per stream and splits each by position. The path goes
// into a shell command between single quotes, so it must not hold a single quote itself.
std::vector<ProbedStream> Probe(const std::string &path) {
  std::string output;
  // An EXPECT, as gtest's ASSERT macros return without a value and cannot be used in a function
  // that returns one. After a failed command the parsing still runs on whatever output there is.
  EXPECT_EQ(
      kiv_test::RunCommand(
          "ffprobe -v error -show_entries stream=codec_type,time_base,duration -of csv=p=0 '" + path + "'", &output),
      0);
  std::vector<ProbedStream> streams;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    // video streams end in a field of side data and an empty line
    if (line.empty()) continue;
    // The fields are told apart by their place alone, so this order must match the printed one: a
    // line "video,1/25,1.000000" gives the type, the time base and the duration. Whatever follows
    // a third comma is left unread.
    std::istringstream fields(line);
    ProbedStream stream;
    std::string duration;
    std::getline(fields, stream.codec_type, ',');
    std::getline(fields, stream.time_base, ',');
    std::getline(fields, duration, ',');
    // std::stod throws on text that does not start with a number, such as "N/A", so a stream
    // without a known duration ends the test instead of being compared with a made-up value.
    stream.duration = std::stod(duration);
    streams.push_back(stream);
  }
  return streams;
}

// ffprobe lists the streams in file order, which for these files is pictures then sound, the
// order of the reader's tracks.
void ExpectTracksAsProbed(const std::string &path, const std::vector<EssenceType> &essence_types) {
  std::vector<ProbedStream> streams = Probe(path);
  ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  // These two size checks guard the indexing below: the loop uses i for the streams, the track
  // readers and the expected types. As the callers pass at least one type, they also make sure
  // that streams[0] exists after the loop.
  ASSERT_EQ(reader.GetNumTrackReaders(), streams.size());
  ASSERT_EQ(essence_types.size(), streams.size());
  mxfRational edit_rate = reader.GetEditRate();
  for (size_t i = 0; i < streams.size(); i++) {
    SCOPED_TRACE(i);
    const MXFTrackInfo *info = reader.GetTrackReader(i)->GetTrackInfo();
    EXPECT_EQ(info->data_def, streams[i].codec_type == "video" ? MXF_PICTURE_DDEF : MXF_SOUND_DDEF);
    EXPECT_EQ(info->essence_type, essence_types[i]);
    EXPECT_TRUE(info->edit_rate == edit_rate);
    if (streams[i].codec_type == "video") {
      // A picture stream's time base is the edit rate turned over: a rate of 25/1 must read
      // "1/25". Sound streams are left out of this comparison.
      EXPECT_EQ(streams[i].time_base,
                std::to_string(edit_rate.denominator) + "/" + std::to_string(edit_rate.numerator));
    }
    // Turns edit units into seconds: 25 units at 25/1 are 25 * 1 / 25 = 1.0. The cast comes before
    // the division, as integer arithmetic would drop the fraction. The tolerance suits a duration
    // that went through decimal text.
    EXPECT_NEAR(info->duration * (double)edit_rate.denominator / edit_rate.numerator, streams[i].duration, 1e-6);
    EXPECT_NE(info->file_track_number, 0u);
  }
  // The whole file's duration is held against the first stream, while the loop above compared each
  // track's own.
  EXPECT_NEAR(reader.GetDuration() * (double)edit_rate.denominator / edit_rate.numerator, streams[0].duration, 1e-6);
  EXPECT_TRUE(reader.IsComplete());
}

// The small MPEG-2 and DNxHR pictures of these fixtures match no row of the codec helpers, so
// they come out as the generic picture type.
TEST(MXFFileReaderTracksTest, FfmpegFiles) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  struct Case {
    const char *name;
    const char *options;
    // One type per track in reader order, which the helper matches by index with ffprobe's
    // streams.
    std::vector<EssenceType> essence_types;
  } cases[] = {
      {"OP-1A MPEG-2", "-c:v mpeg2video -c:a pcm_s16le -f mxf", {Picture, WAVE_PCM}},
      {"OP-1A DNxHD",
       "-s 1280x720 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -c:a pcm_s16le -f mxf",
       {Picture, WAVE_PCM}},
      {"OP-1A H.264", "-c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le -f mxf", {AVC_High, WAVE_PCM}},
      {"OP-Atom PCM", "-map 1 -c:a pcm_s16le -f mxf_opatom", {WAVE_PCM}},
      {"OP-Atom DNxHD", "-map 0 -s 1280x720 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -f mxf_opatom", {Picture}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = kiv_test::TempPath("ffmpeg.mxf");
    ASSERT_TRUE(kiv_test::MakeFfmpegFile(path, c.options));
    // The reader lives inside the helper, so it has let go of this file before the next case makes
    // its own.
    ExpectTracksAsProbed(path, c.essence_types);
  }
}

// Here the types come out specific: the picture is a D10 type rather than the generic one, and the
// sound is the D10 AES3 type rather than WAVE_PCM, though pcm_s16le was asked for.
TEST(MXFFileReaderTracksTest, FfmpegD10File) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  std::string path = kiv_test::TempPath("d10.mxf");
  ASSERT_TRUE(essence_test::make_d10_fixture(path, "pcm_s16le", kiv_test::TempPath("d10.pcm"), "s16le"));
  ExpectTracksAsProbed(path, {D10_50, D10_AES3_PCM});
}

// A header of tracks given as (data definition, material track number, material track id); each
// plays a file track of its own whose id is 100 plus its position.
struct TrackSpec {
  MXFDataDefEnum data_def;
  // Zero ranks behind every other number in the track order, and the id then decides between
  // tracks that both have zero.
  uint32_t number;
  // Zero makes the reader warn that the track has no TrackID, and ranks behind other ids.
  uint32_t id;
};

// The position in the list decides the file side: tracks[2] gets file track id 102 and track
// number 0x15010502, whatever its data definition. Tests recognise a track by that id after the
// reader has sorted them, so inserting a spec shifts the expected ids of those behind it.
void AddTracks(HeaderBuilder *builder, const std::vector<TrackSpec> &tracks) {
  for (size_t i = 0; i < tracks.size(); i++) {
    uint32_t file_track_id = 100 + (uint32_t)i;
    builder->AddFileTrack(tracks[i].data_def, file_track_id, 0x15010500 + (uint32_t)i, 25);
    // The material id goes before the number here, the reverse of the order in TrackSpec. Both are
    // uint32_t, so a swap would compile and quietly change what the order tests check.
    builder->AddPlayedTrack(tracks[i].data_def, tracks[i].id, tracks[i].number, file_track_id, 25);
  }
}

// Opens the header; returns the file track ids of the tracks in reader order, empty on failure.
std::vector<uint32_t> OpenHeader(HeaderBuilder *builder, MXFFileReader::OpenResult expected, std::string *log_text,
                                 const mxfUL &op_label = g_MultiTrack_Stream_Internal_op_1a_label) {
  std::string path = kiv_test::TempPath("header.mxf");
  kiv_test::WriteHeaderOnly(path, builder->get(), op_label);
  // Set up before the reader, so that it is there for all that the open logs and outlives the
  // reader.
  ReaderLogCapture log;
  MXFFileReader reader;
  MXFFileReader::OpenResult result = reader.Open(path);
  *log_text = log.text();
  // Not fatal, so that the caller still gets the log text to compare when the result is a
  // surprise.
  EXPECT_EQ(result, expected) << log.text();
  // Ids are copied out as plain numbers because the reader, and the track infos with it, end with
  // this function.
  std::vector<uint32_t> ids;
  // An expected rejection leaves here too, so an empty list alone does not mean that the test went
  // wrong.
  if (result != MXFFileReader::MXF_RESULT_SUCCESS) return ids;
  for (size_t i = 0; i < reader.GetNumTrackReaders(); i++)
    ids.push_back(reader.GetTrackReader(i)->GetTrackInfo()->file_track_id);
  return ids;
}

// Together the cases pin down the sort: pictures, then sound, then data; within a kind, non-zero
// material numbers ascending before zeros; among zeros, non-zero ids ascending before zeros; and
// the material order where nothing decides. In the mixed case the data track is 100, the sounds
// 101 (number 1) and 103 (number 0), and the picture 102, which gives 102, 101, 103, 100.
TEST(MXFFileReaderTracksTest, SortOrder) {
  struct Case {
    const char *name;
    std::vector<TrackSpec> tracks;
    // File track ids as AddTracks hands them out, 100 for the first spec and 101 for the second.
    std::vector<uint32_t> order;
  } cases[] = {
      {"number 0 after 2", {{MXF_PICTURE_DDEF, 0, 1}, {MXF_PICTURE_DDEF, 2, 2}}, {101, 100}},
      {"ids 3 before 5 when numbers are 0", {{MXF_SOUND_DDEF, 0, 5}, {MXF_SOUND_DDEF, 0, 3}}, {101, 100}},
      {"id 0 after the others", {{MXF_SOUND_DDEF, 0, 0}, {MXF_SOUND_DDEF, 0, 7}}, {101, 100}},
      {"neither number nor id: material order", {{MXF_SOUND_DDEF, 0, 0}, {MXF_SOUND_DDEF, 0, 0}}, {100, 101}},
      {"pictures, sound, data",
       {{MXF_DATA_DDEF, 1, 1}, {MXF_SOUND_DDEF, 1, 2}, {MXF_PICTURE_DDEF, 2, 3}, {MXF_SOUND_DDEF, 0, 4}},
       {102, 101, 103, 100}},
      {"numbers before ids", {{MXF_SOUND_DDEF, 3, 1}, {MXF_SOUND_DDEF, 1, 9}}, {101, 100}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new builder for each case, as tracks added to an old one would stay in its header.
    HeaderBuilder builder;
    AddTracks(&builder, c.tracks);
    std::string log;
    EXPECT_EQ(OpenHeader(&builder, MXFFileReader::MXF_RESULT_SUCCESS, &log), c.order);
  }
}

// A material id of 0 stands for the absent property. It costs a warning but must not stop the file
// from opening.
TEST(MXFFileReaderTracksTest, MaterialTrackWithoutIdWarns) {
  HeaderBuilder builder;
  AddTracks(&builder, {{MXF_SOUND_DDEF, 0, 0}});
  std::string log;
  OpenHeader(&builder, MXFFileReader::MXF_RESULT_SUCCESS, &log);
  EXPECT_NE(log.find("W: Material track does not have a TrackID property\n"), std::string::npos);
}

TEST(MXFFileReaderTracksTest, LeadFiller) {
  HeaderBuilder builder;
  builder.AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
  // The last argument puts 10 edit units of filler before the clip; without it the clip would
  // start at the track's beginning.
  builder.AddPlayedTrack(MXF_PICTURE_DDEF, 2, 1, 1, 25, 10);
  std::string path = kiv_test::TempPath("filler.mxf");
  kiv_test::WriteHeaderOnly(path, builder.get());
  ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  EXPECT_EQ(reader.GetTrackReader(0)->GetTrackInfo()->lead_filler_offset, 10);
  EXPECT_EQ(reader.GetFixedLeadFillerOffset(), 10);

  // a second track without the filler cannot be played alongside
  builder.AddFileTrack(MXF_SOUND_DDEF, 3, 0x16010100, 25);
  // Leaves out the filler length that the picture track was given, so the tracks lead in by 0 and
  // 10 edit units. The builder still holds the picture track, and OpenHeader writes the pair under
  // another file name than the one the reader above has open.
  builder.AddPlayedTrack(MXF_SOUND_DDEF, 4, 1, 3, 25);
  std::string text;
  OpenHeader(&builder, MXFFileReader::MXF_RESULT_NOT_SUPPORTED, &text);
  EXPECT_NE(text.find("E: A non-timed text track has lead Filler that differs from other tracks\n"), std::string::npos);
}

TEST(MXFFileReaderTracksTest, EssenceGroups) {
  struct Case {
    const char *name;
    // A function and not a ready list, because the components have to be made by the builder of
    // the case, which does not exist until the loop runs. Lambdas without captures convert to this
    // pointer type.
    std::vector<klvobj::StructuralComponent *> (*components)(HeaderBuilder *);
    MXFFileReader::OpenResult result;
    // Null where no log text is looked for.
    const char *message;
  } cases[] = {
      {"last component: its first choice",
       [](HeaderBuilder *b) {
         return std::vector<klvobj::StructuralComponent *>{
             b->EssenceGroup(MXF_PICTURE_DDEF, {b->Clip(MXF_PICTURE_DDEF, 25, 1)})};
       },
       MXFFileReader::MXF_RESULT_SUCCESS, nullptr},
      {"several choices",
       [](HeaderBuilder *b) {
         // The second choice refers to file track 7, which the header does not have. Opening with
         // track 1 therefore shows that the first choice was taken and the other not followed.
         return std::vector<klvobj::StructuralComponent *>{
             b->EssenceGroup(MXF_PICTURE_DDEF, {b->Clip(MXF_PICTURE_DDEF, 25, 1), b->Clip(MXF_PICTURE_DDEF, 25, 7)})};
       },
       MXFFileReader::MXF_RESULT_SUCCESS,
       "W: Using the first SourceClip in EssenceGroup containing multiple choices\n"},
      {"followed by a filler: no clip",
       [](HeaderBuilder *b) {
         // The same group as in the first case, but no longer the last component, so its clip is
         // not used. This is the header's single material track, so skipping it leaves no essence
         // at all.
         return std::vector<klvobj::StructuralComponent *>{
             b->EssenceGroup(MXF_PICTURE_DDEF, {b->Clip(MXF_PICTURE_DDEF, 25, 1)}), b->Filler(MXF_PICTURE_DDEF, 5)};
       },
       MXFFileReader::MXF_RESULT_NO_ESSENCE, "W: Skipping material package track 2 which has no SourceClip\n"},
      {"first choice not a clip",
       [](HeaderBuilder *b) {
         // A usable clip stands second, yet the open is refused: the reader judges the first
         // choice and does not look further for a clip.
         return std::vector<klvobj::StructuralComponent *>{
             b->EssenceGroup(MXF_PICTURE_DDEF, {b->Filler(MXF_PICTURE_DDEF, 5), b->Clip(MXF_PICTURE_DDEF, 25, 1)})};
       },
       MXFFileReader::MXF_RESULT_NOT_SUPPORTED, "E: EssenceGroup choice that is not a SourceClip is not supported\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HeaderBuilder builder;
    builder.AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
    // The material track has id 2, which is the number the "Skipping material package track 2"
    // warning quotes; its clips refer to file track 1 added above.
    builder.AddMaterialTrack(MXF_PICTURE_DDEF, 2, 1, c.components(&builder));
    std::string log;
    std::vector<uint32_t> ids = OpenHeader(&builder, c.result, &log);
    if (c.result == MXFFileReader::MXF_RESULT_SUCCESS) {
      EXPECT_EQ(ids, std::vector<uint32_t>{1});
    }
    if (c.message) {
      EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
  }
}

// A picture track whose package is linked by a second essence container as well.
void AddTwoContainers(HeaderBuilder *builder) {
  AddTracks(builder, {{MXF_PICTURE_DDEF, 1, 2}});
  // Links the package that the track above already belongs to, so there are two container entries
  // but still one source package. The two cases that use this differ in the operational pattern,
  // which selects the message.
  builder->AddEssenceContainerData(builder->source()->getPackageUID(), 3);
}

// Every rejection of the material track walk and the essence container choice, with its text.
TEST(MXFFileReaderTracksTest, Rejections) {
  // Built at run time: item complexity 1 with package complexity 2 is the OP-1B that the last
  // case's message names.
  mxfUL op1b;
  mxf_set_generalized_op_label(&op1b, 1, 2, 0x09);
  struct Case {
    const char *name;
    void (*build)(HeaderBuilder *);
    // Handed to OpenHeader for writing the file; the start position and container cases depend on
    // it.
    mxfUL op_label;
    MXFFileReader::OpenResult result;
    const char *message;
  } cases[] = {
      {"no file source package",
       [](HeaderBuilder *b) {
         AddTracks(b, {{MXF_PICTURE_DDEF, 1, 2}});
         // Starts from a header that would open and takes away the descriptor, without which the
         // package no longer counts as a file source package.
         b->source()->removeItem(&g_SourcePackage_Descriptor_item_key);
       },
       g_MultiTrack_Stream_Internal_op_1a_label, MXFFileReader::MXF_RESULT_NOT_SUPPORTED,
       "E: No source package with known file descriptor found in file\n"},
      {"timecode in a picture sequence",
       [](HeaderBuilder *b) {
         b->AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
         // The clip after the timecode is valid, so the timecode component alone causes the
         // rejection.
         b->AddMaterialTrack(MXF_PICTURE_DDEF, 2, 1, {b->Timecode(), b->Clip(MXF_PICTURE_DDEF, 25, 1)});
       },
       g_MultiTrack_Stream_Internal_op_1a_label, MXFFileReader::MXF_RESULT_NOT_SUPPORTED,
       "E: StructuralComponent in Sequence is not a SourceClip, Filler or EssenceGroup\n"},
      {"negative start position",
       [](HeaderBuilder *b) {
         b->AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
         klvobj::SourceClip *clip = b->Clip(MXF_PICTURE_DDEF, 25, 1);
         // The case runs under the OP-Atom label because that pattern permits a start position
         // other than zero, which leaves the sign as the sole objection.
         clip->setStartPosition(-1);
         b->AddMaterialTrack(MXF_PICTURE_DDEF, 2, 1, {clip});
       },
       g_NTracks_NSourceClips_op_atom_label, MXFFileReader::MXF_RESULT_NOT_SUPPORTED,
       "E: A negative material package source clip StartPosition is not supported\n"},
      {"start position outside OP-Atom",
       [](HeaderBuilder *b) {
         b->AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
         klvobj::SourceClip *clip = b->Clip(MXF_PICTURE_DDEF, 25, 1);
         clip->setStartPosition(3);
         b->AddMaterialTrack(MXF_PICTURE_DDEF, 2, 1, {clip});
       },
       g_MultiTrack_Stream_Internal_op_1a_label, MXFFileReader::MXF_RESULT_NOT_SUPPORTED,
       "E: Non-zero material package source clip StartPosition is only supported in OP-Atom files\n"},
      {"clip of the material package itself",
       [](HeaderBuilder *b) {
         b->AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
         // Track 2 of the material package is the very track being built, so the reference leads
         // to something that exists in the file but is not a file source package.
         klvobj::SourceClip *clip = b->Clip(MXF_PICTURE_DDEF, 25, 2);
         clip->setSourcePackageID(b->material()->getPackageUID());
         b->AddMaterialTrack(MXF_PICTURE_DDEF, 2, 1, {clip});
       },
       g_MultiTrack_Stream_Internal_op_1a_label, MXFFileReader::MXF_RESULT_NOT_SUPPORTED,
       "E: An external top level file source package is not supported\n"},
      {"data definitions differ",
       [](HeaderBuilder *b) {
         // The clip claims picture while the track it plays is sound. Of all the cases this one
         // alone is reported as an invalid file; the others are merely not supported.
         b->AddFileTrack(MXF_SOUND_DDEF, 1, 0x16010100, 25);
         b->AddMaterialTrack(MXF_PICTURE_DDEF, 2, 1, {b->Clip(MXF_PICTURE_DDEF, 25, 1)});
       },
       g_MultiTrack_Stream_Internal_op_1a_label, MXFFileReader::MXF_RESULT_INVALID_FILE,
       "E: Material package track 2 data def does not match referenced file source package track 1 data def\n"},
      {"negative file track origin",
       [](HeaderBuilder *b) {
         b->AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25)->setOrigin(-1);
         b->AddPlayedTrack(MXF_PICTURE_DDEF, 2, 1, 1, 25);
       },
       g_MultiTrack_Stream_Internal_op_1a_label, MXFFileReader::MXF_RESULT_NOT_SUPPORTED,
       "E: Negative track origin -1 in top-level file Source Package not supported\n"},
      {"file tracks with different origins",
       [](HeaderBuilder *b) {
         b->AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
         // The picture track keeps origin 0, hence "2 != 0" in the message, which names the
         // differing origin first.
         b->AddFileTrack(MXF_SOUND_DDEF, 3, 0x16010100, 25)->setOrigin(2);
         b->AddPlayedTrack(MXF_PICTURE_DDEF, 2, 1, 1, 25);
         b->AddPlayedTrack(MXF_SOUND_DDEF, 4, 1, 3, 25);
       },
       g_MultiTrack_Stream_Internal_op_1a_label, MXFFileReader::MXF_RESULT_NOT_SUPPORTED,
       "E: File Package Tracks with different origins, 2 != 0, is not supported\n"},
      {"two essence containers", AddTwoContainers, g_MultiTrack_Stream_Internal_op_1a_label,
       MXFFileReader::MXF_RESULT_NOT_SUPPORTED, "E: Multiple essence containers is not supported\n"},
      {"two essence containers in OP1b", AddTwoContainers, op1b, MXFFileReader::MXF_RESULT_NOT_SUPPORTED,
       "E: OP-1B with multiple essence containers is not supported\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HeaderBuilder builder;
    c.build(&builder);
    std::string log;
    OpenHeader(&builder, c.result, &log, c.op_label);
    // Unlike in EssenceGroups, each case here has a message, so no null check is needed.
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
  }
}

TEST(MXFFileReaderTracksTest, OPAtomStartPositionMovesTheOrigin) {
  HeaderBuilder builder;
  // The pattern is set in the preface and also passed to WriteHeaderOnly below, so both agree on
  // OP-Atom. Under OP-1A the start position of 3 would be refused, as Rejections shows.
  builder.preface()->setOperationalPattern(g_NTracks_NSourceClips_op_atom_label);
  // The file track runs at 50 Hz, twice the material track's 25 Hz, so that converted and
  // unconverted positions cannot be mistaken for each other.
  builder.AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25, {50, 1});
  klvobj::SourceClip *clip = builder.Clip(MXF_PICTURE_DDEF, 20, 1);
  clip->setStartPosition(3);
  builder.AddMaterialTrack(MXF_PICTURE_DDEF, 2, 1, {clip});
  std::string path = kiv_test::TempPath("atom.mxf");
  kiv_test::WriteHeaderOnly(path, builder.get(), g_NTracks_NSourceClips_op_atom_label);
  ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  // the material rate's 3 edit units are 6 of the file track's 50 Hz
  EXPECT_EQ(reader.GetFileOrigin(), 6);
  EXPECT_EQ(reader.GetOrigin(), 6);
  EXPECT_TRUE(reader.GetEditRate() == mxfRational({50, 1}));
  // The clip's 20 material edit units at 25 Hz become 40 at 50 Hz. The value follows the clip and
  // not the 25 edit units that the file track was given.
  EXPECT_EQ(reader.GetDuration(), 40);
  EXPECT_TRUE(log.contains("W: Unsupported FSP track edit rate 50/1 that does not equal MP track edit rate 25/1\n"));
}

// A material track rate that differs from its file track's is read through the file track's; the
// open notes as damage the rates that do not relate or a duration that does not convert whole.
TEST(MXFFileReaderTracksTest, EditRatesThatDoNotMapAreDamage) {
  // The undamaged rows convert whole: 20 * 50/25 = 40, 6 * 48000/25 = 11520 and 11520 * 25/48000 =
  // 6. The last row has one unit more, 11521, which leaves a fraction. In the fourth and fifth
  // rows neither rate is a whole multiple of the other, and in the sixth the 11520 units come to
  // less than one file edit unit.
  struct Case {
    mxfRational fsp_rate;
    mxfRational mp_rate;
    // Counted in edit units of mp_rate, not of the file track.
    int64_t mp_duration;
    bool damaged;
  } cases[] = {
      {{50, 1}, {25, 1}, 20, false},
      {{48000, 1}, {25, 1}, 6, false},
      {{25, 1}, {48000, 1}, 11520, false},
      {{25, 1}, {16777241, 1}, 3, true},
      {{16825216, 1}, {48000, 1}, 11520, true},
      {{48000, 16777217}, {48000, 1}, 11520, true},
      {{25, 1}, {48000, 1}, 11521, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.fsp_rate.numerator) + "/" + std::to_string(c.fsp_rate.denominator) + " " +
                 std::to_string(c.mp_rate.numerator) + " " + std::to_string(c.mp_duration));
    HeaderBuilder builder;
    builder.AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 100, c.fsp_rate);
    builder.AddMaterialTrack(MXF_PICTURE_DDEF, 2, 1, {builder.Clip(MXF_PICTURE_DDEF, c.mp_duration, 1)}, c.mp_rate);
    std::string path = kiv_test::TempPath("rates.mxf");
    kiv_test::WriteHeaderOnly(path, builder.get(), g_MultiTrack_Stream_Internal_op_1a_label);
    ReaderLogCapture log;
    MXFFileReader reader;
    // Damage is noted and does not stop the open, so even the damaged rows must succeed.
    ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
    // Expected in every row, since the two rates differ in all of them; it is GetDamage that
    // separates the rows.
    EXPECT_TRUE(log.contains("W: Unsupported FSP track edit rate "));
    char text[200];
    snprintf(text, sizeof(text),
             "material package track 2's edit rate %d/%d does not map onto its file package track's %d/%d",
             c.mp_rate.numerator, c.mp_rate.denominator, c.fsp_rate.numerator, c.fsp_rate.denominator);
    // Compares the whole list, so a damaged file must carry exactly this one note and a sound one
    // none.
    EXPECT_EQ(reader.GetDamage(), c.damaged ? std::vector<std::string>{text} : std::vector<std::string>());
  }
}

TEST(MXFFileReaderTracksTest, FileDescriptorOfATrack) {
  HeaderBuilder builder;
  builder.AddFileTrack(MXF_PICTURE_DDEF, 2, 0x15010500, 25);
  builder.AddFileTrack(MXF_SOUND_DDEF, 3, 0x16010100, 25);
  // With two file tracks added, this is the descriptor that holds one sub-descriptor per track,
  // and the lookup has to pick by linked track id.
  klvobj::GenericDescriptor *multiple = builder.source()->getDescriptor();
  klvobj::FileDescriptor *sound = MXFFileReader::GetFileDescriptor(multiple, 3);
  // The cast checks the kind and the find at once, as dynamic_cast turns a null result into null.
  EXPECT_TRUE(dynamic_cast<klvobj::WaveAudioDescriptor *>(sound));
  // No sub-descriptor is linked to track 4, and the answer is null rather than some other track's
  // descriptor.
  EXPECT_EQ(MXFFileReader::GetFileDescriptor(multiple, 4), nullptr);
  EXPECT_EQ(MXFFileReader::GetFileDescriptor(nullptr, 3), nullptr);
  // a single file descriptor serves any track id
  EXPECT_EQ(MXFFileReader::GetFileDescriptor(sound, 9), sound);
}

// Some OP-Atom writers put the picture coding label in the partition pack; the descriptor's
// container label is taken instead.
TEST(MXFFileReaderTracksTest, OPAtomPictureCodingLabelInThePartitionPack) {
  // What counts is that the two labels differ and that the same coding label is placed in both the
  // descriptor and the partition pack, as that match is what the reader's message reports.
  const mxfUL coding = g_VC2FrameWrapped_esscont_label;
  const mxfUL container = g_VC2ClipWrapped_esscont_label;
  HeaderBuilder builder;
  builder.preface()->setOperationalPattern(g_NTracks_NSourceClips_op_atom_label);
  builder.AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
  builder.AddPlayedTrack(MXF_PICTURE_DDEF, 2, 1, 1, 25);
  auto *picture = dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(
      MXFFileReader::GetFileDescriptor(builder.source()->getDescriptor(), 1));
  ASSERT_TRUE(picture);
  picture->setPictureEssenceCoding(coding);
  picture->setEssenceContainer(container);
  std::string path = kiv_test::TempPath("atom_coding.mxf");
  kiv_test::WriteHeaderOnly(path, builder.get(), g_NTracks_NSourceClips_op_atom_label, {coding});
  ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  // Logged at error level, although the open above has succeeded.
  EXPECT_TRUE(log.contains("E: Essence container label in the partition pack is set to the picture coding label\n"));
  EXPECT_TRUE(reader.GetTrackReader(0)->GetTrackInfo()->essence_container_label == container);
}

// Ten thousand body partitions and a hundred thousand filler sets (25 tracks of 4000, as a
// reference array holds at most 4095) open in one pass over each.
TEST(MXFFileReaderTracksTest, ManyPartitionsAndSets) {
  HeaderBuilder builder;
  for (uint32_t track = 0; track < 25; track++) {
    builder.AddFileTrack(MXF_PICTURE_DDEF, 100 + track, 0x15010500 + track, 25);
    std::vector<klvobj::StructuralComponent *> components;
    // One-unit fillers, so 4000 of them give a lead of 4000 edit units. With the clip behind them
    // the sequence holds 4001 references, still under the limit. All tracks need the same lead,
    // since LeadFiller shows that a difference is refused.
    for (int i = 0; i < 4000; i++) components.push_back(builder.Filler(MXF_PICTURE_DDEF, 1));
    components.push_back(builder.Clip(MXF_PICTURE_DDEF, 25, 100 + track));
    builder.AddMaterialTrack(MXF_PICTURE_DDEF, 1 + track, 1 + track, components);
  }

  // The header partition alone carries the metadata; the body and footer entries pass a null
  // builder.
  std::vector<kiv_test::PartitionSpec> partitions = {{&g_ClosedComplete_Header_pp_key, builder.get()}};
  for (int i = 0; i < 10000; i++) partitions.push_back({&g_ClosedComplete_Body_pp_key, nullptr});
  partitions.push_back({&g_ClosedComplete_Footer_pp_key, nullptr});
  std::string path = kiv_test::TempPath("many.mxf");
  kiv_test::WritePartitions(path, partitions, true);

  ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  // 10000 body partitions plus the header and the footer.
  EXPECT_EQ(reader.GetFile()->getPartitions().size(), 10002u);
  ASSERT_EQ(reader.GetNumTrackReaders(), 25u);
  // The last track is checked because its lead comes out right only if all 4000 of its fillers
  // were added up.
  EXPECT_EQ(reader.GetTrackReader(24)->GetTrackInfo()->lead_filler_offset, 4000);
  EXPECT_EQ(reader.GetFixedLeadFillerOffset(), 4000);
}

}  // namespace
