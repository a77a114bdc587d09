#ifndef KIV_APPS_ZUR_XML_INFO_WRITER_H_
#define KIV_APPS_ZUR_XML_INFO_WRITER_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "src/apps/ZurInfoWriter.h"
#include "src/common/XMLWriter.h"

namespace kiv {

// The namespace of every element of the XML report.
extern const char KIV_REPORT_NAMESPACE[];

// The report as one XML document: every section, array, element and item is an element named as
// the report function named it, annotations are attributes of the next element, values are
// element content. Names are checked, values are cleaned of what XML cannot hold.
class ZurXMLInfoWriter : public ZurInfoWriter {
 public:
  // Null after logging when the file cannot be opened.
  static ZurXMLInfoWriter *Open(const std::string &filename);

 public:
  // Takes the stream over; the document end closes it unless it is stdout or stderr.
  explicit ZurXMLInfoWriter(FILE *file);
  // Takes the XML writer over.
  explicit ZurXMLInfoWriter(XMLWriter *writer);
  ~ZurXMLInfoWriter() override;

  // An empty prefix declares the namespace as the default one.
  void SetNamespace(const std::string &ns, const std::string &prefix);
  void SetVersion(const std::string &version);

  void Start(const std::string &name) override;
  void End() override;
  void StartSection(const std::string &name) override;
  void EndSection() override;
  void StartArrayItem(const std::string &name, size_t size) override;
  void EndArrayItem() override;
  void StartArrayElement(const std::string &name, size_t index) override;
  void EndArrayElement() override;
  void StartComplexItem(const std::string &name) override;
  void EndComplexItem() override;

  // The XML date-time form; "1000-01-01T00:00:00" for a time that is not one.
  void WriteTimestampItem(const std::string &name, mxfTimestamp value) override;

  void WriteItem(const std::string &name, const std::string &value) override;

  void WriteElementStart(const std::string &name);

 private:
  void WritePendingAttributes();

  XMLWriter *mWriter;
  std::string mNamespace;
  std::string mPrefix;
  std::string mVersion;
};

// Decodes one UTF-8 sequence at the start of text (at most size bytes); false for a byte that
// does not start a complete sequence.
bool get_utf8_code(const char *text, size_t size, uint32_t *code, size_t *length);
// The name unchanged; an assertion failure unless it is an ASCII letter followed by letters,
// digits and '_'.
std::string get_xml_name(const std::string &name);
// The value without invalid UTF-8 bytes and characters that XML 1.0 does not allow.
std::string get_xml_content(const std::string &value);

}  // namespace kiv

#endif
