/*
 * Builds header metadata carrying the ZEL_ extension items in memory and can send it through a
 * file to be read back. The constructor registers the extension first, and the Add and Set methods
 * then hang sets on the builder's preface, file package and storage. Descriptive tracks from
 * AddEvents and AddTapeSource all go through AddDMTrack, which draws their IDs from one counter.
 * RoundTrip writes whatever has been added so far, so it belongs after those calls; read() then
 * gives the copy parsed from the file, held apart from the one being built.
 */
#ifndef KIV_TEST_MXF_READER_ARCHIVE_HEADER_SUPPORT_H_
#define KIV_TEST_MXF_READER_ARCHIVE_HEADER_SUPPORT_H_

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_zel.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/mxf_reader/MXFZELInfo.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/objects/header_file_test_util.h"
#include "test/support/test_util.h"

namespace kiv_test {

// An archive event at an edit unit position and the one value its framework holds.
struct Event {
  // Becomes the event start position of the segment that carries the framework.
  int64_t position;
  // Cast to the width of the item it is stored in, which is 8, 16 or 32 bits depending on the
  // framework, so a value outside that range would not read back equal.
  int value;
};

inline bool operator==(const Event &a, const Event &b) { return a.position == b.position && a.value == b.value; }

// Archive header metadata, made through the object layer: the counts in the Preface, a file
// package with a network locator and the LTO record, a tape source package with the source
// record, and event tracks on the file package.
class ArchiveHeader {
 public:
  explicit ArchiveHeader(bool with_essence) {
    // Registration has to precede the setters below, which address items by ZEL_ keys that the
    // plain data model does not define.
    kiv::MXFZELInfo::RegisterExtensions(builder_.get());
    klvobj::Preface *preface = builder_.preface();
    preface->setDMSchemes({g_ZEL_PreservationDescriptiveScheme_dmscheme_label});
    // Without essence the item is left as the builder made it.
    if (with_essence) preface->setEssenceContainers({g_MultipleWrappings_esscont_label});
    auto *ident = new klvobj::Identification(builder_.get());
    ident->setModificationDate({2019, 5, 6, 7, 8, 9, 10});
    preface->appendIdentifications(ident);
  }

  klvobj::HeaderMetadata *get() { return builder_.get(); }
  HeaderBuilder &builder() { return builder_; }

  // The counts are independent of the tracks: AddEvents does not touch them, so a test can state a
  // count that differs from the number of events.
  void SetCounts(uint32_t vtr, uint32_t pse, uint32_t dropouts, uint32_t breaks) {
    klvobj::Preface *preface = builder_.preface();
    preface->setUInt32Item(&MXF_ITEM_K(Preface, ZEL_VTRErrorCount), vtr);
    preface->setUInt32Item(&MXF_ITEM_K(Preface, ZEL_PSEFailureCount), pse);
    preface->setUInt32Item(&MXF_ITEM_K(Preface, ZEL_DigiBetaDropoutCount), dropouts);
    preface->setUInt32Item(&MXF_ITEM_K(Preface, ZEL_TimecodeBreakCount), breaks);
  }

  void AddLocator(const std::string &url) {
    auto *locator = new klvobj::NetworkLocator(builder_.get());
    locator->setURLString(url);
    // Relies on the file package already having a descriptor. Appending means repeated calls add
    // up to several locators.
    static_cast<klvobj::GenericDescriptor *>(builder_.source()->getDescriptor())->appendLocators(locator);
  }

  // The cast gives null when the set made for the key is not a DMFramework. That records a test
  // failure without stopping, and the null is still returned.
  klvobj::DMFramework *Framework(const mxfKey &key) {
    auto *framework = dynamic_cast<klvobj::DMFramework *>(builder_.get()->createAndWrap(&key));
    EXPECT_NE(nullptr, framework);
    return framework;
  }

  // Only the title and spool number vary; the date, duration and item number are constants that a
  // test can compare with literals.
  klvobj::DMFramework *Lorcat(const std::string &title, const std::string &spool_no) {
    klvobj::DMFramework *lorcat = Framework(MXF_SET_K(ZEL_LorcatFramework));
    lorcat->setStringItem(&MXF_ITEM_K(ZEL_LorcatFramework, ZEL_ProgrammeTitle), title);
    lorcat->setStringItem(&MXF_ITEM_K(ZEL_LorcatFramework, ZEL_SpoolNumber), spool_no);
    lorcat->setTimestampItem(&MXF_ITEM_K(ZEL_LorcatFramework, ZEL_TransmissionDate), {1999, 12, 31, 23, 59, 58, 100});
    lorcat->setInt64Item(&MXF_ITEM_K(ZEL_LorcatFramework, ZEL_Duration), 90000);
    lorcat->setUInt32Item(&MXF_ITEM_K(ZEL_LorcatFramework, ZEL_ItemNumber), 4);
    return lorcat;
  }

  // Sets a start but no duration, so the segment marks a point on the track.
  klvobj::DMSegment *Segment(int64_t position, klvobj::DMFramework *framework) {
    auto *segment = new klvobj::DMSegment(builder_.get());
    segment->setDataDefinition(HeaderBuilder::DataDefLabel(MXF_DM_DDEF));
    segment->setEventStartPosition(position);
    segment->setDMFramework(framework);
    return segment;
  }

