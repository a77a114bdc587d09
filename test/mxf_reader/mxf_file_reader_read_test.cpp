// The file reader's reads: frames and their stamps, a failed read abandoning its frames and
// seeking back, read limits of complete and incomplete files, precharge and rollout of long GOP
// essence from its index.
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "objects/IndexTable.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/EssenceReader.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_reader/essence_file_support.h"
#include "test/support/mxf_reader/partition_file_support.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::failure_of;

namespace {

std::unique_ptr<Frame> TakeFrame(MXFReader *reader, size_t track) {
  return std::unique_ptr<Frame>(reader->GetTrackReader(track)->GetFrameBuffer()->GetLastFrame(true));
}

size_t BufferedFrames(MXFReader *reader) {
  size_t count = 0;
  for (size_t t = 0; t < reader->GetNumTrackReaders(); t++)
    count += reader->GetTrackReader(t)->GetFrameBuffer()->GetNumFrames();
  return count;
}

// The frame holds frames [first, first + count) of track t of a WriteOP1AFile file.
void ExpectFrames(const Frame &frame, uint32_t t, uint32_t first, uint32_t count, uint32_t frame_size) {
  ASSERT_EQ(frame.GetSize(), frame_size * count);
  for (uint32_t f = 0; f < count; f++) {
    for (uint32_t i = 0; i < frame_size; i += 97) {
      ASSERT_EQ(frame.GetBytes()[f * frame_size + i], kiv_test::EssenceByte(t, first + f, i)) << f << " " << i;
    }
  }
}

const uint32_t UNC_SD_FRAME_SIZE = 720 * 576 * 2;
const uint32_t PCM_FRAME_SIZE = 1920 * 2;

uint32_t FrameSize(size_t track) { return track == 0 ? UNC_SD_FRAME_SIZE : PCM_FRAME_SIZE; }

// Reads through the file reader deliver each track's frames stamped with the reader's rate and
// the position the read began at; a read past the end delivers nothing and is no error.
TEST(MXFFileReaderReadTest, ReadsSeeksAndStamps) {
  std::string path = kiv_test::TempPath("op1a.mxf");
  kiv_test::OP1AFixture fixture;
  fixture.frames = 4;
  kiv_test::WriteOP1AFile(path, fixture);

  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS);
  ASSERT_EQ(reader.GetNumTrackReaders(), 3u);
  EXPECT_TRUE(reader.IsComplete());
  EXPECT_TRUE(reader.IsSeekable());
  EXPECT_EQ(reader.GetFileIds(true), std::vector<size_t>{reader.GetFileId()});
  EXPECT_EQ(reader.GetFileReader(reader.GetFileId()), &reader);
  EXPECT_EQ(reader.GetFileReader(reader.GetFileId() + 1), nullptr);
  int64_t start;
  int64_t duration;
  reader.GetReadLimits(false, &start, &duration);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(duration, 4);
  EXPECT_EQ(reader.GetReadStartPosition(), 0);
  EXPECT_EQ(reader.GetReadDuration(), 4);
  // intra-only essence: nothing before or after
  for (int64_t p : {0, 3}) {
    EXPECT_EQ(reader.GetMaxPrecharge(p, false), 0);
    EXPECT_EQ(reader.GetMaxRollout(p, false), 0);
    EXPECT_EQ(reader.GetTrackReader(0)->GetPrecharge(p, false), 0);
  }
  EXPECT_EQ(reader.GetMaxAvailablePrecharge(2), -2);
  EXPECT_EQ(reader.GetMaxAvailableRollout(2), 1);

