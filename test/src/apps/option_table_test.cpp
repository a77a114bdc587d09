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
Seen *g_seen = nullptr;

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

int note(Seen &seen, const OptionCall &call, int num_values) {
  seen.log += call.option;
  for (int i = 0; i < num_values; i++) seen.log += string(" ") + (call.values[i] ? call.values[i] : "(none)");
  return OPTION_TAKEN;
}

using Row = Option<Seen>;
const Row ROWS[] = {
    {nullptr, nullptr, 0, "Head:\n", nullptr},
    {"--flag", "-f", 0, "  -f | --flag\n", [](Seen &seen, const OptionCall &call) { return note(seen, call, 0); }},
    {"--two", nullptr, 2, "  --two <a> <b>\n", [](Seen &seen, const OptionCall &call) { return note(seen, call, 2); },
     own_missing},
    {"--num", nullptr, 1, nullptr,
     [](Seen &seen, const OptionCall &call) {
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
    int index_after;  // where the index stands after the read of argument 1
    const char *log;
  };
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
  g_seen = nullptr;
}

TEST(OptionTable, PrintsTheUsageRowsInOrder) {
  testing::internal::CaptureStdout();
  TABLE.PrintUsage();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Head:\n  -f | --flag\n  --two <a> <b>\n  --opt [<v>]\n  (computed)\n");
}
