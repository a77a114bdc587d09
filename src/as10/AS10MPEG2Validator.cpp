/*
 * Checks the headers of MPEG-2 Long GOP frames against the limits of an AS-10 shim and can log a
 * report of the measured values at the end. The limits come from a built-in table, optionally
 * overridden by a check file, and mKeyTable gives access to them by key. ProcessFrame parses a
 * frame and passes it to AllHeadersChecks, which logs warnings and errors and throws after the
 * last check unless checks are loose. Stream-level facts, such as GOP structure and bit rate, come
 * from the writer helper. CompleteWrite reports from the state left by the frames, so it comes
 * last.
 */
#include "src/as10/AS10MPEG2Validator.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "objects/ValueOperators.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"
#include "src/mxf_helper/MPEG2LGMXFDescriptorHelper.h"
#include "src/writer_helper/MPEG2LGWriterHelper.h"

namespace kiv {

namespace {

// A rational limit equal to this value switches its check off; the log of control values prints
// "any value" for it.
const mxfRational ANY_RATIONAL = {0, 1};
const uint32_t VARIABLE_BIT_RATE_VBV_DELAY = 0xffff;

// The shims' tables, columns in shim order from HIGH_HD_2014.
AS10MPEGValues shim_values(AS10Shim shim, int column) {
  struct Row {
    const char *key;
    bool is_rational;
    int32_t values[5];
    mxfRational rationals[5];
  };
  // Both macros drop the entry argument, so a row is found by position alone: the rows must stand
  // in the order of AS10CheckEntry, with at least AS10_CHECK_ENTRY_COUNT of them.
  static const Row ROWS[] = {
#define KIV_AS10_MPEG_INT(entry, key, high, cnn, nrk, jvc35, jvc25) {key, false, {high, cnn, nrk, jvc35, jvc25}, {}},
#define KIV_AS10_MPEG_RATIONAL(entry, key, hn, hd, cn, cd, nn, nd, j35n, j35d, j25n, j25d) \
  {key, true, {}, {{hn, hd}, {cn, cd}, {nn, nd}, {j35n, j35d}, {j25n, j25d}}},
#include "src/as10/as10_mpeg_values.def"
  };
  AS10MPEGValues values;
  values.shim = shim;
  for (int i = 0; i < AS10_CHECK_ENTRY_COUNT; i++) {
    const Row &row = ROWS[i];
    int32_t value = row.is_rational ? 0 : row.values[column];
    mxfRational rational = row.is_rational ? row.rationals[column] : ANY_RATIONAL;
    values.entries[i] = {row.key, row.is_rational, value, value, rational, rational, false, 0};
  }
  return values;
}

// The state decides how the report tags a row: below 0 as [std], 0 as [mxf], above 0 as [mpg]. The
// row with the empty name ends the table and is not copied by the constructor.
const AS10DescriptorRow AS10_MXF_Descriptors_Arr[] = {
#define KIV_AS10_MXF_DESCRIPTOR(name, state, value) {name, state, value},
#include "src/as10/as10_mxf_descriptors.def"
    {"", 0, ""},
};

// The keys of a check file in the order the help text lists them.
const char *const HELP_KEYS[] = {"shimname",
                                 "issinglesequence",
                                 "aspectratio",
                                 "samplerate",
                                 "bitrate",
                                 "bitratedelta",
                                 "isconstantbitrate",
                                 "isprogressive",
                                 "isuniqueresolution",
                                 "hsize",
                                 "vsize",
                                 "croma",
                                 "colorprimaries",
                                 "istff",
                                 "islowdelay",
                                 "isclosedgop",
                                 "isidenticalgop",
                                 "maxgop",
                                 "maxbframes",
                                 "isconstbframes"};

std::string format(const char *fmt, ...) KIV_PRINTF_FORMAT(1, 2);
std::string format(const char *fmt, ...) {
  char buf[512];
  va_list args;
  va_start(args, fmt);
  vsnprintf(buf, sizeof(buf), fmt, args);
  va_end(args);
  return buf;
}

}  // namespace

AS10MPEG2Validator::AS10MPEG2Validator(AS10Shim shim_value, const char *check_filename, uint32_t max_same_warnings,
                                       bool print_values, bool loose_checks)
    : mShim(shim_value),
      mFirstFrame(true),
      mInferredEssenceType(Unknown),
      mSeenSequenceHeader(false),
      mSeenSequenceExtension(false),
      mSeenDisplayExtension(false),
      mSeenPictureCodingExtension(false),
      mPrintValues(false),
      mValues(shim_values(AS10_HIGH_HD_2014, 0)),
      mMaxSameWarnings(0),
      mChecksEnabled(false),
      mLooseChecks(false),
      mFrameError(false) {
  // the HIGH_HD_2014 values are the defaults, also for the unknown shim
  mValues.shim = shim_value;
  // Later steps override earlier ones: the default column, then the shim passed in, then the check
  // file. DoAllHeadersChecks comes last because it settles the values and logs them.
  FillKeyTable();
  for (const AS10DescriptorRow &row : AS10_MXF_Descriptors_Arr) {
    if (row.name.empty()) break;
    mReportRows.push_back(row);
  }
  if (shim_value != AS10_UNKNOWN_SHIM) shim(shim_value);
  if (check_filename) ParseDescriptorRefValues(check_filename);
  DoAllHeadersChecks(true, max_same_warnings, print_values, loose_checks);
}

AS10MPEG2Validator::~AS10MPEG2Validator() {}

// The table points straight into mValues.entries, so its pointers are tied to this object.
// shimname has no limit behind it and maps to null, which users of the table must allow for.
void AS10MPEG2Validator::FillKeyTable() {
  mKeyTable.clear();
  mKeyTable["shimname"] = nullptr;
  for (AS10CheckValue &value : mValues.entries) mKeyTable[value.key] = &value;
}

// Replaces all limits at once, which also drops values set by the user and restarts the warning
// counts. The column is the enum value less one, so AS10_HIGH_HD_2014 reads column 0. An unknown
// shim throws before anything changes.
void AS10MPEG2Validator::shim(AS10Shim shim_value) {
  if (shim_value < AS10_HIGH_HD_2014 || shim_value > AS10_JVC_HD_25_CBR_2012) {
    fprintf(stderr, "unknown shim, known shims: %s...\n", get_as10_shim_names().c_str());
    KIV_THROW("input error");
  }
  mValues = shim_values(shim_value, (int)shim_value - 1);
  mShim = shim_value;
  FillKeyTable();
}

// Turns checking on or off and settles the limits: a value set by the user stays, all others go
// back to the shim's. With enable false nothing but the switch changes, so the old settings
// remain.
void AS10MPEG2Validator::DoAllHeadersChecks(bool enable, uint32_t max_same_warnings, bool print_values,
                                            bool loose_checks) {
  mChecksEnabled = enable;
  if (!enable) return;
  mLooseChecks = loose_checks;
  mMaxSameWarnings = max_same_warnings;
  mPrintValues = print_values;

  if (print_values) log_info("descriptors control values\n");
  for (auto &entry : mKeyTable) {
    AS10CheckValue *value = entry.second;
    if (!value) continue;
    if (!value->user_set) {
      value->value = value->shim_value;
      value->rational = value->shim_rational;
    }
    if (!print_values) continue;
    const char *source = value->user_set ? "[user set]" : "[shim set]";
    if (!value->is_rational)
      log_info("%s %s = %d\n", source, value->key, value->value);
    else if (value->rational.numerator == 0)
      log_info("%s %s = %s\n", source, value->key, "any value");
    else
      log_info("%s %s = %d/%d\n", source, value->key, value->rational.numerator, value->rational.denominator);
  }
}

void AS10MPEG2Validator::log_warn_descr_value(const AS10CheckValue &value) {
  log_info(value.user_set ? "[user set] %s = %d\n" : "[shim set] %s = %d\n", value.key, value.value);
}

// Overwrites each row of the given name. A name that matches no row changes nothing and raises no
// error, so callers must spell it exactly as the table does.
void AS10MPEG2Validator::modify_descriptors(std::vector<AS10DescriptorRow> &rows, const std::string &name,
                                            int32_t state, const std::string &value) {
  for (AS10DescriptorRow &row : rows) {
    if (row.name != name) continue;
    row.state = state;
    row.value = value;
  }
}

bool AS10MPEG2Validator::CountWarning(AS10CheckEntry entry) {
  // The count before this warning is compared, so a limit of n lets n + 1 warnings through: with
  // 2, the counts 0, 1 and 2 pass and the fourth warning gets false.
  uint32_t before = mValues.entries[entry].warn_count++;
  return before <= mMaxSameWarnings;
}

// Past the limit the same finding becomes an error and can fail the frame. Checks that call
// CountWarning directly go quiet at that point instead.
void AS10MPEG2Validator::CountedWarningOrError(AS10CheckEntry entry, const std::string &message) {
  if (CountWarning(entry))
    log_warn("%s", message.c_str());
  else
    Error(message);
}

// Marks the frame instead of throwing, so that AllHeadersChecks can log all its findings before it
// gives up.
void AS10MPEG2Validator::Error(const std::string &message) {
  log_error("%s", message.c_str());
  mFrameError = true;
}

void AS10MPEG2Validator::ProcessFrame(const uint8_t *data, uint32_t size) {
  if (mFirstFrame) {
    // This test runs on the first frame, even with checks disabled. It goes by the descriptor
    // helper's type, not by the frame data; a missing helper counts as Unknown and throws. The
    // unknown shim skips it, although it starts from the same limits.
    if (mShim == AS10_HIGH_HD_2014) {
      EssenceType type = mDescriptorHelper ? mDescriptorHelper->GetEssenceType() : Unknown;
      if (type != MPEG_2_Long_GOP_422P_HL_1080i && type != MPEG_2_Long_GOP_422P_HL_1080p) {
        log_error("as10 high hd shim requires MPEG-2 4:2:2 HL coding\n");
        KIV_THROW("shim spec violation(s) in mxf descriptor(s), incorrect essence");
      }
    }
    mFirstFrame = false;
  }
  if (!mChecksEnabled) return;

  mParser.ParseFrameAllInfo(data, size);
  // A frame with none of these headers gets no checks at all, the GOP checks included.
  if (mParser.HaveSequenceHeader() || mParser.HaveSequenceExtension() || mParser.HaveDisplayExtension() ||
      mParser.HavePictureCodingExtension()) {
    AllHeadersChecks();
  }
}

// Compares only when the unique resolution limit is 1; 0 and 2 both accept other sizes. The
// sequence header and the sequence extension both lead here, so one frame can report the same
// mismatch twice.
void AS10MPEG2Validator::CheckResolution(uint32_t width, uint32_t height) {
  const AS10CheckValue *v = mValues.entries;
  if (v[AS10_IS_UNIQUE_RESOLUTION].value == 1 &&
      (width != (uint32_t)v[AS10_HSIZE].value || height != (uint32_t)v[AS10_VSIZE].value)) {
    Error(format("resolution can only be %ux%u, but found %ux%u...\n", (uint32_t)v[AS10_HSIZE].value,
                 (uint32_t)v[AS10_VSIZE].value, width, height));
  }
}

// Infers the essence type from scan type, width, and profile and level, then checks chroma.
// Interlaced 1920 at 0x82 gives MPEG_2_Long_GOP_422P_HL_1080i with chroma 422; interlaced 1440 at
// 0x82 gives an error and leaves Unknown with 420. Height is compared with the allowed values but
// plays no part in the choice.
void AS10MPEG2Validator::SequenceExtensionChecks() {
  const AS10CheckValue *v = mValues.entries;
  uint32_t width = mParser.GetHorizontalSize();
  uint32_t height = mParser.GetVerticalSize();
  uint8_t profile_and_level = mParser.GetProfileAndLevel();
  EssenceType type = Unknown;
  uint32_t chroma = 420;

  if (mParser.IsProgressive()) {
    // 0 demands interlaced and 1 progressive; another value, such as 2, accepts both.
    if (v[AS10_IS_PROGRESSIVE].value == 0) Error("expecting interlaced content only!\n");
    if (height != 720 && height != 1080)
      Error(format("unexpected MPEG-2 Long GOP vertical size %u; should be 1080 or 720\n", height));
    if (width == 1280 || width == 1440 || width == 1920) {
      if (profile_and_level == 0x44) {
        type = width == 1280   ? MPEG_2_Long_GOP_MP_HL_720p
               : width == 1440 ? MPEG_2_Long_GOP_MP_HL_1440_1080p
                               : MPEG_2_Long_GOP_MP_HL_1920_1080p;
      } else if (profile_and_level == 0x82 && width != 1440) {
        type = width == 1280 ? MPEG_2_Long_GOP_422P_HL_720p : MPEG_2_Long_GOP_422P_HL_1080p;
        // Only the 4:2:2 profile raises chroma from its 420 start, so an unrecognised profile
        // counts as 420 in the comparison below.
        chroma = 422;
      } else if (profile_and_level == 0x46 && width == 1440) {
        type = MPEG_2_Long_GOP_MP_H14_1080p;
      } else {
        Error(format("unexpected MPEG-2 Long GOP profile and level %u\n", profile_and_level));
      }
    } else {
      Error(format("unexpected MPEG-2 Long GOP horizontal size %u; should be 1920 or 1440 or 1280\n", width));
    }
  } else {
    if (v[AS10_IS_PROGRESSIVE].value == 1) Error("expecting progressive content only!\n");
    if (height != 1080) Error(format("unexpected MPEG-2 Long GOP vertical size %u; should be 1080\n", height));
    if (width == 1440 || width == 1920) {
      if (profile_and_level == 0x44) {
        type = width == 1440 ? MPEG_2_Long_GOP_MP_HL_1440_1080i : MPEG_2_Long_GOP_MP_HL_1920_1080i;
      } else if (profile_and_level == 0x82 && width == 1920) {
        type = MPEG_2_Long_GOP_422P_HL_1080i;
        chroma = 422;
      } else if (profile_and_level == 0x46 && width == 1440) {
        type = MPEG_2_Long_GOP_MP_H14_1080i;
      } else {
        Error(format("unknown MPEG-2 Long GOP profile and level %u\n", profile_and_level));
      }
    } else {
      Error(format("unexpected MPEG-2 Long GOP horizontal size %u; should be 1920 or 1440\n", width));
    }
  }
  // Kept even when errors were found, because the report picks its picture dimensions by it;
  // Unknown selects a fallback text there.
  mInferredEssenceType = type;

  CheckResolution(width, height);
  uint32_t required_chroma = (uint32_t)v[AS10_CROMA].value;
  if (chroma != required_chroma) {
    Error(format("croma format inferred form essence (profil & level) is %u, should be %u...\n", chroma,
                 required_chroma));
  }
  uint32_t found_chroma = mParser.GetChromaFormat();
  if (found_chroma != 0 && found_chroma != required_chroma)
    Error(format("expecting croma format %u, found %u...\n", required_chroma, found_chroma));
}

// Runs the checks for the headers present in the parsed frame, plus the GOP checks, and needs
// mWriterHelper to be set. In the limits that act as switches, 2 means any value. Where
// CountWarning is part of a condition it stands last, so that the count rises for real violations
// and not for frames that pass.
void AS10MPEG2Validator::AllHeadersChecks() {
  const AS10CheckValue *v = mValues.entries;
  mFrameError = false;

  // a vbv_delay of all ones is how MPEG-2 signals a variable bit rate
  if (v[AS10_IS_CONSTANT_BIT_RATE].value == 1 && mParser.GetVBVDelay() == (int32_t)VARIABLE_BIT_RATE_VBV_DELAY &&
      CountWarning(AS10_IS_CONSTANT_BIT_RATE)) {
    log_warn("constant bitrate of mpeg essence is required...\n");
  }

  if (mParser.HaveSequenceHeader()) {
    mSeenSequenceHeader = true;
    int32_t single = v[AS10_IS_SINGLE_SEQUENCE].value;
    if (single != 2 && (single != 0) != mWriterHelper->GetSingleSequence() && CountWarning(AS10_IS_SINGLE_SEQUENCE)) {
      log_warn("mpeg single seqence requirement is violated, value should be set to %s...\n",
               single == 1 ? "single" : "any");
    }
    mxfRational aspect_ratio = v[AS10_ASPECT_RATIO].rational;
    if (mParser.HaveKnownAspectRatio() && aspect_ratio != ANY_RATIONAL && mParser.GetAspectRatio() != aspect_ratio) {
      Error(format("found aspect ratio %u/%u, only %d/%d is allowed...\n", mParser.GetAspectRatio().numerator,
                   mParser.GetAspectRatio().denominator, aspect_ratio.numerator, aspect_ratio.denominator));
    }
    mxfRational sample_rate = v[AS10_SAMPLE_RATE].rational;
    if (mParser.HaveKnownFrameRate() && sample_rate != ANY_RATIONAL && mParser.GetFrameRate() != sample_rate) {
      Error(format("found frame rate %u/%u, expected %d/%d...\n", mParser.GetFrameRate().numerator,
                   mParser.GetFrameRate().denominator, sample_rate.numerator, sample_rate.denominator));
    }
    uint32_t bit_rate = mWriterHelper->GetBitRate();
    uint32_t required = (uint32_t)v[AS10_BIT_RATE].value;
    if (bit_rate - required > (uint32_t)v[AS10_BIT_RATE_DELTA].value && CountWarning(AS10_BIT_RATE)) {
      log_warn("bitrate %u is not equal (whithin the margin of error) to AS10 shim requiret bitrate %u...\n", bit_rate,
               required);
    }
    CheckResolution(mParser.GetHorizontalSize(), mParser.GetVerticalSize());
    int32_t low_delay = v[AS10_IS_LOW_DELAY].value;
    if (low_delay != 2 && mParser.IsLowDelay() != (low_delay != 0)) {
      CountedWarningOrError(AS10_IS_LOW_DELAY,
                            format("mpeg essence low delay value is required to be %u...\n", (uint32_t)low_delay));
    }
  }

  if (mParser.HaveSequenceExtension()) {
    mSeenSequenceExtension = true;
    SequenceExtensionChecks();
  }

  if (mParser.HaveDisplayExtension()) {
    mSeenDisplayExtension = true;
    uint32_t primaries = (uint32_t)v[AS10_COLOR_PRIMARIES].value;
    // Streams without a color description pass, as they state no primaries to compare.
    if (mParser.HaveColorDescription() && mParser.GetColorPrimaries() != primaries) {
      std::string required = primaries == 1 ? std::string("BT.709/SMPTE 274M") : std::to_string(primaries);
      CountedWarningOrError(AS10_COLOR_PRIMARIES, format("color primaries %s required, found %u...\n", required.c_str(),
                                                         (uint32_t)mParser.GetColorPrimaries()));
    }
    if (v[AS10_IS_UNIQUE_RESOLUTION].value == 1 &&
        (mParser.GetDisplayHorizontalSize() != (uint32_t)v[AS10_HSIZE].value ||
         mParser.GetDisplayVerticalSize() != (uint32_t)v[AS10_VSIZE].value)) {
      CountedWarningOrError(AS10_IS_UNIQUE_RESOLUTION,
                            format("display resolution  %ux%u differs from video resolution %ux%u...\n",
                                   mParser.GetDisplayHorizontalSize(), mParser.GetDisplayVerticalSize(),
                                   (uint32_t)v[AS10_HSIZE].value, (uint32_t)v[AS10_VSIZE].value));
    }
  }

  if (mParser.HavePictureCodingExtension()) {
    mSeenPictureCodingExtension = true;
    int32_t tff = v[AS10_IS_TFF].value;
    // Field order is judged when the sequence extension comes in the same frame, as the scan type
    // is signalled there; a picture coding extension alone is not checked. Progressive content is
    // left out. Limit 1 expects the top field first, 0 the bottom field.
    if (tff != 2 && mParser.HaveSequenceExtension() && !mParser.IsProgressive() &&
        mParser.IsTopFieldFirst() != (tff != 0)) {
      Error(
          format("expecting interlaced content with %s frame first, which is not the case\n", tff ? "top" : "bottom"));
    }
  }

  // These figures come from the writer helper, not from the frame parser, and are compared once it
  // reports a GOP header.
  if (mWriterHelper->HaveGOPHeader()) {
    uint32_t max_gop = mWriterHelper->GetMaxGOP();
    if (max_gop > (uint32_t)v[AS10_MAX_GOP].value)
      Error(format("max gop %u is more than max %u allowed\n", max_gop, (uint32_t)v[AS10_MAX_GOP].value));
    int32_t closed = v[AS10_IS_CLOSED_GOP].value;
    if (closed != 2 && mWriterHelper->GetClosedGOP() != (closed != 0))
      Error(format("gop doesnt match reguiremet: %s\n", closed == 1 ? "closed" : "open"));
    int32_t identical = v[AS10_IS_IDENTICAL_GOP].value;
    // Here 0 and 2 both switch the check off: a stream cannot fail for having identical GOPs.
    if (identical != 0 && identical != 2 && !mWriterHelper->GetIdenticalGOP()) Error("gop is not constant\n");
  }

  // Thrown after all checks, so the log holds the errors of the whole frame first. With loose
  // checks the errors are logged and the method returns normally.
  if (mFrameError && !mLooseChecks)
    KIV_THROW("\n\nincorrect value(s) in frame descriptior(s), possible shim/norm violation\n");
}

void AS10MPEG2Validator::CompleteWrite() { ReportCheckedHeaders(); }

// Fills the report rows with measured values and logs them. A row that gets a value moves to state
// 1 and prints as [mpg]; rows left alone keep the state and text of the table. Nothing happens
// unless checks and value printing are both on.
void AS10MPEG2Validator::ReportCheckedHeaders() {
  if (!mChecksEnabled || !mPrintValues) return;

  std::string header = "checked mpeg descriptors in headers:\npicture header 01000";
  if (mWriterHelper) {
    modify_descriptors(mReportRows, "SingleSequence", 1, mWriterHelper->GetSingleSequence() ? "single" : "multi");
    modify_descriptors(mReportRows, "ConstantBframe", 1, mWriterHelper->GetConstantBFrames() ? "const" : "variable");
    modify_descriptors(mReportRows, "IdenticalGOP", 1, mWriterHelper->GetIdenticalGOP() ? "const" : "variable");
    modify_descriptors(mReportRows, "ClosedGOP", 1, mWriterHelper->GetClosedGOP() ? "closed" : "open");
    uint32_t max_gop = mWriterHelper->GetMaxGOP();
    // A zero is replaced by 12 for the two 720p types and by 16 for the others, Unknown included.
    if (max_gop == 0) {
      max_gop =
          (mInferredEssenceType == MPEG_2_Long_GOP_422P_HL_720p || mInferredEssenceType == MPEG_2_Long_GOP_MP_HL_720p)
              ? 12
              : 16;
    }
    modify_descriptors(mReportRows, "MaxGOP", 1, std::to_string(max_gop));
    modify_descriptors(mReportRows, "BPictureCount", 1, std::to_string(mWriterHelper->GetMaxBPictureCount()));
  }

  if (mSeenSequenceHeader) {
    header += "\nsequence header 01b3";
    // An unknown frame rate is reported as 0/1, while an unknown aspect ratio below falls back to
    // 16/9.
    mxfRational rate = mParser.HaveKnownFrameRate() ? mParser.GetFrameRate() : mxfRational{0, 1};
    modify_descriptors(mReportRows, "SampleRate", 1,
                       std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator));
    modify_descriptors(mReportRows, "FrameLayout", 1, mParser.IsProgressive() ? "progressive" : "interlaced");
    modify_descriptors(mReportRows, "StoredWidth", 1, std::to_string(mParser.GetHorizontalSize()));
    modify_descriptors(mReportRows, "StoredHeight", 1, std::to_string(mParser.GetVerticalSize()));
    mxfRational aspect = mParser.HaveKnownAspectRatio() ? mParser.GetAspectRatio() : mxfRational{16, 9};
    modify_descriptors(mReportRows, "AspectRatio", 1,
                       std::to_string(aspect.numerator) + "/" + std::to_string(aspect.denominator));
    if (mWriterHelper) modify_descriptors(mReportRows, "BitRate", 1, std::to_string(mWriterHelper->GetBitRate()));
  }