  struct Step {
    int64_t seek;  // INT64_MIN: read on from where the last read ended
    uint32_t num_samples;
    uint32_t expected;
    int64_t position_after;
  } steps[] = {
      {INT64_MIN, 1, 1, 1}, {INT64_MIN, 2, 2, 3}, {INT64_MIN, 2, 1, 5},
      {INT64_MIN, 1, 0, 6}, {1, 3, 3, 4},         {0, 4, 4, 4},
  };
  for (const Step &step : steps) {
    if (step.seek != INT64_MIN) reader.Seek(step.seek);
    int64_t first = reader.GetPosition();
    SCOPED_TRACE(first);
    ASSERT_EQ(reader.Read(step.num_samples), step.expected);
    EXPECT_FALSE(reader.ReadError());
    EXPECT_EQ(reader.GetPosition(), step.position_after);
    for (size_t t = 0; t < 3; t++) {
      std::unique_ptr<Frame> frame = TakeFrame(&reader, t);
      if (step.expected == 0) {
        EXPECT_FALSE(frame);
        continue;
      }
      ASSERT_TRUE(frame);
      EXPECT_EQ(frame->position, first);
      EXPECT_EQ(frame->edit_rate.numerator, 25);
      EXPECT_EQ(frame->track_position, first);
      EXPECT_EQ(frame->read_samples, step.expected);
      ExpectFrames(*frame, (uint32_t)t, (uint32_t)first, step.expected, FrameSize(t));
    }
  }
  // the track readers read through their reader
  reader.GetTrackReader(1)->Seek(2);
  EXPECT_EQ(reader.GetPosition(), 2);
  EXPECT_EQ(reader.GetTrackReader(2)->Read(1), 1u);
  EXPECT_EQ(reader.GetTrackReader(0)->GetPosition(), 3);
  EXPECT_EQ(BufferedFrames(&reader), 3u);
  for (size_t t = 0; t < 3; t++) TakeFrame(&reader, t);

  // a disabled track gets no frames; with every track disabled nothing is read and the position is 0
  reader.GetTrackReader(1)->SetEnable(false);
  reader.Seek(0);
  ASSERT_EQ(reader.Read(1), 1u);
  EXPECT_FALSE(TakeFrame(&reader, 1));
  EXPECT_TRUE(TakeFrame(&reader, 0));
  EXPECT_TRUE(TakeFrame(&reader, 2));
  reader.GetTrackReader(0)->SetEnable(false);
  reader.GetTrackReader(2)->SetEnable(false);
  EXPECT_FALSE(reader.IsEnabled());
  EXPECT_EQ(reader.GetPosition(), 0);
  EXPECT_EQ(reader.Read(1), 0u);
  EXPECT_FALSE(reader.ReadError());
  EXPECT_EQ(BufferedFrames(&reader), 0u);
}

// A read that fails delivers nothing of that read, reports why and leaves the position where the
// read began; the reads around it are unaffected.
TEST(MXFFileReaderReadTest, FailedReadAbandonsItsFramesAndSeeksBack) {
  std::string path = kiv_test::TempPath("op1a.mxf");
  kiv_test::OP1AFixture fixture;
  fixture.frames = 3;
  kiv_test::WriteOP1AFile(path, fixture);
  // the content package of edit unit 1 starts with an element of another track
  {
    MXFFileReader probe;
    ASSERT_EQ(probe.Open(path), MXFFileReader::MXF_RESULT_SUCCESS);
    uint32_t track_number = probe.GetTrackReader(0)->GetTrackInfo()->file_track_number;
    std::vector<kiv_test::FileKLV> elements = kiv_test::FileElements(kiv_test::ReadFileKLVs(path), track_number);
    ASSERT_EQ(elements.size(), 3u);
    std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
    bytes[(size_t)elements[1].position + 15] ^= 0x40;
    kiv_test::WriteFileBytes(path, bytes);
  }

  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS);
  struct Step {
    int64_t seek;
    uint32_t num_samples;
    uint32_t expected;
    int64_t position_after;
  } steps[] = {{0, 2, 0, 0}, {0, 1, 1, 1}, {1, 1, 0, 1}, {2, 1, 1, 3}};
  for (const Step &step : steps) {
    SCOPED_TRACE(step.seek);
    reader.Seek(step.seek);
    testing::internal::CaptureStderr();
    uint32_t num_read = reader.Read(step.num_samples);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(num_read, step.expected);
    EXPECT_EQ(reader.ReadError(), step.expected == 0);
    if (step.expected == 0) {
      EXPECT_EQ(reader.ReadErrorMessage(), "First element in content package has different key than before");
      EXPECT_EQ(BufferedFrames(&reader), 0u);
    } else {
      EXPECT_EQ(reader.ReadErrorMessage(), "");
      EXPECT_EQ(BufferedFrames(&reader), 3u);
      for (size_t t = 0; t < 3; t++) TakeFrame(&reader, t);
    }
    EXPECT_EQ(reader.GetPosition(), step.position_after);
  }
}

