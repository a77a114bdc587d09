/*
 * Feeds argument lists to option tables and checks the result, the index and the text that come
 * out. Row handlers log into the Seen they are given, while the test error forms log through
 * g_seen, so both must refer to the same object before a read. A second table uses the shared
 * error forms with a program's own wording, and its output is captured from the standard streams.
 */
#include "src/apps/OptionTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kiv;
using namespace std;

namespace {

// What the handlers and error forms saw.
struct Seen {
  string log;
};
// The error forms receive only the call and no Seen, so they reach the log through this pointer,
// which must be set before a read that can fail.
Seen *g_seen = nullptr;

// The results 11, 12 and 13 differ from each other, so a case's result tells which error form ran.
int test_missing(const OptionCall &call) {
  g_seen->log += string("missing ") + call.option;
  return 11;
}

int test_invalid(const OptionCall &call, const char *value) {
  g_seen->log += string("invalid ") + value + " " + call.option;
  return 12;
}

int own_missing(const OptionCall &call) {
  g_seen->log += string("own missing ") + call.option;
  return 13;
}

const OptionErrors TEST_ERRORS = {test_missing, test_invalid};

// Logs the option as it was typed, then num_values values. A null entry, which an optional value
// leaves when none was taken, is logged as (none).
int note(Seen &seen, const OptionCall &call, int num_values) {
  seen.log += call.option;
  for (int i = 0; i < num_values; i++) seen.log += string(" ") + (call.values[i] ? call.values[i] : "(none)");
  return OPTION_TAKEN;
}

using Row = Option<Seen>;
// A row without names only adds text to the usage, and a row without text is read but not shown.
// The own_missing entry replaces the table's missing form for --two alone.
const Row ROWS[] = {
    {nullptr, nullptr, 0, "Head:\n", nullptr},
    {"--flag", "-f", 0, "  -f | --flag\n", [](Seen &seen, const OptionCall &call) { return note(seen, call, 0); }},
    {"--two", nullptr, 2, "  --two <a> <b>\n", [](Seen &seen, const OptionCall &call) { return note(seen, call, 2); },
     own_missing},
    {"--num", nullptr, 1, nullptr,
     [](Seen &seen, const OptionCall &call) {
       // Logged before the check, so that "num invalid 2 --num" proves the handler ran ahead of
       // the error form.
       seen.log += "num ";
       return call.Check(string(call.value()) == "1");
     }},
    {"--opt", nullptr, OPTIONAL_VALUE, "  --opt [<v>]\n",
     [](Seen &seen, const OptionCall &call) { return note(seen, call, 1); }, nullptr,
     [] { return string("  (computed)\n"); }},
    {"--stop", nullptr, 0, nullptr, [](Seen &, const OptionCall &) { return 0; }},
};
const OptionTable<Seen> TABLE(ROWS, TEST_ERRORS);

}  // namespace