  // This block must follow the sequence header block, because it overwrites StoredWidth and
  // StoredHeight with the values for the inferred type. For 1920x1080 interlaced, StoredHeight is
  // first 1080 and then 544, half of the 1088 coded lines, as these interlaced heights count one
  // field.
  if (mSeenSequenceExtension) {
    header += "\nsequence extension 01b5/0001";
    modify_descriptors(mReportRows, "SignalStandard", 1, "SMPTE-274M");
    const char *width = nullptr;
    const char *sampled_height = nullptr;
    const char *stored_height = nullptr;
    const char *display_height = nullptr;
    const char *line_map = nullptr;
    switch (mInferredEssenceType) {
      case MPEG_2_Long_GOP_422P_HL_1080i:
      case MPEG_2_Long_GOP_MP_HL_1920_1080i:
        width = "1920", sampled_height = "540", stored_height = "544", display_height = "540", line_map = "(21,584)";
        break;
      case MPEG_2_Long_GOP_422P_HL_1080p:
      case MPEG_2_Long_GOP_MP_HL_1920_1080p:
        // the progressive 1920-wide types leave the sampled height measured and empty
        width = "1920", sampled_height = "", stored_height = "1088", display_height = "1080", line_map = "(42,0)";
        break;
      case MPEG_2_Long_GOP_422P_HL_720p:
      case MPEG_2_Long_GOP_MP_HL_720p:
        width = "1280", sampled_height = "720", stored_height = "720", display_height = "720", line_map = "(26,0)";
        modify_descriptors(mReportRows, "SignalStandard", 1, "SMPTE-296M");
        break;
      case MPEG_2_Long_GOP_MP_HL_1440_1080i:
      case MPEG_2_Long_GOP_MP_H14_1080i:
        width = "1440", sampled_height = "540", stored_height = "544", display_height = "540", line_map = "(21,584)";
        break;
      case MPEG_2_Long_GOP_MP_HL_1440_1080p:
      case MPEG_2_Long_GOP_MP_H14_1080p:
        width = "1440", sampled_height = "1080", stored_height = "1088", display_height = "1080", line_map = "(42,0)";
        break;
      default:
        width = sampled_height = stored_height = display_height = line_map = "mxf descriptor copy";
        break;
    }
    for (const char *name : {"SampledWidth", "StoredWidth", "DisplayWidth"})
      modify_descriptors(mReportRows, name, 1, width);
    modify_descriptors(mReportRows, "SampledHeight", 1, sampled_height);
    modify_descriptors(mReportRows, "StoredHeight", 1, stored_height);
    modify_descriptors(mReportRows, "DisplayHeight", 1, display_height);
    modify_descriptors(mReportRows, "VideoLineMap", 1, line_map);
    std::string chroma = std::to_string(mParser.GetChromaFormat());
    for (const char *name : {"HorizontalSubsampling", "VerticalSubsampling", "ColorSiting"})
      modify_descriptors(mReportRows, name, 1, chroma);
    modify_descriptors(mReportRows, "CodedContentType", 1, mParser.IsProgressive() ? "progressive" : "interlaced");
    modify_descriptors(mReportRows, "LowDelay", 1, mParser.IsLowDelay() ? "true" : "false");
    const char *profile = "unknown";
    const char *coding = "unknown";
    switch (mParser.GetProfileAndLevel()) {
      case 0x44:
        profile = "MP@HL(0x44)", coding = "MP@HL_LGOP";
        break;
      case 0x46:
        profile = "MP@H-14(0x46)", coding = "MP@H-14_LGOP";
        break;
      case 0x82:
        profile = "422@HL(0x82)", coding = "422@HL_LGOP";
        break;
      default:
        break;
    }
    modify_descriptors(mReportRows, "ProfileAndLevel", 1, profile);
    modify_descriptors(mReportRows, "PictureEssenceCodinng", 1, coding);
  }

