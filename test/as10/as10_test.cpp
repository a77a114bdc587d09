/*
 * Checks the AS-10 shim names, the registered definitions of the core framework, and a framework's
 * way through a real file. The round trip prepares a clip's header metadata, lets AS10WriterHelper
 * insert the framework, writes sound frames and then reads the framework back with AS10Info.
 * RegisterExtensions has to run on a header metadata object before the framework's definitions can
 * be looked up or read. A second file without the framework covers the negative result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_data_model.h"
#include "mxf/mxf_utils.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "src/as10/AS10Info.h"
#include "src/as10/AS10WriterHelper.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/wave/WaveFileIO.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

const mxfRational RATE_25 = {25, 1};

// Returns the clip before its header metadata is prepared, so that a test can decide what to
// insert and when. Sound is mono with 16 bits, thus 2 bytes per sample; at 48 kHz and 25 fps a
// frame has 48000 / 25 = 1920 samples or 3840 bytes.
std::unique_ptr<ClipWriter> new_clip(const std::string &path) {
  std::unique_ptr<ClipWriter> clip(
      ClipWriter::OpenNewOP1AClip(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), RATE_25));
  ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);
  sound->SetChannelCount(1);
  sound->SetQuantizationBits(16);
  return clip;
}

}  // namespace

TEST(AS10ShimTest, NamesAndValues) {
  struct Case {
    const char *name;
    AS10Shim shim;
  } cases[] = {
      {"HIGH_HD_2014", AS10_HIGH_HD_2014},
      {"CNN_HD_2012", AS10_CNN_HD_2012},
      {"NRK_HD_2012", AS10_NRK_HD_2012},
      {"JVC_HD_35_VBR_2012", AS10_JVC_HD_35_VBR_2012},
      {"JVC_HD_25_CBR_2012", AS10_JVC_HD_25_CBR_2012},
      {"high_hd_2014", AS10_UNKNOWN_SHIM},
      {"HIGH_HD_2014 ", AS10_UNKNOWN_SHIM},
      {"", AS10_UNKNOWN_SHIM},
  };
  for (const Case &c : cases) EXPECT_EQ(c.shim, get_as10_shim(c.name)) << c.name;
  // Pins the first and the last enumerator, so that inserting or reordering shims is noticed. The
  // value 6 used below is one past the end and yields an empty name, like the unknown shim.
  EXPECT_EQ(1, AS10_HIGH_HD_2014);
  EXPECT_EQ(5, AS10_JVC_HD_25_CBR_2012);
  EXPECT_EQ("NRK_HD_2012", get_as10_shim_name(AS10_NRK_HD_2012));
  EXPECT_EQ("", get_as10_shim_name(AS10_UNKNOWN_SHIM));
  EXPECT_EQ("", get_as10_shim_name((AS10Shim)6));
  EXPECT_EQ("HIGH_HD_2014, CNN_HD_2012, NRK_HD_2012, JVC_HD_35_VBR_2012, JVC_HD_25_CBR_2012", get_as10_shim_names());

  // a clip without header metadata
  std::unique_ptr<ClipWriter> wave(ClipWriter::OpenNewWaveClip(WaveFileIO::OpenNew(kiv_test::TempPath("a.wav"))));
  // The helper works on the clip's header metadata, which a wave clip does not have, so its
  // constructor refuses the clip.
  EXPECT_EQ("'header_metadata' assertion failed", kiv_test::failure_of([&] { AS10WriterHelper helper(wave.get()); }));
}

TEST(AS10DMSTest, RegisteredDefinitions) {
  klvobj::DataModel data_model;
  klvobj::HeaderMetadata header_metadata(&data_model);
  AS10Info::RegisterExtensions(&header_metadata);
  const uint8_t set_key[16] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                               0x0d, 0x01, 0x07, 0x01, 0x0a, 0x01, 0x01, 0x00};
  EXPECT_EQ(0, memcmp(set_key, &AS10CoreFramework::set_key, 16));
  EXPECT_TRUE(data_model.isSubclassOf(&AS10CoreFramework::set_key, &MXF_SET_K(DMFramework)));
  std::string type_ids, required;
  uint8_t last_byte = 0;
  // The table ends with an entry whose name is null, so no count is needed.
  for (const DMItemInfo *info = AS10_CORE_ITEMS; info->name; info++) {
    klvobj::ItemDef *item_def = nullptr;
    ASSERT_TRUE(data_model.findItemDef(&info->key, &item_def)) << info->name;
    // Takes ownership of the definition that the lookup returned, so it is freed in each round.
    std::unique_ptr<klvobj::ItemDef> owner(item_def);
    EXPECT_EQ(0, memcmp(&info->key, set_key, 4));
    // The keys number the items 1, 2, 3 and so on in table order; moving or leaving out an entry
    // breaks the sequence.
    EXPECT_EQ(++last_byte, info->key.octet15) << info->name;
    EXPECT_EQ(0, item_def->getCItemDef()->localTag);
    // Gathers the types, and below the required flags, of the whole table into one string, so that
    // one comparison covers all eleven items. Only the first item is required.
    type_ids += (type_ids.empty() ? "" : " ") + std::to_string(item_def->getCItemDef()->typeId);
    required += item_def->getCItemDef()->isRequired ? "1" : "0";
  }
  EXPECT_EQ("10 10 10 10 10 10 10 10 64 6 58", type_ids);
  EXPECT_EQ("10000000000", required);
  EXPECT_STREQ("AS10CommonSpanningID", AS10_CORE_ITEMS[8].name);

  AS10CoreFramework *core = new AS10CoreFramework(&header_metadata);
  core->SetShimName("HIGH_HD_2014");
  EXPECT_FALSE(core->HaveType());
  // Reading an optional item that is not set throws, so callers have to ask HaveType first.
  EXPECT_THROW(core->GetType(), klvobj::MXFException);
  // A negative value shows that the duration keeps its sign when stored.
  core->SetCumulativeDuration(-5);
  EXPECT_EQ(-5, core->GetCumulativeDuration());
}

// The helper's static track 6001 and scheme label (entered once), and the framework read back
// from the file with the report's items in report order.
TEST(AS10RoundTripTest, WrittenAndReadBack) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string raw_audio = kiv_test::TempPath("in.pcm");
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=sample_rate=48000 -t 0.2 "
                                    "-f s16le '" +
                                    raw_audio + "'"));
  std::vector<unsigned char> audio = kiv_test::ReadFileBytes(raw_audio);
  // 0.2 s at 48000 Hz is 9600 samples: five frames of 1920 samples with 2 bytes each, 19200 bytes
  // in all.
  ASSERT_EQ((size_t)1920 * 2 * 5, audio.size());

  std::string path = kiv_test::TempPath("as10.mxf");
  {
    std::unique_ptr<ClipWriter> clip = new_clip(path);
    // Must come before the helper, which needs the header metadata, and the framework in turn must
    // be inserted before PrepareWrite.
    clip->PrepareHeaderMetadata();
    AS10WriterHelper helper(clip.get());
    klvobj::Preface *preface = clip->GetHeaderMetadata()->getPreface();
    // A copy of the label that differs in one byte, the registry version. It is entered before the
    // framework is inserted, and the number of schemes must then stay the same.
    mxfUL other_version = AS10_DM_SCHEME_LABEL;
    other_version.octet7 = 0x0d;
    preface->appendDMSchemes(other_version);
    size_t schemes = preface->getDMSchemes().size();

    AS10CoreFramework *core = new AS10CoreFramework(clip->GetHeaderMetadata());
    core->SetShimName("HIGH_HD_2014");
    core->SetOrganizationName("Organisation");
    core->SetPersonName("Person");
    core->SetSpanningNumber(3);
    helper.InsertAS10CoreFramework(core);
    EXPECT_EQ(schemes, preface->getDMSchemes().size());

    klvobj::StaticTrack *track =
        dynamic_cast<klvobj::StaticTrack *>(preface->findMaterialPackage()->getTracks().back());
    ASSERT_TRUE(track);
    EXPECT_EQ("AS_10_Core", track->getTrackName());
    EXPECT_EQ(6001u, track->getTrackID());
    EXPECT_EQ(0u, track->getTrackNumber());

    clip->PrepareWrite();
    // Frame i starts at byte i * 3840, so the last one begins at 15360 and ends exactly at 19200.
    for (uint32_t i = 0; i < 5; i++) clip->WriteSamples(0, &audio[(size_t)i * 1920 * 2], 1920 * 2, 1920);
    clip->CompleteWrite();
  }

  MXFFileReader reader;
  // Registered before Open, because Open reads the header metadata and must already know the
  // framework's set.
  AS10Info::RegisterExtensions(reader.GetHeaderMetadata());
  ASSERT_EQ(MXFFileReader::MXF_RESULT_SUCCESS, reader.Open(path));
  AS10Info info;
  ASSERT_TRUE(info.Read(reader.GetHeaderMetadata()));
  std::vector<std::string> lines;
  // Items that were never set are missing from the report. The order is that of the report, not of
  // the setters: the person comes before the organisation here although it was set after it.
  for (const DMReportValue &value : get_dm_report_values(info.core, AS10_CORE_ITEMS, false))
    lines.push_back(
        std::string(value.info->report_name) + "=" +
        (value.info->report_form == DM_REPORT_STRING ? value.string_value : std::to_string(value.int_value)));
  EXPECT_EQ((std::vector<std::string>{"shim_name=HIGH_HD_2014", "person_name=Person", "organization_name=Organisation",
                                      "spanning_number=3"}),
            lines);

  // a file without the framework
  std::string plain = kiv_test::TempPath("plain.mxf");
  {
    std::unique_ptr<ClipWriter> clip = new_clip(plain);
    clip->PrepareHeaderMetadata();
    clip->PrepareWrite();
    clip->WriteSamples(0, &audio[0], 1920 * 2, 1920);
    clip->CompleteWrite();
  }
  MXFFileReader plain_reader;
  AS10Info::RegisterExtensions(plain_reader.GetHeaderMetadata());
  ASSERT_EQ(MXFFileReader::MXF_RESULT_SUCCESS, plain_reader.Open(plain));
  // Uses the info object that still holds the first file's framework, to show that a failed Read
  // also resets core to null.
  EXPECT_FALSE(info.Read(plain_reader.GetHeaderMetadata()));
  EXPECT_EQ(nullptr, info.core);
}
