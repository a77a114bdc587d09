/*
 * Embeds an XML document in an MXF file as descriptive metadata on a static track of the material
 * package. SetSource gathers the document's properties and keeps a small file in memory, while a
 * large one stays on disk. AddHeaderMetadata then settles the size and chooses between a text item
 * inside the header and a reference to a generic stream. For a stream, WriteGenericStreamPartition
 * must follow, as it writes the size settled there. Values set by the caller take precedence over
 * detected ones in the fields that AddHeaderMetadata fills, except that UTF-8 has no byte order.
 */
#include "src/writer_helper/EmbeddedXMLTrack.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/Partition.h"
#include "objects/metadata/SetClasses.h"
#include "src/writer_helper/GenericStreamPartition.h"

namespace kiv {

namespace {

// Larger documents go to a generic stream: a local set item holds at most 65535 bytes.
const uint64_t MAX_INLINE_SIZE = 65534;
const uint32_t STREAM_READ_SIZE = 8192;

const mxfUL DM_DATA_DEF = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                           0x01, 0x03, 0x02, 0x01, 0x10, 0x00, 0x00, 0x00};
// The three text data keys differ only in their twelfth byte; WriteStreamXMLData picks one by the
// detected byte order.
const mxfKey TEXT_DATA_UNKNOWN_ORDER_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x0c,
                                            0x0d, 0x01, 0x05, 0x0d, 0x01, 0x00, 0x00, 0x00};
const mxfKey TEXT_DATA_BIG_ENDIAN_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x0c,
                                         0x0d, 0x01, 0x05, 0x09, 0x01, 0x00, 0x00, 0x00};
const mxfKey TEXT_DATA_LITTLE_ENDIAN_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x0c,
                                            0x0d, 0x01, 0x05, 0x05, 0x01, 0x00, 0x00, 0x00};

// The scheme ID is a UUID kept in a field typed as a UL, so its two 8-byte halves are swapped, as
// MXF does for a UUID in the place of a UL.
mxfUL scheme_id_from_name(const std::string &name) {
  mxfUUID uuid = create_uuid_from_name(name);
  mxfUL ul;
  mxf_swap_uid((mxfUID *)&ul, (const mxfUID *)&uuid);
  return ul;
}

// Closes the file on every way out, including a throw. unique_ptr does not call it for a null
// pointer, so a failed fopen is not closed.
struct FileCloser {
  void operator()(FILE *file) const { fclose(file); }
};

}  // namespace

const mxfUL EmbeddedXMLTrack::DM_SCHEME_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0c,
                                                 0x0d, 0x01, 0x04, 0x01, 0x04, 0x01, 0x01, 0x00};

EmbeddedXMLTrack::EmbeddedXMLTrack(uint32_t track_index, uint32_t track_id, uint32_t stream_id)
    : mTrackIndex(track_index),
      mTrackId(track_id),
      mStreamId(stream_id),
      mSchemeId(scheme_id_from_name("Default_KIV_Payload_Scheme_ID")),
      mLanguageCodeSet(false),
      mNamespaceSet(false),
      mTextEncoding(UNKNOWN_TEXT_ENCODING),
      mTextEncodingSet(false),
      mByteOrder(UNKNOWN_BYTE_ORDER),
      mByteOrderSet(false),
      mData(nullptr),
      mDataSize(0),
      mIsGenericStream(false) {}

void EmbeddedXMLTrack::SetSchemeId(const std::string &name) { mSchemeId = scheme_id_from_name(name); }

void EmbeddedXMLTrack::SetLanguageCode(const std::string &code) {
  mLanguageCode = code;
  // The flag, not the text, marks the value as set, so even an empty string keeps the detected one
  // from being used. The setters below work the same way.
  mLanguageCodeSet = true;
}

void EmbeddedXMLTrack::SetNamespace(const std::string &ns) {
  mNamespace = ns;
  mNamespaceSet = true;
}

void EmbeddedXMLTrack::SetTextEncoding(TextEncoding encoding) {
  mTextEncoding = encoding;
  mTextEncodingSet = true;
}

void EmbeddedXMLTrack::SetByteOrder(ByteOrder byte_order) {
  mByteOrder = byte_order;
  mByteOrderSet = true;
}

