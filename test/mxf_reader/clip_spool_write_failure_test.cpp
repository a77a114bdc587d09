// A spool that cannot be written: the failure is the spool's, with its system error, whether
// the chunk is written in the reading thread or in the spool's own. It runs in an executable of
// its own, as it bounds the size of every file that the process writes.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "objects/File.h"
#include "src/common/KIVException.h"
#include "src/mxf_reader/ClipSpool.h"
#include "test/support/mxf_reader/clip_spool_test_support.h"

using namespace kiv;

TEST(ClipSpoolWriteFailure, AFileSizeLimitIsTheSpoolsFailure) {
  const uint64_t MIB = 1 << 20;
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit previous;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit limit = previous;
  limit.rlim_cur = 3 * MIB;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

  // one chunk past the limit, in the reading thread and in the writer's; then a small chunk
  // appended after a first one that filled the limit
  const std::vector<uint64_t> cases[] = {{3 * MIB + 1}, {16 * MIB}, {3 * MIB, 10}};
  for (const std::vector<uint64_t> &chunks : cases) {
    SCOPED_TRACE(chunks.size() == 1 ? chunks[0] : chunks[1]);
    std::vector<uint8_t> bytes = kiv_test::NumberedBytes(20 * MIB);
    std::unique_ptr<klvobj::File> stream = kiv_test::ForwardOnlyStream(bytes);
    ClipSpool spool;
    std::string message;
    int errnum = 0;
    try {
      for (uint64_t chunk : chunks) spool.Append(stream.get(), chunk);
    } catch (const KIVIOException &exception) {
      message = exception.what();
      errnum = exception.GetErrno();
    }
    EXPECT_EQ(errnum, EFBIG);
    EXPECT_EQ(message, "Failed to write the spool file for the clip read from a pipe: File too large");
  }
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
}
