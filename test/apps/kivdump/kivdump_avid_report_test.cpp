/*
 * Checks the text that kivdump prints for an Avid file when run with --avid. The input files come
 * from three sources: the AvidClip writer, ffmpeg, and a header assembled set by set for
 * combinations that are easier to state by hand. Each test writes its file into a temporary
 * directory, runs the program there, cuts the Avid section out of the report with avid_section and
 * compares it whole with the expected text. A line too many, a missing one or a changed order
 * therefore fails as surely as a wrong value.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/extensions/TaggedValue.h"
#include "objects/metadata/SetClasses.h"
#include "src/avid_mxf/AvidClip.h"
#include "src/avid_mxf/AvidInfo.h"
#include "src/avid_mxf/AvidPCMTrack.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "test/support/apps/kivdump_run.h"
#include "test/support/apps/report_header_support.h"
#include "test/support/mxf_reader/partition_file_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;
using kiv_test::ProgramResult;
using kiv_test::RunKivdump;

namespace {

// Used for the written clip and for the hand-made picture descriptor, so at this rate a locator at
// count 5 reads 00:00:00:05.
const mxfRational RATE_25 = {25, 1};

// The "Avid" section of a text report, to the end of the report or of the clip section.
string avid_section(const string &report) {
  // The leading newline ties the match to the start of a line, and the two spaces to the heading's
  // indentation.
  size_t pos = report.find("\n  Avid:\n");
  // Returning the whole report behind a marker makes the comparison fail and shows in the failure
  // message what was printed instead.
  if (pos == string::npos) return "<missing>\n" + report;
  size_t end = report.find("\nLogMessages", pos);
  // Starts after the newline that was matched and runs up to and including the one before
  // "LogMessages", so the section ends with a complete line just as the expected texts do. Without
  // that heading the length reaches the end of the report.
  string section = report.substr(pos + 1, (end == string::npos ? report.size() - 1 : end) - pos);
  // Package identifiers are new in every file.
  size_t umid = section.find("urn:smpte:umid:");
  // Only the first identifier is masked, up to the end of its line. That suffices because the
  // expected sections have one package_uid line at most.
  if (umid != string::npos) section.replace(umid, section.find('\n', umid) - umid, "<umid>");
  return section;
}

// Position, colour and comment. The middle one has an empty comment, for which the report is
// expected to leave out the comment line altogether.
const vector<AvidLocator> THREE_LOCATORS = {{0, COLOR_RED, "first"}, {5, COLOR_CYAN, ""}, {9, COLOR_WHITE, "last"}};

// A sound clip of 10 frames with a tape or an import source, the locators and a user comment,
// in the flavour given.
string write_avid_file(const string &prefix, bool tape, int flavour = 0,
                       const vector<AvidLocator> &locators = THREE_LOCATORS) {
  // The prefix names the clip's files; the one track below is written to the prefix with ".mxf"
  // added.
  unique_ptr<AvidClip> clip(new AvidClip(flavour, RATE_25, new DefaultMXFFileFactory(), true, prefix));
  clip->SetProjectName("Project P");
  // Becomes the single UserComment entry of the report, with these strings as its name and value.
  clip->SetUserComment("Descript", "A note");
  // The duration is given only for the growing flavour, and 250 comes back in the report as the
  // value of _EWC_EXPECTED_DUR.
  if (flavour & AvidClip::AVID_GROWING_FILE_FLAVOUR) clip->SetGrowingDuration(250);
  // The source package decides the PhysicalPackage part of the report: a tape shows its name, an
  // import shows the file name and also the URL as network_locator.
  klvobj::SourcePackage *source = tape ? clip->CreateDefaultTapeSource("Tape 1", 0, 1)
                                       : clip->CreateDefaultImportSource("file:///in.wav", "in.wav", 0, 1);
  for (const AvidLocator &locator : locators) clip->AddLocator(locator);
  AvidPCMTrack *track = dynamic_cast<AvidPCMTrack *>(clip->CreateTrack(WAVE_PCM, prefix + ".mxf"));
  track->SetChannelCount(1);
  track->SetQuantizationBits(16);
  // Connects the sound track to the tape or import package. The at() call throws if the source
  // offers no sound reference, rather than reading past the end.
  vector<pair<mxfUMID, uint32_t>> refs = clip->GetSourceReferences(source, MXF_SOUND_DDEF);
  track->SetSourceRef(refs.at(0).first, refs.at(0).second);
  // The project, comments, locators, source reference and track format are all set by this point,
  // before the writing begins.
  clip->PrepareWrite();
  // Ten frames of 1920 samples, which is 48000 / 25, at 2 bytes for one 16-bit channel: 38400
  // bytes in all.
  vector<unsigned char> silence(10 * 1920 * 2, 0);
  clip->WriteSamples(0, silence.data(), (uint32_t)silence.size(), 10 * 1920);
  clip->CompleteWrite();
  return prefix + ".mxf";
}

// A locator of a hand-made header: its position, its RGB value (none when has_color is false)
// and its comment.
struct RGBLocator {
  int64_t position;
  bool has_color;
  // 16-bit components, so full intensity is 65535 and not 255.
  uint16_t red, green, blue;
  // An empty string leaves the comment item out of the segment; null is not allowed, as the first
  // character is read.
  const char *comment;
};

// A hand-made Avid-style header over one picture track: the project in the Preface's ProjectName
// and in the "_PJ" attribute when given, the resolution id on the picture descriptor of one or
// two file packages, optionally a named tape package followed by an unnamed import package with
// a network locator, and a locator track (its sequence without the component array when there
// are none: locators is null).
struct HandMadeAvidHeader {
  const char *project_name;
  const char *pj_attribute;
  // Counts the source package that the builder already has, so 1 adds nothing and 2 adds one more.
  int file_packages;
  bool physical_packages;
  // Only borrowed: the vector has to live until write_hand_made_avid_file returns.
  const vector<RGBLocator> *locators;
};

// Builds the sets in memory and writes just the header, without essence. It returns void because
// ASSERT_TRUE can only be used in a function without a return value.
void write_hand_made_avid_file(const string &path, const HandMadeAvidHeader &header) {
  kiv_test::HeaderBuilder builder;
  // The Avid extensions and the TaggedValue class are registered before anything is built, since
  // the attributes and Avid-specific items set below rely on them.
  AvidInfo::RegisterExtensions(builder.get());
  klvobj::TaggedValue::registerObjectFactory(builder.get());
  kiv_test::PictureHeader(&builder, 3);
  if (header.project_name) builder.preface()->setStringItem(&MXF_ITEM_K(Preface, ProjectName), header.project_name);
  if (header.pj_attribute) builder.material()->appendAvidAttribute("_PJ", header.pj_attribute);
  // Present in every case, so the Attributes list is never empty and the place of this entry shows
  // whether "_PJ" came before it.
  builder.material()->appendAvidAttribute("Other", 7);

  for (int i = 0; i < header.file_packages; i++) {
    // The first round reuses the builder's own package; later ones create a package with its own
    // identifier and an empty track list and add it to the storage.
    klvobj::SourcePackage *package = builder.source();
    if (i > 0) {
      package = new klvobj::SourcePackage(builder.get());
      package->setPackageUID(kiv_test::TestUMID((uint8_t)(10 + i)));
      package->setTracks(vector<klvobj::GenericTrack *>());
      builder.storage()->appendPackages(package);
    }
    auto *picture = new klvobj::CDCIEssenceDescriptor(builder.get());
    picture->setSampleRate(RATE_25);
    picture->setEssenceContainer(g_Null_UL);
    picture->setStoredWidth(320);
    picture->setStoredHeight(240);
    // The value expected as resolution_id. Every file package gets the same one, so its absence
    // with two packages comes from their number and not from differing values.
    picture->setInt32Item(&MXF_ITEM_K(GenericPictureEssenceDescriptor, ResolutionID), 1235);
    package->setDescriptor(picture);
  }

  // Round 0 makes the tape package and round 1 the import package, in that storage order. The
  // order matters: the report is expected to describe the later package but with the name of the
  // earlier one.
  for (int i = 0; header.physical_packages && i < 2; i++) {
    auto *package = new klvobj::SourcePackage(builder.get());
    package->setPackageUID(kiv_test::TestUMID((uint8_t)(20 + i)));
    package->setTracks(vector<klvobj::GenericTrack *>());
    // The descriptor is created from its set key and then narrowed to GenericDescriptor, which is
    // all that is needed to append a locator and attach it to the package.
    auto *descriptor = dynamic_cast<klvobj::GenericDescriptor *>(
        builder.get()->createAndWrap(i == 0 ? &MXF_SET_K(TapeDescriptor) : &MXF_SET_K(ImportDescriptor)));
    ASSERT_TRUE(descriptor);
    if (i == 0) {
      package->setName("Tape A");
    } else {
      // The import package gets a locator but no name, which leaves the tape's name as the only
      // one to report.
      auto *locator = new klvobj::NetworkLocator(builder.get());
      locator->setURLString("file:///a.wav");
      descriptor->appendLocators(locator);
    }
    package->setDescriptor(descriptor);
    builder.storage()->appendPackages(package);
  }

  auto *event_track = new klvobj::EventTrack(builder.get());
  builder.material()->appendTracks(event_track);
  event_track->setTrackID(10);
  event_track->setTrackNumber(1);
  // The positions are shown at the clip's edit rate whatever the locator track's rate.
  event_track->setEventEditRate({50, 1});
  auto *sequence = new klvobj::Sequence(builder.get());
  // Attached even when no locator follows, so that a track with an empty sequence is part of the
  // test.
  event_track->setSequence(sequence);
  sequence->setDataDefinition(g_DescriptiveMetadata_datadef_label);
  // Stands in for a null locators pointer, so the loop runs zero times and no component is ever
  // appended.
  const vector<RGBLocator> none;
  for (const RGBLocator &locator : header.locators ? *header.locators : none) {
    auto *segment = new klvobj::DMSegment(builder.get());
    sequence->appendStructuralComponents(segment);
    segment->setDataDefinition(g_DescriptiveMetadata_datadef_label);
    segment->setEventStartPosition(locator.position);
    // Without a colour the item is left out entirely, which is not the same as storing black,
    // although both are expected to read as Black.
    if (locator.has_color)
      segment->setAvidRGBColor(&MXF_ITEM_K(DMSegment, CommentMarkerColor), locator.red, locator.green, locator.blue);
    if (locator.comment[0]) segment->setEventComment(locator.comment);
  }
  kiv_test::AddReportItems(&builder);
  kiv_test::WriteHeaderOnly(path, builder.get());
}

}  // namespace

// Writes the same clip twice, differing only in its source package, and expects the reports to
// differ only in the PhysicalPackage part.
TEST(KivdumpAvidReport, TapeAndImportSourcesLocatorsComments) {
  string dir = kiv_test::TempDir();
  write_avid_file(dir + "/tape", true);
  write_avid_file(dir + "/import", false);

  // Shared by both reports. The project name set on the clip appears here a second time, as the
  // "_PJ" attribute.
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
  // The program runs inside the temporary directory, so the plain file name is enough.
  ProgramResult tape = RunKivdump({"--avid", "tape.mxf"}, dir);
  // An assertion rather than an expectation: after a failed run the text comparison would only add
  // noise, and the program's error output says more.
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

// ffmpeg's OP-Atom files carry the user comments of its metadata tags, and a tape source
// package named after the reel when one is given.
TEST(KivdumpAvidReport, FfmpegOPAtomUserCommentsAndReel) {
  KIV_REQUIRE_TOOL("ffmpeg");
  // The names lack the "comment_" prefix of the tags on the command line. ffmpeg uses that prefix
  // to mark user comments and strips it.
  const string comments =
      "    UserComments: (2)\n"
      "      UserComment #0:\n"
      "        name            : Descript\n"
      "        value           : A note\n"
      "      UserComment #1:\n"
      "        name            : Take\n"
      "        value           : 3\n";
  // The first case names no reel and expects no PhysicalPackage at all. Neither case expects a
  // project name, attributes or locators.
  struct Case {
    string metadata;
    string expected;
  } cases[] = {
      {"", "  Avid:\n" + comments},
      {"-metadata reel_name=Reel1",
       "  Avid:\n"
       "    PhysicalPackage:\n"
       "      type            : Tape\n"
       "      name            : Reel1\n"
       "      package_uid     : <umid>\n" +
           comments},
  };
  string dir = kiv_test::TempDir();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.metadata);
    string output;
    // Makes 0.2 s at 25 frames per second, which is 5 frames. The DNxHD encoder takes only certain
    // combinations of size, rate, bit rate and pixel format, so these values belong together. With
    // -y the second case overwrites the file of the first.
    ASSERT_EQ(kiv_test::RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                                   "testsrc=size=1920x1080:rate=25 -t 0.2 -c:v dnxhd -b:v 120M -pix_fmt yuv422p "
                                   "-metadata comment_Descript='A note' -metadata comment_Take=3 " +
                                       c.metadata + " -f mxf_opatom '" + dir + "/op.mxf'",
                                   &output),
              0)
        << output;
    ProgramResult result = RunKivdump({"--avid", "op.mxf"}, dir);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(avid_section(result.out), c.expected);
  }
}

// A growing file's capture attributes nest in a bundle, and every colour of the locator table
// reads back as itself.
TEST(KivdumpAvidReport, GrowingFileAttributesAndTableColours) {
  string dir = kiv_test::TempDir();
  vector<AvidLocator> locators;
  // The colour's number doubles as its position, so White (0) stands at count 0 and Black (7) at
  // count 7. Eight locators cover the table without gaps.
  for (int color = COLOR_WHITE; color <= COLOR_BLACK; color++) locators.push_back({color, (Color)color, ""});
  write_avid_file(dir + "/growing", true, AvidClip::AVID_GROWING_FILE_FLAVOUR, locators);
  ProgramResult result = RunKivdump({"--avid", "growing.mxf"}, dir);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The two bundles are attributes whose own value reads __AttributeList and whose members are
  // listed one level deeper, with numbering that starts again at 0.
  EXPECT_EQ(avid_section(result.out),
            "  Avid:\n"
            "    project_name    : Project P\n"
            "    PhysicalPackage:\n"
            "      type            : Tape\n"
            "      name            : Tape 1\n"
            "      package_uid     : <umid>\n"
            "    UserComments: (1)\n"
            "      UserComment #0:\n"
            "        name            : Descript\n"
            "        value           : A note\n"
            "    Attributes: (3)\n"
            "      Attribute #0:\n"
            "        name            : _PJ\n"
            "        value           : Project P\n"
            "      Attribute #1:\n"
            "        name            : _EWC_BUNDLE\n"
            "        value           : __AttributeList\n"
            "        Attributes: (3)\n"
            "          Attribute #0:\n"
            "            name            : _EWC_EXPECTED_DUR\n"
            "            value           : 250\n"
            "          Attribute #1:\n"
            "            name            : _EWC_KNOWN_MEDIA_DUR\n"
            "            value           : 0\n"
            "          Attribute #2:\n"
            "            name            : _EWC_MOD_TIME\n"
            "            value           : 0\n"
            "      Attribute #2:\n"
            "        name            : _OMM_BUNDLE\n"
            "        value           : __AttributeList\n"
            "        Attributes: (1)\n"
            "          Attribute #0:\n"
            "            name            : _OMM_MOB_COMPLETE\n"
            "            value           : 1\n"
            "    Locators: (8)\n"
            "      Locator #0:\n"
            "        position        : 00:00:00:00 (count='0')\n"
            "        color           : White\n"
            "      Locator #1:\n"
            "        position        : 00:00:00:01 (count='1')\n"
            "        color           : Red\n"
            "      Locator #2:\n"
            "        position        : 00:00:00:02 (count='2')\n"
            "        color           : Yellow\n"
            "      Locator #3:\n"
            "        position        : 00:00:00:03 (count='3')\n"
            "        color           : Green\n"
            "      Locator #4:\n"
            "        position        : 00:00:00:04 (count='4')\n"
            "        color           : Cyan\n"
            "      Locator #5:\n"
            "        position        : 00:00:00:05 (count='5')\n"
            "        color           : Blue\n"
            "      Locator #6:\n"
            "        position        : 00:00:00:06 (count='6')\n"
            "        color           : Magenta\n"
            "      Locator #7:\n"
            "        position        : 00:00:00:07 (count='7')\n"
            "        color           : Black\n");
}

// The project from the Preface before the "_PJ" attribute, the resolution id only with exactly
// one file package, the last physical package keeping an earlier one's name, and locator colours:
// the nearest of the table, Black without a colour.
TEST(KivdumpAvidReport, HandMadeHeader) {
  // Pure white matches a table colour exactly. The second has a blue of 1 out of 65535, which is
  // no table colour but lies nearest to Black. The third has no colour at all and its RGB values
  // are ignored.
  const vector<RGBLocator> locators = {
      {0, true, 65535, 65535, 65535, "white"}, {1, true, 0, 0, 1, ""}, {2, false, 0, 0, 0, "no colour"}};
  const string locators_text =
      "    Locators: (3)\n"
      "      Locator #0:\n"
      "        position        : 00:00:00:00 (count='0')\n"
      "        color           : White\n"
      "        comment         : white\n"
      "      Locator #1:\n"
      "        position        : 00:00:00:01 (count='1')\n"
      "        color           : Black\n"
      "      Locator #2:\n"
      "        position        : 00:00:00:02 (count='2')\n"
      "        color           : Black\n"
      "        comment         : no colour\n";
  // Builds the expected Attributes block. With a project attribute there are two entries and
  // "Other" is #1; without one there is a single entry and "Other" is #0.
  auto attributes = [](const char *pj) {
    string text = string("    Attributes: (") + (pj ? "2" : "1") + ")\n";
    if (pj)
      text += string("      Attribute #0:\n        name            : _PJ\n        value           : ") + pj + "\n";
    return text + "      Attribute #" + (pj ? "1" : "0") +
           ":\n        name            : Other\n        value           : 7\n";
  };
  // The first case mixes two packages: type, identifier and network locator come from the import,
  // the name from the tape. The second gives both project names and two file packages, so the
  // Preface's name wins and resolution_id is gone, while "_PJ" is still listed. The third has
  // neither project name, so that line is missing. Without locators the Locators heading is
  // missing too.
  struct Case {
    HandMadeAvidHeader header;
    string expected;
  } cases[] = {
      {{nullptr, "Attribute project", 1, true, &locators},
       "  Avid:\n"
       "    project_name    : Attribute project\n"
       "    resolution_id   : 1235\n"
       "    PhysicalPackage:\n"
       "      type            : Import\n"
       "      name            : Tape A\n"
       "      package_uid     : <umid>\n"
       "      network_locator : file:///a.wav\n" +
           attributes("Attribute project") + locators_text},
      {{"Preface project", "Attribute project", 2, false, nullptr},
       "  Avid:\n    project_name    : Preface project\n" + attributes("Attribute project")},
      {{nullptr, nullptr, 1, false, nullptr}, "  Avid:\n    resolution_id   : 1235\n" + attributes(nullptr)},
  };
  string dir = kiv_test::TempDir();
  for (const Case &c : cases) {
    // The cases have no names, so the expected text identifies the one that failed.
    SCOPED_TRACE(c.expected);
    // Every case overwrites the same file, which is read back before the next one is written.
    write_hand_made_avid_file(dir + "/hand.mxf", c.header);
    ProgramResult result = RunKivdump({"--avid", "hand.mxf"}, dir);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(avid_section(result.out), c.expected);
    // the import package's identifier, not the tape package's
    if (c.header.physical_packages) {
      // Searched in the raw report because avid_section masks identifiers. The import package was
      // made in round 1 with number 20 + 1 = 21, which is the 15 in hexadecimal at the end; the
      // tape's 20 would end in 14. Including the next line ties the identifier to the network
      // locator of the same package.
      EXPECT_NE(result.out.find("      package_uid     : urn:smpte:umid:06000000.00000000.00000000.00000000.00000000."
                                "00000000.00000000.00000015\n      network_locator : file:///a.wav\n"),
                string::npos);
    }
  }
}
