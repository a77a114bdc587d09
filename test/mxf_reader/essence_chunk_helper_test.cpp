// The essence chunk map over ffmpeg-made files, together with their index tables, and over
// chunks appended by hand.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_essence_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/File.h"
#include "src/common/KIVException.h"
#include "src/mxf_reader/EssenceChunkHelper.h"
#include "src/mxf_reader/EssenceStreamInfo.h"
#include "src/mxf_reader/IndexTableHelper.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_reader/partition_file_support.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

const char D10_OPTIONS[] =
    "-map 0:v -map 1:a -c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 50M -minrate 50M -maxrate 50M -bufsize 2000000 "
    "-rc_init_occupancy 2000000 -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 -dc 10 -ps 1 "
    "-flags +ildct+low_delay -top 1 -c:a pcm_s16le -ar 48000 -d10_channelcount 4 -s 720x608 -f mxf_d10";

struct FileCase {
  const char *name;
  const char *options;
  int64_t duration;
  MXFEssenceWrappingType wrapping;
};

mxfKey ReadKey(FILE *file, int64_t position) {
  mxfKey key = {};
  fseek(file, (long)position, SEEK_SET);
  EXPECT_EQ(fread(&key, 1, sizeof(key), file), sizeof(key));
  return key;
}

// Each edit unit maps to a file position holding the key that the chunk map gives for it (or the
// expected key when not null), and back to its essence offset; the units follow each other and
// the end of the last is returned.
int64_t ExpectEditUnitsAtKeys(IndexTableHelper *index, EssenceChunkHelper *chunks, const std::string &path,
                              const mxfKey *expected_key) {
  std::unique_ptr<FILE, int (*)(FILE *)> raw(fopen(path.c_str(), "rb"), fclose);
  int64_t end = 0;
  for (int64_t p = 0; p < index->GetDuration(); p++) {
    int64_t offset;
    int64_t size;
    index->GetEditUnit(p, &offset, &size);
    EXPECT_EQ(offset, end) << p;
    end = offset + size;
    mxfKey key;
    int64_t position;
    chunks->GetKeyAndFilePosition(offset, size, &key, &position);
    mxfKey found = ReadKey(raw.get(), position);
    EXPECT_TRUE(mxf_equals_key(&found, expected_key ? expected_key : &key)) << p;
    EXPECT_EQ(chunks->GetEssenceOffset(position), offset);
    MXFIndexEntryExt entry;
    EXPECT_TRUE(index->GetIndexEntry(&entry, p)) << p;
    EXPECT_EQ(entry.container_offset, offset) << p;
    EXPECT_EQ(entry.edit_unit_size, size) << p;
  }
  return end;
}

TEST(EssenceChunkHelperTest, EveryEditUnitOfFfmpegFilesStartsAtItsContentPackage) {
  KIV_REQUIRE_TOOL("ffmpeg");
  const FileCase cases[] = {
      {"op1a.mxf", "-c:v mpeg2video -c:a pcm_s16le", 25, MXF_FRAME_WRAPPED},
      {"d10.mxf", D10_OPTIONS, 25, MXF_FRAME_WRAPPED},
  };
  for (const FileCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = kiv_test::TempDir() + "/" + c.name;
    ASSERT_TRUE(kiv_test::MakeFfmpegFile(path, c.options));
    MXFFileReader reader;
    ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS);

    EssenceStreamInfo stream = reader.GetEssenceStreamInfo();
    IndexTableHelper index(&stream);
    index.ExtractIndexTable();
    ASSERT_TRUE(index.IsComplete());
    int64_t first_size = 0;
    if (index.HaveEditUnitSize(0)) {
      int64_t offset;
      index.GetEditUnit(0, &offset, &first_size);
    }
    EssenceChunkHelper chunks(&stream);
    chunks.CreateEssenceChunkIndex(first_size);
    ASSERT_GT(chunks.GetNumChunks(), 0u);
    EXPECT_TRUE(chunks.IsComplete());
    EXPECT_EQ(stream.wrapping, c.wrapping);
    index.SetEssenceDataSize(chunks.GetEssenceDataSize());
    index.SetIsComplete();
    ASSERT_EQ(index.GetDuration(), c.duration);

    EXPECT_EQ(ExpectEditUnitsAtKeys(&index, &chunks, path, nullptr), chunks.GetEssenceDataSize());
  }
}

