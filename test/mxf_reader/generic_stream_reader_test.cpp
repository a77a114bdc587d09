/*
 * Writes small MXF files with hand-made generic stream partitions and checks what comes back when
 * their streams are read. WriteStreamFile lays out the triplets, OpenStreamFile reopens the result
 * with its partition list loaded, and ExpectAllWays compares four read paths with one expected
 * string. Size gives what a triplet adds to a stream's body offset, so tests derive a later
 * partition's offset from it, or shift that offset to provoke warnings. Further tests run the KLV
 * walk from another reader's position and check wave chunks and text objects, partly without a
 * file. The files share one temporary directory, so each test uses its own stream file names.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/Partition.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVIO.h"
#include "src/mxf_reader/GenericStreamReader.h"
#include "src/mxf_reader/GenericStreamWalk.h"
#include "src/mxf_reader/MXFTextObject.h"
#include "src/mxf_reader/MXFWaveChunk.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::ReaderLogCapture;

namespace {

// One KLV triplet of a hand-made generic stream partition.
struct Triplet {
  mxfKey key;
  std::vector<uint8_t> value;
};

// The body offset goes into the partition pack as given and is not computed from the triplets, so
// a test can make it disagree with the data written before it.
struct StreamPartition {
  uint32_t body_sid;
  uint64_t body_offset;
  std::vector<Triplet> triplets;
};

// Octet 7 carries the registry version. Changing it alone gives a key that differs from the stream
// element key in nothing else, which ExpectedKeysIgnoreTheRegistryVersion relies on.
mxfKey StreamKey(uint8_t version = 0x0c) {
  mxfKey key = g_RP2057_BE_esselement_key;
  key.octet7 = version;
  return key;
}

// The value holds the characters without a terminating null, so an empty text gives a triplet with
// a zero-length value.
Triplet Data(const std::string &text, uint8_t version = 0x0c) {
  return {StreamKey(version), std::vector<uint8_t>(text.begin(), text.end())};
}
Triplet Fill(size_t size) { return {g_KLVFill_key, std::vector<uint8_t>(size, 0)}; }
Triplet Other(size_t size) {
  mxfKey key = g_RP2057_BE_esselement_key;
  key.octet13 = 0x7f;  // not a generic stream data element
  return {key, std::vector<uint8_t>(size, 0xaa)};
}

// The triplet size as written: 16-byte key, 4-byte length (the file's minimum), value.
uint64_t Size(const Triplet &triplet) { return 16 + 4 + triplet.value.size(); }

// A header partition without metadata, the stream partitions, a footer and a random index pack.
std::string WriteStreamFile(const std::string &name, const std::vector<StreamPartition> &partitions) {
  std::string path = kiv_test::TempDir() + "/" + name;
  std::unique_ptr<klvobj::File> file(klvobj::File::openNew(path));
  // The 4-byte minimum has to agree with the length size passed to writeFixedKL below and with the
  // 4 in Size, or the body offsets the tests calculate would not fit the file.
  file->setMinLLen(4);
  klvobj::Partition *header = file->createPartition();
  header->setKey(&g_ClosedComplete_Header_pp_key);
  header->setVersion(1, 3);
  header->setKagSize(1);
  header->setOperationalPattern(&g_MultiTrack_Stream_Internal_op_1a_label);
  header->write(file.get());
  for (const StreamPartition &layout : partitions) {
    klvobj::Partition *partition = file->createPartition();
    partition->setKey(&g_GenericStream_pp_key);
    partition->setBodySID(layout.body_sid);
    partition->setBodyOffset(layout.body_offset);
    partition->setIndexSID(0);
    partition->write(file.get());
    for (const Triplet &triplet : layout.triplets) {
      file->writeFixedKL(&triplet.key, 4, triplet.value.size());
      // An empty vector may return a null data pointer, so a zero-length element is written as key
      // and length only.
      if (!triplet.value.empty()) file->write(triplet.value.data(), (uint32_t)triplet.value.size());
    }
  }
  klvobj::Partition *footer = file->createPartition();
  footer->setKey(&g_ClosedComplete_Footer_pp_key);
  footer->setBodySID(0);
  footer->setBodyOffset(0);
  footer->write(file.get());
  file->writeRIP();
  file->updatePartitions();
  return path;
}

std::unique_ptr<klvobj::File> OpenStreamFile(const std::string &path) {
  std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
  // ASSERT_TRUE needs a function returning void, so a failure is only recorded here and the test
  // carries on with the file.
  EXPECT_TRUE(file->readPartitions());
  return file;
}

// A byte stream that collects what is written to it.
class MemoryIO : public KIVIO {
 public:
  using KIVIO::Write;
  // Reporting the full size tells the caller that nothing was left unwritten.
  uint32_t Write(const uint8_t *data, uint32_t size) override {
    bytes.insert(bytes.end(), data, data + size);
    return size;
  }
  std::string bytes;
};

// The stream read in each of the four ways.
struct Reads {
  std::string ranges, stdio, kivio, memory;
};

// Every way gets a reader of its own, so none starts from a position an earlier one left behind.
// They share the file, one after the other.
Reads ReadAllWays(klvobj::File *file, uint32_t stream_id, const std::vector<mxfUL> &keys) {
  Reads reads;
  {
    GenericStreamReader reader(file, stream_id, keys);
    // The spare bytes leave room for the last requests, which ask for 3 bytes even at the end: an
    // 18-byte stream is asked for bytes 18 to 20 of a 28-byte buffer. They also keep the buffer
    // non-empty for an empty stream.
    std::vector<uint8_t> buffer((size_t)reader.Size() + 10);
    // odd block sizes cross the range boundaries
    uint32_t num_read;
    size_t total = 0;
    while ((num_read = reader.Read(buffer.data() + total, 3)) > 0) total += num_read;
    reads.ranges.assign((const char *)buffer.data(), total);
  }
  {
    GenericStreamReader reader(file, stream_id, keys);
    std::string path = kiv_test::TempDir() + "/out.bin";
    FILE *out = fopen(path.c_str(), "wb");
    reader.Read(out);
    // Closing flushes the buffered output, so it must come before the file is read back. The next
    // call reuses the same path, and "wb" truncates what this one left.
    fclose(out);
    std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
    reads.stdio.assign(bytes.begin(), bytes.end());
  }
  {
    GenericStreamReader reader(file, stream_id, keys);
    MemoryIO io;
    reader.Read(&io);
    reads.kivio = io.bytes;
  }
  {
    GenericStreamReader reader(file, stream_id, keys);
    uint8_t *data = nullptr;
    // A nonzero start value shows that the reader itself sets the size to 0 for an empty stream;
    // the check below demands a null pointer exactly when the size is 0.
    size_t size = 99;
    reader.Read(&data, &size);
    if (data) reads.memory.assign((const char *)data, size);
    EXPECT_EQ(data == nullptr, size == 0);
    // The memory passes to the caller as an array. Deleting null is harmless, so the empty stream
    // needs no special case.
    delete[] data;
  }
  return reads;
}

void ExpectAllWays(klvobj::File *file, uint32_t stream_id, const std::vector<mxfUL> &keys,
                   const std::string &expected) {
  Reads reads = ReadAllWays(file, stream_id, keys);
  EXPECT_EQ(reads.ranges, expected);
  EXPECT_EQ(reads.stdio, expected);
  EXPECT_EQ(reads.kivio, expected);
  EXPECT_EQ(reads.memory, expected);
}

}  // namespace

// Fill is not counted in the body offset, other triplets after stream data are, and an empty
// element counts without adding a range. A second stream between them is not read.
TEST(GenericStreamReader, StreamOverPartitionsReadsAsOne) {
  Triplet a = Data("first-"), empty = Data(""), b = Data("second-"), other = Other(5);
  // 26 + 20 + 27 + 25 = 98, the body offset at which the stream goes on in its second partition.
  // The 29 bytes of the fill triplet are left out.
  uint64_t first_size = Size(a) + Size(empty) + Size(b) + Size(other);
  std::string path = WriteStreamFile(
      "two.mxf",
      {{7, 0, {a, Fill(9), empty, b, other}}, {8, 0, {Data("not this stream")}}, {7, first_size, {Data("third")}}});
  auto file = OpenStreamFile(path);
  ReaderLogCapture log;
  ExpectAllWays(file.get(), 7, {}, "first-second-third");
  EXPECT_EQ(log.text(), "");

  GenericStreamReader reader(file.get(), 7, {});
  // The ranges are "first-", "second-" and "third", 6 + 7 + 5 = 18 bytes.
  ASSERT_EQ(reader.GetFileOffsetRanges().size(), 3u);
  EXPECT_EQ(reader.Size(), 18);
  for (const auto &range : reader.GetFileOffsetRanges()) EXPECT_GT(range.second, 0);
}

TEST(GenericStreamReader, MismatchedBodyOffsetsSkipThePartitionAndTheRest) {
  Triplet a = Data("aaaa");
  struct Case {
    const char *name;
    // Added to the unsigned Size(a) of 24, a delta of -1 wraps around to give 23 (0x17), and 1
    // gives 25 (0x19).
    int64_t delta;
    const char *warning;
  } cases[] = {
      {"missing", 1,
       "W: Ignoring potential missing stream data; partition pack's BodyOffset 0x19 > expected offset 0x18\n"},
      {"overlap", -1,
       "W: Ignoring overlapping or repeated stream data; partition pack's BodyOffset 0x17 < expected offset 0x18\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = WriteStreamFile(
        std::string(c.name) + ".mxf",
        {{3, 0, {a}}, {3, (uint64_t)(Size(a) + c.delta), {Data("bbbb")}}, {3, Size(a) + 4 + 20, {Data("cccc")}}});
    auto file = OpenStreamFile(path);
    // The capture starts before the reader is constructed, so warnings given during construction
    // are counted too.
    ReaderLogCapture log;
    GenericStreamReader reader(file.get(), 3, {});
    // Only "aaaa" is left. The third partition's offset, 48, would fit had the second been
    // accepted, but the expected offset stays at 24.
    EXPECT_EQ(reader.Size(), 4);
    EXPECT_EQ(log.count(c.warning), 1u) << log.text();
    // the expected offset no longer grows, so the third partition is skipped too
    EXPECT_EQ(log.count("W: Ignoring"), 2u) << log.text();
  }
}

TEST(GenericStreamReader, ExpectedKeysIgnoreTheRegistryVersion) {
  std::string path = WriteStreamFile("keys.mxf", {{5, 0, {Data("v12", 0x0c), Data("v13", 0x0d)}}});
  auto file = OpenStreamFile(path);
  ExpectAllWays(file.get(), 5, {g_RP2057_BE_esselement_key}, "v12v13");
  // without expected keys the registry version counts
  ExpectAllWays(file.get(), 5, {}, "v12");
  // Ignoring the version does not loosen the rest of the key: the LE key matches neither of the BE
  // elements.
  ExpectAllWays(file.get(), 5, {g_RP2057_LE_esselement_key}, "");
  GenericStreamReader reader(file.get(), 5, {g_RP2057_BE_esselement_key});
  EXPECT_TRUE(reader.MatchesExpectedStreamKey(&g_RP2057_BE_esselement_key));
  EXPECT_FALSE(reader.MatchesExpectedStreamKey(&g_RP2057_LE_esselement_key));
}

TEST(GenericStreamReader, EmptyStream) {
  std::string path = WriteStreamFile("empty.mxf", {{5, 0, {Data("")}}});
  auto file = OpenStreamFile(path);
  ExpectAllWays(file.get(), 5, {}, "");
  // No partition has body SID 9. A stream that is absent reads as empty, just like one with only a
  // zero-length element, and does not fail.
  ExpectAllWays(file.get(), 9, {}, "");
  GenericStreamReader reader(file.get(), 5, {});
  EXPECT_EQ(reader.Size(), 0);
  EXPECT_TRUE(reader.GetFileOffsetRanges().empty());
  uint8_t byte;
  EXPECT_EQ(reader.Read(&byte, 1), 0u);
}

// A memory read between byte-stream reads leaves the range list usable.
TEST(GenericStreamReader, MemoryReadKeepsTheRangeList) {
  std::string path = WriteStreamFile("keep.mxf", {{5, 0, {Data("abc"), Data("def")}}});
  auto file = OpenStreamFile(path);
  GenericStreamReader reader(file.get(), 5, {});
  uint8_t buffer[8] = {0};
  ASSERT_EQ(reader.Read(buffer, 2), 2u);
  uint8_t *data = nullptr;
  size_t size = 0;
  reader.Read(&data, &size);
  EXPECT_EQ(std::string((const char *)data, size), "abcdef");
  delete[] data;
  EXPECT_EQ(reader.GetFileOffsetRanges().size(), 2u);
  EXPECT_EQ(reader.Size(), 6);
  // Two of the six bytes were read before the memory read, so a request for 8 returns the
  // remaining 4 and crosses from the first range into the second.
  EXPECT_EQ(reader.Read(buffer, 8), 4u);
  EXPECT_EQ(std::string((const char *)buffer, 4), "cdef");
  EXPECT_EQ(reader.Read(buffer, 0), 0u);
  // the copies start again from the beginning
  MemoryIO io;
  reader.Read(&io);
  EXPECT_EQ(io.bytes, "abcdef");
}

// A value length reaching past the end of the file fails before the memory for it is allocated.
TEST(GenericStreamReader, TruncatedValueFails) {
  std::string path = WriteStreamFile("trunc.mxf", {{5, 0, {Data("0123456789")}}});
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  // a huge length in place of the element's 4-byte length (0x83 then 3 bytes)
  std::string marker = "0123456789";
  auto it = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
  ASSERT_NE(it, bytes.end());
  size_t value_pos = it - bytes.begin();
  // The length bytes 0x83 00 00 0a become 0x83 7f 00 0a, which announces 8323082 bytes instead of
  // 10. The file keeps its size, so the value runs far past its end.
  bytes[value_pos - 3] = 0x7f;
  FILE *out = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
  auto file = OpenStreamFile(path);
  // An arbitrary position that the final check expects to find again, which shows that a failing
  // read still puts the file position back.
  file->seek(100, SEEK_SET);
  EXPECT_EQ(kiv_test::failure_of([&] {
              GenericStreamReader reader(file.get(), 5, {});
              uint8_t *data = nullptr;
              size_t size = 0;
              reader.Read(&data, &size);
            }),
            "Failed to read data from generic stream");
  EXPECT_EQ(file->tell(), 100);
}

// As the essence reader of a stream that cannot seek drives it: the walk takes the partition packs
// and KLVs another reader passes, then runs on from the key and length that reader read ahead. A
// stream split by another one's partition reads whole, its body offset counted across the two.
TEST(GenericStreamWalk, RunsOnFromAnotherReadersPlace) {
  Triplet a = Data("first-");
  std::string path =
      WriteStreamFile("handed.mxf", {{7, 0, {a}}, {9, 0, {Data("other")}}, {7, Size(a), {Data("second")}}});
  auto file = OpenStreamFile(path);
  // Index 0 is the header partition, 1 and 3 hold stream 7, 2 holds stream 9, and the footer comes
  // last.
  const std::vector<klvobj::Partition *> &partitions = file->getPartitions();
  GenericStreamWalk walk(file.get());
  GenericStreamWalk::Target stream, other;
  stream.kind = other.kind = GenericStreamWalk::Target::MEMORY;
  // Both streams are registered before the first partition is handed over. The walk gets pointers
  // to the targets, which have to stay alive until it has run.
  walk.AddStream(7, {}, &stream);
  walk.AddStream(9, {}, &other);

  mxfKey key;
  uint8_t llen;
  uint64_t len;
  file->seek((int64_t)partitions[1]->getThisPartition(), SEEK_SET);
  for (size_t i = 1; i <= 2; i++) {
    file->readKL(&key, &llen, &len);
    file->skip(len);
    walk.TakePartition(partitions[i]->getBodySID(), partitions[i]->getBodyOffset());
    file->readKL(&key, &llen, &len);
    // A true result means the walk has consumed the value. Skipping it again would move the file
    // past the next key.
    if (!walk.TakeKLV(&key, llen, len)) file->skip(len);
  }
  // This reads the key and length of the second stream 7 partition's pack, leaving the file at the
  // pack's value. Run needs all three, since it cannot seek back to read them again.
  file->readKL(&key, &llen, &len);
  ASSERT_TRUE(mxf_is_partition_pack(&key));
  ReaderLogCapture log;
  walk.Run(&key, llen, len);
  walk.Check();
  EXPECT_EQ(std::string(stream.buffer.begin(), stream.buffer.end()), "first-second");
  EXPECT_EQ(std::string(other.buffer.begin(), other.buffer.end()), "other");
  // No warning means the 26 bytes taken through TakeKLV were counted, as the last stream partition
  // declares body offset 26.
  EXPECT_EQ(log.text(), "");
}

namespace {

// A stream that claims a size without holding the bytes.
class SizedStream : public GenericStreamReader {
 public:
  // There is no file behind this stream, so it only serves code that asks for the size and does
  // not read.
  explicit SizedStream(int64_t size) : GenericStreamReader(nullptr, 0, {}), size_(size) {}
  int64_t Size() override { return size_; }

 private:
  int64_t size_;
};

}  // namespace

TEST(MXFWaveChunk, SizeLimit) {
  mxfRIFFChunkIDType id = {{'a', 'x', 'm', 'l'}};
  // 4294967295 is the largest value a 32-bit chunk size field holds; one more would wrap to 0.
  MXFWaveChunk largest(id, new SizedStream(4294967295LL));
  EXPECT_EQ(largest.Size(), 4294967295LL);
  MXFWaveChunk too_large(id, new SizedStream(4294967296LL));
  // The second chunk is constructed outside the captured call, so the limit is shown to be
  // enforced by Size and not by the constructor.
  EXPECT_EQ(kiv_test::failure_of([&] { too_large.Size(); }),
            "Chunk data size in MXF exceeds size that can be represented in a Wave file");
}

TEST(MXFWaveChunk, ReadsTheChunkStream) {
  std::string path = WriteStreamFile("chunk.mxf", {{4, 0, {Data("<axml/>")}}});
  auto file = OpenStreamFile(path);
  klvobj::DataModel data_model;
  klvobj::HeaderMetadata header_metadata(&data_model);
  auto *descriptor = new klvobj::RIFFChunkDefinitionSubDescriptor(&header_metadata);
  // The ID has to equal the body SID of the partition written above, as it is the link from the
  // descriptor to the chunk's data.
  descriptor->setRIFFChunkStreamID(4);
  descriptor->setRIFFChunkID({{'a', 'x', 'm', 'l'}});
  // from the partition list and by a walk of the file's KLVs
  for (bool walk : {false, true}) {
    SCOPED_TRACE(walk);
    MXFWaveChunk chunk(file.get(), descriptor, walk);
    // The ID is four characters with no terminating null, so it is compared by length.
    EXPECT_EQ(memcmp(chunk.Id().id, "axml", 4), 0);
    EXPECT_EQ(chunk.GetStreamId(), 4u);
    EXPECT_EQ(chunk.Size(), 7);
    MemoryIO io;
    chunk.Read(&io);
    EXPECT_EQ(io.bytes, "<axml/>");
    EXPECT_EQ(chunk.Tell(), 7);
  }
}

TEST(MXFTextObject, XMLMimeTypes) {
  // Spaces around the type and subtype are ignored. The "+xml" suffix counts only under
  // "application", needs a name in front of it, and that name may not contain an underscore.
  struct Case {
    const char *mime_type;
    bool is_xml;
  } cases[] = {
      {"text/xml", true},
      {"application/xml", true},
      {"application/xml-dtd", true},
      {"application/ttml+xml", true},
      {" text /  xml ", true},
      {"text/plain", false},
      {"text/ttml+xml", false},
      {"application/json", false},
      {"application/+xml", false},
      {"xml", false},
      {"image/xml", false},
      {"application/a_b+xml", false},
      {"application/ttml+xm", false},
      {"", false},
  };
  for (const Case &c : cases) EXPECT_EQ(MXFTextObject::IsXMLMimeType(c.mime_type), c.is_xml) << c.mime_type;
}

TEST(MXFTextObject, TextInTheHeaderMetadata) {
  klvobj::DataModel data_model;
  klvobj::HeaderMetadata header_metadata(&data_model);
  auto *set = new klvobj::UTF8TextBasedSet(&header_metadata);
  set->setTextMIMEMediaType("application/xml");
  set->setRFC5646TextLanguageCode("en");
  set->setTextBasedMetadataPayloadSchemaID(g_Null_UL);
  // The two escaped bytes are one UTF-8 character, so the text is 13 bytes long and the read below
  // must return bytes, not characters.
  std::string text = "<doc>\xc3\xa9</doc>";
  set->setUTF8TextData({(uint8_t *)text.data(), (uint16_t)text.size()});
  // The file can be null because the text comes from the metadata set and no stream is opened.
  MXFTextObject object(nullptr, set, kiv_test::TestUMID(1), 3, 0);
  EXPECT_TRUE(object.IsXML());
  EXPECT_EQ(object.GetEncoding(), UTF8_TEXT_ENCODING);
  EXPECT_FALSE(object.IsInGenericStream());
  EXPECT_EQ(object.GetTextDataDescription(), "");
  EXPECT_EQ(object.GetLanguageCode(), "en");
  uint8_t *data = nullptr;
  size_t size = 0;
  object.Read(&data, &size);
  EXPECT_EQ(std::string((const char *)data, size), text);
  delete[] data;
}
