#ifndef KIV_RDD6_METADATA_FRAME_H_
#define KIV_RDD6_METADATA_FRAME_H_

#include <cstdint>
#include <string>
#include <vector>

#include "src/common/BitBuffer.h"
#include "src/common/ByteArray.h"
#include "src/common/XMLWriter.h"
#include "src/st436/RDD6GetBitBuffer.h"
#include "src/st436/RDD6MetadataSequence.h"
#include "src/st436/RDD6MetadataSubFrame.h"

namespace kiv {

// One RDD 6 metadata frame: a first and a second subframe (owned, each may be absent), carried
// in the 8-bit form by two SMPTE ST 2020 ANC packets. Malformed input fails with KIVException
// after logging; checksum mismatches and missing sync words are warnings.
class RDD6MetadataFrame {
 public:
  static const uint16_t END_FRAME_SYNC_WORD = 0x0a0a;

  // The user data span of an ST 2020 payload (DID, SDID, count, data); null and 0 for a payload
  // that is null or shorter than 4 bytes, or whose count is 0. Bytes after the count are ignored.
  static void ParseST2020Header(const uint8_t *data, uint32_t size, const uint8_t **out, uint32_t *out_size);
  // Which subframe an ST 2020 payload holds; false when it holds none.
  static bool GetST2020SubFrameIndex(const uint8_t *data, uint32_t size, bool *first);

 public:
  RDD6MetadataFrame();
  ~RDD6MetadataFrame();

  RDD6MetadataFrame(const RDD6MetadataFrame &) = delete;
  RDD6MetadataFrame &operator=(const RDD6MetadataFrame &) = delete;

  // Either payload may be null or empty. The two spans are read as one stream; a subframe is
  // replaced only when its own sync word is met (a first subframe also drops the second).
  // Parsed payloads point into the given bytes until BufferPayloads.
  void ParseST2020(const uint8_t *data_a, uint32_t size_a, const uint8_t *data_b, uint32_t size_b);
  void Parse8Bit(const uint8_t *data_a, uint32_t size_a, const uint8_t *data_b, uint32_t size_b);
  void Parse8Bit(RDD6GetBitBuffer *buffer);

  // Appends one ST 2020 payload holding the first or the second subframe. A subframe of more
  // than 255 bytes cannot be counted in the header and is refused; a failure leaves out as it was.
  void ConstructST2020(ByteArray *out, uint8_t sdid, bool first) const;
  // Appends the 8-bit form; first_size (may be null) receives the output size after the first
  // subframe.
  void Construct8Bit(ByteArray *out, uint32_t *first_size) const;
  void Construct8Bit(PutBitBuffer *buffer, uint32_t *first_size) const;

  // The XML form. Every failure gives false, with nothing logged here: the document may be
  // incomplete and the caller must test the result.
  bool UnparseXML(XMLWriter *writer) const;
  bool UnparseXML(const std::string &filename) const;

  // Reads the XML form into this frame, which is emptied first and again on failure; false after
  // logging when the file cannot be read or is not a valid document.
  bool ParseXML(const std::string &filename);

  void Reset();
  // Makes the frame independent of the bytes it was parsed from.
  void BufferPayloads();

  // Both work on the first data segment with id 1 of the first subframe, if there is one.
  void GetDescriptionTextChars(std::vector<uint8_t> *chars) const;
  void SetCumulativeDescriptionTextChars(const std::vector<std::string> &cumulative_desc_chars);

  // Static sequences: init once, then per output frame update, use the frame, and advance the
  // sequence. A parsed frame needs BufferPayloads before it is updated.
  void InitStaticSequence(RDD6MetadataSequence *sequence) const;
  void UpdateStaticFrame(const RDD6MetadataSequence *sequence);
  void UpdateStaticFrameForXML(const RDD6MetadataSequence *sequence);

 public:
  RDD6MetadataSubFrame *first_sub_frame;
  RDD6MetadataSubFrame *second_sub_frame;
  uint16_t end_frame_sync;
};

}  // namespace kiv

#endif