TEST(EssenceChunkHelperTest, WrappingDecidedByTheFirstEditUnitSize) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = kiv_test::TempDir() + "/op1a.mxf";
  ASSERT_TRUE(kiv_test::MakeFfmpegFile(path, "-c:v mpeg2video -c:a pcm_s16le"));
  struct Case {
    int64_t first_edit_unit_size;
    MXFEssenceWrappingType wrapping;
  } cases[] = {{1, MXF_CLIP_WRAPPED}, {100000000, MXF_FRAME_WRAPPED}, {0, MXF_FRAME_WRAPPED}};
  for (const Case &c : cases) {
    MXFFileReader reader;
    ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS);
    EssenceStreamInfo stream = reader.GetEssenceStreamInfo();
    stream.wrapping = MXF_UNKNOWN_WRAPPING_TYPE;
    EssenceChunkHelper chunks(&stream);
    chunks.CreateEssenceChunkIndex(c.first_edit_unit_size);
    EXPECT_EQ(stream.wrapping, c.wrapping) << c.first_edit_unit_size;
    ASSERT_EQ(chunks.GetNumChunks(), 1u);
    EXPECT_EQ(chunks.GetChunk(0).is_complete, true);
    if (c.wrapping == MXF_CLIP_WRAPPED) {
      EXPECT_LT(chunks.GetChunk(0).size, 100000);  // the one element's value
    }
  }
}

// ffmpeg labels its OP-Atom DNxHD essence frame-wrapped but writes one clip element; with the
// wrapping left open, the index's first edit unit size finds the clip and every edit unit starts
// with a DNxHD frame header.
TEST(EssenceChunkHelperTest, FfmpegOPAtomClipFoundByTheFirstEditUnitSize) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = kiv_test::TempDir() + "/atom.mxf";
  ASSERT_TRUE(
      kiv_test::MakeFfmpegFile(path, "-map 0:v -c:v dnxhd -s 1920x1080 -b:v 36M -pix_fmt yuv422p -f mxf_opatom"));
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS);
  // the open's essence reader has already let the content decide
  EXPECT_EQ(reader.GetEssenceWrapping(), MXF_CLIP_WRAPPED);
  EssenceStreamInfo stream = reader.GetEssenceStreamInfo();
  stream.wrapping = MXF_UNKNOWN_WRAPPING_TYPE;

  IndexTableHelper index(&stream);
  index.ExtractIndexTable();
  ASSERT_TRUE(index.IsComplete());
  int64_t offset;
  int64_t first_size;
  index.GetEditUnit(0, &offset, &first_size);
  EssenceChunkHelper chunks(&stream);
  chunks.CreateEssenceChunkIndex(first_size);
  EXPECT_EQ(stream.wrapping, MXF_CLIP_WRAPPED);
  ASSERT_EQ(chunks.GetNumChunks(), 1u);
  index.SetEssenceDataSize(chunks.GetEssenceDataSize());
  index.SetIsComplete();
  ASSERT_EQ(index.GetDuration(), 25);

  std::unique_ptr<FILE, int (*)(FILE *)> raw(fopen(path.c_str(), "rb"), fclose);
  for (int64_t p = 0; p < index.GetDuration(); p++) {
    int64_t size;
    index.GetEditUnit(p, &offset, &size);
    mxfKey key;
    int64_t position;
    chunks.GetKeyAndFilePosition(offset, size, &key, &position);
    EXPECT_EQ(mxf_get_track_number(&key), mxf_get_track_number(&chunks.GetChunk(0).element_key));
    uint8_t header[4];
    fseek(raw.get(), (long)position, SEEK_SET);
    ASSERT_EQ(fread(header, 1, 4, raw.get()), 4u);
    EXPECT_EQ(header[0] << 24 | header[1] << 16 | header[2] << 8 | header[3], 0x00000280) << p;
  }
}

