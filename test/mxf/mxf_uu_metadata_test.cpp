/*
 * Tests the getters that walk header metadata from packages to tracks, sequences, source clips and
 * descriptors. The fixture builds small graphs by hand: packages hang from one content storage,
 * tracks from packages, and components from sequences, all by strong reference, while source clips
 * and essence container data point to packages by UMID. Tests then break or leave out a link and
 * check both the result and whether a message was logged. The last test runs the same getters over
 * a file written by ffmpeg.
 */
#include "mxf/mxf_uu_metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "test/support/mxf/header_metadata_test_util.h"
#include "test/support/test_util.h"

using hm_test::Failed;
using hm_test::LogCapture;

namespace {

// Passed to Failed, so the expected failure text names the file that holds the getters.
const char *const kSource = "mxf/mxf_uu_metadata.cpp";

// Builds a UMID that differs from its siblings in the last byte alone, so tests can name a package
// by a small number. The 0x06 in front keeps it different from the null UMID even for 0.
mxfUMID PackageUID(uint8_t last) {
  mxfUMID umid = g_Null_UMID;
  umid.octet0 = 0x06;
  umid.octet31 = last;
  return umid;
}

// Hand-made header metadata at the level of core sets: a content storage whose packages and
// tracks are added by the tests.
class UtilityGetters : public hm_test::HeaderMetadataFixture {
 protected:
  void SetUp() override {
    // The base class has to run first, since NewSet works on the header metadata that it prepares.
    HeaderMetadataFixture::SetUp();
    storage_ = NewSet(MXF_SET_K(ContentStorage));
  }

  // The Tracks array is created empty with an element length of 16, the size of a reference, so
  // that a package without tracks still has a readable array. The checks are EXPECTs because a
  // gtest ASSERT cannot be used in a function that returns a value.
  MXFMetadataSet *AddPackage(const mxfKey &key, uint8_t uid) {
    MXFMetadataSet *package = NewSet(key);
    mxfUMID umid = PackageUID(uid);
    EXPECT_TRUE(mxf_set_umid_item(package, &MXF_ITEM_K(GenericPackage, PackageUID), &umid));
    EXPECT_TRUE(mxf_set_empty_array_item(package, &MXF_ITEM_K(GenericPackage, Tracks), 16));
    EXPECT_TRUE(mxf_add_array_item_strongref(storage_, &MXF_ITEM_K(ContentStorage, Packages), package));
    return package;
  }

  // The UMID is the sole link to a package and is not checked here, so a test may name a package
  // of the wrong kind.
  void AddEssenceContainerData(uint8_t linked_uid) {
    MXFMetadataSet *ecd = NewSet(MXF_SET_K(EssenceContainerData));
    mxfUMID umid = PackageUID(linked_uid);
    EXPECT_TRUE(mxf_set_umid_item(ecd, &MXF_ITEM_K(EssenceContainerData, LinkedPackageUID), &umid));
  }

  // Sets the two items that sequences, clips and fillers share. Everything is marked as picture,
  // whatever the test uses it for.
  MXFMetadataSet *Component(const mxfKey &key, int64_t duration) {
    MXFMetadataSet *component = NewSet(key);
    EXPECT_TRUE(mxf_set_ul_item(component, &MXF_ITEM_K(StructuralComponent, DataDefinition), &g_Picture_datadef_label));
    EXPECT_TRUE(mxf_set_length_item(component, &MXF_ITEM_K(StructuralComponent, Duration), duration));
    return component;
  }

  // Refers to its source track by package UMID and track ID, not by strong reference, so the clip
  // can be made before or without its target.
  MXFMetadataSet *Clip(uint8_t package_uid, uint32_t track_id) {
    MXFMetadataSet *clip = Component(MXF_SET_K(SourceClip), 10);
    mxfUMID umid = PackageUID(package_uid);
    EXPECT_TRUE(mxf_set_umid_item(clip, &MXF_ITEM_K(SourceClip, SourcePackageID), &umid));
    EXPECT_TRUE(mxf_set_uint32_item(clip, &MXF_ITEM_K(SourceClip, SourceTrackID), track_id));
    return clip;
  }

  // A track whose Sequence item references the given set (a Sequence or a single component).
  MXFMetadataSet *AddTrack(MXFMetadataSet *package, uint32_t track_id, mxfRational edit_rate,
                           MXFMetadataSet *sequence) {
    MXFMetadataSet *track = NewSet(MXF_SET_K(Track));
    EXPECT_TRUE(mxf_set_uint32_item(track, &MXF_ITEM_K(GenericTrack, TrackID), track_id));
    EXPECT_TRUE(mxf_set_rational_item(track, &MXF_ITEM_K(Track, EditRate), &edit_rate));
    EXPECT_TRUE(mxf_set_strongref_item(track, &MXF_ITEM_K(GenericTrack, Sequence), sequence));
    EXPECT_TRUE(mxf_add_array_item_strongref(package, &MXF_ITEM_K(GenericPackage, Tracks), track));
    return track;
  }

