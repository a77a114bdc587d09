// Reading damaged and incomplete files: the end of what an incomplete file holds is an ordinary
// end without a read error, damage is a read error about the file, and a walked content package
// that does not keep the layout of the ones before it is damage, never two edit units handed out
// as one.
#include <cinttypes>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_index_table.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "objects/File.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFGroupReader.h"
#include "src/mxf_reader/MXFSequenceReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/apps/mxf_set_items.h"
#include "test/support/mxf_reader/essence_file_support.h"
#include "test/support/mxf_reader/read_support.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

using kiv_test::ReadFrame;
using kiv_test::ReadOne;

// The essence elements of a file in order.
std::vector<kiv_test::FileKLV> Elements(const std::string &path) {
  std::vector<kiv_test::FileKLV> elements;
  for (const kiv_test::FileKLV &klv : kiv_test::ReadFileKLVs(path)) {
    if (mxf_is_gc_essence_element(&klv.key)) elements.push_back(klv);
  }
  return elements;
}

std::string WriteFile(const std::string &name, uint32_t frames, bool picture) {
  std::string path = kiv_test::TempPath(name);
  kiv_test::OP1AFixture fixture;
  fixture.frames = frames;
  fixture.picture = picture;
  kiv_test::WriteOP1AFile(path, fixture);
  return path;
}

// One edit unit at a time until a read delivers none: what was delivered, and the reader's last
// read error message ("" for none).
struct ReadResult {
  std::vector<std::vector<ReadFrame>> edit_units;
  std::string error;
  int64_t end_position = 0;
};

ReadResult ReadUntilEnd(MXFReader *reader) {
  ReadResult result;
  for (int i = 0; i < 100; i++) {
    std::vector<ReadFrame> frames = ReadOne(reader);
    if (frames.empty()) break;
    result.edit_units.push_back(frames);
  }
  if (reader->ReadError()) result.error = reader->ReadErrorMessage();
  result.end_position = reader->GetPosition();
  return result;
}

ReadResult ReadFile(const std::string &path, bool use_index, MXFFileReader::OpenResult *open_result = nullptr) {
  MXFFileReader reader;
  reader.SetEnableIndexFile(use_index);
  kiv_test::ReaderLogCapture log;
  MXFFileReader::OpenResult result = reader.Open(path);
  if (open_result) *open_result = result;
  if (result != MXFFileReader::MXF_RESULT_SUCCESS) return ReadResult();
  return ReadUntilEnd(&reader);
}

