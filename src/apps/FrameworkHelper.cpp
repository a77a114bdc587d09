#include "src/apps/FrameworkHelper.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "mxf/mxf_utils.h"
#include "objects/HeaderMetadata.h"
#include "src/apps/OptionParsers.h"
#include "src/as10/AS10DMS.h"
#include "src/as11/AS11DMS.h"
#include "src/as11/UKDPPDMS.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"

using namespace std;
using namespace kiv;
using namespace klvobj;

// The keys come from the framework tables; those constants are constant-initialised, so the
// copies here are complete before any code runs.
#define KIV_ITEM_KEY(framework_class, item) g_##framework_class##_##item##_item_key
#define KIV_SET_KEY(framework_class) g_##framework_class##_set_key

// Each property table takes the rows of its own name.
#define KIV_PROPERTY_ROW(name, framework_class, item, max_chars) {name, KIV_ITEM_KEY(framework_class, item), max_chars},
#define KIV_PROPERTY_SKIP(name, framework_class, item, max_chars)
#define KIV_FRAMEWORK_PROPERTY(table, name, framework_class, item, max_chars) \
  KIV_SELECT_##table(name, framework_class, item, max_chars)

#define KIV_SELECT_AS10_CORE KIV_PROPERTY_ROW
#define KIV_SELECT_AS11_CORE KIV_PROPERTY_SKIP
#define KIV_SELECT_AS11_SEGMENTATION KIV_PROPERTY_SKIP
#define KIV_SELECT_UK_DPP KIV_PROPERTY_SKIP
const PropertyInfo kiv::AS10_CORE_PROPERTY_INFO[] = {
#include "src/apps/framework_properties.def"
    {nullptr, {}, 0}};
#undef KIV_SELECT_AS10_CORE
#undef KIV_SELECT_AS11_CORE

#define KIV_FRAMEWORK_PROPERTY(table, name, framework_class, item, max_chars) \
  KIV_SELECT_##table(name, framework_class, item, max_chars)
#define KIV_SELECT_AS10_CORE KIV_PROPERTY_SKIP
#define KIV_SELECT_AS11_CORE KIV_PROPERTY_ROW
const PropertyInfo kiv::AS11_CORE_PROPERTY_INFO[] = {
#include "src/apps/framework_properties.def"
    {nullptr, {}, 0}};
#undef KIV_SELECT_AS11_CORE
#undef KIV_SELECT_AS11_SEGMENTATION

#define KIV_FRAMEWORK_PROPERTY(table, name, framework_class, item, max_chars) \
  KIV_SELECT_##table(name, framework_class, item, max_chars)
#define KIV_SELECT_AS11_CORE KIV_PROPERTY_SKIP
#define KIV_SELECT_AS11_SEGMENTATION KIV_PROPERTY_ROW
const PropertyInfo kiv::AS11_SEGMENTATION_PROPERTY_INFO[] = {
#include "src/apps/framework_properties.def"
    {nullptr, {}, 0}};
#undef KIV_SELECT_AS11_SEGMENTATION
#undef KIV_SELECT_UK_DPP

#define KIV_FRAMEWORK_PROPERTY(table, name, framework_class, item, max_chars) \
  KIV_SELECT_##table(name, framework_class, item, max_chars)
#define KIV_SELECT_AS11_SEGMENTATION KIV_PROPERTY_SKIP
#define KIV_SELECT_UK_DPP KIV_PROPERTY_ROW
const PropertyInfo kiv::UK_DPP_PROPERTY_INFO[] = {
#include "src/apps/framework_properties.def"
    {nullptr, {}, 0}};
#undef KIV_SELECT_AS10_CORE
#undef KIV_SELECT_AS11_CORE
#undef KIV_SELECT_AS11_SEGMENTATION
#undef KIV_SELECT_UK_DPP

