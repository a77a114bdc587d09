// The essence reader over complete, indexed files: every frame of ffmpeg-made files where ffprobe
// finds its packet, the frame fields of writer-made OP-1A files, clip-wrapped groups, image
// offsets, read limits and crafted files whose numbers do not fit.
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_file.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/File.h"

#include "src/frame/Frame.h"
#include "src/mxf_reader/EssenceReader.h"
#include "src/mxf_reader/FrameMetadataReader.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFFrameBuffer.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/common/failure_capture.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/mxf_reader/essence_file_support.h"
#include "test/support/mxf_reader/partition_file_support.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::failure_of;

namespace {

struct Packet {
  int64_t pos;
  int64_t size;
  bool operator==(const Packet &other) const { return pos == other.pos && size == other.size; }
};

std::ostream &operator<<(std::ostream &os, const Packet &packet) {
  return os << "(" << packet.pos << ", " << packet.size << ")";
}

// The position and size of every packet of every stream, as ffprobe finds them.
std::vector<std::vector<Packet>> ProbePackets(const std::string &path) {
  std::string output;
  int status = kiv_test::RunCommand(
      "ffprobe -v error -show_entries packet=stream_index,pos,size -of compact=p=0 '" + path + "'", &output);
  EXPECT_EQ(status, 0) << output;
  std::vector<std::vector<Packet>> streams;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::map<std::string, std::string> fields;
    std::istringstream parts(line);
    std::string part;
    while (std::getline(parts, part, '|')) {
      size_t eq = part.find('=');
      if (eq != std::string::npos) fields[part.substr(0, eq)] = part.substr(eq + 1);
    }
    if (!fields.count("stream_index")) continue;
    size_t index = std::stoul(fields["stream_index"]);
    if (streams.size() <= index) streams.resize(index + 1);
    streams[index].push_back({std::stoll(fields["pos"]), std::stoll(fields["size"])});
  }
  return streams;
}

// A file reader opened on the path, with the essence reader that the open made.
struct OpenedFile {
  explicit OpenedFile(const std::string &path, bool skip_essence = false) {
    EXPECT_EQ(reader.Open(path, skip_essence ? 1 : 0), MXFFileReader::MXF_RESULT_SUCCESS);
    essence = reader.GetEssenceReader();
    EXPECT_TRUE(essence);
  }

  // The frame the last read pushed for internal track i, or null.
  std::unique_ptr<Frame> Take(size_t track) {
    return std::unique_ptr<Frame>(reader.GetInternalTrackReader(track)->GetFrameBuffer()->GetLastFrame(true));
  }

  MXFFileReader reader;
  EssenceReader *essence = nullptr;
};

// The file position and size of every frame of every internal track, per_read edit units per
// read.
std::vector<std::vector<Packet>> ReadFrames(const std::string &path, uint32_t per_read) {
  OpenedFile file(path);
  std::vector<std::vector<Packet>> tracks(file.reader.GetNumInternalTrackReaders());
  for (int64_t p = 0; p < file.essence->GetIndexedDuration(); p += per_read) {
    EXPECT_EQ(file.essence->Read(per_read), per_read) << p;
    for (size_t t = 0; t < tracks.size(); t++) {
      std::unique_ptr<Frame> frame = file.Take(t);
      if (!frame) {
        ADD_FAILURE() << "no frame at " << p << " of track " << t;
        continue;
      }
      EXPECT_EQ(frame->container_position, p);
      EXPECT_EQ(frame->read_samples, per_read);
      tracks[t].push_back({frame->file_position, frame->GetSize()});
    }
  }
  return tracks;
}

// Every frame that ffmpeg writes lies where ffprobe finds its packet and has its size: the key
// of a frame-wrapped element, the first value byte of a clip-wrapped edit unit. The D-10 sound
// is left out, as ffmpeg turns its AES3 elements into PCM packets of another size.
TEST(EssenceReaderTest, FfmpegFramesWhereFfprobeFindsThePackets) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  struct Case {
    const char *name;
    const char *options;  // empty: the D-10 fixture
    size_t compared_tracks;
    MXFEssenceWrappingType wrapping;
    uint32_t per_read;
  } cases[] = {
      {"OP-1A MPEG-2", "-c:v mpeg2video -c:a pcm_s16le -f mxf", 2, MXF_FRAME_WRAPPED, 1},
      {"OP-1A DNxHD", "-s 1280x720 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -c:a pcm_s16le -f mxf", 2,
       MXF_FRAME_WRAPPED, 1},
      {"OP-1A H.264", "-c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le -f mxf", 2, MXF_FRAME_WRAPPED, 1},
      {"D-10", "", 1, MXF_FRAME_WRAPPED, 1},
      // labelled frame-wrapped, written as one clip; ffmpeg splits it into packets of 1920 samples
      {"OP-Atom PCM", "-map 1 -c:a pcm_s16le -f mxf_opatom", 1, MXF_CLIP_WRAPPED, 1920},
      {"OP-Atom DNxHD", "-map 0 -s 1280x720 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -f mxf_opatom", 1,
       MXF_CLIP_WRAPPED, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = kiv_test::TempPath("ffmpeg.mxf");
    if (c.options[0])
      ASSERT_TRUE(kiv_test::MakeFfmpegFile(path, c.options));
    else
      ASSERT_TRUE(essence_test::make_d10_fixture(path, "pcm_s16le", kiv_test::TempPath("d10.pcm"), "s16le"));

    std::vector<std::vector<Packet>> probed = ProbePackets(path);
    std::vector<std::vector<Packet>> read = ReadFrames(path, c.per_read);
    ASSERT_GE(probed.size(), c.compared_tracks);
    ASSERT_GE(read.size(), c.compared_tracks);
    for (size_t t = 0; t < c.compared_tracks; t++) {
      SCOPED_TRACE(t);
      EXPECT_FALSE(read[t].empty());
      EXPECT_EQ(read[t], probed[t]);
    }
    OpenedFile file(path);
    EXPECT_EQ(file.reader.GetEssenceWrapping(), c.wrapping);
    EXPECT_TRUE(file.essence->IsComplete());
  }
}

