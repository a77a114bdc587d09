/*
 * Learns the encoding, byte order, root namespace and language of an XML document from its
 * beginning. The file overload reads a prefix and hands it to the memory overload, which runs
 * Expat until StartElement has seen the root tag and suspends the parser. A document that fails to
 * parse causes a logged warning and no exception.
 */
#include "src/mxf_helper/XMLWriterHelper.h"

#include <expat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"

namespace kiv {

namespace {

const size_t PREFIX_SIZE = 8192;
// The namespace parser reports xml:lang under the URI the xml prefix is bound to.
const char XML_NAMESPACE[] = "http://www.w3.org/XML/1998/namespace";

// Expat joins the namespace URI and the local name with the separator chosen at parser creation,
// here a space. "urn:x root" splits into "urn:x" and "root", and a name without a space gets an
// empty namespace.
void split_name(const char *name, std::string *ns, std::string *local) {
  const char *space = strchr(name, ' ');
  if (space) {
    ns->assign(name, space - name);
    local->assign(space + 1);
  } else {
    ns->clear();
    local->assign(name);
  }
}

}  // namespace

XMLWriterHelper::XMLWriterHelper()
    : mTextEncoding(UNKNOWN_TEXT_ENCODING), mByteOrder(UNKNOWN_BYTE_ORDER), mDataSize(0), mParser(nullptr) {}

void XMLWriterHelper::ExtractInfo(const std::string &filename) {
  FILE *file = fopen(filename.c_str(), "rb");
  if (!file) KIV_THROW("Failed to open XML file '%s': %s", filename.c_str(), kiv_strerror(errno).c_str());
  std::vector<uint8_t> prefix(PREFIX_SIZE);
  size_t num_read = fread(prefix.data(), 1, prefix.size(), file);
  bool read_failed = ferror(file) != 0;
  // Saved before fclose, which may change errno.
  int read_errno = errno;
  fclose(file);
  if (read_failed) KIV_THROW("Failed to read XML file '%s': %s", filename.c_str(), kiv_strerror(read_errno).c_str());

  ExtractInfo(prefix.data(), (uint32_t)num_read);
  // The call above has stored the length of the prefix as the size, so the file's size must be set
  // after it.
  mDataSize = (uint64_t)get_file_size(filename);
}

void XMLWriterHelper::ExtractInfo(const uint8_t *data, uint32_t size) {
  mDataSize = size;
  get_xml_encoding(data, size, &mTextEncoding, &mByteOrder);

  XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
  if (!parser) KIV_THROW("XML_ParserCreate returned NULL");
  mParser = parser;
  XML_SetUserData(parser, this);
  XML_SetStartElementHandler(parser, StartElement);
  // a resumable stop after the root start tag leaves the parse suspended, which is success
  if (XML_Parse(parser, (const char *)data, (int)size, 1) == XML_STATUS_ERROR) {
    // Also reached if the root start tag does not end within the bytes given.
    log_warn("Failed to parse XML root element to extract information: %s\n",
             XML_ErrorString(XML_GetErrorCode(parser)));
  }
  XML_ParserFree(parser);
  mParser = nullptr;
}

void XMLWriterHelper::StartElement(void *user_data, const char *name, const char **atts) {
  XMLWriterHelper *helper = static_cast<XMLWriterHelper *>(user_data);
  std::string ns, local;
  split_name(name, &ns, &local);
  helper->mNamespace = ns;
  for (size_t i = 0; atts[i] && atts[i + 1]; i += 2) {
    split_name(atts[i], &ns, &local);
    if (ns == XML_NAMESPACE && local == "lang") {
      helper->mLanguageCode = atts[i + 1];
      break;
    }
  }
  // Stopping at the first element keeps child elements from overwriting the root's namespace.
  XML_StopParser((XML_Parser)helper->mParser, XML_TRUE);
}

}  // namespace kiv