#define KIV_FRAMEWORK_ROW(table, framework_class) \
  {#framework_class, KIV_SET_KEY(framework_class), table##_PROPERTY_INFO},
#define KIV_FRAMEWORK_SKIP(table, framework_class)
#define KIV_FRAMEWORK(group, table, framework_class) KIV_GROUP_##group(table, framework_class)

#define KIV_GROUP_AS10 KIV_FRAMEWORK_ROW
#define KIV_GROUP_AS11 KIV_FRAMEWORK_SKIP
const FrameworkInfo kiv::AS10_FRAMEWORK_INFO[] = {
#include "src/apps/framework_properties.def"
    {nullptr, {}, nullptr}};
#undef KIV_GROUP_AS10
#undef KIV_GROUP_AS11

#define KIV_FRAMEWORK(group, table, framework_class) KIV_GROUP_##group(table, framework_class)
#define KIV_GROUP_AS10 KIV_FRAMEWORK_SKIP
#define KIV_GROUP_AS11 KIV_FRAMEWORK_ROW
const FrameworkInfo kiv::AS11_FRAMEWORK_INFO[] = {
#include "src/apps/framework_properties.def"
    {nullptr, {}, nullptr}};
#undef KIV_GROUP_AS10
#undef KIV_GROUP_AS11

namespace {

bool parse_uint_below(const string &value, unsigned limit, unsigned *result) {
  unsigned number;
  if (sscanf(value.c_str(), "%u", &number) != 1 || number >= limit) return false;
  *result = number;
  return true;
}

bool parse_int64(const string &value, int64_t *result) {
  long long number;
  if (sscanf(value.c_str(), "%lld", &number) != 1) return false;
  *result = number;
  return true;
}

bool parse_version_type(const string &value, uint16_t *result) {
  unsigned major, minor;
  int count = sscanf(value.c_str(), "%u.%u", &major, &minor);
  if (count == 2) {
    if (major > 255 || minor > 255) return false;
    *result = (uint16_t)((major << 8) | minor);
    return true;
  }
  unsigned whole;
  if (!parse_uint_below(value, 65536, &whole)) return false;
  *result = (uint16_t)whole;
  return true;
}

bool parse_boolean(const string &value, bool *result) {
  if (value == "1" || value == "true")
    *result = true;
  else if (value == "0" || value == "false")
    *result = false;
  else
    return false;
  return true;
}

bool parse_rational(const string &value, mxfRational *result) {
  int num, den;
  if (sscanf(value.c_str(), "%d/%d", &num, &den) != 2) return false;
  result->numerator = num;
  result->denominator = den;
  return true;
}

bool parse_timestamp_text(const string &value, mxfTimestamp *result) {
  int year;
  unsigned month, day, hour = 0, min = 0, sec = 0;
  if (sscanf(value.c_str(), "%d-%u-%uT%u:%u:%u ", &year, &month, &day, &hour, &min, &sec) != 6) {
    hour = min = sec = 0;
    if (sscanf(value.c_str(), "%d-%u-%u ", &year, &month, &day) != 3) return false;
  }
  // The stored fields are 16 and 8 bits wide; larger numbers would be stored as other dates.
  if (year < INT16_MIN || year > INT16_MAX || month > 255 || day > 255 || hour > 255 || min > 255 || sec > 255)
    return false;
  result->year = (int16_t)year;
  result->month = (uint8_t)month;
  result->day = (uint8_t)day;
  result->hour = (uint8_t)hour;
  result->min = (uint8_t)min;
  result->sec = (uint8_t)sec;
  result->qmsec = 0;
  return true;
}

bool component_fits(int value) { return value >= 0 && value <= INT16_MAX; }

bool parse_length(const string &value, mxfRational frame_rate, int64_t *result) {
  if (value.find(':') == string::npos) return parse_int64(value, result);
  int hour, min, sec, frame;
  if (sscanf(value.c_str(), "%d:%d:%d:%d", &hour, &min, &sec, &frame) != 4) return false;
  if (!component_fits(hour) || !component_fits(min) || !component_fits(sec) || !component_fits(frame)) return false;
  *result = ((int64_t)hour * 3600 + (int64_t)min * 60 + sec) * get_rounded_tc_base(frame_rate) + frame;
  return true;
}

bool parse_position_value(const string &value, Timecode start_timecode, mxfRational frame_rate, int64_t *result) {
  if (value.find(':') == string::npos) return parse_int64(value, result);
  int hour, min, sec, frame;
  char separator;
  if (sscanf(value.c_str(), "%d:%d:%d%c%d", &hour, &min, &sec, &separator, &frame) != 5) return false;
  Timecode timecode;
  if (!timecode_from_label(frame_rate, separator != ':', hour, min, sec, frame, &timecode)) return false;
  *result = timecode.GetOffset() - start_timecode.GetOffset();
  return true;
}

// The number of leading bytes that form whole UTF-8 characters, and their character count.
size_t valid_utf8_prefix(const string &value, size_t max_chars, size_t *num_chars, bool *invalid, bool *too_long) {
  size_t pos = 0;
  size_t count = 0;
  *invalid = false;
  *too_long = false;
  while (pos < value.size()) {
    if (max_chars > 0 && count == max_chars) {
      *too_long = true;
      break;
    }
    unsigned char c = (unsigned char)value[pos];
    size_t len;
    if (c < 0x80)
      len = 1;
    else if ((c & 0xe0) == 0xc0)
      len = 2;
    else if ((c & 0xf0) == 0xe0)
      len = 3;
    else if ((c & 0xf8) == 0xf0)
      len = 4;
    else
      len = 0;
    bool valid = len > 0 && pos + len <= value.size();
    for (size_t i = 1; valid && i < len; i++) valid = ((unsigned char)value[pos + i] & 0xc0) == 0x80;
    if (!valid) {
      *invalid = true;
      break;
    }
    pos += len;
    count++;
  }
  *num_chars = count;
  return pos;
}

}  // namespace

FrameworkHelper::FrameworkHelper(DMFramework *framework, const FrameworkInfo *framework_info, Timecode start_timecode,
                                 mxfRational frame_rate)
    : mFramework(framework), mStartTimecode(start_timecode), mFrameRate(frame_rate), mSetDef(nullptr) {
  DataModel *data_model = framework->getHeaderMetadata()->getDataModel();
  KIV_ASSERT(data_model->findSetDef(framework->getKey(), &mSetDef));

  while (framework_info->name && !mxf_equals_key(&framework_info->set_key, framework->getKey())) framework_info++;
  if (!framework_info->name) {
    delete mSetDef;
    mSetDef = nullptr;
  }
  KIV_ASSERT(framework_info->name);
  mFrameworkInfo = framework_info;
}

FrameworkHelper::~FrameworkHelper() { delete mSetDef; }

const PropertyInfo *FrameworkHelper::FindProperty(const PropertyInfo *property_info, const string &name) {
  while (property_info->name && name != property_info->name) property_info++;
  return property_info->name ? property_info : nullptr;
}

bool FrameworkHelper::SetProperty(const string &name, const string &value) {
  const PropertyInfo *property_info = FindProperty(mFrameworkInfo->property_info, name);
  if (!property_info) {
    log_warn("Unknown framework property %s::%s\n", mFrameworkInfo->name, name.c_str());
    return false;
  }

  ItemDef *item_def = nullptr;
  KIV_ASSERT(mSetDef->findItemDef(&property_info->item_key, &item_def));
  unique_ptr<ItemDef> item_def_owner(item_def);
  const mxfKey *item_key = &property_info->item_key;

  bool ok = true;
  switch (item_def->getCItemDef()->typeId) {
    case MXF_INT64_TYPE: {
      int64_t number;
      ok = parse_int64(value, &number);
      if (ok)
        mFramework->setInt64Item(item_key, number);
      else
        log_warn("Invalid int64 value '%s'\n", value.c_str());
      break;
    }
    case MXF_UINT8_TYPE: {
      unsigned number;
      ok = parse_uint_below(value, 256, &number);
      if (ok)
        mFramework->setUInt8Item(item_key, (uint8_t)number);
      else
        log_warn("Invalid uint8 value '%s'\n", value.c_str());
      break;
    }
    case MXF_UINT16_TYPE: {
      unsigned number;
      ok = parse_uint_below(value, 65536, &number);
      if (ok)
        mFramework->setUInt16Item(item_key, (uint16_t)number);
      else
        log_warn("Invalid uint16 value '%s'\n", value.c_str());
      break;
    }
    case MXF_UTF16STRING_TYPE:
      return SetStringProperty(property_info, value);
    case MXF_RATIONAL_TYPE: {
      mxfRational rational;
      ok = parse_rational(value, &rational);
      if (ok)
        mFramework->setRationalItem(item_key, rational);
      else
        log_warn("Invalid rational value '%s'\n", value.c_str());
      break;
    }
    case MXF_TIMESTAMP_TYPE: {
      mxfTimestamp timestamp;
      ok = parse_timestamp_text(value, &timestamp);
      if (ok)
        mFramework->setTimestampItem(item_key, timestamp);
      else
        log_warn("Invalid timestamp value '%s'\n", value.c_str());
      break;
    }
    case MXF_VERSIONTYPE_TYPE: {
      uint16_t version;
      ok = parse_version_type(value, &version);
      if (ok)
        mFramework->setVersionTypeItem(item_key, version);
      else
        log_warn("Invalid version type value '%s'\n", value.c_str());
      break;
    }
    case MXF_BOOLEAN_TYPE: {
      bool flag;
      ok = parse_boolean(value, &flag);
      if (ok)
        mFramework->setBooleanItem(item_key, flag);
      else
        log_warn("Invalid boolean value '%s'\n", value.c_str());
      break;
    }
    case MXF_LENGTH_TYPE: {
      int64_t length;
      ok = parse_length(value, mFrameRate, &length);
      if (ok)
        mFramework->setLengthItem(item_key, length);
      else
        log_warn("Invalid duration value '%s'\n", value.c_str());
      break;
    }
    case MXF_POSITION_TYPE: {
      int64_t position;
      ok = parse_position_value(value, mStartTimecode, mFrameRate, &position);
      if (ok)
        mFramework->setPositionItem(item_key, position);
      else
        log_warn("Invalid position value '%s'\n", value.c_str());
      break;
    }
    case MXF_UMID_TYPE: {
      mxfUMID umid;
      ok = parse_umid(value.c_str(), &umid);
      if (ok) mFramework->setUMIDItem(item_key, umid);
      break;
    }
    default:
      KIV_ASSERT(false);
  }

  if (!ok) {
    log_warn("Invalid framework property value %s::%s '%s'\n", mFrameworkInfo->name, property_info->name,
             value.c_str());
  }
  return ok;
}

bool FrameworkHelper::SetStringProperty(const PropertyInfo *property_info, const string &value) {
  size_t num_chars;
  bool invalid, too_long;
  size_t size = valid_utf8_prefix(value, property_info->max_unicode_chars, &num_chars, &invalid, &too_long);
  if (invalid) {
    log_warn("Truncating string property %s::%s to %zu chars because it contains invalid UTF-8 data\n",
             mFrameworkInfo->name, property_info->name, num_chars);
  } else if (too_long) {
    log_warn("Truncating string property %s::%s because it's length exceeds %zu unicode chars\n", mFrameworkInfo->name,
             property_info->name, property_info->max_unicode_chars);
  }
  if (size == 0) {
    log_warn("Ignoring empty string property %s::%s\n", mFrameworkInfo->name, property_info->name);
    return true;
  }
  mFramework->setStringItem(&property_info->item_key, value.substr(0, size));
  return true;
}

void FrameworkHelper::NormaliseStrings() {
  for (MXFMetadataItem *item : mFramework->getItems()) {
    ItemDef *item_def = nullptr;
    KIV_ASSERT(mSetDef->findItemDef(&item->key, &item_def));
    unique_ptr<ItemDef> item_def_owner(item_def);
    if (item_def->getCItemDef()->typeId == MXF_UTF16STRING_TYPE) {
      mxfKey key = item->key;
      mFramework->setStringItem(&key, mFramework->getStringItem(&key));
    }
  }
}