  // The duration is stored as given and not summed from the components, so {} still gives a
  // sequence with a duration but an empty component array.
  MXFMetadataSet *Sequence(int64_t duration, const std::vector<MXFMetadataSet *> &components) {
    MXFMetadataSet *sequence = Component(MXF_SET_K(Sequence), duration);
    EXPECT_TRUE(mxf_set_empty_array_item(sequence, &MXF_ITEM_K(Sequence, StructuralComponents), 16));
    for (MXFMetadataSet *component : components)
      EXPECT_TRUE(mxf_add_array_item_strongref(sequence, &MXF_ITEM_K(Sequence, StructuralComponents), component));
    return sequence;
  }

  // A reference that resolves to nothing, appended to an array of references.
  void AppendDangling(MXFMetadataSet *set, const mxfKey &item_key) {
    // The order matters: the reference is written while the set exists, and the set is then
    // removed from the metadata and freed, which leaves a reference in the array with nothing
    // behind it.
    MXFMetadataSet *gone = NewSet(MXF_SET_K(Sequence));
    EXPECT_TRUE(mxf_add_array_item_strongref(set, &item_key, gone));
    EXPECT_TRUE(mxf_remove_set(hm_, gone));
    mxf_free_set(&gone);
  }

  MXFMetadataSet *storage_ = nullptr;
};

TEST_F(UtilityGetters, DurationAtAnotherRateIsRoundedAndNeverOverflows) {
  struct Case {
    int64_t duration;
    mxfRational track_rate;
    mxfRational rate;
    int64_t expected;
  };
  // The expected value is duration x rate / track rate, rounded to nearest: 10 x (30000/1001) / 25
  // = 11.99 gives 12, and 7 x 25 / (30000/1001) = 5.84 gives 6. In the row of 48000 the rate
  // 2400000/50000 is 48, so the answer is simply 48.
  const Case cases[] = {
      {10, {25, 1}, {25, 1}, 10},
      {10, {25, 1}, {50, 1}, 20},
      {10, {25, 1}, {30000, 1001}, 12},  // 11.99 rounded
      {10, {25, 1}, {50, 2}, 10},        // written differently: converted
      {7, {30000, 1001}, {25, 1}, 6},    // 5.84 rounded
      // track numerator x rate denominator is 2.4e9, beyond 32 bits
      {48000, {48000, 1}, {2400000, 50000}, 48},
      {1000000, {1000000, 1}, {3000000, 1001}, 2997},
  };
  MXFMetadataSet *package = AddPackage(MXF_SET_K(SourcePackage), 1);
  for (const Case &c : cases) {
    // The tracks of the various cases share ID 1 in one package, which does no harm because the
    // duration getters are given the track itself.
    MXFMetadataSet *track = AddTrack(package, 1, c.track_rate, Sequence(c.duration, {}));
    int64_t duration = -1;
    ASSERT_TRUE(mxf_uu_get_track_duration(track, &duration));
    EXPECT_EQ(c.duration, duration);
    mxfRational rate = c.rate;
    ASSERT_TRUE(mxf_uu_get_track_duration_at_rate(track, &rate, &duration));
    EXPECT_EQ(c.expected, duration) << c.duration << " at " << c.track_rate.numerator << "/" << c.track_rate.denominator
                                    << " to " << c.rate.numerator << "/" << c.rate.denominator;
  }
}

TEST_F(UtilityGetters, TopFilePackageIsTheSourcePackageOfTheOneEssenceContainer) {
  AddPackage(MXF_SET_K(MaterialPackage), 1);
  MXFMetadataSet *file_package = AddPackage(MXF_SET_K(SourcePackage), 2);
  MXFMetadataSet *found = nullptr;
  // Links to UID 2, so the getter has to pass over the material package that was added first.
  AddEssenceContainerData(2);
  ASSERT_TRUE(mxf_uu_get_top_file_package(hm_, &found));
  EXPECT_EQ(file_package, found);

  // a second essence container: no top file package
  LogCapture log;
  // UID 1 does exist, so the failure comes from the number of essence containers and not from a
  // link that cannot be resolved.
  AddEssenceContainerData(1);
  EXPECT_FALSE(mxf_uu_get_top_file_package(hm_, &found));
  EXPECT_TRUE(log.Has("'mxf_get_list_length(setList) == 1' failed"));
}

TEST_F(UtilityGetters, TopFilePackageMustBeASourcePackage) {
  AddPackage(MXF_SET_K(MaterialPackage), 1);
  // The linked package is found but is a material package, so the failure comes from the class
  // check after the lookup.
  AddEssenceContainerData(1);
  LogCapture log;
  MXFMetadataSet *found = nullptr;
  EXPECT_FALSE(mxf_uu_get_top_file_package(hm_, &found));
  EXPECT_TRUE(log.Has(Failed("mxf_set_is_subclass_of(set, &MXF_SET_K(SourcePackage))", kSource)));

  // an unknown package is not found, silently
  log.Clear();
  mxfUMID unknown = PackageUID(9);
  EXPECT_FALSE(mxf_uu_get_referenced_package(hm_, &unknown, &found));
  EXPECT_TRUE(log.Empty());
}

TEST_F(UtilityGetters, TrackIterationEndsWithAnErrorAtADanglingTrack) {
  MXFMetadataSet *package = AddPackage(MXF_SET_K(SourcePackage), 1);
  MXFMetadataSet *first = AddTrack(package, 1, {25, 1}, Sequence(10, {}));
  // Sits between two good tracks, so the test can tell skipping the bad reference from stopping at
  // it.
  AppendDangling(package, MXF_ITEM_K(GenericPackage, Tracks));
  AddTrack(package, 3, {25, 1}, Sequence(10, {}));

  MXFArrayItemIterator iter;
  ASSERT_TRUE(mxf_uu_get_package_tracks(package, &iter));
  MXFMetadataSet *track = nullptr;
  ASSERT_TRUE(mxf_uu_next_track(hm_, &iter, &track));
  EXPECT_EQ(first, track);
  LogCapture log;
  EXPECT_FALSE(mxf_uu_next_track(hm_, &iter, &track));
  EXPECT_EQ(1u, log.Size());
  EXPECT_TRUE(log.Has(Failed("mxf_get_strongref(headerMetadata, element, trackSet)", kSource)));
  // the iteration ended at the dangling track: the third is never reached
  log.Clear();
  // Returns 0 as before but logs nothing. The result alone does not tell a caller whether the
  // tracks ran out or one could not be resolved.
  EXPECT_FALSE(mxf_uu_next_track(hm_, &iter, &track));
  EXPECT_TRUE(log.Empty());
}

TEST_F(UtilityGetters, TrackReferenceIsTheFirstSourceClipThatResolves) {
  MXFMetadataSet *file_package = AddPackage(MXF_SET_K(SourcePackage), 2);
  MXFMetadataSet *file_track = AddTrack(file_package, 7, {25, 1}, Sequence(10, {}));
  MXFMetadataSet *material = AddPackage(MXF_SET_K(MaterialPackage), 1);

  // Starts empty and is filled by hand, because the helper takes existing sets and could not place
  // a dangling reference first. The getter must pass over that reference and the filler to reach
  // the clip in third place.
  MXFMetadataSet *sequence = Sequence(10, {});
  AppendDangling(sequence, MXF_ITEM_K(Sequence, StructuralComponents));
  ASSERT_TRUE(mxf_add_array_item_strongref(sequence, &MXF_ITEM_K(Sequence, StructuralComponents),
                                           Component(MXF_SET_K(Filler), 10)));
  ASSERT_TRUE(mxf_add_array_item_strongref(sequence, &MXF_ITEM_K(Sequence, StructuralComponents), Clip(2, 7)));
  MXFMetadataSet *played = AddTrack(material, 1, {25, 1}, sequence);
  // a Sequence item that references a source clip directly
  MXFMetadataSet *direct = AddTrack(material, 2, {25, 1}, Clip(2, 7));

  for (MXFMetadataSet *track : {played, direct}) {
    mxfUMID uid;
    uint32_t track_id = 0;
    ASSERT_TRUE(mxf_uu_get_track_reference(track, &uid, &track_id));
    mxfUMID expected = PackageUID(2);
    EXPECT_TRUE(mxf_equals_umid(&expected, &uid));
    EXPECT_EQ(7u, track_id);
    MXFMetadataSet *referenced = nullptr;
    // Closes the loop: the UMID and track ID read from the clip lead back to the file package's
    // track 7, while ID 8 in the same package finds nothing.
    ASSERT_TRUE(mxf_uu_get_referenced_track(hm_, &uid, track_id, &referenced));
    EXPECT_EQ(file_track, referenced);
    EXPECT_FALSE(mxf_uu_get_referenced_track(hm_, &uid, 8, &referenced));
  }

  // no source clip: 0 without a message; no component at all: a logged failure
  LogCapture log;
  mxfUMID uid;
  uint32_t track_id;
  // A filler is a component but not a source clip, so this is an ordinary "no reference", unlike
  // the empty sequence below, which fails the count check.
  MXFMetadataSet *no_clip = AddTrack(material, 3, {25, 1}, Sequence(10, {Component(MXF_SET_K(Filler), 10)}));
  EXPECT_FALSE(mxf_uu_get_track_reference(no_clip, &uid, &track_id));
  EXPECT_TRUE(log.Empty());
  MXFMetadataSet *empty = AddTrack(material, 4, {25, 1}, Sequence(10, {}));
  EXPECT_FALSE(mxf_uu_get_track_reference(empty, &uid, &track_id));
  EXPECT_TRUE(log.Has(Failed("sequenceComponentCount >= 1", kSource)));
}

TEST_F(UtilityGetters, TrackDescriptorByLinkedTrackID) {
  MXFMetadataSet *package = AddPackage(MXF_SET_K(SourcePackage), 2);
  MXFMetadataSet *multiple = NewSet(MXF_SET_K(MultipleDescriptor));
  ASSERT_TRUE(mxf_set_empty_array_item(multiple, &MXF_ITEM_K(MultipleDescriptor, SubDescriptorUIDs), 16));
  std::vector<MXFMetadataSet *> subs;
  // The sub-descriptors are linked to tracks 1 and 2 in this order, so a lookup of 2 must return
  // subs[1] and not the first entry.
  for (uint32_t id : {1u, 2u}) {
    MXFMetadataSet *sub = NewSet(MXF_SET_K(CDCIEssenceDescriptor));
    ASSERT_TRUE(mxf_set_uint32_item(sub, &MXF_ITEM_K(FileDescriptor, LinkedTrackID), id));
    ASSERT_TRUE(mxf_add_array_item_strongref(multiple, &MXF_ITEM_K(MultipleDescriptor, SubDescriptorUIDs), sub));
    subs.push_back(sub);
  }
  ASSERT_TRUE(mxf_set_strongref_item(package, &MXF_ITEM_K(SourcePackage, Descriptor), multiple));

  LogCapture log;
  MXFMetadataSet *found = nullptr;
  ASSERT_TRUE(mxf_uu_get_track_descriptor(package, 2, &found));
  EXPECT_EQ(subs[1], found);
  EXPECT_FALSE(mxf_uu_get_track_descriptor(package, 3, &found));

  // a single descriptor: itself unless it is linked to another track
  MXFMetadataSet *single = NewSet(MXF_SET_K(WaveAudioDescriptor));
  // Replaces the multiple descriptor as the package's Descriptor, so the lookups below no longer
  // see the two sub-descriptors.
  ASSERT_TRUE(mxf_set_strongref_item(package, &MXF_ITEM_K(SourcePackage, Descriptor), single));
  // LinkedTrackID is not set yet, so the descriptor is taken for whichever track is asked for,
  // here 4. Once it is linked to 5, the same request fails.
  ASSERT_TRUE(mxf_uu_get_track_descriptor(package, 4, &found));
  EXPECT_EQ(single, found);
  ASSERT_TRUE(mxf_set_uint32_item(single, &MXF_ITEM_K(FileDescriptor, LinkedTrackID), 5));
  EXPECT_FALSE(mxf_uu_get_track_descriptor(package, 4, &found));
  ASSERT_TRUE(mxf_uu_get_track_descriptor(package, 5, &found));
  EXPECT_EQ(single, found);
  // Covers the failed lookups too: a track without a descriptor is reported by the result alone.
  EXPECT_TRUE(log.Empty());
}

TEST_F(UtilityGetters, Utf16StringInANewBuffer) {
  MXFMetadataSet *package = AddPackage(MXF_SET_K(SourcePackage), 2);
  ASSERT_TRUE(mxf_set_utf16string_item(package, &MXF_ITEM_K(GenericPackage, Name), L"tape \u00e9"));
  mxfUTF16Char *name = nullptr;
  // The getter allocates the buffer and the caller must release it with free. The text ends in a
  // non-ASCII letter to show that it arrives whole.
  ASSERT_TRUE(mxf_uu_get_utf16string_item(package, &MXF_ITEM_K(GenericPackage, Name), &name));
  EXPECT_EQ(std::wstring(L"tape \u00e9"), std::wstring(name));
  free(name);
  LogCapture log;
  // AddPackage does not set PackageCreationDate, so the getter is asked for an absent item. The
  // buffer from before is already freed, so name must not be used or freed after this.
  EXPECT_FALSE(mxf_uu_get_utf16string_item(package, &MXF_ITEM_K(GenericPackage, PackageCreationDate), &name));
}

// An ffmpeg file: the top file package, its tracks with their data definitions, descriptors and
// durations, and each material track's reference back to them.
TEST_F(UtilityGetters, FfmpegFileIsWalkedByTheGetters) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = kiv_test::TempPath("ffmpeg.mxf");
  hm_test::MakeFfmpegFile(path);
  MXFHeaderMetadata *hm = nullptr;
  hm_test::ReadHeaderMetadataFile(path, model_, &hm);
  // An ASSERT inside a helper leaves just that helper, so a fatal failure has to be caught here
  // before hm is used.
  ASSERT_FALSE(HasFatalFailure());