// A file cut anywhere inside its third content package (no footer, its header closed and
// complete) reads its first two edit units, and then reads nothing without a read error, at the
// same position each time, one edit unit at a time or many at once.
TEST(EssenceDamageTest, CutFileEndsAtItsLastWholeEditUnit) {
  std::string path = WriteFile("whole.mxf", 4, true);
  ReadResult whole = ReadFile(path, true);
  ASSERT_EQ(whole.edit_units.size(), 4u);
  std::vector<kiv_test::FileKLV> elements = Elements(path);
  ASSERT_EQ(elements.size(), 12u);
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  const kiv_test::FileKLV &picture = elements[6];
  const kiv_test::FileKLV &sound = elements[7];
  struct Cut {
    const char *name;
    int64_t size;
  } cuts[] = {
      {"at the content package", picture.position},       {"inside the first key", picture.position + 5},
      {"inside the first length", picture.position + 17}, {"inside the picture", picture.position + 1000},
      {"inside a sound element", sound.position + 100},   {"before the last element", elements[8].position},
  };
  for (const Cut &cut : cuts) {
    SCOPED_TRACE(cut.name);
    std::string cut_path = kiv_test::TempPath("cut.mxf");
    kiv_test::WriteFileBytes(cut_path, std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut.size));
    for (bool use_index : {true, false}) {
      SCOPED_TRACE(use_index);
      MXFFileReader reader;
      reader.SetEnableIndexFile(use_index);
      kiv_test::ReaderLogCapture log;
      ASSERT_EQ(reader.Open(cut_path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
      EXPECT_FALSE(reader.IsComplete());
      ReadResult result = ReadUntilEnd(&reader);
      EXPECT_EQ(result.error, "");
      ASSERT_EQ(result.edit_units.size(), 2u);
      EXPECT_TRUE(result.edit_units[0] == whole.edit_units[0]);
      EXPECT_TRUE(result.edit_units[1] == whole.edit_units[1]);
      EXPECT_EQ(result.end_position, 2);
      EXPECT_EQ(reader.Read(1), 0u);
      EXPECT_FALSE(reader.ReadError());
      EXPECT_EQ(reader.GetPosition(), 2);

      // a read of many edit units delivers the whole ones
      reader.Seek(0);
      EXPECT_EQ(reader.Read(4), 2u);
      EXPECT_FALSE(reader.ReadError()) << reader.ReadErrorMessage();
      EXPECT_EQ(reader.GetPosition(), 2);
      for (size_t t = 0; t < reader.GetNumTrackReaders(); t++) {
        std::unique_ptr<Frame> frame(reader.GetTrackReader(t)->GetFrameBuffer()->GetLastFrame(true));
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->read_samples, 2u);
        std::vector<uint8_t> expected = whole.edit_units[0][t].bytes;
        expected.insert(expected.end(), whole.edit_units[1][t].bytes.begin(), whole.edit_units[1][t].bytes.end());
        EXPECT_TRUE(std::vector<uint8_t>(frame->GetBytes(), frame->GetBytes() + frame->GetSize()) == expected);
      }

      // once the rest is written, as to a growing file, reading goes on from there to the end
      {
        std::unique_ptr<klvobj::File> file(klvobj::File::openModify(cut_path));
        file->seek(0, SEEK_END);
        file->write(&bytes[(size_t)cut.size], (uint32_t)(bytes.size() - (size_t)cut.size));
      }
      ReadResult rest = ReadUntilEnd(&reader);
      EXPECT_EQ(rest.error, "");
      ASSERT_EQ(rest.edit_units.size(), 2u);
      EXPECT_TRUE(rest.edit_units[0] == whole.edit_units[2]);
      EXPECT_TRUE(rest.edit_units[1] == whole.edit_units[3]);
      kiv_test::WriteFileBytes(cut_path, std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut.size));
    }
  }
}

// A copy of the file with the key of each of the given elements replaced by the KLV fill key
// (same length), and, with no_index, its index table segments turned into fill as well.
std::string FilledCopy(const std::string &path, const std::string &name, const std::vector<size_t> &elements,
                       bool no_index = false) {
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  std::vector<kiv_test::FileKLV> all = Elements(path);
  for (size_t e : elements) memcpy(&bytes[(size_t)all[e].position], &g_CompliantKLVFill_key, sizeof(mxfKey));
  if (no_index) {
    for (const kiv_test::FileKLV &klv : kiv_test::ReadFileKLVs(path)) {
      if (mxf_is_index_table_segment(&klv.key))
        memcpy(&bytes[(size_t)klv.position], &g_CompliantKLVFill_key, sizeof(mxfKey));
    }
  }
  std::string copy = kiv_test::TempPath(name);
  kiv_test::WriteFileBytes(copy, bytes);
  return copy;
}