// The index values of the frames of ffmpeg's long-GOP MPEG-2 against the packets as ffprobe
// orders them: a frame read at position p has the key frame offset 0 exactly where ffprobe marks
// packet p a key frame, and the temporal offset from display position p to the stored position of
// the picture shown there (the packet whose pts is p).
TEST(EssenceReaderTest, FfmpegLongGOPIndexValues) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  std::string path = kiv_test::TempPath("long_gop.mxf");
  kiv_test::ProbedPacketOrder order;
  ASSERT_TRUE(kiv_test::MakeLongGOPFile(path, "320x240", "", &order));
  const std::vector<bool> &key = order.key;
  std::map<int64_t, int64_t> &stored_at = order.stored_at;
  ASSERT_EQ(order.pts.size(), 25u);

  OpenedFile file(path);
  int reordered = 0;
  for (int64_t p = 0; p < 25; p++) {
    SCOPED_TRACE(p);
    ASSERT_EQ(file.essence->Read(1), 1u);
    std::unique_ptr<Frame> frame = file.Take(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->key_frame_offset == 0, key[(size_t)p]);
    if (key[(size_t)p]) {
      EXPECT_NE(frame->flags & 0x40, 0);
    }
    ASSERT_TRUE(stored_at.count(p));
    EXPECT_EQ(frame->temporal_offset, stored_at[p] - p);
    if (frame->temporal_offset != 0) reordered++;
  }
  EXPECT_GT(reordered, 0);
}

// The KLV walk of a writer-made file: the elements of each internal track and the start of each
// content package (the key of the first element of the first one).
struct FileLayout {
  FileLayout(const std::string &path, const MXFFileReader &reader) {
    std::vector<kiv_test::FileKLV> klvs = kiv_test::ReadFileKLVs(path);
    for (size_t t = 0; t < reader.GetNumInternalTrackReaders(); t++) {
      uint32_t track_number = reader.GetInternalTrackReader(t)->GetTrackInfo()->file_track_number;
      elements.push_back(kiv_test::FileElements(klvs, track_number));
    }
    const kiv_test::FileKLV *first = nullptr;
    for (const kiv_test::FileKLV &klv : klvs) {
      if (!first && mxf_is_gc_essence_element(&klv.key)) first = &klv;
      if (first && mxf_equals_key(&klv.key, &first->key)) cp_starts.push_back(klv.position);
    }
  }
  std::vector<std::vector<kiv_test::FileKLV>> elements;
  std::vector<int64_t> cp_starts;
};

void ExpectPattern(const Frame &frame, uint32_t track, uint32_t first_frame, uint32_t frame_size) {
  ASSERT_EQ(frame.GetSize() % frame_size, 0u);
  for (uint32_t f = 0; f < frame.GetSize() / frame_size; f++) {
    for (uint32_t i : {0u, 1u, frame_size - 1}) {
      ASSERT_EQ(frame.GetBytes()[f * frame_size + i], kiv_test::EssenceByte(track, first_frame + f, i))
          << "frame " << f << " byte " << i;
    }
  }
}

