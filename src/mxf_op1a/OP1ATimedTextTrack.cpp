/*
 * Carries a timed text document and its ancillary resources, taken from a resource provider if one
 * is set and otherwise from the named files. SetSource copies the manifest and assigns stream ids.
 * AddHeaderMetadata then builds the material and file source tracks, with -1 where the duration is
 * unknown, and UpdateTrackMetadata fills in the durations through the pointers kept from that
 * call. The sample writing methods throw, because the essence does not arrive through them.
 */
#include "src/mxf_op1a/OP1ATimedTextTrack.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "src/mxf_helper/HeaderMetadataHelper.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

const uint32_t TIMECODE_TRACK_ID = 901;
const char TIMECODE_TRACK_NAME[] = "TC1";
const uint32_t COPY_BLOCK_SIZE = 4096;

const mxfKey DOCUMENT_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                     0x0d, 0x01, 0x03, 0x01, 0x17, 0x01, 0x0b, 0x01};
const mxfKey ANCILLARY_RESOURCE_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x0c,
                                       0x0d, 0x01, 0x05, 0x09, 0x01, 0x00, 0x00, 0x00};

// The BER length field of an element of this size: at least 4 bytes.
uint8_t element_llen(klvobj::File *mxf_file, uint64_t size) {
  uint8_t llen = mxf_get_llen(mxf_file->getCFile(), size);
  return llen < 4 ? 4 : llen;
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
  void operator()(FILE *file) const { fclose(file); }
};

}  // namespace

OP1ATimedTextTrack::OP1ATimedTextTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id,
                                       uint8_t track_type_number, mxfRational frame_rate, EssenceType essence_type)
    : OP1ATrack(file, track_index, track_id, track_type_number, frame_rate, essence_type),
      mDuration(-1),
      mStart(0),
      mFileSourcePackage(nullptr),
      mMaterialTrack(nullptr),
      mFileSourceTrack(nullptr),
      mResourceProvider(nullptr) {
  mTimedTextDescriptorHelper = dynamic_cast<TimedTextMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mTimedTextDescriptorHelper);
  mBodySID = file->CreateStreamId();
  mIndexSID = file->CreateStreamId();
  SetElementKeyAndTrackNumber(0x17, 0x01, 0x0b, 0x01);
}

// The track owns the provider handed to SetResourceProvider; deleting null does nothing when none
// was set.
OP1ATimedTextTrack::~OP1ATimedTextTrack() { delete mResourceProvider; }

void OP1ATimedTextTrack::SetSource(const TimedTextManifest *manifest) {
  // the start becomes a Filler's length
  if (manifest->start < 0) KIV_THROW("Timed text start %lld is negative", (long long)manifest->start);
  mTimedTextFilename = manifest->filename;
  mManifest = *manifest;
  mAncillaryResources.clear();
  mResourceIds.clear();
  for (TimedTextAncillaryResource &resource : mManifest.ancillary_resources) {
    // The manifest's own id is kept before a new stream id replaces it, because the provider looks
    // resources up by the old one. Ids 5 and 7 stay in mResourceIds at indexes 0 and 1, while
    // mAncillaryResources gets the new ids at the same indexes.
    mResourceIds.push_back(resource.stream_id);
    resource.stream_id = mOP1AFile->CreateStreamId();
    mAncillaryResources.push_back(resource);
  }
  mStart = mManifest.start;
  // The helper is given the member copy, which lives as long as the track, and not the caller's
  // manifest. This comes after the loop, so the copy already holds the new stream ids.
  mTimedTextDescriptorHelper->SetManifest(&mManifest);
}

void OP1ATimedTextTrack::SetResourceProvider(TimedTextMXFResourceProvider *provider) {
  // Setting the same provider again must not delete the object that is being kept.
  if (provider == mResourceProvider) return;
  delete mResourceProvider;
  mResourceProvider = provider;
}

uint32_t OP1ATimedTextTrack::GetAncillaryResourceStreamId(size_t index) const {
  KIV_ASSERT(index < mAncillaryResources.size());
  return mAncillaryResources[index].stream_id;
}