// Two PCM tracks, three edit units, the first element of the second content package made fill:
// read with the index, the package is refused by its first key; walked, the package found next
// is not where the index (met before the essence) places edit unit 1: a read error about the
// file, not the assertion of the code that notices it. Edit unit 0 is whole either way.
TEST(EssenceDamageTest, ContentPackageWhereTheIndexDoesNotPlaceIt) {
  std::string path = WriteFile("pcm.mxf", 3, false);
  ReadResult whole = ReadFile(path, true);
  ASSERT_EQ(whole.edit_units.size(), 3u);
  std::string damaged = FilledCopy(path, "damaged.mxf", {2});
  std::vector<kiv_test::FileKLV> elements = Elements(path);

  ReadResult indexed = ReadFile(damaged, true);
  ASSERT_EQ(indexed.edit_units.size(), 1u);
  EXPECT_TRUE(indexed.edit_units[0] == whole.edit_units[0]);
  EXPECT_EQ(indexed.error, "First element in content package has different key than before");
  EXPECT_EQ(indexed.end_position, 1);

  ReadResult walked = ReadFile(damaged, false);
  ASSERT_EQ(walked.edit_units.size(), 1u);
  EXPECT_TRUE(walked.edit_units[0] == whole.edit_units[0]);
  char message[200];
  snprintf(message, sizeof(message),
           "Content package of edit unit 1 found at file position 0x%llx where the index places it at 0x%llx",
           (unsigned long long)elements[4].position, (unsigned long long)elements[2].position);
  EXPECT_EQ(walked.error, message);
  EXPECT_EQ(walked.end_position, 1);
}

// A copy of the file without the given byte range.
std::string CutOutCopy(const std::string &path, const std::string &name, int64_t start, int64_t end) {
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  bytes.erase(bytes.begin() + start, bytes.begin() + end);
  std::string copy = kiv_test::TempPath(name);
  kiv_test::WriteFileBytes(copy, bytes);
  return copy;
}

