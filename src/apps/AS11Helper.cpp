/*
 * Gathers AS-11 descriptive metadata for one output clip and writes it in two stages. The setters
 * and parsers only fill lists and flags: framework properties, segments and the specification
 * identifier. AddMetadata turns them into framework objects in the clip's header metadata,
 * starting from copies of a source file's frameworks when ReadSourceInfo was called, and then
 * applies the collected properties on top. Complete runs after it, once the segment totals can be
 * known, and settles the UK DPP totals. ReadSourceInfo and ParseSegmentationFile both replace the
 * segment list, so the later call decides.
 */
#include "src/apps/AS11Helper.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "objects/AvidHeaderMetadata.h"
#include "src/apps/AppUtils.h"
#include "src/apps/PropertyFileParser.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_reader/MXFFileReader.h"

using namespace std;
using namespace kiv;

const mxfUL kiv::AS11_DM_XML_DOCUMENT_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                               0x0d, 0x01, 0x08, 0x01, 0x04, 0x01, 0x00, 0x00};

namespace {

struct SpecIdMap {
  const char *name;
  AS11SpecificationId id;
};

// ParseSpecificationId compares these names exactly, including case.
const SpecIdMap AS11_SPEC_ID_MAP[] = {
    {"as11-x1", AS11_X1_SPEC}, {"as11-x2", AS11_X2_SPEC}, {"as11-x3", AS11_X3_SPEC},
    {"as11-x4", AS11_X4_SPEC}, {"as11-x5", AS11_X5_SPEC}, {"as11-x6", AS11_X6_SPEC},
    {"as11-x7", AS11_X7_SPEC}, {"as11-x8", AS11_X8_SPEC}, {"as11-x9", AS11_X9_SPEC},
};

// Segmentation lines longer than this hold no more that the line forms read.
const size_t MAX_SEGMENT_LINE = 1024;

// Removes one leading prefix, whichever framework the property belongs to: "AS11ProgrammeTitle"
// becomes "ProgrammeTitle", and a name without a prefix comes back as it is. A name shorter than
// the prefix compares unequal, so short and empty names need no check of their own.
string strip_prefix(const string &name) {
  if (name.compare(0, 4, "AS11") == 0) return name.substr(4);
  if (name.compare(0, 5, "UKDPP") == 0) return name.substr(5);
  return name;
}

// Finds the framework's property list by its set key, since the info table holds an entry per
// framework class and ends at a null name. Returns null when no entry has the key.
const PropertyInfo *property_table(FrameworkType type) {
  const mxfKey *set_key = type == DPP_FRAMEWORK_TYPE ? &UKDPPFramework::set_key : &AS11CoreFramework::set_key;
  for (const FrameworkInfo *info = AS11_FRAMEWORK_INFO; info->name; info++)
    if (mxf_equals_key(&info->set_key, set_key)) return info->property_info;
  return nullptr;
}

// A line of the file without its end, leading '\r', spaces and tabs; false at the end of the file.
bool read_segment_line(FILE *file, string *line) {
  line->clear();
  int c = fgetc(file);
  // End of file counts only when it is met before any character. A last line without a newline is
  // therefore still returned, and the next call reports the end.
  if (c == EOF) return false;
  while (c == '\r') c = fgetc(file);
  while (c == ' ' || c == '\t') c = fgetc(file);
  // Characters beyond the limit are read and dropped, so that the next call starts on a new line
  // and not in the middle of this one.
  while (c != EOF && c != '\n') {
    if (line->size() < MAX_SEGMENT_LINE) line->push_back((char)c);
    c = fgetc(file);
  }
  return true;
}

// hh:mm:ss<sep>ff as a timecode at the frame rate, drop frame when the separator is not ':'.
bool make_timecode(mxfRational frame_rate, int hour, int min, int sec, char sep, int frame, Timecode *timecode) {
  // The fields are checked as int before the casts to int16_t, and the timecode is left untouched
  // on failure. At 25 frames per second frame 24 passes and 25 fails. Hour 24 fails too, so
  // neither an end nor a duration can be written as 24:00:00:00.
  uint16_t base = get_rounded_tc_base(frame_rate);
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || frame < 0 || frame >= base) return false;
  timecode->Init(frame_rate, sep != ':', (int16_t)hour, (int16_t)min, (int16_t)sec, (int16_t)frame);
  return true;
}