// The fields of every frame of a frame-wrapped OP-1A file (picture and two sound tracks), read one
// edit unit and three at a time, and with the essence bytes skipped: container position, sample
// count, content package and element positions, key and length size as the file's KLVs give them,
// the index values of the first edit unit, and the index entries' file offsets.
TEST(EssenceReaderTest, FrameFieldsOfAWriterMadeFile) {
  std::string path = kiv_test::TempPath("op1a.mxf");
  kiv_test::WriteOP1AFile(path, kiv_test::OP1AFixture());
  const uint32_t FRAME_SIZES[] = {829440, 3840, 3840};

  struct Case {
    bool skip_essence;
    uint32_t per_read;
  } cases[] = {{false, 1}, {false, 3}, {true, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "skip " << c.skip_essence << " per read " << c.per_read);
    OpenedFile file(path, c.skip_essence);
    EXPECT_EQ(file.reader.GetEssenceWrapping(), MXF_FRAME_WRAPPED);
    ASSERT_EQ(file.essence->GetIndexedDuration(), 3);
    FileLayout layout(path, file.reader);
    ASSERT_EQ(layout.cp_starts.size(), 3u);
    for (uint32_t p = 0; p < 3; p += c.per_read) {
      ASSERT_EQ(file.essence->Read(c.per_read), c.per_read);
      EXPECT_EQ(file.essence->GetPosition(), p + c.per_read);
      MXFIndexEntryExt entry;
      ASSERT_TRUE(file.essence->GetIndexEntry(&entry, p));
      EXPECT_EQ(entry.file_offset, layout.cp_starts[p]);
      EXPECT_EQ(entry.edit_unit_size, p + 1 < 3 ? layout.cp_starts[p + 1] - layout.cp_starts[p] : entry.edit_unit_size);
      for (uint32_t t = 0; t < 3; t++) {
        SCOPED_TRACE(testing::Message() << "position " << p << " track " << t);
        std::unique_ptr<Frame> frame = file.Take(t);
        ASSERT_TRUE(frame);
        const kiv_test::FileKLV &element = layout.elements[t][p];
        EXPECT_EQ(frame->container_position, p);
        EXPECT_EQ(frame->requested_samples, c.per_read);
        EXPECT_EQ(frame->read_samples, c.per_read);
        EXPECT_EQ(frame->skipped_samples, 0u);
        EXPECT_EQ(frame->cp_file_position, layout.cp_starts[p]);
        EXPECT_EQ(frame->file_position, element.position);
        EXPECT_EQ(frame->kl_size, 16 + element.llen);
        EXPECT_TRUE(mxf_equals_key(&frame->element_key, &element.key));
        EXPECT_EQ(frame->file_id, file.reader.GetFileId());
        EXPECT_EQ(frame->GetSize(), element.len * c.per_read);
        EXPECT_EQ(frame->flags, entry.flags);
        EXPECT_EQ(frame->temporal_offset, entry.temporal_offset);
        EXPECT_EQ(frame->key_frame_offset, entry.key_frame_offset);
        EXPECT_TRUE(frame->GetMetadata(SYSTEM_SCHEME_1_FMETA_ID) == nullptr);
        if (!c.skip_essence) ExpectPattern(*frame, t, p, FRAME_SIZES[t]);
      }
    }
    EXPECT_FALSE(file.essence->GetIndexEntry(nullptr, 3));
  }
}

// A read starting 2 edit units before the first reads 1 of 3 and leaves the position at 1; reads at
// and beyond the read limit end deliver frames without samples and still move the position on.
TEST(EssenceReaderTest, PrechargeAndReadLimits) {
  std::string path = kiv_test::TempPath("op1a.mxf");
  kiv_test::WriteOP1AFile(path, kiv_test::OP1AFixture());
  OpenedFile file(path);
  file.reader.SetEmptyFrames(true);
  EXPECT_EQ(file.essence->GetReadStartPosition(), 0);
  EXPECT_EQ(file.essence->GetReadDuration(), 3);

  struct Case {
    int64_t limit_start;
    int64_t limit_duration;
    int64_t position;
    uint32_t num_samples;
    uint32_t expected_read;
    uint32_t skipped;
    int64_t container_position;
  } cases[] = {
      {0, 3, -2, 3, 1, 2, 0},        {0, 3, -3, 3, 0, 0, INT64_MIN}, {0, 3, 1, 5, 2, 0, 1},
      {0, 2, 2, 1, 0, 0, INT64_MIN}, {0, 2, 1, 2, 1, 0, 1},          {0, 0, 0, 1, 0, 0, INT64_MIN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.position << " read " << c.num_samples);
    file.essence->SetReadLimits(c.limit_start, c.limit_duration);
    file.essence->Seek(c.position);
    EXPECT_EQ(file.essence->Read(c.num_samples), c.expected_read);
    EXPECT_EQ(file.essence->GetPosition(), c.position + c.num_samples);
    for (size_t t = 0; t < 3; t++) {
      std::unique_ptr<Frame> frame = file.Take(t);
      ASSERT_TRUE(frame);
      EXPECT_EQ(frame->read_samples, c.expected_read);
      EXPECT_EQ(frame->requested_samples, c.num_samples);
      EXPECT_EQ(frame->skipped_samples, c.skipped);
      EXPECT_EQ(frame->container_position, c.container_position);
    }
  }

  struct Limits {
    int64_t start;
    int64_t duration;
    int64_t read_start;
    int64_t read_duration;
  } limits[] = {{1, 100, 1, 2}, {-5, 2, 0, 1}, {-1, 3, 0, 2}, {7, 2, 2, 1}, {1, 0, 1, 0}, {0, INT64_MAX, 0, 3}};
  for (const Limits &l : limits) {
    file.essence->SetReadLimits(l.start, l.duration);
    EXPECT_EQ(file.essence->GetReadStartPosition(), l.read_start) << l.start << " " << l.duration;
    EXPECT_EQ(file.essence->GetReadDuration(), l.read_duration) << l.start << " " << l.duration;
  }
  EXPECT_EQ(file.essence->LegitimisePosition(-1), 0);
  EXPECT_EQ(file.essence->LegitimisePosition(1), 1);
  EXPECT_EQ(file.essence->LegitimisePosition(7), 2);
}

