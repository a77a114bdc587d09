#include <gtest/gtest.h>

#include <vector>

#include "apps/kivdump/DumpRun.h"
#include "apps/kivdump/ReportNames.h"

using namespace std;

// Tracks as (frames read, frames with a CRC-32, mismatches).
TEST(ArchiveCRC32Check, WorstResultOfTheTracksWins) {
  struct Case {
    vector<CRC32Data> tracks;
    int result;
    int exit_code;
  };
  const Case cases[] = {
      {{{10, 10, 0}, {10, 10, 0}}, CRC32_CHECK_PASSED, 0},
      {{{10, 0, 0}, {10, 0, 0}}, CRC32_CHECK_MISSING, 0},
      {{{10, 10, 0}, {10, 4, 0}}, CRC32_CHECK_MISSING, 0},
      {{{10, 10, 2}, {10, 10, 0}}, CRC32_CHECK_FAILED, 1},
      // A later track without CRC-32 data keeps the earlier failure.
      {{{10, 10, 2}, {10, 0, 0}}, CRC32_CHECK_FAILED, 1},
      {{{10, 0, 0}, {10, 10, 1}}, CRC32_CHECK_FAILED, 1},
      {{}, CRC32_CHECK_MISSING, 0},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
    int exit_code = 0;
    EXPECT_EQ(evaluate_crc32_check(cases[i].tracks, &exit_code), cases[i].result) << i;
    EXPECT_EQ(exit_code, cases[i].exit_code) << i;
  }
}