// Walking without an index, a content package runs until the first element's key comes round
// again. When that element of a package is made fill or deleted, the package before it would
// take the next one's elements as its own (sound frames of two edit units, three pictures of
// four); instead the elements past the layout of the packages before start the next package,
// whose first key fails the read. The same holds for the first package (no layout yet), which
// ends at a track met twice.
TEST(EssenceDamageTest, WalkedPackagesAreNeverMerged) {
  std::string av = WriteFile("av.mxf", 4, true);
  std::string pcm = WriteFile("pcm.mxf", 3, false);
  ReadResult av_whole = ReadFile(av, true);
  ReadResult pcm_whole = ReadFile(pcm, true);
  ASSERT_EQ(av_whole.edit_units.size(), 4u);
  ASSERT_EQ(pcm_whole.edit_units.size(), 3u);
  std::vector<kiv_test::FileKLV> av_elements = Elements(av);
  int64_t av_footer = 0;
  for (const kiv_test::FileKLV &klv : kiv_test::ReadFileKLVs(av)) {
    if (mxf_is_footer_partition_pack(&klv.key)) av_footer = klv.position;
  }
  ASSERT_GT(av_footer, 0);
  std::string av_unindexed = FilledCopy(av, "av_unindexed.mxf", {}, true);
  std::vector<unsigned char> unindexed_bytes = kiv_test::ReadFileBytes(av_unindexed);
  std::string av_no_footer = kiv_test::TempPath("av_no_footer.mxf");
  kiv_test::WriteFileBytes(av_no_footer,
                           std::vector<unsigned char>(unindexed_bytes.begin(), unindexed_bytes.begin() + av_footer));
  const kiv_test::FileKLV &third_picture = av_elements[6];
  int64_t third_picture_end = third_picture.position + 16 + third_picture.llen + (int64_t)third_picture.len;

  struct Case {
    const char *name;
    std::string path;
    const ReadResult *whole;
    size_t delivered;
  } cases[] = {
      {"picture made fill", FilledCopy(av, "av_fill.mxf", {6}, true), &av_whole, 2},
      {"picture made fill, no footer", FilledCopy(av_no_footer, "av_fill_no_footer.mxf", {6}), &av_whole, 2},
      {"picture deleted", CutOutCopy(av_unindexed, "av_deleted.mxf", third_picture.position, third_picture_end),
       &av_whole, 2},
      {"first sound element of the second package made fill", FilledCopy(pcm, "pcm_fill.mxf", {2}, true), &pcm_whole,
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult walked = ReadFile(c.path, false);
    ASSERT_EQ(walked.edit_units.size(), c.delivered);
    for (size_t i = 0; i < c.delivered; i++) EXPECT_TRUE(walked.edit_units[i] == c.whole->edit_units[i]) << i;
    EXPECT_EQ(walked.error, "First element in content package has different key than before");
    EXPECT_EQ(walked.end_position, (int64_t)c.delivered);
  }
  // the intact files walk to their end
  for (const std::string &path : {av_unindexed, av_no_footer}) {
    ReadResult walked = ReadFile(path, false);
    EXPECT_EQ(walked.error, "");
    EXPECT_EQ(walked.edit_units.size(), 4u);
    EXPECT_TRUE(walked.edit_units == av_whole.edit_units);
  }
}

// A walked package that lacks an element of the layout, holds another one in its place, or a PCM
// element of a size its track does not allow, is a damaged edit unit: a read error that names it.
TEST(EssenceDamageTest, WalkedPackageOutOfLayout) {
  std::string av = WriteFile("av.mxf", 4, true);
  std::vector<kiv_test::FileKLV> elements = Elements(av);
  std::string unindexed = FilledCopy(av, "av_unindexed.mxf", {}, true);
  ReadResult whole = ReadFile(av, true);
  const kiv_test::FileKLV &sound = elements[7];
  std::string missing =
      CutOutCopy(unindexed, "missing.mxf", sound.position, sound.position + 16 + sound.llen + (int64_t)sound.len);
  // the second sound element of the third package renamed as the first track's
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(unindexed);
  memcpy(&bytes[(size_t)elements[8].position], &bytes[(size_t)elements[7].position], sizeof(mxfKey));
  std::string swapped = kiv_test::TempPath("swapped.mxf");
  kiv_test::WriteFileBytes(swapped, bytes);

  struct Case {
    const char *name;
    std::string path;
    size_t element;
    int64_t element_position;
  } cases[] = {
      {"a sound element deleted", missing, 1, elements[8].position - (int64_t)(16 + sound.llen + sound.len)},
      {"a sound element of the other track", swapped, 2, elements[8].position},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ReadResult walked = ReadFile(c.path, false);
    ASSERT_EQ(walked.edit_units.size(), 2u);
    EXPECT_TRUE(walked.edit_units[1] == whole.edit_units[1]);
    char message[300];
    snprintf(message, sizeof(message),
             "Content package of edit unit 2 at file position 0x%llx does not hold the elements of the packages "
             "before it: element %zu at file position 0x%llx differs",
             (unsigned long long)elements[6].position, c.element, (unsigned long long)c.element_position);
    EXPECT_EQ(walked.error, message);
    EXPECT_EQ(walked.end_position, 2);
  }

  // a PCM element of a size that 1920 samples of 2 bytes are not
  ASSERT_EQ(sound.llen, 4);
  bytes = kiv_test::ReadFileBytes(unindexed);
  bytes[(size_t)sound.position + 18] = 3000 >> 8;
  bytes[(size_t)sound.position + 19] = 3000 & 0xff;
  std::string short_sound = kiv_test::TempPath("short_sound.mxf");
  kiv_test::WriteFileBytes(short_sound, bytes);
  ReadResult walked = ReadFile(short_sound, false);
  EXPECT_EQ(walked.edit_units.size(), 2u);
  char message[300];
  snprintf(message, sizeof(message),
           "Sound element of 3000 bytes at file position 0x%llx in the content package of edit unit 2 is no size the "
           "track's sample sequence allows",
           (unsigned long long)(sound.position + 20));
  EXPECT_EQ(walked.error, message);
}

// The local items of a header metadata set: tag to the offset of its value in the file.
std::map<uint16_t, size_t> LocalItems(const std::vector<unsigned char> &bytes, const kiv_test::FileKLV &set) {
  std::map<uint16_t, size_t> items;
  size_t pos = (size_t)set.position + 16 + set.llen;
  size_t end = pos + (size_t)set.len;
  while (pos + 4 <= end) {
    uint16_t tag = (uint16_t)(bytes[pos] << 8 | bytes[pos + 1]);
    size_t len = (size_t)(bytes[pos + 2] << 8 | bytes[pos + 3]);
    items[tag] = pos + 4;
    pos += 4 + len;
  }
  return items;
}

// A copy of the file whose file source package tracks have the given Origin.
std::string OriginCopy(const std::string &path, const std::string &name, int64_t origin) {
  const uint8_t SOURCE_PACKAGE[] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                    0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x37, 0x00};
  const uint8_t TRACK[] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                           0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x3b, 0x00};
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  std::vector<kiv_test::FileKLV> klvs = kiv_test::ReadFileKLVs(path);
  std::vector<std::vector<unsigned char>> file_tracks;
  for (const kiv_test::FileKLV &klv : klvs) {
    if (memcmp(&klv.key, SOURCE_PACKAGE, 16) != 0) continue;
    size_t tracks = LocalItems(bytes, klv).at(0x4403);
    uint32_t count =
        (uint32_t)(bytes[tracks] << 24 | bytes[tracks + 1] << 16 | bytes[tracks + 2] << 8 | bytes[tracks + 3]);
    for (uint32_t i = 0; i < count; i++) {
      size_t uid = tracks + 8 + 16 * i;
      file_tracks.emplace_back(bytes.begin() + uid, bytes.begin() + uid + 16);
    }
  }
  int patched = 0;
  for (const kiv_test::FileKLV &klv : klvs) {
    if (memcmp(&klv.key, TRACK, 16) != 0) continue;
    std::map<uint16_t, size_t> items = LocalItems(bytes, klv);
    std::vector<unsigned char> uid(bytes.begin() + items.at(0x3c0a), bytes.begin() + items.at(0x3c0a) + 16);
    bool is_file_track = false;
    for (const std::vector<unsigned char> &file_track : file_tracks) is_file_track = is_file_track || file_track == uid;
    if (!is_file_track) continue;
    for (int b = 0; b < 8; b++) bytes[items.at(0x4b02) + b] = (unsigned char)((uint64_t)origin >> (56 - 8 * b));
    patched++;
  }
  EXPECT_GE(patched, 3);  // the picture, the two sound tracks and the timecode track
  std::string copy = kiv_test::TempPath(name);
  kiv_test::WriteFileBytes(copy, bytes);
  return copy;
}