// A file cut before its end has an incomplete index: its read limits are the tracks' duration
// and the queries that need the whole index refuse.
TEST(MXFFileReaderReadTest, IncompleteFileLimitsAndQueries) {
  std::string path = kiv_test::TempPath("op1a.mxf");
  kiv_test::OP1AFixture fixture;
  fixture.frames = 3;
  kiv_test::WriteOP1AFile(path, fixture);
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  bytes.resize(bytes.size() / 2);
  std::string cut = kiv_test::TempPath("cut.mxf");
  kiv_test::WriteFileBytes(cut, bytes);

  kiv_test::ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(cut), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  EXPECT_FALSE(reader.IsComplete());
  EXPECT_EQ(reader.GetDuration(), 3);
  EXPECT_EQ(reader.GetReadStartPosition(), 0);
  EXPECT_EQ(reader.GetReadDuration(), 3);
  int64_t start;
  int64_t duration;
  const std::string limits = "Read limits are not supported when the file is incomplete or duration is unknown";
  const std::string precharge =
      "Precharge and rollout information are not available when the file is incomplete or duration is unknown";
  EXPECT_EQ(failure_of([&] { reader.GetReadLimits(false, &start, &duration); }), limits);
  EXPECT_EQ(failure_of([&] { reader.SetReadLimits(); }), limits);
  EXPECT_EQ(failure_of([&] { reader.GetMaxPrecharge(0, false); }), precharge);
  EXPECT_EQ(failure_of([&] { reader.GetMaxRollout(0, true); }), precharge);
  EXPECT_EQ(failure_of([&] { reader.GetTrackPrecharge(0, 0, -1); }), precharge);
  EXPECT_EQ(failure_of([&] { reader.GetTrackReader(0)->GetPrecharge(0, false); }), precharge);
}

// MPEG-2 long GOP at 576i, 25 Hz, frame-wrapped: the essence container and picture coding labels.
const mxfUL MPEG_ES_FRAME_WRAPPED = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x02,
                                     0x0d, 0x01, 0x03, 0x01, 0x02, 0x04, 0x60, 0x01};
const mxfUL MPEG2_MP_ML_LONG_GOP = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x03,
                                    0x04, 0x01, 0x02, 0x02, 0x01, 0x01, 0x11, 0x00};

// A hand-made long GOP file of three 80-byte edit units whose file track starts at origin 1, so
// that the material position 0 is edit unit 1; its index gives edit unit 1 the key frame offset -3,
// three edit units back where only one exists.
std::string WritePrechargeFile() {
  kiv_test::HeaderBuilder builder;
  klvobj::Track *file_track = builder.AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, 3);
  file_track->setOrigin(1);
  builder.AddPlayedTrack(MXF_PICTURE_DDEF, 2, 1, 1, 2);
  auto *multiple = dynamic_cast<klvobj::MultipleDescriptor *>(builder.source()->getDescriptor());
  auto *descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(multiple->getSubDescriptorUIDs()[0]);
  descriptor->setEssenceContainer(MPEG_ES_FRAME_WRAPPED);
  descriptor->setPictureEssenceCoding(MPEG2_MP_ML_LONG_GOP);
  descriptor->setStoredWidth(720);
  descriptor->setStoredHeight(288);
  descriptor->setFrameLayout(1);

  std::string path = kiv_test::TempPath("precharge.mxf");
  std::unique_ptr<klvobj::File> file = kiv_test::StartPartitionFile(path, &builder);
  klvobj::Partition *body = kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Body_pp_key, 1, 2);
  klvobj::IndexTableSegment vbe;
  vbe.setIndexEditRate({25, 1});
  vbe.setIndexDuration(3);
  vbe.setIndexSID(2);
  vbe.setBodySID(1);
  const int8_t key_frame_offsets[] = {0, -3, -2};
  for (int i = 0; i < 3; i++) vbe.appendIndexEntry(0, key_frame_offsets[i], i == 0 ? 0xc0 : 0x22, i * 100, {}, {});
  vbe.write(file.get(), body, nullptr);
  for (int i = 0; i < 3; i++) {
    file->writeFixedKL(&kiv_test::TEST_PICTURE_KEY, 4, 80);
    file->writeZeros(80);
  }
  kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Footer_pp_key, 0, 0);
  kiv_test::FinishPartitionFile(file.get());
  return path;
}

