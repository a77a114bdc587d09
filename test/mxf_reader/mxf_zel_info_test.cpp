/*
 * Builds headers with archive metadata and checks what MXFZELInfo and the C functions under it
 * read back. ArchiveHeader puts the counts, locator, source records and event tracks together; a
 * test then reads them straight from memory or after a round trip through a file. MXFZELInfo keeps
 * its own copy of the results, while mxf_zel_get_info() fills a plain struct, and the two behave
 * differently when a record is missing. The extensions have to be registered in the data model
 * once before a header is read. Later tests cover metadata-only files, headers held in the footer,
 * and a file made by another tool.
 */
#include "src/mxf_reader/MXFZELInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_zel.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf/header_metadata_test_util.h"
#include "test/support/mxf_reader/archive_header_support.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/objects/header_file_test_util.h"
#include "test/support/test_util.h"

using kiv::MXFZELInfo;
using kiv_test::ArchiveHeader;
using kiv_test::Event;
using kiv_test::HeaderBuilder;

namespace {

// Longer than the 72 bytes of the title field, so the read has to cut it.
const std::string kProgTitle(100, 'x');
// 71 bytes and a two-byte character: the character does not fit the 72 bytes of the field
const std::string kLtoTitle = std::string(71, 'a') + "\xc3\xa9";

// Turns an error array into pairs that compare and print easily. A null array with size 0 gives an
// empty list, since the loop body is never entered.
std::vector<Event> Positions(const VTRErrorAtPos *errors, size_t size) {
  std::vector<Event> events;
  for (size_t i = 0; i < size; i++) events.push_back({errors[i].position, errors[i].errorCode});
  return events;
}

TEST(MXFZELInfo, ArchiveMetadataRoundTrip) {
  ArchiveHeader header(true);
  // The counts go into the header independently of the event tracks. They are given in the order
  // VTR errors, PSE failures, DigiBeta dropouts, timecode breaks.
  header.SetCounts(5, 2, 1, 1);
  header.AddLocator("tape_0042.dv");
  header.AddDMTrack(header.builder().source(), {header.Segment(0, header.Lorcat(kLtoTitle, "LTO9"))});
  header.AddTapeSource(kProgTitle);
  // Two VTR tracks and two PSE tracks are interleaved on purpose. The VTR tracks hold 2 and 3
  // events and are joined into 5, while of the PSE tracks just the first is taken, giving 2 events
  // and leaving out the one at position 7.
  header.AddEvents(MXF_SET_K(ZEL_VTRReplayErrorFramework), {{10, 1}, {20, 2}});
  header.AddEvents(MXF_SET_K(ZEL_PSEAnalysisFramework), {{5, 3}, {6, 4}});
  header.AddEvents(MXF_SET_K(ZEL_VTRReplayErrorFramework), {{30, 3}, {40, 4}, {50, 5}});
  header.AddEvents(MXF_SET_K(ZEL_PSEAnalysisFramework), {{7, 9}});
  // The strength lies outside the range of a signed 16-bit number, so a narrower read would change
  // the value.
  header.AddEvents(MXF_SET_K(ZEL_DigiBetaDropoutFramework), {{8, -70000}});
  header.AddEvents(MXF_SET_K(ZEL_TimecodeBreakFramework), {{9, 2}});
  header.RoundTrip(kiv_test::TempPath("archive.mxf"));
  klvobj::HeaderMetadata *read = header.read();

  EXPECT_TRUE(MXFZELInfo::IsZEL(read));
  MXFZELInfo info;
  EXPECT_TRUE(info.CheckIssues(read));
  ASSERT_TRUE(info.ReadAll(read));
  EXPECT_EQ("tape_0042.dv", info.original_filename);
  EXPECT_EQ(5u, info.vtr_error_count);
  EXPECT_EQ(2u, info.pse_failure_count);
  EXPECT_EQ(1u, info.digibeta_dropout_count);
  EXPECT_EQ(1u, info.timecode_break_count);

  // the texts cut to their fields at a character boundary, the dates without their time
  ASSERT_NE(nullptr, info.source_lorcat_data);
  EXPECT_EQ(std::string(72, 'x'), info.source_lorcat_data->progTitle);
  EXPECT_EQ("SPOOL1", std::string(info.source_lorcat_data->spoolNo));
  ASSERT_NE(nullptr, info.lto_lorcat_data);
  EXPECT_EQ(std::string(71, 'a'), info.lto_lorcat_data->progTitle);
  EXPECT_EQ("LTO9", std::string(info.lto_lorcat_data->spoolNo));
  const mxfTimestamp &date = info.lto_lorcat_data->txDate;
  EXPECT_EQ((std::vector<int>{1999, 12, 31, 0, 0, 0, 0}),
            (std::vector<int>{date.year, date.month, date.day, date.hour, date.min, date.sec, date.qmsec}));
  EXPECT_EQ(90000, info.lto_lorcat_data->duration);
  EXPECT_EQ(4u, info.lto_lorcat_data->itemNo);
  EXPECT_EQ(0, info.lto_lorcat_data->format[0]);

  // VTR errors from both tracks in track order, PSE failures from the first track only
  EXPECT_EQ((std::vector<Event>{{10, 1}, {20, 2}, {30, 3}, {40, 4}, {50, 5}}),
            Positions(info.vtr_errors, info.vtr_errors_size));
  ASSERT_EQ(2u, info.pse_failures_size);
  EXPECT_EQ(6, info.pse_failures[1].position);
  // For the event {6, 4} the three values count up from its second number: 4, 5, 6. The extended
  // flag is 0 here and 1 for the event {5, 3} below.
  EXPECT_EQ((std::vector<int>{4, 5, 6, 0}),
            (std::vector<int>{info.pse_failures[1].redFlash, info.pse_failures[1].spatialPattern,
                              info.pse_failures[1].luminanceFlash, info.pse_failures[1].extendedFailure}));
  EXPECT_EQ(1, info.pse_failures[0].extendedFailure);
  ASSERT_EQ(1u, info.digibeta_dropouts_size);
  EXPECT_EQ(-70000, info.digibeta_dropouts[0].strength);
  ASSERT_EQ(1u, info.timecode_breaks_size);
  EXPECT_EQ(9, info.timecode_breaks[0].position);
  EXPECT_EQ(2, info.timecode_breaks[0].timecodeType);

  // The creation date is checked through the C function, on the same header that the class has
  // just read.
  ArchiveMXFInfo core_info;
  ASSERT_TRUE(mxf_zel_get_info(read->getCHeaderMetadata(), &core_info));
  EXPECT_EQ((std::vector<int>{2019, 5, 6}),
            (std::vector<int>{core_info.creationDate.year, core_info.creationDate.month, core_info.creationDate.day}));
}

TEST(MXFZELInfo, MissingPSEItemFailsTheRead) {
  ArchiveHeader header(true);
  // The first event is complete and the second is not, so the read fails after it has already
  // handled a record. Nothing of the partial result may remain: the array is null and the size 0.
  header.AddEvents(MXF_SET_K(ZEL_PSEAnalysisFramework), {{5, 3}, {6, -1}});  // -1: no LuminanceFlash
  header.AddEvents(MXF_SET_K(ZEL_VTRReplayErrorFramework), {});
  hm_test::LogCapture log;
  MXFZELInfo info;
  EXPECT_FALSE(info.ReadPSEFailures(header.get()));
  EXPECT_EQ(nullptr, info.pse_failures);
  EXPECT_EQ(0u, info.pse_failures_size);
  EXPECT_TRUE(log.Has("'kind->readEvent(segmentFrameworkSet, record)' failed, in mxf/mxf_zel.cpp:"));

  // a track of the kind without any segment: no array, no failure
  EXPECT_TRUE(info.ReadVTRErrors(header.get()));
  EXPECT_EQ(nullptr, info.vtr_errors);
}

// A file with essence but no source record: the core read returns 0 with the rest filled, and
// the toolkit keeps nothing of it.
TEST(MXFZELInfo, EssenceFileWithoutSourceRecord) {
  ArchiveHeader header(true);
  header.SetCounts(1, 2, 3, 4);
  header.AddLocator("x.dv");
  header.AddDMTrack(header.builder().source(), {header.Segment(0, header.Lorcat("LTO title", "L1"))});
  ArchiveMXFInfo core_info;
  // The return value alone does not mean that the struct is empty: filename, counts, LTO record
  // and creation date are all filled although the call reports failure.
  EXPECT_FALSE(mxf_zel_get_info(header.get()->getCHeaderMetadata(), &core_info));
  EXPECT_EQ(std::string("x.dv"), core_info.filename);
  EXPECT_EQ(4u, core_info.timecodeBreakCount);
  EXPECT_TRUE(core_info.haveLTOLorcatData);
  EXPECT_EQ(std::string("LTO title"), core_info.ltoLorcatData.progTitle);
  EXPECT_EQ(2019, core_info.creationDate.year);

  MXFZELInfo info;
  // These values are set beforehand to show what a failed ReadInfo() touches. The filename is
  // emptied, yet the count keeps 77 and does not take the 1 from the header, so after a failure
  // the counts say nothing about the file.
  info.vtr_error_count = 77;
  info.original_filename = "before";
  EXPECT_FALSE(info.ReadInfo(header.get()));
  EXPECT_EQ("", info.original_filename);
  EXPECT_EQ(nullptr, info.lto_lorcat_data);
  EXPECT_EQ(77u, info.vtr_error_count);
}

// A metadata-only file takes its source record from the material package's user comments.
TEST(MXFZELInfo, UserCommentsOfAMetadataOnlyFile) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> comments;
    int have;
    // Part of the expected log text; when it is empty, the log has to stay empty as well.
    std::string failure;
  };
  // In the second row sscanf reads 2001 and then meets a slash where the pattern wants a hyphen,
  // so it converts 1 number and not 3. That one bad comment discards the whole record, the valid
  // spool number included. Comments with other names, or no comments at all, simply mean that
  // there is no record.
  const Case cases[] = {
      {{{"_Kesta_ZEL_TransmissionDate", "2001-02-03"},
        {"_Kesta_ZEL_ItemNumber", "12"},
        {"_Kesta_ZEL_Duration", "-5"},
        {"_Kesta_ZEL_SpoolNumber", "SP 7"}},
       1,
       ""},
      {{{"_Kesta_ZEL_TransmissionDate", "2001/02/03"}, {"_Kesta_ZEL_SpoolNumber", "SP 7"}},
       0,
       "'sscanf(buf, \"%d-%d-%d\", &year, &month, &day) == 3' failed"},
      {{{"Other", "value"}}, 0, ""},
      {{}, 0, ""},
  };
  for (const Case &c : cases) {
    ArchiveHeader header(false);
    for (const auto &comment : c.comments)
      header.builder().material()->appendAvidUserComment(comment.first, comment.second);
    hm_test::LogCapture log;
    ArchiveMXFInfo info;
    // Unlike for a file with essence, a missing or unreadable source record does not make the call
    // fail here; haveSourceLorcatData has to be looked at to tell the cases apart.
    EXPECT_TRUE(mxf_zel_get_info(header.get()->getCHeaderMetadata(), &info));
    EXPECT_EQ(c.have, info.haveSourceLorcatData) << c.comments.size();
    if (c.failure.empty()) {
      EXPECT_TRUE(log.Empty()) << log.All();
    } else {
      EXPECT_TRUE(log.Has(c.failure)) << log.All();
    }
    if (c.have) {
      const LorcatData &data = info.sourceLorcatData;
      EXPECT_EQ((std::vector<int>{2001, 2, 3, 0, 0, 0, 0}),
                (std::vector<int>{data.txDate.year, data.txDate.month, data.txDate.day, data.txDate.hour,
                                  data.txDate.min, data.txDate.sec, data.txDate.qmsec}));
      EXPECT_EQ(12u, data.itemNo);
      EXPECT_EQ(-5, data.duration);
      EXPECT_EQ(std::string("SP 7"), data.spoolNo);
    }
  }
}

