// The timed text track reader's element key, precharge and rollout, its record check, and the
// document, resources and manifest of a writer-made file.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objects/File.h"
#include "objects/ValueOperators.h"
#include "src/mxf_helper/TimedTextMXFResourceProvider.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1ATimedTextTrack.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTimedTextTrackReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::HeaderBuilder;
using kiv_test::ReaderLogCapture;

namespace {

// A reader of 10 edit units for the track reader to forward to.
class TimedTextTrack : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can count on an open
  // reader with a duration of exactly 10. The expected precharge and rollout values are worked out
  // from that number.
  void SetUp() override {
    HeaderBuilder builder;
    builder.AddFileTrack(MXF_SOUND_DDEF, 1, 0x16010100, 10);
    builder.AddPlayedTrack(MXF_SOUND_DDEF, 2, 1, 1, 10);
    std::string path = kiv_test::TempPath("ten.mxf");
    kiv_test::WriteHeaderOnly(path, builder.get());
    ReaderLogCapture log;
    ASSERT_EQ(reader_.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
    ASSERT_EQ(reader_.GetDuration(), 10);
  }

  // Returns a raw pointer whose owner depends on the outcome: a track reader that is built
  // successfully keeps the record, while a failed construction leaves it with the caller.
  static MXFDataTrackInfo *Record(EssenceType essence_type) {
    auto *info = new MXFDataTrackInfo();
    info->essence_type = essence_type;
    info->file_track_number = 0x12345678;
    return info;
  }

  // Track readers are given a pointer to this reader; they are locals of the test body and so are
  // destroyed before it.
  MXFFileReader reader_;
};

}  // namespace

TEST_F(TimedTextTrack, KeyPrechargeAndRollout) {
  MXFTimedTextTrackReader track(&reader_, 0, Record(Timed_Text), nullptr, nullptr);
  mxfUL key = track.GetTimedTextKey();
  // The last four bytes come from track number 0x12345678, with its first byte replaced: 0x12
  // becomes 0x17, and 34 56 78 are kept.
  const uint8_t expected[16] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                0x0d, 0x01, 0x03, 0x01, 0x17, 0x34, 0x56, 0x78};
  EXPECT_EQ(memcmp(&key, expected, 16), 0);
  EXPECT_EQ(track.GetOrigin(), 0);
  // Position 5 has units on both sides of it, as the table below shows, yet timed text asks for no
  // precharge or rollout.
  EXPECT_EQ(track.GetPrecharge(5, true), 0);
  EXPECT_EQ(track.GetRollout(5, false), 0);
  // Available precharge is minus the position and available rollout is 9 minus the position, each
  // stopping at zero. Position 5 gives -5 and 4; position -3 has nothing before it but 12 units up
  // to the last one; position 10 is past the end, so 9 - 10 is held at 0.
  struct Case {
    int64_t position;
    int16_t precharge, rollout;
  } cases[] = {{0, 0, 9}, {5, -5, 4}, {-3, 0, 12}, {9, -9, 0}, {10, -10, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(track.GetAvailablePrecharge(c.position), c.precharge) << c.position;
    EXPECT_EQ(track.GetAvailableRollout(c.position), c.rollout) << c.position;
  }
  uint8_t *data = nullptr;
  size_t size = 0;
  // The record names no body stream, so reading the document must fail on the mBodySID check.
  EXPECT_EQ(kiv_test::failure_of([&] { track.ReadTimedText(nullptr, &data, &size); }),
            "'mBodySID != 0' assertion failed");
  // a stream without data reads as nothing
  data = reinterpret_cast<uint8_t *>(&size);
  // Both outputs start with junk values, so the checks below pass only if the call itself writes
  // null and 0.
  size = 7;
  track.ReadAncillaryResourceByStreamId(5, nullptr, &data, &size);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
}

// The record stays the caller's when the check fails.
TEST_F(TimedTextTrack, RecordMustBeTimedText) {
  // The unique_ptr frees the record after the failure; a constructor that also deleted it would
  // cause a double free here.
  std::unique_ptr<MXFDataTrackInfo> info(Record(ANC_Data));
  std::string failure =
      kiv_test::failure_of([&] { MXFTimedTextTrackReader track(&reader_, 0, info.get(), nullptr, nullptr); });
  EXPECT_EQ(failure, "'track_info->essence_type == Timed_Text' assertion failed");
}

namespace {

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  // Multiplying by 7 alone would repeat every 256 bytes; adding i >> 8 shifts each block by one,
  // so swapped or lost blocks show up. With seed 3, byte 0 is 3, byte 1 is 10 and byte 256 is 4.
  for (size_t i = 0; i < size; i++) bytes[i] = (uint8_t)(seed + i * 7 + (i >> 8));
  return bytes;
}

std::string WriteTemp(const std::string &name, const std::vector<uint8_t> &bytes) {
  std::string path = kiv_test::TempPath(name);
  kiv_test::WriteFileBytes(path, bytes);
  return path;
}

// Takes over a buffer that a read call allocated with new[]; the caller's pointer is invalid
// afterwards until another read sets it.
std::vector<uint8_t> TakeBuffer(uint8_t *data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  delete[] data;
  return bytes;
}

}  // namespace

