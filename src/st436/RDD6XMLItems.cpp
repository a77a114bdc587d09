/*
 * Converts a single field between its int64_t value and XML text, with the coding choosing the
 * conversion. The two functions mirror each other, so a new coding needs a case in both, and the
 * field tables can treat fields of different types alike.
 */
#include "src/st436/RDD6XMLItems.h"

#include "src/common/KIVException.h"

namespace kiv {

// The value is narrowed to the coding's type before it is formatted; for example, 0x1ff under
// RDD6_XML_HEX_UINT8 is written as 0xff would be.
std::string unparse_xml_value(RDD6XMLCoding coding, const XMLEnumInfo *enum_table, const std::string &name,
                              int64_t value) {
  switch (coding) {
    case RDD6_XML_INT:
    case RDD6_XML_INT8:
    case RDD6_XML_UINT8:
    case RDD6_XML_INT16:
    case RDD6_XML_UINT16:
      return unparse_xml_int((int)value);
    case RDD6_XML_HEX_UINT8:
      return unparse_xml_hex_uint8((uint8_t)value);
    case RDD6_XML_HEX_UINT16:
      return unparse_xml_hex_uint16((uint16_t)value);
    case RDD6_XML_BOOL:
      return unparse_xml_bool(value != 0);
    case RDD6_XML_ENUM:
      KIV_ASSERT(enum_table);
      return unparse_xml_enum(name, enum_table, (int)value);
    case RDD6_XML_SMPTE_TIMECODE:
      return unparse_xml_smpte_timecode((uint64_t)value);
  }
  // Reached only when the coding matches none of the cases, since each case returns.
  KIV_ASSERT(false);
}

int64_t parse_xml_value(RDD6XMLCoding coding, const XMLEnumInfo *enum_table, const std::string &name,
                        const std::string &text) {
  switch (coding) {
    case RDD6_XML_INT:
      return parse_xml_int(name, text);
    case RDD6_XML_INT8:
      return parse_xml_int8(name, text);
    case RDD6_XML_UINT8:
      return parse_xml_uint8(name, text);
    case RDD6_XML_INT16:
      return parse_xml_int16(name, text);
    case RDD6_XML_UINT16:
      return parse_xml_uint16(name, text);
    case RDD6_XML_HEX_UINT8:
      return parse_xml_hex_uint8(name, text);
    case RDD6_XML_HEX_UINT16:
      return parse_xml_hex_uint16(name, text);
    case RDD6_XML_BOOL:
      return parse_xml_bool(name, text) ? 1 : 0;
    case RDD6_XML_ENUM:
      KIV_ASSERT(enum_table);
      return parse_xml_enum(name, enum_table, text);
    case RDD6_XML_SMPTE_TIMECODE:
      // The timecode is carried bit for bit in the signed type, and unparse_xml_value casts it
      // back, so a set top bit survives.
      return (int64_t)parse_xml_smpte_timecode(name, text);
  }
  KIV_ASSERT(false);
}

}  // namespace kiv
