#ifndef KIV_WRITER_HELPER_EMBEDDED_XML_TRACK_H_
#define KIV_WRITER_HELPER_EMBEDDED_XML_TRACK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "src/common/Utils.h"
#include "src/mxf_helper/XMLWriterHelper.h"
#include "mxf/mxf_types.h"

namespace klvobj {
class File;
class HeaderMetadata;
class MaterialPackage;
}  // namespace klvobj

namespace kiv {

// An XML document embedded as text-based descriptive metadata on a static track of the
// material package: inside the header metadata when it is UTF-8 or UTF-16 and at most 65534
// bytes, else in a generic stream partition that the file writer opens with the track's stream
// id. It knows nothing of the writer that owns it: the OP-1A, D-10 and RDD 9 writers each name
// their own kind of it. Failures throw KIVException after logging.
class EmbeddedXMLTrack {
 public:
  // The descriptive metadata scheme a file's Preface lists when it carries XML tracks.
  static const mxfUL DM_SCHEME_LABEL;

  EmbeddedXMLTrack(uint32_t track_index, uint32_t track_id, uint32_t stream_id);

  EmbeddedXMLTrack(const EmbeddedXMLTrack &) = delete;
  EmbeddedXMLTrack &operator=(const EmbeddedXMLTrack &) = delete;

  void SetSchemeId(const std::string &name);
  void SetSchemeId(mxfUL id) { mSchemeId = id; }
  void SetLanguageCode(const std::string &code);
  void SetNamespace(const std::string &ns);
  void SetTextEncoding(TextEncoding encoding);
  void SetByteOrder(ByteOrder byte_order);

  // Documents above 65534 bytes are not loaded; they are streamed from the file when written.
  void SetSource(const std::string &filename);
  // Without copy the caller's buffer must outlive the track.
  void SetSource(const uint8_t *data, uint32_t size, bool copy);

  void AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package);
  // The document's element, into the generic stream partition that the writer opened.
  void WriteStreamXMLData(klvobj::File *mxf_file);
  // The track's own generic stream partition, filled to the KAG, where the writer places it.
  void WriteGenericStreamPartition(klvobj::File *mxf_file);

  uint32_t GetTrackIndex() const { return mTrackIndex; }
  uint32_t GetTrackId() const { return mTrackId; }
  uint32_t GetStreamId() const { return mStreamId; }
  bool IsGenericStream() const { return mIsGenericStream; }
  uint64_t GetDataSize() const { return mDataSize; }

 protected:
  // Deleted as the writer's own kind.
  ~EmbeddedXMLTrack() = default;

 private:
  uint32_t mTrackIndex;
  uint32_t mTrackId;
  uint32_t mStreamId;
  mxfUL mSchemeId;
  std::string mLanguageCode;
  bool mLanguageCodeSet;
  std::string mNamespace;
  bool mNamespaceSet;
  TextEncoding mTextEncoding;
  bool mTextEncodingSet;
  ByteOrder mByteOrder;
  bool mByteOrderSet;
  XMLWriterHelper mXMLWriterHelper;
  std::string mSourceFilename;
  const uint8_t *mData;
  std::vector<uint8_t> mOwnedData;
  uint64_t mDataSize;
  bool mIsGenericStream;
};

// The XML track of a writer whose tracks know the file that owns them: the shared track with that
// file.
template <class OwnerFile>
class OwnedEmbeddedXMLTrack : public EmbeddedXMLTrack {
 public:
  OwnedEmbeddedXMLTrack(OwnerFile *file, uint32_t track_index, uint32_t track_id, uint32_t stream_id)
      : EmbeddedXMLTrack(track_index, track_id, stream_id), mFile(file) {}

  OwnerFile *GetFile() const { return mFile; }

 protected:
  ~OwnedEmbeddedXMLTrack() = default;

 private:
  OwnerFile *mFile;
};

}  // namespace kiv

#endif