  if (mSeenDisplayExtension) {
    header += "\ndisplay extension 01b5/0010";
    // The seen flag stays set for the whole run, so the parser is asked again before its color
    // values are used; without them CaptureGamma keeps its row from the table.
    if (mParser.HaveDisplayExtension() && mParser.HaveColorDescription()) {
      uint32_t primaries = mParser.GetColorPrimaries();
      std::string gamma = primaries == 1   ? "BT.709/SMPTE-274M"
                          : primaries == 5 ? "BT.470B,G,I"
                          : primaries == 6 ? "SMPTE-170M"
                          : primaries == 7 ? "SMPTE-240M"
                                           : std::to_string(primaries);
      modify_descriptors(mReportRows, "CaptureGamma", 1, gamma);
    }
  }

  if (mSeenPictureCodingExtension) header += "\npicture conding extension 01b5/1000";

  header += "\n";
  log_info("%s", header.c_str());
  for (const AS10DescriptorRow &row : mReportRows) {
    const char *state = row.state < 0 ? "[std]" : row.state == 0 ? "[mxf]" : "[mpg]";
    if (row.state == 0)
      log_info("%s %s\n", state, row.name.c_str());
    else
      log_info("%s %s=%s\n", state, row.name.c_str(), row.value.c_str());
  }
}

