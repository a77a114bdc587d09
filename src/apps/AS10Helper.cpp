/*
 * Gathers AS-10 metadata from a source file and from user properties, and writes it to a clip as
 * one core framework. ReadSourceInfo and the property functions only store what they are given.
 * AddMetadata then clones the source's framework or creates a new one, sets the stored properties
 * on it in order, inserts it and validates it. Sources and properties therefore have to be
 * supplied before AddMetadata, and Complete comes after it.
 */
#include "src/apps/AS10Helper.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "objects/AvidHeaderMetadata.h"
#include "src/apps/AppUtils.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"
#include "src/mxf_reader/MXFFileReader.h"

using namespace std;
using namespace kiv;

namespace {

// Lets names be given with or without the prefix: "AS10ShimName" and "ShimName" both give
// "ShimName".
string strip_prefix(const string &name) { return name.compare(0, 4, "AS10") == 0 ? name.substr(4) : name; }

// A line up to '\n', '\r' or the end of the file, after any '\r' at its start; false at the end
// of the file.
bool read_line(FILE *file, string *line) {
  line->clear();
  int c = fgetc(file);
  while (c == '\r') c = fgetc(file);
  // An empty line gives true with an empty string, and a last line without a line break is still
  // returned.
  if (c == EOF) return false;
  while (c != EOF && c != '\n' && c != '\r') {
    line->push_back((char)c);
    c = fgetc(file);
  }
  // the rest of a line that ended at '\r'
  while (c != EOF && c != '\n') c = fgetc(file);
  return true;
}

}  // namespace

AS10Helper::AS10Helper() : mSourceInfo(nullptr), mWriterHelper(nullptr), mFrameworkHelper(nullptr) {}

// The helper owns all three; those never created are null, which delete accepts.
AS10Helper::~AS10Helper() {
  delete mSourceInfo;
  delete mWriterHelper;
  delete mFrameworkHelper;
}

void AS10Helper::ReadSourceInfo(MXFFileReader *source_file) {
  delete mSourceInfo;
  mSourceInfo = new AS10Info();
  mSourceInfo->Read(source_file->GetHeaderMetadata());
  // Cleared first so that a source without a title does not keep the title of one read earlier.
  mSourceMainTitle.clear();
  if (mSourceInfo->core && mSourceInfo->core->HaveMainTitle()) mSourceMainTitle = mSourceInfo->core->GetMainTitle();
}

bool AS10Helper::SupportFrameworkType(const char *type_str) const { return strcmp(type_str, "as10") == 0; }

// Checks the type and the name at once; the value is tried only when AddMetadata sets it.
bool AS10Helper::SetFrameworkProperty(const char *type_str, const char *name, const char *value) {
  if (!SupportFrameworkType(type_str)) {
    log_warn("Unknown AS-10 framework type '%s'\n", type_str);
    return false;
  }
  // An unknown name fails where the user gave it rather than after the clip is set up.
  if (!FrameworkHelper::FindProperty(AS10_CORE_PROPERTY_INFO, strip_prefix(name))) {
    log_warn("Unknown framework property %s::%s\n", AS10_FRAMEWORK_INFO[0].name, name);
    return false;
  }
  SetFrameworkProperty(AS10_CORE_FRAMEWORK_TYPE, name, value);
  return true;
}

// Does not look for an earlier entry of the same name, so the list keeps duplicates and their
// order.
void AS10Helper::SetFrameworkProperty(FrameworkType type, const string &name, const string &value) {
  mFrameworkProperties.push_back({type, name, value});
}

// Expects one "name: value" pair per line. Names are stored as read; one that cannot be set makes
// AddMetadata throw.
bool AS10Helper::ParseFrameworkFile(const char *type_str, const char *filename) {
  if (!SupportFrameworkType(type_str)) {
    log_warn("Unknown AS-10 framework type '%s'\n", type_str);
    return false;
  }
  // Binary mode leaves any '\r' in the data for read_line to handle.
  FILE *file = fopen(filename, "rb");
  if (!file) {
    fprintf(stderr, "Failed to open file '%s': %s\n", filename, strerror(errno));
    return false;
  }
  string line;
  for (int line_num = 0; read_line(file, &line); line_num++) {
    size_t colon = line.find(':');
    if (colon == string::npos) {
      // Only a truly empty line is passed over; other text without a colon, even just spaces,
      // fails the parse.
      if (!line.empty()) {
        fprintf(stderr, "Failed to parse line %d\n", line_num);
        fclose(file);
        return false;
      }
      continue;
    }
    if (colon == 0) continue;
    // Only the first colon splits, so "MainTitle: Part 1: Dawn" keeps "Part 1: Dawn" as its value.
    SetFrameworkProperty(AS10_CORE_FRAMEWORK_TYPE, trim_string(line.substr(0, colon)),
                         trim_string(line.substr(colon + 1)));
  }
  fclose(file);
  return true;
}