TEST(MXFZELInfo, KnownIssueOfASequenceWithoutComponents) {
  ArchiveHeader header(true);
  // The empty segment list leaves the track's Sequence without its StructuralComponents item,
  // which is the case that CheckIssues() reports by returning false and logging a message.
  header.AddDMTrack(header.builder().source(), {});
  header.AddEvents(MXF_SET_K(ZEL_VTRReplayErrorFramework), {{10, 1}});
  const std::string message =
      "Descriptive metadata track's Sequence set is missing the required StructuralComponents property\n";
  hm_test::LogCapture log;
  MXFZELInfo info;
  EXPECT_FALSE(info.CheckIssues(header.get()));
  EXPECT_TRUE(log.Has(message));
  // Cleared so that the second look for the message proves that the event read logs it too, and
  // does not just find the one from CheckIssues().
  log.Clear();
  // the event read passes over that track
  ASSERT_TRUE(info.ReadVTRErrors(header.get()));
  EXPECT_EQ(1u, info.vtr_errors_size);
  EXPECT_TRUE(log.Has(message));
}

TEST(MXFZELInfo, RegisteringTwiceFails) {
  // ArchiveHeader has already loaded the extensions into its data model, so this explicit call is
  // the second one and the check inside it fails.
  ArchiveHeader header(true);
  EXPECT_EQ("'mxf_zel_load_extensions(header_metadata->getDataModel()->getCDataModel())' check failed",
            kiv_test::failure_of([&] { MXFZELInfo::RegisterExtensions(header.get()); }));
}

