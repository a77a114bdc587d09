/*
 * Turns report calls into elements of one XML document through an owned XMLWriter. Annotations
 * wait in a list until the next element starts and then become its attributes, so they have to be
 * gathered before that element. Names are asserted to be plain ASCII identifiers, while values are
 * silently cleaned, both by way of the same UTF-8 decoder. Namespace and version must be set
 * before Start, which declares the one and writes the other.
 */
#include "src/apps/ZurXMLInfoWriter.h"

#include <cinttypes>

#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"

using namespace kiv;
using namespace std;

const char kiv::KIV_REPORT_NAMESPACE[] = "http://www.kesta.tv/kiv/report";

// The lead byte gives the sequence length and the top bits of the code; each continuation byte
// adds six more. The bytes C3 A9 give 0x03, then (0x03 << 6) | 0x29 = 0xE9 with length 2. The
// outputs are set only on success.
bool kiv::get_utf8_code(const char *text, size_t size, uint32_t *code, size_t *length) {
  if (size == 0) return false;
  const uint8_t *bytes = (const uint8_t *)text;
  uint8_t lead = bytes[0];
  size_t count;
  uint32_t value;
  if (lead < 0x80) {
    count = 1;
    value = lead;
  } else if ((lead & 0xe0) == 0xc0) {
    count = 2;
    value = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    count = 3;
    value = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    count = 4;
    value = lead & 0x07;
  } else {
    // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a sequence.
    return false;
  }
  // Checked before the loop so that a sequence cut off at the end of the text is never read past
  // it.
  if (count > size) return false;
  for (size_t i = 1; i < count; i++) {
    if ((bytes[i] & 0xc0) != 0x80) return false;
    value = (value << 6) | (bytes[i] & 0x3f);
  }
  *code = value;
  *length = count;
  return true;
}

string kiv::get_xml_name(const string &name) {
  size_t i = 0;
  while (i < name.size()) {
    uint32_t code;
    size_t length;
    if (!get_utf8_code(&name[i], name.size() - i, &code, &length)) break;
    bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    if (!letter && (i == 0 || !((code >= '0' && code <= '9') || code == '_'))) break;
    i += length;
  }
  // The loop leaves early at the first character that is not allowed, so i falls short of the end.
  // "a-b" stops at 1 and fails, "item_1" runs through.
  KIV_ASSERT(i >= name.size());
  return name;
}

static bool is_xml_char(uint32_t code) {
  return code == 0x09 || code == 0x0a || code == 0x0d || (code >= 0x20 && code <= 0xd7ff) ||
         (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
}

string kiv::get_xml_content(const string &value) {
  string result;
  result.reserve(value.size());
  size_t i = 0;
  while (i < value.size()) {
    uint32_t code;
    size_t length;
    if (!get_utf8_code(&value[i], value.size() - i, &code, &length)) {
      // Only the one bad byte is dropped, so decoding picks up again at the very next byte: "a",
      // FF, "b" gives "ab".
      i++;
      continue;
    }
    // A well-formed sequence for a forbidden character, such as a control code or a surrogate, is
    // skipped whole.
    if (is_xml_char(code)) result.append(value, i, length);
    i += length;
  }
  return result;
}

ZurXMLInfoWriter *ZurXMLInfoWriter::Open(const string &filename) {
  XMLWriter *writer = XMLWriter::Open(filename);
  if (!writer) return nullptr;
  return new ZurXMLInfoWriter(writer);
}

ZurXMLInfoWriter::ZurXMLInfoWriter(FILE *file) : mWriter(new XMLWriter(file)) {}

ZurXMLInfoWriter::ZurXMLInfoWriter(XMLWriter *writer) : mWriter(writer) {}

ZurXMLInfoWriter::~ZurXMLInfoWriter() { delete mWriter; }

void ZurXMLInfoWriter::SetNamespace(const string &ns, const string &prefix) {
  mNamespace = ns;
  mPrefix = prefix;
}

void ZurXMLInfoWriter::SetVersion(const string &version) { mVersion = version; }

void ZurXMLInfoWriter::WritePendingAttributes() {
  // Attributes are unqualified: the default namespace does not apply to them.
  for (const auto &annotation : mAnnotations)
    mWriter->WriteAttribute("", get_xml_name(annotation.first), get_xml_content(annotation.second));
  // Cleared so that the attributes do not turn up again on the following element.
  mAnnotations.clear();
}

void ZurXMLInfoWriter::Start(const string &name) {
  if (KIV_REGRESSION_TEST)
    mWriter->SkipCR(true);
  else
    mWriter->EscapeCR(true);
  mWriter->EscapeAttrNewlineChars(true);

  // Wrapped as an annotation, the version waits in the list and becomes an attribute of the root
  // element below.
  StartAnnotations();
  WriteStringItem("version", mVersion);
  EndAnnotations();

  mWriter->WriteDocumentStart();
  mWriter->WriteElementStart(mNamespace, get_xml_name(name));
  if (!mNamespace.empty()) mWriter->DeclareNamespace(mNamespace, mPrefix);
  WritePendingAttributes();
}

void ZurXMLInfoWriter::End() {
  // Closes just the root element, so everything started after Start must have been ended by now.
  mWriter->WriteElementEnd();
  mWriter->WriteDocumentEnd();
}

void ZurXMLInfoWriter::WriteElementStart(const string &name) {
  mWriter->WriteElementStart(mNamespace, get_xml_name(name));
  WritePendingAttributes();
}

void ZurXMLInfoWriter::StartSection(const string &name) { WriteElementStart(name); }

void ZurXMLInfoWriter::EndSection() { mWriter->WriteElementEnd(); }

void ZurXMLInfoWriter::StartArrayItem(const string &name, size_t size) {
  // Added behind the caller's pending annotations; none of those may also be called size, since
  // XML forbids repeated attribute names.
  mAnnotations.emplace_back("size", to_string((uint64_t)size));
  WriteElementStart(name);
}

void ZurXMLInfoWriter::EndArrayItem() { mWriter->WriteElementEnd(); }

void ZurXMLInfoWriter::StartArrayElement(const string &name, size_t index) {
  mAnnotations.emplace_back("index", to_string((uint64_t)index));
  WriteElementStart(name);
}

void ZurXMLInfoWriter::EndArrayElement() { mWriter->WriteElementEnd(); }

void ZurXMLInfoWriter::StartComplexItem(const string &name) { WriteElementStart(name); }

void ZurXMLInfoWriter::EndComplexItem() { mWriter->WriteElementEnd(); }

void ZurXMLInfoWriter::WriteTimestampItem(const string &name, mxfTimestamp value) {
  if (value.year < 1 || value.month < 1 || value.month > 12 || value.day < 1 || value.day > 31 || value.hour > 23 ||
      value.min > 59 || value.sec > 59) {
    WriteValue(name, "1000-01-01T00:00:00");
    return;
  }
  char buffer[64];
  // qmsec counts steps of 4 milliseconds, so 25 is printed as .100.
  snprintf(buffer, sizeof(buffer), "%d-%02u-%02uT%02u:%02u:%02u.%03uZ", value.year, value.month, value.day, value.hour,
           value.min, value.sec, 4u * value.qmsec);
  WriteValue(name, buffer);
}

void ZurXMLInfoWriter::WriteItem(const string &name, const string &value) {
  WriteElementStart(name);
  mWriter->WriteElementContent(get_xml_content(value));
  mWriter->WriteElementEnd();
}
