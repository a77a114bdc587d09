// External essence through network locators: a metadata-only file made here whose locators name
// ffmpeg-made OP-Atom files, read through their own readers, and the locators that must not be followed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objects/ValueOperators.h"
#include "src/common/KIVException.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFPackageResolver.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::HeaderBuilder;
using kiv_test::ReaderLogCapture;

namespace {

// Records the names of the files it opens; past the limit it refuses, so that a resolver that
// would open files without end fails a test instead of exhausting memory.
class CountingFileFactory : public DefaultMXFFileFactory {
 public:
  klvobj::File *OpenRead(std::string filename) override {
    names.push_back(filename);
    if (names.size() > 100) KIV_THROW("too many files opened");
    return DefaultMXFFileFactory::OpenRead(filename);
  }
  std::vector<std::string> names;
};

// A metadata-only file: its material track plays track `track_id` of the source package
// `package_uid`, whose essence is elsewhere, at the locators' URL strings.
void WriteMetadataFile(const std::string &path, mxfUMID package_uid, uint32_t track_id,
                       const std::vector<std::string> &urls) {
  HeaderBuilder builder;
  builder.source()->setPackageUID(package_uid);
  builder.ecd()->setLinkedPackageUID(package_uid);
  builder.ecd()->setBodySID(0);
  builder.AddFileTrack(MXF_SOUND_DDEF, track_id, 0x16010100, 25);
  builder.AddPlayedTrack(MXF_SOUND_DDEF, 1, 1, track_id, 25);
  std::vector<klvobj::Locator *> locators;
  for (const std::string &url : urls) {
    auto *locator = new klvobj::NetworkLocator(builder.get());
    locator->setURLString(url);
    locators.push_back(locator);
  }
  builder.source()->getDescriptor()->setLocators(locators);
  kiv_test::WriteHeaderOnly(path, builder.get(), g_NTracks_NSourceClips_op_atom_label);
}

struct ExternalTrack {
  mxfUMID package_uid;
  uint32_t track_id;
};

bool MakeOpAtomFile(const std::string &path, ExternalTrack *track) {
  if (!kiv_test::MakeFfmpegFile(path, "-map 1 -c:a pcm_s16le -f mxf_opatom")) return false;
  MXFFileReader reader;
  if (reader.Open(path) != MXFFileReader::MXF_RESULT_SUCCESS || reader.GetNumTrackReaders() != 1) return false;
  track->package_uid = reader.GetTrackReader(0)->GetFileSourcePackage()->getPackageUID();
  track->track_id = reader.GetTrackReader(0)->GetTrackInfo()->file_track_id;
  return true;
}

}  // namespace

// The locator names the file by relative name, twice; the metadata file itself and an http URL
// are not opened.
TEST(MXFPackageResolver, RelativeLocatorOpensTheFileNextToTheMetadataOnce) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string dir = kiv_test::TempDir();
  ExternalTrack track;
  ASSERT_TRUE(MakeOpAtomFile(dir + "/audio.mxf", &track));
  std::string path = dir + "/meta.mxf";
  WriteMetadataFile(path, track.package_uid, track.track_id,
                    {"meta.mxf", "http://example.com/audio.mxf", "audio.mxf", "audio.mxf"});

  auto *factory = new CountingFileFactory();
  auto *resolver = new DefaultMXFPackageResolver();
  resolver->SetFileFactory(factory, true);
  ReaderLogCapture log;
  MXFFileReader reader;
  reader.SetPackageResolver(resolver, true);
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  EXPECT_EQ(factory->names, std::vector<std::string>{dir + "/audio.mxf"});
  EXPECT_EQ(log.count("W: Skipping network locator URL string 'http://example.com/audio.mxf' that is not a relative "
                      "URI or 'file://' URL\n"),
            1u)
      << log.text();
  ASSERT_EQ(reader.GetNumTrackReaders(), 1u);
  MXFTrackReader *external = reader.GetTrackReader(0);
  EXPECT_TRUE(external->GetFileSourcePackage()->getPackageUID() == track.package_uid);
  EXPECT_EQ(external->GetTrackInfo()->essence_type, WAVE_PCM);
  EXPECT_EQ(reader.GetNumInternalTrackReaders(), 0u);
}