void OP1ATimedTextTrack::AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata,
                                           klvobj::MaterialPackage *material_package,
                                           klvobj::SourcePackage *file_source_package) {
  // An unknown duration stays -1 here. With a duration of 100 and a start of 25 the clip lasts 75.
  int64_t clip_duration = -1;
  if (mDuration >= 0) {
    if (mStart > mDuration)
      KIV_THROW("Timed text start %lld > single pass MP track duration %lld", (long long)mStart, (long long)mDuration);
    clip_duration = mDuration - mStart;
  }

  mxfUL data_def_ul;
  KIV_CHECK(mxf_get_ddef_label(mDataDef, &data_def_ul));

  klvobj::EssenceContainerData *ess_container_data = new klvobj::EssenceContainerData(header_metadata);
  header_metadata->getPreface()->getContentStorage()->appendEssenceContainerData(ess_container_data);
  ess_container_data->setLinkedPackageUID(file_source_package->getPackageUID());
  ess_container_data->setIndexSID(mIndexSID);
  ess_container_data->setBodySID(mBodySID);

  // The material track spans the whole duration, and a Filler covers the part before the document:
  // for 100 and 25 that is a Filler of 25 followed by a clip of 75.
  mMaterialTrack = AppendPackageTrack(header_metadata, material_package, 0, 0, data_def_ul, mDuration);
  if (mStart > 0) {
    klvobj::StructuralComponent *filler =
        dynamic_cast<klvobj::StructuralComponent *>(header_metadata->createAndWrap(&MXF_SET_K(Filler)));
    KIV_ASSERT(filler);
    // The Filler goes in before the source clip because components play in order and
    // UpdateTrackMetadata expects it at index 0.
    dynamic_cast<klvobj::Sequence *>(mMaterialTrack->getSequence())->appendStructuralComponents(filler);
    filler->setDataDefinition(data_def_ul);
    filler->setDuration(mStart);
  }
  AppendSourceClip(header_metadata, mMaterialTrack, data_def_ul, clip_duration, file_source_package->getPackageUID(),
                   mTrackId);

  if (mOP1AFile->HaveAddTimecodeTrack()) {
    // the document's timeline starts mStart edit units into the file's
    Timecode start_timecode = mOP1AFile->GetStartTimecode();
    start_timecode.AddOffset(mStart, mOP1AFile->GetFrameRate());
    add_timecode_track(header_metadata, file_source_package, TIMECODE_TRACK_NAME, TIMECODE_TRACK_ID, mEditRate, 0,
                       clip_duration, start_timecode);
  }

  mFileSourceTrack =
      AppendPackageTrack(header_metadata, file_source_package, mTrackNumber, 0, data_def_ul, clip_duration);
  // The null package id and track 0 end the chain of source references here.
  AppendSourceClip(header_metadata, mFileSourceTrack, data_def_ul, clip_duration, g_Null_UMID, 0);

  klvobj::FileDescriptor *descriptor = mDescriptorHelper->CreateFileDescriptor(header_metadata);
  file_source_package->setDescriptor(descriptor);
  descriptor->setLinkedTrackID(mTrackId);
  if (clip_duration >= 0) descriptor->setContainerDuration(clip_duration);

  // UpdateTrackMetadata changes these objects in place, so AddHeaderMetadata has to run before it.
  mFileSourcePackage = file_source_package;
}

// Replaces the durations once the material package length is known. For 250 with a start of 50,
// the material sequence gets 250, its Filler stays at 50, and the clip, the file source tracks and
// the descriptor get 200.
void OP1ATimedTextTrack::UpdateTrackMetadata(int64_t mp_duration) {
  if (mp_duration < mStart)
    KIV_THROW("Timed text start %lld > MP track duration %lld", (long long)mStart, (long long)mp_duration);
  int64_t clip_duration = mp_duration - mStart;

  klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(mMaterialTrack->getSequence());
  KIV_ASSERT(sequence);
  sequence->setDuration(mp_duration);
  std::vector<klvobj::StructuralComponent *> components = sequence->getStructuralComponents();
  // A single component means that AddHeaderMetadata added no Filler, so the clip fills the whole
  // sequence.
  if (components.size() == 1) {
    components[0]->setDuration(mp_duration);
  } else {
    KIV_ASSERT(components.size() == 2);
    klvobj::StructuralComponent *start_filler = components[0];
    KIV_ASSERT(*start_filler->getKey() == MXF_SET_K(Filler));
    klvobj::SourceClip *source_clip = dynamic_cast<klvobj::SourceClip *>(components[1]);
    KIV_ASSERT(source_clip);
    source_clip->setDuration(clip_duration);
  }

  // The loop covers the timecode track too, if one was added, so it ends up as long as the
  // document's track.
  for (klvobj::GenericTrack *generic_track : mFileSourcePackage->getTracks()) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
    if (!track) continue;
    sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
    KIV_ASSERT(sequence);
    sequence->setDuration(clip_duration);
    components = sequence->getStructuralComponents();
    if (!components.empty()) components[0]->setDuration(clip_duration);
  }
  dynamic_cast<klvobj::FileDescriptor *>(mFileSourcePackage->getDescriptor())->setContainerDuration(clip_duration);
}

// Writes a segment with a single entry, since the whole document is one element. An edit unit byte
// count of 0 means that the size is not constant and the entry is used instead.
void OP1ATimedTextTrack::WriteIndexTable(klvobj::File *mxf_file, klvobj::Partition *partition) {
  klvobj::IndexTableSegment segment;
  segment.setInstanceUID(generate_uuid());
  segment.setIndexEditRate(mEditRate);
  segment.setIndexStartPosition(0);
  segment.setIndexDuration(1);
  segment.setIndexSID(mIndexSID);
  segment.setBodySID(mBodySID);
  segment.setEditUnitByteCount(0);
  segment.appendIndexEntry(0, 0, 0x80, 0, std::vector<uint32_t>(), std::vector<mxfRational>());
  segment.write(mxf_file, partition, nullptr);
}

