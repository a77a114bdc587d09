/*
 * Checks where an RDD 9 XML track puts its document, inline or in a generic stream, and that a
 * validator keeps the file pointer handed to it. The storage test sends two documents one byte
 * apart through SetSource and AddHeaderMetadata, then writes the larger one to a file in memory
 * and compares the bytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/DataModel.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/rdd9_mxf/RDD9Validator.h"
#include "src/rdd9_mxf/RDD9XMLTrack.h"
#include "test/support/mxf_op1a/op1a_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::Hex;
using kiv_test::KeyBytes;
using kiv_test::MemoryMXFFile;
using kiv_test::Slice;

namespace {

// Pads the element with x until the whole document has exactly the given size. The tags take 26
// and 6 bytes, so size must be at least 32 or the unsigned subtraction wraps; 65534 gives 65502
// padding characters.
std::string xml_document(size_t size) {
  std::string text = "<doc xmlns=\"urn:kiv:test\">";
  const std::string end = "</doc>";
  text += std::string(size - text.size() - end.size(), 'x');
  return text + end;
}

}  // namespace

// Up to 65534 bytes a UTF-8 document is inline; one byte more and it goes to the track's
// generic stream under the byte-stream key with a 4-byte length.
TEST(RDD9XMLTrackTest, InlineOrGenericStream) {
  klvobj::DataModel data_model;
  klvobj::HeaderMetadata header_metadata(&data_model);
  klvobj::MaterialPackage *material_package = new klvobj::MaterialPackage(&header_metadata);

  std::string small = xml_document(65534);
  std::string large = xml_document(65535);
  RDD9XMLTrack small_track(nullptr, 1, 9001, 10);
  small_track.SetSource((const uint8_t *)small.data(), (uint32_t)small.size(), true);
  RDD9XMLTrack large_track(nullptr, 1, 9002, 11);
  large_track.SetSource((const uint8_t *)large.data(), (uint32_t)large.size(), false);
  small_track.AddHeaderMetadata(&header_metadata, material_package);
  large_track.AddHeaderMetadata(&header_metadata, material_package);
  EXPECT_FALSE(small_track.IsGenericStream());
  EXPECT_TRUE(large_track.IsGenericStream());

  // Both tracks appear in the material package in the order they were added, however their XML is
  // stored.
  std::vector<uint32_t> track_ids;
  for (klvobj::GenericTrack *track : material_package->getTracks()) track_ids.push_back(track->getTrackID());
  EXPECT_EQ((std::vector<uint32_t>{9001, 9002}), track_ids);

  MemoryMXFFile file;
  large_track.WriteStreamXMLData(file.get());
  Bytes bytes = file.bytes();
  ASSERT_EQ(20u + large.size(), bytes.size());
  EXPECT_EQ(KeyBytes(g_RP2057_BYTES_esselement_key), Slice(bytes, 0, 16));
  // 0x83 announces three length bytes, and 00 ff ff is 65535, the size of the large document.
  EXPECT_EQ(Hex("83 00 ff ff"), Slice(bytes, 16, 4));
  EXPECT_EQ(Bytes(large.begin(), large.end()), Slice(bytes, 20, large.size()));
}

namespace {

class CountingValidator : public RDD9Validator {
 public:
  explicit CountingValidator(int *calls) : mCalls(calls) {}
  void PrepareHeaderMetadata() override { (*mCalls)++; }
  RDD9File *File() const { return mRDD9File; }

 private:
  int *mCalls;
};

}  // namespace

TEST(RDD9XMLTrackTest, ValidatorHookHoldsTheFile) {
  int calls = 0;
  std::unique_ptr<RDD9Validator> validator(new CountingValidator(&calls));
  EXPECT_EQ(nullptr, static_cast<CountingValidator *>(validator.get())->File());
  // The address serves only as a distinct non-null value to compare. No RDD9File lives there, so
  // it must not be dereferenced.
  RDD9File *file = reinterpret_cast<RDD9File *>(&calls);
  validator->SetRDD9File(file);
  validator->PrepareHeaderMetadata();
  EXPECT_EQ(file, static_cast<CountingValidator *>(validator.get())->File());
  EXPECT_EQ(1, calls);
}