// Reading a metadata-only file reads its external essence through the external reader: the
// frames are those that the file's own reader delivers, stamped with this reader's position and
// with the external reader's as track position.
TEST(MXFPackageResolver, ExternalEssenceReadThroughTheExternalReader) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string dir = kiv_test::TempDir();
  ExternalTrack track;
  ASSERT_TRUE(MakeOpAtomFile(dir + "/audio.mxf", &track));
  std::string path = dir + "/meta.mxf";
  WriteMetadataFile(path, track.package_uid, track.track_id, {"audio.mxf"});

  MXFFileReader direct;
  ASSERT_EQ(direct.Open(dir + "/audio.mxf"), MXFFileReader::MXF_RESULT_SUCCESS);
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS);
  ASSERT_TRUE(reader.GetEditRate() == direct.GetEditRate());
  EXPECT_TRUE(reader.IsComplete());
  EXPECT_TRUE(reader.IsSeekable());
  size_t external_id = reader.GetTrackReader(0)->GetFileIds(true)[0];
  EXPECT_NE(external_id, reader.GetFileId());
  EXPECT_EQ(reader.GetFileIds(true), std::vector<size_t>{external_id});
  EXPECT_EQ(reader.GetFileIds(false).size(), 2u);
  EXPECT_TRUE(reader.GetFileReader(external_id));
  int64_t start;
  int64_t duration;
  reader.GetReadLimits(false, &start, &duration);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(duration, direct.GetDuration());

  const uint32_t block = 1920;
  reader.Seek(2 * block);
  EXPECT_EQ(reader.GetPosition(), 2 * block);
  direct.Seek(2 * block);
  for (int64_t p = 2; p < 4; p++) {
    SCOPED_TRACE(p);
    ASSERT_EQ(reader.Read(block), block) << reader.ReadErrorMessage();
    ASSERT_EQ(direct.Read(block), block);
    std::unique_ptr<Frame> frame(reader.GetTrackReader(0)->GetFrameBuffer()->GetLastFrame(true));
    std::unique_ptr<Frame> expected(direct.GetTrackReader(0)->GetFrameBuffer()->GetLastFrame(true));
    ASSERT_TRUE(frame && expected);
    EXPECT_TRUE(frame->edit_rate == reader.GetEditRate());
    EXPECT_EQ(frame->position, p * block);
    EXPECT_TRUE(frame->track_edit_rate == direct.GetEditRate());
    EXPECT_EQ(frame->track_position, p * block);
    EXPECT_EQ(frame->read_samples, block);
    ASSERT_EQ(frame->GetSize(), block * 2);
    EXPECT_TRUE(std::equal(frame->GetBytes(), frame->GetBytes() + frame->GetSize(), expected->GetBytes()));
  }
  EXPECT_EQ(reader.GetPosition(), 4 * block);
}

// Each file's locator names the other: the second file does not open the first again.
TEST(MXFPackageResolver, FilesNamingEachOtherEnd) {
  std::string dir = kiv_test::TempDir();
  WriteMetadataFile(dir + "/a.mxf", kiv_test::TestUMID(0x0b), 1, {"b.mxf"});
  WriteMetadataFile(dir + "/b.mxf", kiv_test::TestUMID(0x0a), 1, {"a.mxf"});
  ReaderLogCapture log;
  MXFFileReader reader;
  MXFFileReader::OpenResult result = reader.Open(dir + "/a.mxf");
  EXPECT_TRUE(result == MXFFileReader::MXF_RESULT_SUCCESS || result == MXFFileReader::MXF_RESULT_NO_ESSENCE)
      << log.text();
  EXPECT_EQ(log.count("W: Skipping network locator URL string 'a.mxf' that names a file being opened\n"), 1u)
      << log.text();
  EXPECT_EQ(reader.GetNumTrackReaders(), 0u);
}

