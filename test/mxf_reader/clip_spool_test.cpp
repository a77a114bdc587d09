// The spool that keeps a clip read from a pipe: chunks appended in turn read back as the stream's
// bytes at every offset, whether a chunk is copied in one thread or with the spool's writes in
// another, and a stream that ends inside a chunk keeps what came before the cut.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "objects/File.h"
#include "src/common/KIVException.h"
#include "src/mxf_reader/ClipSpool.h"
#include "test/support/mxf_reader/clip_spool_test_support.h"

using namespace kiv;

namespace {

const uint64_t MIB = 1 << 20;

// The spool's size bytes at offset, equal to the stream's.
void ExpectSpooled(ClipSpool *spool, const std::vector<uint8_t> &bytes, uint64_t offset, uint32_t size) {
  std::vector<uint8_t> read(size);
  spool->Read((int64_t)offset, read.data(), size);
  EXPECT_EQ(memcmp(read.data(), bytes.data() + offset, size), 0) << "offset " << offset << ", size " << size;
}

}  // namespace

TEST(ClipSpool, ChunksReadBackAsTheStreamHeldThem) {
  // a small chunk, one of many blocks ending in a short one, one of exactly four blocks
  const uint64_t chunks[] = {1000, 9 * MIB + 123, 4 * MIB, 1};
  uint64_t total = 0;
  for (uint64_t chunk : chunks) total += chunk;
  std::vector<uint8_t> bytes = kiv_test::NumberedBytes(total + 77);
  std::unique_ptr<klvobj::File> stream = kiv_test::ForwardOnlyStream(bytes);

  ClipSpool spool;
  EXPECT_FALSE(spool.IsOpen());
  for (uint64_t chunk : chunks) spool.Append(stream.get(), chunk);
  EXPECT_TRUE(spool.IsOpen());
  EXPECT_EQ((uint64_t)stream->tell(), total);

  // across chunk and block boundaries, the first and last bytes, and a read of the whole
  struct Read {
    uint64_t offset;
    uint32_t size;
  };
  const Read reads[] = {
      {0, 1000},
      {990, 20},
      {1000 + MIB - 5, 10},
      {1000 + 9 * MIB, 200},
      {1000 + 9 * MIB + 123 - 1, 2},
      {1000 + 13 * MIB + 123 - 3, 4},
      {total - 1, 1},
      {0, (uint32_t)total},
  };
  for (const Read &read : reads) ExpectSpooled(&spool, bytes, read.offset, read.size);

  // bytes past those spooled are a short read, not the spool's failure
  std::vector<uint8_t> past(2);
  try {
    spool.Read((int64_t)total - 1, past.data(), 2);
    ADD_FAILURE() << "read past the spool's end";
  } catch (const KIVIOException &) {
    ADD_FAILURE() << "a short read taken for the spool's failure";
  } catch (const KIVException &) {
  }
  EXPECT_THROW(spool.Read(-1, past.data(), 1), KIVException);
}

TEST(ClipSpool, StreamCutInsideAChunkKeepsTheBlocksBeforeTheCut) {
  for (uint64_t chunk : {2 * MIB, 8 * MIB}) {
    SCOPED_TRACE(chunk);
    std::vector<uint8_t> bytes = kiv_test::NumberedBytes(1000 + chunk - MIB / 2);
    std::unique_ptr<klvobj::File> stream = kiv_test::ForwardOnlyStream(bytes);
    ClipSpool spool;
    spool.Append(stream.get(), 1000);
    try {
      spool.Append(stream.get(), chunk);
      ADD_FAILURE() << "a stream cut short read whole";
    } catch (const KIVIOException &) {
      ADD_FAILURE() << "a short read taken for the spool's failure";
    } catch (const KIVException &) {
    }
    // every whole block before the cut
    uint64_t kept = 1000 + chunk - MIB;
    ExpectSpooled(&spool, bytes, 0, (uint32_t)kept);
    std::vector<uint8_t> past(1);
    EXPECT_THROW(spool.Read((int64_t)kept, past.data(), 1), KIVException);
  }
}