// The footer and metadata-only helpers work on file names, also on page file templates.
TEST(MXFZELInfo, FooterMetadataAndMetadataOnlyFiles) {
  ArchiveHeader header(true);
  header.SetCounts(3, 0, 0, 0);
  const mxfUL op = g_MultiTrack_Stream_Internal_op_1a_label;
  std::string dir = kiv_test::TempDir();
  // The first file keeps its metadata in the footer partition and has an empty header partition;
  // the second has metadata in the header and no footer at all.
  std::string footer_path = dir + "/footer.mxf";
  kiv_test::WritePartitions(
      footer_path, {{&g_ClosedComplete_Header_pp_key, nullptr}, {&g_ClosedComplete_Footer_pp_key, header.get()}}, true,
      op, {g_MultipleWrappings_esscont_label});
  std::string body_path = dir + "/body.mxf";
  kiv_test::WritePartitions(
      body_path, {{&g_ClosedComplete_Header_pp_key, header.get()}, {&g_ClosedComplete_Body_pp_key, nullptr}}, true);
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(footer_path);
  // Rounds up so that three pages always hold the whole file. With 1000 bytes a page is 334, and
  // the pages get 334, 334 and 332 bytes; the min() below shortens the last one.
  size_t page_size = (bytes.size() + 2) / 3;
  for (size_t i = 0; i < 3; i++) {
    size_t end = std::min(bytes.size(), (i + 1) * page_size);
    kiv_test::WriteFileBytes(dir + "/page" + std::to_string(i) + ".mxf",
                             std::vector<unsigned char>(bytes.begin() + i * page_size, bytes.begin() + end));
  }

  klvobj::DataModel model;
  // The extensions must be in the model before it is finalised, and the error count item read
  // below is defined by them.
  ASSERT_TRUE(mxf_zel_load_extensions(model.getCDataModel()));
  model.finalise();
  struct Case {
    std::string name;
    int result;
    int metadata_only;
  };
  const Case cases[] = {{footer_path, 1, 0}, {dir + "/page%d.mxf", 1, 0}, {body_path, 2, 1}};
  for (const Case &c : cases) {
    // A pointer that is neither null nor valid: finding null after result 2 proves that the
    // function wrote the output itself. It must not be followed before the result is known to be
    // 1.
    MXFHeaderMetadata *hm = reinterpret_cast<MXFHeaderMetadata *>(1);
    EXPECT_EQ(c.result, mxf_zel_read_footer_metadata(c.name.c_str(), model.getCDataModel(), &hm)) << c.name;
    EXPECT_EQ(c.metadata_only, mxf_zel_is_metadata_only(c.name.c_str())) << c.name;
    if (c.result != 1) {
      EXPECT_EQ(nullptr, hm);
      continue;
    }
    MXFMetadataSet *preface;
    uint32_t count = 0;
    ASSERT_TRUE(mxf_find_singular_set_by_key(hm, &MXF_SET_K(Preface), &preface));
    EXPECT_TRUE(mxf_get_uint32_item(preface, &MXF_ITEM_K(Preface, ZEL_VTRErrorCount), &count));
    EXPECT_EQ(3u, count);
    // With result 1 the header metadata belongs to the caller, who has to free it.
    mxf_free_header_metadata(&hm);
  }
  // A file that does not exist also gives 0, so 0 does not by itself mean that there is essence.
  EXPECT_EQ(0, mxf_zel_is_metadata_only((dir + "/missing.mxf").c_str()));
}

// A file from another maker is no archive file and holds no source record.
TEST(MXFZELInfo, FfmpegFileIsNoArchiveFile) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = kiv_test::TempPath("ffmpeg.mxf");
  ASSERT_TRUE(kiv_test::MakeFfmpegMxf(path));
  klvobj::DataModel model;
  klvobj::HeaderMetadata hm(&model);
  // Registered before the header is read, so that the missing archive data is a property of the
  // file and not of a model that does not know the sets.
  MXFZELInfo::RegisterExtensions(&hm);
  std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
  kiv_test::ReadHeaderMetadata(file.get(), &hm);
  EXPECT_FALSE(MXFZELInfo::IsZEL(&hm));
  MXFZELInfo info;
  EXPECT_TRUE(info.CheckIssues(&hm));
  // Missing information makes ReadInfo() fail, but a header without any error track is a
  // successful read of zero errors.
  EXPECT_FALSE(info.ReadInfo(&hm));
  EXPECT_TRUE(info.ReadVTRErrors(&hm));
  EXPECT_EQ(0u, info.vtr_errors_size);
}

}  // namespace