void EmbeddedXMLTrack::SetSource(const std::string &filename) {
  mSourceFilename = filename;
  mXMLWriterHelper.ExtractInfo(filename);
  mDataSize = mXMLWriterHelper.GetDataSize();
  // A large file is only measured here. In a fresh track mData stays null, which later tells
  // WriteStreamXMLData to read the file again, so the file must stay in place until then.
  if (mDataSize > MAX_INLINE_SIZE) return;

  std::unique_ptr<FILE, FileCloser> file(fopen(filename.c_str(), "rb"));
  if (!file) KIV_THROW("Failed to open XML file '%s': %s", filename.c_str(), kiv_strerror(errno).c_str());
  mOwnedData.resize((size_t)mDataSize);
  size_t num_read = fread(mOwnedData.data(), 1, mOwnedData.size(), file.get());
  // A short read fails only on a read error. If the file merely ended early, the bytes that were
  // read become the document and mDataSize is lowered to match.
  if (num_read != mOwnedData.size() && ferror(file.get())) {
    KIV_THROW("Failed to read %lld bytes from '%s': %s", (long long)mDataSize, filename.c_str(),
              kiv_strerror(errno).c_str());
  }
  mOwnedData.resize(num_read);
  mData = mOwnedData.data();
  mDataSize = num_read;
}

// Without copy only the pointer is kept, so the caller's bytes must stay valid until the track has
// finished with them. Data of any size stays in memory here; above the inline limit it is written
// to the stream straight from there.
void EmbeddedXMLTrack::SetSource(const uint8_t *data, uint32_t size, bool copy) {
  mXMLWriterHelper.ExtractInfo(data, size);
  if (copy) {
    mOwnedData.assign(data, data + size);
    mData = mOwnedData.data();
  } else {
    mData = data;
  }
  mDataSize = size;
}

void EmbeddedXMLTrack::AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata,
                                         klvobj::MaterialPackage *material_package) {
  if (!mLanguageCodeSet) mLanguageCode = mXMLWriterHelper.GetLanguageCode();
  if (!mNamespaceSet) mNamespace = mXMLWriterHelper.GetNamespace();
  if (!mTextEncodingSet) mTextEncoding = mXMLWriterHelper.GetTextEncoding();
  if (mTextEncoding == UTF8_TEXT_ENCODING) {
    mByteOrder = NO_BYTE_ORDER;
  } else {
    if (!mByteOrderSet) mByteOrder = mXMLWriterHelper.GetByteOrder();
    // UTF-16 text is whole 2-byte units
    if (mTextEncoding == UTF16_TEXT_ENCODING) mDataSize &= ~(uint64_t)1;
  }

  klvobj::StaticTrack *track = new klvobj::StaticTrack(header_metadata);
  material_package->appendTracks(track);
  track->setTrackID(mTrackId);
  // Descriptive metadata has no essence element for a track number to refer to.
  track->setTrackNumber(0);
  klvobj::Sequence *sequence = new klvobj::Sequence(header_metadata);
  track->setSequence(sequence);
  sequence->setDataDefinition(DM_DATA_DEF);
  klvobj::DMSegment *segment = new klvobj::DMSegment(header_metadata);
  sequence->appendStructuralComponents(segment);
  segment->setDataDefinition(DM_DATA_DEF);
  klvobj::TextBasedDMFramework *framework = new klvobj::TextBasedDMFramework(header_metadata);
  segment->setDMFramework(framework);

  // The kind of text set follows the encoding found in the data, not one set by the caller.
  TextEncoding detected = mXMLWriterHelper.GetTextEncoding();
  klvobj::TextBasedObject *text_object;
  // 65534 bytes still go inline and 65535 do not. Text in neither UTF-8 nor UTF-16 goes to a
  // stream whatever its size, as the inline sets exist only for those two.
  if (mDataSize > MAX_INLINE_SIZE || (detected != UTF16_TEXT_ENCODING && detected != UTF8_TEXT_ENCODING)) {
    klvobj::GenericStreamTextBasedSet *stream_set = new klvobj::GenericStreamTextBasedSet(header_metadata);
    stream_set->setGenericStreamSID(mStreamId);
    mIsGenericStream = true;
    text_object = stream_set;
  } else {
    // The size fits the 16-bit length because this branch takes at most 65534 bytes. The data is
    // in memory, since SetSource loads each file within that limit.
    klvobj::ByteArray bytes = {const_cast<uint8_t *>(mData), (uint16_t)mDataSize};
    if (detected == UTF16_TEXT_ENCODING) {
      klvobj::UTF16TextBasedSet *utf16_set = new klvobj::UTF16TextBasedSet(header_metadata);
      utf16_set->setUTF16TextData(bytes);
      text_object = utf16_set;
    } else {
      klvobj::UTF8TextBasedSet *utf8_set = new klvobj::UTF8TextBasedSet(header_metadata);
      utf8_set->setUTF8TextData(bytes);
      text_object = utf8_set;
    }
  }
  framework->setTextBasedObject(text_object);
  text_object->setTextBasedMetadataPayloadSchemaID(mSchemeId);
  text_object->setTextMIMEMediaType("application/xml");
  text_object->setRFC5646TextLanguageCode(mLanguageCode);
  // With no namespace, detected or set, the description is left out rather than written empty.
  if (!mNamespace.empty()) text_object->setTextDataDescription(mNamespace);
}