// Only regular files are opened: a FIFO would block the open and a directory fail it.
TEST(MXFPackageResolver, LocatorNotNamingARegularFileIsSkipped) {
  std::string dir = kiv_test::TempDir();
  ASSERT_EQ(mkfifo((dir + "/fifo.mxf").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir + "/dir.mxf").c_str(), 0700), 0);
  WriteMetadataFile(dir + "/meta.mxf", kiv_test::TestUMID(0x0c), 1, {"fifo.mxf", "dir.mxf", "missing.mxf"});
  ReaderLogCapture log;
  MXFFileReader reader;
  reader.Open(dir + "/meta.mxf");
  for (const char *name : {"fifo.mxf", "dir.mxf"}) {
    EXPECT_EQ(log.count(std::string("W: Skipping network locator URL string '") + name +
                        "' that does not name a regular file\n"),
              1u)
        << log.text();
  }
  EXPECT_EQ(log.count("W: Failed to open external MXF file 'missing.mxf'\n"), 1u) << log.text();
  EXPECT_EQ(reader.GetNumTrackReaders(), 0u);
}

// The locator names the file itself by other spellings: a longer one at each level (".//"), a
// link, and an absolute file URL. The file is never opened again; each spelling warns once and the
// track's essence is missing.
TEST(MXFPackageResolver, LocatorNamingTheFileItselfBySomeOtherSpellingIsNotOpened) {
  std::string dir = kiv_test::TempDir();
  std::string path = dir + "/self.mxf";
  ASSERT_EQ(symlink("self.mxf", (dir + "/link.mxf").c_str()), 0);
  WriteMetadataFile(path, kiv_test::TestUMID(0x0d), 1, {".//self.mxf", "link.mxf", "file://" + path});

  auto *factory = new CountingFileFactory();
  auto *resolver = new DefaultMXFPackageResolver();
  resolver->SetFileFactory(factory, true);
  ReaderLogCapture log;
  MXFFileReader reader;
  reader.SetPackageResolver(resolver, true);
  EXPECT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_NO_ESSENCE) << log.text();
  EXPECT_EQ(factory->names, std::vector<std::string>()) << log.text();
  for (const std::string &url : {std::string(".//self.mxf"), std::string("link.mxf"), "file://" + path}) {
    EXPECT_EQ(log.count("W: Skipping network locator URL string '" + url + "' that names a file being opened\n"), 1u)
        << log.text();
  }
  EXPECT_EQ(log.count("W: Failed to resolve external essence"), 1u) << log.text();
}

// Each file names the next, a longer chain than any real one: the files are opened to a bounded
// depth and the locator beyond it warns.
TEST(MXFPackageResolver, NestedExternalOpensAreBounded) {
  std::string dir = kiv_test::TempDir();
  const size_t count = DefaultMXFPackageResolver::MAX_OPEN_DEPTH + 4;
  for (size_t i = 0; i < count; i++) {
    WriteMetadataFile(dir + "/f" + std::to_string(i) + ".mxf", kiv_test::TestUMID((uint8_t)(0x20 + i + 1)), 1,
                      {"f" + std::to_string(i + 1) + ".mxf"});
  }
  auto *factory = new CountingFileFactory();
  auto *resolver = new DefaultMXFPackageResolver();
  resolver->SetFileFactory(factory, true);
  ReaderLogCapture log;
  MXFFileReader reader;
  reader.SetPackageResolver(resolver, true);
  reader.Open(dir + "/f0.mxf");
  EXPECT_EQ(factory->names.size(), DefaultMXFPackageResolver::MAX_OPEN_DEPTH) << log.text();
  std::string beyond = "f" + std::to_string(DefaultMXFPackageResolver::MAX_OPEN_DEPTH + 1) + ".mxf";
  EXPECT_EQ(log.count("W: Skipping network locator URL string '" + beyond + "' that names a file nested more than " +
                      std::to_string(DefaultMXFPackageResolver::MAX_OPEN_DEPTH) + " files deep\n"),
            1u)
      << log.text();
}
