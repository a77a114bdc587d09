#ifndef KIV_AS11_AS11_INFO_H_
#define KIV_AS11_AS11_INFO_H_

#include <cstdint>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/as11/AS11DMS.h"
#include "src/as11/UKDPPDMS.h"

namespace klvobj {
class GenericTrack;
class HeaderMetadata;
class StructuralComponent;
}  // namespace klvobj

namespace kiv {

// The names, indents and messages of the AS-11 report section, which prints what the readers
// and the item tables give.
extern const char *const AS11_REPORT_SECTION;            // "as11"
extern const char *const AS11_REPORT_CC_NAME;            // "AS11", its name in the text form
extern const char *const UKDPP_REPORT_CC_NAME;           // "UKDPP", the text form's name of "uk_dpp"
extern const char *const AS11_SPEC_IDENTIFIERS_SECTION;  // "spec_identifiers"
extern const char *const AS11_SPEC_IDENTIFIER_ITEM;      // "spec_identifier"
extern const char *const AS11_CORE_SECTION;              // "core"
extern const char *const UKDPP_REPORT_SECTION;           // "uk_dpp"
extern const char *const AS11_SEGMENTATION_ARRAY;        // "segmentation"
extern const char *const AS11_SEGMENT_ELEMENT;           // "segment"
extern const char *const AS11_SEGMENT_SOM_ITEM;          // "som"
extern const char *const AS11_SEGMENT_DURATION_ITEM;     // "duration"
const int AS11_CORE_VALUE_INDENT = 24;
const int UKDPP_VALUE_INDENT = 26;
const int AS11_SEGMENT_VALUE_INDENT = 12;
extern const char *const AS11_NOT_FOUND_WARNING;          // "No AS-11 info present in file\n"
extern const char *const AS11_SEGMENTATION_RATE_WARNING;  // with the two rates

// One DM segment of the segmentation, with its start: the sum of the durations of every
// component before it, fillers included, at the segmentation rate.
struct AS11SegmentInfo {
  uint16_t part_number;
  uint16_t part_total;
  int64_t start;
  int64_t duration;
};

// The AS-11 and UK DPP descriptive metadata of a header metadata that was read. It points into
// the header metadata, which owns everything, and is valid as long as that lives.
class AS11Info {
 public:
  // Everything that AS-11 files carry: the two AS-11 frameworks, the UK DPP framework and the
  // Preface's SpecificationIdentifiers. Once per header metadata, before it is read or written.
  static void RegisterExtensions(klvobj::HeaderMetadata *header_metadata);

 public:
  AS11Info();
  ~AS11Info();

  void Reset();

  // True when a framework, a segmentation or specification identifiers were found; false with
  // a warning when there is no material package. Missing or malformed metadata is not found.
  bool Read(klvobj::HeaderMetadata *header_metadata);

  // The last static DM track whose one DM segment refers to a framework of a class sets it.
  void GetStaticFrameworks(const std::vector<klvobj::GenericTrack *> &tracks);
  // The first timeline DM track whose sequence holds only DM segments with segmentation
  // frameworks and fillers, and at least one component.
  void GetSegmentation(const std::vector<klvobj::GenericTrack *> &tracks);

  // The DM segments of the segmentation, in order.
  std::vector<AS11SegmentInfo> GetSegments() const;
  // The shim version of the core framework: 1.0 (0x0100) without one.
  uint16_t GetShimVersion() const;

  AS11CoreFramework *core;
  UKDPPFramework *ukdpp;
  std::vector<klvobj::StructuralComponent *> segmentation;
  mxfRational segmentation_rate;
  std::vector<mxfUL> spec_identifiers;
};

}  // namespace kiv

#endif
