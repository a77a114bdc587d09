#ifndef KIV_RDD6_XML_ITEMS_H_
#define KIV_RDD6_XML_ITEMS_H_

#include <cstdint>
#include <string>

#include "src/common/XMLWriter.h"
#include "src/st436/RDD6XMLValues.h"

namespace kiv {

// How an element's text codes its value.
enum RDD6XMLCoding {
  RDD6_XML_INT,
  RDD6_XML_INT8,
  RDD6_XML_UINT8,
  RDD6_XML_INT16,
  RDD6_XML_UINT16,
  RDD6_XML_HEX_UINT8,
  RDD6_XML_HEX_UINT16,
  RDD6_XML_BOOL,
  RDD6_XML_ENUM,
  RDD6_XML_SMPTE_TIMECODE,
};

// When the reader takes an element of a group.
enum RDD6XMLRead {
  RDD6_XML_READ_BY_WRITTEN,  // required when always written, else optional
  RDD6_XML_READ_OPTIONAL,
  RDD6_XML_READ_IF_WRITTEN,  // read, and required, only when it would be written
  RDD6_XML_READ_CHOSEN,      // read, and required, when the choice element is present
  RDD6_XML_READ_FALLBACK,    // read, and required, when the choice element is absent
};

// One element of an element group of object type T: its name, coding, the value as the element
// holds it (get and set convert from and to the fields), when it is written and when it is read.
// One table per group drives both the writing and the reading of the group; a row with a null
// name ends it.
template <class T>
struct RDD6XMLItem {
  const char *name;
  RDD6XMLCoding coding;
  const XMLEnumInfo *enum_table;                 // RDD6_XML_ENUM
  const XMLEnumInfo *(*select_enum)(const T &);  // RDD6_XML_ENUM, when the table depends on the object
  int64_t (*get)(const T &);
  void (*set)(T *, int64_t);
  bool (*written)(const T &);  // null: always written
  RDD6XMLRead read = RDD6_XML_READ_BY_WRITTEN;
  const char *choice = nullptr;  // RDD6_XML_READ_CHOSEN and RDD6_XML_READ_FALLBACK
};

// A row's get and set for a field held as it is written.
#define KIV_RDD6_XML_FIELD(T, field) \
  [](const T &o) -> int64_t { return (int64_t)o.field; }, [](T *o, int64_t v) { o->field = (decltype(o->field))v; }

std::string unparse_xml_value(RDD6XMLCoding coding, const XMLEnumInfo *enum_table, const std::string &name,
                              int64_t value);
int64_t parse_xml_value(RDD6XMLCoding coding, const XMLEnumInfo *enum_table, const std::string &name,
                        const std::string &text);

template <class T>
const XMLEnumInfo *get_xml_item_enum(const RDD6XMLItem<T> &item, const T &object) {
  return item.select_enum ? item.select_enum(object) : item.enum_table;
}

// Writes the group's elements in table order, each in the RDD 6 namespace.
template <class T>
void unparse_xml_items(XMLWriter *writer, const T &object, const RDD6XMLItem<T> *items) {
  for (const RDD6XMLItem<T> *item = items; item->name; item++) {
    if (item->written && !item->written(object)) continue;
    writer->WriteElement(
        RDD6_NAMESPACE, item->name,
        unparse_xml_value(item->coding, get_xml_item_enum(*item, object), item->name, item->get(object)));
  }
}

// The group's row named name, or null.
template <class T>
const RDD6XMLItem<T> *find_xml_item(const RDD6XMLItem<T> *items, const std::string &name) {
  for (const RDD6XMLItem<T> *item = items; item->name; item++) {
    if (name == item->name) return item;
  }
  return nullptr;
}

// Sets the row's field from element text; throws as the coding's parse function does.
template <class T>
void parse_xml_item(const RDD6XMLItem<T> &item, T *object, const std::string &text) {
  item.set(object, parse_xml_value(item.coding, get_xml_item_enum(item, *object), item.name, text));
}

}  // namespace kiv

#endif