const mxfKey &PICTURE_KEY = kiv_test::TEST_PICTURE_KEY;
const mxfKey OTHER_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                          0x0d, 0x01, 0x03, 0x01, 0x16, 0x01, 0x01, 0x07};
const int64_t CP_SIZE = (16 + 4 + 50) + (16 + 4 + 200);

// An OP-1A file of the object layer: header metadata with one picture track, three body
// partitions of 100 content packages (an element of no track, then the picture element) and a
// fourth holding 10 elements of no track only, the third and fourth with wrong BodyOffsets.
std::string WriteBodyPartitionFile(kiv_test::HeaderBuilder *builder) {
  std::string path = kiv_test::TempDir() + "/parts.mxf";
  std::unique_ptr<klvobj::File> file = kiv_test::StartPartitionFile(path, builder);
  const uint64_t body_offsets[] = {0, 100 * CP_SIZE, 12345, 300 * CP_SIZE + 7};
  for (int p = 0; p < 4; p++) {
    kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Body_pp_key, 1, 0, body_offsets[p]);
    for (int i = 0; i < (p < 3 ? 100 : 10); i++) {
      file->writeFixedKL(&OTHER_KEY, 4, 50);
      file->writeZeros(50);
      if (p == 3) continue;
      file->writeFixedKL(&PICTURE_KEY, 4, 200);
      file->writeZeros(200);
    }
  }
  kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Footer_pp_key, 0, 0);
  kiv_test::FinishPartitionFile(file.get());
  return path;
}

