#ifndef KIV_AS10_AS10_MPEG2_VALIDATOR_H_
#define KIV_AS10_AS10_MPEG2_VALIDATOR_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/as10/AS10Shims.h"
#include "src/common/EssenceType.h"
#include "src/essence_parser/MPEG2EssenceParser.h"
#include "src/writer_helper/MPEG2Validator.h"

namespace kiv {

// One reference value of the MPEG-2 checks: the shim's and the one in force (set by a check file
// or taken from the shim), and the count of the repeated warnings it gave.
struct AS10CheckValue {
  const char *key;
  bool is_rational;
  int32_t shim_value;
  int32_t value;
  mxfRational shim_rational;
  mxfRational rational;
  bool user_set;
  uint32_t warn_count;
};

enum AS10CheckEntry : int {
#define KIV_AS10_MPEG_INT(entry, key, high, cnn, nrk, jvc35, jvc25) AS10_##entry,
#define KIV_AS10_MPEG_RATIONAL(entry, key, ...) AS10_##entry,
#include "src/as10/as10_mpeg_values.def"
  AS10_CHECK_ENTRY_COUNT
};

// The reference values of one shim, in entry order.
struct AS10MPEGValues {
  AS10Shim shim;
  AS10CheckValue entries[AS10_CHECK_ENTRY_COUNT];
};

// One row of the final report: a property, its state (-1 fixed by the standard, 0 not measured,
// 1 measured) and its text.
struct AS10DescriptorRow {
  std::string name;
  int32_t state;
  std::string value;
};

// Checks every MPEG-2 frame an RDD 9 track writes against the shim's values, or those a check
// file of "key: value" lines sets: the headers it parses itself and the GOP statistics of the
// track's writer helper. Violations are logged; without loose checks a frame with errors throws.
// A HIGH_HD_2014 essence that is not 4:2:2 at high level, an unknown shim and a faulty check file
// always throw.
class AS10MPEG2Validator : public MPEG2Validator {
 public:
  // check_filename may be null. Repeated warnings of a kind stop after max_same_warnings + 1.
  AS10MPEG2Validator(AS10Shim shim, const char *check_filename, uint32_t max_same_warnings, bool print_values,
                     bool loose_checks);
  ~AS10MPEG2Validator() override;

  void ProcessFrame(const uint8_t *data, uint32_t size) override;
  void CompleteWrite() override;

  // The shim's table replaces the reference values.
  void shim(AS10Shim shim);
  void ParseDescriptorRefValues(const char *filename);
  void DoAllHeadersChecks(bool enable, uint32_t max_same_warnings, bool print_values, bool loose_checks);
  void AllHeadersChecks();
  void ReportCheckedHeaders();

  static void modify_descriptors(std::vector<AS10DescriptorRow> &rows, const std::string &name, int32_t state,
                                 const std::string &value);
  static void log_warn_descr_value(const AS10CheckValue &value);

  const AS10CheckValue &GetValue(AS10CheckEntry entry) const { return mValues.entries[entry]; }
  AS10Shim GetShim() const { return mValues.shim; }
  EssenceType GetInferredEssenceType() const { return mInferredEssenceType; }
  const std::vector<AS10DescriptorRow> &GetReportRows() const { return mReportRows; }

 private:
  void FillKeyTable();
  // Counts the warning; true when it is to be logged (the count before it within the limit).
  bool CountWarning(AS10CheckEntry entry);
  // Logs a counted warning, or past the limit an error of the frame.
  void CountedWarningOrError(AS10CheckEntry entry, const std::string &message);
  void Error(const std::string &message);
  void CheckResolution(uint32_t width, uint32_t height);
  void SequenceExtensionChecks();

  AS10Shim mShim;
  bool mFirstFrame;
  MPEG2EssenceParser mParser;
  EssenceType mInferredEssenceType;
  bool mSeenSequenceHeader;
  bool mSeenSequenceExtension;
  bool mSeenDisplayExtension;
  bool mSeenPictureCodingExtension;
  bool mPrintValues;
  AS10MPEGValues mValues;
  std::map<std::string, AS10CheckValue *> mKeyTable;
  std::vector<AS10DescriptorRow> mReportRows;
  uint32_t mMaxSameWarnings;
  bool mChecksEnabled;
  bool mLooseChecks;
  bool mFrameError;
};

}  // namespace kiv

#endif
