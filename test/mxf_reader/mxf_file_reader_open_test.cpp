// Opening a file: the open results with their messages and log lines, and the partition whose
// header metadata is read.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_label_helper.h"
#include "src/common/ByteArray.h"
#include "src/mxf_reader/MXFFileIndex.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::HeaderBuilder;
using kiv_test::PartitionSpec;
using kiv_test::ReaderLogCapture;

namespace {

// A material package with one picture track that plays the file track of 25 edit units.
klvobj::Track *AddPicture(HeaderBuilder *builder) {
  // The arguments after the data definition are the track ID, the track number and the length. The
  // track number must not be 0, or the open ends in a general error, as the "file track number 0"
  // case shows.
  builder->AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
  // Material track 2 plays file track 1: the fourth argument is the source track ID and must match
  // the ID given above. The track is returned so that a caller can alter it, as the "material
  // track origin" case does.
  return builder->AddPlayedTrack(MXF_PICTURE_DDEF, 2, 1, 1, 25);
}

// Values copied out of a reader that is gone by the time the test looks at them. material_name
// stays empty unless the open succeeded, so a failed open also shows up as a name mismatch.
struct OpenOutcome {
  MXFFileReader::OpenResult result;
  std::string log;
  std::string material_name;
};

// Opens the file with a reader that lives just for this call. The capture is declared before the
// reader, so it is in place when the reader is constructed and is destroyed after it. Tests that
// query the reader after the open build their own instead.
OpenOutcome OpenFile(const std::string &path, bool enable_index_file = true) {
  ReaderLogCapture log;
  MXFFileReader reader;
  // Has to come before Open, because the setting decides which partitions the open looks at; see
  // the "indexing off" cases of MetadataPartitionChoice.
  reader.SetEnableIndexFile(enable_index_file);
  OpenOutcome outcome;
  outcome.result = reader.Open(path);
  outcome.log = log.text();
  if (outcome.result == MXFFileReader::MXF_RESULT_SUCCESS) outcome.material_name = reader.GetMaterialPackageName();
  return outcome;
}

// Takes std::string parts, so a null message must be filtered out by the caller before it gets
// here. An empty part would match every text.
bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The table is in the order of the numeric values of OpenResult. A result added in the middle of
// the enum shifts the ones after it, and this list has to shift with it.
TEST(MXFFileReaderOpenTest, ResultStrings) {
  const char *const messages[] = {"success",
                                  "could not open file",
                                  "invalid or not an MXF file",
                                  "not supported",
                                  "header metadata not found",
                                  "invalid header metadata",
                                  "no essence available",
                                  "no essence index table",
                                  "incomplete index table",
                                  "general error"};
  for (int i = 0; i < 10; i++) EXPECT_EQ(MXFFileReader::ResultToString((MXFFileReader::OpenResult)i), messages[i]);
  // 10 is the first value past the ten strings, so the bounds assertion must fire. The expected
  // text quotes the asserted expression, so renaming RESULT_STRINGS in the reader changes it too.
  EXPECT_EQ(kiv_test::failure_of([] { MXFFileReader::ResultToString((MXFFileReader::OpenResult)10); }),
            "'index < KIV_ARRAY_SIZE(RESULT_STRINGS)' assertion failed");
}

TEST(MXFFileReaderOpenTest, MissingFileCannotBeOpened) {
  // No test in this file writes missing.mxf, and that must stay so for the open to fail at this
  // first step.
  OpenOutcome outcome = OpenFile(kiv_test::TempPath("missing.mxf"));
  EXPECT_EQ(outcome.result, MXFFileReader::MXF_RESULT_OPEN_FAILED);
}

TEST(MXFFileReaderOpenTest, TextFileIsNotMXF) {
  // Unlike the missing file, this one exists and can be opened. The failure comes one step later,
  // when no header partition is found in its 16 bytes, hence a different result.
  std::string path = kiv_test::TempPath("text.mxf");
  std::string text = "not an MXF file\n";
  kiv_test::WriteFileBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
  OpenOutcome outcome = OpenFile(path);
  EXPECT_EQ(outcome.result, MXFFileReader::MXF_RESULT_INVALID_FILE);
  EXPECT_TRUE(Contains(outcome.log, "E: Failed to find and read header partition\n"));
  // The expected text stops at the colon before the source line number, so edits inside the reader
  // do not disturb it. The result name and the source path are still matched.
  EXPECT_TRUE(Contains(outcome.log, "W: Open error 'MXF_RESULT_INVALID_FILE' near src/mxf_reader/MXFFileReader.cpp:"));
  EXPECT_FALSE(Contains(outcome.log, "Operational pattern possibly not supported"));
}

TEST(MXFFileReaderOpenTest, NoHeaderMetadata) {
  HeaderBuilder builder;
  AddPicture(&builder);
  std::string path = kiv_test::TempPath("no_metadata.mxf");
  // A nullptr in place of the metadata writes a partition without header metadata. Here that holds
  // for header and footer alike, so there is no partition left to fall back on.
  kiv_test::WritePartitions(
      path, {{&g_ClosedComplete_Header_pp_key, nullptr}, {&g_ClosedComplete_Footer_pp_key, nullptr}}, true);
  // The two settings take different routes through the partitions, and both have to arrive at the
  // same result for the same file.
  for (bool enable_index_file : {true, false}) {
    SCOPED_TRACE(enable_index_file ? "file indexing on" : "file indexing off");
    OpenOutcome outcome = OpenFile(path, enable_index_file);
    EXPECT_EQ(outcome.result, MXFFileReader::MXF_RESULT_NO_HEADER_METADATA);
    EXPECT_TRUE(Contains(outcome.log, "W: Open error 'MXF_RESULT_NO_HEADER_METADATA' near "));
  }
}

// The partition whose header metadata is read: each partition holds a header metadata whose
// material package is named after it.
TEST(MXFFileReaderOpenTest, MetadataPartitionChoice) {
  // The constructor argument ends up as the material package name, which is how the test tells
  // from outside which partition's metadata was read. The cases hold pointers from get(), so the
  // three builders must outlive the loop below.
  HeaderBuilder header("header"), body("body"), footer("footer");
  AddPicture(&header);
  AddPicture(&body);
  AddPicture(&footer);
  // Expected for a closed header that stands alone, but not for an open one, although the header's
  // metadata is read in both cases.
  const char *const warning = "W: Failed to read all partitions. File may be incomplete or invalid\n";
  // With indexing on, the last partition that has metadata wins: with header, body and an empty
  // footer the answer is "body". With indexing off, the same three partitions give "header",
  // because the body partition in between is not considered, just the footer and then the header.
  struct Case {
    const char *name;
    std::vector<PartitionSpec> partitions;
    bool with_rip;
    bool enable_index_file;
    const char *material_name;
    bool warns;
  } cases[] = {
      {"footer",
       {{&g_ClosedComplete_Header_pp_key, header.get()},
        {&g_ClosedComplete_Body_pp_key, body.get()},
        {&g_ClosedComplete_Footer_pp_key, footer.get()}},
       true,
       true,
       "footer",
       false},
      {"last body partition",
       {{&g_ClosedComplete_Header_pp_key, header.get()},
        {&g_ClosedComplete_Body_pp_key, body.get()},
        {&g_ClosedComplete_Footer_pp_key, nullptr}},
       true,
       true,
       "body",
       false},
      {"found back from the footer without a random index pack",
       {{&g_ClosedComplete_Header_pp_key, header.get()},
        {&g_ClosedComplete_Body_pp_key, body.get()},
        {&g_ClosedComplete_Footer_pp_key, nullptr}},
       false,
       true,
       "body",
       false},
      {"header",
       {{&g_ClosedComplete_Header_pp_key, header.get()}, {&g_ClosedComplete_Footer_pp_key, nullptr}},
       true,
       true,
       "header",
       false},
      {"open header without footer offset",
       {{&g_OpenIncomplete_Header_pp_key, header.get()}},
       false,
       true,
       "header",
       false},
      {"closed header without footer", {{&g_ClosedComplete_Header_pp_key, header.get()}}, false, true, "header", true},
      {"indexing off, footer",
       {{&g_ClosedComplete_Header_pp_key, header.get()},
        {&g_ClosedComplete_Body_pp_key, body.get()},
        {&g_ClosedComplete_Footer_pp_key, footer.get()}},
       true,
       false,
       "footer",
       false},
      {"indexing off, footer without metadata",
       {{&g_ClosedComplete_Header_pp_key, header.get()},
        {&g_ClosedComplete_Body_pp_key, body.get()},
        {&g_ClosedComplete_Footer_pp_key, nullptr}},
       true,
       false,
       "header",
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = kiv_test::TempPath("partitions.mxf");
    // The same file name serves all cases, so the file has to be written anew before each open.
    kiv_test::WritePartitions(path, c.partitions, c.with_rip);
    OpenOutcome outcome = OpenFile(path, c.enable_index_file);
    EXPECT_EQ(outcome.result, MXFFileReader::MXF_RESULT_SUCCESS) << outcome.log;
    EXPECT_EQ(outcome.material_name, c.material_name);
    // Compared with the flag rather than just searched for, so an unexpected warning fails a case
    // as surely as a missing one.
    EXPECT_EQ(Contains(outcome.log, warning), c.warns) << outcome.log;
  }
}

// A random index pack that points past the end cannot be followed: the header partition stays
// the only one and its metadata is read.
TEST(MXFFileReaderOpenTest, RandomIndexPackPastTheEnd) {
  // The footer has metadata of its own, so if the reader did reach it, the material package name
  // would come out as "footer" and not "header".
  HeaderBuilder header("header"), footer("footer");
  AddPicture(&header);
  AddPicture(&footer);
  std::string path = kiv_test::TempPath("rip.mxf");
  kiv_test::WritePartitions(
      path, {{&g_ClosedComplete_Header_pp_key, header.get()}, {&g_ClosedComplete_Footer_pp_key, footer.get()}}, true);
  // The last entry belongs to the footer, the last partition written. Its offset becomes
  // 0x7f7f7f7f7f7f7f7f, which is still positive as a signed 64-bit number but far beyond the end
  // of the file. The overall length in the last 4 bytes stays intact, so the pack can still be
  // located from the end.
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  // the last entry's 8-byte offset, before the pack's 4-byte overall length
  for (size_t i = bytes.size() - 12; i < bytes.size() - 4; i++) bytes[i] = 0x7f;
  kiv_test::WriteFileBytes(path, bytes);

  // The reader is kept here instead of using OpenFile, since its partition list is examined after
  // the open.
  ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  EXPECT_EQ(reader.GetMaterialPackageName(), "header");
  EXPECT_EQ(reader.GetFile()->getPartitions().size(), 1u);
  EXPECT_TRUE(log.contains("W: Failed to read all partitions. File may be incomplete or invalid\n"));
}

// Each case is a file whose metadata can be read but leaves no track to play. The message is the
// extra log line that tells the reason, or null where just the result and the open error are
// checked.
TEST(MXFFileReaderOpenTest, NoEssence) {
  struct Case {
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and must work
    // through the builder they are handed.
    void (*build)(HeaderBuilder *);
    const char *message;
  } cases[] = {
      {"no tracks", [](HeaderBuilder *b) { b->AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25); }, nullptr},
      {"timecode track only",
       [](HeaderBuilder *b) {
         // The picture track exists in the file package, but the material package has just a
         // timecode track, and timecode alone does not count as essence.
         b->AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
         b->AddMaterialTrack(MXF_TIMECODE_DDEF, 1, 0, {b->Timecode()});
       },
       nullptr},
      {"track without clip",
       [](HeaderBuilder *b) {
         // The material track is 25 edit units of filler and so has no SourceClip to follow. It is
         // skipped by its ID, 3, and then counted in the summary line.
         b->AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
         b->AddMaterialTrack(MXF_PICTURE_DDEF, 3, 1, {b->Filler(MXF_PICTURE_DDEF, 25)});
       },
       "W: Skipping material package track 3 which has no SourceClip\n"
       "W: Skipped 1 material package tracks whilst processing header metadata\n"},
      // without a container with a BodySID the essence counts as external, which is not
      // followed here
      {"no essence container data",
       [](HeaderBuilder *b) {
         AddPicture(b);
         b->storage()->removeItem(&g_ContentStorage_EssenceContainerData_item_key);
       },
       "W: Failed to resolve external essence (SourcePackageID: "
       "06000000.00000000.00000000.00000000.00000000.00000000.00000000.00000002, SourceTrackID: 1)\n"
       "W: Skipping material package track 2 because external source track could not be found\n"},
      {"BodySID 0",
       [](HeaderBuilder *b) {
         AddPicture(b);
         // The container data entry is still there, but a BodySID of 0 means that no essence is
         // stored in this file, so the track is looked for outside and skipped.
         b->ecd()->setBodySID(0);
       },
       "W: Skipping material package track 2 because external source track could not be found\n"},
      {"container of another package",
       [](HeaderBuilder *b) {
         // The picture track alone would open. The second container data entry links to a package
         // ID other than that of the file source package, and this one entry is enough to fail the
         // open.
         AddPicture(b);
         b->AddEssenceContainerData(kiv_test::TestUMID(9), 3);
       },
       "E: Essence container data LinkedPackageUID does not link to internal file source package\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new builder for each case, because build changes the metadata in place and the changes
    // must not leak into the next case.
    HeaderBuilder builder;
    c.build(&builder);
    std::string path = kiv_test::TempPath("no_essence.mxf");
    kiv_test::WriteHeaderOnly(path, builder.get());
    OpenOutcome outcome = OpenFile(path);
    EXPECT_EQ(outcome.result, MXFFileReader::MXF_RESULT_NO_ESSENCE) << outcome.log;
    EXPECT_TRUE(Contains(outcome.log, "W: Open error 'MXF_RESULT_NO_ESSENCE' near ")) << outcome.log;
    // Contains would have to build a std::string from the message, which is undefined for a null
    // pointer.
    if (c.message) {
      EXPECT_TRUE(Contains(outcome.log, c.message)) << outcome.log;
    }
  }
}

// These files break a check inside the reader. The exception does not leave Open: it comes out as
// the general error result, with its text in the log. The expected strings quote the checked
// expressions, so rewording a check in the reader means changing them here.
TEST(MXFFileReaderOpenTest, GeneralErrors) {
  struct Case {
    const char *name;
    void (*build)(HeaderBuilder *);
    const char *exception;
  } cases[] = {
      {"no material package",
       [](HeaderBuilder *b) {
         b->AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
         // Replaces the whole package list with just the source package, which drops the material
         // package from the storage.
         b->storage()->setPackages(std::vector<klvobj::GenericPackage *>{b->source()});
       },
       "KIV exception: 'mMaterialPackage' check failed\n"},
      {"file track number 0",
       [](HeaderBuilder *b) {
         b->AddFileTrack(MXF_PICTURE_DDEF, 1, 0, 25);
         b->AddPlayedTrack(MXF_PICTURE_DDEF, 2, 1, 1, 25);
       },
       "KIV exception: 'track_info->file_track_number != 0' check failed\n"},
      {"material track origin", [](HeaderBuilder *b) { AddPicture(b)->setOrigin(1); },
       "KIV exception: 'mp_track->getOrigin() == 0' check failed\n"},
      {"EssenceGroup without choices",
       [](HeaderBuilder *b) {
         b->AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
         // An EssenceGroup stands where a SourceClip would be and offers an empty list of choices,
         // so there is nothing to select.
         b->AddMaterialTrack(MXF_PICTURE_DDEF, 2, 1, {b->EssenceGroup(MXF_PICTURE_DDEF, {})});
       },
       "KIV exception: 0 Choices found in EssenceGroup\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HeaderBuilder builder;
    c.build(&builder);
    std::string path = kiv_test::TempPath("general.mxf");
    kiv_test::WriteHeaderOnly(path, builder.get());
    OpenOutcome outcome = OpenFile(path);
    EXPECT_EQ(outcome.result, MXFFileReader::MXF_RESULT_GENERAL_ERROR) << outcome.log;
    EXPECT_TRUE(Contains(outcome.log, std::string("E: ") + c.exception)) << outcome.log;
    EXPECT_FALSE(Contains(outcome.log, "Operational pattern possibly not supported"));
  }
}

TEST(MXFFileReaderOpenTest, OperationalPatternWarningOnFailure) {
  mxfUL op2a;
  // The two numbers after the label are the item and package complexity: 2 and 1 make OP2a, 1 and
  // 2 make OP1b. Of the four patterns below, OP2a is the one that warns.
  mxf_set_generalized_op_label(&op2a, 2, 1, 0x09);
  mxfUL op1b;
  mxf_set_generalized_op_label(&op1b, 1, 2, 0x09);
  struct Case {
    const char *name;
    mxfUL label;
    bool warns;
  } cases[] = {
      {"OP2a", op2a, true},
      {"OP1a", g_MultiTrack_Stream_Internal_op_1a_label, false},
      {"OP1b", op1b, false},
      {"OP-Atom", g_NTracks_NSourceClips_op_atom_label, false},
  };
  HeaderBuilder builder;
  // There is a file track but no material track to play it, so every open here fails with "no
  // essence". The failure is needed, as the test is about the warning that accompanies a failed
  // open. The label is all that differs between the cases, so one builder serves them all.
  builder.AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 25);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = kiv_test::TempPath("op.mxf");
    kiv_test::WriteHeaderOnly(path, builder.get(), c.label);
    OpenOutcome outcome = OpenFile(path);
    EXPECT_EQ(outcome.result, MXFFileReader::MXF_RESULT_NO_ESSENCE);
    EXPECT_EQ(Contains(outcome.log, "W: Operational pattern possibly not supported\n"), c.warns) << outcome.log;
  }
}

// The wrapping comes from the first container label that tells it; timed text does not count.
// Without one it is guessed from the operational pattern, and the essence reader made by the open
// takes the guess.
TEST(MXFFileReaderOpenTest, Wrapping) {
  struct Case {
    const char *name;
    mxfUL op_label;
    std::vector<mxfUL> labels;
    // The wrapping read from the labels, or the guess when no label tells it.
    MXFEssenceWrappingType wrapping;
    // The guess from the operational pattern alone: clip for OP-Atom, frame for OP1a. The first
    // case keeps the two fields apart: its first telling label is the clip-wrapped one, while OP1a
    // still gives frame as the guess.
    MXFEssenceWrappingType guessed;
  } cases[] = {
      {"timed text and an unknown label, then clip and frame wrapping",
       g_MultiTrack_Stream_Internal_op_1a_label,
       {g_TimedText_esscont_label, g_MultipleWrappings_esscont_label, g_VC2ClipWrapped_esscont_label,
        g_VC2FrameWrapped_esscont_label},
       MXF_CLIP_WRAPPED,
       MXF_FRAME_WRAPPED},
      {"timed text only, OP-Atom",
       g_NTracks_NSourceClips_op_atom_label,
       {g_TimedText_esscont_label},
       MXF_CLIP_WRAPPED,
       MXF_CLIP_WRAPPED},
      {"timed text only, OP1a",
       g_MultiTrack_Stream_Internal_op_1a_label,
       {g_TimedText_esscont_label},
       MXF_FRAME_WRAPPED,
       MXF_FRAME_WRAPPED},
      {"no labels, OP-Atom", g_NTracks_NSourceClips_op_atom_label, {}, MXF_CLIP_WRAPPED, MXF_CLIP_WRAPPED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HeaderBuilder builder;
    AddPicture(&builder);
    std::string path = kiv_test::TempPath("wrapping.mxf");
    kiv_test::WriteHeaderOnly(path, builder.get(), c.op_label, c.labels);
    ReaderLogCapture log;
    MXFFileReader reader;
    // An assertion and not an expectation, because the getters below are meant for an opened
    // reader. A failure here ends the test and leaves out the remaining cases.
    ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
    EXPECT_EQ(reader.GetEssenceWrapping(), c.wrapping);
    EXPECT_EQ(reader.GetGuessedWrapping(), c.guessed);
  }
}

TEST(MXFFileReaderOpenTest, FileIndexAndLimits) {
  HeaderBuilder builder;
  AddPicture(&builder);
  std::string path = kiv_test::TempPath("index.mxf");
  kiv_test::WriteHeaderOnly(path, builder.get());
  ReaderLogCapture log;
  MXFFileReader reader;
  // The second argument is the open mode, which the reader must hand back unchanged.
  ASSERT_EQ(reader.Open(path, 1), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  EXPECT_EQ(reader.GetOpenMode(), 1);
  // The file ID is the position in the file index. The reader's own index holds just this file, so
  // the ID is 0.
  EXPECT_EQ(reader.GetFileId(), 0u);
  EXPECT_EQ(reader.GetFileIndex()->GetFilename(0), path);
  EXPECT_EQ(reader.GetFileIndex()->GetAbsoluteURI(0).ToFilename(), path);
  EXPECT_TRUE(reader.IsComplete());
  EXPECT_EQ(reader.GetReadStartPosition(), 0);
  // The length of the played track that AddPicture made, counted in edit units from position 0.
  EXPECT_EQ(reader.GetReadDuration(), 25);
  EXPECT_EQ(reader.GetBodySID(), 1u);
  EXPECT_EQ(reader.GetIndexSID(), 2u);

  // handing the reader a shared index moves its file entry there
  MXFFileIndex shared;
  // Takes ID 0 in the shared index, so the reader's file has to become 1. With an empty index the
  // ID would stay 0 and the move would not show. The shared index is a local object and remains
  // owned by the test.
  shared.RegisterFile(kiv::URI("file:///other.mxf"), kiv::URI(), "other.mxf");
  reader.SetFileIndex(&shared, false);
  EXPECT_EQ(reader.GetFileId(), 1u);
  EXPECT_EQ(shared.GetFilename(1), path);
  // Registering an entry that is already present returns its existing ID, 1, instead of adding a
  // third file with ID 2.
  EXPECT_EQ(shared.RegisterFile(shared.GetEntry(1)), 1u);
}

// A reader keeps the blocks of freed frames for the next ones while it lives, and no longer.
TEST(MXFFileReaderOpenTest, ReaderKeepsFreedBlocksWhileItLives) {
  size_t blocks;
  uint64_t bytes;
  {
    // The order matters: the reader has to exist before the frame is freed at the end of the inner
    // braces, so that the frame's block is kept and counted.
    MXFFileReader reader;
    { ByteArray frame(100000); }
    get_byte_array_cache_size(&blocks, &bytes);
    EXPECT_EQ(blocks, 1u);
  }
  // The reader is gone at this point, and the kept block with it. This count and the one above
  // cover the whole process, so they rely on no other reader being alive during the test.
  get_byte_array_cache_size(&blocks, &bytes);
  EXPECT_EQ(blocks, 0u);
}

// Material sound track 4 playing track 2 of a package that is not in the file.
void AddClipOfAnotherFile(HeaderBuilder *builder) {
  // The last argument is the source track ID. The clip first refers to the file's own package, and
  // the next line redirects it to one that the file does not hold.
  klvobj::SourceClip *clip = builder->Clip(MXF_SOUND_DDEF, 25, 2);
  clip->setSourcePackageID(kiv_test::TestUMID(7));
  builder->AddMaterialTrack(MXF_SOUND_DDEF, 4, 1, {clip});
}

// A material track that resolves to nothing, beside one that plays: a file package track of the
// essence that no material track reaches is damage, named by its ID and track number, and the
// skipped material track is named with its reason; a track whose package is in none of the file's
// packages (another file of an OP-Atom clip) is left to whoever reads the files.
TEST(MXFFileReaderOpenTest, UnreachedFileTrackIsDamage) {
  // The whole damage entry as the reader words it. The track ID 2 and the track number are those
  // given to AddFileTrack in the loop below and must change together with them.
  const std::string UNREACHED =
      "sound track 2 of the file package (track number 0x16010101) is read by no material "
      "package track";
  struct Case {
    const char *name;
    void (*add_sound)(HeaderBuilder *);
    const char *warning;
    bool damaged;
  } cases[] = {
      {"played", [](HeaderBuilder *b) { b->AddPlayedTrack(MXF_SOUND_DDEF, 4, 1, 2, 25); }, nullptr, false},
      {"clip names no track of the package", [](HeaderBuilder *b) { b->AddPlayedTrack(MXF_SOUND_DDEF, 4, 1, 9, 25); },
       "W: Skipping material package track 4 whose SourceClip names track 9, which package "
       "06000000.00000000.00000000.00000000.00000000.00000000.00000000.00000002 does not have\n",
       true},
      {"clip names a package not in the file", [](HeaderBuilder *b) { AddClipOfAnotherFile(b); }, nullptr, true},
      {"unknown data definition",
       [](HeaderBuilder *b) {
         // The clip itself is sound and names file track 2. Just the data definition is spoiled,
         // so that is the reason the log has to give.
         klvobj::Track *track = b->AddPlayedTrack(MXF_SOUND_DDEF, 4, 1, 2, 25);
         // Byte 13 of the label is 0x00, and flipping its bits gives 0xff, which is the "ff" in
         // the last group, 02ff0000, of the expected warning.
         mxfUL label = HeaderBuilder::DataDefLabel(MXF_SOUND_DDEF);
         ((uint8_t *)&label)[13] ^= 0xff;
         track->getSequence()->setDataDefinition(label);
       },
       "W: Skipping material package track 4 whose data definition "
       "060e2b34.04010101.01030202.02ff0000 is unknown\n",
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HeaderBuilder builder;
    AddPicture(&builder);
    // File track 2 is present in all cases. Whether it is damage depends on whether the material
    // sound track added next reaches it.
    builder.AddFileTrack(MXF_SOUND_DDEF, 2, 0x16010101, 25);
    c.add_sound(&builder);
    std::string path = kiv_test::TempPath("unreached.mxf");
    kiv_test::WriteHeaderOnly(path, builder.get());
    ReaderLogCapture log;
    MXFFileReader reader;
    ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
    // The picture track gets a reader in every case; the sound track gets the second one if it can
    // be played.
    EXPECT_EQ(reader.GetNumTrackReaders(), c.damaged ? 1u : 2u);
    if (c.warning) {
      EXPECT_TRUE(log.contains(c.warning)) << log.text();
    }
    // The full list is compared, so a damaged file must report this one entry and nothing else,
    // and an undamaged one an empty list.
    EXPECT_EQ(reader.GetDamage(), c.damaged ? std::vector<std::string>{UNREACHED} : std::vector<std::string>())
        << log.text();
  }

  // an OP-Atom track file: the material package's other track is in another file, and the file's
  // own track plays
  HeaderBuilder builder;
  // The sound clip is the same as in the "package not in the file" case, but here the file has no
  // sound track of its own. Its single track is played, nothing is left unreached, and so there is
  // no damage.
  AddPicture(&builder);
  AddClipOfAnotherFile(&builder);
  std::string path = kiv_test::TempPath("track_file.mxf");
  kiv_test::WriteHeaderOnly(path, builder.get());
  ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  EXPECT_TRUE(reader.GetDamage().empty()) << log.text();
  // Must hold before the element accesses below, which would read past the end of an empty list.
  ASSERT_EQ(reader.GetTracksInOtherFiles().size(), 1u);
  // An entry pairs the ID of the material track, 4, with the ID of the package its clip asks for,
  // so that a caller can look for the file that holds it.
  EXPECT_EQ(reader.GetTracksInOtherFiles()[0].first, 4u);
  EXPECT_TRUE(reader.GetTracksInOtherFiles()[0].second == kiv_test::TestUMID(7));
}

}  // namespace