// A copy of a source framework in the clip's header metadata, as an object of its class.
klvobj::DMFramework *clone_framework(klvobj::MetadataSet *source, klvobj::HeaderMetadata *header_metadata) {
  klvobj::DMFramework *framework = dynamic_cast<klvobj::DMFramework *>(source->clone(header_metadata));
  KIV_ASSERT(framework);
  return framework;
}

}  // namespace

// The label is written only on a match; for other text it keeps the caller's value.
bool AS11Helper::ParseXMLSchemeId(const string &scheme_id_str, mxfUL *label) {
  if (scheme_id_str != "as11") return false;
  *label = AS11_DM_XML_DOCUMENT_LABEL;
  return true;
}

AS11Helper::AS11Helper()
    : mNormaliseStrings(false),
      mFillerCompleteSegments(false),
      mSourceInfo(nullptr),
      mWriterHelper(nullptr),
      mAS11FrameworkHelper(nullptr),
      mUKDPPFrameworkHelper(nullptr),
      mHaveUKDPPTotalNumberOfParts(false),
      mHaveUKDPPTotalProgrammeDuration(false),
      mSpecId(AS11_UNKNOWN_SPEC) {}

AS11Helper::~AS11Helper() {
  delete mSourceInfo;
  delete mWriterHelper;
  delete mAS11FrameworkHelper;
  delete mUKDPPFrameworkHelper;
}

void AS11Helper::ReadSourceInfo(MXFFileReader *source_file) {
  int64_t start, duration;
  source_file->GetReadLimits(false, &start, &duration);
  // A read range that differs in its start or its duration is refused, because the segment
  // positions computed below are offsets along the complete source.
  if (start != source_file->GetReadStartPosition() || duration != source_file->GetReadDuration())
    KIV_THROW("Copying AS-11 descriptive metadata is currently only supported for complete file duration transfers");

  delete mSourceInfo;
  mSourceInfo = new AS11Info();
  mSourceInfo->Read(source_file->GetHeaderMetadata());

  const Timecode *material_start = source_file->GetMaterialStartTimecode();
  // Without a material start timecode the segments are placed from a default timecode at the
  // source's edit rate.
  mSourceStartTimecode = material_start ? *material_start : Timecode(source_file->GetEditRate(), false);
  mSourceProgrammeTitle.clear();
  // Kept apart from the collected properties, as the title to report when none of them gives one.
  if (mSourceInfo->core) mSourceProgrammeTitle = mSourceInfo->core->GetProgrammeTitle();

  mSegments.clear();
  int64_t offset = 0;
  // Walks the track in order, adding up durations to find where each segment starts. Components
  // that are not descriptive segments add no entry but still move the offset, which keeps the
  // gaps: a segment of 250 frames, a filler of 50 and a segment of 100 give starts at offsets 0
  // and 300.
  for (klvobj::StructuralComponent *component : mSourceInfo->segmentation) {
    int64_t component_duration = component->haveDuration() ? component->getDuration() : 0;
    klvobj::DMSegment *segment = dynamic_cast<klvobj::DMSegment *>(component);
    if (segment) {
      AS11SegmentationFramework *framework = dynamic_cast<AS11SegmentationFramework *>(segment->getDMFramework());
      // A descriptive segment must carry an AS-11 segmentation framework, as the part numbers are
      // read from it.
      KIV_CHECK(framework);
      AS11TCSegment tc_segment;
      tc_segment.start = mSourceStartTimecode;
      tc_segment.start.AddOffset(offset);
      tc_segment.duration = component_duration;
      tc_segment.part_number = framework->GetPartNumber();
      tc_segment.part_total = framework->GetPartTotal();
      mSegments.push_back(tc_segment);
    }
    offset += component_duration;
  }
  mFillerCompleteSegments = true;
}

