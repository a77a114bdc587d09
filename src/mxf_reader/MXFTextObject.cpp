/*
 * Delivers the text of one metadata object to a file or a new buffer, picking the source by the
 * object's run-time class. Text in a UTF-8 or UTF-16 set is copied byte for byte from the set,
 * while text in a generic stream is fetched by a reader that StreamReader builds for the call.
 * AddToWalk is the deferred route for streams: it registers the output and leaves the pass over
 * the file to the caller.
 */
#include "src/mxf_reader/MXFTextObject.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/mxf_reader/GenericStreamReader.h"
#include "src/mxf_reader/MXFFileReader.h"

using namespace kiv;

namespace {

// The cast matters because isalnum is undefined for negative values, which a plain char above 127
// can have. '+' is left out so that the suffix scan stops on it.
bool is_subtype_name_char(char c) { return isalnum((unsigned char)c) || c == '-' || c == '.'; }

}  // namespace

// text_object is dereferenced here, so it must not be null. The XML test runs once and IsXML
// returns the stored result.
MXFTextObject::MXFTextObject(MXFFileReader *file_reader, klvobj::TextBasedObject *text_object, mxfUMID package_uid,
                             uint32_t track_id, uint16_t component_index)
    : mFileReader(file_reader),
      mTextObject(text_object),
      mPackageUID(package_uid),
      mTrackId(track_id),
      mComponentIndex(component_index),
      mIsXML(IsXMLMimeType(text_object->getTextMIMEMediaType())),
      mExpectedStreamKeys{g_RP2057_LE_esselement_key, g_RP2057_BE_esselement_key, g_RP2057_ENDIAN_UNK_esselement_key} {}

// The comparison is case-sensitive, and spaces around the two halves are trimmed first.
// "application/ttml+xml" gives the subtype "ttml+xml": the scan stops at index 4, where "+xml"
// matches. "text/ttml+xml" is refused, as the suffix form counts for "application" alone.
bool MXFTextObject::IsXMLMimeType(const std::string &mime_type) {
  size_t slash = mime_type.find('/');
  if (slash == std::string::npos) return false;
  std::string type = trim_string(mime_type.substr(0, slash));
  std::string subtype = trim_string(mime_type.substr(slash + 1));
  if (type != "text" && type != "application") return false;
  // A prefix test, so a parameter after the name, as in "xml; charset=utf-8", does not prevent a
  // match.
  if (subtype.compare(0, 3, "xml") == 0) return true;
  if (type != "application") return false;

  // A structured syntax suffix: "<name>+xml".
  size_t i = 0;
  while (i < subtype.size() && is_subtype_name_char(subtype[i])) i++;
  // A bare "+xml" fails because i is 0. Four characters are compared, so parameters may follow the
  // suffix.
  return i > 0 && i < subtype.size() && subtype.compare(i, 4, "+xml") == 0;
}

mxfUL MXFTextObject::GetSchemeId() const { return mTextObject->getTextBasedMetadataPayloadSchemaID(); }

std::string MXFTextObject::GetMimeType() const { return mTextObject->getTextMIMEMediaType(); }

std::string MXFTextObject::GetLanguageCode() const { return mTextObject->getRFC5646TextLanguageCode(); }

std::string MXFTextObject::GetTextDataDescription() const {
  return mTextObject->haveTextDataDescription() ? mTextObject->getTextDataDescription() : std::string();
}

// Text in a generic stream reports the unknown encoding, since its class is neither of the two
// sets.
TextEncoding MXFTextObject::GetEncoding() const {
  if (dynamic_cast<klvobj::UTF8TextBasedSet *>(mTextObject)) return UTF8_TEXT_ENCODING;
  if (dynamic_cast<klvobj::UTF16TextBasedSet *>(mTextObject)) return UTF16_TEXT_ENCODING;
  return UNKNOWN_TEXT_ENCODING;
}

// Built anew for each call, so no reader state carries over from one read to the next.
GenericStreamReader MXFTextObject::StreamReader(const klvobj::GenericStreamTextBasedSet *stream) const {
  GenericStreamReader reader(mFileReader->GetFile(), stream->getGenericStreamSID(), mExpectedStreamKeys);
  reader.SetWalk(!mFileReader->HaveAllPartitions());
  return reader;
}

bool MXFTextObject::AddToWalk(GenericStreamWalk *walk, FILE *file) const {
  klvobj::GenericStreamTextBasedSet *stream = dynamic_cast<klvobj::GenericStreamTextBasedSet *>(mTextObject);
  if (!stream) return false;
  // This temporary reader is gone when the statement ends, before the caller runs the walk.
  StreamReader(stream).AddToWalk(walk, file);
  return true;
}

bool MXFTextObject::IsInGenericStream() const {
  return dynamic_cast<klvobj::GenericStreamTextBasedSet *>(mTextObject) != nullptr;
}

void MXFTextObject::Read(FILE *file) {
  klvobj::UTF8TextBasedSet *utf8 = dynamic_cast<klvobj::UTF8TextBasedSet *>(mTextObject);
  klvobj::UTF16TextBasedSet *utf16 = dynamic_cast<klvobj::UTF16TextBasedSet *>(mTextObject);
  klvobj::GenericStreamTextBasedSet *stream = dynamic_cast<klvobj::GenericStreamTextBasedSet *>(mTextObject);
  if (utf8 || utf16) {
    klvobj::ByteArray text = utf8 ? utf8->getUTF8TextData() : utf16->getUTF16TextData();
    // An empty text writes nothing and is no error; a short write throws.
    if (text.length > 0 && fwrite(text.data, 1, text.length, file) != text.length)
      KIV_THROW_IO("Failed to write text object to file: %s", kiv_strerror(errno).c_str());
  } else if (stream) {
    StreamReader(stream).Read(file);
  } else {
    log_warn("Can't read unknown text object type\n");
  }
}

void MXFTextObject::Read(uint8_t **data, size_t *size) {
  *data = nullptr;
  *size = 0;
  // The outputs were cleared first, so an empty text or an unknown class leaves null and 0.
  klvobj::UTF8TextBasedSet *utf8 = dynamic_cast<klvobj::UTF8TextBasedSet *>(mTextObject);
  klvobj::UTF16TextBasedSet *utf16 = dynamic_cast<klvobj::UTF16TextBasedSet *>(mTextObject);
  klvobj::GenericStreamTextBasedSet *stream = dynamic_cast<klvobj::GenericStreamTextBasedSet *>(mTextObject);
  if (utf8 || utf16) {
    // The size counts bytes, for UTF-16 too, and no terminator is added.
    klvobj::ByteArray text = utf8 ? utf8->getUTF8TextData() : utf16->getUTF16TextData();
    if (text.length > 0) {
      *data = new uint8_t[text.length];
      memcpy(*data, text.data, text.length);
      *size = text.length;
    }
  } else if (stream) {
    StreamReader(stream).Read(data, size);
  } else {
    log_warn("Can't read unknown text object type\n");
  }
}
