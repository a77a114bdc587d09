// The timed text track reader's element key, precharge and rollout, and its record check.
#include <memory>
#include <string>

#include <gtest/gtest.h>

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

  static MXFDataTrackInfo *Record(EssenceType essence_type) {
    auto *info = new MXFDataTrackInfo();
    info->essence_type = essence_type;
    info->file_track_number = 0x12345678;
    return info;
  }

  MXFFileReader reader_;
};

}  // namespace

TEST_F(TimedTextTrack, KeyPrechargeAndRollout) {
  MXFTimedTextTrackReader track(&reader_, 0, Record(Timed_Text), nullptr, nullptr);
  mxfUL key = track.GetTimedTextKey();
  const uint8_t expected[16] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                0x0d, 0x01, 0x03, 0x01, 0x17, 0x34, 0x56, 0x78};
  EXPECT_EQ(memcmp(&key, expected, 16), 0);
  EXPECT_EQ(track.GetOrigin(), 0);
  EXPECT_EQ(track.GetPrecharge(5, true), 0);
  EXPECT_EQ(track.GetRollout(5, false), 0);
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
  EXPECT_EQ(kiv_test::failure_of([&] { track.ReadTimedText(nullptr, &data, &size); }),
            "'mBodySID != 0' assertion failed");
  // a stream without data reads as nothing
  data = reinterpret_cast<uint8_t *>(&size);
  size = 7;
  track.ReadAncillaryResourceByStreamId(5, nullptr, &data, &size);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
}

// The record stays the caller's when the check fails.
TEST_F(TimedTextTrack, RecordMustBeTimedText) {
  std::unique_ptr<MXFDataTrackInfo> info(Record(ANC_Data));
  std::string failure =
      kiv_test::failure_of([&] { MXFTimedTextTrackReader track(&reader_, 0, info.get(), nullptr, nullptr); });
  EXPECT_EQ(failure, "'track_info->essence_type == Timed_Text' assertion failed");
}
