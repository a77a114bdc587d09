/*
 * Extracts a timed text document and its ancillary resources from the generic streams of a file.
 * SetBodySID has to be called with a non-zero id before the document is read, because the
 * constructor leaves it 0 and the document reads assert on it. Single reads end in ReadStream,
 * which chooses the kind of output from the pointers given. The read of several streams uses
 * ReadStream for each when the partitions are known, and otherwise registers them all on one walk.
 * The manifest in the track record links resource ids to stream ids.
 */
#include "src/mxf_reader/MXFTimedTextTrackReader.h"

#include <memory>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "objects/ValueOperators.h"
#include "src/common/KIVException.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_helper/TimedTextMXFResourceProvider.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/mxf_reader/GenericStreamReader.h"
#include "src/mxf_reader/GenericStreamWalk.h"
#include "src/mxf_reader/MXFFileIndex.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"

using namespace kiv;

MXFTimedTextTrackReader::MXFTimedTextTrackReader(MXFFileReader *file_reader, size_t track_index,
                                                 MXFTrackInfo *track_info, klvobj::FileDescriptor *file_descriptor,
                                                 klvobj::SourcePackage *file_source_package)
    : MXFFileTrackReader(file_reader, track_index, track_info, file_descriptor, file_source_package),
      mBodySID(0),
      mTimedTextKey(g_TimedText_esselement_key) {
  // The base class is already constructed at this point, so its destructor runs when the body
  // throws. Letting go of the record first keeps that destructor from touching it.
  try {
    KIV_ASSERT(track_info->essence_type == Timed_Text);
  } catch (...) {
    // The record stays the caller's when the construction fails.
    ReleaseTrackInfo();
    throw;
  }
  // The element key ends with the low three bytes of the track number.
  uint32_t track_number = track_info->file_track_number;
  // The casts keep one byte each and the top byte is dropped: track number 0x15020B03 gives the
  // octets 0x02, 0x0B and 0x03.
  mTimedTextKey.octet13 = (uint8_t)(track_number >> 16);
  mTimedTextKey.octet14 = (uint8_t)(track_number >> 8);
  mTimedTextKey.octet15 = (uint8_t)track_number;
}

MXFTimedTextTrackReader::~MXFTimedTextTrackReader() {}

int16_t MXFTimedTextTrackReader::GetPrecharge(int64_t position, bool limit_to_available) const {
  (void)position;
  (void)limit_to_available;
  // Timed text has no frames that depend on earlier ones, so the position is not even checked.
  return 0;
}

int16_t MXFTimedTextTrackReader::GetAvailablePrecharge(int64_t position) const {
  // Precharge is a negative count of the positions before this one: position 10 gives -10, and a
  // negative position gives 0.
  return position >= 0 ? (int16_t)(-position) : 0;
}

int16_t MXFTimedTextTrackReader::GetRollout(int64_t position, bool limit_to_available) const {
  (void)position;
  (void)limit_to_available;
  return 0;
}

int16_t MXFTimedTextTrackReader::GetAvailableRollout(int64_t position) const {
  int64_t duration = GetDuration();
  // Counts the positions after this one. With a duration of 100, position 30 gives 69, the last
  // position 99 gives 0, and so does anything past the end.
  return position < duration ? (int16_t)(duration - position - 1) : 0;
}

// The manifest belongs to the track record, which deletes it, so the caller must not free it or
// keep it longer than the record. A record of another class also gives null.
TimedTextManifest *MXFTimedTextTrackReader::GetManifest() const {
  MXFDataTrackInfo *data_info = dynamic_cast<MXFDataTrackInfo *>(GetTrackInfo());
  return data_info ? data_info->timed_text_manifest : nullptr;
}

void MXFTimedTextTrackReader::ReadTimedText(FILE *file, uint8_t **data, size_t *size, ByteRanges *ranges) {
  KIV_ASSERT(mBodySID != 0);
  ReadStream(mBodySID, &mTimedTextKey, file, data, size, ranges);
}

