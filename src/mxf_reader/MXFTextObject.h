#ifndef KIV_MXF_TEXT_OBJECT_H_
#define KIV_MXF_TEXT_OBJECT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/Utils.h"

namespace klvobj {
class GenericStreamTextBasedSet;
class TextBasedObject;
}  // namespace klvobj

namespace kiv {

class GenericStreamReader;
class GenericStreamWalk;
class MXFFileReader;

// A text-based descriptive metadata object of a file: its text is in the header metadata (a
// UTF-8 or UTF-16 text set) or in a generic stream of the file.
class MXFTextObject {
 public:
  MXFTextObject(MXFFileReader *file_reader, klvobj::TextBasedObject *text_object, mxfUMID package_uid,
                uint32_t track_id, uint16_t component_index);

  // Whether a MIME media type names XML: "text/xml", "application/xml..." and "application/<name>+xml".
  static bool IsXMLMimeType(const std::string &mime_type);

  mxfUL GetSchemeId() const;
  std::string GetMimeType() const;
  std::string GetLanguageCode() const;
  // Empty when the item is absent.
  std::string GetTextDataDescription() const;
  TextEncoding GetEncoding() const;
  bool IsInGenericStream() const;

  MXFFileReader *GetFileReader() const { return mFileReader; }
  mxfUMID GetPackageUID() const { return mPackageUID; }
  uint32_t GetTrackId() const { return mTrackId; }
  uint16_t GetComponentIndex() const { return mComponentIndex; }
  bool IsXML() const { return mIsXML; }

  // These throw KIVException; an object of an unknown class gives a warning and no text.
  void Read(FILE *file);
  // A new buffer the caller owns (delete []), or null and 0.
  void Read(uint8_t **data, size_t *size);
  // For text in a generic stream: its bytes go to the file as the walk passes them. False, with
  // nothing added, for text in the header metadata.
  bool AddToWalk(GenericStreamWalk *walk, FILE *file) const;

 private:
  // The reader of the generic stream that holds the text, which walks the file when its
  // partitions were not all read.
  GenericStreamReader StreamReader(const klvobj::GenericStreamTextBasedSet *stream) const;

  MXFFileReader *mFileReader;
  klvobj::TextBasedObject *mTextObject;
  mxfUMID mPackageUID;
  uint32_t mTrackId;
  uint16_t mComponentIndex;
  bool mIsXML;
  std::vector<mxfUL> mExpectedStreamKeys;
};

}  // namespace kiv

#endif