void EmbeddedXMLTrack::WriteGenericStreamPartition(klvobj::File *mxf_file) {
  // The stream ID is the one AddHeaderMetadata stored in the text set, which is how a reader finds
  // the document from the header.
  klvobj::Partition *partition = start_generic_stream_partition(mxf_file, mStreamId);
  WriteStreamXMLData(mxf_file);
  partition->fillToKag(mxf_file);
}

void EmbeddedXMLTrack::WriteStreamXMLData(klvobj::File *mxf_file) {
  const mxfKey *key = &TEXT_DATA_UNKNOWN_ORDER_KEY;
  // Text without a byte order shares the big-endian key; an unknown order keeps the key chosen
  // above.
  switch (mXMLWriterHelper.GetByteOrder()) {
    case NO_BYTE_ORDER:
    case BIG_ENDIAN_BYTE_ORDER:
      key = &TEXT_DATA_BIG_ENDIAN_KEY;
      break;
    case LITTLE_ENDIAN_BYTE_ORDER:
      key = &TEXT_DATA_LITTLE_ENDIAN_KEY;
      break;
    case UNKNOWN_BYTE_ORDER:
      break;
  }
  uint8_t llen = mxf_get_llen(mxf_file->getCFile(), mDataSize);
  // The length field takes at least 4 bytes, and more when the size needs them.
  mxf_file->writeFixedKL(key, llen < 4 ? 4 : llen, mDataSize);

  if (mData) {
    // The cast loses nothing: data in memory came with a 32-bit size or from a file within the
    // inline limit.
    if (mxf_file->write(mData, (uint32_t)mDataSize) != mDataSize) KIV_THROW("Failed to write XML data");
    return;
  }

  std::unique_ptr<FILE, FileCloser> file(fopen(mSourceFilename.c_str(), "rb"));
  if (!file) KIV_THROW("Failed to open XML file '%s': %s", mSourceFilename.c_str(), kiv_strerror(errno).c_str());
  std::vector<uint8_t> buffer(STREAM_READ_SIZE);
  uint64_t remaining = mDataSize;
  // A document of 20000 bytes is copied in steps of 8192, 8192 and 3616.
  while (remaining > 0) {
    size_t count = remaining < STREAM_READ_SIZE ? (size_t)remaining : STREAM_READ_SIZE;
    // The length is already written, so a file that has become shorter since SetSource must fail
    // here; otherwise the value would end before its stated length.
    if (fread(buffer.data(), 1, count, file.get()) != count) {
      KIV_THROW("Failed to read %zu bytes from '%s': %s", count, mSourceFilename.c_str(), kiv_strerror(errno).c_str());
    }
    if (mxf_file->write(buffer.data(), (uint32_t)count) != count) KIV_THROW("Failed to write XML data");
    remaining -= count;
  }
}

}  // namespace kiv
