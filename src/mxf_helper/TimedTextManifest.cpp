/*
 * Holds the values of one timed text track and converts two of them to and from descriptor
 * strings: the profile through a designator table, the languages through a comma-separated list.
 */
#include "src/mxf_helper/TimedTextManifest.h"

#include "mxf/mxf_utils.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"

namespace kiv {

namespace {

struct IMSCProfileRow {
  TimedTextProfile profile;
  const char *designator;
};

// Built from the same list as the TimedTextProfile enum, so a profile added there gets its row
// here too.
const IMSCProfileRow IMSC_PROFILE_MAP[] = {
#define KIV_IMSC_PROFILE(profile, designator) {profile, designator},
#include "src/mxf_helper/imsc_profiles.def"
};

}  // namespace

TimedTextManifest::TimedTextManifest() { Reset(); }

TimedTextManifest::~TimedTextManifest() {}

void TimedTextManifest::Reset() {
  filename.clear();
  profile = IMSC1_TEXT_PROFILE;
  encoding.clear();
  resource_id = mxfUUID();
  languages.clear();
  ancillary_resources.clear();
  start = 0;
}

std::string TimedTextManifest::GetProfileDesignator() const {
  for (const IMSCProfileRow &row : IMSC_PROFILE_MAP) {
    if (row.profile == profile) return row.designator;
  }
  KIV_ASSERT(false);
}

void TimedTextManifest::SetProfileDesignator(const std::string &designator) {
  for (const IMSCProfileRow &row : IMSC_PROFILE_MAP) {
    if (designator == row.designator) {
      profile = row.profile;
      return;
    }
  }
  // The current profile is left as it was when the designator matches no row.
  KIV_THROW("Unsupported timed text profile %s", designator.c_str());
}

bool TimedTextManifest::HaveResourceId() const {
  // Reset leaves the null id, which counts here as having no resource id.
  mxfUUID null_id = {};
  return !mxf_equals_uuid(&resource_id, &null_id);
}

std::string TimedTextManifest::GetLanguagesString() const {
  std::string text;
  for (size_t i = 0; i < languages.size(); i++) {
    if (i > 0) text += ",";
    text += languages[i];
  }
  return text;
}

void TimedTextManifest::SetLanguagesString(const std::string &text) {
  languages = split_string(text, ',', false, true);
}

}  // namespace kiv