bool AS10Helper::HaveMainTitle() const {
  for (const FrameworkProperty &property : mFrameworkProperties)
    if (strip_prefix(property.name) == "MainTitle") return true;
  return !mSourceMainTitle.empty();
}

// A user property takes precedence over the source's title; the result is empty when there is
// neither.
string AS10Helper::GetMainTitle() const {
  for (const FrameworkProperty &property : mFrameworkProperties)
    if (strip_prefix(property.name) == "MainTitle") return property.value;
  return mSourceMainTitle;
}

// The pointer refers to mShimName, so it holds only until the next call or the end of the helper.
// Null means that neither the properties nor a source framework gave a name.
const char *AS10Helper::GetShimName() {
  const FrameworkProperty *shim_name = nullptr;
  // The loop runs to the end, so the last non-empty entry wins.
  for (const FrameworkProperty &property : mFrameworkProperties)
    if (strip_prefix(property.name) == "ShimName" && !property.value.empty()) shim_name = &property;
  if (!shim_name) {
    if (mSourceInfo && mSourceInfo->core) {
      mShimName = mSourceInfo->core->GetShimName();
      return mShimName.c_str();
    }
    return nullptr;
  }
  mShimName = shim_name->value;
  return mShimName.c_str();
}

void AS10Helper::AddMetadata(ClipWriter *clip) {
  ClipWriterType clip_type = clip->GetType();
  if (clip_type != RDD9_CLIP_TYPE)
    KIV_THROW("AS-10 is not supported in clip type '%s'", clip_type_to_string(clip_type, NO_CLIP_SUB_TYPE).c_str());

  delete mWriterHelper;
  mWriterHelper = new AS10WriterHelper(clip);
  Timecode start_timecode = clip->GetStartTimecode();
  mxfRational frame_rate = clip->GetFrameRate();
  klvobj::HeaderMetadata *header_metadata = clip->GetHeaderMetadata();

  // The writer helper registered the framework's extension and factory, so the clone is an
  // object of the framework class.
  if (mSourceInfo && mSourceInfo->core) {
    // Cloned into the clip's header metadata, because the framework has to belong to the file
    // being written and not to the source.
    klvobj::DMFramework *cloned = dynamic_cast<klvobj::DMFramework *>(mSourceInfo->core->clone(header_metadata));
    KIV_ASSERT(cloned);
    mFrameworkHelper = new FrameworkHelper(cloned, AS10_FRAMEWORK_INFO, start_timecode, frame_rate);
  }

  // Runs after the cloning so that user properties are set over the source's values.
  for (const FrameworkProperty &property : mFrameworkProperties) {
    // Reached when no source framework was cloned. Creating one only at the first property means
    // that a clip with neither source nor properties gets no framework at all.
    if (!mFrameworkHelper) {
      mFrameworkHelper =
          new FrameworkHelper(new AS10CoreFramework(header_metadata), AS10_FRAMEWORK_INFO, start_timecode, frame_rate);
    }
    if (!mFrameworkHelper->SetProperty(strip_prefix(property.name), property.value)) {
      KIV_THROW("Failed to set AS10CoreFramework property '%s' to '%s'", property.name.c_str(), property.value.c_str());
    }
  }

  if (mFrameworkHelper) {
    AS10CoreFramework *core = dynamic_cast<AS10CoreFramework *>(mFrameworkHelper->GetFramework());
    KIV_ASSERT(core);
    mWriterHelper->InsertAS10CoreFramework(core);
    if (!core->validate(true)) KIV_THROW("AS10 Framework validation failed");
  }
}

// Holds only after AddMetadata, which creates the writer helper.
void AS10Helper::Complete() { KIV_ASSERT(mWriterHelper); }
