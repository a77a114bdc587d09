/*
 * Runs the built kivwrap program with many command lines and compares its exit code, standard
 * output and standard error with exact expected text. The named input files do not exist, so a
 * command line that passes the checks ends with a known open error, while a refused one ends with
 * a message about the option. The table test first runs the program without arguments and uses
 * that output as the expected text for the rows that print the usage. The other tests pin the
 * usage text by line count and digest, and check that messages move from the two streams to a log
 * file. The runs share a work directory within each test, and the expected strings at the top are
 * built from one another in order.
 */
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/apps/AppUtils.h"
#include "src/common/Checksum.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace std;

namespace {

using Result = kiv_test::ProgramResult;

string read_text(const string &path) { return kiv_test::ReadFileText(path); }

// Returns the names in directory order, which is not sorted. A directory that cannot be opened
// gives the same empty list as one without entries, so the caller learns only whether names were
// found.
vector<string> list_dir(const string &dir) {
  vector<string> names;
  DIR *d = opendir(dir.c_str());
  if (!d) return names;
  // A null entry ends the loop, and readdir returns null both at the end of the directory and on a
  // read error.
  while (struct dirent *entry = readdir(d)) {
    // The name is copied at once because a later readdir call on the same stream may overwrite the
    // entry.
    string name = entry->d_name;
    // Even an empty directory normally lists "." and "..", so without this filter the check for an
    // empty work directory would fail on each run.
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  return names;
}

// Runs the built program in an empty directory, which must stay empty: no output file appears
// before the inputs are open.
Result run_kivwrap(const vector<string> &args, const string &work_dir, const string &capture_dir) {
  return kiv_test::RunProgram(KIVWRAP_PATH, args, work_dir, capture_dir);
}

// These constants are set up from top to bottom, as C++ does for namespace variables in one source
// file. VERSION has to stay above REF, which is built from it. Taking the text from the version
// function, rather than writing it out, keeps the expectations right when the version changes.
const string VERSION = kiv::get_zur_version_info("kivwrap");
// Opening of the error output for most refused command lines: the version, a pointer to the help
// and a blank line, after which the row adds its own message. For a lone "-o" the whole text is
// REF followed by "Missing argument for Option '-o'" and a newline.
const string REF = VERSION + "\nRun 'kivwrap -h' to show detailed commandline usage.\n\n";
// This marker is not program output. The table loop replaces an expected output equal to it with
// the text captured from the run without arguments, so it works only as the whole value of
// Case::out and not as part of a longer string.
const string USAGE = "<usage>";  // the full usage text, as printed without arguments
// The command line is accepted and the run stops at its first input, which does not exist.
string open_failed(const string &name) {
  // Code 2 with this wording is how Linux reports a file that does not exist. The offset is 0 in
  // each row that ends here, as none of them asks for another start with an accepted value.
  return "ERROR: Failed to open input file '" + name +
         "' at start offset 0: error code 2 (No such file or directory)\n";
}
// Matches the input that with_input appends in the table test, so the two names have to change
// together.
const string STOP = open_failed("in.raw");
// For rows that write out their own inputs and name the first one "a". The row with inputs "a" and
// "b" expects this text too, which shows that the first input is opened first and that its failure
// ends the run.
const string STOP_A = open_failed("a");

// One run and all that it must produce. An accepted command line also ends with code 1, because
// its input is missing, so the exit code does not tell acceptance from refusal. The difference
// lies in err: STOP or a similar open error means the options were accepted, and text starting
// with REF means they were refused.
struct Case {
  // The arguments as the program receives them, without the program name and without shell
  // quoting. Their order matters: "-o x --pcm in.raw -h" is refused as an unknown input option,
  // while "-o x -h --bogus" prints the help before the bad option is reached.
  vector<string> args;
  // Zero is expected just for help and for a lone version request. "-v" together with "-o x" but
  // no input gives 1.
  int exit_code;
  // The complete standard output, or USAGE. "Info:" and "Warning:" lines are expected here and not
  // in err. With "-v" and an input the version appears as an Info line, and adding "--log-level 2"
  // leaves this empty.
  string out;
  // The complete standard error, or just its end when err_is_suffix is set.
  string err;
  bool err_is_suffix;  // the check's own lines come first
};

// Rows often come in pairs on both sides of a limit, so a changed range check shows up in one of
// them. For "--audio-ref", -128 is accepted and 128 refused; for "--head-fill", 4095M is accepted
// and 4G refused. When a limit is changed, both rows of its pair need a look. An accepted value
// has to sit in a command line that also names an input, as the run would otherwise end with "No
// raw inputs given" and prove nothing about the value.
TEST(KivwrapCommandLineTest, Table) {
  string work_dir = kiv_test::TempDir();
  // This is a sibling of the work directory and not a child, because the work directory is checked
  // for being empty after each run and anything the test put there would fail that check.
  string capture_dir = work_dir + "_capture";
  // Removing the directory first clears what an earlier run may have left under the same name. The
  // "&&" makes the command fail if either step fails, and the assertion then ends the test before
  // a run depends on the directory.
  ASSERT_EQ(kiv_test::RunCommand("rm -rf '" + capture_dir + "' && mkdir -p '" + capture_dir + "'"), 0);

  // This output serves as the expected text for the rows marked USAGE, so it has to be captured
  // before the table is run. The help rows thereby also prove that "-h" and "--help" print the
  // same bytes as a call without arguments.
  Result usage = run_kivwrap({}, work_dir, capture_dir);
  // Ends the test on failure, since a failed first run would leave no usable text to compare the
  // help rows with.
  ASSERT_EQ(usage.exit_code, 0);
  EXPECT_EQ(usage.err, "");
  // A find result of 0 means that the output begins with this text. What follows is covered by the
  // samples below and by the digest test.
  ASSERT_EQ(usage.out.find(VERSION + "\nCreate MXF files from raw essence files\n\n"
                                     "Usage: kivwrap <<Options>> [<<Input Options>> <Input>]+\n"
                                     "Options (* means option is required):\n"),
            0u)
      << usage.out;
  // Samples from different sections, matched with their exact spaces and line breaks. The numbered
  // entries also fix the column in which the list starts, and the sample that breaks after
  // "720p50," fixes where a long list wraps.
  for (const char *text :
       {"Input Options (must precede the input to which it applies):\n", "\nInputs:\n", "\nNotes:\n",
        "  --track-map <expr>", "--vc3_dnxhr_lb <name>\n", "  --tt <manifest>",
        "                               0: AVC-Intra 100 1080i50\n"
        "                               1: AVC-Intra 100 1080i59.94\n",
        "                              35: AVC-Intra 200 1080p59.94\n", "  --ps-avcihead ",
        "AVC-Intra 100 720p50,\n                              AVC-Intra 50 1080i50, ", "  -a <n:d>",
        "  --center-cut-14-9", "  --display-white-point <value>\n", "  -q <bps>", "  --trk-out-end <offset>  AS-02"})
    EXPECT_NE(usage.out.find(text), string::npos) << text;
  // What the command line refuses is not documented.
  for (const char *text : {"--dv100_1080p", "--regtest", "--pass-dm", "--disable", "--width"})
    EXPECT_EQ(usage.out.find(text), string::npos) << text;

  // The file in.raw is not created, and the work directory is empty, so opening it has to fail.
  const vector<string> PCM = {"--pcm", "in.raw"};
  // Puts the input behind the given options, where both general options and input options are
  // still allowed. The vector is taken by value, so the appended copy is what gets returned. For
  // example, {"-o", "-x"} becomes "-o -x --pcm in.raw", and reaching STOP shows that "-x" was
  // taken as the output name and not as an option.
  auto with_input = [&](vector<string> args) {
    args.insert(args.end(), PCM.begin(), PCM.end());
    return args;
  };

  // clang-format off
  const Case cases[] = {
      // help and version
      {{"-h"}, 0, USAGE, "", false},
      {{"-t", "op1a", "--help"}, 0, USAGE, "", false},
      {{"-o", "x", "-h", "--bogus"}, 0, USAGE, "", false},
      {{"-v"}, 0, VERSION + "\n", "", false},
      {{"--version"}, 0, VERSION + "\n", "", false},
      {{"-v", "-o", "x"}, 1, "", REF + "No raw inputs given\n", false},
      {with_input({"-v", "-o", "x"}), 1, "Info: " + VERSION + "\n", STOP, false},
      {with_input({"--log-level", "2", "-v", "-o", "x"}), 1, "", STOP, false},
      // phases
      {{"-o", "x", "--pcm", "in.raw", "-h"}, 1, "", REF + "Unknown Input Option '-h'\n", false},
      {{"--wave", "a.wav", "-o", "x"}, 1, "", REF + "Unknown Input Option '-o'\n", false},
      {{"-o", "x", "a.wav"}, 1, "", REF + "Unknown Input Option 'a.wav'\n", false},
      {{"-o", "x", "--bogus"}, 1, "", REF + "Unknown Input Option '--bogus'\n", false},
      {{"--dv100_1080p", "a.dv"}, 1, "", REF + "Unknown Input Option '--dv100_1080p'\n", false},
      {{"-o"}, 1, "", REF + "Missing argument for Option '-o'\n", false},
      {{"-o", "x"}, 1, "", REF + "No raw inputs given\n", false},
      {{"-o", "x", "--anc-const", "5"}, 1, "", REF + "No raw inputs given\n", false},
      {with_input({"-o", "-x"}), 1, "", STOP, false},
      {{"-o", "x", "--pcm", "a", "--anc-const", "5"}, 1, "Warning: '--anc-const 5' follows the last input and applies to none\n", STOP_A, false},
      // clip types
      {with_input({"-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "d10", "-t", "op1a", "-o", "x_{type}"}), 1, "", STOP, false},
      {with_input({"-t", "imf", "-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "wave", "-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "as02", "-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "as02", "--mic-type", "none", "--mic-file", "--shim-id", "i", "--shim-annot", "a", "-o", "x"}),
       1, "", STOP, false},
      {{"--mic-type", "sha1"}, 1, "", REF + "Invalid value 'sha1' for Option '--mic-type'\n", false},
      {with_input({"-t", "avid", "-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "d10", "-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "rdd9", "-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "as10", "--shim-name", "high_hd_2014", "-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "as11op1a", "-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "as11d10", "-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "as11rdd9", "-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "as10", "-o", "x"}), 1, "", REF + "Set required 'ShimName' property for as10 output", false},
      {with_input({"-t", "as10", "--dm", "as10", "ShimName", "HIGH_HD_2014", "-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "as10", "--shim-name", "", "-o", "x"}), 1, "",
       REF + "Set required 'ShimName' property for as10 output", false},
      {with_input({"-t", "as02", "-o", "x_{type}"}), 1, "",
       REF + "Clip type 'AS-02' does not support output filename pattern variables\n", false},
      {with_input({"-t", "avid", "-o", "x_{FP_UMID}"}), 1, "",
       REF + "Clip type 'Avid MXF' does not support output filename pattern variables\n", false},
      {{"-t", "OP1A"}, 1, "", REF + "Invalid value 'OP1A' for Option '-t'\n", false},
      {{"-t"}, 1, "", REF + "Missing argument for Option '-t'\n", false},
      // general options
      {{"--log-level", "x"}, 1, "", REF + "Invalid value 'x' for Option '--log-level'\n", false},
      {{"--log-level", "-1"}, 1, "", REF + "Invalid value '-1' for Option '--log-level'\n", false},
      {with_input({"--log-level", "7", "-o", "x"}), 1, "", STOP, false},
      {{"-l"}, 1, "", REF + "Missing argument for Option '-l'\n", false},
      {{"--ess-type-names", "v,a,d"}, 1, "", REF + "Invalid value 'v,a,d' for Option '--ess-type-names'\n", false},
      {with_input({"--ess-type-names", "v,a,d,m", "-o", "x"}), 1, "", STOP, false},
      {{"--prod-info", "a", "b", "1.0.0.0.0", "d"}, 1, "", REF + "Missing arguments for Option '--prod-info'\n", false},
      {{"--prod-info", "a", "b", "1.2", "d", "00112233445566778899aabbccddeeff"}, 1, "",
       REF + "Invalid values 'a' etc. for Option '--prod-info'\n", false},
      {{"--prod-info", "a", "b", "-1.0.0.0.0", "d", "00112233445566778899aabbccddeeff"}, 1, "",
       REF + "Invalid values 'a' etc. for Option '--prod-info'\n", false},
      {{"--prod-info", "a", "b", "1.0.0.0.0", "d", "0011"}, 1, "",
       REF + "Invalid values 'a' etc. for Option '--prod-info'\n", false},
      {with_input({"--prod-info", "a", "b", "1.0.0.0.0", "d", "00112233445566778899aabbccddeeff", "-o", "x"}), 1, "",
       STOP, false},
      {{"--create-date", "2024-01-01"}, 1, "", REF + "Invalid value '2024-01-01' for Option '--create-date'\n",
       false},
      {with_input({"--create-date", "2024-01-01T10:00:00:00", "-o", "x"}), 1, "", STOP, false},
      {{"-f", "25/1 "}, 1, "", REF + "Invalid value '25/1 ' for Option '-f'\n", false},
      {{"-f", "-25"}, 1, "", REF + "Invalid value '-25' for Option '-f'\n", false},
      {{"--dflt-rate", " -1/1"}, 1, "", REF + "Invalid value ' -1/1' for Option '--dflt-rate'\n", false},
      {with_input({"-f", "2997", "--dflt-rate", "50", "-o", "x"}), 1, "", STOP, false},
      {{"-y"}, 1, "", REF + "Missing argument for Option '-y'\n", false},
      {{"--clip"}, 1, "", REF + "Missing argument for Option '--clip'\n", false},
      {{"--dur", "-1"}, 1, "", REF + "Invalid value '-1' for Option '--dur'\n", false},
      {{"--dur", "1x"}, 1, "", REF + "Invalid value '1x' for Option '--dur'\n", false},
      {with_input({"--dur", "0", "-o", "x"}), 1, "", STOP, false},
      {{"--rt", "0"}, 1, "", REF + "Invalid value '0' for Option '--rt'\n", false},
      {{"--rt", "-2"}, 1, "", REF + "Invalid value '-2' for Option '--rt'\n", false},
      {{"--rt", "nan"}, 1, "", REF + "Invalid value 'nan' for Option '--rt'\n", false},
      {with_input({"--rt", "0.5", "-o", "x"}), 1, "", STOP, false},
      {{"--track-map"}, 1, "", REF + "Missing argument for Option '--track-map'\n", false},
      {{"--track-map", "m"}, 1, "", REF + "Invalid value 'm' for Option '--track-map'\n", true},
      {{"--track-map", "Mono"}, 1, "", REF + "Invalid value 'Mono' for Option '--track-map'\n", true},
      {{"--track-map", "s4000000000"}, 1, "", REF + "Invalid value 's4000000000' for Option '--track-map'\n", true},
      {with_input({"--track-map", "0,1;mx", "--dump-track-map", "-o", "x"}), 1, "", STOP, false},
      {with_input({"--dump-track-map-exit", "-o", "x"}), 1, "", STOP, false},
      {{"--regtest-end", "-1"}, 1, "", REF + "Invalid value '-1' for Option '--regtest-end'\n", false},
      {with_input({"--regtest", "--regtest-end", "0", "--regtest-real", "-o", "x"}), 1, "", STOP, false},
      // the header file is read at set-up, not while the command line is checked
      {with_input({"--avcihead", "0,2", "h.bin", "1024", "--avcihead", "all", "g.bin", "0", "--ps-avcihead",
                   "-o", "x"}), 1, "", STOP, false},
      {{"--avcihead", "0", "h.bin"}, 1, "", REF + "Missing argument for Option '--avcihead'\n", false},
      {{"--avcihead", "0,36", "h.bin", "0"}, 1, "",
       REF + "Invalid values '0,36', 'h.bin', '0' for Option '--avcihead'\n", false},
      {{"--avcihead", "0", "h.bin", "12k"}, 1, "",
       REF + "Invalid values '0', 'h.bin', '12k' for Option '--avcihead'\n", false},
      {{"--ps-avcihead", "--avcihead", "x", "h.bin", "0"}, 1, "",
       REF + "Invalid values 'x', 'h.bin', '0' for Option '--avcihead'\n", false},
      // MXF file, AS-10 and Avid options
      {with_input({"-t", "d10", "--clip-wrap", "-o", "x"}), 1, "", "Ignoring unsupported --clip-wrap option\n" + STOP, false},
      {with_input({"-t", "imf", "--clip-wrap", "-o", "x"}), 1, "", STOP, false},
      {{"--head-fill", "4G"}, 1, "", REF + "Invalid value '4G' for Option '--head-fill'\n", false},
      {with_input({"--head-fill", "4095M", "-o", "x"}), 1, "", STOP, false},
      {{"--seq-off", "256"}, 1, "", REF + "Invalid value '256' for Option '--seq-off'\n", false},
      {{"--seq-off", "-1"}, 1, "", REF + "Invalid value '-1' for Option '--seq-off'\n", false},
      {{"--out-end", "-1"}, 1, "", REF + "Invalid value '-1' for Option '--out-end'\n", false},
      {{"--d10-mute", "00000002"}, 1, "", REF + "Invalid value '00000002' for Option '--d10-mute'\n", false},
      {{"--mp-uid", "0011"}, 1, "", REF + "Invalid value '0011' for Option '--mp-uid'\n", false},
      {{"--max-same-warnings", "-1"}, 1, "", REF + "Invalid value '-1' for Option '--max-same-warnings'\n", false},
      {with_input({"--mpeg-checks", "--print-checks", "--loose-checks", "-o", "x"}), 1, "", STOP, false},
      {{"--xml-scheme-id", "as12"}, 1, "", REF + "Invalid value 'as12' for Option '--xml-scheme-id'\n", false},
      {with_input({"--xml-scheme-id", "as11", "-o", "x"}), 1, "", STOP, false},
      // descriptive metadata
      {{"--dm", "as11", "ProgrammeTitle"}, 1, "", REF + "Missing argument(s) for Option '--dm'\n", false},
      {{"--dm-file", "as11"}, 1, "", REF + "Missing argument(s) for Option '--dm-file'\n", false},
      {{"--dm", "as11", "Bogus", "v"}, 1, "Warning: Unknown framework property AS11CoreFramework::Bogus\n",
       REF + "Failed to set 'as11' framework property 'Bogus' to 'v'\n", false},
      {{"--dm", "as10", "Bogus", "v"}, 1, "Warning: Unknown framework property AS10CoreFramework::Bogus\n",
       REF + "Failed to set 'as10' framework property 'Bogus' to 'v'\n", false},
      {with_input({"--dm", "other", "Bogus", "v", "-o", "x"}), 1, "", STOP, false},
      {{"--dm-file", "dpp", "missing.txt"}, 1, "",
       "Failed to open property file: error code 2\nFailed to open framework file 'missing.txt'\n" + REF +
           "Failed to parse 'dpp' framework file 'missing.txt': error code 2 (No such file or directory)\n",
       false},
      {{"--spec-id", "as11-x0"}, 1, "", REF + "Invalid value 'as11-x0' for Option '--spec-id'\n", false},
      {with_input({"-t", "as11op1a", "--spec-id", "as11-x9", "-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "as11op1a", "--seg", "missing.txt", "-o", "x"}), 1, "", STOP, false},
      {with_input({"-t", "avid", "--embed-xml", "doc.xml", "-o", "x"}), 1,
       "Warning: Embedding XML is not supported for clip type Avid MXF\n", STOP, false},
      {with_input({"--embed-xml", "doc.xml", "-o", "x"}), 1, "", "ERROR: XML file 'doc.xml' does not exist\n", false},
      {{"--desc"}, 1, "", REF + "Missing argument for --desc\n", false},
      {{"--tag", "name"}, 1, "", REF + "Missing argument(s) for --tag\n", false},
      {{"--locator", "00:00:00:00", "c"}, 1, "", REF + "Missing argument(s) for --locator\n", false},
      {{"--locator", "00:00:00:00", "c", "pink"}, 1, "", REF + "Failed to read --locator <color> value 'pink'\n", false},
      {{"--umid-type", "new"}, 1, "", REF + "Invalid value 'new' for Option '--umid-type'\n", false},
      {{"--avid-gf-dur", "-1"}, 1, "", REF + "Invalid value '-1' for Option '--avid-gf-dur'\n", false},
      {{"--psp-created", "now2"}, 1, "", REF + "Invalid value 'now2' for Option '--psp-created'\n", false},
      // input options and input type options
      // picture input options
      {{"-o", "x", "-a", "4:3", "--afd", "15", "-c", "10", "--width", "1920", "--height", "1080", "--pcm", "a"}, 1, "Warning: '--width 1920' is not used for input 0 ('a'): only VC-3 inputs take a width, not '--pcm'\n", STOP_A, false},
      {{"-o", "x", "--signal-std", "st274", "--frame-layout", "fullframe", "--field-dom", "2", "--video-line-map", "21,584", "--pcm", "a"}, 1, "", STOP_A, false},
      {{"-o", "x", "--transfer-ch", "hlg", "--coding-eq", "gbr", "--color-prim", "p3", "--color-siting", "unknown", "--pcm", "a"}, 1, "", STOP_A, false},
      {{"-o", "x", "--black-level", "64", "--white-level", "940", "--color-range", "897", "--comp-max-ref", "1023", "--comp-min-ref", "0", "--pcm", "a"}, 1, "", STOP_A, false},
      {{"-o", "x", "--scan-dir", "257", "--display-primaries", "1,2,3,4,5,6", "--display-white-point", "7,8", "--display-max-luma", "0", "--pcm", "a"}, 1, "", STOP_A, false},
      {{"-o", "x", "--display-min-luma", "5", "--active-width", "0", "--active-height", "2", "--active-x-offset", "3", "--active-y-offset", "4", "--pcm", "a"}, 1, "", STOP_A, false},
      {{"-o", "x", "--display-f2-offset", "-1", "--bsar", "--rdd36-opaque", "--center-cut-4-3", "--center-cut-14-9", "--pcm", "a"}, 1, "", STOP_A, false},
      {{"-o", "x", "-a", "4/3", "--pcm", "a"}, 1, "", REF + "Invalid value '4/3' for Option '-a'\n", false},
      {{"-o", "x", "-a", "0:3", "--pcm", "a"}, 1, "", REF + "Invalid value '0:3' for Option '-a'\n", false},
      {{"-o", "x", "-a", "4:-3", "--pcm", "a"}, 1, "", REF + "Invalid value '4:-3' for Option '-a'\n", false},
      {{"-o", "x", "--afd", "0", "--pcm", "a"}, 1, "", REF + "Invalid value '0' for Option '--afd'\n", false},
      {{"-o", "x", "--afd", "256", "--pcm", "a"}, 1, "", REF + "Invalid value '256' for Option '--afd'\n", false},
      {{"-o", "x", "-c", "12", "--pcm", "a"}, 1, "", REF + "Invalid value '12' for Option '-c'\n", false},
      {{"-o", "x", "-c", "8x", "--pcm", "a"}, 1, "", REF + "Invalid value '8x' for Option '-c'\n", false},
      {{"-o", "x", "--width", "0", "--pcm", "a"}, 1, "", REF + "Invalid value '0' for Option '--width'\n", false},
      {{"-o", "x", "--height", "-5", "--pcm", "a"}, 1, "", REF + "Invalid value '-5' for Option '--height'\n", false},
      {{"-o", "x", "--scan-dir", "-1", "--pcm", "a"}, 1, "", REF + "Invalid value '-1' for Option '--scan-dir'\n", false},
      {{"-o", "x", "--black-level", "-1", "--pcm", "a"}, 1, "", REF + "Invalid value '-1' for Option '--black-level'\n", false},
      {{"-o", "x", "--transfer-ch", "bt2100", "--pcm", "a"}, 1, "", REF + "Invalid value 'bt2100' for Option '--transfer-ch'\n", false},
      {{"-o", "x", "--color-siting", "none", "--pcm", "a"}, 1, "", REF + "Invalid value 'none' for Option '--color-siting'\n", false},
      {{"-o", "x", "--display-primaries", "1,2,3", "--pcm", "a"}, 1, "", REF + "Invalid value '1,2,3' for Option '--display-primaries'\n", false},
      {{"-o", "x", "--display-f2-offset", "1.5", "--pcm", "a"}, 1, "", REF + "Invalid value '1.5' for Option '--display-f2-offset'\n", false},
      {{"-o", "x", "--field-dom", "3", "--pcm", "a"}, 1, "", REF + "Invalid value '3' for Option '--field-dom'\n", false},
      {{"-o", "x", "--pcm", "a", "--afd"}, 1, "", REF + "Missing argument for Option '--afd'\n", false},
      // after the last input they are dropped, but their values are still checked
      {{"-o", "x", "--pcm", "a", "-a", "16:9", "--center-cut-4-3"}, 1,
       "Warning: '-a 16:9' follows the last input and applies to none\n"
       "Warning: '--center-cut-4-3' follows the last input and applies to none\n", STOP_A, false},
      {{"-o", "x", "--pcm", "a", "-a", "16/9"}, 1, "", REF + "Invalid value '16/9' for Option '-a'\n", false},
      // sound, data and reading input options
      {{"-o", "x", "-s", "44100", "-q", "24", "--audio-chan", "2", "--locked", "true", "--audio-ref", "-128", "--dial-norm", "127", "--pcm", "a"}, 1, "", STOP_A, false},
      {{"-o", "x", "--ref-image-edit-rate", "25", "--ref-audio-align-level", "128", "--off", "0", "--maxlen", "1", "--track-num", "3", "--pcm", "a"}, 1, "", STOP_A, false},
      {{"-o", "x", "--avci-guess", "i", "--vc2-mode", "0", "--trk-out-start", "0", "--trk-out-end", "5", "--fill-pattern-gaps", "--fixed-size", "--no-chna-chunk", "--pcm", "a"}, 1, "", STOP_A, false},
      {{"-o", "x", "-q", "24", "--pcm", "a", "-q", "16", "--pcm", "b"}, 1, "", STOP_A, false},
      {{"-o", "x", "-s", "0", "--pcm", "a"}, 1, "", REF + "Invalid value '0' for Option '-s'\n", false},
      {{"-o", "x", "-s", "-48000", "--pcm", "a"}, 1, "", REF + "Invalid value '-48000' for Option '-s'\n", false},
      {{"-o", "x", "-s", "48k", "--pcm", "a"}, 1, "", REF + "Invalid value '48k' for Option '-s'\n", false},
      {{"-o", "x", "-q", "20", "--pcm", "a"}, 1, "", REF + "Invalid value '20' for Option '-q'\n", false},
      {{"-o", "x", "--audio-chan", "0", "--pcm", "a"}, 1, "", REF + "Invalid value '0' for Option '--audio-chan'\n", false},
      {{"-o", "x", "--locked", "yes", "--pcm", "a"}, 1, "", REF + "Invalid value 'yes' for Option '--locked'\n", false},
      {{"-o", "x", "--audio-ref", "128", "--pcm", "a"}, 1, "", REF + "Invalid value '128' for Option '--audio-ref'\n", false},
      {{"-o", "x", "--dial-norm", "-129", "--pcm", "a"}, 1, "", REF + "Invalid value '-129' for Option '--dial-norm'\n", false},
      {{"-o", "x", "--ref-image-edit-rate", "x", "--pcm", "a"}, 1, "", REF + "Invalid value 'x' for Option '--ref-image-edit-rate'\n", false},
      {{"-o", "x", "--off", "-1", "--pcm", "a"}, 1, "", REF + "Invalid value '-1' for Option '--off'\n", false},
      {{"-o", "x", "--maxlen", "0", "--pcm", "a"}, 1, "", REF + "Invalid value '0' for Option '--maxlen'\n", false},
      {{"-o", "x", "--track-num", "-1", "--pcm", "a"}, 1, "", REF + "Invalid value '-1' for Option '--track-num'\n", false},
      {{"-o", "x", "--avci-guess", "interlaced", "--pcm", "a"}, 1, "", REF + "Invalid value 'interlaced' for Option '--avci-guess'\n", false},
      {{"-o", "x", "--vc2-mode", "2", "--pcm", "a"}, 1, "", REF + "Invalid value '2' for Option '--vc2-mode'\n", false},
      {{"-o", "x", "--trk-out-start", "-1", "--pcm", "a"}, 1, "", REF + "Invalid value '-1' for Option '--trk-out-start'\n", false},
      {{"-o", "x", "--trk-out-end", "-5", "--pcm", "a"}, 1, "", REF + "Invalid value '-5' for Option '--trk-out-end'\n", false},
      {{"-o", "x", "--pcm", "a", "--maxlen"}, 1, "", REF + "Missing argument for Option '--maxlen'\n", false},
      {{"--pcm"}, 1, "", REF + "Missing argument for input '--pcm'\n", false},
      {{"--jxs_rgba"}, 1, USAGE, "Missing argument for input '--jxs_rgba'\n", false},
      {{"--jxs_cdci"}, 1, USAGE, "Missing argument for input '--jxs_cdci'\n", false},
      {{"--j2c_cdci"}, 1, "", REF + "Missing argument for input '--j2c_cdci'\n", false},
      {{"-o", "x", "--j2c_cdci", "f%06d.j2c", "--jxs_rgba", "g.jxs", "--rdd36_4444_hq", "r"}, 1,
       "Warning: No files found for file pattern\n", open_failed("g.jxs"), false},
      {{"--anc-const", "-1"}, 1, "", REF + "Invalid value '-1' for Option '--anc-const'\n", false},
      {{"--vbi-const", "x"}, 1, "", REF + "Invalid value 'x' for Option '--vbi-const'\n", false},
      {{"--anc-const"}, 1, "", REF + "Missing argument for Option '--anc-const'\n", false},
      {{"--klv", "1234567"}, 1, "", REF + "Invalid value '1234567' for Option '--klv'\n", false},
      {{"-o", "x", "--anc", "a"}, 1, "",
       REF + "Missing or zero '--anc-const' or '--klv' options for input '--anc'\n", false},
      {{"-o", "x", "--anc-const", "0", "--anc", "a"}, 1, "",
       REF + "Missing or zero '--anc-const' or '--klv' options for input '--anc'\n", false},
      {{"-o", "x", "--vbi-const", "0", "--vbi", "a"}, 1, "",
       REF + "Missing or zero '--vbi-const' option for input '--vbi'\n", false},
      {{"-o", "x", "--anc-const", "16", "--anc", "a", "--anc-const", "16", "--anc", "b"}, 1, "",
       REF + "Multiple '--anc' inputs are not permitted\n", false},
      {{"-o", "x", "--klv", "s", "--vbi", "a", "--klv", "s", "--vbi", "b"}, 1, "",
       REF + "Multiple '--vbi' inputs are not permitted\n", false},
      {{"-o", "x", "--anc-const", "16", "--anc", "a", "--klv", "s", "--vbi", "b"}, 1, "", STOP_A, false},
      {{"-o", "x", "--klv", "00000102", "--anc", "a"}, 1, "", STOP_A, false},
      {{"-o", "x", "--dur", "1", "--tt", "m.txt"}, 1, "", 
       "Failed to open property file: error code 2\nERROR: Failed to open timed text manifest\n"
       "ERROR: Failed to parse timed text manifest 'm.txt': error code 2 (No such file or directory)\n",
       false},
  };
  // clang-format on

  vector<Case> all_cases(begin(cases), end(cases));
  // Every option with a value, given as the last argument.
  for (const char *opt : {"-l",
                          "--log-level",
                          "-t",
                          "-o",
                          "--ess-type-names",
                          "--create-date",
                          "-f",
                          "--dflt-rate",
                          "-y",
                          "--clip",
                          "--dur",
                          "--rt",
                          "--part",
                          "--track-map",
                          "--regtest-end",
                          "--head-fill",
                          "--out-start",
                          "--seq-off",
                          "--d10-invalid",
                          "--fp-uid",
                          "--shim-name",
                          "--seg",
                          "--mic-type",
                          "--shim-id",
                          "--shim-annot",
                          "--spec-id",
                          "--embed-xml",
                          "--project",
                          "--aux",
                          "--comment",
                          "--mp-created",
                          "--orig"}) {
    // With nothing behind it, the option must report its missing value. For "-l" this gives REF
    // followed by "Missing argument for Option '-l'". The list holds only options that use this
    // wording; "--desc" and "--tag", for example, word it differently and have their own rows in
    // the table.
    all_cases.push_back({{opt}, 1, "", REF + "Missing argument for Option '" + opt + "'\n", false});
    // Once an input has been given, the same general option must be refused by name. No value
    // follows it here either, so the expected message also shows that the name is rejected before
    // a value is looked for.
    all_cases.push_back({{"-o", "x", "--pcm", "a", opt}, 1, "", REF + "Unknown Input Option '" + opt + "'\n", false});
  }

  // The checks in this loop do not stop the test, so one run reports all the rows that fail.
  for (const Case &c : all_cases) {
    // Used only to name the row in failure messages. The program gets the argument list itself, so
    // the quotes added here never reach it; they make an empty argument visible, as in the row
    // that passes an empty "--shim-name".
    string command;
    for (const string &arg : c.args) command += " '" + arg + "'";
    Result result = run_kivwrap(c.args, work_dir, capture_dir);
    EXPECT_EQ(result.exit_code, c.exit_code) << command;
    // Swaps the marker for the captured usage text. Any other value is compared as it stands, so
    // output that is not expected fails the row.
    EXPECT_EQ(result.out, c.out == USAGE ? usage.out : c.out) << command;
    // Set for the "--track-map" rows with a bad expression, where other lines come before the REF
    // text.
    if (c.err_is_suffix) {
      // The size test has to come first. If the output were shorter than the expected text, the
      // unsigned subtraction would wrap to a huge position and compare would throw out_of_range
      // instead of failing the row.
      EXPECT_TRUE(result.err.size() >= c.err.size() &&
                  result.err.compare(result.err.size() - c.err.size(), string::npos, c.err) == 0)
          << command << "\n"
          << result.err;
      // The lines in front of the suffix are not spelled out, but the output as a whole must begin
      // with an error line. This also fails when the expected text is all there is, because REF
      // begins with the version.
      EXPECT_EQ(result.err.find("ERROR: "), 0u) << command;
    } else {
      // Exact to the last byte. The rows for a missing ShimName expect no newline at the end,
      // while those for an invalid value do.
      EXPECT_EQ(result.err, c.err) << command;
    }
    // Holds for accepted command lines as well as refused ones: even with "-o x", nothing named x
    // may exist when the run ends at its missing input. The loop does not clear the directory, so
    // a file left by one run also fails the rows after it, and the first failure names the run to
    // look at.
    EXPECT_TRUE(list_dir(work_dir).empty()) << command;
  }
}

// The whole usage text below the version line, pinned by its line count and MD5: the usage
// is printed from the option tables, and any change of a byte shows here.
TEST(KivwrapCommandLineTest, UsageTextKnownAnswer) {
  string work_dir = kiv_test::TempDir();
  // One digest is enough for both ways of asking for the usage, as the table test compares the
  // "-h" output with that of a run without arguments.
  Result usage = run_kivwrap({"-h"}, work_dir, kiv_test::MakeCaptureDir());
  // Must hold before the prefix is cut off. Output shorter than the prefix would make substr
  // throw, and a different first line would shift the text that is hashed.
  ASSERT_EQ(usage.out.compare(0, VERSION.size() + 1, VERSION + "\n"), 0);
  // Leaving out the version line keeps the count and the digest unchanged when only that line
  // changes.
  string below = usage.out.substr(VERSION.size() + 1);
  // The count is checked apart from the digest because it helps to read a failure: a wrong count
  // points to added or removed lines, while a right count with a wrong digest points to a change
  // within lines. A deliberate change to the usage text needs a new digest, and a new count if
  // lines were added or removed.
  EXPECT_EQ(count(below.begin(), below.end(), '\n'), 339);
  kiv::Checksum md5(kiv::MD5_CHECKSUM);
  // The hash runs over the raw bytes, spaces and newlines included. The length is narrowed to 32
  // bits, which a text of a few hundred lines fits easily.
  md5.Update((const uint8_t *)below.data(), (uint32_t)below.size());
  // The digest has to be finished before it is read as a string.
  md5.Final();
  EXPECT_EQ(md5.GetDigestString(), "0907f41292095155513b68cb8d5b27f6");
}

TEST(KivwrapCommandLineTest, LogFile) {
  string work_dir = kiv_test::TempDir();
  string capture_dir = work_dir + "_capture";
  // Starts from an empty directory, so that a run.log from an earlier run cannot be mistaken for,
  // or mixed with, the one written now.
  ASSERT_EQ(kiv_test::RunCommand("rm -rf '" + capture_dir + "' && mkdir -p '" + capture_dir + "'"), 0);

  // The run's messages go to the log file only, each with its time.
  string log_path = capture_dir + "/run.log";
  // Uses "-v" so that the log receives both kinds of message: the Info line, which the table test
  // expects on standard output, and the open error, which it expects on standard error.
  Result result = run_kivwrap({"-l", log_path, "-v", "-o", "x", "--pcm", "a"}, work_dir, capture_dir);
  EXPECT_EQ(result.exit_code, 1);
  // Both streams have to be empty, which proves that the messages are moved to the file and not
  // copied to it.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  // Each line is "(YYYY-MM-DD hh:mm:ss) " and the message.
  string log = read_text(log_path);
  // Collects the messages without their times, which differ from run to run, so that the rest can
  // be compared exactly.
  string messages;
  size_t start = 0;
  // An empty log skips the loop and then fails the final comparison, since nothing was collected.
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    // Each line, the last one included, must end in a newline. The assertion also protects the
    // loop: npos + 1 wraps to 0, which would send start back to the beginning and repeat forever.
    ASSERT_NE(end, string::npos) << log;
    // Keeps the newline, so the joined messages match the expected text with its line ends.
    string line = log.substr(start, end + 1 - start);
    // The prefix is 22 characters long: "(" at 0, the 19 characters of date and time at 1 to 19,
    // ")" at 20 and a space at 21. The size is tested first so that the later positions exist. The
    // digits of the time are not compared.
    ASSERT_TRUE(line.size() > 22 && line[0] == '(' && line.compare(20, 2, ") ") == 0) << line;
    messages += line.substr(22);
    start = end + 1;
  }
  // Compares the order as well as the text: the Info line comes first and the open error second,
  // as the run reported them.
  EXPECT_EQ(messages, "Info: " + VERSION + "\n" + STOP_A);

  // The directory "missing" does not exist under the work directory, so the log file cannot be
  // created there.
  result = run_kivwrap({"-l", work_dir + "/missing/run.log", "-o", "x", "--pcm", "a"}, work_dir, capture_dir);
  EXPECT_EQ(result.exit_code, 1);
  // Without a log file the complaint has to reach standard error. Only its beginning is compared,
  // up to the colon, which leaves the reason that follows it open; the full output is shown if the
  // check fails.
  EXPECT_EQ(result.err.find("Failed to open log file '" + work_dir + "/missing/run.log': "), 0u) << result.err;
}

}  // namespace
