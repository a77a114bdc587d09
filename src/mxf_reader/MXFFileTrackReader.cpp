/*
 * Presents one track of an MXF file by passing most calls on to the file reader that holds it.
 * Reading, seeking, limits, rates and index lookups all act on that shared file reader, so a seek
 * or a limit set through one track applies to its sibling tracks too. The track itself keeps the
 * track record, the frame buffer, a copied AVCI header and the chunks found in its descriptors.
 * The chunks are gathered once, during construction, and stay until the destructor releases them.
 */
#include "src/mxf_reader/MXFFileTrackReader.h"

#include <cstring>
#include <map>
#include <set>

#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/essence_parser/AVCIFrameSizes.h"
#include "src/mxf_helper/ADMCHNAMCAHelper.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFWaveChunk.h"

using namespace kiv;

MXFFileTrackReader::MXFFileTrackReader(MXFFileReader *file_reader, size_t track_index, MXFTrackInfo *track_info,
                                       klvobj::FileDescriptor *file_descriptor,
                                       klvobj::SourcePackage *file_source_package)
    : mFileReader(file_reader),
      mTrackIndex(track_index),
      mTrackInfo(track_info),
      mFileDescriptor(file_descriptor),
      mFileSourcePackage(file_source_package),
      mIsEnabled(true),
      mAVCIHeader(nullptr),
      mWaveCHNA(nullptr) {
  // The wrapper needs a target before the first frame arrives, so it starts with a default one
  // that it owns. A later SetFrameBuffer with another buffer deletes this default.
  mFrameBuffer.SetTargetBuffer(new DefaultFrameBuffer(), true);
  // The destructor does not run for an object whose constructor throws, and the vector would free
  // only its pointers, not the chunks behind them. Chunks gathered before the failure are
  // therefore deleted by hand.
  try {
    CollectWaveChunks();
  } catch (...) {
    // The record stays the caller's when the construction fails.
    DeleteWaveChunks();
    throw;
  }
}

MXFFileTrackReader::~MXFFileTrackReader() {
  // This is null after ReleaseTrackInfo, in which case the delete does nothing and the record
  // stays with the caller.
  delete mTrackInfo;
  delete[] mAVCIHeader;
  DeleteWaveChunks();
}

void MXFFileTrackReader::SetFrameBuffer(FrameBuffer *frame_buffer, bool take_ownership) {
  mFrameBuffer.SetTargetBuffer(frame_buffer, take_ownership);
}

// A file track lies in exactly one file, so the result has one id whatever the flag says.
std::vector<size_t> MXFFileTrackReader::GetFileIds(bool essence_only) const {
  (void)essence_only;
  return std::vector<size_t>(1, mFileReader->GetFileId());
}

void MXFFileTrackReader::GetReadLimits(bool limit_to_available, int64_t *start, int64_t *duration) const {
  mFileReader->GetReadLimits(limit_to_available, start, duration);
}

void MXFFileTrackReader::SetReadLimits() { mFileReader->SetReadLimits(); }

void MXFFileTrackReader::SetReadLimits(int64_t start, int64_t duration, bool seek) {
  mFileReader->SetReadLimits(start, duration, seek);
}

int64_t MXFFileTrackReader::GetReadStartPosition() const { return mFileReader->GetReadStartPosition(); }

int64_t MXFFileTrackReader::GetReadDuration() const { return mFileReader->GetReadDuration(); }

uint32_t MXFFileTrackReader::Read(uint32_t num_samples, bool is_top) { return mFileReader->Read(num_samples, is_top); }

bool MXFFileTrackReader::ReadError() const { return mFileReader->ReadError(); }

std::string MXFFileTrackReader::ReadErrorMessage() const { return mFileReader->ReadErrorMessage(); }

void MXFFileTrackReader::Seek(int64_t position) { mFileReader->Seek(position); }

int64_t MXFFileTrackReader::GetPosition() const { return mFileReader->GetPosition(); }

// Index, precharge and rollout queries go to the file reader's internal variants, with the
// position passed on unchanged.
bool MXFFileTrackReader::GetIndexEntry(MXFIndexEntryExt *entry, int64_t position) const {
  return mFileReader->GetInternalIndexEntry(entry, position);
}

int16_t MXFFileTrackReader::GetPrecharge(int64_t position, bool limit_to_available) const {
  return mFileReader->GetInternalPrecharge(position, limit_to_available);
}

int16_t MXFFileTrackReader::GetAvailablePrecharge(int64_t position) const {
  return mFileReader->GetInternalAvailablePrecharge(position);
}

int16_t MXFFileTrackReader::GetRollout(int64_t position, bool limit_to_available) const {
  return mFileReader->GetInternalRollout(position, limit_to_available);
}

int16_t MXFFileTrackReader::GetAvailableRollout(int64_t position) const {
  return mFileReader->GetInternalAvailableRollout(position);
}

void MXFFileTrackReader::SetNextFramePosition(mxfRational edit_rate, int64_t position) {
  mFileReader->SetNextFramePosition(edit_rate, position);
}

mxfRational MXFFileTrackReader::GetEditRate() const { return mFileReader->GetEditRate(); }

int64_t MXFFileTrackReader::GetDuration() const { return mFileReader->GetDuration(); }

