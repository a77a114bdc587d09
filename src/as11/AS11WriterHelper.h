#ifndef KIV_AS11_AS11_WRITER_HELPER_H_
#define KIV_AS11_AS11_WRITER_HELPER_H_

#include <cstdint>
#include <vector>

#include "src/as11/AS11DMS.h"
#include "src/as11/UKDPPDMS.h"
#include "src/common/Timecode.h"

namespace klvobj {
class Sequence;
}  // namespace klvobj

namespace kiv {

class ClipWriter;

// The AS-11 X-specifications "as11-x1" to "as11-x9"; other values select nothing.
enum AS11SpecificationId {
  AS11_UNKNOWN_SPEC = 0,
  AS11_X1_SPEC,
  AS11_X2_SPEC,
  AS11_X3_SPEC,
  AS11_X4_SPEC,
  AS11_X5_SPEC,
  AS11_X6_SPEC,
  AS11_X7_SPEC,
  AS11_X8_SPEC,
  AS11_X9_SPEC,
};

// A programme part starting at a position in clip edit units.
struct AS11PosSegment {
  int64_t start;
  int64_t duration;
  uint16_t part_number;
  uint16_t part_total;
};

// A programme part starting at a timecode.
struct AS11TCSegment {
  Timecode start;
  int64_t duration;
  uint16_t part_number;
  uint16_t part_total;
};

// Puts AS-11 and UK DPP descriptive metadata into the header metadata of a clip that the clip
// writer writes: specification identifiers, the two frameworks on static tracks and the
// segmentation on a timeline track. Everything it makes belongs to the header metadata. Failures
// throw KIVException.
class AS11WriterHelper {
 public:
  static const char *const CORE_TRACK_NAME;          // "AS_11_Core", track id 5001
  static const char *const SEGMENTATION_TRACK_NAME;  // "AS_11_Segmentation", 5002
  static const char *const UKDPP_TRACK_NAME;         // "AS_11_UKDPP", 5101

 public:
  // After the clip's header metadata is prepared: registers the extensions and reserves the
  // three track ids.
  explicit AS11WriterHelper(ClipWriter *clip);
  ~AS11WriterHelper();

  // Appends the specification's labels to the Preface's SpecificationIdentifiers (again when
  // called again).
  void SetSpecificationId(AS11SpecificationId spec_id);

  void InsertAS11CoreFramework(AS11CoreFramework *framework);
  void InsertUKDPPFramework(UKDPPFramework *framework);

  // Once; the segments in order, none starting before the end of the one before.
  void InsertPosSegmentation(const std::vector<AS11PosSegment> &segments);
  // Segment timecodes before the clip's start timecode count as the next day's.
  void InsertTCSegmentation(const std::vector<AS11TCSegment> &segments);
  // At the end of writing: a filler, or the last component lengthened, up to the package
  // duration.
  void CompleteSegmentation(bool add_filler);

  uint16_t GetTotalSegments() const;
  int64_t GetTotalSegmentDuration() const;

 private:
  ClipWriter *mClip;
  klvobj::Sequence *mSegmentationSequence;
};

}  // namespace kiv

#endif