// A copy of the file with bytes replaced at offsets.
std::string PatchedCopy(const std::string &path, const std::string &name,
                        const std::vector<std::pair<int64_t, std::vector<unsigned char>>> &patches) {
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  for (const auto &patch : patches) {
    for (size_t i = 0; i < patch.second.size(); i++) bytes.at((size_t)patch.first + i) = patch.second[i];
  }
  std::string patched = kiv_test::TempPath(name);
  kiv_test::WriteFileBytes(patched, bytes);
  return patched;
}

// A track whose element is missing from the first content package of a read (its key made a fill
// key) gets no essence in that read, even though later content packages hold its elements.
TEST(EssenceReaderTest, TrackBoundAtTheFirstEditUnitOfARead) {
  std::string path = kiv_test::TempPath("op1a.mxf");
  kiv_test::WriteOP1AFile(path, kiv_test::OP1AFixture());
  int64_t second_sound = 0;
  {
    MXFFileReader reader;
    ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS);
    second_sound = FileLayout(path, reader).elements[2][0].position;
  }
  std::string patched = PatchedCopy(path, "unbound.mxf",
                                    {{second_sound, std::vector<unsigned char>((const uint8_t *)&g_KLVFill_key,
                                                                               (const uint8_t *)&g_KLVFill_key + 16)}});

  OpenedFile file(patched);
  file.reader.SetEmptyFrames(true);
  ASSERT_EQ(file.essence->Read(3), 3u);
  const uint32_t expected[] = {3, 3, 0};
  for (size_t t = 0; t < 3; t++) EXPECT_EQ(file.Take(t)->read_samples, expected[t]) << t;
  file.essence->Seek(1);
  ASSERT_EQ(file.essence->Read(2), 2u);
  for (size_t t = 0; t < 3; t++) EXPECT_EQ(file.Take(t)->read_samples, 2u) << t;
}

std::vector<unsigned char> BigEndian(uint64_t value, size_t size) {
  std::vector<unsigned char> bytes(size);
  for (size_t i = 0; i < size; i++) bytes[size - 1 - i] = (unsigned char)(value >> (8 * i));
  return bytes;
}

// The file offset of the EditUnitByteCount value of the file's one index table segment.
int64_t EditUnitByteCountOffset(const std::string &path) {
  for (const kiv_test::FileKLV &klv : kiv_test::ReadFileKLVs(path)) {
    if (!mxf_is_index_table_segment(&klv.key)) continue;
    std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
    int64_t value = klv.position + 16 + klv.llen;
    for (int64_t i = value; i + 8 <= value + (int64_t)klv.len;) {
      uint16_t tag = (uint16_t)(bytes[i] << 8 | bytes[i + 1]);
      uint16_t len = (uint16_t)(bytes[i + 2] << 8 | bytes[i + 3]);
      if (tag == 0x3f05) return i + 4;
      i += 4 + len;
    }
  }
  ADD_FAILURE() << "no EditUnitByteCount";
  return 0;
}

// A frame that fails the test when asked to grow beyond the limit.
class BoundedFrame : public DefaultFrame {
 public:
  void Grow(uint32_t min_size) override {
    EXPECT_LE(min_size, (uint32_t)LIMIT);
    DefaultFrame::Grow(min_size);
  }
  static constexpr uint32_t LIMIT = 1 << 20;
};

class BoundedFrameFactory : public FrameFactory {
 public:
  Frame *CreateFrame() override { return new BoundedFrame(); }
};

// Numbers of a file that do not fit what is there: an indexed edit unit size that differs from the
// content package read, an index reaching past the essence, an element longer than the file.
TEST(EssenceReaderTest, CraftedSizesRefused) {
  std::string path = kiv_test::TempPath("op1a.mxf");
  kiv_test::WriteOP1AFile(path, kiv_test::OP1AFixture());
  const int64_t CP_SIZE = 837180;
  int64_t byte_count_offset = EditUnitByteCountOffset(path);
  std::vector<kiv_test::FileKLV> klvs = kiv_test::ReadFileKLVs(path);
  int64_t first_cp = 0;
  int64_t last_picture = 0;
  for (const kiv_test::FileKLV &klv : klvs) {
    if (mxf_is_gc_essence_element(&klv.key) && mxf_get_track_number(&klv.key) == 0x15010200) {
      if (first_cp == 0) first_cp = klv.position;
      last_picture = klv.position;
    }
  }
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  ASSERT_EQ(BigEndian(CP_SIZE, 4),
            std::vector<unsigned char>(bytes.begin() + byte_count_offset, bytes.begin() + byte_count_offset + 4));

  {
    std::string patched = PatchedCopy(path, "short.mxf", {{byte_count_offset, BigEndian(CP_SIZE - 16, 4)}});
    OpenedFile file(patched);
    char message[200];
    snprintf(message, sizeof(message),
             "Read content package size (0x%llx) does not match size in index (0x%llx) at file position 0x%llx",
             (unsigned long long)CP_SIZE, (unsigned long long)CP_SIZE - 16, (unsigned long long)(first_cp + CP_SIZE));
    EXPECT_EQ(failure_of([&] { file.essence->Read(1); }), message);
  }
  {
    std::string patched = PatchedCopy(path, "long.mxf", {{byte_count_offset, BigEndian(CP_SIZE + 1, 4)}});
    char message[200];
    snprintf(message, sizeof(message),
             "Last edit unit (offset %lld, size %lld) not available in essence container (size %lld)",
             (long long)(2 * (CP_SIZE + 1)), (long long)(CP_SIZE + 1), (long long)(3 * CP_SIZE));
    kiv_test::ReaderLogCapture log;
    MXFFileReader reader;
    EXPECT_EQ(reader.Open(patched), MXFFileReader::MXF_RESULT_GENERAL_ERROR);
    EXPECT_TRUE(log.contains(std::string("E: KIV exception: ") + message + "\n")) << log.text();
  }
  {
    // the BER length of the last picture element, 4 bytes, set to 16 MiB - 1
    std::string patched = PatchedCopy(path, "huge.mxf", {{last_picture + 17, BigEndian(0xffffff, 3)}});
    for (bool skip : {false, true}) {
      OpenedFile file(patched, skip);
      file.reader.GetInternalTrackReader(0)->GetFrameBuffer()->SetFrameFactory(new BoundedFrameFactory(), true);
      file.essence->Seek(2);
      EXPECT_EQ(failure_of([&] { file.essence->Read(1); }).rfind("'num_read == len' check failed near ", 0), 0u)
          << skip;
    }
  }
}