TEST(MXFFileReaderReadTest, PrechargeBeyondTheFirstEditUnit) {
  std::string path = WritePrechargeFile();
  kiv_test::ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  ASSERT_EQ(reader.GetTrackReader(0)->GetTrackInfo()->essence_type, MPEG_2_Long_GOP_MP_ML_576i);
  EXPECT_EQ(reader.GetFileOrigin(), 1);
  EXPECT_TRUE(log.contains("W: Possibly not enough precharge available (available=-1, required=-3)\n")) << log.text();

  EXPECT_EQ(reader.GetMaxPrecharge(0, false), -3);
  EXPECT_EQ(reader.GetMaxPrecharge(0, true), -1);
  EXPECT_EQ(reader.GetTrackReader(0)->GetPrecharge(0, false), -3);
  EXPECT_EQ(reader.GetTrackReader(0)->GetPrecharge(0, true), -1);
  EXPECT_EQ(reader.GetMaxPrecharge(1, false), -2);
  EXPECT_EQ(reader.GetMaxRollout(1, false), 0);
  // the default limits start at the required precharge
  EXPECT_EQ(reader.GetReadStartPosition(), -3);
  EXPECT_EQ(reader.GetReadDuration(), 5);
  EXPECT_EQ(reader.GetPosition(), -3);
  EXPECT_EQ(reader.GetTrackPrecharge(0, 0, -2), -2);
  EXPECT_EQ(reader.GetTrackPrecharge(0, 0, 1), 0);
  EXPECT_EQ(reader.GetTrackRollout(0, 0, 2), 2);
}

// ffmpeg's long GOP MPEG-2 with B frames: the precharge at each display position reaches back to
// the key frame before the stored picture shown there, and the rollout forward to that stored
// picture, both as ffprobe's packet order and key flags tell.
TEST(MXFFileReaderReadTest, FfmpegLongGOPPrechargeAndRollout) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  std::string path = kiv_test::TempPath("long_gop.mxf");
  kiv_test::ProbedPacketOrder order;
  // interlaced at 720 wide, so that the descriptor names a long GOP type
  ASSERT_TRUE(
      kiv_test::MakeLongGOPFile(path, "720x576", "-flags +cgop+ilme+ildct -top 1 -sc_threshold 1000000000", &order));
  const std::vector<bool> &key = order.key;
  std::map<int64_t, int64_t> &stored_at = order.stored_at;
  ASSERT_EQ(order.pts.size(), 25u);

  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS);
  EssenceType essence_type = reader.GetTrackReader(0)->GetTrackInfo()->essence_type;
  ASSERT_TRUE(essence_type >= MPEG_2_Long_GOP_422P_ML_576i && essence_type <= MPEG_2_Long_GOP_MP_H14_1080p)
      << essence_type;
  int nonzero_precharge = 0;
  int nonzero_rollout = 0;
  for (int64_t p = 0; p < 25; p++) {
    SCOPED_TRACE(p);
    ASSERT_TRUE(stored_at.count(p));
    int64_t stored = stored_at[p];
    int64_t key_frame = stored;
    while (!key[(size_t)key_frame]) key_frame--;
    EXPECT_EQ(reader.GetMaxPrecharge(p, false), key_frame - p);
    EXPECT_EQ(reader.GetMaxRollout(p, false), stored > p ? stored - p : 0);
    if (key_frame != p) nonzero_precharge++;
    if (stored > p) nonzero_rollout++;
  }
  EXPECT_GT(nonzero_precharge, 0);
  EXPECT_GT(nonzero_rollout, 0);
  int64_t start;
  int64_t duration;
  reader.GetReadLimits(false, &start, &duration);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(duration, 25);
}

}  // namespace