void MXFTimedTextTrackReader::ReadTimedText(FILE *file, const std::vector<std::pair<uint32_t, FILE *>> &resources) {
  KIV_ASSERT(mBodySID != 0);
  // With the partitions known, each stream can be read by itself, one after another.
  if (GetFileReader()->HaveAllPartitions()) {
    ReadStream(mBodySID, &mTimedTextKey, file, nullptr, nullptr, nullptr);
    for (const std::pair<uint32_t, FILE *> &resource : resources)
      ReadStream(resource.first, &g_TimedTextAnc_esselement_key, resource.second, nullptr, nullptr, nullptr);
    return;
  }
  // Adding the streams writes nothing yet; they must all be registered before Run, which makes the
  // single pass.
  GenericStreamWalk walk(GetFileReader()->GetFile());
  AddTimedTextStreams(&walk, file, resources);
  walk.Run();
  walk.Check();
}

// The FILE pointers go into the walk, so they have to stay open until the caller has run it.
// Resources use the ancillary key and the document uses the key built from the track number.
void MXFTimedTextTrackReader::AddTimedTextStreams(GenericStreamWalk *walk, FILE *file,
                                                  const std::vector<std::pair<uint32_t, FILE *>> &resources) {
  KIV_ASSERT(mBodySID != 0);
  walk->AddStream(mBodySID, std::vector<mxfUL>(1, mTimedTextKey), file);
  for (const std::pair<uint32_t, FILE *> &resource : resources)
    walk->AddStream(resource.first, std::vector<mxfUL>(1, g_TimedTextAnc_esselement_key), resource.second);
}

void MXFTimedTextTrackReader::ReadAncillaryResourceById(mxfUUID resource_id, FILE *file, uint8_t **data, size_t *size,
                                                        ByteRanges *ranges) {
  // 0 stands for "not found", so a missing manifest, an unlisted id and a resource listed with
  // stream 0 all end in the same exception. The first matching entry wins.
  uint32_t stream_id = 0;
  TimedTextManifest *manifest = GetManifest();
  if (manifest) {
    for (const TimedTextAncillaryResource &resource : manifest->ancillary_resources) {
      if (resource.resource_id == resource_id) {
        stream_id = resource.stream_id;
        break;
      }
    }
  }
  if (stream_id == 0) KIV_THROW("Unknown timed text ancillary resource id");
  ReadStream(stream_id, &g_TimedTextAnc_esselement_key, file, data, size, ranges);
}

// The manifest is not consulted, so the caller answers for the stream id.
void MXFTimedTextTrackReader::ReadAncillaryResourceByStreamId(uint32_t stream_id, FILE *file, uint8_t **data,
                                                              size_t *size, ByteRanges *ranges) {
  ReadStream(stream_id, &g_TimedTextAnc_esselement_key, file, data, size, ranges);
}

TimedTextMXFResourceProvider *MXFTimedTextTrackReader::CreateResourceProvider() {
  MXFFileReader *file_reader = GetFileReader();
  std::unique_ptr<klvobj::File> file(
      file_reader->GetFileFactory()->OpenRead(file_reader->GetFileIndex()->GetFilename(file_reader->GetFileId())));
  // The file handle is released after the provider exists: if its construction throws, the
  // unique_ptr still closes the handle. A later throw from a read destroys the provider the same
  // way.
  std::unique_ptr<TimedTextMXFResourceProvider> provider(new TimedTextMXFResourceProvider(file.get()));
  file.release();

  ByteRanges ranges;
  // Null for the file, data and size selects the byte range output of ReadStream. The ranges are
  // found through this reader's file and apply to the second handle because both open the same
  // filename.
  ReadTimedText(nullptr, nullptr, nullptr, &ranges);
  provider->AddTimedTextResource(ranges);
  TimedTextManifest *manifest = GetManifest();
  if (manifest) {
    for (const TimedTextAncillaryResource &resource : manifest->ancillary_resources) {
      ranges.clear();
      ReadAncillaryResourceByStreamId(resource.stream_id, nullptr, nullptr, nullptr, &ranges);
      provider->AddAncillaryResource(resource.stream_id, ranges);
    }
  }
  return provider.release();
}

// The first usable output wins: the file, then the buffer if both data and size are given, then
// the ranges, whose old content is replaced. With none of them nothing is read out.
void MXFTimedTextTrackReader::ReadStream(uint32_t stream_id, const mxfKey *key, FILE *file, uint8_t **data,
                                         size_t *size, ByteRanges *ranges) {
  GenericStreamReader reader(GetFileReader()->GetFile(), stream_id, std::vector<mxfUL>(1, *key));
  reader.SetWalk(!GetFileReader()->HaveAllPartitions());
  if (file)
    reader.Read(file);
  else if (data && size)
    reader.Read(data, size);
  else if (ranges)
    *ranges = reader.GetFileOffsetRanges();
}