  MXFMetadataSet *file_package = nullptr;
  ASSERT_TRUE(mxf_uu_get_top_file_package(hm, &file_package));
  MXFArrayItemIterator iter;
  ASSERT_TRUE(mxf_uu_get_package_tracks(file_package, &iter));
  MXFMetadataSet *track;
  std::vector<MXFDataDefEnum> kinds;
  while (mxf_uu_next_track(hm, &iter, &track)) {
    mxfUL data_def;
    ASSERT_TRUE(mxf_uu_get_track_datadef(track, &data_def));
    MXFDataDefEnum kind = mxf_get_ddef_enum(&data_def);
    // Other kinds of track are passed over, since the descriptor and duration checks below are
    // meant for picture and sound.
    if (kind != MXF_PICTURE_DDEF && kind != MXF_SOUND_DDEF) continue;
    kinds.push_back(kind);
    uint32_t track_id;
    ASSERT_TRUE(mxf_get_uint32_item(track, &MXF_ITEM_K(GenericTrack, TrackID), &track_id));
    MXFMetadataSet *descriptor = nullptr;
    ASSERT_TRUE(mxf_uu_get_track_descriptor(file_package, track_id, &descriptor));
    // A file's descriptor is usually of a more specific class, so the test asks for descent from
    // the generic one and not for an equal key.
    EXPECT_TRUE(mxf_set_is_subclass_of(descriptor, kind == MXF_PICTURE_DDEF
                                                       ? &MXF_SET_K(GenericPictureEssenceDescriptor)
                                                       : &MXF_SET_K(GenericSoundEssenceDescriptor)));
    // one second, counted at the track's rate and at twice the frame rate
    mxfRational rate;
    ASSERT_TRUE(mxf_get_rational_item(track, &MXF_ITEM_K(Track, EditRate), &rate));
    int64_t duration;
    ASSERT_TRUE(mxf_uu_get_track_duration(track, &duration));
    // One second holds as many units as the edit rate: 25/1 gives 25, and 48000/1 would give
    // 48000. The integer division needs a rate that is a whole number.
    EXPECT_EQ((int64_t)(rate.numerator / rate.denominator), duration);
    mxfRational double_rate = {50, 1};
    ASSERT_TRUE(mxf_uu_get_track_duration_at_rate(track, &double_rate, &duration));
    // One second at 50/1 is 50 units, whatever rate the track itself counts in.
    EXPECT_EQ(50, duration);
  }
  // Pins the number and order of the essence tracks, and also shows that the loop ran at all,
  // which the checks inside it cannot.
  EXPECT_EQ((std::vector<MXFDataDefEnum>{MXF_PICTURE_DDEF, MXF_SOUND_DDEF}), kinds);

  MXFMetadataSet *material = nullptr;
  ASSERT_TRUE(mxf_find_singular_set_by_key(hm, &MXF_SET_K(MaterialPackage), &material));
  ASSERT_TRUE(mxf_uu_get_package_tracks(material, &iter));
  int references = 0;
  while (mxf_uu_next_track(hm, &iter, &track)) {
    mxfUMID uid;
    uint32_t track_id;
    // A track without a source clip gives 0 and is left out of the count, so 2 below stands for
    // the picture and the sound track.
    if (!mxf_uu_get_track_reference(track, &uid, &track_id)) continue;
    MXFMetadataSet *referenced = nullptr;
    ASSERT_TRUE(mxf_uu_get_referenced_track(hm, &uid, track_id, &referenced));
    references++;
  }
  EXPECT_EQ(2, references);
  // This metadata was read from the file and is separate from the fixture's hm_, so the test
  // releases it itself.
  mxf_free_header_metadata(&hm);
}

}  // namespace
