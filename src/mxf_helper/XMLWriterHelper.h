#ifndef KIV_XML_WRITER_HELPER_H_
#define KIV_XML_WRITER_HELPER_H_

#include <cstdint>
#include <string>

#include "src/common/Utils.h"

namespace kiv {

// What an XML track's metadata needs from the document it embeds: encoding, byte order, size,
// the root element's namespace and xml:lang. Only the root start tag is parsed.
class XMLWriterHelper {
 public:
  XMLWriterHelper();

  // The first 8192 bytes are examined; the size is the whole file's.
  void ExtractInfo(const std::string &filename);
  void ExtractInfo(const uint8_t *data, uint32_t size);

  TextEncoding GetTextEncoding() const { return mTextEncoding; }
  ByteOrder GetByteOrder() const { return mByteOrder; }
  const std::string &GetLanguageCode() const { return mLanguageCode; }
  const std::string &GetNamespace() const { return mNamespace; }
  uint64_t GetDataSize() const { return mDataSize; }

 private:
  static void StartElement(void *user_data, const char *name, const char **atts);

  TextEncoding mTextEncoding;
  ByteOrder mByteOrder;
  std::string mLanguageCode;
  std::string mNamespace;
  uint64_t mDataSize;
  void *mParser;
};

}  // namespace kiv

#endif
