#include "src/clip_writer/ClipWriter.h"

#include "src/as02/AS02Bundle.h"
#include "src/as02/AS02Version.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/d10_mxf/D10File.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/wave/WaveWriter.h"
#include "objects/File.h"

namespace kiv {

namespace {

// The kinds whose writers the toolkit does not have yet: release what the caller handed over,
// then refuse with the kind's name.
[[noreturn]] void refuse_kind(ClipWriterType type, klvobj::File *file, MXFFileFactory *file_factory,
                              bool take_factory_ownership) {
  delete file;
  if (take_factory_ownership) delete file_factory;
  KIV_THROW("%s clips cannot be written: the %s writer is not available", clip_writer_type_name(type),
            clip_writer_type_name(type));
}

}  // namespace

ClipWriter *ClipWriter::OpenNewAS02Clip(std::string bundle_name, bool create_bundle_dir, mxfRational frame_rate,
                                        MXFFileFactory *file_factory, bool take_factory_ownership) {
  AS02Bundle *bundle = AS02Bundle::OpenNew(bundle_name, create_bundle_dir, file_factory, take_factory_ownership);
  AS02Clip *clip;
  try {
    clip = AS02Version::OpenNewPrimary(bundle, frame_rate);
  } catch (...) {
    delete bundle;
    throw;
  }
  return new ClipWriter(bundle, clip);
}

ClipWriter *ClipWriter::OpenNewOP1AClip(int flavour, klvobj::File *file, mxfRational frame_rate) {
  return new ClipWriter(new OP1AFile(flavour, file, frame_rate));
}

ClipWriter *ClipWriter::OpenNewAvidClip(int, mxfRational, MXFFileFactory *file_factory, bool take_factory_ownership,
                                        std::string) {
  refuse_kind(AVID_CLIP_TYPE, nullptr, file_factory, take_factory_ownership);
}

ClipWriter *ClipWriter::OpenNewD10Clip(int flavour, klvobj::File *file, mxfRational frame_rate) {
  return new ClipWriter(new D10File(flavour, file, frame_rate));
}

ClipWriter *ClipWriter::OpenNewRDD9Clip(int, klvobj::File *file, mxfRational) {
  refuse_kind(RDD9_CLIP_TYPE, file, nullptr, false);
}

ClipWriter *ClipWriter::OpenNewWaveClip(WaveIO *output) { return new ClipWriter(new WaveWriter(output, true)); }

ClipWriter::ClipWriter(AS02Bundle *bundle, AS02Clip *clip)
    : mType(AS02_CLIP_TYPE),
      mAS02Bundle(bundle),
      mAS02Clip(clip),
      mOP1AClip(nullptr),
      mD10Clip(nullptr),
      mWaveClip(nullptr) {}

ClipWriter::ClipWriter(OP1AFile *clip)
    : mType(OP1A_CLIP_TYPE), mOP1AClip(clip), mD10Clip(nullptr), mWaveClip(nullptr) {}

ClipWriter::ClipWriter(D10File *clip) : mType(D10_CLIP_TYPE), mOP1AClip(nullptr), mD10Clip(clip), mWaveClip(nullptr) {}

ClipWriter::ClipWriter(WaveWriter *clip)
    : mType(WAVE_CLIP_TYPE), mOP1AClip(nullptr), mD10Clip(nullptr), mWaveClip(clip) {}

OP1AFile *ClipWriter::OP1AFileOrIgnored() const {
  if (mType != AS02_CLIP_TYPE && mType != OP1A_CLIP_TYPE && mType != WAVE_CLIP_TYPE) KIV_ASSERT(false);
  return mOP1AClip;
}

ClipWriter::~ClipWriter() {
  // The writers go before the track wrappers, which hold pointers into them but never use them
  // when destroyed. The bundle goes before its version file, which does not use it when destroyed.
  delete mAS02Bundle;
  delete mAS02Clip;
  delete mOP1AClip;
  delete mD10Clip;
  delete mWaveClip;
  for (ClipWriterTrack *track : mTracks) delete track;
}

void ClipWriter::SetClipName(std::string name) {
  if (mAS02Clip) mAS02Clip->SetClipName(name);
  if (mD10Clip)
    mD10Clip->SetClipName(name);
  else if (OP1AFile *file = OP1AFileOrIgnored())
    file->SetClipName(name);
}

void ClipWriter::SetStartTimecode(Timecode start_timecode) {
  switch (mType) {
    case AS02_CLIP_TYPE:
      mAS02Clip->SetStartTimecode(start_timecode);
      break;
    case OP1A_CLIP_TYPE:
      mOP1AClip->SetStartTimecode(start_timecode);
      break;
    case D10_CLIP_TYPE:
      mD10Clip->SetStartTimecode(start_timecode);
      break;
    case WAVE_CLIP_TYPE:
      mWaveClip->SetStartTimecode(start_timecode);
      break;
    default:
      KIV_ASSERT(false);
  }
}

void ClipWriter::SetAuxiliaryTimecodes(const std::vector<Timecode> &) {
  // Only the Avid kind carries auxiliary timecodes; every other kind, the invalid one too, ignores them.
}

void ClipWriter::SetProductInfo(std::string company_name, std::string product_name, mxfProductVersion product_version,
                                std::string version, mxfUUID product_uid) {
  if (mAS02Clip) mAS02Clip->SetProductInfo(company_name, product_name, product_version, version, product_uid);
  if (mD10Clip)
    mD10Clip->SetProductInfo(company_name, product_name, product_version, version, product_uid);
  else if (OP1AFile *file = OP1AFileOrIgnored())
    file->SetProductInfo(company_name, product_name, product_version, version, product_uid);
}

void ClipWriter::SetCreationDate(mxfTimestamp creation_date) {
  if (mAS02Clip) mAS02Clip->SetCreationDate(creation_date);
  if (mD10Clip)
    mD10Clip->SetCreationDate(creation_date);
  else if (OP1AFile *file = OP1AFileOrIgnored())
    file->SetCreationDate(creation_date);
}

void ClipWriter::ReserveHeaderMetadataSpace(uint32_t min_bytes) {
  if (mAS02Clip) mAS02Clip->ReserveHeaderMetadataSpace(min_bytes);
  if (mD10Clip)
    mD10Clip->ReserveHeaderMetadataSpace(min_bytes);
  else if (OP1AFile *file = OP1AFileOrIgnored())
    file->ReserveHeaderMetadataSpace(min_bytes);
}

void ClipWriter::ForceWriteCBEDuration0(bool force) {
  if (mD10Clip)
    mD10Clip->ForceWriteCBEDuration0(force);
  else if (OP1AFile *file = OP1AFileOrIgnored())
    file->ForceWriteCBEDuration0(force);
}

void ClipWriter::AddWaveChunk(WaveChunk *chunk, bool take_ownership) {
  switch (mType) {
    case OP1A_CLIP_TYPE:
      mOP1AClip->AddWaveChunk(chunk, take_ownership);
      break;
    case AS02_CLIP_TYPE:
    case D10_CLIP_TYPE:
      break;
    case WAVE_CLIP_TYPE:
      mWaveClip->AddChunk(chunk, take_ownership);
      break;
    default:
      KIV_ASSERT(false);
  }
}

void ClipWriter::AddADMWaveChunk(WaveChunk *chunk, bool take_ownership,
                                 const std::vector<mxfUL> &profile_and_level_labels) {
  switch (mType) {
    case OP1A_CLIP_TYPE:
      mOP1AClip->AddADMWaveChunk(chunk, take_ownership, profile_and_level_labels);
      break;
    case AS02_CLIP_TYPE:
    case D10_CLIP_TYPE:
      break;
    case WAVE_CLIP_TYPE:
      // a WAVE file has nowhere to carry the labels
      mWaveClip->AddChunk(chunk, take_ownership);
      break;
    default:
      KIV_ASSERT(false);
  }
}

ClipWriterTrack *ClipWriter::CreateTrack(EssenceType essence_type, std::string) {
  ClipWriterTrack *track = nullptr;
  switch (mType) {
    case AS02_CLIP_TYPE:
      track = new ClipWriterTrack(essence_type, mAS02Clip->CreateTrack(essence_type));
      break;
    case OP1A_CLIP_TYPE:
      track = new ClipWriterTrack(essence_type, mOP1AClip->CreateTrack(essence_type));
      break;
    case D10_CLIP_TYPE:
      track = new ClipWriterTrack(essence_type, mD10Clip->CreateTrack(essence_type));
      break;
    case WAVE_CLIP_TYPE:
      KIV_CHECK(essence_type == WAVE_PCM);
      track = new ClipWriterTrack(WAVE_PCM, mWaveClip->CreateTrack());
      break;
    default:
      KIV_ASSERT(false);
  }
  mTracks.push_back(track);
  return track;
}

ClipWriterTrack *ClipWriter::CreateXMLTrack() {
  ClipWriterTrack *track = nullptr;
  switch (mType) {
    case OP1A_CLIP_TYPE:
      track = new ClipWriterTrack(mOP1AClip->CreateXMLTrack());
      break;
    case D10_CLIP_TYPE:
      track = new ClipWriterTrack(mD10Clip->CreateXMLTrack());
      break;
    default:
      KIV_ASSERT(false);
  }
  mTracks.push_back(track);
  return track;
}

void ClipWriter::PrepareHeaderMetadata() {
  if (mAS02Clip) mAS02Clip->PrepareHeaderMetadata();
  if (mD10Clip)
    mD10Clip->PrepareHeaderMetadata();
  else if (OP1AFile *file = OP1AFileOrIgnored())
    file->PrepareHeaderMetadata();
}

void ClipWriter::PrepareWrite() {
  switch (mType) {
    case AS02_CLIP_TYPE:
      mAS02Clip->PrepareWrite();
      break;
    case OP1A_CLIP_TYPE:
      mOP1AClip->PrepareWrite();
      break;
    case D10_CLIP_TYPE:
      mD10Clip->PrepareWrite();
      break;
    case WAVE_CLIP_TYPE:
      mWaveClip->PrepareWrite();
      break;
    default:
      KIV_ASSERT(false);
  }
}

void ClipWriter::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples) {
  GetTrack(track_index)->WriteSamples(data, size, num_samples);
}

