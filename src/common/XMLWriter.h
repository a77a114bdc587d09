#ifndef KIV_XML_WRITER_H_
#define KIV_XML_WRITER_H_

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kiv {

// Streaming XML writer: two-blank indentation, one element per line, text content inline. Every
// operation checks that it may follow what was written last.
class XMLWriter {
 public:
  // Opens the file for writing from scratch; null (logged) when it cannot be opened.
  static XMLWriter *Open(const std::string &filename);

 public:
  // Writes to an open file, which the writer closes unless it is standard output or error, or
  // own_file is false: the caller then closes it (and checks the close) after the document end.
  explicit XMLWriter(FILE *xml_file, bool own_file = true);
  virtual ~XMLWriter();

  void EscapeCR(bool enable);
  void EscapeAttrNewlineChars(bool enable);
  void SkipCR(bool enable);

  void WriteDocumentStart();
  void WriteDocumentEnd();

  void WriteElementStart(const std::string &ns, const std::string &name);
  void DeclareNamespace(const std::string &ns, const std::string &prefix);
  void WriteAttribute(const std::string &ns, const std::string &name, const std::string &value);
  void WriteAttributeStart(const std::string &ns, const std::string &name);
  void WriteAttributeContent(const std::string &value);
  void WriteAttributeEnd();
  void WriteElementContent(const std::string &content);
  void WriteElementEnd();
  void WriteElement(const std::string &ns, const std::string &name, const std::string &content);

  void WriteComment(const std::string &comment);
  void WriteProcInstruction(const std::string &target, const std::string &instruction);
  void WriteText(const std::string &text);
  void WriteProlog();

  std::string GetPrefix(const std::string &ns) const;
  std::string GetNonDefaultNSPrefix(const std::string &ns) const;

  void Flush();

  // Raw output; false (logged) on a short write.
  bool Write(const char *data, size_t size);
  bool Write(const std::string &data);

 private:
  enum WriteType {
    NONE,
    START,
    END,
    ELEMENT_START,
    DELAYED_ELEMENT_START,
    ATTRIBUTE_START,
    ATTRIBUTE_CONTENT,
    ATTRIBUTE_END,
    ELEMENT_CONTENT,
    ELEMENT_END,
    COMMENT,
    PROC_INSTRUCTION,
  };

  class Element {
   public:
    Element(Element *parent, const std::string &ns, const std::string &name);

    // The default marker for the default namespace in scope, the bound prefix, or empty.
    std::string GetPrefix(const std::string &ns) const;
    std::string GetNonDefaultNSPrefix(const std::string &ns) const;

    void SetDefaultNamespace(const std::string &ns);
    // False when ns is already bound to prefix in scope.
    bool AddNamespaceBinding(const std::string &ns, const std::string &prefix);

    Element *mParent;
    std::string mNS;
    std::string mPrefix;
    std::string mName;
    std::string mDefaultNS;
    std::map<std::string, std::string> mNSPrefixes;
  };

 private:
  void WriteIndent();
  void WriteName(const std::string &prefix, const std::string &name);
  void WriteAttributeName(const std::string &ns, const std::string &name);
  void CloseStartTag(bool newline);
  void WriteMarkup(const char *open, const std::string &text, const char *close);
  void WriteElementData(const std::string &data);
  void WriteAttributeData(const std::string &data);
  void WriteEscaped(const std::string &data, bool attribute);

 private:
  FILE *mXMLFile;
  bool mOwnFile;
  WriteType mPrevWriteType;
  std::vector<Element *> mElementStack;
  int mLevel;
  bool mEscapeCR;
  bool mEscapeAttrNewlineChars;
  bool mSkipCR;
};

}  // namespace kiv

#endif