// The content package rate of the SDTI-CP system item of ffmpeg's D-10 and of an OP-1A file
// written with a system item, in every frame of a read.
TEST(EssenceReaderTest, SystemItemRate) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string d10 = kiv_test::TempPath("d10.mxf");
  ASSERT_TRUE(essence_test::make_d10_fixture(d10, "pcm_s16le", kiv_test::TempPath("d10.pcm"), "s16le"));
  std::string op1a = kiv_test::TempPath("op1a.mxf");
  kiv_test::OP1AFixture fixture;
  fixture.system_item = true;
  kiv_test::WriteOP1AFile(op1a, fixture);

  for (const std::string &path : {d10, op1a}) {
    SCOPED_TRACE(path);
    OpenedFile file(path);
    // the open has learnt the D-10 AES3 channel flags from the first frame and put it back
    EXPECT_EQ(file.reader.GetRequireFrameInfoCount(), 0u);
    ASSERT_EQ(file.essence->Read(2), 2u);
    for (size_t t = 0; t < file.reader.GetNumInternalTrackReaders(); t++) {
      std::unique_ptr<Frame> frame = file.Take(t);
      ASSERT_TRUE(frame);
      EXPECT_EQ(frame->read_samples, 2u);
      const FrameMetadataList *list = frame->GetMetadata(SDTI_CP_SYSTEM_METADATA_FMETA_ID);
      ASSERT_TRUE(list);
      // one record: the pack of the last content package read
      ASSERT_EQ(list->size(), 1u);
      const SDTICPSystemMetadata *metadata = dynamic_cast<const SDTICPSystemMetadata *>((*list)[0]);
      ASSERT_TRUE(metadata);
      EXPECT_EQ(metadata->mRate.numerator, 25);
      EXPECT_EQ(metadata->mRate.denominator, 1);
    }
  }
}

// Counts the reads of more than a few bytes through a disk file.
struct ReadCounter {
  static uint32_t Read(MXFFileSysData *data, uint8_t *bytes, uint32_t count) {
    if (count > 64) large_reads++;
    return original(data, bytes, count);
  }
  static inline uint32_t (*original)(MXFFileSysData *, uint8_t *, uint32_t) = nullptr;
  static inline int large_reads = 0;
};

// The file opened for reading with its reads counted.
klvobj::File *CountedFile(const std::string &path) {
  MXFFile *c_file = nullptr;
  EXPECT_TRUE(mxf_disk_file_open_read(path.c_str(), &c_file));
  ReadCounter::original = c_file->read;
  c_file->read = ReadCounter::Read;
  return new klvobj::File(c_file);
}

// A clip-wrapped PCM track (edit rate 48 kHz, one sample per edit unit) read 48000 samples at a
// time: one group, one file read, per read.
TEST(EssenceReaderTest, ClipWrappedPCMReadAsOneGroup) {
  std::string path = kiv_test::TempPath("clip.mxf");
  kiv_test::OP1AFixture fixture;
  fixture.frames = 50;
  fixture.picture = false;
  fixture.sound_tracks = 1;
  fixture.clip_wrapped = true;
  kiv_test::WriteOP1AFile(path, fixture);

  MXFFileReader reader;
  ASSERT_EQ(reader.Open(CountedFile(path), path), MXFFileReader::MXF_RESULT_SUCCESS);
  EXPECT_EQ(reader.GetEditRate().numerator, 48000);
  ASSERT_TRUE(reader.GetEssenceReader());
  EssenceReader &essence = *reader.GetEssenceReader();
  EXPECT_EQ(reader.GetEssenceWrapping(), MXF_CLIP_WRAPPED);
  ASSERT_EQ(essence.GetIndexedDuration(), 96000);
  std::vector<kiv_test::FileKLV> clip = kiv_test::FileElements(kiv_test::ReadFileKLVs(path), 0x16010200);
  ASSERT_EQ(clip.size(), 1u);

  for (int64_t p = 0; p < 96000; p += 48000) {
    ReadCounter::large_reads = 0;
    ASSERT_EQ(essence.Read(48000), 48000u);
    EXPECT_EQ(ReadCounter::large_reads, 1);
    std::unique_ptr<Frame> frame(reader.GetInternalTrackReader(0)->GetFrameBuffer()->GetLastFrame(true));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->read_samples, 48000u);
    EXPECT_EQ(frame->container_position, p);
    EXPECT_EQ(frame->cp_file_position, clip[0].position + 16 + clip[0].llen + 2 * p);
    EXPECT_EQ(frame->file_position, frame->cp_file_position);
    EXPECT_TRUE(mxf_equals_key(&frame->element_key, &clip[0].key));
    ExpectPattern(*frame, 0, (uint32_t)(p / 1920), 3840);
  }
  // fewer than asked at the end
  EXPECT_EQ(essence.Read(100), 0u);
}