// Reads lines of the form key: value and stores them in the limits through mKeyTable. Unknown keys
// and rejected values are logged and remembered in faulty, so that one run shows them together
// before the throw at the end; a file that cannot be opened or a line without a colon throws at
// once.
void AS10MPEG2Validator::ParseDescriptorRefValues(const char *filename) {
  FILE *file = fopen(filename, "rb");
  if (!file) {
    fprintf(stderr, "failed to open file '%s'\n", filename);
    KIV_THROW("input error");
  }

  bool faulty = false;
  int line_number = 0;
  std::string line;
  bool at_end = false;
  while (!at_end) {
    int c = fgetc(file);
    // Carriage return, line feed and end of file all end a line, so a last line without a line
    // break still counts. In a CRLF file the line feed closes an empty line, which is passed over.
    bool line_end = c == EOF || c == '\n' || c == '\r';
    if (c == EOF) at_end = true;
    if (!line_end) {
      line += (char)c;
      continue;
    }
    if (!line.empty()) {
      // Splitting at the first colon leaves later ones in the value, as samplerate needs:
      // "samplerate: 30000:1001" gives the value 30000:1001.
      size_t colon = line.find(':');
      if (colon == 0) {
        // no key: ignored
      } else if (colon == std::string::npos) {
        fprintf(stderr, "failed to parse line %d\n", line_number);
        fclose(file);
        KIV_THROW("input error");
      } else {
        std::string key = line.substr(0, colon);
        for (char &k : key) k = (char)tolower((unsigned char)k);
        key = trim_string(key);
        std::string value = trim_string(line.substr(colon + 1));
        auto entry = mKeyTable.find(key);
        if (entry == mKeyTable.end()) {
          fprintf(stderr, "unknown key %s on line %d\n", key.c_str(), line_number);
          faulty = true;
        } else if (key == "shimname") {
          // This branch must come before those that use entry->second, which is null for shimname.
          AS10Shim named = get_as10_shim(value);
          if (named == AS10_UNKNOWN_SHIM) {
            fprintf(stderr, "unknown shim name '%s', select one of these: %s...\n", value.c_str(),
                    get_as10_shim_names().c_str());
            faulty = true;
          } else {
            // The shim replaces all limits, so keys set on earlier lines are lost and shimname
            // belongs at the top of the file.
            shim(named);
            if (!faulty) log_info("using shim %s\n", value.c_str());
          }
        } else if (key == "aspectratio") {
          AS10CheckValue *ratio = entry->second;
          int num, den;
          if (sscanf(value.c_str(), "%d/%d", &num, &den) == 2) {
            ratio->rational = {num, den};
            if ((num == 16 && den == 9) || (num == 4 && den == 3)) {
              ratio->user_set = true;
            } else {
              fprintf(stderr, "invalid aspect ratio %u/%u, should be 16/9 or 4/3...\n", (unsigned)num, (unsigned)den);
              faulty = true;
            }
          } else {
            fprintf(stderr, "aspect ratio %s should be defined as x/y, N.B. only 16/9 or 4/3 are possible\n",
                    value.c_str());
            faulty = true;
          }
        } else if (key == "samplerate") {
          AS10CheckValue *rate = entry->second;
          int num, den;
          // The n:m form is tried first because %d alone would also match 30000:1001 and read it
          // as 30000. This form needs 1001 as its second number, so 25:1 is refused while 25 is
          // accepted.
          if (sscanf(value.c_str(), "%d:%d", &num, &den) == 2) {
            rate->rational = {num, den};
            if (den == 1001 && (num == 24000 || num == 30000 || num == 60000)) {
              rate->user_set = true;
            } else {
              fprintf(stderr, "invalid sample rate %u/%u, only 24000:1001, 30000:1001, 60000:1001 are allowed...\n",
                      (unsigned)num, (unsigned)den);
              faulty = true;
            }
          } else if (sscanf(value.c_str(), "%d", &num) == 1) {
            rate->rational = {num, 1};
            if (num == 24 || num == 25 || num == 30 || num == 50 || num == 60) {
              rate->user_set = true;
            } else {
              fprintf(stderr, "invalid sample rate %u/%u, only 24, 25, 30, 50, 60 are allowed...\n", (unsigned)num, 1u);
              faulty = true;
            }
          } else {
            fprintf(stderr, "sample rate %s should be defined as n or n:m\n", value.c_str());
            faulty = true;
          }
        } else {
          // strtol reads a leading decimal number and gives 0 when there is none; user_set then
          // keeps DoAllHeadersChecks from restoring the shim's value.
          entry->second->value = (int32_t)strtol(value.c_str(), nullptr, 10);
          entry->second->user_set = true;
        }
      }
    }
    line.clear();
    if (c == '\n') line_number++;
  }
  fclose(file);

  if (faulty) {
    // The format takes exactly twenty keys from HELP_KEYS, so a new key needs an array entry, a %s
    // and an argument together.
    std::string names = get_as10_shim_names();
    fprintf(stderr,
            "\ndefine values one per line\nkey: value (value will be trimmed)            \nall values except aspect "
            "ratio & sample rate are integers\nfor booleans named 'is...' use 0 or 1 or 2, 2=any            \nknown "
            "keys:\n            \n%s, %s, %s, %s, %s\n%s, %s, %s, %s, %s\n%s, %s, %s, %s, %s\n%s, %s, %s, %s, "
            "%s\n\n%s\n%s\n",
            HELP_KEYS[0], HELP_KEYS[1], HELP_KEYS[2], HELP_KEYS[3], HELP_KEYS[4], HELP_KEYS[5], HELP_KEYS[6],
            HELP_KEYS[7], HELP_KEYS[8], HELP_KEYS[9], HELP_KEYS[10], HELP_KEYS[11], HELP_KEYS[12], HELP_KEYS[13],
            HELP_KEYS[14], HELP_KEYS[15], HELP_KEYS[16], HELP_KEYS[17], HELP_KEYS[18], HELP_KEYS[19],
            "known shims: ", names.c_str());
    KIV_THROW("input error");
  }
}

}  // namespace kiv
