/*
 * Checks the stream layer below the chunk classes: typed reads and writes, chunk ids, copying a
 * chunk into a stream, a chunk that is a range of a file, and the file stream itself. Most tests
 * run on MemoryWaveIO, where the exact bytes can be compared; those for WaveFileIO use real files
 * in the test's own directory. Failures are compared by their text, which failure_of() returns.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <memory>

#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"
#include "src/wave/WaveChunk.h"
#include "src/wave/WaveChunkIDs.h"
#include "src/wave/WaveFileIO.h"
#include "test/support/wave/wave_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::id_of;
using kiv_test::MemoryChunk;
using kiv_test::MemoryWaveIO;

namespace {

TEST(WaveIOTest, LittleEndianIntegersAndTexts) {
  MemoryWaveIO io;
  io.WriteUInt32(0x1020304);
  io.WriteInt16(-2);
  io.WriteUInt64(0x0102030405060708ULL);
  // A text shorter than its field is filled up with zeros; the longer one below is cut to 8
  // characters and gets no terminator.
  io.WriteString("abc", 3, 8);
  io.WriteString("0123456789", 10, 8);
  io.WriteId("fmt ");
  EXPECT_EQ(io.data,
            (Bytes{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 8,   7,   6,   5,   4,   3,   2,   1,   'a', 'b', 'c',
                   0,    0,    0,    0,    0,    '0',  '1', '2', '3', '4', '5', '6', '7', 'f', 'm', 't', ' '}));

  MemoryWaveIO in(Bytes{0x34, 0x12, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFF});
  EXPECT_EQ(in.ReadUInt16(), 0x1234);
  EXPECT_EQ(in.ReadInt16(), -2);
  EXPECT_EQ(in.ReadUInt32(), 0x1020304u);
  EXPECT_EQ(in.ReadInt8(), -1);
}

TEST(WaveIOTest, ZerosGoOutInPieces) {
  MemoryWaveIO io;
  // Filled with another value first, so that a byte the call fails to write shows up.
  io.data.assign(600, 0xAA);
  io.WriteZeros(600);
  EXPECT_EQ(io.data, Bytes(600, 0));
}

TEST(WaveIOTest, ShortReadsFail) {
  MemoryWaveIO io(Bytes{1, 2});
  mxfRIFFChunkIDType id;
  {
    kiv_test::LogCapture log;
    // A missing id is reported by the return value alone, without a log message, unlike the short
    // integer and text reads below, which fail.
    EXPECT_FALSE(io.ReadId(&id));
    EXPECT_TRUE(log.messages.empty());
  }
  // The failed read has used up both bytes, so the stream is set back before the next try.
  io.pos = 0;
  EXPECT_EQ(failure_of([&] { io.ReadUInt32(); }), "'Read(buffer, 4) == 4' check failed");
  io.pos = 0;
  char text[4];
  EXPECT_EQ(failure_of([&] { io.ReadString(text, 4); }), "Failed to read wave string with fixed size 4\n");
}

TEST(WaveIOTest, ChunkIdsCompareAndPrint) {
  // Ids compare by character code, so capitals come before small letters: "JUNK" sorts ahead of
  // "axml".
  std::vector<const char *> ordered = {"JUNK", "axml", "bext", "chna", "data", "ds64", "fact", "fmt "};
  for (size_t i = 0; i + 1 < ordered.size(); i++) {
    EXPECT_TRUE(id_of(ordered[i]) < id_of(ordered[i + 1])) << ordered[i];
    EXPECT_FALSE(id_of(ordered[i + 1]) < id_of(ordered[i])) << ordered[i];
  }
  EXPECT_TRUE(WAVE_CHUNK_ID_fmt == "fmt ");
  EXPECT_TRUE(WAVE_CHUNK_ID_fmt != "fmt_");
  EXPECT_TRUE(WAVE_CHUNK_ID_data == id_of("data"));
  EXPECT_EQ(get_wave_chunk_id_str(WAVE_CHUNK_ID_fmt), "fmt ");
  // The printed id ends at the zero byte, so the d after it is dropped.
  mxfRIFFChunkIDType short_id = {{'a', 'b', 0, 'd'}};
  EXPECT_EQ(get_wave_chunk_id_str(short_id), "ab");

  // Usable as a map key in character order.
  std::map<mxfRIFFChunkIDType, int> by_id = {{id_of("fmt "), 1}, {id_of("JUNK"), 2}, {id_of("bext"), 3}};
  // "JUNK" sorts first and holds 2, "fmt " sorts last and holds 1.
  EXPECT_EQ(by_id.begin()->second, 2);
  EXPECT_EQ(by_id.rbegin()->second, 1);

  EXPECT_EQ(get_builtin_wave_chunk_list_string(), "<JUNK>, <ds64>, <fmt >, <fact>, <bext>, <data>, <chna>");
  EXPECT_TRUE(is_builtin_wave_chunk(WAVE_CHUNK_ID_chna));
  EXPECT_FALSE(is_builtin_wave_chunk(WAVE_CHUNK_ID_axml));
}

TEST(WaveIOTest, WriteChunkPadsOddSizes) {
  MemoryWaveIO io;
  MemoryChunk odd("LIST", Bytes{1, 2, 3, 4, 5});
  io.WriteChunk(&odd);
  // The size field says 5, without the pad byte that ends the 14 bytes.
  EXPECT_EQ(io.data, (Bytes{'L', 'I', 'S', 'T', 5, 0, 0, 0, 1, 2, 3, 4, 5, 0}));

  MemoryWaveIO even_io;
  MemoryChunk even("LIST", Bytes{1, 2, 3, 4});
  even_io.WriteChunk(&even);
  EXPECT_EQ(even_io.data.size(), 12u);

  // A chunk read once already has nothing left to give.
  EXPECT_EQ(failure_of([&] { even_io.WriteChunk(&even); }), "Failed to copy wave chunk <LIST>: 0 of 4 bytes");
}

TEST(WaveIOTest, FileChunkReadsItsRangeOnce) {
  Bytes file(40);
  for (size_t i = 0; i < file.size(); i++) file[i] = (uint8_t)i;
  MemoryWaveIO stream(file);
  // Covers bytes 20 to 29 of the stream. The false leaves ownership with the test, as the stream
  // is a local object.
  WaveFileChunk chunk(id_of("abcd"), &stream, false, 20, 10);
  uint8_t buffer[4];
  std::vector<uint32_t> counts;
  Bytes got;
  for (int i = 0; i < 4; i++) {
    uint32_t n = chunk.Read(buffer, 4);
    counts.push_back(n);
    got.insert(got.end(), buffer, buffer + n);
  }
  // The third read stops at the chunk's end, although the stream has 10 more bytes.
  EXPECT_EQ(counts, (std::vector<uint32_t>{4, 4, 2, 0}));
  EXPECT_EQ(got, Bytes(file.begin() + 20, file.begin() + 30));
  // The position counts from the chunk's start, so it is 10 and not 30.
  EXPECT_EQ(chunk.Tell(), 10);
  EXPECT_EQ(chunk.Size(), 10);
  EXPECT_EQ(failure_of([&] { chunk.Seek(0, SEEK_SET); }), "'false' assertion failed");

  // An owned stream goes with the chunk.
  WaveFileChunk *owner = new WaveFileChunk(id_of("abcd"), new MemoryWaveIO(file), true, 0, 4);
  delete owner;
}

TEST(WaveIOTest, FileStreamOpenAndReadOnly) {
  // TempPath() makes the test's directory but not "none" inside it, so opening fails for writing
  // as well as for reading.
  std::string missing = kiv_test::TempPath("none/missing.wav");
  EXPECT_EQ(failure_of([&] { WaveFileIO::OpenRead(missing); }),
            "Failed to open wave file '" + missing + "' for reading: error code 2 (No such file or directory)");
  EXPECT_EQ(failure_of([&] { WaveFileIO::OpenNew(missing); }),
            "Failed to open wave file '" + missing + "' for writing: error code 2 (No such file or directory)");

  std::string path = kiv_test::TempPath("bytes.bin");
  {
    // The inner scope closes the file, so that its bytes are on disk before it is opened for
    // reading.
    std::unique_ptr<WaveFileIO> out(WaveFileIO::OpenNew(path));
    out->WriteUInt16(0x4142);
    out->PutChar('C');
  }
  std::unique_ptr<WaveFileIO> in(WaveFileIO::OpenRead(path));
  // 0x4142 was written low byte first, so 0x42 comes back before 0x41.
  EXPECT_EQ(in->GetChar(), 0x42);
  EXPECT_EQ(in->GetChar(), 0x41);
  EXPECT_EQ(in->GetChar(), 'C');
  EXPECT_EQ(in->GetChar(), EOF);
  EXPECT_EQ(failure_of([&] { in->PutChar(0); }), "'!mReadOnly' assertion failed");
}

// Asks the file system, so bytes still waiting in a stream buffer are not counted; -1 when there
// is no such file.
int64_t file_size(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (int64_t)st.st_size : -1;
}

// Edit units of 8 channels of 24 bits (46,080 bytes each) gather in the written file's stream
// buffer rather than going out in pieces of a disk block, and all of them are there once flushed
// or closed.
TEST(WaveIOTest, WrittenFileGathersEditUnits) {
  std::string path = kiv_test::TempPath("units.wav");
  std::vector<uint8_t> unit(46080);
  for (size_t i = 0; i < unit.size(); i++) unit[i] = (uint8_t)(i * 7);
  {
    std::unique_ptr<WaveFileIO> out(WaveFileIO::OpenNew(path));
    for (int i = 0; i < 5; i++) ASSERT_EQ(out->Write(unit.data(), (uint32_t)unit.size()), unit.size());
    // Still 0 after 5 * 46,080 = 230,400 bytes, so the stream buffer has to hold at least that
    // many.
    EXPECT_EQ(file_size(path), 0);
    EXPECT_TRUE(out->Flush());
    EXPECT_EQ(file_size(path), 5 * 46080);
    // Left unflushed on purpose: the end of the scope closes the file and has to write these last
    // 100 bytes.
    ASSERT_EQ(out->Write(unit.data(), 100), 100u);
  }
  EXPECT_EQ(file_size(path), 5 * 46080 + 100);
}

}  // namespace
