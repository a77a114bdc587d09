/*
 * Writes small MXF files through AvidTrack and checks them as raw bytes, as header metadata
 * objects and with ffprobe. MakeClip supplies the clip a track is built on. Where a test needs a
 * material package, SetMaterialPackage runs after the track exists, because it needs the track's
 * package UID, and before PrepareWrite. Writing then goes through PrepareWrite, WriteSamples and
 * CompleteWrite, while tests of metadata alone stop at PrepareHeaderMetadata. ReadPack, WalkKLVs
 * and ReadCBESegment parse the bytes without the library's own reader, so a mistake shared by its
 * writer and reader would still show.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_avid_umid.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/MXFException.h"
#include "objects/ValueOperators.h"
#include "objects/extensions/TaggedValue.h"
#include "objects/metadata/SetClasses.h"
#include "src/avid_mxf/AvidClip.h"
#include "src/avid_mxf/AvidTrack.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"

using kiv::AvidClip;
using kiv::AvidTrack;

namespace {

typedef std::vector<unsigned char> Bytes;

// Thirteen bytes only, because the two that follow vary: ReadPack returns them as kind and status.
// The random index pack starts with the same thirteen bytes, so it is the kind byte that tells the
// two apart.
const unsigned char PP_PREFIX[13] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01};
const unsigned char SEGMENT_KEY[16] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                       0x0d, 0x01, 0x02, 0x01, 0x01, 0x10, 0x01, 0x00};
const unsigned char OP_ATOM[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x02,
                                   0x0d, 0x01, 0x02, 0x01, 0x10, 0x03, 0x00, 0x00};
const mxfKey ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                            0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, 0x05, 0x01};

// A constant-size track: the essence bytes come straight from the caller.
class TestTrack : public AvidTrack {
 public:
  TestTrack(AvidClip *clip, klvobj::File *file, kiv::EssenceType type, bool picture)
      : AvidTrack(clip, file, 0, type), mPicture(picture) {
    // These are the last four bytes of ELEMENT_KEY, 15 01 05 01, as one number. MXF ties an
    // essence element to its metadata track through this match, so the two must change together.
    mTrackNumber = 0x15010501;
    mEssenceElementKey = ELEMENT_KEY;
    if (picture) {
      // Without frame wrapping the whole essence sits in one element, which is why
      // CompletedFileLayout can expect a single length that covers all three picture samples.
      GetMXFDescriptorHelper()->SetFrameWrapped(false);
      GetMXFDescriptorHelper()->SetSampleRate(clip->mClipFrameRate);
    }
  }
  bool IsPicture() const override { return mPicture; }

 private:
  // Set by the caller and not derived from the essence type, so the two constructor arguments must
  // agree, such as DV_Based_DV_25 with true.
  bool mPicture;
};

// Reads at most 8 bytes correctly; with more, the first ones would be shifted out. The bytes 00 02
// 00 00 give 0x20000. The caller must make sure that size bytes exist at p.
uint64_t BigEndian(const unsigned char *p, int size) {
  uint64_t value = 0;
  for (int i = 0; i < size; i++) value = (value << 8) | p[i];
  return value;
}

struct Pack {
  unsigned char kind, status;
  uint32_t kag;
  uint64_t this_partition, footer;
  uint32_t index_sid, body_sid;
  bool op_atom;
};

// Offsets count from the key: 16 bytes of key and 9 of length put the value at 25, and two 2-byte
// version numbers put the KAG size at 29. The prefix check doesn't stop the test, so the fields
// are read even after a mismatch. The last field ends at 105, so that many bytes must follow pos.
Pack ReadPack(const Bytes &bytes, size_t pos) {
  Pack pack = {};
  EXPECT_EQ(0, memcmp(&bytes[pos], PP_PREFIX, 13)) << "no partition pack at " << pos;
  const unsigned char *p = &bytes[pos];
  pack.kind = p[13];
  pack.status = p[14];
  pack.kag = static_cast<uint32_t>(BigEndian(p + 29, 4));
  pack.this_partition = BigEndian(p + 33, 8);
  // The gaps between offsets are fields no test needs: the previous partition at 41, the header
  // and index byte counts at 57 and 65, and the body offset at 77.
  pack.footer = BigEndian(p + 49, 8);
  pack.index_sid = static_cast<uint32_t>(BigEndian(p + 73, 4));
  pack.body_sid = static_cast<uint32_t>(BigEndian(p + 85, 4));
  pack.op_atom = memcmp(p + 89, OP_ATOM, 16) == 0;
  return pack;
}

// Every top-level KLV from the start to the end, each with a 9-byte length; the positions of
// the keys in order.
std::vector<size_t> WalkKLVs(const Bytes &bytes) {
  std::vector<size_t> keys;
  size_t pos = 0;
  // 25 is the key and length together. A shorter tail ends the loop and then fails the size
  // comparison below.
  while (pos + 25 <= bytes.size()) {
    keys.push_back(pos);
    EXPECT_EQ(0x88, bytes[pos + 16]) << "length at " << pos + 16;
    // With another length form the next key can't be located, so the walk gives up and returns the
    // keys found so far.
    if (bytes[pos + 16] != 0x88) return keys;
    pos += 25 + BigEndian(&bytes[pos + 17], 8);
  }
  // Landing exactly on the end shows that the chain of lengths covers the file. An essence length
  // left at zero would send the walk into the sample bytes instead.
  EXPECT_EQ(bytes.size(), pos);
  return keys;
}

struct CBESegment {
  uint32_t index_sid = 0, body_sid = 0, edit_unit_byte_count = 0;
  // -1 marks a duration that was never read, since 0 is the correct value for empty.mxf.
  int64_t duration = -1;
  bool found = false;
};

// Searches byte by byte for the segment key, so from can be the start of a partition with other
// data ahead of the index. It reads the first match and leaves found false if there is none.
CBESegment ReadCBESegment(const Bytes &bytes, size_t from) {
  CBESegment segment;
  for (size_t pos = from; pos + 25 < bytes.size(); pos++) {
    if (memcmp(&bytes[pos], SEGMENT_KEY, 16) != 0) continue;
    segment.found = true;
    size_t p = pos + 25, end = p + BigEndian(&bytes[pos + 17], 8);
    // Each item is a 2-byte tag, a 2-byte length and the value. Tags not listed here are stepped
    // over by their length; a 4-byte value moves p on by 8.
    while (p + 4 <= end) {
      uint16_t tag = static_cast<uint16_t>(BigEndian(&bytes[p], 2));
      uint16_t len = static_cast<uint16_t>(BigEndian(&bytes[p + 2], 2));
      if (tag == 0x3f06) segment.index_sid = static_cast<uint32_t>(BigEndian(&bytes[p + 4], 4));
      if (tag == 0x3f07) segment.body_sid = static_cast<uint32_t>(BigEndian(&bytes[p + 4], 4));
      if (tag == 0x3f05) segment.edit_unit_byte_count = static_cast<uint32_t>(BigEndian(&bytes[p + 4], 4));
      if (tag == 0x3f0d) segment.duration = static_cast<int64_t>(BigEndian(&bytes[p + 4], 8));
      p += 4 + len;
    }
    break;
  }
  return segment;
}

// Flavour 1 is used by GrowingFileStates and 0 by the other tests. The 25/1 rate is the one that
// PhysicalSourceStartFollowsTheClipStartTimecode counts its frames with.
std::unique_ptr<AvidClip> MakeClip(int flavour) {
  std::unique_ptr<AvidClip> clip(new AvidClip(flavour, {25, 1}, nullptr, false, ""));
  clip->SetProjectName("project");
  clip->SetCreationDate({2025, 3, 4, 5, 6, 7, 0});
  clip->mCompanyName = "Kesta";
  clip->mProductName = "kiv";
  clip->mVersionString = "1.6";
  return clip;
}

// The clip's material package: one sound track of a second at 48 kHz on the track's file.
void SetMaterialPackage(AvidClip *clip, klvobj::HeaderMetadata *clip_metadata, const AvidTrack &track) {
  // The package and its parts are created in clip_metadata, and the clip keeps just a raw pointer,
  // so clip_metadata must stay alive while a track prepares or writes its header.
  klvobj::MaterialPackage *material = new klvobj::MaterialPackage(clip_metadata);
  mxf_generate_aafsdk_umid(&clip->mMaterialPackageUID);
  material->setPackageUID(clip->mMaterialPackageUID);
  material->setName("clip");
  material->setPackageCreationDate(clip->mCreationDate);
  material->setPackageModifiedDate(clip->mCreationDate);
  klvobj::Track *material_track = new klvobj::Track(clip_metadata);
  material->appendTracks(material_track);
  material_track->setTrackID(1);
  material_track->setTrackNumber(1);
  // At 48000 edit units a second, the durations of 48000 below make one second. They are fixed
  // here and not measured: GrowingFileStates uses the same package with 4800 samples written.
  material_track->setEditRate({48000, 1});
  material_track->setOrigin(0);
  klvobj::Sequence *sequence = new klvobj::Sequence(clip_metadata);
  material_track->setSequence(sequence);
  sequence->setDataDefinition(g_Sound_datadef_label);
  sequence->setDuration(48000);
  klvobj::SourceClip *source_clip = new klvobj::SourceClip(clip_metadata);
  sequence->appendStructuralComponents(source_clip);
  source_clip->setDataDefinition(g_Sound_datadef_label);
  source_clip->setDuration(48000);
  source_clip->setStartPosition(0);
  // Points the material track at track 1 of the file source package. The UID must already be
  // settled when the track is constructed, as this runs before PrepareWrite.
  source_clip->setSourcePackageID(track.GetFileSourcePackageUID());
  source_clip->setSourceTrackID(1);
  clip->mMaterialPackage = material;
}

// Returns the first match, or null if the name is absent, so callers assert the result before
// using it. It searches one level only; a nested list needs a second call.
klvobj::TaggedValue *FindAttribute(const std::vector<klvobj::TaggedValue *> &attributes, const std::string &name) {
  for (klvobj::TaggedValue *a : attributes)
    if (a->getName() == name) return a;
  return nullptr;
}

struct Layout {
  const char *name;
  kiv::EssenceType type;
  bool picture;
  uint32_t num_samples;
  uint32_t kag;
  // The value starts 25 bytes after the key, and the key is placed so that the value falls on a
  // KAG multiple: 0x5ffe7 + 0x19 = 0x60000, which is three times 0x20000.
  size_t key_pos, value_pos;
};

TEST(AvidTrackTest, CompletedFileLayout) {
  const Layout layouts[] = {
      {"picture.mxf", kiv::DV_Based_DV_25, true, 3, 0x20000, 0x5ffe7, 0x60000},
      {"sound.mxf", kiv::WAVE_PCM, false, 4000, 0x1000, 0x40fe7, 0x41000},
      {"empty.mxf", kiv::WAVE_PCM, false, 0, 0x1000, 0x40fe7, 0x41000},
  };
  for (const Layout &l : layouts) {
    SCOPED_TRACE(l.name);
    std::string path = kiv_test::TempPath(l.name);
    std::unique_ptr<AvidClip> clip_owner = MakeClip(0);
    AvidClip &clip = *clip_owner;
    uint32_t sample_size = 0;
    {
      TestTrack track(&clip, klvobj::File::openNew(path), l.type, l.picture);
      track.PrepareWrite();
      sample_size = track.GetSampleSize();
      ASSERT_GT(sample_size, 0u);
      // one byte more than the samples: the extra byte is not written
      std::vector<uint8_t> data(static_cast<size_t>(sample_size) * l.num_samples + 1, 0x5a);
      // WriteSamples refuses a count of zero, so the empty case goes straight from PrepareWrite to
      // CompleteWrite and must still give a well-formed file.
      if (l.num_samples) track.WriteSamples(data.data(), static_cast<uint32_t>(data.size()), l.num_samples);
      track.CompleteWrite();
      EXPECT_EQ(l.num_samples, track.GetContainerDuration());
    }
    Bytes bytes = kiv_test::ReadFileBytes(path);
    std::vector<size_t> keys = WalkKLVs(bytes);

    Pack header = ReadPack(bytes, 0);
    EXPECT_EQ(0x02, header.kind);
    // With this flavour the header stays at status 0x01 until completion, as
    // SampleChecksAndUncompletedTrack shows, so 0x04 proves that CompleteWrite rewrote it.
    EXPECT_EQ(0x04, header.status);
    EXPECT_EQ(256u, header.kag);
    EXPECT_TRUE(header.op_atom);

    // The essence partition starts at 0x40020 for picture and sound alike, whatever their KAG,
    // because the space below it is set aside for the header.
    Pack body = ReadPack(bytes, 0x40020);
    EXPECT_EQ(0x03, body.kind);
    EXPECT_EQ(0x04, body.status);
    EXPECT_EQ(l.kag, body.kag);
    // Stream 1 is the essence and stream 2 its index. The index travels in the footer partition,
    // so each pack names one of the two and has 0 for the other.
    EXPECT_EQ(1u, body.body_sid);
    EXPECT_EQ(0u, body.index_sid);

    EXPECT_EQ(0, memcmp(&bytes[l.key_pos], &ELEMENT_KEY, 16));
    uint64_t essence_len = static_cast<uint64_t>(sample_size) * l.num_samples;
    // The extra input byte would show up here: sound.mxf has 4000 samples of 2 bytes and must
    // report 8000, not 8001.
    EXPECT_EQ(essence_len, BigEndian(&bytes[l.key_pos + 17], 8));
    if (l.num_samples) {
      EXPECT_EQ(0x5a, bytes[l.value_pos]);
      EXPECT_EQ(0x5a, bytes[l.value_pos + essence_len - 1]);
    }

    // ReadPack doesn't check its position, so a footer offset beyond the file has to end the test
    // here.
    ASSERT_LT(header.footer, bytes.size());
    Pack footer = ReadPack(bytes, header.footer);
    EXPECT_EQ(0x04, footer.kind);
    EXPECT_EQ(0x04, footer.status);
    EXPECT_EQ(256u, footer.kag);
    EXPECT_EQ(2u, footer.index_sid);
    EXPECT_EQ(0u, footer.body_sid);
    // Accepts a footer on either of two grids, counted from the start of the file or from the
    // essence partition. With a KAG of 0x1000, 0x43000 passes by the first rule and 0x43020 by the
    // second.
    EXPECT_EQ(0u, header.footer % l.kag == 0 ? 0u : (header.footer - 0x40020) % l.kag);

    CBESegment segment = ReadCBESegment(bytes, header.footer);
    ASSERT_TRUE(segment.found);
    EXPECT_EQ(2u, segment.index_sid);
    EXPECT_EQ(1u, segment.body_sid);
    // All samples have one size, so a single segment with that size and the sample count indexes
    // the whole file.
    EXPECT_EQ(sample_size, segment.edit_unit_byte_count);
    EXPECT_EQ(static_cast<int64_t>(l.num_samples), segment.duration);

    // the random index pack is the last KLV
    ASSERT_FALSE(keys.empty());
    // Byte 13 is the one that differs from a partition pack, where it is 0x02, 0x03 or 0x04.
    EXPECT_EQ(0x11, bytes[keys.back() + 13]);
  }
}

TEST(AvidTrackTest, HeaderMetadataValues) {
  std::unique_ptr<AvidClip> clip_owner = MakeClip(0);
  AvidClip &clip = *clip_owner;
  for (bool picture : {true, false}) {
    TestTrack track(&clip, klvobj::File::openNew(kiv_test::TempPath(picture ? "hm_v.mxf" : "hm_a.mxf")),
                    picture ? kiv::DV_Based_DV_25 : kiv::WAVE_PCM, picture);
    track.PrepareHeaderMetadata();
    klvobj::Preface *preface = track.GetHeaderMetadata()->getPreface();
    EXPECT_EQ(0x4949, preface->getInt16Item(&MXF_ITEM_K(Preface, ByteOrder)));
    EXPECT_EQ(1u, preface->getUInt32Item(&MXF_ITEM_K(Preface, ObjectModelVersion)));
    EXPECT_EQ(0x0101, preface->getVersion());
    klvobj::ContentStorage *storage = preface->getContentStorage();
    std::vector<klvobj::EssenceContainerData *> ecd = storage->getEssenceContainerData();
    ASSERT_EQ(1u, ecd.size());
    // The same stream numbers as in the partition packs; a reader uses them to match the metadata
    // with the essence and index partitions.
    EXPECT_EQ(2u, ecd[0]->getIndexSID());
    EXPECT_EQ(1u, ecd[0]->getBodySID());
    std::vector<klvobj::SourcePackage *> files = preface->findFileSourcePackages();
    ASSERT_EQ(1u, files.size());
    EXPECT_TRUE(files[0]->getPackageUID() == track.GetFileSourcePackageUID());
    std::vector<klvobj::GenericTrack *> tracks = files[0]->getTracks();
    ASSERT_EQ(1u, tracks.size());
    EXPECT_EQ(picture ? "V1" : "A1", tracks[0]->getTrackName());
    EXPECT_EQ(1u, tracks[0]->getTrackID());
    klvobj::FileDescriptor *descriptor = dynamic_cast<klvobj::FileDescriptor *>(files[0]->getDescriptor());
    ASSERT_TRUE(descriptor);
    // the generic Avid container label, not the codec's own one in the Preface
    EXPECT_TRUE(descriptor->getEssenceContainer() == g_AvidAAFKLVEssenceContainer_esscont_label);
    EXPECT_FALSE(descriptor->getEssenceContainer() == track.GetEssenceContainerUL());
  }
}

TEST(AvidTrackTest, GrowingFileStates) {
  std::unique_ptr<AvidClip> clip_owner = MakeClip(1);
  AvidClip &clip = *clip_owner;
  klvobj::DataModel data_model;
  klvobj::AvidHeaderMetadata clip_metadata(&data_model);
  std::string path = kiv_test::TempPath("growing.mxf");
  TestTrack track(&clip, klvobj::File::openNew(path), kiv::WAVE_PCM, false);
  // Has to precede PrepareWrite, since the attributes checked below are looked up in the track's
  // own header metadata, on the package found there.
  SetMaterialPackage(&clip, &clip_metadata, track);
  track.PrepareWrite();
  std::vector<uint8_t> data(track.GetSampleSize() * 4800, 1);
  track.WriteSamples(data.data(), static_cast<uint32_t>(data.size()), 4800);

  klvobj::Preface *preface = track.GetHeaderMetadata()->getPreface();
  klvobj::TaggedValue *file_mob =
      FindAttribute(preface->findFileSourcePackages()[0]->getAvidAttributes(), "_EWC_FILE_MOB");
  ASSERT_TRUE(file_mob);
  // The two flags run in opposite directions: _EWC_FILE_MOB goes from 1 to 0 on completion and
  // _OMM_MOB_COMPLETE from 0 to 1. Both pointers are read again after CompleteWrite, so it must
  // change these objects in place.
  EXPECT_EQ(1, file_mob->getInt32Value());
  klvobj::TaggedValue *bundle = FindAttribute(preface->findMaterialPackage()->getAvidAttributes(), "_OMM_BUNDLE");
  ASSERT_TRUE(bundle);
  EXPECT_EQ("__AttributeList", bundle->getStringValue());
  klvobj::TaggedValue *mob_complete = FindAttribute(bundle->getAvidAttributes(), "_OMM_MOB_COMPLETE");
  ASSERT_TRUE(mob_complete);
  EXPECT_EQ(0, mob_complete->getInt32Value());

  // a reader opens the file while it grows
  if (kiv_test::HaveRequiredTool("ffprobe")) {
    std::string output;
    EXPECT_EQ(0, kiv_test::RunCommand("ffprobe -v error -show_streams '" + path + "' 2>&1", &output)) << output;
    EXPECT_NE(std::string::npos, output.find("codec_name=pcm_s16le")) << output;
  }

  // while writing: complete header pointing at the essence partition as the footer
  Bytes bytes = kiv_test::ReadFileBytes(path);
  Pack header = ReadPack(bytes, 0);
  EXPECT_EQ(0x02, header.kind);
  EXPECT_EQ(0x04, header.status);
  EXPECT_EQ(0x40020u, header.footer);
  Pack ess = ReadPack(bytes, 0x40020);
  // Until completion the essence partition doubles as the footer, closed but incomplete.
  // CompleteWrite then turns the same pack into a complete body partition, and the header gets a
  // different footer offset.
  EXPECT_EQ(0x04, ess.kind);
  EXPECT_EQ(0x02, ess.status);

  track.CompleteWrite();
  EXPECT_EQ(0, file_mob->getInt32Value());
  EXPECT_EQ(1, mob_complete->getInt32Value());
  bytes = kiv_test::ReadFileBytes(path);
  WalkKLVs(bytes);
  ess = ReadPack(bytes, 0x40020);
  EXPECT_EQ(0x03, ess.kind);
  EXPECT_EQ(0x04, ess.status);
  EXPECT_NE(0x40020u, ReadPack(bytes, 0).footer);
}

TEST(AvidTrackTest, FfprobeReadsTheCompletedFile) {
  KIV_REQUIRE_TOOL("ffprobe");
  std::string path = kiv_test::TempPath("probe.mxf");
  std::unique_ptr<AvidClip> clip_owner = MakeClip(0);
  AvidClip &clip = *clip_owner;
  // the clip's own header metadata, holding the material package that the file copies
  klvobj::DataModel data_model;
  klvobj::AvidHeaderMetadata clip_metadata(&data_model);
  {
    TestTrack track(&clip, klvobj::File::openNew(path), kiv::WAVE_PCM, false);
    SetMaterialPackage(&clip, &clip_metadata, track);

    track.PrepareWrite();
    std::vector<uint8_t> data(track.GetSampleSize() * 48000, 0);
    // As many samples as the material package declares, so ffprobe's duration of 48000 agrees with
    // both.
    track.WriteSamples(data.data(), static_cast<uint32_t>(data.size()), 48000);
    track.CompleteWrite();
  }
  std::string output;
  ASSERT_EQ(0, kiv_test::RunCommand("ffprobe -v error -show_streams -show_format '" + path + "' 2>&1", &output))
      << output;
  EXPECT_NE(std::string::npos, output.find("codec_name=pcm_s16le")) << output;
  EXPECT_NE(std::string::npos, output.find("duration_ts=48000")) << output;
}

}  // namespace

namespace {

// A tape source whose "TC1" track starts at 0, and a clip starting at 10:00:00:00.
TEST(AvidTrackTest, PhysicalSourceStartFollowsTheClipStartTimecode) {
  std::unique_ptr<AvidClip> clip_owner = MakeClip(0);
  AvidClip &clip = *clip_owner;
  clip.mStartTimecode.Init({25, 1}, false, 10, 0, 0, 0);
  klvobj::DataModel data_model;
  klvobj::AvidHeaderMetadata clip_metadata(&data_model);
  klvobj::SourcePackage *tape = new klvobj::SourcePackage(&clip_metadata);
  mxfUMID tape_uid;
  mxf_generate_aafsdk_umid(&tape_uid);
  tape->setPackageUID(tape_uid);
  tape->setName("tape");
  tape->setPackageCreationDate(clip.mCreationDate);
  tape->setPackageModifiedDate(clip.mCreationDate);
  tape->setDescriptor(
      dynamic_cast<klvobj::GenericDescriptor *>(clip_metadata.createAndWrap(&MXF_SET_K(TapeDescriptor))));
  klvobj::Track *tc_track = new klvobj::Track(&clip_metadata);
  tape->appendTracks(tc_track);
  tc_track->setTrackID(1);
  tc_track->setTrackName("TC1");
  tc_track->setTrackNumber(1);
  tc_track->setEditRate({25, 1});
  tc_track->setOrigin(0);
  klvobj::Sequence *tc_sequence = new klvobj::Sequence(&clip_metadata);
  tc_track->setSequence(tc_sequence);
  tc_sequence->setDataDefinition(g_Timecode_datadef_label);
  tc_sequence->setDuration(-1);
  klvobj::TimecodeComponent *tc = new klvobj::TimecodeComponent(&clip_metadata);
  tc_sequence->appendStructuralComponents(tc);
  tc->setDataDefinition(g_Timecode_datadef_label);
  tc->setDuration(-1);
  tc->setRoundedTimecodeBase(25);
  tc->setStartTimecode(0);
  // Deliberately the opposite of the clip's flag, so that the copy's false can't simply come from
  // the tape.
  tc->setDropFrame(true);
  clip.mPhysicalSourcePackage = tape;

  struct Case {
    bool picture;
    int64_t start;
  };
  // Ten hours are 36000 seconds: 900000 units at 25 a second for picture, 1728000000 at 48000 a
  // second for sound. The tape starts at 0, so nothing is subtracted.
  for (const Case &c : {Case{true, 900000}, Case{false, 1728000000}}) {
    TestTrack track(&clip, klvobj::File::openNew(kiv_test::TempPath(c.picture ? "tc_v.mxf" : "tc_a.mxf")),
                    c.picture ? kiv::DV_Based_DV_25 : kiv::WAVE_PCM, c.picture);
    // Names the tape package and its track 1. It must be set before the header metadata is
    // prepared, or the result is the one NoSourceReference checks.
    track.SetSourceRef(tape_uid, 1);
    track.PrepareHeaderMetadata();
    klvobj::ContentStorage *storage = track.GetHeaderMetadata()->getPreface()->getContentStorage();
    std::vector<klvobj::GenericPackage *> packages = storage->getPackages();
    ASSERT_EQ(2u, packages.size());  // the file source and the tape (no material package given)
    EXPECT_TRUE(packages[1]->getPackageUID() == tape_uid);
    klvobj::Track *file_track = dynamic_cast<klvobj::Track *>(
        track.GetHeaderMetadata()->getPreface()->findFileSourcePackages()[0]->getTracks()[0]);
    ASSERT_TRUE(file_track);
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(file_track->getSequence());
    ASSERT_TRUE(sequence);
    klvobj::SourceClip *source_clip = dynamic_cast<klvobj::SourceClip *>(sequence->getStructuralComponents()[0]);
    ASSERT_TRUE(source_clip);
    EXPECT_EQ(c.start, source_clip->getStartPosition());
    EXPECT_TRUE(source_clip->getSourcePackageID() == tape_uid);
    // the copy takes the clip's drop-frame flag
    klvobj::Track *copied_tc_track =
        dynamic_cast<klvobj::Track *>(dynamic_cast<klvobj::SourcePackage *>(packages[1])->getTracks()[0]);
    ASSERT_TRUE(copied_tc_track);
    klvobj::TimecodeComponent *copied_tc = dynamic_cast<klvobj::TimecodeComponent *>(
        dynamic_cast<klvobj::Sequence *>(copied_tc_track->getSequence())->getStructuralComponents()[0]);
    ASSERT_TRUE(copied_tc);
    EXPECT_FALSE(copied_tc->getDropFrame());
  }
}

// Without a source reference the file source package's clip points nowhere, and no tape copy.
TEST(AvidTrackTest, NoSourceReference) {
  std::unique_ptr<AvidClip> clip_owner = MakeClip(0);
  AvidClip &clip = *clip_owner;
  TestTrack track(&clip, klvobj::File::openNew(kiv_test::TempPath("noref.mxf")), kiv::WAVE_PCM, false);
  track.PrepareHeaderMetadata();
  klvobj::Preface *preface = track.GetHeaderMetadata()->getPreface();
  EXPECT_EQ(1u, preface->getContentStorage()->getPackages().size());
  klvobj::Track *file_track = dynamic_cast<klvobj::Track *>(preface->findFileSourcePackages()[0]->getTracks()[0]);
  klvobj::SourceClip *source_clip = dynamic_cast<klvobj::SourceClip *>(
      dynamic_cast<klvobj::Sequence *>(file_track->getSequence())->getStructuralComponents()[0]);
  ASSERT_TRUE(source_clip);
  EXPECT_TRUE(source_clip->getSourcePackageID() == g_Null_UMID);
  EXPECT_EQ(0u, source_clip->getSourceTrackID());
  EXPECT_EQ(0, source_clip->getStartPosition());
}

}  // namespace

namespace {

// Sample checks, and a track deleted before completion: its file stays as written.
TEST(AvidTrackTest, SampleChecksAndUncompletedTrack) {
  std::unique_ptr<AvidClip> clip_owner = MakeClip(0);
  AvidClip &clip = *clip_owner;
  std::string path = kiv_test::TempPath("uncompleted.mxf");
  {
    TestTrack track(&clip, klvobj::File::openNew(path), kiv::WAVE_PCM, false);
    track.PrepareWrite();
    uint32_t sample_size = track.GetSampleSize();
    std::vector<uint8_t> data(sample_size * 10, 7);
    EXPECT_NE(std::string::npos, kiv_test::failure_of([&] {
                                   track.WriteSamples(data.data(), 0, 1);
                                 }).find("'size > 0 && num_samples > 0' check failed"));
    EXPECT_NE(std::string::npos, kiv_test::failure_of([&] {
                                   // Ten samples of 2 bytes need 20 bytes, and 19 are offered.
                                   track.WriteSamples(data.data(), sample_size * 10 - 1, 10);
                                 }).find("'size >= (uint64_t)num_samples * mSampleSize' check failed"));
    track.WriteSamples(data.data(), static_cast<uint32_t>(data.size()), 10);
    EXPECT_EQ(10, track.GetOutputDuration(false));
    EXPECT_NE(std::string::npos,
              kiv_test::failure_of([&] { track.SetOutputStartOffset(1); }).find("SupportOutputStartOffset()"));
  }
  Bytes bytes = kiv_test::ReadFileBytes(path);
  // The essence value starts at 0x41000 and ten 2-byte samples follow, with no footer after them.
  // The exact size also shows that the two refused calls wrote nothing.
  ASSERT_EQ(0x41000u + 10 * 2, bytes.size());
  EXPECT_EQ(0x01, ReadPack(bytes, 0).status);  // still the open incomplete header
  // The length field follows the 16-byte key and its 0x88 byte. It stays zero here because the
  // track was never completed.
  EXPECT_EQ(0u, BigEndian(&bytes[0x40fe7 + 17], 8));
  EXPECT_EQ(7, bytes.back());
}

}  // namespace

namespace {

// Comments added after the file was started that no longer fit below the essence partition:
// completion fails and the header written at the start stays.
TEST(AvidTrackTest, HeaderThatOutgrowsItsSpaceFailsCompletion) {
  std::unique_ptr<AvidClip> clip_owner = MakeClip(0);
  AvidClip &clip = *clip_owner;
  klvobj::DataModel data_model;
  klvobj::AvidHeaderMetadata clip_metadata(&data_model);
  std::string path = kiv_test::TempPath("overflow.mxf");
  std::unique_ptr<TestTrack> track(new TestTrack(&clip, klvobj::File::openNew(path), kiv::WAVE_PCM, false));
  SetMaterialPackage(&clip, &clip_metadata, *track);
  track->PrepareWrite();
  klvobj::MaterialPackage *material = track->GetHeaderMetadata()->getPreface()->findMaterialPackage();
  // MXF stores strings as UTF-16, so 200 comments of 1000 characters take at least 400000 bytes,
  // while only 262176 lie below 0x40020.
  for (int i = 0; i < 200; i++) material->appendAvidUserComment("comment", std::string(1000, 'x'));
  bool thrown = false;
  // The capture has to be ended whether or not completion throws, so the catch block only sets a
  // flag and the check comes afterwards.
  testing::internal::CaptureStderr();
  try {
    track->CompleteWrite();
  } catch (const klvobj::MXFException &) {
    thrown = true;
  }
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(thrown);
  // Destroys the track before the file is read. This also covers destruction after a failed
  // completion.
  track.reset();
  Bytes bytes = kiv_test::ReadFileBytes(path);
  EXPECT_EQ(0x01, ReadPack(bytes, 0).status);
  // The result isn't needed: the call checks that the essence partition's key is still in place
  // and wasn't overwritten by the larger header.
  ReadPack(bytes, 0x40020);
}

}  // namespace
