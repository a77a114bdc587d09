/*
 * Writes an XML document straight to a stdio stream while the caller makes its calls in document
 * order. mPrevWriteType records what was written last; the element and attribute calls check it
 * and use it to decide which open attribute or start tag must be closed first. The stack of open
 * elements carries the namespace scope: a new element copies its parent's bindings, so its own
 * declarations end with it. An element whose namespace has no binding yet is held back until
 * DeclareNamespace supplies one. WriteText, WriteProlog and Write bypass this state.
 */
#include "src/common/XMLWriter.h"

#include <cerrno>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"

namespace kiv {

namespace {

// Stands for the default namespace; no real prefix can be a blank.
const char INTERNAL_DEFAULT_NAMESPACE_PREFIX[] = " ";

const char XML_DECLARATION[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

bool is_standard_stream(FILE *file) { return file == stdout || file == stderr; }

}  // namespace

// The parent's bindings are copied, not shared, so a declaration made on this element reaches
// neither the parent nor a later sibling. If ns is unbound, mPrefix stays empty, which
// WriteElementStart takes as the sign to delay the tag.
XMLWriter::Element::Element(Element *parent, const std::string &ns, const std::string &name)
    : mParent(parent), mNS(ns), mName(name) {
  if (parent) {
    mDefaultNS = parent->mDefaultNS;
    mNSPrefixes = parent->mNSPrefixes;
  }
  mPrefix = GetPrefix(ns);
}

std::string XMLWriter::Element::GetPrefix(const std::string &ns) const {
  // The default namespace is tried first, so an element is written without a prefix even if ns is
  // bound to one as well. On a root element an empty ns equals the still empty default and needs
  // no declaration.
  if (ns == mDefaultNS) return INTERNAL_DEFAULT_NAMESPACE_PREFIX;
  return GetNonDefaultNSPrefix(ns);
}

std::string XMLWriter::Element::GetNonDefaultNSPrefix(const std::string &ns) const {
  auto iter = mNSPrefixes.find(ns);
  return iter == mNSPrefixes.end() ? std::string() : iter->second;
}

void XMLWriter::Element::SetDefaultNamespace(const std::string &ns) { mDefaultNS = ns; }

// Keeps one prefix per namespace and one namespace per prefix. With namespace A bound to p,
// binding B to p drops the entry for A; a later element in A finds no prefix and has to be
// declared again. Binding A to q instead replaces p.
bool XMLWriter::Element::AddNamespaceBinding(const std::string &ns, const std::string &prefix) {
  auto iter = mNSPrefixes.find(ns);
  if (iter != mNSPrefixes.end() && iter->second == prefix) return false;
  // A prefix names one namespace in scope: a rebound prefix no longer stands for its old one.
  for (auto other = mNSPrefixes.begin(); other != mNSPrefixes.end();) {
    if (other->second == prefix)
      other = mNSPrefixes.erase(other);
    else
      ++other;
  }
  mNSPrefixes[ns] = prefix;
  return true;
}

// The caller must delete the returned writer, and the writer closes the file. Binary mode keeps
// each line end a single line feed on every platform.
XMLWriter *XMLWriter::Open(const std::string &filename) {
  FILE *xml_file = fopen(filename.c_str(), "wb");
  if (!xml_file) {
    log_error("Failed to open XML file '%s' for writing: %s\n", filename.c_str(), kiv_strerror(errno).c_str());
    return nullptr;
  }
  return new XMLWriter(xml_file);
}

XMLWriter::XMLWriter(FILE *xml_file, bool own_file)
    : mXMLFile(xml_file),
      mOwnFile(own_file && !is_standard_stream(xml_file)),
      mPrevWriteType(NONE),
      mLevel(0),
      mEscapeCR(false),
      mEscapeAttrNewlineChars(false),
      mSkipCR(false) {}

// Without an earlier WriteDocumentEnd, the open elements are only freed: their end tags are not
// written. After it, mXMLFile is null and the file is not closed a second time.
XMLWriter::~XMLWriter() {
  for (Element *element : mElementStack) delete element;
  if (mXMLFile && mOwnFile) fclose(mXMLFile);
}

void XMLWriter::EscapeCR(bool enable) { mEscapeCR = enable; }

void XMLWriter::EscapeAttrNewlineChars(bool enable) { mEscapeAttrNewlineChars = enable; }

void XMLWriter::SkipCR(bool enable) { mSkipCR = enable; }

void XMLWriter::WriteDocumentStart() {
  KIV_CHECK(mPrevWriteType == NONE);
  Write(XML_DECLARATION, sizeof(XML_DECLARATION) - 1);
  mPrevWriteType = START;
}

// Ends the open elements from the innermost outwards. An element still waiting for its namespace
// fails the check in WriteElementEnd, so it must be declared first; a second call fails on the
// null stream.
void XMLWriter::WriteDocumentEnd() {
  KIV_CHECK(mXMLFile);
  while (!mElementStack.empty()) WriteElementEnd();

  // The standard streams belong to the process, a stream not owned to the caller: hand them back
  // flushed, never closed.
  if (!mOwnFile)
    fflush(mXMLFile);
  else
    fclose(mXMLFile);
  mXMLFile = nullptr;
  mPrevWriteType = END;
}

// A delayed element is not among the accepted states: its namespace must be declared before a
// child can start.
void XMLWriter::WriteElementStart(const std::string &ns, const std::string &name) {
  KIV_CHECK(mPrevWriteType == START || mPrevWriteType == ELEMENT_START || mPrevWriteType == ATTRIBUTE_START ||
            mPrevWriteType == ATTRIBUTE_CONTENT || mPrevWriteType == ATTRIBUTE_END ||
            mPrevWriteType == ELEMENT_CONTENT || mPrevWriteType == ELEMENT_END || mPrevWriteType == COMMENT ||
            mPrevWriteType == PROC_INSTRUCTION);

  // Text content and child elements do not mix. After a comment or processing instruction the
  // enclosing start tag is already closed and the new element is its child.
  if (mPrevWriteType == ELEMENT_CONTENT) WriteElementEnd();
  CloseStartTag(true);

  // Created before the push, while the top of the stack is still the parent whose scope it copies.
  Element *element = new Element(mElementStack.empty() ? nullptr : mElementStack.back(), ns, name);
  mElementStack.push_back(element);

  // The element is on the stack but not yet counted in mLevel; DeclareNamespace raises the level
  // when it writes the tag.
  if (element->mPrefix.empty()) {
    // Nothing can be written until the caller declares the element's namespace.
    mPrevWriteType = DELAYED_ELEMENT_START;
    return;
  }
  WriteIndent();
  Write("<", 1);
  WriteName(element->mPrefix, element->mName);
  // Raised only after the indent is written: the root tag gets no blanks, its child two.
  mLevel++;
  mPrevWriteType = ELEMENT_START;
}

// Completes a delayed start tag or adds a declaration to one just written. For a delayed element
// "item", the prefix "x" gives the tag name x:item followed by xmlns:x. Several declarations may
// follow each other, but none may come after an attribute, because the state has then left
// ELEMENT_START.
void XMLWriter::DeclareNamespace(const std::string &ns, const std::string &prefix) {
  KIV_CHECK(mPrevWriteType == DELAYED_ELEMENT_START || mPrevWriteType == ELEMENT_START);
  KIV_CHECK(!ns.empty());
  KIV_CHECK(!mElementStack.empty());

  Element *element = mElementStack.back();
  bool delayed = (mPrevWriteType == DELAYED_ELEMENT_START);
  // A delayed start tag waits for its own namespace; a written one must keep the meaning of its
  // prefix, so the declaration may not rebind that prefix to another namespace.
  std::string decl_prefix = prefix.empty() ? std::string(INTERNAL_DEFAULT_NAMESPACE_PREFIX) : prefix;
  if (delayed) {
    KIV_CHECK(ns == element->mNS);
  } else {
    KIV_CHECK(decl_prefix != element->mPrefix || ns == element->mNS);
  }

  // A prefix binding already in scope is not written again, whereas a default namespace is written
  // on each call.
  bool write_declaration = true;
  if (prefix.empty())
    element->SetDefaultNamespace(ns);
  else
    write_declaration = element->AddNamespaceBinding(ns, prefix);
  if (delayed) {
    element->mPrefix = decl_prefix;
    WriteIndent();
    Write("<", 1);
    WriteName(element->mPrefix, element->mName);
    mLevel++;
    mPrevWriteType = ELEMENT_START;
  }

  if (write_declaration) {
    Write(" xmlns");
    if (!prefix.empty()) {
      Write(":", 1);
      Write(prefix);
    }
    Write("=\"", 2);
    WriteAttributeData(ns);
    Write("\"", 1);
  }
}

// Closes an attribute left open by WriteAttributeStart, so an explicit WriteAttributeEnd is
// optional before the next attribute.
void XMLWriter::WriteAttribute(const std::string &ns, const std::string &name, const std::string &value) {
  KIV_CHECK(mPrevWriteType == ELEMENT_START || mPrevWriteType == ATTRIBUTE_START ||
            mPrevWriteType == ATTRIBUTE_CONTENT || mPrevWriteType == ATTRIBUTE_END);
  if (mPrevWriteType == ATTRIBUTE_START || mPrevWriteType == ATTRIBUTE_CONTENT) WriteAttributeEnd();

  WriteAttributeName(ns, name);
  WriteAttributeData(value);
  Write("\"", 1);
  mPrevWriteType = ATTRIBUTE_END;
}

void XMLWriter::WriteAttributeStart(const std::string &ns, const std::string &name) {
  KIV_CHECK(mPrevWriteType == ELEMENT_START || mPrevWriteType == ATTRIBUTE_START ||
            mPrevWriteType == ATTRIBUTE_CONTENT || mPrevWriteType == ATTRIBUTE_END);
  if (mPrevWriteType == ATTRIBUTE_START || mPrevWriteType == ATTRIBUTE_CONTENT) WriteAttributeEnd();

  WriteAttributeName(ns, name);
  mPrevWriteType = ATTRIBUTE_START;
}

// May be called repeatedly to build one value in pieces, as the closing quote is left to a later
// call.
void XMLWriter::WriteAttributeContent(const std::string &value) {
  KIV_CHECK(mPrevWriteType == ATTRIBUTE_START || mPrevWriteType == ATTRIBUTE_CONTENT);
  WriteAttributeData(value);
  mPrevWriteType = ATTRIBUTE_CONTENT;
}

void XMLWriter::WriteAttributeEnd() {
  KIV_CHECK(mPrevWriteType == ATTRIBUTE_START || mPrevWriteType == ATTRIBUTE_CONTENT);
  Write("\"", 1);
  mPrevWriteType = ATTRIBUTE_END;
}

// Repeated calls append text: the start tag is closed by the first call only, and without a line
// end, so the text stays inline. Once a child element, comment or processing instruction has been
// written, text is refused.
void XMLWriter::WriteElementContent(const std::string &content) {
  KIV_CHECK(mPrevWriteType == ELEMENT_START || mPrevWriteType == ATTRIBUTE_START ||
            mPrevWriteType == ATTRIBUTE_CONTENT || mPrevWriteType == ATTRIBUTE_END ||
            mPrevWriteType == ELEMENT_CONTENT);
  CloseStartTag(false);
  WriteElementData(content);
  mPrevWriteType = ELEMENT_CONTENT;
}

void XMLWriter::WriteElementEnd() {
  KIV_CHECK(mPrevWriteType == ELEMENT_START || mPrevWriteType == ATTRIBUTE_START ||
            mPrevWriteType == ATTRIBUTE_CONTENT || mPrevWriteType == ATTRIBUTE_END ||
            mPrevWriteType == ELEMENT_CONTENT || mPrevWriteType == ELEMENT_END || mPrevWriteType == COMMENT ||
            mPrevWriteType == PROC_INSTRUCTION);
  // Checked before the level drops, so a refused call leaves the writer as it was.
  KIV_CHECK(!mElementStack.empty());
  Element *element = mElementStack.back();
  const std::string &prefix = element->mPrefix;
  KIV_CHECK(!prefix.empty());

  // Lowered before the end tag is indented, so that it lines up with its start tag.
  mLevel--;
  if (mPrevWriteType == ATTRIBUTE_START || mPrevWriteType == ATTRIBUTE_CONTENT) WriteAttributeEnd();

  // An element without text or children closes within its start tag. After text the end tag stays
  // on the same line, since an indent would become part of the content; after a child it gets its
  // own line.
  if (mPrevWriteType == ELEMENT_START || mPrevWriteType == ATTRIBUTE_END) {
    Write("/>\n", 3);
  } else {
    if (mPrevWriteType != ELEMENT_CONTENT) WriteIndent();
    Write("</", 2);
    WriteName(prefix, element->mName);
    Write(">\n", 2);
  }

  mElementStack.pop_back();
  // prefix refers into the element, so the deletion has to follow its last use.
  delete element;
  mPrevWriteType = ELEMENT_END;
}

void XMLWriter::WriteElement(const std::string &ns, const std::string &name, const std::string &content) {
  WriteElementStart(ns, name);
  if (!content.empty()) WriteElementContent(content);
  WriteElementEnd();
}

void XMLWriter::WriteComment(const std::string &comment) {
  WriteMarkup("<!--", comment, "-->\n");
  // WriteMarkup has closed any open start tag, so the state must leave ELEMENT_START or
  // ATTRIBUTE_END, or the next call would close that tag again. START and ELEMENT_END have no open
  // tag and can stay.
  if (mPrevWriteType != START && mPrevWriteType != ELEMENT_END) mPrevWriteType = COMMENT;
}

void XMLWriter::WriteProcInstruction(const std::string &target, const std::string &instruction) {
  WriteMarkup("<?", target + " " + instruction, "?>\n");
  if (mPrevWriteType != START && mPrevWriteType != ELEMENT_END) mPrevWriteType = PROC_INSTRUCTION;
}

void XMLWriter::WriteText(const std::string &text) { Write(text); }

// Leaves the state at NONE, so unlike WriteDocumentStart it does not make WriteElementStart
// possible.
void XMLWriter::WriteProlog() { Write(XML_DECLARATION, sizeof(XML_DECLARATION) - 1); }

std::string XMLWriter::GetPrefix(const std::string &ns) const {
  if (mElementStack.empty()) return std::string();
  return mElementStack.back()->GetPrefix(ns);
}

std::string XMLWriter::GetNonDefaultNSPrefix(const std::string &ns) const {
  if (mElementStack.empty()) return std::string();
  return mElementStack.back()->GetNonDefaultNSPrefix(ns);
}

void XMLWriter::Flush() {
  if (mXMLFile) fflush(mXMLFile);
}

bool XMLWriter::Write(const char *data, size_t size) {
  KIV_CHECK(mXMLFile);
  if (size == 0) return true;
  if (fwrite(data, 1, size, mXMLFile) != size) {
    log_error("XML fwrite failed: %s\n", kiv_strerror(errno).c_str());
    return false;
  }
  return true;
}

bool XMLWriter::Write(const std::string &data) { return Write(data.data(), data.size()); }

void XMLWriter::WriteIndent() {
  const int level = mLevel;
  KIV_CHECK(level >= 0);
  static const char BLANKS[] = "                                                                ";
  size_t remaining = 2 * (size_t)level;
  // Deep levels take several rounds, as one write gives at most the length of BLANKS. Level 3
  // needs 6 blanks and a single round.
  while (remaining > 0) {
    size_t count = remaining < sizeof(BLANKS) - 1 ? remaining : sizeof(BLANKS) - 1;
    Write(BLANKS, count);
    remaining -= count;
  }
}

void XMLWriter::WriteName(const std::string &prefix, const std::string &name) {
  if (prefix != INTERNAL_DEFAULT_NAMESPACE_PREFIX) {
    Write(prefix);
    Write(":", 1);
  }
  Write(name);
}

// Writes the blank, the optionally prefixed name, the equals sign and the opening quote.
void XMLWriter::WriteAttributeName(const std::string &ns, const std::string &name) {
  Write(" ", 1);
  if (!ns.empty()) {
    // The default namespace never applies to attributes.
    std::string prefix = GetNonDefaultNSPrefix(ns);
    // A namespace without a bound prefix leaves the attribute name bare, so bind the prefix before
    // writing the attribute.
    if (!prefix.empty()) {
      Write(prefix);
      Write(":", 1);
    }
  }
  Write(name);
  Write("=\"", 2);
}

// Ends an open attribute and closes an open start tag.
void XMLWriter::CloseStartTag(bool newline) {
  // Ending the attribute sets the state to ATTRIBUTE_END, which the next test then sees. The state
  // after the closed tag is left for the caller to set.
  if (mPrevWriteType == ATTRIBUTE_START || mPrevWriteType == ATTRIBUTE_CONTENT) WriteAttributeEnd();
  if (mPrevWriteType == ELEMENT_START || mPrevWriteType == ATTRIBUTE_END) Write(newline ? ">\n" : ">");
}

// The text goes out unescaped, so it must already be legal inside the markup: XML allows no double
// hyphen in a comment.
void XMLWriter::WriteMarkup(const char *open, const std::string &text, const char *close) {
  KIV_CHECK(mPrevWriteType == START || mPrevWriteType == ELEMENT_START || mPrevWriteType == ATTRIBUTE_START ||
            mPrevWriteType == ATTRIBUTE_CONTENT || mPrevWriteType == ATTRIBUTE_END || mPrevWriteType == ELEMENT_END ||
            mPrevWriteType == COMMENT || mPrevWriteType == PROC_INSTRUCTION);
  CloseStartTag(true);
  WriteIndent();
  Write(open);
  Write(text);
  Write(close);
}

void XMLWriter::WriteElementData(const std::string &data) { WriteEscaped(data, false); }

void XMLWriter::WriteAttributeData(const std::string &data) { WriteEscaped(data, true); }

// Escapes byte by byte (multi-byte UTF-8 passes unchanged) into one string written at once.
// Attribute values escape quotes and, as asked, line ends; content escapes '>' instead.
void XMLWriter::WriteEscaped(const std::string &data, bool attribute) {
  std::string escaped;
  escaped.reserve(data.size() * 2);
  // Each input byte is looked at once, so the ampersands that the escapes bring in are not escaped
  // again.
  for (char c : data) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        if (attribute)
          escaped += c;
        else
          escaped += "&gt;";
        break;
      case '"':
        if (attribute)
          escaped += "&quot;";
        else
          escaped += c;
        break;
      case '\'':
        if (attribute)
          escaped += "&apos;";
        else
          escaped += c;
        break;
      // An XML parser turns a literal line feed in an attribute value into a blank; the character
      // reference keeps it.
      case '\n':
        if (attribute && mEscapeAttrNewlineChars)
          escaped += "&#x0A;";
        else
          escaped += c;
        break;
      case '\r':
        // Skipping wins over both escape settings. A literal carriage return would reach the
        // reader of the XML as a line feed, as parsers normalise line ends.
        if (mSkipCR) break;
        if (mEscapeCR || (attribute && mEscapeAttrNewlineChars))
          escaped += "&#x0D;";
        else
          escaped += c;
        break;
      default:
        escaped += c;
        break;
    }
  }
  Write(escaped);
}

}  // namespace kiv
