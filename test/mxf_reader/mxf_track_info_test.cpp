// Track information records: defaults, copies, compatibility and the ANC and VBI manifests.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/ValueOperators.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/st436/ST436Element.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_reader/reader_test_support.h"

using namespace kiv;

namespace {

// A record must be usable before any header is read, so everything checked here comes from the
// constructors. Each kind names its own data definition, and the rates and the aspect ratio start
// as 0/1, which keeps the denominator non-zero while the value still reads as unset.
TEST(MXFTrackInfoTest, Defaults) {
  MXFPictureTrackInfo picture;
  EXPECT_EQ(picture.data_def, MXF_PICTURE_DDEF);
  EXPECT_EQ(picture.essence_type, Unknown);
  EXPECT_TRUE(picture.edit_rate.numerator == 0 && picture.edit_rate.denominator == 1);
  EXPECT_TRUE(picture.is_cdci);
  EXPECT_EQ(picture.frame_layout, 255);
  EXPECT_EQ(picture.vert_subsampling, 1u);
  EXPECT_EQ(picture.color_siting, 255);
  EXPECT_TRUE(picture.aspect_ratio.numerator == 0 && picture.aspect_ratio.denominator == 1);
  EXPECT_FALSE(picture.have_avci_header);

  MXFSoundTrackInfo sound;
  EXPECT_EQ(sound.data_def, MXF_SOUND_DDEF);
  EXPECT_TRUE(sound.sampling_rate.numerator == 0 && sound.sampling_rate.denominator == 1);
  EXPECT_EQ(sound.block_align, 0);
  EXPECT_TRUE(sound.mca_labels.empty());

  MXFDataTrackInfo data;
  EXPECT_EQ(data.data_def, MXF_DATA_DDEF);
  EXPECT_EQ(data.duration, 0);
  EXPECT_EQ(data.file_track_number, 0u);
  EXPECT_TRUE(data.material_package_uid == g_Null_UMID);
}

// Each case changes one member of a copy; the table says whether the two stay compatible.
TEST(MXFTrackInfoTest, PictureCompatibility) {
  // The lambdas capture nothing, so they convert to a plain function pointer and a row can only
  // touch the record it is handed.
  struct Case {
    const char *name;
    void (*change)(MXFPictureTrackInfo *);
    bool compatible;
  } cases[] = {
      {"same", [](MXFPictureTrackInfo *) {}, true},
      {"essence type", [](MXFPictureTrackInfo *p) { p->essence_type = Picture; }, false},
      {"edit rate",
       [](MXFPictureTrackInfo *p) {
         p->edit_rate = {50, 1};
       },
       false},
      {"equal edit rate value",
       [](MXFPictureTrackInfo *p) {
         // 50/2 is the same rate as the 25/1 of the base record, since 50 * 1 equals 25 * 2. The
         // row fails if rates are compared by numerator and denominator separately.
         p->edit_rate = {50, 2};
       },
       true},
      {"stored height", [](MXFPictureTrackInfo *p) { p->stored_height = 576; }, false},
      {"display x offset", [](MXFPictureTrackInfo *p) { p->display_x_offset = 1; }, false},
      {"have display x offset", [](MXFPictureTrackInfo *p) { p->have_display_x_offset = true; }, true},
      {"aspect ratio value",
       [](MXFPictureTrackInfo *p) {
         // Likewise 32/18 against 16/9: 32 * 9 and 16 * 18 are both 288, so the ratios are equal
         // in value.
         p->aspect_ratio = {32, 18};
       },
       true},
      {"afd", [](MXFPictureTrackInfo *p) { p->afd = 9; }, false},
      {"component depth", [](MXFPictureTrackInfo *p) { p->component_depth = 10; }, false},
      {"have avci header", [](MXFPictureTrackInfo *p) { p->have_avci_header = true; }, false},
      {"file track number", [](MXFPictureTrackInfo *p) { p->file_track_number = 7; }, true},
  };
  // The base needs real rates: against the default of 0/1 the rows that expect an equal value with
  // different numbers would not hold.
  MXFPictureTrackInfo base;
  base.edit_rate = {25, 1};
  base.aspect_ratio = {16, 9};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Clone() returns a new object that the caller has to delete. Every row changes its own clone,
    // so no change carries over into the next row and the base stays as it was set up.
    std::unique_ptr<MXFPictureTrackInfo> other(static_cast<MXFPictureTrackInfo *>(base.Clone()));
    c.change(other.get());
    EXPECT_EQ(base.IsCompatible(other.get()), c.compatible);
  }