bool AS11Helper::SupportFrameworkType(const char *type_str) const {
  FrameworkType type;
  return ParseFrameworkType(type_str, &type);
}

bool AS11Helper::SetFrameworkProperty(const char *type_str, const char *name, const char *value) {
  FrameworkType type;
  if (!ParseFrameworkType(type_str, &type)) {
    log_warn("Unknown AS-11 framework type '%s'\n", type_str);
    return false;
  }
  // An unknown name fails where the user gave it rather than after the clip is set up.
  if (!FrameworkHelper::FindProperty(property_table(type), strip_prefix(name))) {
    log_warn("Unknown framework property %s::%s\n", type == DPP_FRAMEWORK_TYPE ? "UKDPPFramework" : "AS11CoreFramework",
             name);
    return false;
  }
  // The name is stored as given, prefix included, so that AddMetadata can quote it in an error.
  // Code that compares or sets it strips the prefix at that point.
  SetFrameworkProperty(type, name, value);
  return true;
}

// Appends without checking the name or looking for duplicates, and AddMetadata sets the properties
// in this order. A name from a framework file is therefore first tried in AddMetadata, where a
// failed SetProperty throws.
void AS11Helper::SetFrameworkProperty(FrameworkType type, const string &name, const string &value) {
  mFrameworkProperties.push_back({type, name, value});
}

bool AS11Helper::ParseFrameworkFile(const char *type_str, const char *filename) {
  FrameworkType type;
  if (!ParseFrameworkType(type_str, &type)) {
    log_warn("Unknown AS-11 framework type '%s'\n", type_str);
    return false;
  }
  PropertyFileParser parser;
  if (!parser.Open(filename)) {
    fprintf(stderr, "Failed to open framework file '%s'\n", filename);
    return false;
  }
  string name, value;
  while (parser.ParseNext(&name, &value)) SetFrameworkProperty(type, name, value);
  // The loop ends in the same way at the end of the file and at a malformed line; this tells them
  // apart.
  if (parser.HaveError()) {
    fprintf(stderr, "Failed to parse framework file '%s'\n", filename);
    return false;
  }
  return true;
}

