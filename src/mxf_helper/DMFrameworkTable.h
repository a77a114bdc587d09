#ifndef KIV_MXF_HELPER_DM_FRAMEWORK_TABLE_H_
#define KIV_MXF_HELPER_DM_FRAMEWORK_TABLE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/EnumInfo.h"

// The machinery behind the descriptive metadata framework tables (one .def per framework, whose
// rows give item name, key, type, required flag, accessor, report name and report form): the row
// forms that the tables expand into, the registration with a data model, the report values in
// report order, and the framework's place on a static track of the material package.

namespace kiv {

// How a report shows an item's value.
enum DMReportForm {
  DM_REPORT_STRING = 0,
  DM_REPORT_INTEGER,  // unsigned decimal
  DM_REPORT_BOOL,
  DM_REPORT_ENUM,     // the label of the row's enumeration table, the empty text for other values
  DM_REPORT_VERSION,  // major.minor from the high and the low byte
  DM_REPORT_RATIONAL,
  DM_REPORT_TIMECODE,   // the material package start timecode advanced by the value
  DM_REPORT_DURATION,   // a duration at the file's edit rate
  DM_REPORT_DATE_ONLY,  // the date of a timestamp
  DM_REPORT_UMID,
};

// When a report shows an item.
enum DMReportWhen {
  DM_REPORT_ALWAYS = 0,
  DM_REPORT_WHEN_PRESENT,
  // also when absent in a file of a shim version above 1.0, which requires the item
  DM_REPORT_WHEN_PRESENT_OR_LATER_SHIM,
};

struct DMSetInfo {
  const char *name;
  mxfKey key;
  const mxfKey *parent_key;
};

struct DMItemInfo {
  const char *name;  // null ends a table
  mxfKey key;
  uint32_t type_id;
  bool required;
  const char *report_name;
  DMReportForm report_form;
  DMReportWhen report_when;
  const EnumInfo *enum_info;  // DM_REPORT_ENUM only
  int report_order;           // the item's place in the report, counted from 0
};

// One item of a framework as a report shows it; the field of the item's type holds the value
// (strings, integers of every width and enumerations, bools, rationals, timestamps, UMIDs).
struct DMReportValue {
  const DMItemInfo *info;
  std::string string_value;
  int64_t int_value;
  bool bool_value;
  mxfRational rational_value;
  mxfTimestamp timestamp_value;
  mxfUMID umid_value;
};

// The base of a framework class T made from a table: T has the static set_key, and its objects
// belong to the header metadata.
template <class T>
class TableDMFramework : public klvobj::DMFramework {
 public:
  // Replaces the factory registered for the set key.
  static void RegisterObjectFactory(klvobj::HeaderMetadata *header_metadata) {
    header_metadata->registerObjectFactory(&T::set_key, new klvobj::MetadataSetFactory<T>());
  }

  // A new set, added to the header metadata.
  explicit TableDMFramework(klvobj::HeaderMetadata *header_metadata)
      : DMFramework(header_metadata, header_metadata->createCSet(&T::set_key)) {
    header_metadata->add(this);
  }
  // The wrapper of a set that was read.
  TableDMFramework(klvobj::HeaderMetadata *header_metadata, ::MXFMetadataSet *c_metadata_set)
      : DMFramework(header_metadata, c_metadata_set) {}
};

// Registers the sets of a table (ended by a null name) in table order; throws MXFException.
void register_dm_sets(klvobj::DataModel *data_model, const DMSetInfo *sets);
// Registers the items of a table in table order as items of the set, each with a dynamic tag.
void register_dm_items(klvobj::DataModel *data_model, const mxfKey *set_key, const DMItemInfo *items);

// The items that the report shows, in report order. An item shown always, or shown for a later
// shim, whose value is absent makes this throw MXFException, as its getter does.
std::vector<DMReportValue> get_dm_report_values(const klvobj::MetadataSet *framework, const DMItemInfo *items,
                                                bool later_shim);

// Appends the label to the Preface's DMSchemes unless a label differing at most in the registry
// version byte is there already; an absent DMSchemes counts as empty (with a warning).
void add_dm_scheme_label(klvobj::HeaderMetadata *header_metadata, const mxfUL &scheme_label);

// Puts the framework on a new static descriptive metadata track of the material package (track
// number 0; a sequence holding one DM segment, neither with a duration) and moves the framework's
// set to the end of the header metadata's sets. Throws KIVException.
klvobj::StaticTrack *insert_static_dm_track(klvobj::HeaderMetadata *header_metadata, const std::string &track_name,
                                            uint32_t track_id, klvobj::DMFramework *framework);

// True when the track has a sequence with the descriptive metadata data definition.
bool has_dm_sequence(klvobj::GenericTrack *track);
// The framework the segment refers to; null, without a message, when there is none or the
// reference does not resolve.
klvobj::DMFramework *get_dm_segment_framework(klvobj::DMSegment *segment);
// The framework of a static DM track: the one DM segment that is its sequence or that its
// sequence holds, and the framework it refers to; null otherwise (without a warning).
klvobj::DMFramework *find_static_dm_framework(klvobj::GenericTrack *track);

}  // namespace kiv