  // without CDCI the CDCI members do not count
  MXFPictureTrackInfo rgba = base;
  // The flag is cleared before the second copy is taken, so both records are without CDCI. They
  // then differ only in component depth and the AVCI header flag, each of which breaks
  // compatibility in the table above, where is_cdci keeps its default of true.
  rgba.is_cdci = false;
  MXFPictureTrackInfo deeper = rgba;
  deeper.component_depth = 10;
  deeper.have_avci_header = true;
  EXPECT_TRUE(rgba.IsCompatible(&deeper));
}

TEST(MXFTrackInfoTest, SoundCompatibility) {
  struct Case {
    const char *name;
    // The rows fall into two groups: sampling rate, channel count, the D-10 flags and the channel
    // assignment decide, while reference level, locked state and MCA labels are ignored. The
    // channel assignment row uses a picture label merely as a value unlike the default, and the
    // null MCA label requires that the comparison does not follow the pointers in that list.
    void (*change)(MXFSoundTrackInfo *);
    bool compatible;
  } cases[] = {
      {"sampling rate",
       [](MXFSoundTrackInfo *s) {
         s->sampling_rate = {44100, 1};
       },
       false},
      {"channel count", [](MXFSoundTrackInfo *s) { s->channel_count = 2; }, false},
      {"d10 valid flags", [](MXFSoundTrackInfo *s) { s->d10_aes3_valid_flags = 0x03; }, false},
      {"channel assignment", [](MXFSoundTrackInfo *s) { s->channel_assignment = g_Picture_datadef_label; }, false},
      {"audio ref level", [](MXFSoundTrackInfo *s) { s->audio_ref_level = -20; }, true},
      {"locked", [](MXFSoundTrackInfo *s) { s->have_locked = s->locked = true; }, true},
      {"mca labels", [](MXFSoundTrackInfo *s) { s->mca_labels.push_back(nullptr); }, true},
  };
  MXFSoundTrackInfo base;
  base.edit_rate = {25, 1};
  base.sampling_rate = {48000, 1};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<MXFSoundTrackInfo> other(static_cast<MXFSoundTrackInfo *>(base.Clone()));
    c.change(other.get());
    EXPECT_EQ(base.IsCompatible(other.get()), c.compatible);
  }
}

// IsCompatible() takes any kind of record, so it has to settle the kind, and that there is a
// record at all, before it compares members of the derived type.
TEST(MXFTrackInfoTest, KindsAndNullAreNotCompatible) {
  MXFPictureTrackInfo picture;
  MXFSoundTrackInfo sound;
  MXFDataTrackInfo data;
  EXPECT_FALSE(picture.IsCompatible(&sound));
  EXPECT_FALSE(sound.IsCompatible(&picture));
  EXPECT_FALSE(data.IsCompatible(&picture));
  EXPECT_FALSE(picture.IsCompatible(nullptr));
  EXPECT_FALSE(sound.IsCompatible(nullptr));
  EXPECT_FALSE(data.IsCompatible(nullptr));

  // data records compare essence type and edit rate only
  MXFDataTrackInfo other;
  other.anc_manifest.push_back(ANCManifestElement());
  EXPECT_TRUE(data.IsCompatible(&other));
}

TEST(MXFTrackInfoTest, CloneCopiesEveryMember) {
  // The members are given values unlike their defaults, because a member that Clone() forgot would
  // otherwise still compare equal.
  MXFDataTrackInfo data;
  data.essence_type = ANC_Data;
  data.material_package_uid = kiv_test::TestUMID(3);
  data.material_track_id = 4;
  data.duration = 99;
  data.lead_filler_offset = 2;
  data.file_track_number = 0x17010100;
  VBIManifestElement vbi;
  vbi.line_number = 21;
  data.vbi_manifest.push_back(vbi);
  std::unique_ptr<MXFTrackInfo> copy(data.Clone());
  // The clone comes back as a pointer to the base type. The cast gives null if only the base part
  // was copied, and the ASSERT then stops the test before the pointer is used.
  auto *data_copy = dynamic_cast<MXFDataTrackInfo *>(copy.get());
  ASSERT_TRUE(data_copy);
  EXPECT_EQ(data_copy->data_def, MXF_DATA_DDEF);
  EXPECT_EQ(data_copy->essence_type, ANC_Data);
  EXPECT_TRUE(data_copy->material_package_uid == kiv_test::TestUMID(3));
  EXPECT_EQ(data_copy->material_track_id, 4u);
  EXPECT_EQ(data_copy->duration, 99);
  EXPECT_EQ(data_copy->lead_filler_offset, 2);
  EXPECT_EQ(data_copy->file_track_number, 0x17010100u);
  ASSERT_EQ(data_copy->vbi_manifest.size(), 1u);
  EXPECT_EQ(data_copy->vbi_manifest[0].line_number, 21);
}