void ClipWriter::CompleteWrite() {
  switch (mType) {
    case AS02_CLIP_TYPE:
      mAS02Clip->CompleteWrite();
      mAS02Bundle->FinalizeBundle();
      break;
    case OP1A_CLIP_TYPE:
      mOP1AClip->CompleteWrite();
      break;
    case D10_CLIP_TYPE:
      mD10Clip->CompleteWrite();
      break;
    case WAVE_CLIP_TYPE:
      mWaveClip->CompleteWrite();
      break;
    default:
      KIV_ASSERT(false);
  }
}

klvobj::HeaderMetadata *ClipWriter::GetHeaderMetadata() const {
  if (mType == UNKNOWN_CLIP_TYPE) KIV_ASSERT(false);
  if (mD10Clip) return mD10Clip->GetHeaderMetadata();
  return mOP1AClip ? mOP1AClip->GetHeaderMetadata() : nullptr;
}

klvobj::DataModel *ClipWriter::GetDataModel() const {
  if (mType == UNKNOWN_CLIP_TYPE) KIV_ASSERT(false);
  if (mD10Clip) return mD10Clip->GetDataModel();
  return mOP1AClip ? mOP1AClip->GetDataModel() : nullptr;
}

UniqueIdHelper *ClipWriter::GetTrackIdHelper() {
  if (mAS02Clip) return mAS02Clip->GetTrackIdHelper();
  if (mD10Clip) return mD10Clip->GetTrackIdHelper();
  if (mType != OP1A_CLIP_TYPE) KIV_ASSERT(false);
  return mOP1AClip->GetTrackIdHelper();
}