// A two-edit-unit file whose file package tracks start at or past the end of the essence is
// malformed: the open fails and says so, as does the read that walks to the end of such a file.
// Origin 1 opens (one edit unit to read), with a warning that the tracks reach past the essence.
TEST(EssenceDamageTest, OriginAgainstTheEssence) {
  std::string path = WriteFile("two.mxf", 2, true);
  ReadResult whole = ReadFile(path, true);
  ASSERT_EQ(whole.edit_units.size(), 2u);
  for (int64_t origin : {(int64_t)2, (int64_t)0x20, (int64_t)0x200000}) {
    SCOPED_TRACE(origin);
    std::string patched = OriginCopy(path, "origin.mxf", origin);
    kiv_test::ReaderLogCapture log;
    MXFFileReader reader;
    EXPECT_EQ(reader.Open(patched), MXFFileReader::MXF_RESULT_INVALID_FILE);
    EXPECT_TRUE(log.contains("E: File package track origin " + std::to_string(origin) +
                             " is at or beyond the end of the essence (2 edit units)\n"))
        << log.text();

    // walked, the reader learns the essence's end at the footer
    MXFFileReader walked;
    walked.SetEnableIndexFile(false);
    ASSERT_EQ(walked.Open(patched), MXFFileReader::MXF_RESULT_SUCCESS);
    ReadResult result = ReadUntilEnd(&walked);
    EXPECT_EQ(result.error, "File package track origin " + std::to_string(origin) +
                                " is at or beyond the end of the essence (2 edit units)");
  }

  std::string patched = OriginCopy(path, "origin_1.mxf", 1);
  kiv_test::ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(patched), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  EXPECT_TRUE(log.contains("W: Essence index duration 2 is less than track origin 1 plus duration 2\n")) << log.text();
  EXPECT_EQ(reader.GetFileOrigin(), 1);
  EXPECT_EQ(reader.GetMaxAvailablePrecharge(0), -1);
  EXPECT_EQ(reader.GetReadStartPosition(), 0);
  EXPECT_EQ(reader.GetReadDuration(), 2);
  ReadResult result = ReadUntilEnd(&reader);
  EXPECT_EQ(result.error, "");
  ASSERT_EQ(result.edit_units.size(), 1u);
  for (size_t t = 0; t < 3; t++) EXPECT_TRUE(result.edit_units[0][t].bytes == whole.edit_units[1][t].bytes) << t;
}