// The line only points at the payload bytes and does not copy them, so the vector has to live for
// as long as the payload is read. The constructor argument is the VBI flag, false for an ANC line.
ST436Line AncLine(uint8_t coding, const std::vector<uint8_t> &payload) {
  ST436Line line(false);
  line.line_number = 9;
  line.wrapping_type = 1;
  line.payload_sample_coding = coding;
  line.payload_data = payload.data();
  line.payload_size = (uint32_t)payload.size();
  return line;
}

TEST(MXFTrackInfoTest, ANCElementIdentifiers) {
  struct Case {
    const char *name;
    uint8_t coding;
    // The first three bytes of the 10-bit row are 01011000 01010000 00010000. Bits 1 to 10 give
    // 0101100001, or 0x161, and bits 11 to 20 give 0100000001, or 0x101; the low eight bits of
    // each are the expected 0x61 and 0x01. Two bytes hold one whole sample and six spare bits, so
    // the second identifier stays 0.
    std::vector<uint8_t> payload;
    uint8_t did;
    // Stays 0 when the payload is too short to hold it, and also when the first identifier is 0,
    // even though the zero did row has 0x01 as its second byte.
    uint8_t sdid;
  } cases[] = {
      {"8-bit", 4, {0x61, 0x01, 0x10}, 0x61, 0x01},
      {"8-bit one byte", 10, {0x45}, 0x45, 0x00},
      {"8-bit zero did", 5, {0x00, 0x01, 0x10}, 0x00, 0x00},
      // 10-bit samples 0x161 and 0x101 packed from the most significant bit
      {"10-bit", 7, {0x58, 0x50, 0x10}, 0x61, 0x01},
      {"10-bit two bytes", 9, {0x58, 0x50}, 0x61, 0x00},
      {"unsupported coding", 2, {0x61, 0x01}, 0x00, 0x00},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ST436Line line = AncLine(c.coding, c.payload);
    ANCManifestElement element;
    element.Parse(&line);
    // Line number, wrapping and coding are taken from the line in every row, including the one
    // whose coding yields no identifiers.
    EXPECT_EQ(element.line_number, 9);
    EXPECT_EQ(element.wrapping_type, 1);
    EXPECT_EQ(element.sample_coding, c.coding);
    EXPECT_EQ(element.did, c.did);
    EXPECT_EQ(element.sdid, c.sdid);
  }
}

TEST(MXFTrackInfoTest, ElementsRefuseLinesOfTheOtherKind) {
  ST436Line anc = AncLine(4, {0x61});
  ST436Line vbi(true);
  VBIManifestElement vbi_element;
  ANCManifestElement anc_element;
  EXPECT_EQ(kiv_test::failure_of([&] { vbi_element.Parse(&anc); }), "'line->is_vbi' check failed");
  EXPECT_EQ(kiv_test::failure_of([&] { anc_element.Parse(&vbi); }), "'!line->is_vbi' check failed");
  // The element that refused the ANC line is used again here, which shows that a refused Parse()
  // leaves it fit for a later one.
  vbi.line_number = 21;
  vbi.payload_sample_coding = 1;
  vbi_element.Parse(&vbi);
  EXPECT_EQ(vbi_element.line_number, 21);
  EXPECT_EQ(vbi_element.sample_coding, 1);
}

TEST(MXFTrackInfoTest, ManifestsKeepDistinctElementsInFirstOrder) {
  MXFDataTrackInfo data;
  ANCManifestElement a;
  a.line_number = 9;
  ANCManifestElement b = a;
  // The two elements share a line number and differ in the identifier alone, so a manifest that
  // went by line number would drop the second one.
  b.did = 0x61;
  data.AppendUniqueANCElement(a);
  data.AppendUniqueANCElement(b);
  // The repeat is compared with the whole manifest and not just with its last entry, which is b at
  // this point. The size stays 2 and a keeps its first place.
  data.AppendUniqueANCElement(a);
  ASSERT_EQ(data.anc_manifest.size(), 2u);
  EXPECT_TRUE(data.anc_manifest[0] == a);
  EXPECT_TRUE(data.anc_manifest[1] == b);

  VBIManifestElement v;
  v.line_number = 21;
  data.AppendUniqueVBIElement(v);
  data.AppendUniqueVBIElement(v);
  EXPECT_EQ(data.vbi_manifest.size(), 1u);
}

}  // namespace
