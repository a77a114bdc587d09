#include <gtest/gtest.h>

#include <vector>

#include "apps/kivdump/RunChecks.h"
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

// A read delivered what it owes only when no read error ended it, every enabled track had its
// essence and the whole edit units reach the claim; a read with no claim owes no count.
TEST(RunChecks, ReadDeliveredWhatItOwes) {
  struct Case {
    int64_t claimed;
    int64_t whole_read;
    bool track_missing;
    bool read_error;
    bool delivered;
  };
  const Case cases[] = {
      {5, 5, false, false, true},  {5, 4, false, false, false}, {-1, 0, false, false, true},
      {-1, 3, true, false, false}, {5, 5, false, true, false},  {5, 6, false, false, true},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
    ReadDelivery delivery;
    delivery.claimed = cases[i].claimed;
    delivery.whole_read = cases[i].whole_read;
    if (cases[i].track_missing) delivery.tracks_missing_essence.insert(1);
    delivery.read_error = cases[i].read_error;
    EXPECT_EQ(delivered_all(delivery), cases[i].delivered) << i;
  }
}
