#ifndef KIV_MXF_TIMED_TEXT_TRACK_READER_H_
#define KIV_MXF_TIMED_TEXT_TRACK_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/mxf_reader/MXFFileTrackReader.h"

namespace kiv {

class GenericStreamWalk;
class TimedTextManifest;
class TimedTextMXFResourceProvider;

// A timed text track: no per-frame essence, but a timed text document in a generic stream and
// ancillary resources in generic streams of their own. The reads throw KIVException.
class MXFTimedTextTrackReader : public MXFFileTrackReader {
 public:
  typedef std::vector<std::pair<int64_t, int64_t>> ByteRanges;

  // Throws KIVException when the record is not a timed text record.
  MXFTimedTextTrackReader(MXFFileReader *file_reader, size_t track_index, MXFTrackInfo *track_info,
                          klvobj::FileDescriptor *file_descriptor, klvobj::SourcePackage *file_source_package);
  ~MXFTimedTextTrackReader() override;

  int64_t GetOrigin() const override { return 0; }
  int16_t GetPrecharge(int64_t position, bool limit_to_available) const override;
  int16_t GetAvailablePrecharge(int64_t position) const override;
  int16_t GetRollout(int64_t position, bool limit_to_available) const override;
  int16_t GetAvailableRollout(int64_t position) const override;

  // The stream that the essence container data names for the track's package.
  void SetBodySID(uint32_t body_sid) { mBodySID = body_sid; }
  uint32_t GetBodySID() const { return mBodySID; }
  mxfUL GetTimedTextKey() const { return mTimedTextKey; }

  // The manifest of the track's record; null when the descriptor gave none.
  TimedTextManifest *GetManifest() const;

  // Into the file when it is given, else into a new buffer the caller owns (delete []), else the
  // file byte ranges of the stream into the list.
  void ReadTimedText(FILE *file, uint8_t **data, size_t *size, ByteRanges *ranges = nullptr);
  // The document and the ancillary resources of the streams listed, in one pass over a file whose
  // partitions were not read (a stream that cannot seek is read once).
  void ReadTimedText(FILE *file, const std::vector<std::pair<uint32_t, FILE *>> &resources);
  // The same streams into the files, by a walk of the file that the caller runs.
  void AddTimedTextStreams(GenericStreamWalk *walk, FILE *file,
                           const std::vector<std::pair<uint32_t, FILE *>> &resources);
  // Throws KIVException for an id that the manifest does not list with a stream.
  void ReadAncillaryResourceById(mxfUUID resource_id, FILE *file, uint8_t **data, size_t *size,
                                 ByteRanges *ranges = nullptr);
  void ReadAncillaryResourceByStreamId(uint32_t stream_id, FILE *file, uint8_t **data, size_t *size,
                                       ByteRanges *ranges = nullptr);

  // Reads the document and every ancillary resource through a second handle on the file; the
  // caller owns it.
  TimedTextMXFResourceProvider *CreateResourceProvider();

 private:
  void ReadStream(uint32_t stream_id, const mxfKey *key, FILE *file, uint8_t **data, size_t *size, ByteRanges *ranges);

  uint32_t mBodySID;
  mxfUL mTimedTextKey;
};

}  // namespace kiv

#endif