klvobj::CDCIEssenceDescriptor *PictureDescriptor(kiv_test::HeaderBuilder *builder) {
  auto *multiple = dynamic_cast<klvobj::MultipleDescriptor *>(builder->source()->getDescriptor());
  return dynamic_cast<klvobj::CDCIEssenceDescriptor *>(multiple->getSubDescriptorUIDs()[0]);
}

// A hand-made clip of three 64-byte picture edit units, each 8 bytes of 0xaa, 40 bytes of the
// EssenceByte pattern and 16 bytes of 0xbb, indexed by a constant-size segment in the footer; the
// descriptor gives ImageStartOffset 8 and ImageEndOffset 16. Each edit unit is delivered without
// its first 8 and last 16 bytes, one or three at a time.
// Returns the file position of the clip's first value byte.
int64_t WriteOffsetsClip(const std::string &path, int64_t track_duration) {
  kiv_test::HeaderBuilder builder;
  kiv_test::PictureHeader(&builder, track_duration);
  PictureDescriptor(&builder)->setImageStartOffset(8);
  PictureDescriptor(&builder)->setImageEndOffset(16);
  int64_t clip_start;
  {
    std::unique_ptr<klvobj::File> file = kiv_test::StartPartitionFile(path, &builder);
    kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Body_pp_key, 1, 0);
    file->writeFixedKL(&kiv_test::TEST_PICTURE_KEY, 4, 3 * 64);
    clip_start = file->tell();
    for (uint32_t f = 0; f < 3; f++) {
      std::vector<uint8_t> edit_unit(64, 0xaa);
      for (uint32_t i = 0; i < 40; i++) edit_unit[8 + i] = kiv_test::EssenceByte(0, f, i);
      for (uint32_t i = 48; i < 64; i++) edit_unit[i] = 0xbb;
      file->write(edit_unit.data(), 64);
    }
    klvobj::Partition *footer = kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Footer_pp_key, 0, 2);
    kiv_test::WriteCBESegment(file.get(), footer, 64, 3);
    kiv_test::FinishPartitionFile(file.get());
  }
  return clip_start;
}

TEST(EssenceReaderTest, ImageOffsetsTrimmedFromClipWrappedEditUnits) {
  std::string path = kiv_test::TempPath("offsets.mxf");
  int64_t clip_start = WriteOffsetsClip(path, 3);
  for (uint32_t per_read : {1u, 3u}) {
    SCOPED_TRACE(per_read);
    OpenedFile file(path);
    EXPECT_EQ(file.reader.GetEssenceWrapping(), MXF_CLIP_WRAPPED);
    EXPECT_EQ(file.essence->GetImageStartOffset(), 8u);
    EXPECT_EQ(file.essence->GetImageEndOffset(), 16u);
    for (uint32_t p = 0; p < 3; p += per_read) {
      ASSERT_EQ(file.essence->Read(per_read), per_read);
      std::unique_ptr<Frame> frame = file.Take(0);
      ASSERT_TRUE(frame);
      EXPECT_EQ(frame->read_samples, per_read);
      EXPECT_EQ(frame->container_position, p);
      EXPECT_EQ(frame->file_position, clip_start + 64 * p + 8);
      ExpectPattern(*frame, 0, p, 40);
    }
  }
}

// The open warns when the index holds fewer edit units than the tracks say.
TEST(EssenceReaderTest, IndexShorterThanTheTracks) {
  for (int64_t track_duration : {3, 4}) {
    std::string path = kiv_test::TempPath("offsets.mxf");
    WriteOffsetsClip(path, track_duration);
    kiv_test::ReaderLogCapture log;
    OpenedFile file(path);
    EXPECT_EQ(log.contains("W: Essence index duration 3 is less than track duration 4\n"), track_duration == 4)
        << log.text();
  }
}

// uncompressed 625-line 50i 4:2:2, clip-wrapped
const mxfUL UNC_SD_CLIP_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                 0x0d, 0x01, 0x03, 0x01, 0x02, 0x05, 0x01, 0x06};

// The picture descriptor of the builder's one track made an uncompressed SD one.
klvobj::CDCIEssenceDescriptor *UncSDDescriptor(kiv_test::HeaderBuilder *builder) {
  klvobj::CDCIEssenceDescriptor *descriptor = PictureDescriptor(builder);
  descriptor->setStoredWidth(720);
  descriptor->setStoredHeight(576);
  descriptor->setDisplayWidth(720);
  descriptor->setDisplayHeight(576);
  descriptor->setFrameLayout(3);
  descriptor->setEssenceContainer(UNC_SD_CLIP_LABEL);
  return descriptor;
}

