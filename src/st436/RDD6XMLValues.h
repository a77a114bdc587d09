#ifndef KIV_RDD6_XML_VALUES_H_
#define KIV_RDD6_XML_VALUES_H_

#include <cstdint>
#include <string>

namespace kiv {

// The one namespace of every element of the RDD 6 XML form, written and read alike.
extern const char RDD6_NAMESPACE[];

// One row of an enumeration table; a row with a null name ends the table.
struct XMLEnumInfo {
  const char *name;
  int value;
};

// Value codings of the RDD 6 XML form. Each unparse function gives the element text of a value;
// each parse function takes the element name (for the message only) and the element text and
// gives the value. Failures throw KIVException; none of these logs anything.

std::string unparse_xml_int(int value);
// A leading decimal integer, optionally signed, after optional white space.
int parse_xml_int(const std::string &name, const std::string &text);
int8_t parse_xml_int8(const std::string &name, const std::string &text);
uint8_t parse_xml_uint8(const std::string &name, const std::string &text);
int16_t parse_xml_int16(const std::string &name, const std::string &text);
uint16_t parse_xml_uint16(const std::string &name, const std::string &text);

// "0x" and hexadecimal digits of either case; the value must fit the width.
std::string unparse_xml_hex_uint8(uint8_t value);
std::string unparse_xml_hex_uint16(uint16_t value);
uint8_t parse_xml_hex_uint8(const std::string &name, const std::string &text);
uint16_t parse_xml_hex_uint16(const std::string &name, const std::string &text);

// "true" or "false"; "1" and "0" are read as well.
std::string unparse_xml_bool(bool value);
bool parse_xml_bool(const std::string &name, const std::string &text);

// The name of the first row with the value / the value of the first row with the name.
std::string unparse_xml_enum(const std::string &name, const XMLEnumInfo *table, int value);
int parse_xml_enum(const std::string &name, const XMLEnumInfo *table, const std::string &text);

// Two lowercase hexadecimal digits per byte. Parsing fills at most capacity bytes, ignores any
// text after them and gives the byte count.
std::string unparse_xml_bytes(const uint8_t *data, uint32_t size);
uint32_t parse_xml_bytes(const std::string &name, const std::string &text, uint8_t *buffer, uint32_t capacity);

// The 64-bit time code of Dolby E: "hh:mm:ss:ff", with ';' before the frames for drop frame.
std::string unparse_xml_smpte_timecode(uint64_t timecode);
uint64_t parse_xml_smpte_timecode(const std::string &name, const std::string &text);

// The two halves of the Dolby Digital time code, each counting only when its flag is set:
// "hh:mm:ss:ff+n/64" (both), "hh:mm:ss" (the first), "ss:ff+n/64" (the second). Parsing a
// one-half form leaves the other half's value as it was.
std::string unparse_xml_timecode(uint8_t timecode_1_e, uint8_t timecode_2_e, uint16_t timecode_1, uint16_t timecode_2);
void parse_xml_timecode(const std::string &name, const std::string &text, uint8_t *timecode_1_e, uint8_t *timecode_2_e,
                        uint16_t *timecode_1, uint16_t *timecode_2);

}  // namespace kiv

#endif