TEST(OptionTable, ReadsEachArgumentByItsRow) {
  struct Case {
    vector<const char *> args;  // after the program name
    int result;
    // The index ends on the last argument used: --two -a b moves it from 1 to 3, and a failed
    // --two a leaves it at 1.
    int index_after;  // where the index stands after the read of argument 1
    const char *log;
  };
  // A required value may start with a dash, as in --two -a b, but an optional one may not, so
  // --opt -v leaves -v unread. Names match whole and by case, hence --flagx and -F are not taken.
  const Case cases[] = {
      {{"-f", "x"}, OPTION_TAKEN, 1, "-f"},
      {{"--flag"}, OPTION_TAKEN, 1, "--flag"},
      {{"--two", "-a", "b"}, OPTION_TAKEN, 3, "--two -a b"},
      {{"--two", "a"}, 13, 1, "own missing --two"},
      {{"--num"}, 11, 1, "missing --num"},
      {{"--num", "2"}, 12, 2, "num invalid 2 --num"},
      {{"--num", "1"}, OPTION_TAKEN, 2, "num "},
      {{"--opt", "v"}, OPTION_TAKEN, 2, "--opt v"},
      {{"--opt", "-v"}, OPTION_TAKEN, 1, "--opt (none)"},
      {{"--opt"}, OPTION_TAKEN, 1, "--opt (none)"},
      {{"--stop"}, 0, 1, ""},
      {{"--flagx"}, OPTION_NOT_TAKEN, 1, ""},
      {{"Head:\n"}, OPTION_NOT_TAKEN, 1, ""},
      {{"-F"}, OPTION_NOT_TAKEN, 1, ""},
  };
  for (const Case &c : cases) {
    vector<const char *> argv = {"prog"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Seen seen;
    g_seen = &seen;
    int index = 1;
    EXPECT_EQ(TABLE.Read(seen, (int)argv.size(), argv.data(), &index), c.result) << c.args[0];
    EXPECT_EQ(index, c.index_after) << c.args[0];
    EXPECT_EQ(seen.log, c.log) << c.args[0];
  }
  // Each Seen lived only for its loop pass, so the pointer must not outlast the loop.
  g_seen = nullptr;
}

TEST(OptionTable, PrintsTheUsageRowsInOrder) {
  testing::internal::CaptureStdout();
  TABLE.PrintUsage();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Head:\n  -f | --flag\n  --two <a> <b>\n  --opt [<v>]\n  (computed)\n");
}

namespace {

void worded_usage(const char *cmd) { printf("usage of %s\n", cmd); }

const OptionWording WORDING = {"prog", worded_usage, "Option"};
const OptionErrors WORDED_ERRORS = {missing_option_value, invalid_option_value, &WORDING};

// These rows cover the help handler, an error form set on the row, the table's invalid form
// reached through Invalid(), and a handler that calls an error form directly.
const Option<Seen> WORDED_ROWS[] = {
    {"--help", "-h", 0, nullptr, show_usage<Seen>},
    {"--files", nullptr, 1, nullptr, [](Seen &, const OptionCall &call) { return call.Invalid(); },
     missing_option_value_after_usage},
    {"--chunks", nullptr, 1, nullptr,
     [](Seen &, const OptionCall &call) { return invalid_option_value_after_usage(call, call.value()); }},
};
const OptionTable<Seen> WORDED_TABLE(WORDED_ROWS, WORDED_ERRORS);

// What reading the arguments printed to standard output and standard error, and gave.
struct Printed {
  int result;
  string out;
  string err;
};

// The path dir/prog differs from the wording's prog, so the output shows which text takes its name
// from argument 0 and which from the wording.
Printed read_worded(vector<const char *> args) {
  args.insert(args.begin(), "dir/prog");
  Seen seen;
  int index = 1;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int result = WORDED_TABLE.Read(seen, (int)args.size(), args.data(), &index);
  string out = testing::internal::GetCapturedStdout();
  return {result, out, testing::internal::GetCapturedStderr()};
}

}  // namespace

// The shared error forms and the help row take the program's wording: its usage text, its noun
// for an option, and its name in the short reference.
TEST(OptionTable, WordsTheErrorsAndTheHelpRowAsTheProgramDoes) {
  Printed help = read_worded({"-h"});
  EXPECT_EQ(help.result, 0);
  EXPECT_EQ(help.out, "usage of dir/prog\n");
  EXPECT_EQ(help.err, "");

  Printed missing = read_worded({"--files"});
  EXPECT_EQ(missing.result, 1);
  EXPECT_EQ(missing.out, "usage of dir/prog\n");
  EXPECT_EQ(missing.err, "Missing argument for Option '--files'\n");

  Printed invalid = read_worded({"--files", "x"});
  EXPECT_EQ(invalid.result, 1);
  EXPECT_EQ(invalid.out, "");
  // A search rather than a comparison, so text around this part is left open.
  EXPECT_NE(invalid.err.find("\nRun 'prog -h' to show detailed commandline usage.\n\n"
                             "Invalid value 'x' for Option '--files'\n"),
            string::npos)
      << invalid.err;

  Printed after_usage = read_worded({"--chunks", "y"});
  EXPECT_EQ(after_usage.result, 1);
  EXPECT_EQ(after_usage.out, "usage of dir/prog\n");
  EXPECT_EQ(after_usage.err, "Invalid value 'y' for Option '--chunks'\n");
}