// An uncompressed SD picture with an ImageAlignmentOffset of 4096 and no image offsets: the frame
// of 829440 bytes is taken to be followed by 2048 bytes of padding, and the reader says so.
TEST(EssenceReaderTest, AlignmentWithoutImageOffsetsWarns) {
  struct Case {
    uint32_t alignment;
    uint32_t start_offset;
    uint32_t end_offset;
    bool warning;
  } cases[] = {{4096, 0, 2048, true}, {4096, 8, 0, false}, {512, 0, 0, false}, {1, 0, 0, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.alignment);
    kiv_test::HeaderBuilder builder;
    kiv_test::PictureHeader(&builder, 3);
    klvobj::CDCIEssenceDescriptor *descriptor = UncSDDescriptor(&builder);
    descriptor->setImageAlignmentOffset(c.alignment);
    if (c.start_offset) descriptor->setImageStartOffset(c.start_offset);
    std::string path = kiv_test::TempPath("aligned.mxf");
    kiv_test::WriteHeaderOnly(path, builder.get());

    kiv_test::ReaderLogCapture log;
    OpenedFile file(path);
    EXPECT_EQ(file.essence->GetImageStartOffset(), c.start_offset);
    EXPECT_EQ(file.essence->GetImageEndOffset(), c.end_offset);
    EXPECT_EQ(log.contains("W: File with a non-zero ImageAlignmentOffset is missing a non-zero ImageStartOffset or "
                           "ImageEndOffset. Assuming ImageEndOffset 2048\n"),
              c.warning)
        << log.text();
  }
}

// A hand-made archive file without an index: each content package holds a system scheme 1
// element (two timecodes and one CRC-32) and a picture element. Read unindexed, content package
// by content package, a read of both gathers four timecodes and gives the picture its element's
// checksum; the archive scheme label counts with any registry version byte.
TEST(EssenceReaderTest, SystemScheme1OfAnArchiveFile) {
  const mxfKey SS1_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                          0x0d, 0x01, 0x03, 0x01, 0x14, 0x02, 0x01, 0x00};
  mxfUL zel_label = g_ZEL_PreservationDescriptiveScheme_dmscheme_label;
  zel_label.octet7 = 0x05;
  for (bool is_zel_file : {true, false}) {
    SCOPED_TRACE(is_zel_file);
    kiv_test::HeaderBuilder builder;
    kiv_test::PictureHeader(&builder, 2);
    builder.ecd()->setIndexSID(0);
    if (is_zel_file) builder.preface()->setDMSchemes({zel_label});
    std::string path = kiv_test::TempPath("archive.mxf");
    {
      std::unique_ptr<klvobj::File> file = kiv_test::StartPartitionFile(path, &builder);
      kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Body_pp_key, 1, 0);
      for (uint32_t cp = 0; cp < 2; cp++) {
        const uint8_t item[] = {
            0x01,        0x02, 0x00, 0x18,                                // timecode array item, 24 bytes
            0x00,        0x00, 0x00, 0x02,       0x00, 0x00, 0x00, 0x08,  // two of 8 bytes
            (uint8_t)cp, 0x00, 0x00, 0x10,       0x00, 0x00, 0x00, 0x00, (uint8_t)cp, 0x00, 0x00,
            0x01,        0x00, 0x00, 0x00,       0x00, 0xff, 0xff, 0x00, 0x0c,  // CRC-32 array item, 12 bytes
            0x00,        0x00, 0x00, 0x01,       0x00, 0x00, 0x00, 0x04,        // one of 4 bytes
            0xca,        0xfe, 0x00, (uint8_t)cp};
        file->writeFixedKL(&SS1_KEY, 4, sizeof(item));
        file->write(item, sizeof(item));
        file->writeFixedKL(&kiv_test::TEST_PICTURE_KEY, 4, 40);
        std::vector<uint8_t> picture(40);
        for (uint32_t i = 0; i < 40; i++) picture[i] = kiv_test::EssenceByte(0, cp, i);
        file->write(picture.data(), 40);
      }
      kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Footer_pp_key, 0, 0);
      kiv_test::FinishPartitionFile(file.get());
    }

    kiv_test::ReaderLogCapture log;
    OpenedFile file(path);
    EXPECT_FALSE(file.essence->IsComplete());
    ASSERT_EQ(file.essence->Read(2), 2u);
    EXPECT_EQ(file.essence->GetIndexedDuration(), 2);
    std::unique_ptr<Frame> frame = file.Take(0);
    ASSERT_TRUE(frame);
    ExpectPattern(*frame, 0, 0, 40);
    const FrameMetadataList *list = frame->GetMetadata(SYSTEM_SCHEME_1_FMETA_ID);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), is_zel_file ? 2u : 1u);
    const SS1TimecodeArray *timecodes = dynamic_cast<const SS1TimecodeArray *>((*list)[0]);
    ASSERT_TRUE(timecodes);
    EXPECT_EQ(timecodes->mTimecodes.size(), 4u);
    EXPECT_EQ(timecodes->mTimecodes[2].bytes[0], 1);
    EXPECT_EQ(timecodes->mIsZELFile, is_zel_file);
    if (is_zel_file) {
      const SS1ZELChecksum *checksum = dynamic_cast<const SS1ZELChecksum *>((*list)[1]);
      ASSERT_TRUE(checksum);
      EXPECT_EQ(checksum->mCRC32, 0xcafe0000u);
    }

    // one content package at a time, from the index built while reading
    file.essence->Seek(1);
    ASSERT_EQ(file.essence->Read(1), 1u);
    frame = file.Take(0);
    ASSERT_TRUE(frame);
    ExpectPattern(*frame, 0, 1, 40);
    const FrameMetadataList *second = frame->GetMetadata(SYSTEM_SCHEME_1_FMETA_ID);
    ASSERT_TRUE(second);
    EXPECT_EQ(dynamic_cast<const SS1TimecodeArray *>((*second)[0])->IsKestaZELTimecodeArray(), is_zel_file);
    // nothing beyond the last content package of a complete file
    EXPECT_EQ(file.essence->Read(1), 0u);
    EXPECT_EQ(file.essence->GetPosition(), 3);
  }
}