UniqueIdHelper *ClipWriter::GetStreamIdHelper() {
  if (mAS02Clip) return mAS02Clip->GetStreamIdHelper();
  if (mD10Clip) return mD10Clip->GetStreamIdHelper();
  if (mType != OP1A_CLIP_TYPE) KIV_ASSERT(false);
  return mOP1AClip->GetStreamIdHelper();
}

mxfRational ClipWriter::GetFrameRate() const {
  switch (mType) {
    case AS02_CLIP_TYPE:
      return mAS02Clip->GetClipFrameRate();
    case OP1A_CLIP_TYPE:
      return mOP1AClip->GetEditRate();
    case D10_CLIP_TYPE:
      return mD10Clip->GetFrameRate();
    case WAVE_CLIP_TYPE:
      return mWaveClip->GetSamplingRate();
    default:
      KIV_ASSERT(false);
  }
}

Timecode ClipWriter::GetStartTimecode() const {
  switch (mType) {
    case OP1A_CLIP_TYPE:
      return mOP1AClip->GetStartTimecode();
    case D10_CLIP_TYPE:
      return mD10Clip->GetStartTimecode();
    case AS02_CLIP_TYPE:
    case WAVE_CLIP_TYPE:
      return Timecode();
    default:
      KIV_ASSERT(false);
  }
}

int64_t ClipWriter::GetDuration() const {
  switch (mType) {
    case AS02_CLIP_TYPE:
      return mAS02Clip->GetDuration();
    case OP1A_CLIP_TYPE:
      return mOP1AClip->GetDuration();
    case D10_CLIP_TYPE:
      return mD10Clip->GetDuration();
    case WAVE_CLIP_TYPE:
      return mWaveClip->GetSampleCount();
    default:
      KIV_ASSERT(false);
  }
}

int64_t ClipWriter::GetInputDuration() const {
  switch (mType) {
    case OP1A_CLIP_TYPE:
      return mOP1AClip->GetInputDuration();
    case D10_CLIP_TYPE:
      return mD10Clip->GetInputDuration();
    case AS02_CLIP_TYPE:
    case WAVE_CLIP_TYPE:
      return -1;
    default:
      KIV_ASSERT(false);
  }
}

uint32_t ClipWriter::GetWaveChunkStreamID(mxfRIFFChunkIDType chunk_id) const {
  if (mType != OP1A_CLIP_TYPE) KIV_THROW("Clip type does not support Wave chunks");
  return mOP1AClip->GetWaveChunkStreamID(chunk_id);
}

uint32_t ClipWriter::GetADMWaveChunkStreamID(mxfRIFFChunkIDType chunk_id) const {
  if (mType != OP1A_CLIP_TYPE) KIV_THROW("Clip type does not support Wave chunks");
  return mOP1AClip->GetADMWaveChunkStreamID(chunk_id);
}

ClipWriterTrack *ClipWriter::GetTrack(uint32_t track_index) const {
  KIV_CHECK(track_index < mTracks.size());
  return mTracks[track_index];
}

}  // namespace kiv
