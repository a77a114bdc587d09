/*
 * Checks which files the output manager opens for each track and which bytes end up in them.
 * Tracks are added with an index, a track info and a flag that gives picture and sound files the
 * ending .klv instead of .raw. The files are then looked up by track and child key, and frames are
 * written through the same indices. Contents are read back after the manager is destroyed, because
 * that is what closes the files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apps/kivdump/OutputFileManager.h"
#include "src/common/KIVException.h"
#include "src/frame/Frame.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

namespace {

MXFSoundTrackInfo sound_info(EssenceType type, uint32_t channels) {
  MXFSoundTrackInfo info;
  info.data_def = MXF_SOUND_DDEF;
  info.essence_type = type;
  info.channel_count = channels;
  info.bits_per_sample = 16;
  // Two bytes per 16-bit sample for each channel: 4 for stereo, so the 8 bytes written below are
  // two samples per channel.
  info.block_align = (uint16_t)(2 * channels);
  return info;
}

}  // namespace

TEST(OutputFileManager, FileNamesPerKindAndChannel) {
  string dir = kiv_test::TempDir();
  MXFPictureTrackInfo picture;
  picture.data_def = MXF_PICTURE_DDEF;
  MXFDataTrackInfo timed_text;
  timed_text.data_def = MXF_DATA_DDEF;
  timed_text.essence_type = Timed_Text;
  // a stream listed twice is one file
  timed_text.timed_text_manifest = new TimedTextManifest();
  for (uint32_t stream_id : {3u, 4u, 3u}) {
    TimedTextAncillaryResource resource;
    resource.stream_id = stream_id;
    timed_text.timed_text_manifest->ancillary_resources.push_back(resource);
  }
  MXFSoundTrackInfo stereo = sound_info(WAVE_PCM, 2);
  MXFSoundTrackInfo mono = sound_info(WAVE_PCM, 1);
  // Two channels like the stereo track, yet the table expects a single main file: deinterleaving
  // does not split this essence type.
  MXFSoundTrackInfo mga = sound_info(MGA, 2);
  MXFPictureTrackInfo other;
  other.data_def = MXF_UNKNOWN_DDEF;

  unique_ptr<OutputFileManager> owned(new OutputFileManager());
  OutputFileManager &manager = *owned;
  manager.SetPrefix(dir + "/out");
  manager.SetSoundDeinterleave(true);
  // The number in a name counts tracks of one kind, not the track index: pictures 0 and 5 become
  // v0 and v1.
  manager.AddTrackFile(0, &picture, false);
  manager.AddTrackFile(1, &stereo, false);
  manager.AddTrackFile(2, &mono, true);
  manager.AddTrackFile(3, &mga, false);
  manager.AddTrackFile(4, &timed_text, true);
  manager.AddTrackFile(5, &picture, true);
  manager.AddTrackFile(6, &other, false);

  struct Case {
    size_t track;
    uint32_t child;
    const char *name;
  };
  // The child key is the channel index for split sound and the stream ID for timed text resources.
  const Case cases[] = {
      {0, OutputFileManager::MAIN_FILE_KEY, "out_v0.raw"},
      {1, 0, "out_a0_0.raw"},
      {1, 1, "out_a0_1.raw"},
      {2, OutputFileManager::MAIN_FILE_KEY, "out_a1.klv"},
      {3, OutputFileManager::MAIN_FILE_KEY, "out_a2.raw"},
      {4, OutputFileManager::MAIN_FILE_KEY, "out_d0.xml"},
      {4, 3, "out_d0_3.raw"},
      {4, 4, "out_d0_4.raw"},
      {5, OutputFileManager::MAIN_FILE_KEY, "out_v1.klv"},
      {6, OutputFileManager::MAIN_FILE_KEY, "out_x0.raw"},
  };
  for (const Case &c : cases) {
    FILE *file = nullptr;
    string name;
    manager.GetTrackFile(c.track, c.child, &file, &name);
    EXPECT_EQ(name, dir + "/" + c.name);
    EXPECT_NE(file, nullptr);
  }
  FILE *file;
  string name;
  // Track 1 has channel files but no main file, and track 9 was not added.
  EXPECT_THROW(manager.GetTrackFile(1, &file, &name), out_of_range);
  EXPECT_THROW(manager.GetTrackFile(9, &file, &name), out_of_range);

  // Frames: interleaved sound split per channel, KLV with its 8-byte length.
  DefaultFrame frame;
  frame.Grow(8);
  const uint8_t samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  memcpy(frame.GetBytesAvailable(), samples, 8);
  frame.SetSize(8);
  frame.element_key = mxfUL{0x06, 0x0e, 0x2b, 0x34, 1, 2, 1, 1, 0x0d, 1, 3, 1, 0x16, 1, 2, 1};
  manager.WriteFrame(1, &stereo, &frame, false);
  manager.WriteFrame(2, &mono, &frame, true);
  manager.WriteFrame(4, &timed_text, &frame, false);
  owned.reset();  // closes the files

  EXPECT_EQ(kiv_test::ReadFileBytes(dir + "/out_a0_0.raw"), (vector<unsigned char>{1, 2, 5, 6}));
  EXPECT_EQ(kiv_test::ReadFileBytes(dir + "/out_a0_1.raw"), (vector<unsigned char>{3, 4, 7, 8}));
  vector<unsigned char> klv = kiv_test::ReadFileBytes(dir + "/out_a1.klv");
  // After the 16 key bytes, 0x87 announces seven length bytes, which hold 8; the samples follow.
  vector<unsigned char> expected = {0x06, 0x0e, 0x2b, 0x34, 1, 2, 1, 1, 0x0d, 1, 3, 1, 0x16, 1, 2, 1,
                                    0x87, 0,    0,    0,    0, 0, 0, 8, 1,    2, 3, 4, 5,    6, 7, 8};
  EXPECT_EQ(klv, expected);
  // The frame written to the timed text track must not reach its XML file.
  EXPECT_TRUE(kiv_test::ReadFileBytes(dir + "/out_d0.xml").empty());
}

TEST(OutputFileManager, UnopenableFileFails) {
  MXFPictureTrackInfo picture;
  picture.data_def = MXF_PICTURE_DDEF;
  OutputFileManager manager;
  // Opening a file does not create its parent directory, so AddTrackFile itself has to fail here.
  manager.SetPrefix(kiv_test::TempDir() + "/missing_dir/out");
  EXPECT_THROW(manager.AddTrackFile(0, &picture, false), kiv::LoggedFailure);
}
