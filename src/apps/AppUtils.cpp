#include "src/apps/AppUtils.h"

#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "mxf/kiv_build_info.h"
#include "mxf/mxf_avid_umid.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "src/common/Version.h"

using namespace std;

namespace kiv {

namespace {

struct ClipTypeName {
  ClipWriterType type;
  ClipSubType sub_type;
  const char *name;
};

const ClipTypeName CLIP_WRITER_TYPE_STRING_MAP[] = {
    {UNKNOWN_CLIP_TYPE, NO_CLIP_SUB_TYPE, "unknown"},       {AS02_CLIP_TYPE, NO_CLIP_SUB_TYPE, "AS-02"},
    {OP1A_CLIP_TYPE, NO_CLIP_SUB_TYPE, "MXF OP-1A"},        {OP1A_CLIP_TYPE, AS11_CLIP_SUB_TYPE, "AS-11 MXF OP-1A"},
    {OP1A_CLIP_TYPE, IMF_CLIP_SUB_TYPE, "IMF MXF"},         {AVID_CLIP_TYPE, NO_CLIP_SUB_TYPE, "Avid MXF"},
    {D10_CLIP_TYPE, AS11_CLIP_SUB_TYPE, "AS-11 D-10 MXF"},  {D10_CLIP_TYPE, NO_CLIP_SUB_TYPE, "D-10 MXF"},
    {RDD9_CLIP_TYPE, AS10_CLIP_SUB_TYPE, "AS-10 RDD9 MXF"}, {RDD9_CLIP_TYPE, AS11_CLIP_SUB_TYPE, "AS-11 RDD9 MXF"},
    {RDD9_CLIP_TYPE, NO_CLIP_SUB_TYPE, "RDD9 MXF"},         {WAVE_CLIP_TYPE, NO_CLIP_SUB_TYPE, "Wave"},
};

// The file name pattern variables in the order in which a partial name is matched.
enum PatternVariable { TYPE_VAR, MP_UUID_VAR, MP_UMID_VAR, FP_UUID_VAR, FP_UMID_VAR, NUM_PATTERN_VARS };
const char *const PATTERN_VARIABLES[NUM_PATTERN_VARS] = {"{type}", "{mp_uuid}", "{mp_umid}", "{fp_uuid}", "{fp_umid}"};

void get_umid_texts(const mxfUMID &umid, string *umid_text, string *uuid_text) {
  umid_text->clear();
  uuid_text->clear();
  if (mxf_equals_umid(&umid, &g_Null_UMID)) return;
  *umid_text = get_umid_string_2(umid);
  if (mxf_is_simple_idau_umid(&umid)) {
    mxfUUID material_number;
    mxf_extract_umid_material_number(&material_number, &umid);
    *uuid_text = get_uuid_string(material_number);
  }
}

}  // namespace

const char *get_track_letter(MXFDataDefEnum data_def) {
  switch (data_def) {
    case MXF_PICTURE_DDEF:
      return "v";
    case MXF_SOUND_DDEF:
      return "a";
    case MXF_TIMECODE_DDEF:
      return "t";
    case MXF_DATA_DDEF:
      return "d";
    case MXF_DM_DDEF:
      return "m";
    default:
      return "x";
  }
}

string get_zur_version_info(const char *program_name) {
  char buffer[256];
  kiv_snprintf(buffer, sizeof(buffer), "%s, %s v%s, %s %s", program_name, get_kiv_library_name().c_str(),
               get_kiv_version_string().c_str(), kiv_build_date(), kiv_build_time());
  string scm_version = get_kiv_scm_version_string();
  if (!scm_version.empty()) {
    size_t len = strlen(buffer);
    kiv_snprintf(&buffer[len], sizeof(buffer) - len, " (scm %s)", scm_version.c_str());
  }
  return buffer;
}

string clip_type_to_string(ClipWriterType clip_type, ClipSubType sub_type) {
  for (const ClipTypeName &row : CLIP_WRITER_TYPE_STRING_MAP) {
    if (row.type == clip_type && row.sub_type == sub_type) return row.name;
  }
  return "";
}

string create_mxf_track_filename(const char *prefix, uint32_t track_number, MXFDataDefEnum data_def) {
  char suffix[16];
  kiv_snprintf(suffix, sizeof(suffix), "_%s%u.mxf", get_track_letter(data_def), track_number);
  return string(prefix) + suffix;
}

bool uses_filename_pattern_variables(const string &name) {
  string lower_name = lowercase(name);
  for (const char *variable : PATTERN_VARIABLES) {
    if (lower_name.find(variable) != string::npos) return true;
  }
  return false;
}

string create_filename_from_pattern(const string &pattern, EssenceType essence_type,
                                    const map<EssenceType, string> &essence_type_names, const mxfUMID &mp_umid,
                                    const mxfUMID &fp_umid) {
  string values[NUM_PATTERN_VARS];
  map<EssenceType, string>::const_iterator type_name = essence_type_names.find(get_generic_essence_type(essence_type));
  if (type_name != essence_type_names.end()) values[TYPE_VAR] = type_name->second;
  get_umid_texts(mp_umid, &values[MP_UMID_VAR], &values[MP_UUID_VAR]);
  get_umid_texts(fp_umid, &values[FP_UMID_VAR], &values[FP_UUID_VAR]);

  string result;
  string pending;
  string pending_lower;
  bool in_variable = false;
  for (char c : pattern) {
    if (c == '{') {
      result += pending;
      pending = "{";
      pending_lower = "{";
      in_variable = true;
      continue;
    }
    if (!in_variable) {
      result += c;
      continue;
    }
    pending += c;
    pending_lower += (char)tolower((unsigned char)c);
    int match = -1;
    for (int i = 0; i < NUM_PATTERN_VARS; i++) {
      if (strncmp(PATTERN_VARIABLES[i], pending_lower.c_str(), pending_lower.size()) == 0) {
        match = i;
        break;
      }
    }
    if (match < 0) {
      result += pending;
    } else if (pending_lower == PATTERN_VARIABLES[match]) {
      const string &value = values[match];
      if (value.empty()) {
        switch (match) {
          case TYPE_VAR:
            KIV_THROW("No essence type name available for filename");
          case MP_UUID_VAR:
            KIV_THROW("No material package UMID containing a UUID available for filename");
          case MP_UMID_VAR:
            KIV_THROW("No material package UMID available for filename");
          case FP_UUID_VAR:
            KIV_THROW("No file source package UMID containing a UUID available for filename");
          default:
            KIV_THROW("No file source package UMID available for filename");
        }
      }
      // An upper-case first letter asks for the value in upper case.
      result += isupper((unsigned char)pending[1]) ? uppercase(value) : value;
    } else {
      continue;
    }
    pending.clear();
    pending_lower.clear();
    in_variable = false;
  }
  result += pending;
  return result;
}

void set_avid_umid_type(AvidUMIDType type) {
  switch (type) {
    case UUID_UMID_TYPE:
      mxf_generate_aafsdk_umid = mxf_default_generate_umid;
      break;
    case AAFSDK_UMID_TYPE:
      mxf_generate_aafsdk_umid = mxf_default_generate_aafsdk_umid;
      break;
    case OLD_AAFSDK_UMID_TYPE:
      mxf_generate_aafsdk_umid = mxf_default_generate_old_aafsdk_umid;
      break;
  }
}

void init_progress(float *next_update) { *next_update = -1; }

void print_progress(int64_t count, int64_t duration, float *next_update) {
  if (duration == 0) return;
  float percentage = (float)count / (float)duration * 100;
  if (!next_update) {
    if (count == 0)
      printf("  0.0%%\r");
    else
      printf("  %.1f%%\r", percentage);
    fflush(stdout);
    return;
  }
  if (count == 0) {
    if (*next_update <= 0) {
      printf("  0.0%%\r");
      fflush(stdout);
      *next_update = 0.1f;
    }
    return;
  }
  if (percentage >= *next_update) {
    printf("  %.1f%%\r", percentage);
    fflush(stdout);
    *next_update += 0.1f;
    if (percentage > *next_update) *next_update = percentage + 0.1f;
  }
}

void sleep_msec(uint32_t msec) {
  // Whole seconds at a time: a microsecond count of the full range does not fit the sleep's type.
  while (msec > 1000) {
    usleep(1000000);
    msec -= 1000;
  }
  usleep((useconds_t)msec * 1000);
}

uint64_t get_tick_count() {
  struct timeval now;
  if (gettimeofday(&now, 0) != 0) return 0;
  return (uint64_t)now.tv_sec * 1000 + (uint64_t)now.tv_usec / 1000;
}

uint64_t delta_tick_count(uint64_t from, uint64_t to) { return to < from ? 0 : to - from; }

uint64_t rt_due_tick(float speed_factor, uint64_t start_tick, mxfRational rate, int64_t position) {
  float elapsed_msec = (float)(position * rate.denominator * 1000) / (speed_factor * (float)rate.numerator);
  if (!(elapsed_msec > 0)) return start_tick;
  if (elapsed_msec >= 1.8e19f) return UINT64_MAX;
  return start_tick + (uint64_t)elapsed_msec;
}

void rt_sleep(float speed_factor, uint64_t start_tick, mxfRational rate, int64_t position) {
  uint64_t now = get_tick_count();
  uint64_t due = rt_due_tick(speed_factor, start_tick, rate, position);
  if (due > now) {
    uint64_t wait = due - now;
    sleep_msec(wait > 4294967295ULL ? 4294967295U : (uint32_t)wait);
  }
}

}  // namespace kiv
