#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/avid_mxf/AvidClip.h"
#include "src/avid_mxf/AvidPCMTrack.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "test/support/apps/kivdump_run.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;
using kiv_test::ProgramResult;
using kiv_test::RunKivdump;

namespace {

const mxfRational RATE_25 = {25, 1};

// The "Avid" section of a text report, to the end of the report or of the clip section.
string avid_section(const string &report) {
  size_t pos = report.find("\n  Avid:\n");
  if (pos == string::npos) return "<missing>\n" + report;
  size_t end = report.find("\nLogMessages", pos);
  string section = report.substr(pos + 1, (end == string::npos ? report.size() - 1 : end) - pos);
  // Package identifiers are new in every file.
  size_t umid = section.find("urn:smpte:umid:");
  if (umid != string::npos) section.replace(umid, section.find('\n', umid) - umid, "<umid>");
  return section;
}

// A sound clip of 10 frames with a tape or an import source, locators and user comments.
string write_avid_file(const string &prefix, bool tape) {
  unique_ptr<AvidClip> clip(new AvidClip(0, RATE_25, new DefaultMXFFileFactory(), true, prefix));
  clip->SetProjectName("Project P");
  clip->SetUserComment("Descript", "A note");
  klvobj::SourcePackage *source = tape ? clip->CreateDefaultTapeSource("Tape 1", 0, 1)
                                       : clip->CreateDefaultImportSource("file:///in.wav", "in.wav", 0, 1);
  clip->AddLocator({0, COLOR_RED, "first"});
  clip->AddLocator({5, COLOR_CYAN, ""});
  clip->AddLocator({9, COLOR_WHITE, "last"});
  AvidPCMTrack *track = dynamic_cast<AvidPCMTrack *>(clip->CreateTrack(WAVE_PCM, prefix + ".mxf"));
  track->SetChannelCount(1);
  track->SetQuantizationBits(16);
  vector<pair<mxfUMID, uint32_t>> refs = clip->GetSourceReferences(source, MXF_SOUND_DDEF);
  track->SetSourceRef(refs.at(0).first, refs.at(0).second);
  clip->PrepareWrite();
  vector<unsigned char> silence(10 * 1920 * 2, 0);
  clip->WriteSamples(0, silence.data(), (uint32_t)silence.size(), 10 * 1920);
  clip->CompleteWrite();
  return prefix + ".mxf";
}

}  // namespace

TEST(KivdumpAvidReport, TapeAndImportSourcesLocatorsComments) {
  string dir = kiv_test::TempDir();
  write_avid_file(dir + "/tape", true);
  write_avid_file(dir + "/import", false);

  const string comments_and_locators =
      "    UserComments: (1)\n"
      "      UserComment #0:\n"
      "        name            : Descript\n"
      "        value           : A note\n"
      "    Attributes: (1)\n"
      "      Attribute #0:\n"
      "        name            : _PJ\n"
      "        value           : Project P\n"
      "    Locators: (3)\n"
      "      Locator #0:\n"
      "        position        : 00:00:00:00 (count='0')\n"
      "        color           : Red\n"
      "        comment         : first\n"
      "      Locator #1:\n"
      "        position        : 00:00:00:05 (count='5')\n"
      "        color           : Cyan\n"
      "      Locator #2:\n"
      "        position        : 00:00:00:09 (count='9')\n"
      "        color           : White\n"
      "        comment         : last\n";
  ProgramResult tape = RunKivdump({"--avid", "tape.mxf"}, dir);
  ASSERT_EQ(tape.exit_code, 0) << tape.err;
  EXPECT_EQ(avid_section(tape.out),
            "  Avid:\n"
            "    project_name    : Project P\n"
            "    PhysicalPackage:\n"
            "      type            : Tape\n"
            "      name            : Tape 1\n"
            "      package_uid     : <umid>\n" +
                comments_and_locators);
  ProgramResult import = RunKivdump({"--avid", "import.mxf"}, dir);
  ASSERT_EQ(import.exit_code, 0) << import.err;
  EXPECT_EQ(avid_section(import.out),
            "  Avid:\n"
            "    project_name    : Project P\n"
            "    PhysicalPackage:\n"
            "      type            : Import\n"
            "      name            : in.wav\n"
            "      package_uid     : <umid>\n"
            "      network_locator : file:///in.wav\n" +
                comments_and_locators);
}

// ffmpeg's OP-Atom files carry the user comments of its metadata tags.
TEST(KivdumpAvidReport, FfmpegOPAtomUserComments) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::TempDir();
  string output;
  ASSERT_EQ(kiv_test::RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                                 "testsrc=size=1920x1080:rate=25 -t 0.2 -c:v dnxhd -b:v 120M -pix_fmt yuv422p "
                                 "-metadata comment_Descript='A note' -metadata comment_Take=3 -f mxf_opatom '" +
                                     dir + "/op.mxf'",
                                 &output),
            0)
      << output;
  ProgramResult result = RunKivdump({"--avid", "op.mxf"}, dir);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(avid_section(result.out),
            "  Avid:\n"
            "    UserComments: (2)\n"
            "      UserComment #0:\n"
            "        name            : Descript\n"
            "        value           : A note\n"
            "      UserComment #1:\n"
            "        name            : Take\n"
            "        value           : 3\n");
}
