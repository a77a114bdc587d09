/*
 * Turns the properties of a manifest into the fields of TimedTextManifest. Parse clears the object
 * and then takes the properties in file order: the first "resource_file" ends the document part,
 * and from there on each property belongs to the last entry of ancillary_resources. Required
 * values are checked after the whole file has been read, since properties may come in any order
 * within their part. File names are made absolute last, so after a failure they can still be as
 * typed.
 */
#include "src/apps/TimedTextManifestParser.h"

#include <cstdio>
#include <cstring>

#include "src/apps/OptionParsers.h"
#include "src/apps/PropertyFileParser.h"
#include "src/common/Logging.h"
#include "src/common/URI.h"
#include "src/common/Utils.h"

using namespace kiv;
using namespace std;

namespace {

// The manifest names a profile by its designator's last two path segments ("imsc1/text").
bool parse_profile(const string &value, TimedTextProfile *profile) {
  static const char PREFIX[] = "http://www.w3.org/ns/ttml/profile/";
  // The rows come from the included list, so a profile added to that list is accepted here too.
  static const struct {
    const char *designator;
    TimedTextProfile profile;
  } PROFILES[] = {
#define KIV_IMSC_PROFILE(profile, designator) {designator, profile},
#include "src/mxf_helper/imsc_profiles.def"
  };
  for (const auto &p : PROFILES) {
    // The prefix test comes first because it proves that the designator is long enough to be read
    // past the prefix. The length leaves out the terminating zero of PREFIX.
    if (strncmp(p.designator, PREFIX, sizeof(PREFIX) - 1) == 0 && value == p.designator + sizeof(PREFIX) - 1) {
      *profile = p.profile;
      return true;
    }
  }
  return false;
}

// A timecode when the value holds ':', else a frame count.
bool parse_start(const string &value, Timecode start_timecode, mxfRational frame_rate, int64_t *start) {
  // A timecode is counted from start_timecode: at 25 frames per second, 10:00:02:00 with a start
  // of 10:00:00:00 gives 50, and an earlier timecode gives a negative start. A plain frame count
  // is taken as it is, with nothing subtracted.
  if (value.find(':') != string::npos) {
    Timecode timecode;
    if (!parse_timecode(value.c_str(), frame_rate, &timecode)) return false;
    *start = timecode.GetOffset() - start_timecode.GetOffset();
    return true;
  }
  long long frames;
  if (!parse_int(value.c_str(), &frames)) return false;
  *start = frames;
  return true;
}

// "en, fr" gives "en" and "fr". An empty value, a doubled comma or a comma at the end leaves an
// empty tag and fails the whole list; the output is written only on success.
bool parse_languages(const string &value, vector<string> *languages) {
  vector<string> result;
  size_t begin = 0;
  while (true) {
    size_t end = value.find(',', begin);
    string tag = trim_string(value.substr(begin, end == string::npos ? string::npos : end - begin));
    if (tag.empty()) {
      log_error("Empty language element\n");
      return false;
    }
    result.push_back(tag);
    if (end == string::npos) break;
    // After a comma at the end, begin equals the size of the value, which substr accepts, and the
    // next tag is empty.
    begin = end + 1;
  }
  *languages = result;
  return true;
}

// Resolves a relative name against the manifest's path, and that path first against the working
// directory when it is relative itself. With working directory /work, manifest in/tt.txt and name
// a.xml, the result is /work/in/a.xml. An absolute name skips both steps, and *filename changes
// only on success.
bool make_absolute(const string &manifest_filename, string *filename) {
  URI uri;
  if (!uri.ParseFilename(*filename)) {
    log_error("Failed to parse 'file' into URI from timed text manifest\n");
    return false;
  }
  if (uri.IsRelative()) {
    URI base_uri;
    if (!base_uri.ParseFilename(manifest_filename)) {
      log_error("Failed to parse 'file' into URI from timed text manifest\n");
      return false;
    }
    if (base_uri.IsRelative()) {
      URI cwd_uri;
      if (!cwd_uri.ParseDirectory(get_cwd()) || !base_uri.MakeAbsolute(cwd_uri)) {
        log_error("Failed to parse 'file' into URI from timed text manifest\n");
        return false;
      }
    }
    if (!uri.MakeAbsolute(base_uri)) {
      log_error("Failed to parse 'file' into URI from timed text manifest\n");
      return false;
    }
  }
  *filename = uri.ToFilename();
  return true;
}

}  // namespace