  // A descriptive metadata track whose Sequence holds the segments (none: without the
  // StructuralComponents item, the known issue).
  klvobj::Sequence *AddDMTrack(klvobj::GenericPackage *package, const std::vector<klvobj::DMSegment *> &segments) {
    auto *track = new klvobj::Track(builder_.get());
    // The counter runs across packages, so the first track made here gets 100 and the next 101,
    // whichever package each belongs to.
    track->setTrackID(next_track_id_++);
    track->setTrackNumber(0);
    track->setEditRate({25, 1});
    track->setOrigin(0);
    auto *sequence = new klvobj::Sequence(builder_.get());
    sequence->setDataDefinition(HeaderBuilder::DataDefLabel(MXF_DM_DDEF));
    // Appending one at a time, instead of setting the whole array, is what leaves the item absent
    // for an empty list.
    for (klvobj::DMSegment *segment : segments) sequence->appendStructuralComponents(segment);
    track->setSequence(sequence);
    package->appendTracks(track);
    return sequence;
  }

  // Each call adds one track to the file package, with one framework and one segment per event in
  // the order given. An empty list still adds the track.
  void AddEvents(const mxfKey &framework_key, const std::vector<Event> &events) {
    std::vector<klvobj::DMSegment *> segments;
    for (const Event &event : events) {
      klvobj::DMFramework *framework = Framework(framework_key);
      // The key decides which item takes the value, and the item must belong to the framework just
      // created.
      if (mxf_equals_key(&framework_key, &MXF_SET_K(ZEL_VTRReplayErrorFramework))) {
        framework->setUInt8Item(&MXF_ITEM_K(ZEL_VTRReplayErrorFramework, ZEL_VTRErrorCode), (uint8_t)event.value);
      } else if (mxf_equals_key(&framework_key, &MXF_SET_K(ZEL_DigiBetaDropoutFramework))) {
        framework->setInt32Item(&MXF_ITEM_K(ZEL_DigiBetaDropoutFramework, ZEL_Strength), event.value);
      } else if (mxf_equals_key(&framework_key, &MXF_SET_K(ZEL_TimecodeBreakFramework))) {
        framework->setUInt16Item(&MXF_ITEM_K(ZEL_TimecodeBreakFramework, ZEL_TimecodeType), (uint16_t)event.value);
      } else {
        // Any key not matched above is treated as the PSE framework. One value is spread over
        // several items: 3 gives red flash 3, spatial pattern 4, luminance flash 5 and extended
        // failure true.
        framework->setInt16Item(&MXF_ITEM_K(ZEL_PSEAnalysisFramework, ZEL_RedFlash), (int16_t)event.value);
        framework->setInt16Item(&MXF_ITEM_K(ZEL_PSEAnalysisFramework, ZEL_SpatialPattern), (int16_t)(event.value + 1));
        // A negative value leaves the luminance item out, so a framework with a missing item can
        // be produced.
        if (event.value >= 0)
          framework->setInt16Item(&MXF_ITEM_K(ZEL_PSEAnalysisFramework, ZEL_LuminanceFlash),
                                  (int16_t)(event.value + 2));
        // In C++ a negative odd number has remainder -1, so -3 gives false here, while 3 gives
        // true.
        framework->setBooleanItem(&MXF_ITEM_K(ZEL_PSEAnalysisFramework, ZEL_ExtendedFailure), event.value % 2 == 1);
      }
      segments.push_back(Segment(event.position, framework));
    }
    AddDMTrack(builder_.source(), segments);
  }

  // A tape source package whose DM track holds the source record.
  void AddTapeSource(const std::string &title) {
    auto *tape = new klvobj::SourcePackage(builder_.get());
    tape->setPackageUID(TestUMID(3));
    // Starts the package with an empty track array, to which AddDMTrack appends.
    tape->setTracks(std::vector<klvobj::GenericTrack *>());
    auto *descriptor =
        dynamic_cast<klvobj::GenericDescriptor *>(builder_.get()->createAndWrap(&MXF_SET_K(TapeDescriptor)));
    // On null this leaves the method before the package joins the storage, so no tape package
    // without a descriptor is added.
    ASSERT_NE(nullptr, descriptor);
    tape->setDescriptor(descriptor);
    builder_.storage()->appendPackages(tape);
    AddDMTrack(tape, {Segment(0, Lorcat(title, "SPOOL1"))});
  }

  // The header written to a file and read back over a model with the extension registered.
  void RoundTrip(const std::string &path) {
    WriteHeaderOnly(path, builder_.get());
    // A fresh model and header make sure that what read() shows came from the file and not from
    // the builder's objects.
    read_model_.reset(new klvobj::DataModel());
    read_.reset(new klvobj::HeaderMetadata(read_model_.get()));
    // Must happen before reading, so that the extension sets and items in the file are known to
    // the new model.
    kiv::MXFZELInfo::RegisterExtensions(read_.get());
    std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
    ReadHeaderMetadata(file.get(), read_.get());
  }
  // Null until RoundTrip has run.
  klvobj::HeaderMetadata *read() { return read_.get(); }

 private:
  HeaderBuilder builder_;
  uint32_t next_track_id_ = 100;
  // Declared before read_, so it is destroyed after the header metadata that was built on it.
  std::unique_ptr<klvobj::DataModel> read_model_;
  std::unique_ptr<klvobj::HeaderMetadata> read_;
};

}  // namespace kiv_test

#endif
