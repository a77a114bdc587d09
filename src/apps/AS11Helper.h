#ifndef KIV_APPS_AS11_HELPER_H_
#define KIV_APPS_AS11_HELPER_H_

#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/apps/FrameworkHelper.h"
#include "src/as11/AS11Info.h"
#include "src/as11/AS11WriterHelper.h"

namespace kiv {

class ClipWriter;
class MXFFileReader;

// The AS-11 label of an embedded XML document's scheme.
extern const mxfUL AS11_DM_XML_DOCUMENT_LABEL;

// Collects the AS-11 core, UK DPP, segmentation and specification identifier metadata of one
// wrapping run from options and text files, and adds it to the clip. Parse functions report by
// result, with their messages on standard error (files) or as warnings (framework names);
// AddMetadata and Complete throw KIVException after logging.
class AS11Helper {
 public:
  // "as11" gives the AS-11 XML document label.
  static bool ParseXMLSchemeId(const std::string &scheme_id_str, mxfUL *label);

 public:
  AS11Helper();
  ~AS11Helper();

  AS11Helper(const AS11Helper &) = delete;
  AS11Helper &operator=(const AS11Helper &) = delete;

  // Stores the strings of frameworks copied from a source again in the object layer's encoding.
  void SetNormaliseStrings(bool enable) { mNormaliseStrings = enable; }

  // Copies the AS-11 metadata of a source file that is read in full; throws KIVException.
  void ReadSourceInfo(MXFFileReader *source_file);

  // "as11" and "dpp".
  bool SupportFrameworkType(const char *type_str) const;
  // False, with a warning, for another framework name or a property name that the framework
  // does not have (prefixes "AS11" and "UKDPP" removed first).
  bool SetFrameworkProperty(const char *type_str, const char *name, const char *value);
  void SetFrameworkProperty(FrameworkType type, const std::string &name, const std::string &value);
  // A property file; the properties before a malformed line stay collected.
  bool ParseFrameworkFile(const char *type_str, const char *filename);

  // Lines "<part>/<total> <start> E<end>", "... D<duration>", "... <duration>" or a last
  // "... X" that runs to the end of the clip, with timecodes at the frame rate.
  bool ParseSegmentationFile(const char *filename, mxfRational frame_rate);
  // "as11-x1" to "as11-x9", exactly.
  bool ParseSpecificationId(const std::string &spec_id_str);

  // The segments read, in file order, and whether the clip's end closes them with a filler.
  const std::vector<AS11TCSegment> &GetSegments() const { return mSegments; }
  bool GetFillerCompleteSegments() const { return mFillerCompleteSegments; }

  bool HaveProgrammeTitle() const;
  std::string GetProgrammeTitle() const;
  bool HaveAS11CoreFramework() const;

  // After the clip's header metadata is prepared: the frameworks, checked for their required
  // items, the segmentation and the specification identifiers. OP-1A, D-10 and RDD 9 clips only.
  void AddMetadata(ClipWriter *clip);
  // After the frames are written, before the clip is completed: closes the segmentation and
  // fills or checks the UK DPP part count and programme duration.
  void Complete();

 private:
  bool ParseFrameworkType(const char *type_str, FrameworkType *type) const;

 private:
  bool mNormaliseStrings;
  std::vector<FrameworkProperty> mFrameworkProperties;
  std::vector<AS11TCSegment> mSegments;
  bool mFillerCompleteSegments;
  AS11Info *mSourceInfo;
  Timecode mSourceStartTimecode;
  std::string mSourceProgrammeTitle;
  AS11WriterHelper *mWriterHelper;
  FrameworkHelper *mAS11FrameworkHelper;
  FrameworkHelper *mUKDPPFrameworkHelper;
  bool mHaveUKDPPTotalNumberOfParts;
  bool mHaveUKDPPTotalProgrammeDuration;
  AS11SpecificationId mSpecId;
};

}  // namespace kiv

#endif
