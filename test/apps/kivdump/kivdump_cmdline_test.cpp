/*
 * Runs the built kivdump program with chosen arguments and compares its exit code, standard output
 * and standard error with expected texts. The wrapper kivdump() starts one process in a given
 * directory and hands back a ProgramResult, so the tests see what a shell user would see. They
 * cover the usage and version texts, refused and accepted option values, checksums of plain files,
 * and inputs that cannot be opened or read. Expected messages are put together from VERSION and
 * REF, while expected checksums come from the system's own tools or from known answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/apps/AppUtils.h"
#include "src/common/Checksum.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace std;
using kiv_test::ProgramResult;

namespace {

// Asked from the library rather than written out, so a new version number does not break the
// expected texts.
const string VERSION = kiv::get_zur_version_info("kivdump");
// The start of the short error form: version line, hint and a blank line, with the message to
// follow. It must stay below VERSION, as namespace-scope objects of one file are initialised in
// order of declaration.
const string REF = VERSION + "\nRun 'kivdump -h' to show detailed commandline usage.\n\n";

// Relative names in args resolve against dir, so messages can be expected to hold bare names such
// as 'missing.mxf'. With /dev/null as the default, a run that reads standard input meets its end
// at once instead of waiting.
ProgramResult kivdump(const vector<string> &args, const string &dir, const string &stdin_path = "/dev/null") {
  return kiv_test::RunProgramWithInput(KIVDUMP_PATH, args, dir, kiv_test::MakeCaptureDir(), stdin_path);
}

// No newline or terminating zero is added, so a checksum over the file covers just the given
// characters.
void write_text(const string &path, const string &text) {
  kiv_test::WriteFileBytes(path, vector<unsigned char>(text.begin(), text.end()));
}

// A failing command is reported with EXPECT, as gtest's ASSERT macros return without a value and
// do not compile in a function returning a string. The caller goes on with whatever was captured.
string shell_output(const string &command) {
  string output;
  EXPECT_EQ(kiv_test::RunCommand(command, &output), 0) << command;
  return output;
}

}  // namespace

TEST(KivdumpCommandLine, UsageText) {
  string dir = kiv_test::TempDir();
  ProgramResult bare = kivdump({}, dir);
  ASSERT_EQ(bare.exit_code, 0);
  EXPECT_EQ(bare.err, "");
  // The 43 is the length of the text after the version: a newline, 40 characters and two newlines.
  // It must change along with that text.
  EXPECT_EQ(bare.out.compare(0, VERSION.size() + 43, VERSION + "\nOutput MXF file metadata and raw essence\n\n"), 0);
  EXPECT_NE(bare.out.find("\nUsage: kivdump <<Options>> [<<Input Options>> <filename>]+\n"
                          "   Use <filename> '-' for standard input\nOptions:\n"
                          " -h | --help           Show usage and exit\n"),
            string::npos);
  EXPECT_EQ(kivdump({"-h"}, dir).out, bare.out);
  // Help is still recognised behind another option and its value; behind a file name it is an
  // unknown argument, as the Errors test shows.
  EXPECT_EQ(kivdump({"--log-level", "2", "--help"}, dir).out, bare.out);

  // The help column is the 24th character (1-based), the 28th and 31st for the long groups, and
  // option texts too long for it stand alone.
  struct Line {
    const char *option;
    size_t column;
    const char *help;
  };
  const Line lines[] = {
      {"-v | --version", 24, "Print version info to stderr"},
      {"--log-level <level>", 24, "Set the log level. 0=debug, 1=info, 2=warning, 3=error. Default is 1"},
      {"--disable-indexing-file", 28, "Use this option to stop the reader creating an index"},
      {"--wave-chunks-out <prefix>", 31, "Extract Wave chunks to files starting with <prefix>"},
      {"--disable-tracks <tracks>", 28, "A comma separated list of track indexes"},
      {"--disable-audio", 24, "Disable audio tracks when reading essence data"},
  };
  for (const Line &line : lines) {
    // Rebuilds the line with its padding: " -v | --version" has 15 characters, so column 24 needs
    // 24 - 1 - 15 = 8 spaces. The subtraction is unsigned, so a row's option may have at most
    // column - 2 characters. The newline put in front in the search ties the match to the start of
    // a line.
    string expected = " " + string(line.option);
    expected += string(line.column - 1 - expected.size(), ' ') + line.help;
    EXPECT_NE(bare.out.find("\n" + expected), string::npos) << line.option;
  }
  // With its leading space this option takes 26 characters, more than the 23 that fit before
  // column 24, so the help follows on the next line behind 23 spaces.
  EXPECT_NE(bare.out.find("\n --file-chksum-only <type>\n" + string(23, ' ') +
                          "Calculate checksum of the file(s) and exit\n"),
            string::npos);
  EXPECT_NE(bare.out.find("Set the <count> of frames to examine for ST 436 ANC/VBI manifest info. Default is 2\n\n"),
            string::npos);
  EXPECT_NE(bare.out.find("The default is 1.000000.\n\n"), string::npos);
  EXPECT_EQ(bare.out.find("--http-min-read"), string::npos);
  EXPECT_EQ(bare.out.find("--regtest"), string::npos);
  // The usage has to end with this option and one blank line, so an option listed after it needs a
  // new text here.
  const string last = " --disable-data        Disable data tracks when reading essence data\n\n";
  EXPECT_EQ(bare.out.substr(bare.out.size() - last.size()), last);

  // Without an input, "-v" succeeds and prints to standard output, whereas "--log-level 2" without
  // an input ends with "Missing parameters".
  ProgramResult version = kivdump({"-v"}, dir);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, VERSION + "\n");
}

// The whole usage text below the version line, pinned by its line count and MD5: the usage
// is printed from the option table, and any change of a byte shows here.
TEST(KivdumpCommandLine, UsageTextKnownAnswer) {
  ProgramResult bare = kivdump({}, kiv_test::TempDir());
  // Has to stop the test on a mismatch: the substr below throws if the output is shorter than the
  // version line.
  ASSERT_EQ(bare.out.compare(0, VERSION.size() + 1, VERSION + "\n"), 0);
  string below = bare.out.substr(VERSION.size() + 1);
  // Checked apart from the digest, as a wrong count tells that lines were added or lost, which a
  // digest cannot tell.
  EXPECT_EQ(count(below.begin(), below.end(), '\n'), 106);
  kiv::Checksum md5(kiv::MD5_CHECKSUM);
  md5.Update((const uint8_t *)below.data(), (uint32_t)below.size());
  // The digest has to be finished before it is read as a string.
  md5.Final();
  EXPECT_EQ(md5.GetDigestString(), "96cdaf7f530ef41aaff1e7b08752db95");
}

TEST(KivdumpCommandLine, Errors) {
  string dir = kiv_test::TempDir();
  // This file exists, so a refused option value in the table cannot be mistaken for a missing
  // input.
  write_text(dir + "/exists.txt", "x");
  ProgramResult usage = kivdump({}, dir);

  struct Case {
    vector<string> args;
    // The whole of standard error, not a part of it: one extra line fails the case.
    string err;
    // True where the usage goes to standard output beside the error; false where standard output
    // must stay empty.
    bool full_usage;
  };
  // Failures take three forms: REF and the message, the message with the full usage on standard
  // output, or the message alone for an input that cannot be opened. A word after an option is
  // taken as its value even if it starts with a dash, so "--log-level -1" reports a bad value and
  // not an unknown argument.
  const Case cases[] = {
      {{"--log-level", "2"}, REF + "Missing parameters\n", false},
      {{"--disable-audio"}, REF + "Missing parameters\n", false},
      {{"--foo"}, REF + "Unknown argument '--foo'\n", false},
      {{"exists.txt", "--help"}, REF + "Unknown argument '--help'\n", false},
      {{"missing.mxf"},
       "Failed to open input filename 'missing.mxf': error code 2 (No such file or directory)\n",
       false},
      {{"https://example.com/a.mxf"}, "HTTP file access is not supported in this build\n", false},
      {{"--log-level", "-1", "exists.txt"}, REF + "Invalid value '-1' for option '--log-level'\n", false},
      {{"--log-level", "1x", "exists.txt"}, REF + "Invalid value '1x' for option '--log-level'\n", false},
      {{"--rdd6", "10-5", "x.xml", "exists.txt"}, REF + "Invalid value '10-5' for option '--rdd6'\n", false},
      {{"--rdd6", "7"}, REF + "Missing argument for option '--rdd6'\n", false},
      {{"--zel-events", "dq", "exists.txt"}, REF + "Invalid value 'dq' for option '--zel-events'\n", false},
      {{"--wrap-klv", "x", "exists.txt"}, REF + "Invalid value 'x' for option '--wrap-klv'\n", false},
      {{"--gf-retries", "0", "exists.txt"}, REF + "Invalid value '0' for option '--gf-retries'\n", false},
      {{"--rt", "0", "exists.txt"}, REF + "Invalid value '0' for option '--rt'\n", false},
      {{"--gf-rate", "0", "exists.txt"}, REF + "Invalid value '0' for option '--gf-rate'\n", false},
      {{"--start", "-1", "exists.txt"}, REF + "Invalid value '-1' for option '--start'\n", false},
      {{"--info-format", "html", "exists.txt"}, REF + "Invalid value 'html' for option '--info-format'\n", false},
      {{"--track-chksum", "md4", "exists.txt"}, REF + "Invalid value 'md4' for option '--track-chksum'\n", false},
      {{"--st436-mf", "-2", "exists.txt"}, REF + "Invalid value '-2' for option '--st436-mf'\n", false},
      {{"--wave-chunks-out"}, "Missing argument for option '--wave-chunks-out'\n", true},
      {{"--chna-text-out"}, "Missing argument for option '--chna-text-out'\n", true},
      {{"--filter-wave-chunks", ",", "exists.txt"}, "Invalid value ',' for option '--filter-wave-chunks'\n", true},
      {{"--disable-tracks", "3-1", "exists.txt"}, REF + "Invalid value '3-1' for option '--disable-tracks'\n", false},
  };
  for (const Case &c : cases) {
    ProgramResult result = kivdump(c.args, dir);
    // Labels a failure with the first two arguments, such as "--rdd6 10-5"; a case therefore needs
    // at least one argument.
    string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(result.exit_code, 1) << what;
    EXPECT_EQ(result.err, c.err) << what;
    EXPECT_EQ(result.out, c.full_usage ? usage.out : "") << what;
  }

  // Several inputs are each opened as MXF files, for a group as for a sequence.
  for (const char *option : {"--group", "--no-reorder"}) {
    ProgramResult several = kivdump({option, "exists.txt", "exists.txt"}, dir);
    EXPECT_EQ(several.exit_code, 1);
    EXPECT_NE(several.err.find("Failed to open MXF file 'exists.txt'"), string::npos) << several.err;
  }

  // The valid edge values pass the scan (and then fail as the text file is no MXF file).
  const vector<vector<string>> accepted = {
      {"--log-level", "7"},   {"--gf-delay", "0"}, {"--rdd6", "7", "x.xml"},
      {"--zel-events", "TV"}, {"--st436-mf", "0"}, {"--wrap-klv", "va"},
  };
  // Copies the row, as the input name is appended to it. The values mark the limits: log level 7
  // passes though the usage names 0 to 3, and a delay of 0 passes where 0 retries are refused.
  for (vector<string> args : accepted) {
    args.push_back("exists.txt");
    ProgramResult result = kivdump(args, dir);
    // The exit code would prove nothing here, so the test looks for the two texts that a refused
    // option leaves.
    EXPECT_EQ(result.err.find("Invalid value"), string::npos) << args[0] << ": " << result.err;
    EXPECT_EQ(result.err.find("Run 'kivdump -h'"), string::npos) << args[0];
  }
}

TEST(KivdumpFileChecksums, MatchTheCommonTools) {
  KIV_REQUIRE_TOOL("md5sum");
  KIV_REQUIRE_TOOL("sha1sum");
  string dir = kiv_test::TempDir();
  // These nine digits are the customary check input for CRCs; their CRC-32 is cbf43926, used
  // below.
  write_text(dir + "/a", "123456789");
  // 3145735 bytes, an odd size, so reading in blocks of an even size ends with a partly filled
  // block.
  write_text(dir + "/b", string(3 * 1024 * 1024 + 7, 'b'));

  ProgramResult md5 = kivdump({"--file-chksum-only", "md5", "a", "b"}, dir);
  EXPECT_EQ(md5.exit_code, 0);
  // The command changes into the directory first, so that md5sum prints the same bare names that
  // kivdump was given.
  EXPECT_EQ(md5.out, shell_output("cd '" + dir + "' && md5sum a b"));
  EXPECT_EQ(md5.err, "");

  // Both programs read the file as standard input, so the compared lines must also agree on the
  // name printed for it.
  ProgramResult sha1 = kivdump({"--file-chksum-only", "sha1", "-"}, dir, dir + "/a");
  EXPECT_EQ(sha1.exit_code, 0);
  EXPECT_EQ(sha1.out, shell_output("sha1sum < '" + dir + "/a'"));

  // With two types a label precedes the digest, and the CRC32 line comes first whichever order the
  // options had; hence one expected text for both runs.
  const string both = "CRC32: cbf43926  a\nMD5: 25f9e794323b453885f5181f1b624d0b  a\n";
  EXPECT_EQ(kivdump({"--file-chksum-only", "md5", "--file-chksum-only", "crc32", "a"}, dir).out, both);
  EXPECT_EQ(kivdump({"--file-chksum-only", "crc32", "--file-chksum-only", "md5", "a"}, dir).out, both);
}

TEST(KivdumpFileChecksums, UnreadableInputFailsAfterTheFirstLine) {
  string dir = kiv_test::TempDir();
  write_text(dir + "/a", "123456789");
  // A directory exists but cannot be read as a file, which is a different failure from a missing
  // name.
  ASSERT_EQ(kiv_test::RunCommand("mkdir -p '" + dir + "/sub'"), 0);

  // The readable file comes first, to show that its line is still printed when a later input
  // fails.
  ProgramResult plain = kivdump({"--file-chksum-only", "crc32", "a", "sub"}, dir);
  EXPECT_EQ(plain.exit_code, 1);
  // Standard output holds the checksum lines alone; the warnings go with the error.
  EXPECT_EQ(plain.out, "cbf43926  a\n");
  EXPECT_NE(plain.err.find("Warning: Failed to calculate"), string::npos) << plain.err;
  EXPECT_NE(plain.err.find("Failed to calculate checksum for file 'sub'"), string::npos) << plain.err;

  // With a report option the messages are captured; a failure still shows them.
  ProgramResult captured = kivdump({"-i", "--file-chksum-only", "crc32", "a", "sub"}, dir);
  EXPECT_EQ(captured.exit_code, 1);
  EXPECT_EQ(captured.out, "cbf43926  a\n");
  EXPECT_NE(captured.err.find("Failed to calculate checksum for file 'sub'"), string::npos) << captured.err;

  // A log file gets the messages as they come and nothing is dumped.
  ProgramResult logged = kivdump({"-l", "run.log", "-i", "--file-chksum-only", "crc32", "a", "sub"}, dir);
  EXPECT_EQ(logged.exit_code, 1);
  EXPECT_EQ(logged.err, "");
  // The log name is relative, so the log is found in the run's directory.
  vector<unsigned char> log = kiv_test::ReadFileBytes(dir + "/run.log");
  EXPECT_NE(string(log.begin(), log.end()).find("Failed to calculate checksum for file 'sub'"), string::npos);
}

// An input that cannot be read, or is no MXF, ends the run with one line that names it and says
// why in words.
TEST(KivdumpCommandLine, InputFailuresEndWithTheFileAndTheReasonInWords) {
  string dir = kiv_test::TempDir();
  write_text(dir + "/text.txt", "not an MXF file, and longer than a partition pack key\n");
  ASSERT_EQ(kiv_test::RunCommand("mkdir -p '" + dir + "/sub'"), 0);
  struct Case {
    vector<string> args;
    // Without its newline; earlier lines on standard error are not compared.
    string last_line;
  };
  const Case cases[] = {
      {{"missing.mxf"}, "Failed to open input filename 'missing.mxf': error code 2 (No such file or directory)"},
      {{"sub"}, "ERROR: Failed to open MXF file 'sub': error code 21 (Is a directory)"},
      {{"text.txt"}, "ERROR: Failed to open MXF file 'text.txt': invalid or not an MXF file"},
      {{"--info-format", "xml", "text.txt"}, "ERROR: Failed to open MXF file 'text.txt': invalid or not an MXF file"},
  };
  for (const Case &c : cases) {
    // Names the input in failures, which relies on the input being the last argument of a case.
    SCOPED_TRACE(c.args.back());
    ProgramResult result = kivdump(c.args, dir);
    EXPECT_EQ(result.exit_code, 1);
    // Cuts out the last line: for "W\nE\n", end is 2, the newline before it is at 1, start becomes
    // 2 and the result is "E".
    size_t end = result.err.find_last_not_of('\n');
    // Standard error that is empty or holds just newlines has no last line, and the positions
    // below would be meaningless.
    ASSERT_NE(end, string::npos) << result.out;
    size_t start = result.err.rfind('\n', end);
    start = start == string::npos ? 0 : start + 1;
    EXPECT_EQ(result.err.substr(start, end + 1 - start), c.last_line) << result.err;
  }
}
