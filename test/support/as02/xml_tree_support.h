#ifndef KIV_TEST_AS02_XML_TREE_SUPPORT_H_
#define KIV_TEST_AS02_XML_TREE_SUPPORT_H_

#include <expat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "test/support/test_util.h"

namespace kiv_test {

// One element of a document parsed with namespaces: its namespace, local name, attributes (by
// "namespace local" or local name alone), text and children.
struct XMLNode {
  std::string ns;
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::vector<std::unique_ptr<XMLNode>> children;

  std::vector<std::string> ChildNames() const {
    std::vector<std::string> names;
    for (const std::unique_ptr<XMLNode> &child : children) names.push_back(child->name);
    return names;
  }
  const XMLNode *Child(const std::string &child_name) const {
    for (const std::unique_ptr<XMLNode> &child : children) {
      if (child->name == child_name) return child.get();
    }
    return nullptr;
  }
  // Every element of the tree (this one included) whose namespace is not ns.
  void ForeignElements(const std::string &in_ns, std::vector<std::string> *names) const {
    if (ns != in_ns) names->push_back(ns + " " + name);
    for (const std::unique_ptr<XMLNode> &child : children) child->ForeignElements(in_ns, names);
  }
};

// expat's "namespace local" form of a name, or the local name alone.
inline void SplitQName(const char *qname, std::string *ns, std::string *local) {
  std::string text = qname;
  size_t sep = text.find(' ');
  *ns = sep == std::string::npos ? std::string() : text.substr(0, sep);
  *local = sep == std::string::npos ? text : text.substr(sep + 1);
}

// The document's root, or null with the parser's error in *error when it is not well-formed.
inline std::unique_ptr<XMLNode> ParseXMLFile(const std::string &path, std::string *error) {
  struct State {
    std::unique_ptr<XMLNode> root;
    std::vector<XMLNode *> stack;
  } state;

  XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void *data, const XML_Char *qname, const XML_Char **atts) {
        State *st = (State *)data;
        std::unique_ptr<XMLNode> node(new XMLNode());
        SplitQName(qname, &node->ns, &node->name);
        for (size_t i = 0; atts[i]; i += 2) node->attributes[atts[i]] = atts[i + 1];
        XMLNode *raw = node.get();
        if (st->stack.empty())
          st->root = std::move(node);
        else
          st->stack.back()->children.push_back(std::move(node));
        st->stack.push_back(raw);
      },
      [](void *data, const XML_Char *) { ((State *)data)->stack.pop_back(); });
  XML_SetCharacterDataHandler(parser, [](void *data, const XML_Char *text, int len) {
    State *st = (State *)data;
    if (!st->stack.empty()) st->stack.back()->text.append(text, (size_t)len);
  });

  std::vector<unsigned char> bytes = ReadFileBytes(path);
  bool ok = XML_Parse(parser, (const char *)bytes.data(), (int)bytes.size(), 1) == XML_STATUS_OK;
  if (!ok && error) *error = XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  if (!ok) return nullptr;
  return std::move(state.root);
}

// Text content without the indentation whitespace of elements that hold children.
inline std::string TrimmedText(const XMLNode *node) {
  if (!node) return "<missing>";
  const std::string &t = node->text;
  size_t start = t.find_first_not_of(" \n\r\t");
  if (start == std::string::npos) return "";
  size_t end = t.find_last_not_of(" \n\r\t");
  return t.substr(start, end - start + 1);
}

}  // namespace kiv_test

#endif
