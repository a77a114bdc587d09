/*
 * Checks XMLWriter by comparing the exact bytes it produces, including indentation, namespace
 * prefixes and escaping. The render helper passes a writer to a lambda and returns the finished
 * file, while failure_of returns the message of a refused call. The writer remembers the kind of
 * its previous write and a stack of open elements; together they decide which call may come next,
 * when a pending start tag is completed and whether a new element becomes a child or a sibling.
 * Ending the document also ends the elements still open.
 */
#include "src/common/XMLWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "src/common/KIVException.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

// Each document starts with this line, and the line break belongs to it.
const std::string DECL = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
const std::string NS_A = "urn:test:a";
const std::string NS_B = "urn:test:b";
const std::string NS_C = "urn:test:c";

std::string file_text(const std::string &path) {
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Writes a document to a fresh file through body and returns the file's bytes.
std::string render(const std::function<void(XMLWriter &)> &body) {
  std::string path = kiv_test::TempPath("out.xml");
  XMLWriter *writer = XMLWriter::Open(path);
  // An ASSERT cannot be used here, because it returns without a value and this function returns a
  // string.
  EXPECT_TRUE(writer);
  if (!writer) return "";
  body(*writer);
  // The writer has to be gone before the file is read, since closing the file is what flushes
  // buffered output.
  delete writer;
  return file_text(path);
}

// The message of the check failure that f throws.
std::string failure_of(const std::function<void()> &f) {
  std::string message;
  // Log lines of the failing check are kept out of the test output. GoogleTest permits one stderr
  // capture at a time, so f must not start its own.
  testing::internal::CaptureStderr();
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (const KIVException &ex) {
    message = ex.what();
  }
  testing::internal::GetCapturedStderr();
  return message;
}

TEST(XMLWriterTest, DocumentWithNamespacesAndIndentation) {
  std::string text = render([](XMLWriter &w) {
    w.WriteDocumentStart();
    w.WriteElementStart(NS_A, "root");
    EXPECT_EQ(w.GetPrefix(NS_A), "");  // nothing in scope yet
    // The start tag cannot be written until its prefix is known, and this call settles it. An
    // empty prefix makes NS_A the default namespace, so root and child appear without one.
    w.DeclareNamespace(NS_A, "");
    w.WriteAttribute("", "version", "0.1");
    w.WriteElement(NS_A, "child", "text");
    w.WriteElementStart(NS_B, "item");
    w.DeclareNamespace(NS_B, "p");
    EXPECT_EQ(w.GetPrefix(NS_B), "p");
    // NS_A is bound only as the default. That is no help to an attribute, because in XML a default
    // namespace does not apply to attributes.
    EXPECT_EQ(w.GetNonDefaultNSPrefix(NS_A), "");
    w.DeclareNamespace(NS_B, "p");  // already bound: writes nothing
    w.WriteAttribute(NS_B, "attr", "v");
    w.WriteAttribute(NS_C, "plain", "w");  // unbound namespace: unprefixed
    // Empty content yields the short form <p:leaf/>.
    w.WriteElement(NS_B, "leaf", "");
    w.WriteElementStart(NS_A, "deep");
    w.WriteElement(NS_A, "deeper", "x");
    w.WriteElementEnd();
    // The two ends close deep and item; root is left for WriteDocumentEnd.
    w.WriteElementEnd();
    w.WriteDocumentEnd();
  });
  EXPECT_EQ(text, DECL +
                      "<root xmlns=\"urn:test:a\" version=\"0.1\">\n"
                      "  <child>text</child>\n"
                      "  <p:item xmlns:p=\"urn:test:b\" p:attr=\"v\" plain=\"w\">\n"
                      "    <p:leaf/>\n"
                      "    <deep>\n"
                      "      <deeper>x</deeper>\n"
                      "    </deep>\n"
                      "  </p:item>\n"
                      "</root>\n");
}

TEST(XMLWriterTest, PrefixedRootAndAttributePieces) {
  std::string text = render([](XMLWriter &w) {
    w.WriteDocumentStart();
    w.WriteElementStart(NS_A, "root");
    w.DeclareNamespace(NS_A, "a");
    w.DeclareNamespace(NS_B, "b");
    w.WriteAttributeStart(NS_B, "list");
    // Pieces are appended as they are, so the blank in "1 " is what separates the two values in
    // b:list="1 2".
    w.WriteAttributeContent("1 ");
    w.WriteAttributeContent("2");
    w.WriteAttributeStart("", "open");  // ends the open attribute first
    w.WriteAttributeContent("y");
    w.WriteElementContent("c");  // ends it again before the content
    w.WriteDocumentEnd();
  });
  EXPECT_EQ(text,
            DECL + "<a:root xmlns:a=\"urn:test:a\" xmlns:b=\"urn:test:b\" b:list=\"1 2\" open=\"y\">c</a:root>\n");
}

TEST(XMLWriterTest, NoNamespaceAndContentEndsElementBeforeSibling) {
  std::string text = render([](XMLWriter &w) {
    w.WriteDocumentStart();
    w.WriteElementStart("", "root");
    w.WriteElementStart("", "a");
    w.WriteElementContent("1");
    // Repeated content calls join up without a separator, giving 12.
    w.WriteElementContent("2");
    w.WriteElementStart("", "b");  // "a" has text content: "b" becomes its sibling
    w.WriteDocumentEnd();
  });
  // Both b and root are still open when the document ends; b has no content and therefore
  // collapses to <b/>.
  EXPECT_EQ(text, DECL + "<root>\n  <a>12</a>\n  <b/>\n</root>\n");
}

TEST(XMLWriterTest, ElementAfterCommentIsChild) {
  std::string text = render([](XMLWriter &w) {
    w.WriteDocumentStart();
    w.WriteComment("before root");
    w.WriteElementStart("", "root");
    w.WriteAttribute("", "k", "v");
    // The comment completes the start tag of root and takes a line of its own. Unlike text content
    // it does not cause root to be ended by the next element, so child nests inside. Its "<" stays
    // unescaped.
    w.WriteComment(" a < b ");
    w.WriteElementStart("", "child");
    w.WriteProcInstruction("target", "data");
    w.WriteElement("", "grandchild", "g");
    w.WriteElementEnd();
    w.WriteProcInstruction("pi", "last");
    w.WriteElementEnd();
    // Comments are accepted outside the root on both sides and are then not indented.
    w.WriteComment("after root");
    w.WriteDocumentEnd();
  });
  EXPECT_EQ(text, DECL +
                      "<!--before root-->\n"
                      "<root k=\"v\">\n"
                      "  <!-- a < b -->\n"
                      "  <child>\n"
                      "    <?target data?>\n"
                      "    <grandchild>g</grandchild>\n"
                      "  </child>\n"
                      "  <?pi last?>\n"
                      "</root>\n"
                      "<!--after root-->\n");
}

TEST(XMLWriterTest, CommentAsOnlyChild) {
  std::string text = render([](XMLWriter &w) {
    w.WriteDocumentStart();
    w.WriteElementStart("", "root");
    // A comment counts as a child: root gets a separate end tag on its own line, not the short
    // form.
    w.WriteComment("c");
    w.WriteElementEnd();
    w.WriteDocumentEnd();
  });
  EXPECT_EQ(text, DECL + "<root>\n  <!--c-->\n</root>\n");
}

// One combination of the writer's three newline switches, with the text expected when the same
// input is written as element content and as an attribute value.
struct EscapeCase {
  bool escape_cr;
  bool escape_attr_newline;
  bool skip_cr;
  std::string content;
  std::string attribute;
};

TEST(XMLWriterTest, Escaping) {
  // Holds each character that is treated specially, and a two-byte UTF-8 letter that must pass
  // through unchanged.
  const std::string input = "\"'&<>\n\r\xc3\xa9";
  const EscapeCase cases[] = {
      {false, false, false, "\"'&amp;&lt;&gt;\n\r\xc3\xa9", "&quot;&apos;&amp;&lt;>\n\r\xc3\xa9"},
      {true, false, false, "\"'&amp;&lt;&gt;\n&#x0D;\xc3\xa9", "&quot;&apos;&amp;&lt;>\n&#x0D;\xc3\xa9"},
      {false, true, false, "\"'&amp;&lt;&gt;\n\r\xc3\xa9", "&quot;&apos;&amp;&lt;>&#x0A;&#x0D;\xc3\xa9"},
      {true, true, true, "\"'&amp;&lt;&gt;\n\xc3\xa9", "&quot;&apos;&amp;&lt;>&#x0A;\xc3\xa9"},
      {false, false, true, "\"'&amp;&lt;&gt;\n\xc3\xa9", "&quot;&apos;&amp;&lt;>\n\xc3\xa9"},
  };
  // Content escapes ">" but leaves quotes alone, and attribute values do the reverse. The
  // attribute newline switch covers the carriage return too, but in attributes only. Where
  // skipping and escaping of the carriage return are both on, skipping wins, so no &#x0D; appears
  // in the fourth row.
  for (const EscapeCase &c : cases) {
    std::string text = render([&](XMLWriter &w) {
      w.EscapeCR(c.escape_cr);
      w.EscapeAttrNewlineChars(c.escape_attr_newline);
      w.SkipCR(c.skip_cr);
      w.WriteDocumentStart();
      w.WriteElementStart(NS_A, "e");
      w.DeclareNamespace(NS_A, "");
      w.WriteAttribute("", "a", input);
      w.WriteElementContent(input);
      w.WriteDocumentEnd();
    });
    EXPECT_EQ(text, DECL + "<e xmlns=\"urn:test:a\" a=\"" + c.attribute + "\">" + c.content + "</e>\n")
        << c.escape_cr << c.escape_attr_newline << c.skip_cr;
  }
  // Namespace names are escaped as attribute values; comments and raw text are not escaped.
  std::string text = render([](XMLWriter &w) {
    // WriteProlog writes the declaration without counting as the document start.
    // WriteDocumentStart is therefore still accepted and writes it a second time, hence DECL twice
    // below.
    w.WriteProlog();
    w.WriteDocumentStart();
    w.WriteElementStart("urn:x?a=1&b=\"2\"", "e");
    w.DeclareNamespace("urn:x?a=1&b=\"2\"", "");
    // Even empty content completes the start tag with ">", so that the raw text lands between the
    // tags.
    w.WriteElementContent("");
    w.WriteText("<raw & text>");
    w.WriteDocumentEnd();
  });
  EXPECT_EQ(text, DECL + DECL + "<e xmlns=\"urn:x?a=1&amp;b=&quot;2&quot;\"><raw & text></e>\n");
}

TEST(XMLWriterTest, PrefixRebindingAndChecks) {
  std::string text = render([](XMLWriter &w) {
    w.WriteDocumentStart();
    w.WriteElementStart(NS_A, "root");
    w.DeclareNamespace(NS_A, "");
    w.DeclareNamespace(NS_B, "p");
    w.WriteElementStart(NS_A, "child");
    w.DeclareNamespace(NS_C, "p");    // p now names NS_C here
    w.WriteElementStart(NS_B, "gc");  // NS_B lost its prefix: must be declared again
    EXPECT_EQ(w.GetPrefix(NS_B), "");
    w.DeclareNamespace(NS_B, "q");
    w.WriteElementEnd();
    // With child ended, its binding of p to NS_C goes out of scope.
    w.WriteElementEnd();
    w.WriteElement(NS_B, "back", "");  // the root's binding still holds
    w.WriteDocumentEnd();
  });
  EXPECT_EQ(text, DECL +
                      "<root xmlns=\"urn:test:a\" xmlns:p=\"urn:test:b\">\n"
                      "  <child xmlns:p=\"urn:test:c\">\n"
                      "    <q:gc xmlns:q=\"urn:test:b\"/>\n"
                      "  </child>\n"
                      "  <p:back/>\n"
                      "</root>\n");

  std::string path = kiv_test::TempPath("checks.xml");
  // The writer takes over the stream and closes it, so there is no fclose here.
  XMLWriter w(fopen(path.c_str(), "wb"));
  // The expected messages are the text of the checked conditions, so changing a condition in the
  // writer means changing its literal here. A refused call must leave no trace: the same writer
  // carries on after each one, and the document compared at the end contains none of their output.
  EXPECT_EQ(failure_of([&] { w.WriteElementStart("", "x"); }),
            "'mPrevWriteType == START || mPrevWriteType == ELEMENT_START || mPrevWriteType == ATTRIBUTE_START || "
            "mPrevWriteType == ATTRIBUTE_CONTENT || mPrevWriteType == ATTRIBUTE_END || mPrevWriteType == "
            "ELEMENT_CONTENT || mPrevWriteType == ELEMENT_END || mPrevWriteType == COMMENT || mPrevWriteType == "
            "PROC_INSTRUCTION' check failed");
  w.WriteDocumentStart();
  EXPECT_EQ(failure_of([&] { w.WriteDocumentStart(); }), "'mPrevWriteType == NONE' check failed");
  // A delayed start tag waits for a declaration of its own namespace.
  w.WriteElementStart(NS_A, "root");
  // The start tag of root is still pending because NS_A has no prefix yet. A prefix cannot stand
  // for "no namespace", so an empty name is refused.
  EXPECT_EQ(failure_of([&] { w.DeclareNamespace("", "a"); }), "'!ns.empty()' check failed");
  EXPECT_EQ(failure_of([&] { w.DeclareNamespace(NS_B, "b"); }), "'ns == element->mNS' check failed");
  w.DeclareNamespace(NS_A, "a");
  // A written start tag keeps the namespace of its own prefix.
  EXPECT_EQ(failure_of([&] { w.DeclareNamespace(NS_B, "a"); }),
            "'decl_prefix != element->mPrefix || ns == element->mNS' check failed");
  w.WriteElement(NS_A, "child", "");
  // Text is refused once a child has ended, so an element's text cannot follow its children.
  EXPECT_EQ(failure_of([&] { w.WriteElementContent("late"); }),
            "'mPrevWriteType == ELEMENT_START || mPrevWriteType == ATTRIBUTE_START || mPrevWriteType == "
            "ATTRIBUTE_CONTENT || mPrevWriteType == ATTRIBUTE_END || mPrevWriteType == ELEMENT_CONTENT' check "
            "failed");
  EXPECT_EQ(failure_of([&] { w.WriteAttributeContent("v"); }),
            "'mPrevWriteType == ATTRIBUTE_START || mPrevWriteType == ATTRIBUTE_CONTENT' check failed");
  w.WriteElementStart(NS_A, "text");
  w.WriteElementContent("t");
  // Text has completed the start tag, so there is no longer a place for an attribute.
  EXPECT_EQ(failure_of([&] { w.WriteAttribute("", "k", "v"); }),
            "'mPrevWriteType == ELEMENT_START || mPrevWriteType == ATTRIBUTE_START || mPrevWriteType == "
            "ATTRIBUTE_CONTENT || mPrevWriteType == ATTRIBUTE_END' check failed");
  // A comment may follow a start tag, an attribute, an ended element or another comment, but not
  // text.
  EXPECT_EQ(failure_of([&] { w.WriteComment("c"); }),
            "'mPrevWriteType == START || mPrevWriteType == ELEMENT_START || mPrevWriteType == ATTRIBUTE_START || "
            "mPrevWriteType == ATTRIBUTE_CONTENT || mPrevWriteType == ATTRIBUTE_END || mPrevWriteType == "
            "ELEMENT_END || mPrevWriteType == COMMENT || mPrevWriteType == PROC_INSTRUCTION' check failed");
  w.WriteElementEnd();
  w.WriteElementEnd();
  // Ending more elements than are open is refused and leaves the writer usable.
  EXPECT_EQ(failure_of([&] { w.WriteElementEnd(); }), "'!mElementStack.empty()' check failed");
  // With the root ended, a comment is still possible, which shows that the refused end above
  // changed nothing.
  w.WriteComment("end");
  w.WriteDocumentEnd();
  // Ending the document released the file, so later writes fail on the missing stream, as does a
  // second end.
  EXPECT_EQ(failure_of([&] { w.WriteText("x"); }), "'mXMLFile' check failed");
  EXPECT_EQ(failure_of([&] { w.WriteDocumentEnd(); }), "'mXMLFile' check failed");
  // The file can be read while w still exists because WriteDocumentEnd has already closed it.
  EXPECT_EQ(file_text(path), DECL +
                                 "<a:root xmlns:a=\"urn:test:a\">\n"
                                 "  <a:child/>\n"
                                 "  <a:text>t</a:text>\n"
                                 "</a:root>\n"
                                 "<!--end-->\n");
}

TEST(XMLWriterTest, StandardStreamsAreFlushedNotClosed) {
  testing::internal::CaptureStdout();
  {
    XMLWriter w(stdout);
    w.WriteDocumentStart();
    w.WriteElement("", "out", "1");
    w.WriteDocumentEnd();
    // Ending the document must flush the XML before this line, or the order would change, and it
    // must leave the stream open. The line after the block checks the same for the destructor; a
    // closed stdout would swallow the output of later tests.
    fputs("still open\n", stdout);
  }
  fputs("after destructor\n", stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), DECL + "<out>1</out>\nstill open\nafter destructor\n");

  testing::internal::CaptureStderr();
  {
    XMLWriter w(stderr);
    w.WriteDocumentStart();
    w.WriteElement("", "err", "");
    // The same rule holds for stderr, checked by the line written after the writer is destroyed.
    w.WriteDocumentEnd();
  }
  fputs("stderr open\n", stderr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), DECL + "<err/>\nstderr open\n");
}

TEST(XMLWriterTest, OpenFailureAndDestructorClose) {
  std::string dir = kiv_test::TempDir();
  testing::internal::CaptureStderr();
  // A directory cannot be opened for writing, and the system reports EISDIR, which is 21 on Linux.
  // Open logs this and returns null instead of throwing, so callers have to test the pointer.
  EXPECT_EQ(XMLWriter::Open(dir), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: Failed to open XML file '" + dir + "' for writing: error code 21\n");

  // A writer deleted before the document end still closes (and so flushes) its file.
  std::string path = kiv_test::TempPath("unfinished.xml");
  XMLWriter *w = XMLWriter::Open(path);
  ASSERT_TRUE(w);
  w->WriteDocumentStart();
  w->WriteElementStart("", "open");
  delete w;
  // The destructor closes the file but does not complete the document: the start tag lacks its ">"
  // because that waits for the next write, and no end tag is added. Only WriteDocumentEnd gives a
  // well-formed file.
  EXPECT_EQ(file_text(path), DECL + "<open");
}

}  // namespace