// Earlier segments are dropped before the file is opened, so a failure of any kind leaves an empty
// list and no closing filler. Each line is tried against the forms in turn, and the number of
// fields that sscanf converts decides which one it has.
bool AS11Helper::ParseSegmentationFile(const char *filename, mxfRational frame_rate) {
  mSegments.clear();
  mFillerCompleteSegments = false;

  FILE *file = fopen(filename, "rb");
  if (!file) {
    fprintf(stderr, "Failed to open file '%s': %s\n", filename, strerror(errno));
    return false;
  }

  bool last_segment = false;
  bool failed = false;
  int line_num = 0;
  string line;
  // An "X" line ends the loop, so whatever follows it in the file is not read. The counter
  // advances for blank lines as well.
  for (; !last_segment && read_segment_line(file, &line); line_num++) {
    if (line.empty()) continue;

    int part_number, part_total;
    int hour, min, sec, frame, end_hour, end_min, end_sec, end_frame;
    char sep, end_sep, letter;
    const char *text = line.c_str();
    AS11TCSegment segment;
    bool ok = false;
    bool end_form = false;
    Timecode end;
    // The count reaches 12 only if the letter matches too. For "1/2 10:00:00:00 D00:00:10:00" this
    // form stops at the 'D' with 7 fields converted, and the next form starts again from the
    // beginning of the line. Text after the last field is ignored.
    if (sscanf(text, "%d/%d %d:%d:%d%c%d E%d:%d:%d%c%d", &part_number, &part_total, &hour, &min, &sec, &sep, &frame,
               &end_hour, &end_min, &end_sec, &end_sep, &end_frame) == 12) {
      end_form = true;
      ok = make_timecode(frame_rate, hour, min, sec, sep, frame, &segment.start) &&
           make_timecode(frame_rate, end_hour, end_min, end_sec, end_sep, end_frame, &end);
      // The end timecode is exclusive: 10:00:00:00 E10:00:10:00 at 25 frames per second gives 250
      // frames. An end at or before the start gives zero or a negative number and is rejected
      // below, so this form cannot cross midnight.
      if (ok) segment.duration = end.GetOffset() - segment.start.GetOffset();
    } else if (sscanf(text, "%d/%d %d:%d:%d%c%d D%d:%d:%d%c%d", &part_number, &part_total, &hour, &min, &sec, &sep,
                      &frame, &end_hour, &end_min, &end_sec, &end_sep, &end_frame) == 12 ||
               sscanf(text, "%d/%d %d:%d:%d%c%d %d:%d:%d%c%d", &part_number, &part_total, &hour, &min, &sec, &sep,
                      &frame, &end_hour, &end_min, &end_sec, &end_sep, &end_frame) == 12) {
      // The duration is written as a timecode: as many frames as it would count from midnight.
      ok = make_timecode(frame_rate, hour, min, sec, sep, frame, &segment.start) &&
           make_timecode(frame_rate, end_hour, end_min, end_sec, end_sep, end_frame, &end);
      if (ok) {
        // Here the end timecode only served to check the ranges of the fields; the length comes
        // from advancing the start. At 25 frames per second, 23:59:50:00 plus 00:00:20:00 arrives
        // at 00:00:10:00, so the difference is 250 - 2159750 = -2159500, and adding a day of
        // 2160000 frames gives 500.
        Timecode advanced = segment.start;
        advanced.AddDuration(end_sep != ':', (int16_t)end_hour, (int16_t)end_min, (int16_t)end_sec, (int16_t)end_frame);
        segment.duration = advanced.GetOffset() - segment.start.GetOffset();
        // a part that runs past midnight wraps the day
        if (segment.duration < 0) segment.duration += (int64_t)segment.start.GetMaxOffset();
      }
    } else if (sscanf(text, "%d/%d %d:%d:%d%c%d %c", &part_number, &part_total, &hour, &min, &sec, &sep, &frame,
                      &letter) == 8 &&
               (letter == 'X' || letter == 'x')) {
      ok = make_timecode(frame_rate, hour, min, sec, sep, frame, &segment.start);
      // The length is not known yet. Zero stands in for it, and last_segment exempts this line
      // from the duration check below.
      segment.duration = 0;
      last_segment = true;
    }
    // The part numbers are stored in 16 bits, so they are checked before the casts. Testing ok
    // first matters, since the variables are sure to be set only when one of the forms matched.
    if (ok && (part_number < 0 || part_number > UINT16_MAX || part_total < 0 || part_total > UINT16_MAX)) ok = false;
    if (!ok) {
      fprintf(stderr, "Failed to parse segment line %d\n", line_num);
      failed = true;
      break;
    }
    if (!last_segment && segment.duration <= 0) {
      // a zero-length part (D00:00:00:00) would be written as a segment of no frames
      fprintf(stderr,
              end_form ? "Invalid end timecode on line %d resulting in duration %" PRId64 "\n"
                       : "Invalid duration on line %d resulting in duration %" PRId64 "\n",
              line_num, segment.duration);
      failed = true;
      break;
    }
    segment.part_number = (uint16_t)part_number;
    segment.part_total = (uint16_t)part_total;
    mSegments.push_back(segment);
  }
  fclose(file);
  // Segments read before the bad line are discarded, unlike the properties of a framework file.
  if (failed) {
    mSegments.clear();
    return false;
  }
  // An open last segment runs to the end of the clip itself, so it needs no filler. A file without
  // segment lines also succeeds, and AddMetadata and Complete then skip the segmentation.
  mFillerCompleteSegments = !last_segment;
  return true;
}

// An unknown name leaves the identifier chosen earlier in place.
bool AS11Helper::ParseSpecificationId(const string &spec_id_str) {
  for (const SpecIdMap &entry : AS11_SPEC_ID_MAP) {
    if (spec_id_str == entry.name) {
      mSpecId = entry.id;
      return true;
    }
  }
  return false;
}