// Without the partition list the index of a clip starts from the constant edit unit size that the
// descriptor gives: one sample of PCM (whose edit rate is its sampling rate), one uncompressed
// frame; a type without one gets a warning.
TEST(EssenceReaderTest, ConstantEditUnitSizeOfAClipWithoutPartitionList) {
  std::string pcm = kiv_test::TempPath("pcm.mxf");
  kiv_test::OP1AFixture fixture;
  fixture.picture = false;
  fixture.sound_tracks = 1;
  fixture.clip_wrapped = true;
  kiv_test::WriteOP1AFile(pcm, fixture);
  std::string picture = kiv_test::TempPath("picture.mxf");
  kiv_test::HeaderBuilder unc_builder;
  kiv_test::PictureHeader(&unc_builder, 3);
  UncSDDescriptor(&unc_builder);
  kiv_test::WriteHeaderOnly(picture, unc_builder.get(), g_MultiTrack_Stream_Internal_op_1a_label, {UNC_SD_CLIP_LABEL});
  std::string vc2 = kiv_test::TempPath("vc2.mxf");
  kiv_test::HeaderBuilder builder;
  kiv_test::PictureHeader(&builder, 3);
  kiv_test::WriteHeaderOnly(vc2, builder.get(), g_MultiTrack_Stream_Internal_op_1a_label,
                            {g_VC2ClipWrapped_esscont_label});

  struct Case {
    std::string path;
    uint32_t edit_unit_size;
  } cases[] = {{pcm, 2}, {picture, 720 * 576 * 2}, {vc2, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    kiv_test::ReaderLogCapture log;
    MXFFileReader reader;
    reader.SetEnableIndexFile(false);
    ASSERT_EQ(reader.Open(c.path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
    ASSERT_TRUE(reader.GetEssenceReader());
    EXPECT_EQ(reader.GetEssenceWrapping(), MXF_CLIP_WRAPPED);
    EXPECT_FALSE(reader.GetEssenceReader()->IsComplete());
    EXPECT_EQ(reader.GetEssenceReader()->GetIndexTableHelper().GetEditUnitSize(), c.edit_unit_size);
    EXPECT_EQ(log.contains("W: Failed to set a constant edit unit size for clip wrapped essence data\n"),
              c.edit_unit_size == 0)
        << log.text();
  }
}

// While buffering is on, a read asked again is served from the frames kept, without touching the
// file; a disabled track gets no frame and its elements are skipped.
TEST(EssenceReaderTest, BufferedReadsAndDisabledTracks) {
  std::string path = kiv_test::TempPath("op1a.mxf");
  kiv_test::WriteOP1AFile(path, kiv_test::OP1AFixture());
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(CountedFile(path), path), MXFFileReader::MXF_RESULT_SUCCESS);
  EssenceReader *essence = reader.GetEssenceReader();
  ASSERT_TRUE(essence);
  reader.GetInternalTrackReader(1)->SetEnable(false);
  auto take = [&](size_t t) {
    return std::unique_ptr<Frame>(reader.GetInternalTrackReader(t)->GetFrameBuffer()->GetLastFrame(true));
  };

  essence->SetBufferFrames(true);
  for (int pass = 0; pass < 2; pass++) {
    SCOPED_TRACE(pass);
    ReadCounter::large_reads = 0;
    essence->Seek(0);
    ASSERT_EQ(essence->Read(2), 2u);
    EXPECT_EQ(essence->GetPosition(), 2);
    // the picture and the enabled sound element of each of two content packages, then nothing
    EXPECT_EQ(ReadCounter::large_reads, pass == 0 ? 4 : 0);
    std::unique_ptr<Frame> picture = take(0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->read_samples, 2u);
    ExpectPattern(*picture, 0, 0, 829440);
    EXPECT_FALSE(take(1));
    std::unique_ptr<Frame> sound = take(2);
    ASSERT_TRUE(sound);
    ExpectPattern(*sound, 2, 0, 3840);
  }
}

}  // namespace