int64_t MXFFileTrackReader::GetOrigin() const { return mFileReader->GetOrigin(); }

std::vector<WaveCHNA::AudioID> MXFFileTrackReader::GetCHNAAudioIDs(uint32_t channel_index) const {
  // Channel indexes count from zero but the CHNA lookup counts from one: index 0 asks for 1 and
  // index 65534 for 65535. Index 65535 is refused because adding one would wrap to 0 in 16 bits.
  if (!mWaveCHNA || channel_index >= UINT16_MAX) return std::vector<WaveCHNA::AudioID>();
  return mWaveCHNA->GetAudioIDs((uint16_t)(channel_index + 1));
}

WaveChunk *MXFFileTrackReader::GetWaveChunk(size_t index) const {
  KIV_CHECK(index < mWaveChunks.size());
  return mWaveChunks[index];
}

// Compares the raw bytes of the id and returns the first match, or null when no chunk has it. The
// chunk still belongs to this track.
WaveChunk *MXFFileTrackReader::GetWaveChunk(mxfRIFFChunkIDType id) const {
  for (MXFWaveChunk *chunk : mWaveChunks) {
    if (memcmp(chunk->Id().id, id.id, sizeof(id.id)) == 0) return chunk;
  }
  return nullptr;
}

void MXFFileTrackReader::SetAVCIHeader(const uint8_t *frame_data, uint32_t frame_data_size) {
  // The size is checked before anything is touched, so a frame that is too short leaves an earlier
  // header as it was.
  KIV_CHECK(frame_data_size >= AVCI_HEADER_SIZE);
  // The buffer is allocated once and then overwritten, so a pointer from GetAVCIHeader stays valid
  // across later calls while its contents change.
  if (!mAVCIHeader) mAVCIHeader = new uint8_t[AVCI_HEADER_SIZE];
  memcpy(mAVCIHeader, frame_data, AVCI_HEADER_SIZE);
}

void MXFFileTrackReader::CollectWaveChunks() {
  // The cast gives null for a descriptor of another kind, and such a track simply has no chunks.
  klvobj::WaveAudioDescriptor *wave = dynamic_cast<klvobj::WaveAudioDescriptor *>(mFileDescriptor);
  if (!wave || !wave->haveSubDescriptors()) return;

  std::map<uint32_t, klvobj::RIFFChunkDefinitionSubDescriptor *> definitions;
  // A separate flag is needed because an empty map can also mean that the package was searched and
  // defines nothing.
  bool have_definitions = false;
  for (klvobj::SubDescriptor *sub_descriptor : wave->getSubDescriptors()) {
    klvobj::RIFFChunkReferencesSubDescriptor *references =
        dynamic_cast<klvobj::RIFFChunkReferencesSubDescriptor *>(sub_descriptor);
    klvobj::ADM_CHNASubDescriptor *chna = dynamic_cast<klvobj::ADM_CHNASubDescriptor *>(sub_descriptor);
    if (references) {
      if (!have_definitions) {
        // The definitions are those of the package's descriptor; a later id replaces an earlier.
        klvobj::GenericDescriptor *package_descriptor = mFileSourcePackage->getDescriptorLight();
        if (package_descriptor && package_descriptor->haveSubDescriptors()) {
          for (klvobj::SubDescriptor *candidate : package_descriptor->getSubDescriptors()) {
            auto *definition = dynamic_cast<klvobj::RIFFChunkDefinitionSubDescriptor *>(candidate);
            if (definition) definitions[definition->getRIFFChunkStreamID()] = definition;
          }
        }
        have_definitions = true;
      }
      std::vector<uint32_t> ids = references->getRIFFChunkStreamIDsArray();
      // The set drops ids repeated within one references descriptor and puts the rest in ascending
      // order: 7, 3, 7 yields 3 and then 7.
      for (uint32_t stream_id : std::set<uint32_t>(ids.begin(), ids.end())) {
        auto found = definitions.find(stream_id);
        if (found == definitions.end()) {
          log_warn("Referenced chunk descriptor with stream id %u does not exist in package descriptor\n", stream_id);
          continue;
        }
        // Room is reserved before the chunk is created, so push_back cannot throw and leak the new
        // object.
        mWaveChunks.reserve(mWaveChunks.size() + 1);
        mWaveChunks.push_back(
            new MXFWaveChunk(mFileReader->GetFile(), found->second, !mFileReader->HaveAllPartitions()));
      }
    } else if (chna) {
      // The conversion comes before the delete: if it throws, mWaveCHNA still points to a live
      // object that the clean-up can delete. With several such descriptors the last one wins.
      WaveCHNA *chunk = convert_adm_chna_descriptor_to_chunk(chna);
      delete mWaveCHNA;
      mWaveCHNA = chunk;
    }
  }
}

// Serves both the failed constructor and the destructor. Pointers handed out by GetWaveChunk and
// GetWaveCHNA are dead afterwards.
void MXFFileTrackReader::DeleteWaveChunks() {
  for (MXFWaveChunk *chunk : mWaveChunks) delete chunk;
  mWaveChunks.clear();
  delete mWaveCHNA;
  mWaveCHNA = nullptr;
}