void OP1ATimedTextTrack::WriteEssenceContainer(klvobj::File *mxf_file, klvobj::Partition *partition) {
  if (mResourceProvider) {
    int64_t size = mResourceProvider->GetTimedTextResourceSize();
    mResourceProvider->OpenTimedTextResource();
    WriteProviderData(mxf_file, &DOCUMENT_ELEMENT_KEY, size);
  } else {
    WriteFileData(mxf_file, &DOCUMENT_ELEMENT_KEY, mTimedTextFilename);
  }
  partition->fillToKag(mxf_file);
}

void OP1ATimedTextTrack::WriteAncillaryResource(klvobj::File *mxf_file, klvobj::Partition *partition, size_t index) {
  KIV_ASSERT(index < mAncillaryResources.size());
  if (mResourceProvider) {
    // Zero is refused because the provider finds the resource by this id; the file branch does not
    // use it.
    if (mResourceIds[index] == 0) KIV_THROW("Timed Text manifest ancillary resource has zero stream ID");
    int64_t size = mResourceProvider->GetAncillaryResourceSize(mResourceIds[index]);
    mResourceProvider->OpenAncillaryResource(mResourceIds[index]);
    WriteProviderData(mxf_file, &ANCILLARY_RESOURCE_KEY, size);
  } else {
    WriteFileData(mxf_file, &ANCILLARY_RESOURCE_KEY, mAncillaryResources[index].filename);
  }
  partition->fillToKag(mxf_file);
}

void OP1ATimedTextTrack::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  (void)data;
  (void)size;
  (void)num_samples;
  KIV_THROW("Timed text tracks take no samples");
}

void OP1ATimedTextTrack::WriteSampleInt(const CDataBuffer *data_array, uint32_t array_size) {
  (void)data_array;
  (void)array_size;
  KIV_THROW("Timed text tracks take no samples");
}

void OP1ATimedTextTrack::WriteFileData(klvobj::File *mxf_file, const mxfKey *key, const std::string &filename) {
  std::unique_ptr<FILE, FileCloser> file(fopen(filename.c_str(), "rb"));
  if (!file) KIV_THROW("Failed to open file '%s': %s", filename.c_str(), kiv_strerror(errno).c_str());
  int64_t size = get_file_size(file.get());

  // The length precedes the data, so the size taken above is a promise that the copy loop has to
  // meet exactly. An empty file gives an element of length 0 and skips the loop.
  mxf_file->writeFixedKL(key, element_llen(mxf_file, (uint64_t)size), (uint64_t)size);

  // never more than the length written: a file that grew is refused rather than overrun its element
  uint8_t buffer[COPY_BLOCK_SIZE];
  int64_t copied = 0;
  while (copied < size) {
    // A file of 10000 bytes is copied as 4096, 4096 and 1808 bytes.
    size_t want = (size_t)std::min<int64_t>(COPY_BLOCK_SIZE, size - copied);
    size_t num_read = fread(buffer, 1, want, file.get());
    if (num_read > 0) {
      if (mxf_file->write(buffer, (uint32_t)num_read) != num_read)
        KIV_THROW("Failed to write timed text data from file '%s'", filename.c_str());
      copied += (int64_t)num_read;
    }
    // fread returns less than asked only at the end of the file or on an error; the check after
    // the loop tells the two apart.
    if (num_read < want) break;
  }
  if (copied < size) {
    KIV_THROW("Failed to read all %lld bytes from file '%s': %s", (long long)size, filename.c_str(),
              ferror(file.get()) ? kiv_strerror(errno).c_str() : "end of file");
  }
  if (fgetc(file.get()) != EOF) KIV_THROW("File size is less than read size for file '%s'", filename.c_str());
}

// The caller opens the resource first, as this method only reads from whichever one the provider
// has open.
void OP1ATimedTextTrack::WriteProviderData(klvobj::File *mxf_file, const mxfKey *key, int64_t size) {
  mxf_file->writeFixedKL(key, element_llen(mxf_file, (uint64_t)size), (uint64_t)size);
  uint8_t buffer[COPY_BLOCK_SIZE];
  int64_t copied = 0;
  while (copied < size) {
    size_t num_read = mResourceProvider->Read(buffer, (size_t)std::min<int64_t>(COPY_BLOCK_SIZE, size - copied));
    // A read of 0 bytes before the full size has to throw; otherwise the loop would make no
    // progress and the element would fall short of its written length.
    if (num_read == 0) KIV_THROW("Failed to read timed text resource data");
    if (mxf_file->write(buffer, (uint32_t)num_read) != num_read) KIV_THROW("Failed to write timed text resource data");
    copied += (int64_t)num_read;
  }
}

}  // namespace kiv
