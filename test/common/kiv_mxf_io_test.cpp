#include "src/common/KIVMXFIO.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "src/common/KIVFileIO.h"
#include "objects/File.h"
#include "test/support/test_util.h"

using namespace kiv;

// Stream data goes into an MXF file through the object layer and comes back unchanged; a seek
// the file refuses is a false result, not an exception.
TEST(KIVMXFIOTest, CopiesThroughTheObjectLayerFile) {
  std::vector<uint8_t> data(20000);
  for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(i * 7 + 3);
  std::string src_path = kiv_test::TempPath("src.bin");
  std::string mxf_path = kiv_test::TempPath("out.mxf");
  kiv_test::WriteFileBytes(src_path, data);

  {
    std::unique_ptr<klvobj::File> file(klvobj::File::openNew(mxf_path));
    KIVMXFIO io(file.get());
    std::unique_ptr<KIVFileIO> src(KIVFileIO::OpenRead(src_path));
    io.Write(src.get());
    EXPECT_EQ(io.Tell(), 20000);
    EXPECT_EQ(io.Size(), 20000);

    EXPECT_TRUE(io.Seek(100, SEEK_SET));
    uint8_t patch[4] = {1, 2, 3, 4};
    EXPECT_EQ(io.Write(patch, 4), 4u);
    for (int i = 0; i < 4; i++) data[100 + i] = patch[i];

    EXPECT_FALSE(io.Seek(-1, SEEK_SET));
  }
  EXPECT_EQ(kiv_test::ReadFileBytes(mxf_path), data);

  std::unique_ptr<klvobj::File> file(klvobj::File::openRead(mxf_path));
  KIVMXFIO io(file.get());
  std::vector<uint8_t> back(30000);
  EXPECT_EQ(io.Read(back.data(), 30000), 20000u);
  back.resize(20000);
  EXPECT_EQ(back, data);
}