// Row forms for the framework tables: a key column is a parenthesised byte list, a type column
// a data model type name, a requirement column REQUIRED or OPTIONAL.
#define KIV_DM_KEY(...) \
  { __VA_ARGS__ }

#define KIV_DM_TYPE_ID_UTF16String MXF_UTF16STRING_TYPE
#define KIV_DM_TYPE_ID_UInt8 MXF_UINT8_TYPE
#define KIV_DM_TYPE_ID_UInt16 MXF_UINT16_TYPE
#define KIV_DM_TYPE_ID_Boolean MXF_BOOLEAN_TYPE
#define KIV_DM_TYPE_ID_VersionType MXF_VERSIONTYPE_TYPE
#define KIV_DM_TYPE_ID_Rational MXF_RATIONAL_TYPE
#define KIV_DM_TYPE_ID_Position MXF_POSITION_TYPE
#define KIV_DM_TYPE_ID_Length MXF_LENGTH_TYPE
#define KIV_DM_TYPE_ID_Timestamp MXF_TIMESTAMP_TYPE
#define KIV_DM_TYPE_ID_UMID MXF_UMID_TYPE

#define KIV_DM_VALUE_UTF16String std::string
#define KIV_DM_VALUE_UInt8 uint8_t
#define KIV_DM_VALUE_UInt16 uint16_t
#define KIV_DM_VALUE_Boolean bool
#define KIV_DM_VALUE_VersionType uint16_t
#define KIV_DM_VALUE_Rational mxfRational
#define KIV_DM_VALUE_Position int64_t
#define KIV_DM_VALUE_Length int64_t
#define KIV_DM_VALUE_Timestamp mxfTimestamp
#define KIV_DM_VALUE_UMID mxfUMID

#define KIV_DM_ITEM_NAME_UTF16String String
#define KIV_DM_ITEM_NAME_UInt8 UInt8
#define KIV_DM_ITEM_NAME_UInt16 UInt16
#define KIV_DM_ITEM_NAME_Boolean Boolean
#define KIV_DM_ITEM_NAME_VersionType VersionType
#define KIV_DM_ITEM_NAME_Rational Rational
#define KIV_DM_ITEM_NAME_Position Int64
#define KIV_DM_ITEM_NAME_Length Int64
#define KIV_DM_ITEM_NAME_Timestamp Timestamp
#define KIV_DM_ITEM_NAME_UMID UMID

// A table's rows as DMSetInfo and DMItemInfo initialisers: an includer defines KIV_DM_SET or
// KIV_DM_ITEM as these. A parent column names a set whose key constant is g_<name>_set_key.
#define KIV_DM_SET_INFO(name, key, parent_key) {#name, KIV_DM_KEY key, &g_##parent_key##_set_key},
#define KIV_DM_ITEM_INFO(accessor, item, key, type, requirement, report_name, form, when, enum_info, order) \
  {#item,       KIV_DM_KEY key,   KIV_DM_TYPE_ID_##type, KIV_DM_REQUIRED_##requirement,                     \
   report_name, DM_REPORT_##form, DM_REPORT_##when,      enum_info,                                         \
   order},

#define KIV_DM_REQUIRED_REQUIRED true
#define KIV_DM_REQUIRED_OPTIONAL false

#define KIV_DM_CONCAT3(a, b, c) a##b##c
#define KIV_DM_EXPAND_CONCAT3(a, b, c) KIV_DM_CONCAT3(a, b, c)

// The accessors of one item inside a framework class: a presence test for an optional item, the
// getter (throws MXFException for an absent item) and the setter (creates or replaces it).
#define KIV_DM_DECLARE_HAVE_REQUIRED(accessor)
#define KIV_DM_DECLARE_HAVE_OPTIONAL(accessor) bool Have##accessor() const;
#define KIV_DM_DECLARE_ACCESSORS(accessor, type, requirement)                            \
  KIV_DM_DECLARE_HAVE_##requirement(accessor) KIV_DM_VALUE_##type Get##accessor() const; \
  void Set##accessor(const KIV_DM_VALUE_##type &value);

#define KIV_DM_DEFINE_HAVE_REQUIRED(cls, accessor, item_key)
#define KIV_DM_DEFINE_HAVE_OPTIONAL(cls, accessor, item_key) \
  bool cls::Have##accessor() const { return haveItem(&item_key); }
#define KIV_DM_DEFINE_ACCESSORS(cls, accessor, type, requirement, item_key)                                  \
  KIV_DM_DEFINE_HAVE_##requirement(cls, accessor, item_key) KIV_DM_VALUE_##type cls::Get##accessor() const { \
    return KIV_DM_EXPAND_CONCAT3(get, KIV_DM_ITEM_NAME_##type, Item)(&item_key);                             \
  }                                                                                                          \
  void cls::Set##accessor(const KIV_DM_VALUE_##type &value) {                                                \
    KIV_DM_EXPAND_CONCAT3(set, KIV_DM_ITEM_NAME_##type, Item)(&item_key, value);                             \
  }

#endif
