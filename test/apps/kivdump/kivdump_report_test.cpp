/*
 * Checks the text and XML that kivdump reports, at two levels. Some tests call the report
 * functions directly and compare what a TextReport collected, with labels and descriptors built in
 * memory. The others make an MXF file in a temporary directory, through the clip writer or ffmpeg,
 * run the kivdump program on it and search its output, exit code and log. Expected values are
 * either spelled out in full, so that spacing and order count too, or taken from ffprobe,
 * mediainfo and md5sum. The file must be completely written before kivdump is started on it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "apps/kivdump/ReportNames.h"
#include "apps/kivdump/ReportSections.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_reader/MXFMCALabelIndex.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "test/support/common/failure_capture.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/apps/text_report.h"
#include "test/support/test_util.h"

using namespace std;
using kiv_test::ProgramResult;
using kiv_test::TextReport;

namespace {

// Runs the program in dir, so the tests can pass bare file names such as "in.mxf" and get bare
// file names in the messages. Each call asks for a capture directory of its own, so runs within
// one test do not share captured output.
ProgramResult kivdump(const vector<string> &args, const string &dir) {
  return kiv_test::RunProgramWithInput(KIVDUMP_PATH, args, dir, kiv_test::MakeCaptureDir(), "/dev/null");
}

// A command that exits with an error is recorded as a test failure but does not stop the test: the
// caller goes on with whatever output there was.
string shell_output(const string &command) {
  string output;
  EXPECT_EQ(kiv_test::RunCommand(command, &output), 0) << command << ": " << output;
  return output;
}

// The value of the first item line "<indent><name> ...: <value>" after the position.
string item_value(const string &report, const string &name, size_t from = 0) {
  // The blanks on both sides keep a name from matching inside a longer one. An indented item is
  // looked for through the whole rest of the report before the next line tries an item at the
  // start of a line.
  size_t pos = report.find(" " + name + " ", from);
  if (pos == string::npos) pos = report.find("\n" + name + " ", from);
  if (pos == string::npos) return "<missing>";
  size_t colon = report.find(": ", pos);
  // A last line without a newline leaves end at npos, and substr then stops at the end of the
  // report.
  size_t end = report.find('\n', colon);
  return report.substr(colon + 2, end - colon - 2);
}

size_t count_of(const string &text, const string &what) {
  size_t count = 0;
  // Moving on by one character counts overlapping matches too: "aa" is found twice in "aaa".
  for (size_t pos = text.find(what); pos != string::npos; pos = text.find(what, pos + 1)) count++;
  return count;
}

// Only the first octet differs between ids, so uuid_of(0x02) prints as
// 02000000-0000-0000-0000-000000000000 and ids sort by their argument.
mxfUUID uuid_of(uint8_t first) {
  mxfUUID uuid = {};
  uuid.octet0 = first;
  return uuid;
}

// One second at 25 frames per second gives 25 frames, the number that the duration and start
// position checks below count on. The blank at the end is needed because further options are
// appended directly.
const char TESTSRC[] = "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=sample_rate=48000 -t 1 ";

}  // namespace

// Builds labels that differ in the bytes that vary between operational patterns and checks the
// name, the qualifiers and the printed label together.
TEST(KivdumpReport, OperationalPatternLabels) {
  struct Case {
    uint8_t byte7, byte12, byte13, byte14, byte15;
    const char *annotations;
    const char *text;
  };
  // Byte 12 gives the digit and byte 13 the letter, so 3 and 3 make OP3C, while 0x10 in byte 12
  // means OPAtom whatever the letter would be. In byte 14 the value 0x09 has the multi-track bit
  // 0x08 set and 0x01 does not. The rows with empty annotations expect the label alone in the
  // brackets.
  const Case cases[] = {
      {1, 0x01, 0x01, 0x09, 0x00, "external_essence='false', non_stream='false', multi_track='true', ", "OP1A"},
      {1, 0x01, 0x02, 0x01, 0x00, "external_essence='false', non_stream='false', multi_track='false', ", "OP1B"},
      {2, 0x03, 0x03, 0x11, 0x00, "", "OP3C"},
      {2, 0x10, 0x02, 0x00, 0x00, "multi_source_clip='false', multi_essence_track='true', ", "OPAtom"},
      {2, 0x10, 0x04, 0x00, 0x00, "", "OPAtom"},
      {1, 0x04, 0x01, 0x09, 0x00, "", "Unknown"},
  };
  for (const Case &c : cases) {
    mxfUL label = {0x06, 0x0e, 0x2b, 0x34, 0x04,     0x01,     0x01,     c.byte7,
                   0x0d, 0x01, 0x02, 0x01, c.byte12, c.byte13, c.byte14, c.byte15};
    // The text takes 48 characters and a terminator, which fits the 80 bytes.
    char label_text[80];
    snprintf(label_text, sizeof(label_text), "urn:smpte:ul:060e2b34.040101%02x.0d010201.%02x%02x%02x%02x", c.byte7,
             c.byte12, c.byte13, c.byte14, c.byte15);
    TextReport report;
    write_op_label(report.Get(), label);
    // Non-empty annotations end in a comma and a blank, so they join straight onto the label and
    // an empty string needs no special case.
    EXPECT_EQ(report.Text(),
              string("op_label        : ") + c.text + " (" + c.annotations + "label='" + label_text + "')\n");
  }
  // Outside the operational pattern family.
  TextReport report;
  // Bytes 12 to 15 are those of the OP1A row above; just the 0x03 in byte 10 differs. The result
  // is Unknown because the bytes before the pattern are checked as well.
  write_op_label(report.Get(),
                 mxfUL{0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x01, 0x01, 0x09, 0x00});
  EXPECT_EQ(report.Text(), "op_label        : Unknown (label='urn:smpte:ul:060e2b34.04010101.0d010301.01010900')\n");
}

// Type 2 ancillary packets are looked up by two identifiers and type 1 packets by one. A code
// without an entry gives a null pointer, not a placeholder text, so a caller has to test for it
// before printing.
TEST(KivdumpReport, NamesAndDescriptions) {
  EXPECT_STREQ(get_anc_type2_description(0x45, 0x03), "[S2020-1] Compressed Audio Metadata");
  EXPECT_EQ(get_anc_type2_description(0x61, 0x09), nullptr);
  EXPECT_STREQ(get_anc_type2_description(0x64, 0x7f),
               "[RP196 (Withdrawn)] VITC in HANC space (Deprecated; for reference only)");
  EXPECT_STREQ(get_anc_type1_description(0x84), "[S291] End packet deleted  (Deprecated; revision of ST291-2010)");
  EXPECT_STREQ(get_anc_type1_description(0xe5), "[ST 299-1] Audio data in HANC space (HDTV)");
  EXPECT_STREQ(get_anc_type1_description(0xfa), "[S272] Audio Data in HANC space (SDTV)");
  EXPECT_EQ(get_anc_type1_description(0x81), nullptr);
  EXPECT_EQ(get_checksum_type_str(kiv::SHA1_CHECKSUM), "SHA1");
  // Fixes the order of the table and its end: entry 3 is the last with a name, and entry 4 has a
  // null name that marks the end.
  EXPECT_STREQ(CRC32_CHECK_RESULT_EINFO[3].name, "Not_Checked");
  EXPECT_EQ(CRC32_CHECK_RESULT_EINFO[4].name, nullptr);
}

// Feeds hand-made labels to write_mca_labels without any file. The data model is declared first
// because the header metadata is built on it and must not outlive it.
TEST(KivdumpReport, MCALabelSummaries) {
  klvobj::DataModel data_model;
  klvobj::HeaderMetadata header_metadata(&data_model);
  // A channel id of zero or less leaves the id unset on the label, which is how the mono case
  // below gets a label without one.
  auto label = [&](const char *tag, int64_t channel_id) {
    auto *channel = new klvobj::AudioChannelLabelSubDescriptor(&header_metadata);
    channel->setMCALabelDictionaryID(mxfUL{});
    channel->setMCATagSymbol(tag);
    channel->setMCALinkID(mxfUUID{});
    if (channel_id > 0) channel->setMCAChannelID((uint32_t)channel_id);
    return channel;
  };
  auto *group = new klvobj::SoundfieldGroupLabelSubDescriptor(&header_metadata);
  group->setMCATagSymbol("sgST");
  group->setMCALinkID(uuid_of(0x01));
  group->setMCALabelDictionaryID(mxfUL{});
  kiv::MXFMCALabelIndex index;
  // The group has to be in the index before a report is written, since a channel label holds just
  // the link id and the group's tag is looked up through the index.
  index.RegisterLabel(group);

  kiv::MXFSoundTrackInfo info;
  info.channel_count = 4;
  klvobj::AudioChannelLabelSubDescriptor *left = label("L", 1);
  left->setSoundfieldGroupLinkID(group->getMCALinkID());
  // With four channels and ids 1, 2, 4 and 9, the third place has no label and shows as "_", and
  // id 9 lies past the last channel and is left out: "L; R; _; LFE".
  info.mca_labels = {left, label("R", 2), label("LFE", 4), label("X", 9)};
  {
    TextReport report;
    write_mca_labels(report.Get(), &info, &index, false);
    EXPECT_EQ(report.Text(),
              "McaLabels\n"
              "  channel_summary : L; R; _; LFE\n"
              "  sg_summary      : sgST\n");
  }
  {
    TextReport report;
    // The last argument adds the detail below the summary. There the index counts from 0 and the
    // id from 1, so the left channel is index 0 with id 1.
    write_mca_labels(report.Get(), &info, &index, true);
    EXPECT_NE(report.Text().find("  Channels: (4)\n    Channel #0:\n      index           : 0\n"
                                 "      id              : 1\n      Labels: (1)\n        ChannelLabel #0:\n"),
              string::npos)
        << report.Text();
    EXPECT_NE(report.Text().find("          sg_link_id      : urn:uuid:01000000-0000-0000-0000-000000000000 "
                                 "(tag_symbol='sgST')\n"),
              string::npos)
        << report.Text();
    EXPECT_NE(report.Text().find("  SoundfieldGroups: (1)\n    SoundfieldGroup #0:\n"), string::npos);
  }

  // A label without a channel id is channel 1 of a mono track only; a link to no group stops.
  kiv::MXFSoundTrackInfo mono;
  mono.channel_count = 1;
  mono.mca_labels = {label("M", -1)};
  TextReport report;
  write_mca_labels(report.Get(), &mono, &index, false);
  EXPECT_EQ(report.Text(), "McaLabels\n  channel_summary : M\n");
  // The label stays the same and just the channel count changes, so the failed check comes from
  // the missing id no longer being clear.
  mono.channel_count = 2;
  EXPECT_EQ(kiv_test::failure_of([&] { write_mca_labels(report.Get(), &mono, &index, false); }),
            "'sound_info->channel_count == 1' check failed");
  // The index knows link id 0x01 alone, so a link to 0x02 finds no group.
  klvobj::AudioChannelLabelSubDescriptor *dangling = label("L", 1);
  dangling->setSoundfieldGroupLinkID(uuid_of(0x02));
  info.mca_labels = {dangling};
  EXPECT_EQ(kiv_test::failure_of([&] { write_mca_labels(report.Get(), &info, &index, false); }),
            "'sg_label' check failed");
}

// A stereo track whose channel labels belong to an MGA soundfield group, with a second MGA group
// of its own in the descriptor and an ADM group beside them, written through the library: the
// summary marks each group's kind and the detail names its element by kind, in text and XML.
TEST(KivdumpReport, MGASoundfieldGroups) {
  string dir = kiv_test::TempDir();
  string path = dir + "/mga.mxf";
  {
    // The enclosing block destroys the writer before kivdump opens the file.
    std::unique_ptr<kiv::ClipWriter> clip(
        kiv::ClipWriter::OpenNewOP1AClip(kiv::OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), {25, 1}));
    kiv::ClipWriterTrack *track = clip->CreateTrack(kiv::WAVE_PCM);
    track->SetChannelCount(2);
    track->SetQuantizationBits(16);
    // The header metadata and the descriptor are fetched after this call, and the labels are
    // attached before PrepareWrite, so that they are in place when writing starts.
    clip->PrepareHeaderMetadata();
    klvobj::HeaderMetadata *header_metadata = clip->GetHeaderMetadata();
    klvobj::FileDescriptor *descriptor = track->GetMXFDescriptorHelper()->GetFileDescriptor();
    auto fill = [](klvobj::MCALabelSubDescriptor *label, const char *tag, uint8_t link) {
      label->setMCALabelDictionaryID(mxfUL{});
      label->setMCATagSymbol(tag);
      label->setMCALinkID(uuid_of(link));
    };
    auto *mga = new klvobj::MGASoundfieldGroupLabelSubDescriptor(header_metadata);
    fill(mga, "mgaB", 0x02);
    mga->setMCATagName("object bed");
    mga->setMGAMetadataSectionLinkID(uuid_of(0x10));
    auto *own_mga = new klvobj::MGASoundfieldGroupLabelSubDescriptor(header_metadata);
    // This group has the lower link id but is appended second, so the expected report shows that
    // groups are listed by link id and not in the order they were added. No channel links to it,
    // and it must be listed all the same.
    fill(own_mga, "mgaA", 0x01);
    own_mga->setMGAMetadataSectionLinkID(uuid_of(0x11));
    auto *adm = new klvobj::ADMSoundfieldGroupLabelSubDescriptor(header_metadata);
    fill(adm, "admC", 0x03);
    descriptor->appendSubDescriptors(mga);
    descriptor->appendSubDescriptors(own_mga);
    descriptor->appendSubDescriptors(adm);
    for (uint32_t channel = 1; channel <= 2; channel++) {
      auto *label = new klvobj::AudioChannelLabelSubDescriptor(header_metadata);
      // Link ids 0x21 and 0x22 keep the channels clear of the group ids 0x01 to 0x03.
      fill(label, channel == 1 ? "L" : "R", (uint8_t)(0x20 + channel));
      label->setMCAChannelID(channel);
      label->setSoundfieldGroupLinkID(mga->getMCALinkID());
      descriptor->appendSubDescriptors(label);
    }
    clip->PrepareWrite();
    // Two channels of 16 bits take 4 bytes per sample, and 1920 samples are one frame at 25 frames
    // per second and 48 kHz.
    vector<uint8_t> samples(1920 * 4, 0);
    clip->WriteSamples(0, samples.data(), (uint32_t)samples.size(), 1920);
    clip->CompleteWrite();
  }

  ProgramResult text = kivdump({"-i", "--mca-detail", "mga.mxf"}, dir);
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("          channel_summary      : L; R\n"
                          "          sg_summary           : mgaA(MGA); mgaB(MGA); admC(ADM)\n"),
            string::npos)
      << text.out;
  // one index count over the groups of every kind, in link id order
  EXPECT_NE(text.out.find("          SoundfieldGroups: (3)\n"
                          "            MgaSoundfieldGroup #0:\n"
                          "              link_id              : urn:uuid:01000000-0000-0000-0000-000000000000\n"
                          "              dict_id              : urn:uuid:00000000-0000-0000-0000-000000000000\n"
                          "              tag_symbol           : mgaA\n"
                          "            MgaSoundfieldGroup #1:\n"
                          "              link_id              : urn:uuid:02000000-0000-0000-0000-000000000000\n"
                          "              dict_id              : urn:uuid:00000000-0000-0000-0000-000000000000\n"
                          "              tag_symbol           : mgaB\n"
                          "              tag_name             : object bed\n"
                          "            AdmSoundfieldGroup #2:\n"
                          "              link_id              : urn:uuid:03000000-0000-0000-0000-000000000000\n"),
            string::npos)
      << text.out;
  // The quoted form appears where a channel label names its group, once for each of the two
  // channels. The group's own tag line is written differently and is not counted.
  EXPECT_EQ(count_of(text.out, "(tag_symbol='mgaB')\n"), 2u) << text.out;

  ProgramResult xml = kivdump({"-i", "--mca-detail", "--info-format", "xml", "mga.mxf"}, dir);
  ASSERT_EQ(xml.exit_code, 0) << xml.err;
  EXPECT_NE(xml.out.find("<sg_summary>mgaA(MGA); mgaB(MGA); admC(ADM)</sg_summary>"), string::npos) << xml.out;
  // The blank after the name limits the count to opening tags with attributes, leaving out closing
  // tags and longer names.
  EXPECT_EQ(count_of(xml.out, "<mga_soundfield_group "), 2u) << xml.out;
  EXPECT_EQ(count_of(xml.out, "<adm_soundfield_group "), 1u) << xml.out;
  // The "<" directly before the name keeps the MGA and ADM elements from matching, so zero means
  // that no group was written as a plain one.
  EXPECT_EQ(count_of(xml.out, "<soundfield_group "), 0u) << xml.out;
}

// The report of ffmpeg-made files agrees with ffprobe and mediainfo on the clip.
TEST(KivdumpReport, AgreesWithFfprobeAndMediainfo) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  struct Case {
    const char *name;
    string ffmpeg_args;
    const char *op_label;
    // In the order of the tracks in the report, which the search at the end of the test follows.
    vector<const char *> essence_types;
  };
  const vector<Case> cases = {
      {"op1a.mxf",
       string(TESTSRC) + "-c:v mpeg2video -c:a pcm_s16le -timecode 10:00:00:00 -f mxf",
       "OP1A",
       {"Picture", "WAVE_PCM"}},
      {"d10.mxf",
       "-f lavfi -i testsrc=size=720x608:rate=25 -f lavfi -i sine=sample_rate=48000 -t 1 -map 0:v -map 1:a "
       "-c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 50M -minrate 50M -maxrate 50M -bufsize 2000000 "
       "-rc_init_occupancy 2000000 -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 -dc 10 -ps 1 "
       "-flags +ildct+low_delay -top 1 -c:a pcm_s16le -ar 48000 -d10_channelcount 4 -f mxf_d10",
       "OP1A",
       {"D10_50", "D10_AES3_PCM"}},
      {"opatom.mxf",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -t 1 -c:v dnxhd -b:v 120M -pix_fmt yuv422p -timecode "
       "01:02:03:04 -f mxf_opatom",
       "OPAtom",
       {"VC3_1080p_1237"}},
  };
  string dir = kiv_test::TempDir();
  for (const Case &c : cases) {
    string path = dir + "/" + c.name;
    shell_output("ffmpeg -hide_banner -loglevel error -y " + c.ffmpeg_args + " '" + path + "'");
    ProgramResult result = kivdump({c.name}, dir);
    ASSERT_EQ(result.exit_code, 0) << c.name << result.err;
    EXPECT_EQ(result.err, "") << c.name;
    const string &report = result.out;

    string counts = shell_output("mediainfo --Inform='General;%VideoCount%|%AudioCount%' '" + path + "'");
    size_t bar = counts.find('|');
    // The output has the form "1|1", which adds up to 2 tracks. atoi stops at the newline, and
    // reads an empty count as 0.
    size_t tracks = (size_t)atoi(counts.substr(0, bar).c_str()) + (size_t)atoi(counts.substr(bar + 1).c_str());
    EXPECT_NE(report.find("  Tracks: (" + to_string(tracks) + ")\n"), string::npos) << c.name;
    EXPECT_EQ(count_of(report, "    Track #"), c.essence_types.size()) << c.name;

    string probe = shell_output(
        "ffprobe -v error -select_streams v:0 -count_packets -show_entries "
        "stream=r_frame_rate,nb_read_packets:format_tags=timecode -of default=nw=1 '" +
        path + "'");
    // Returns the text between "key=" and the end of the line, or an empty string if ffprobe did
    // not print the key. For "nb_read_packets=25" the newline is 18 characters after the start,
    // and 18 - 15 - 1 leaves the 2 digits.
    auto probe_value = [&](const string &key) {
      size_t pos = probe.find(key + "=");
      return pos == string::npos ? string()
                                 : probe.substr(pos + key.size() + 1, probe.find('\n', pos) - pos - key.size() - 1);
    };
    // Matches the unindented section heading alone. Searching from here keeps items of the same
    // name in earlier sections from being picked up.
    size_t clip = report.find("\nClip\n");
    ASSERT_NE(clip, string::npos) << report;
    EXPECT_EQ(item_value(report, "edit_rate", clip), probe_value("r_frame_rate")) << c.name;
    // The expected text assumes a clip of one second; the count inside it comes from ffprobe.
    EXPECT_EQ(item_value(report, "duration", clip), "00:00:01:00 (count='" + probe_value("nb_read_packets") + "')")
        << c.name;
    // A file for which ffprobe shows no timecode skips this check.
    string timecode = probe_value("TAG:timecode");
    if (!timecode.empty()) {
      EXPECT_EQ(item_value(report, "material", clip), timecode) << c.name;
    }

    // Qualifiers follow the name, so just the name and the blank after it are compared; the blank
    // rules out a longer name.
    EXPECT_EQ(item_value(report, "op_label").substr(0, strlen(c.op_label) + 1), string(c.op_label) + " ") << c.name;
    size_t pos = clip;
    for (const char *type : c.essence_types) {
      pos = report.find("      essence_type    : ", pos);
      ASSERT_NE(pos, string::npos) << c.name;
      EXPECT_EQ(item_value(report, "essence_type", pos), type) << c.name;
      // Steps off the line just checked, so the next search finds the following track and the
      // types are matched in order.
      pos++;
    }
  }
}

// Makes one file of 25 frames and runs kivdump on it with different options, to check where the
// report and the log messages end up in each case.
TEST(KivdumpReport, FileChecksumsRegressionModeAndLogCapture) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("md5sum");
  string dir = kiv_test::TempDir();
  shell_output("ffmpeg -hide_banner -loglevel error -y " + string(TESTSRC) + "-c:v mpeg2video -c:a pcm_s16le -f mxf '" +
               dir + "/in.mxf'");

  ProgramResult checksums = kivdump({"--file-chksum", "md5", "in.mxf"}, dir);
  ASSERT_EQ(checksums.exit_code, 0) << checksums.err;
  // md5sum prints 32 hex digits and then a name, which is cut off.
  string md5 = shell_output("md5sum < '" + dir + "/in.mxf'").substr(0, 32);
  EXPECT_NE(checksums.out.find("    file_uri        : file://" + dir +
                               "/in.mxf\n"
                               "    checksum        : " +
                               md5 + " (type='MD5')\n"),
            string::npos)
      << checksums.out;

  // Regression mode puts fixed values where the output would depend on the machine, the build or
  // the time, so reports can be compared between runs. The checksum is missing even though it is
  // asked for here.
  ProgramResult regtest = kivdump({"--regtest", "--file-chksum", "md5", "in.mxf"}, dir);
  ASSERT_EQ(regtest.exit_code, 0) << regtest.err;
  EXPECT_NE(regtest.out.find("Files: (1)\n  File #0:\n    file_uri        : regtest_file_uri\n"
                             "    mxf_version     : 1.3\n"),
            string::npos)
      << regtest.out;
  EXPECT_EQ(regtest.out.find("checksum"), string::npos);
  EXPECT_EQ(count_of(regtest.out, "file_uri        : regtest_file_uri"), 3u);
  // Position 0 means that the report begins with this text, not just that it contains it.
  EXPECT_EQ(
      regtest.out.find(
          " (created='1970-01-01 00:00:00.000')\nApplication\n  name            : kivdump\n  lib_name        : RegLib\n  lib_version     : 0.0.0\n"
          "  build_timestamp : 1970-01-01 00:00:00.000\n"),
      0u)
      << regtest.out;

  // A warning during a successful run is only in the report.
  ProgramResult warned = kivdump({"--dur", "100", "in.mxf"}, dir);
  EXPECT_EQ(warned.exit_code, 0);
  EXPECT_EQ(warned.err, "");
  const string log_section = "LogMessages: (1)\n  warning : Output duration 100 not possible. Set to 25 instead\n";
  // Compares the tail of the output, so the log section has to be the last thing in the report.
  EXPECT_EQ(warned.out.substr(warned.out.size() - log_section.size()), log_section);
  // Above the log level nothing is stored.
  ProgramResult quiet = kivdump({"--log-level", "7", "--dur", "100", "in.mxf"}, dir);
  EXPECT_EQ(quiet.exit_code, 0);
  EXPECT_EQ(quiet.out.find("LogMessages"), string::npos);

  // A log file gets the messages as they come, the report file the report with them as well.
  ProgramResult to_files = kivdump({"--info-file", "report.txt", "-l", "run.log", "--dur", "100", "in.mxf"}, dir);
  EXPECT_EQ(to_files.exit_code, 0);
  EXPECT_EQ(to_files.out, "");
  EXPECT_EQ(to_files.err, "");
  vector<unsigned char> report_file = kiv_test::ReadFileBytes(dir + "/report.txt");
  vector<unsigned char> log_file = kiv_test::ReadFileBytes(dir + "/run.log");
  // The first match must sit at the very end, which also shows that the section is in the file
  // once.
  EXPECT_EQ(string(report_file.begin(), report_file.end()).find(log_section), report_file.size() - log_section.size());
  EXPECT_NE(string(log_file.begin(), log_file.end()).find("Warning: Output duration 100 not possible"), string::npos)
      << string(log_file.begin(), log_file.end());

  // Sections with nothing to show are named in the log, not left out silently.
  ProgramResult missing = kivdump({"--as11", "--rdd6", "0", "x.xml", "in.mxf"}, dir);
  EXPECT_EQ(missing.exit_code, 0);
  EXPECT_NE(missing.out.find("LogMessages: (3)\n  warning : No ANC data track present\n"
                             "  warning : Failed to extract RDD-6 frame data to XML file\n"
                             "  warning : No AS-11 info present in file\n"),
            string::npos)
      << missing.out;
  // access returns 0 for a file that exists, so this checks that no empty XML file is left behind.
  EXPECT_NE(0, access((dir + "/x.xml").c_str(), F_OK));

  // A failed run dumps what it stored.
  ProgramResult failed = kivdump({"--start", "26", "in.mxf"}, dir);
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_NE(failed.err.find("Start position 26 is beyond available frames 25\n"), string::npos) << failed.err;
  EXPECT_EQ(failed.out.find("Start position"), string::npos);
}