TimedTextManifestParser::TimedTextManifestParser() { Reset(); }

bool TimedTextManifestParser::Parse(const string &filename, Timecode start_timecode, mxfRational frame_rate) {
  // Needed when a parser is used again: an entry left in ancillary_resources would send the first
  // property to the resource branch.
  Reset();

  PropertyFileParser parser;
  if (!parser.Open(filename)) {
    log_error("Failed to open timed text manifest\n");
    return false;
  }

  string name, value;
  while (parser.ParseNext(&name, &value)) {
    if (!ancillary_resources.empty()) {
      // This refers into the vector, so it must not be used after the push_back below, which can
      // move the entries.
      TimedTextAncillaryResource &resource = ancillary_resources.back();
      if (name == "resource_file") {
        TimedTextAncillaryResource next;
        next.filename = value;
        ancillary_resources.push_back(next);
      } else if (name == "resource_id") {
        if (!parse_uuid(value.c_str(), &resource.resource_id)) {
          log_error("Failed to parse timed text resource resource_id '%s'\n", value.c_str());
          return false;
        }
      } else if (name == "mime_type") {
        resource.mime_type = value;
      } else {
        // Document properties such as "file" or "languages" also end up here once a resource
        // section has begun.
        log_error("Unknown timed text resource file property '%s'\n", name.c_str());
        return false;
      }
      continue;
    }

    if (name == "file") {
      this->filename = value;
    } else if (name == "encoding") {
      encoding = value;
    } else if (name == "profile") {
      if (!parse_profile(value, &profile)) {
        log_error("Failed to parse timed text profile '%s'\n", value.c_str());
        return false;
      }
    } else if (name == "start") {
      if (!parse_start(value, start_timecode, frame_rate, &start)) {
        log_error("Failed to parse timed text start '%s'\n", value.c_str());
        return false;
      }
    } else if (name == "languages") {
      if (!parse_languages(value, &languages)) {
        log_error("Failed to parse timed text languages '%s'\n", value.c_str());
        return false;
      }
    } else if (name == "resource_id") {
      if (!parse_uuid(value.c_str(), &resource_id)) {
        log_error("Failed to parse timed text resource_id '%s'\n", value.c_str());
        return false;
      }
    } else if (name == "resource_file") {
      // From the next property on the branch above takes over, so "resource_id" then sets the
      // resource's id and no longer the document's.
      TimedTextAncillaryResource resource;
      resource.filename = value;
      ancillary_resources.push_back(resource);
    } else {
      log_error("Unknown timed text file property '%s'\n", name.c_str());
      return false;
    }
  }
  // ParseNext gives false both at the end and on a malformed line, so the two are told apart here.
  // The property parser has already printed the reason.
  if (parser.HaveError()) return false;

  if (this->filename.empty()) {
    log_error("Empty or missing 'file' in timed text manifest\n");
    return false;
  }
  if (encoding.empty()) {
    log_error("Empty or missing 'encoding' in timed text manifest\n");
    return false;
  }
  static const mxfUUID NULL_UUID = {};
  for (const TimedTextAncillaryResource &resource : ancillary_resources) {
    if (resource.filename.empty()) {
      log_error("Empty 'resource_file' in timed text manifest resource section\n");
      return false;
    }
    // An id of all zeros counts as missing, also when the manifest spells it out. The document's
    // own resource_id is not checked, nor are profile, start and languages, so those may be left
    // out.
    if (memcmp(&resource.resource_id, &NULL_UUID, sizeof(NULL_UUID)) == 0) {
      log_error("Empty or missing 'resource_id' in timed text manifest resource section\n");
      return false;
    }
    if (resource.mime_type.empty()) {
      log_error("Empty or missing 'mime_type' in timed text manifest resource section\n");
      return false;
    }
  }

  // The parameter hides the member of the same name: filename is the manifest, this->filename the
  // document.
  if (!make_absolute(filename, &this->filename)) return false;
  for (TimedTextAncillaryResource &resource : ancillary_resources) {
    if (!make_absolute(filename, &resource.filename)) return false;
  }
  return true;
}

// Tries the document alone, by opening it at the path that Parse made absolute; the ancillary
// resource files are not tried.
bool TimedTextManifestParser::CheckCanReadTTFile() const {
  FILE *file = fopen(filename.c_str(), "rb");
  if (!file) return false;
  fclose(file);
  return true;
}
