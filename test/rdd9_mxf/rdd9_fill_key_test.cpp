#include <gtest/gtest.h>

#include <cstring>

#include "objects/File.h"
#include "objects/Partition.h"
#include "src/rdd9_mxf/RDD9ContentPackage.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/rdd9_mxf/RDD9PCMTrack.h"
#include "test/support/rdd9_mxf/rdd9_file_support.h"
#include "src/rdd9_mxf/RDD9IndexTable.h"
#include "test/support/mxf_op1a/op1a_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::Hex;
using kiv_test::MemoryMXFFile;
using kiv_test::Slice;

// The system item's fill uses the fill key in force, which the RDD 9 file writer switches; the
// switch is process-wide, so it runs in a process of its own.
TEST(RDD9FillKeyTest, SystemItemFillUsesTheKeyInForce) {
  memcpy(&g_KLVFill_key, &g_CompliantKLVFill_key, sizeof(g_KLVFill_key));
  const mxfRational rate = {25, 1};
  MemoryMXFFile file;
  RDD9IndexTable table(1, 2, rate, false);
  RDD9ContentPackageManager manager(file.get(), &table, rate);
  const mxfKey key = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x16, 0x01, 0x03, 0x00};
  manager.RegisterSoundTrackElement(0, key, {1920}, 2);
  table.RegisterSoundTrackElement(0);
  manager.PrepareWrite();
  table.PrepareWrite();
  std::vector<uint8_t> samples(3840, 0);
  manager.WriteSamples(0, samples.data(), 3840, 1920);
  ASSERT_TRUE(manager.HaveContentPackage(false));
  manager.WriteNextContentPackage();

  Bytes bytes = file.bytes();
  ASSERT_EQ(512u + 4096u, bytes.size());
  EXPECT_EQ(0x54, bytes[20]);  // sound only
  EXPECT_EQ(Hex("06 0e 2b 34 01 01 01 02 03 01 02 10 01 00 00 00  83 00 01 8b"), Slice(bytes, 97, 20));
  // The sound element's own fill of 4096 - 20 - 3840 = 236 bytes.
  EXPECT_EQ(Hex("06 0e 2b 34 01 01 01 02 03 01 02 10 01 00 00 00  83 00 00 d8"), Slice(bytes, 512 + 3860, 20));
}

// The writer switches the key to the version-2 one, except in its SMPTE 377-2004 flavour, which
// also writes version 1.2 packs, Preface version 0x0102, no Multiple Wrappings label and PCM
// descriptors at the frame rate.
TEST(RDD9FillKeyTest, WriterSwitchesTheKeyOutsideTheOldFlavour) {
  const mxfKey version1_key = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01,
                               0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};
  const mxfRational rate = {25, 1};
  struct Case {
    int flavour;
    const mxfKey &fill_key;
    uint8_t minor_version;
    uint16_t preface_version;
    size_t labels;
    mxfRational sound_sample_rate;
  } cases[] = {
      {RDD9File::RDD9_SMPTE_377_2004_FLAVOUR, version1_key, 2, 0x0102, 2, {25, 1}},
      {0, g_CompliantKLVFill_key, 3, 0x0103, 3, {48000, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flavour);
    memcpy(&g_KLVFill_key, &version1_key, sizeof(g_KLVFill_key));
    std::string path = kiv_test::TempPath("flavour.mxf");
    {
      RDD9File file(c.flavour, klvobj::File::openNew(path), rate);
      file.CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
      file.CreateTrack(WAVE_PCM);
      file.CreateTrack(WAVE_PCM);
      file.PrepareWrite();
      file.CompleteWrite();
    }
    EXPECT_TRUE(mxf_equals_key(&g_KLVFill_key, &c.fill_key));
    Bytes bytes = kiv_test::ReadFileBytes(path);
    // the fill after the header partition pack, whose length has 4 bytes
    ASSERT_EQ(0x83, bytes[16]);
    size_t fill_offset = 20 + ((size_t)bytes[17] << 16 | (size_t)bytes[18] << 8 | bytes[19]);
    EXPECT_EQ(Bytes((const uint8_t *)&c.fill_key, (const uint8_t *)&c.fill_key + 16), Slice(bytes, fill_offset, 16));
    EXPECT_EQ(c.minor_version, bytes[23]);

    rdd9_test::HeaderMetadataReader reader(path);
    EXPECT_EQ(c.preface_version, reader.preface()->getVersion());
    EXPECT_EQ(c.labels, reader.preface()->getEssenceContainers().size());
    klvobj::MultipleDescriptor *descriptor =
        dynamic_cast<klvobj::MultipleDescriptor *>(reader.file_source_package()->getDescriptor());
    ASSERT_TRUE(descriptor);
    klvobj::FileDescriptor *sound = dynamic_cast<klvobj::FileDescriptor *>(descriptor->getSubDescriptorUIDs().at(1));
    ASSERT_TRUE(sound);
    mxfRational sample_rate = sound->getSampleRate();
    EXPECT_EQ(c.sound_sample_rate.numerator, sample_rate.numerator);
    EXPECT_EQ(c.sound_sample_rate.denominator, sample_rate.denominator);
  }
}