// A collected property takes precedence over the source's title, as it does in AddMetadata, where
// properties are set on top of the copied framework.
bool AS11Helper::HaveProgrammeTitle() const {
  for (const FrameworkProperty &property : mFrameworkProperties)
    if (property.type == AS11_CORE_FRAMEWORK_TYPE && strip_prefix(property.name) == "ProgrammeTitle") return true;
  return !mSourceProgrammeTitle.empty();
}

string AS11Helper::GetProgrammeTitle() const {
  for (const FrameworkProperty &property : mFrameworkProperties)
    if (property.type == AS11_CORE_FRAMEWORK_TYPE && strip_prefix(property.name) == "ProgrammeTitle")
      return property.value;
  return mSourceProgrammeTitle;
}

// Looks at the source, the framework already built and the collected properties, so the answer
// holds both before and after AddMetadata.
bool AS11Helper::HaveAS11CoreFramework() const {
  if ((mSourceInfo && mSourceInfo->core) || mAS11FrameworkHelper) return true;
  for (const FrameworkProperty &property : mFrameworkProperties)
    if (property.type == AS11_CORE_FRAMEWORK_TYPE) return true;
  return false;
}

void AS11Helper::AddMetadata(ClipWriter *clip) {
  ClipWriterType clip_type = clip->GetType();
  if (clip_type != OP1A_CLIP_TYPE && clip_type != D10_CLIP_TYPE && clip_type != RDD9_CLIP_TYPE)
    KIV_THROW("AS-11 is not supported in clip type '%s'", clip_type_to_string(clip_type, NO_CLIP_SUB_TYPE).c_str());

  delete mWriterHelper;
  // Has to exist before any framework is cloned or created below.
  mWriterHelper = new AS11WriterHelper(clip);
  Timecode start_timecode = clip->GetStartTimecode();
  mxfRational frame_rate = clip->GetFrameRate();
  klvobj::HeaderMetadata *header_metadata = clip->GetHeaderMetadata();

  mWriterHelper->SetSpecificationId(mSpecId);

  // The writer helper registered the frameworks' extensions and factories, so the clones are
  // objects of the framework classes.
  if (mSourceInfo) {
    if (mSourceInfo->core) {
      mAS11FrameworkHelper = new FrameworkHelper(clone_framework(mSourceInfo->core, header_metadata),
                                                 AS11_FRAMEWORK_INFO, start_timecode, frame_rate);
      // Done before the collected properties are set, so only strings that came from the source
      // are stored again.
      if (mNormaliseStrings) mAS11FrameworkHelper->NormaliseStrings();
    }
    if (mSourceInfo->ukdpp) {
      mUKDPPFrameworkHelper = new FrameworkHelper(clone_framework(mSourceInfo->ukdpp, header_metadata),
                                                  AS11_FRAMEWORK_INFO, start_timecode, frame_rate);
      if (mNormaliseStrings) mUKDPPFrameworkHelper->NormaliseStrings();
    }
  }

  for (const FrameworkProperty &property : mFrameworkProperties) {
    // Points at the member for the property's framework. A framework copied from the source is
    // amended in place; otherwise the first property of its type creates an empty one, so a
    // framework nobody asked for is never written.
    FrameworkHelper **helper;
    const char *class_name;
    if (property.type == DPP_FRAMEWORK_TYPE) {
      helper = &mUKDPPFrameworkHelper;
      class_name = "UKDPPCoreFramework";
      if (!*helper)
        *helper =
            new FrameworkHelper(new UKDPPFramework(header_metadata), AS11_FRAMEWORK_INFO, start_timecode, frame_rate);
    } else {
      helper = &mAS11FrameworkHelper;
      class_name = "AS11CoreFramework";
      if (!*helper)
        *helper = new FrameworkHelper(new AS11CoreFramework(header_metadata), AS11_FRAMEWORK_INFO, start_timecode,
                                      frame_rate);
    }
    if (!(*helper)->SetProperty(strip_prefix(property.name), property.value)) {
      KIV_THROW("Failed to set %s property '%s' to '%s'", class_name, property.name.c_str(), property.value.c_str());
    }
  }

  if (mAS11FrameworkHelper) {
    AS11CoreFramework *core = dynamic_cast<AS11CoreFramework *>(mAS11FrameworkHelper->GetFramework());
    KIV_ASSERT(core);
    mWriterHelper->InsertAS11CoreFramework(core);
    if (!core->validate(true)) KIV_THROW("AS11 Framework validation failed");
  }

  if (!mSegments.empty()) mWriterHelper->InsertTCSegmentation(mSegments);

  if (mUKDPPFrameworkHelper) {
    UKDPPFramework *ukdpp = dynamic_cast<UKDPPFramework *>(mUKDPPFrameworkHelper->GetFramework());
    KIV_ASSERT(ukdpp);
    mWriterHelper->InsertUKDPPFramework(ukdpp);
    // Both are known only when the clip is complete; 0 holds their place until then.
    mHaveUKDPPTotalNumberOfParts = ukdpp->haveItem(&g_UKDPPFramework_UKDPPTotalNumberOfParts_item_key);
    mHaveUKDPPTotalProgrammeDuration = ukdpp->haveItem(&g_UKDPPFramework_UKDPPTotalProgrammeDuration_item_key);
    // The two flags above must be taken before these calls, because afterwards both items are
    // present and Complete could not tell a given value from a placeholder.
    if (!mHaveUKDPPTotalNumberOfParts) ukdpp->SetTotalNumberOfParts(0);
    if (!mHaveUKDPPTotalProgrammeDuration) ukdpp->SetTotalProgrammeDuration(0);
    if (!ukdpp->validate(true)) KIV_THROW("UK DPP Framework validation failed");
  }
}

