// The essence chunk map over ffmpeg-made files, together with their index tables, and over
// chunks appended by hand.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_essence_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/File.h"
#include "src/mxf_reader/EssenceChunkHelper.h"
#include "src/mxf_reader/IndexTableHelper.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "test/support/common/failure_capture.h"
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

    IndexTableHelper index(&reader);
    index.ExtractIndexTable();
    ASSERT_TRUE(index.IsComplete());
    int64_t first_size = 0;
    if (index.HaveEditUnitSize(0)) {
      int64_t offset;
      index.GetEditUnit(0, &offset, &first_size);
    }
    EssenceChunkHelper chunks(&reader);
    chunks.CreateEssenceChunkIndex(first_size);
    ASSERT_GT(chunks.GetNumChunks(), 0u);
    EXPECT_TRUE(chunks.IsComplete());
    EXPECT_EQ(reader.GetEssenceWrapping(), c.wrapping);
    index.SetEssenceDataSize(chunks.GetEssenceDataSize());
    index.SetIsComplete();
    ASSERT_EQ(index.GetDuration(), c.duration);

    std::unique_ptr<FILE, int (*)(FILE *)> raw(fopen(path.c_str(), "rb"), fclose);
    int64_t end = 0;
    for (int64_t p = 0; p < index.GetDuration(); p++) {
      int64_t offset;
      int64_t size;
      index.GetEditUnit(p, &offset, &size);
      EXPECT_EQ(offset, end) << p;
      end = offset + size;
      mxfKey key;
      int64_t position;
      chunks.GetKeyAndFilePosition(offset, size, &key, &position);
      mxfKey found = ReadKey(raw.get(), position);
      EXPECT_TRUE(mxf_equals_key(&found, &key)) << p;
      EXPECT_EQ(chunks.GetEssenceOffset(position), offset);
    }
    EXPECT_EQ(end, chunks.GetEssenceDataSize());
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
    reader.SetEssenceWrapping(MXF_UNKNOWN_WRAPPING_TYPE);
    EssenceChunkHelper chunks(&reader);
    chunks.CreateEssenceChunkIndex(c.first_edit_unit_size);
    EXPECT_EQ(reader.GetEssenceWrapping(), c.wrapping) << c.first_edit_unit_size;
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
  EXPECT_EQ(reader.GetEssenceWrapping(), MXF_FRAME_WRAPPED);
  reader.SetEssenceWrapping(MXF_UNKNOWN_WRAPPING_TYPE);

  IndexTableHelper index(&reader);
  index.ExtractIndexTable();
  ASSERT_TRUE(index.IsComplete());
  int64_t offset;
  int64_t first_size;
  index.GetEditUnit(0, &offset, &first_size);
  EssenceChunkHelper chunks(&reader);
  chunks.CreateEssenceChunkIndex(first_size);
  EXPECT_EQ(reader.GetEssenceWrapping(), MXF_CLIP_WRAPPED);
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

}  // namespace