// An OP-1A file written with a timed text track that starts 10 edit units in: the document and
// both ancillary resources read back as they were given, by stream, by resource id and through a
// resource provider, and the manifest describes them.
TEST(TimedTextTrackRead, DocumentAndResourcesOfAWriterMadeFile) {
  // The bytes are a pattern rather than real XML, so the document has to pass through writer and
  // reader unparsed. Distinct seeds keep the three payloads from being mistaken for each other.
  std::vector<uint8_t> document = Pattern(100000, 3);
  std::vector<uint8_t> font = Pattern(300, 5);
  std::vector<uint8_t> image = Pattern(5000, 9);
  TimedTextManifest manifest;
  manifest.filename = WriteTemp("tt.xml", document);
  manifest.SetProfileDesignator("http://www.w3.org/ns/ttml/profile/imsc1/text");
  manifest.encoding = "UTF-8";
  manifest.SetLanguagesString("en,fr");
  manifest.start = 10;
  manifest.resource_id.octet0 = 0x42;
  TimedTextAncillaryResource resource;
  resource.filename = WriteTemp("tt_font.ttf", font);
  resource.mime_type = "application/x-font-opentype";
  resource.resource_id.octet1 = 1;
  // push_back stores a copy, so the same object can be refilled for the image.
  manifest.ancillary_resources.push_back(resource);
  resource.filename = WriteTemp("tt_image.png", image);
  resource.mime_type = "image/png";
  resource.resource_id.octet1 = 2;
  manifest.ancillary_resources.push_back(resource);

  std::string path = kiv_test::TempPath("tt.mxf");
  {
    // The inner scope destroys the writer before the reader opens the path. The manifest is
    // declared outside it because the track is given its address.
    OP1AFile file(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), {25, 1});
    dynamic_cast<OP1ATimedTextTrack *>(file.CreateTrack(Timed_Text))->SetSource(&manifest);
    OP1ATrack *picture = file.CreateTrack(Unc_SD);
    file.PrepareWrite();
    std::vector<uint8_t> frame(720 * 576 * 2, 0x80);
    // Thirty frames carry the file past edit unit 10, where the timed text starts.
    for (int i = 0; i < 30; i++) picture->WriteSamples(frame.data(), (uint32_t)frame.size(), 1);
    file.CompleteWrite();
  }

  ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  MXFTimedTextTrackReader *track = nullptr;
  // The search goes by type, so the test does not depend on which index the timed text track gets.
  for (size_t i = 0; i < reader.GetNumTrackReaders() && !track; i++)
    track = dynamic_cast<MXFTimedTextTrackReader *>(reader.GetTrackReader(i));
  ASSERT_TRUE(track);
  TimedTextManifest *read = track->GetManifest();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->start, 10);
  // The 10 units of lead are reported through the manifest's start, while the track's own filler
  // offset stays 0.
  EXPECT_EQ(track->GetTrackInfo()->lead_filler_offset, 0);
  EXPECT_EQ(read->GetProfileDesignator(), "http://www.w3.org/ns/ttml/profile/imsc1/text");
  EXPECT_EQ(read->GetLanguagesString(), "en,fr");
  EXPECT_TRUE(read->resource_id == manifest.resource_id);
  ASSERT_EQ(read->ancillary_resources.size(), 2u);
  EXPECT_EQ(read->ancillary_resources[1].mime_type, "image/png");

  uint8_t *data = nullptr;
  size_t size = 0;
  track->ReadTimedText(nullptr, &data, &size);
  EXPECT_EQ(TakeBuffer(data, size), document);
  const std::vector<uint8_t> *resources[] = {&font, &image};
  for (size_t i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    track->ReadAncillaryResourceById(manifest.ancillary_resources[i].resource_id, nullptr, &data, &size);
    EXPECT_EQ(TakeBuffer(data, size), *resources[i]);
    // The stream ID is taken from the manifest read back from the file, whereas the resource ID
    // above comes from the one given to the writer.
    track->ReadAncillaryResourceByStreamId(read->ancillary_resources[i].stream_id, nullptr, &data, &size);
    EXPECT_EQ(TakeBuffer(data, size), *resources[i]);
  }
  // This is the document's own ID, which must not be found among the ancillary resources.
  mxfUUID unknown = manifest.resource_id;
  EXPECT_EQ(kiv_test::failure_of([&] { track->ReadAncillaryResourceById(unknown, nullptr, &data, &size); }),
            "Unknown timed text ancillary resource id");

  // into a stdio file
  std::string out_path = kiv_test::TempPath("tt_out.xml");
  FILE *out = fopen(out_path.c_str(), "wb");
  ASSERT_TRUE(out);
  track->ReadTimedText(out, nullptr, nullptr);
  // Closing flushes the stdio buffer, so the file has to be closed before its bytes are compared.
  fclose(out);
  EXPECT_EQ(kiv_test::ReadFileBytes(out_path), document);

  std::unique_ptr<TimedTextMXFResourceProvider> provider(track->CreateResourceProvider());
  ASSERT_TRUE(provider);
  EXPECT_EQ(provider->GetTimedTextResourceSize(), (int64_t)document.size());
  provider->OpenAncillaryResource(read->ancillary_resources[0].stream_id);
  // Ten spare bytes show that Read stops at the end of the resource and returns 300, not the 310
  // asked for.
  std::vector<uint8_t> provided(font.size() + 10);
  EXPECT_EQ(provider->Read(provided.data(), provided.size()), font.size());
  provided.resize(font.size());
  EXPECT_EQ(provided, font);

  // a copy of the record owns its own manifest
  std::unique_ptr<MXFTrackInfo> copy(track->GetTrackInfo()->Clone());
  TimedTextManifest *copied = static_cast<MXFDataTrackInfo *>(copy.get())->timed_text_manifest;
  ASSERT_TRUE(copied);
  // Sharing one manifest between the two records would leave a dangling pointer once either of
  // them released it.
  EXPECT_NE(copied, read);
  EXPECT_EQ(copied->start, 10);
}