MXFFileReader *OpenReader(const std::string &path, bool use_index) {
  std::unique_ptr<MXFFileReader> reader(new MXFFileReader());
  reader->SetEnableIndexFile(use_index);
  kiv_test::ReaderLogCapture log;
  EXPECT_EQ(reader->Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  return reader.release();
}

// The group and sequence readers hand on what their file readers tell: the end of an incomplete
// file is no read error, damage is one with the file reader's message.
TEST(EssenceDamageTest, GroupAndSequenceReadersPassItOn) {
  std::string av = WriteFile("av.mxf", 4, true);
  ReadResult whole = ReadFile(av, true);
  std::vector<kiv_test::FileKLV> elements = Elements(av);
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(av);
  std::string cut = kiv_test::TempPath("cut.mxf");
  kiv_test::WriteFileBytes(cut, std::vector<unsigned char>(bytes.begin(), bytes.begin() + elements[6].position + 1000));
  std::string merged = FilledCopy(av, "merged.mxf", {6}, true);
  std::string pcm = FilledCopy(WriteFile("pcm.mxf", 3, false), "pcm_damaged.mxf", {2});

  struct Case {
    const char *name;
    std::string path;
    bool use_index;
    size_t delivered;
    std::string error;
  } cases[] = {
      {"cut", cut, true, 2, ""},
      {"merged when walked", merged, false, 2, "First element in content package has different key than before"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MXFGroupReader group;
    group.AddReader(OpenReader(c.path, c.use_index));
    ASSERT_TRUE(group.Finalize());
    ReadResult result = ReadUntilEnd(&group);
    EXPECT_EQ(result.error, c.error);
    ASSERT_EQ(result.edit_units.size(), c.delivered);
    for (size_t i = 0; i < c.delivered; i++) EXPECT_TRUE(result.edit_units[i] == whole.edit_units[i]) << i;
    EXPECT_EQ(result.end_position, (int64_t)c.delivered);
  }

  MXFSequenceReader sequence;
  sequence.AddReader(OpenReader(pcm, true));
  ASSERT_TRUE(sequence.Finalize(false, false));
  ReadResult result = ReadUntilEnd(&sequence);
  EXPECT_EQ(result.edit_units.size(), 1u);
  EXPECT_EQ(result.error, "First element in content package has different key than before");
  EXPECT_EQ(result.end_position, 1);
}

// A KLV the object layer cannot read inside the essence (a BER length of 9 bytes) is a read error
// that says where the file is damaged, not which call of the code failed.
TEST(EssenceDamageTest, UnreadableKLVNamesThePlace) {
  std::string path = WriteFile("pcm.mxf", 3, false);
  std::vector<kiv_test::FileKLV> elements = Elements(path);
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  bytes[(size_t)elements[3].position + 16] = 0x89;
  std::string damaged = kiv_test::TempPath("ber.mxf");
  kiv_test::WriteFileBytes(damaged, bytes);
  for (bool use_index : {true, false}) {
    SCOPED_TRACE(use_index);
    ReadResult result = ReadFile(damaged, use_index);
    EXPECT_EQ(result.edit_units.size(), 1u);
    EXPECT_EQ(result.error.rfind("The essence container is damaged or cut short near file position 0x", 0), 0u)
        << result.error;
    EXPECT_NE(result.error.find(" (edit unit 1)"), std::string::npos) << result.error;
  }
}

}  // namespace

// A clip-wrapped element whose length runs an edit unit or more past what its index's stated
// duration holds is damaged: the open fails naming it. A clip length changed by any amount ends
// the value where no KLV starts, and fails the open for that.
TEST(EssenceDamageTest, ClipLongerThanItsIndex) {
  kiv_test::OP1AFixture fixture;
  fixture.picture = false;
  fixture.sound_tracks = 1;
  fixture.clip_wrapped = true;
  std::string path = kiv_test::TempPath("clip.mxf");
  kiv_test::WriteOP1AFile(path, fixture);
  std::vector<kiv_test::FileKLV> elements = Elements(path);
  ASSERT_EQ(elements.size(), 1u);
  const kiv_test::FileKLV &clip = elements[0];
  ASSERT_EQ(clip.len, 3u * 1920 * 2);
  const uint64_t value = clip.position + 16 + clip.llen;
  for (uint64_t longer : {16u, 2u, 1u}) {
    SCOPED_TRACE(longer);
    std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
    uint64_t len = clip.len + longer;
    for (uint8_t i = 1; i < clip.llen; i++) bytes[clip.position + 16 + clip.llen - i] = (uint8_t)(len >> 8 * (i - 1));
    std::string damaged = kiv_test::TempPath("longer.mxf");
    kiv_test::WriteFileBytes(damaged, bytes);
    MXFFileReader reader;
    kiv_test::ReaderLogCapture log;
    EXPECT_EQ(reader.Open(damaged), MXFFileReader::MXF_RESULT_GENERAL_ERROR);
    char expected[200];
    snprintf(expected, sizeof(expected),
             "E: KIV exception: Clip-wrapped essence of %" PRIu64 " bytes at file position 0x%" PRIx64
             " is followed by bytes that start no KLV, at file position 0x%" PRIx64 ": its length is wrong\n",
             len, value, value + len);
    EXPECT_TRUE(log.contains(expected)) << log.text();
  }
  // the clip intact, the index's duration 8 or 1 edit units shorter
  const uint16_t INDEX_DURATION_TAG = 0x3f0d;
  for (uint64_t shorter : {8u, 1u}) {
    SCOPED_TRACE(shorter);
    std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
    std::vector<kiv_test::SetItem> durations =
        kiv_test::LocalSetItems(bytes, kiv_test::INDEX_SEGMENT_KEY, INDEX_DURATION_TAG);
    ASSERT_FALSE(durations.empty());
    for (const kiv_test::SetItem &item : durations) kiv_test::SetItemValue(&bytes, item, 5760 - shorter);
    std::string damaged = kiv_test::TempPath("index_short.mxf");
    kiv_test::WriteFileBytes(damaged, bytes);
    MXFFileReader reader;
    kiv_test::ReaderLogCapture log;
    EXPECT_EQ(reader.Open(damaged), MXFFileReader::MXF_RESULT_GENERAL_ERROR);
    EXPECT_TRUE(log.contains("E: KIV exception: Clip-wrapped essence of 11520 bytes goes on for " +
                             std::to_string(2 * shorter) + " bytes past the " + std::to_string(5760 - shorter) +
                             " edit units of 2 bytes that the index holds\n"))
        << log.text();
  }
}