void AS11Helper::Complete() {
  // AddMetadata must have run on the clip first.
  KIV_ASSERT(mWriterHelper);

  // Comes before the totals are read, because closing the segmentation settles the length of a
  // last segment left open by an "X" line.
  if (!mSegments.empty()) mWriterHelper->CompleteSegmentation(mFillerCompleteSegments);

  if (mUKDPPFrameworkHelper) {
    UKDPPFramework *ukdpp = dynamic_cast<UKDPPFramework *>(mUKDPPFrameworkHelper->GetFramework());
    uint16_t total_segments = mWriterHelper->GetTotalSegments();
    if (!mHaveUKDPPTotalNumberOfParts) {
      // A count that was given in advance has to match exactly; otherwise the actual count
      // replaces the placeholder.
      ukdpp->SetTotalNumberOfParts(total_segments);
    } else if (ukdpp->GetTotalNumberOfParts() != total_segments) {
      KIV_THROW("UKDPPTotalNumberOfParts value %u does not equal actual total part count %u",
                ukdpp->GetTotalNumberOfParts(), total_segments);
    }

    int64_t total_duration = mWriterHelper->GetTotalSegmentDuration();
    // A given programme duration may exceed the parts in this file but not fall short of them:
    // with parts of 750 frames in total, 1000 is accepted and 500 throws.
    if (!mHaveUKDPPTotalProgrammeDuration) {
      ukdpp->SetTotalProgrammeDuration(total_duration);
    } else if (ukdpp->GetTotalProgrammeDuration() < total_duration) {
      KIV_THROW("UKDPPTotalProgrammeDuration value %" PRId64 " is less than duration of parts in this file %" PRId64,
                ukdpp->GetTotalProgrammeDuration(), total_duration);
    }
  }
}

// Matches exact lower-case names and leaves the type unset on failure, so callers must test the
// result before using it.
bool AS11Helper::ParseFrameworkType(const char *type_str, FrameworkType *type) const {
  if (strcmp(type_str, "as11") == 0)
    *type = AS11_CORE_FRAMEWORK_TYPE;
  else if (strcmp(type_str, "dpp") == 0)
    *type = DPP_FRAMEWORK_TYPE;
  else
    return false;
  return true;
}