TEST(EssenceChunkHelperTest, OneChunkPerBodyPartition) {
  kiv_test::HeaderBuilder builder;
  kiv_test::PictureHeader(&builder, 300);
  std::string path = WriteBodyPartitionFile(&builder);

  MXFFileReader reader;
  {
    // the open's own essence reader builds a chunk map too
    kiv_test::ReaderLogCapture open_log;
    ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << open_log.text();
  }
  kiv_test::ReaderLogCapture log;
  ASSERT_EQ(reader.GetNumInternalTrackReaders(), 1u);

  // frame wrapping: every partition from its first element to the next pack, without gaps
  EssenceStreamInfo stream = reader.GetEssenceStreamInfo();
  stream.wrapping = MXF_FRAME_WRAPPED;
  EssenceChunkHelper frames(&stream);
  frames.CreateEssenceChunkIndex(0);
  ASSERT_EQ(frames.GetNumChunks(), 4u);
  for (size_t i = 0; i < 4; i++) {
    const EssenceChunk &chunk = frames.GetChunk(i);
    EXPECT_EQ(chunk.essence_offset, (int64_t)i * 100 * CP_SIZE);
    EXPECT_EQ(chunk.size, i < 3 ? 100 * CP_SIZE : 10 * 70);
    EXPECT_TRUE(chunk.is_complete);
    EXPECT_TRUE(mxf_equals_key(&chunk.element_key, &OTHER_KEY));
  }
  EXPECT_EQ(frames.GetNumIndexedPartitions(), 5u);
  EXPECT_EQ(log.count("BodyOffset"), 2u) << log.text();
  EXPECT_TRUE(
      log.contains("W: Ignoring potential missing essence container data; partition pack's BodyOffset "
                   "0x153df > expected offset 0x153d8\n"));
  EXPECT_TRUE(
      log.contains("W: Ignoring potential overlapping essence container data; partition pack's BodyOffset "
                   "0x3039 < expected offset 0xe290\n"));

  IndexTableHelper index(&stream);
  index.SetConstantEditUnitSize({25, 1}, (uint32_t)CP_SIZE);
  index.SetEssenceDataSize(300 * CP_SIZE);
  EXPECT_EQ(ExpectEditUnitsAtKeys(&index, &frames, path, &OTHER_KEY), 300 * CP_SIZE);

  // clip wrapping: an element of no track is no track's clip, and is no clip byte either
  stream.wrapping = MXF_CLIP_WRAPPED;
  EssenceChunkHelper stray(&stream);
  try {
    stray.CreateEssenceChunkIndex(0);
    ADD_FAILURE() << "an element of no track made " << stray.GetNumChunks() << " clip chunks";
  } catch (const KIVException &e) {
    char expected[160];
    snprintf(expected, sizeof(expected),
             "Clip-wrapped essence element at file position 0x%" PRIx64
             " names track number 0x16010107, which no track read from the file has",
             (uint64_t)frames.GetChunk(0).file_position);
    EXPECT_STREQ(e.what(), expected);
  }
  // with that element's number a track's too, the track has an element in every content package:
  // the second in a partition is no clip's
  stream.track_numbers[mxf_get_track_number(&OTHER_KEY)] = 0;
  EssenceChunkHelper clips(&stream);
  std::string failure = kiv_test::failure_of([&] { clips.CreateEssenceChunkIndex(0); });
  EXPECT_NE(failure.find("Essence element of track number 0x16010107 at file position 0x"), std::string::npos)
      << failure;
  EXPECT_NE(failure.find("in one partition: a clip is one element"), std::string::npos) << failure;
  stream.track_numbers.erase(mxf_get_track_number(&OTHER_KEY));

  // an edit unit 10 bytes past the end of a growing chunk is accepted; of a complete one not
  stream.wrapping = MXF_FRAME_WRAPPED;
  EssenceChunkHelper growing(&stream);
  growing.AppendChunk(1, 1020, &PICTURE_KEY, 4, 200);
  EXPECT_EQ(growing.GetChunk(0).file_position, 1000);
  growing.UpdateLastChunk(2000, false);
  EXPECT_EQ(growing.GetEssenceDataSize(), 1000);
  mxfKey key;
  int64_t position;
  growing.GetKeyAndFilePosition(990, 20, &key, &position);
  EXPECT_EQ(position, 1990);
  growing.UpdateLastChunk(2000, true);
  EXPECT_EQ(kiv_test::failure_of([&] { growing.GetKeyAndFilePosition(990, 20, &key, &position); }),
            "Failed to find edit unit (off=0x3de,size=0x14) in essence container");
  EXPECT_EQ(growing.GetFilePosition(1000), 2000);
  EXPECT_EQ(kiv_test::failure_of([&] { growing.GetFilePosition(1001); }),
            "Failed to find edit unit offset (off=0x3e9) in essence container");
  EXPECT_EQ(kiv_test::failure_of([&] { growing.GetEssenceOffset(999); }),
            "Failed to find edit unit file position (pos=0x3e7) in essence container");

  // the Avid first frame offset moves the first clip chunk into its element
  stream.wrapping = MXF_CLIP_WRAPPED;
  EssenceChunkHelper avid(&stream);
  avid.SetAvidFirstFrameOffset(4096);
  avid.AppendChunk(1, 5000, &PICTURE_KEY, 4, 10000);
  avid.AppendChunk(2, 20000, &PICTURE_KEY, 4, 10000);
  EXPECT_EQ(avid.GetChunk(0).file_position, 9096);
  EXPECT_EQ(avid.GetChunk(0).size, 10000 - 4096);
  EXPECT_EQ(avid.GetChunk(1).essence_offset, 10000 - 4096);
  EXPECT_EQ(avid.GetChunk(1).file_position, 20000);
  EXPECT_EQ(avid.GetFilePosition(0), 9096);
  EXPECT_EQ(avid.GetFilePosition(5904), 20000);  // the shared end belongs to the earlier chunk's range
  EXPECT_EQ(avid.GetFilePosition(5905), 20001);
  EXPECT_EQ(avid.GetFilePosition(10), 9106);  // the cursor goes back
}

}  // namespace
