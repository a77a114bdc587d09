/*
 * Gives one interface to six kinds of clip writer. An OpenNew function builds the kind's writer
 * and wraps it, and mType together with the one matching pointer then decides where each call
 * goes. Settings shared by the MXF kinds pass through mProperties, which points at the same writer
 * object. Tracks are created through the clip, kept in creation order and addressed by that index
 * when samples are written. An operation that a kind lacks is dropped, answered with a neutral
 * value or refused, depending on the method.
 */
#include "src/clip_writer/ClipWriter.h"

#include "src/as02/AS02Bundle.h"
#include "src/as02/AS02Version.h"
#include "src/avid_mxf/AvidClip.h"
#include "src/avid_mxf/AvidTrack.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/d10_mxf/D10File.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/rdd9_mxf/RDD9XMLTrack.h"
#include "src/wave/WaveWriter.h"
#include "src/writer_helper/ClipProperties.h"
#include "objects/File.h"

namespace kiv {

ClipWriter *ClipWriter::OpenNewAS02Clip(std::string bundle_name, bool create_bundle_dir, mxfRational frame_rate,
                                        MXFFileFactory *file_factory, bool take_factory_ownership) {
  AS02Bundle *bundle = AS02Bundle::OpenNew(bundle_name, create_bundle_dir, file_factory, take_factory_ownership);
  AS02Clip *clip;
  // Until the ClipWriter exists nothing else owns the bundle, so a failure to open the version
  // file has to release it here before the exception goes on.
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

ClipWriter *ClipWriter::OpenNewAvidClip(int flavour, mxfRational frame_rate, MXFFileFactory *file_factory,
                                        bool take_factory_ownership, std::string filename_prefix) {
  return new ClipWriter(new AvidClip(flavour, frame_rate, file_factory, take_factory_ownership, filename_prefix));
}

ClipWriter *ClipWriter::OpenNewD10Clip(int flavour, klvobj::File *file, mxfRational frame_rate) {
  return new ClipWriter(new D10File(flavour, file, frame_rate));
}

ClipWriter *ClipWriter::OpenNewRDD9Clip(int flavour, klvobj::File *file, mxfRational frame_rate) {
  return new ClipWriter(new RDD9File(flavour, file, frame_rate));
}

// The true argument hands the output over to the WaveWriter, which is how the clip comes to own
// it.
ClipWriter *ClipWriter::OpenNewWaveClip(WaveIO *output) { return new ClipWriter(new WaveWriter(output, true)); }

// mProperties is the clip itself seen through its ClipProperties base, not a second object, so the
// destructor must not delete it. The same holds for the other MXF constructors.
ClipWriter::ClipWriter(AS02Bundle *bundle, AS02Clip *clip)
    : mType(AS02_CLIP_TYPE), mAS02Bundle(bundle), mAS02Clip(clip), mProperties(clip) {}

ClipWriter::ClipWriter(OP1AFile *clip) : mType(OP1A_CLIP_TYPE), mOP1AClip(clip), mProperties(clip) {}

ClipWriter::ClipWriter(D10File *clip) : mType(D10_CLIP_TYPE), mD10Clip(clip), mProperties(clip) {}

ClipWriter::ClipWriter(AvidClip *clip) : mType(AVID_CLIP_TYPE), mAvidClip(clip), mProperties(clip) {}

ClipWriter::ClipWriter(RDD9File *clip) : mType(RDD9_CLIP_TYPE), mRDD9Clip(clip), mProperties(clip) {}

// mProperties stays null here. The property setters rely on that to tell a WAVE clip from the MXF
// kinds.
ClipWriter::ClipWriter(WaveWriter *clip) : mType(WAVE_CLIP_TYPE), mWaveClip(clip) {}

// Ends the per-kind chains in the methods below. It returns null for the five valid kinds other
// than OP-1A, so their call is quietly ignored, and asserts for a type outside the known six. A
// new clip type has to be added to this condition, or those methods will refuse it.
OP1AFile *ClipWriter::OP1AFileOrIgnored() const {
  if (mType != AS02_CLIP_TYPE && mType != OP1A_CLIP_TYPE && mType != D10_CLIP_TYPE && mType != AVID_CLIP_TYPE &&
      mType != RDD9_CLIP_TYPE && mType != WAVE_CLIP_TYPE)
    KIV_ASSERT(false);
  return mOP1AClip;
}

ClipWriter::~ClipWriter() {
  // The writers go before the track wrappers, which hold pointers into them but never use them
  // when destroyed. The bundle goes before its version file, which does not use it when destroyed.
  delete mAS02Bundle;
  // Deleting null does nothing, so just the writer of this clip's kind is destroyed here.
  delete mAS02Clip;
  delete mOP1AClip;
  delete mD10Clip;
  delete mAvidClip;
  delete mRDD9Clip;
  delete mWaveClip;
  // The wrappers are the clip's, not the caller's: a pointer obtained from CreateTrack or GetTrack
  // is dead after this.
  for (ClipWriterTrack *track : mTracks) delete track;
}

void ClipWriter::SetClipName(const std::string &name) {
  // a WAVE file has no clip name
  if (mProperties) mProperties->SetClipName(name);
}

// WAVE has no ClipProperties but does take a start timecode, so it gets its own branch instead of
// being ignored as in SetClipName.
void ClipWriter::SetStartTimecode(Timecode start_timecode) {
  if (mProperties)
    mProperties->SetStartTimecode(start_timecode);
  else if (mWaveClip)
    mWaveClip->SetStartTimecode(start_timecode);
  else
    KIV_ASSERT(false);
}

void ClipWriter::SetAuxiliaryTimecodes(const std::vector<Timecode> &aux_timecodes) {
  // Only the Avid kind carries auxiliary timecodes; every other kind, the invalid one too, ignores them.
  if (mAvidClip) mAvidClip->SetAuxiliaryTimecodes(aux_timecodes);
}

// Ignored for WAVE, where mProperties is null.
void ClipWriter::SetProductInfo(std::string company_name, std::string product_name, mxfProductVersion product_version,
                                std::string version, mxfUUID product_uid) {
  if (mProperties) mProperties->SetProductInfo(company_name, product_name, product_version, version, product_uid);
}

void ClipWriter::SetCreationDate(mxfTimestamp creation_date) {
  if (mProperties) mProperties->SetCreationDate(creation_date);
}

void ClipWriter::ReserveHeaderMetadataSpace(uint32_t min_bytes) {
  // per kind: an Avid clip has no reserve of its own, so the base does not publish the setter
  if (mAS02Clip) mAS02Clip->ReserveHeaderMetadataSpace(min_bytes);
  if (mD10Clip) mD10Clip->ReserveHeaderMetadataSpace(min_bytes);
  // RDD-9 is finished here. AS-02 and D-10 fall through to the last line, where OP1AFileOrIgnored
  // returns null for them, so the setting is applied once. Avid and WAVE clips drop the request at
  // that point.
  if (mRDD9Clip) return mRDD9Clip->ReserveHeaderMetadataSpace(min_bytes);
  if (OP1AFile *file = OP1AFileOrIgnored()) file->ReserveHeaderMetadataSpace(min_bytes);
}

// Only the D-10 and OP-1A writers receive this setting; the other valid kinds ignore it.
void ClipWriter::ForceWriteCBEDuration0(bool force) {
  if (mD10Clip) mD10Clip->ForceWriteCBEDuration0(force);
  if (mRDD9Clip) return;
  if (OP1AFile *file = OP1AFileOrIgnored()) file->ForceWriteCBEDuration0(force);
}

// With take_ownership the caller must not touch the chunk afterwards, even for a kind that ignores
// it, since it may already be deleted. Without it the chunk remains the caller's to release.
void ClipWriter::AddWaveChunk(WaveChunk *chunk, bool take_ownership) {
  switch (mType) {
    case OP1A_CLIP_TYPE:
      mOP1AClip->AddWaveChunk(chunk, take_ownership);
      break;
    case WAVE_CLIP_TYPE:
      mWaveClip->AddChunk(chunk, take_ownership);
      break;
    case AS02_CLIP_TYPE:
    case D10_CLIP_TYPE:
    case AVID_CLIP_TYPE:
    case RDD9_CLIP_TYPE:
      // ignored, but a chunk handed over is still the clip's to release
      if (take_ownership) delete chunk;
      break;
    default:
      KIV_ASSERT(false);
  }
}

void ClipWriter::AddADMWaveChunk(WaveChunk *chunk, bool take_ownership,
                                 const std::vector<mxfUL> &profile_and_level_labels) {
  // OP-1A is the one kind that receives the labels along with the chunk.
  if (mType == OP1A_CLIP_TYPE) {
    mOP1AClip->AddADMWaveChunk(chunk, take_ownership, profile_and_level_labels);
    return;
  }
  // the other kinds have nowhere to carry the labels: the chunk goes as any other chunk
  AddWaveChunk(chunk, take_ownership);
}

// Creates the track in the kind's writer and wraps it. The wrapper holds a plain pointer to a
// track that the writer keeps, so the two are valid only while this clip lives. The filename is
// used for Avid clips and ignored for the others.
ClipWriterTrack *ClipWriter::CreateTrack(EssenceType essence_type, std::string filename) {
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
    case AVID_CLIP_TYPE:
      // Without a filename the overload that takes none is called, so an empty string is never
      // passed on as a name.
      track = new ClipWriterTrack(essence_type, filename.empty() ? mAvidClip->CreateTrack(essence_type)
                                                                 : mAvidClip->CreateTrack(essence_type, filename));
      break;
    case RDD9_CLIP_TYPE:
      track = new ClipWriterTrack(essence_type, mRDD9Clip->CreateTrack(essence_type));
      break;
    case WAVE_CLIP_TYPE:
      // Checked before the writer is asked for a track, so a refused essence type leaves no track
      // behind in the WAVE clip.
      KIV_CHECK(essence_type == WAVE_PCM);
      track = new ClipWriterTrack(WAVE_PCM, mWaveClip->CreateTrack());
      break;
    default:
      KIV_ASSERT(false);
  }
  // The position in mTracks is the track_index that WriteSamples and GetTrack expect.
  mTracks.push_back(track);
  return track;
}

// AS-02, Avid and WAVE clips are refused here, not ignored: the caller expects a track back and
// there is none to give.
ClipWriterTrack *ClipWriter::CreateXMLTrack() {
  ClipWriterTrack *track = nullptr;
  switch (mType) {
    case OP1A_CLIP_TYPE:
      track = new ClipWriterTrack(mOP1AClip->CreateXMLTrack());
      break;
    case D10_CLIP_TYPE:
      track = new ClipWriterTrack(mD10Clip->CreateXMLTrack());
      break;
    case RDD9_CLIP_TYPE:
      track = new ClipWriterTrack(mRDD9Clip->CreateXMLTrack());
      break;
    default:
      KIV_ASSERT(false);
  }
  // XML tracks share the index sequence with essence tracks. Creating picture, XML and sound in
  // that order makes the sound track index 2, and WriteSamples on index 1 throws.
  mTracks.push_back(track);
  return track;
}

// A WAVE clip has no header metadata and passes through without effect. The chain ends like the
// one in ReserveHeaderMetadataSpace, with an invalid type caught by OP1AFileOrIgnored.
void ClipWriter::PrepareHeaderMetadata() {
  if (mAS02Clip) mAS02Clip->PrepareHeaderMetadata();
  if (mD10Clip) mD10Clip->PrepareHeaderMetadata();
  if (mAvidClip) mAvidClip->PrepareHeaderMetadata();
  if (mRDD9Clip) return mRDD9Clip->PrepareHeaderMetadata();
  if (OP1AFile *file = OP1AFileOrIgnored()) file->PrepareHeaderMetadata();
}

void ClipWriter::PrepareWrite() {
  switch (mType) {
    case AS02_CLIP_TYPE:
      mAS02Clip->PrepareWrite();
      break;
    case AVID_CLIP_TYPE:
      mAvidClip->PrepareWrite();
      break;
    case OP1A_CLIP_TYPE:
      mOP1AClip->PrepareWrite();
      break;
    case D10_CLIP_TYPE:
      mD10Clip->PrepareWrite();
      break;
    case RDD9_CLIP_TYPE:
      mRDD9Clip->PrepareWrite();
      break;
    case WAVE_CLIP_TYPE:
      mWaveClip->PrepareWrite();
      break;
    default:
      KIV_ASSERT(false);
  }
}

// GetTrack checks the index, and the wrapper then refuses XML tracks.
void ClipWriter::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples) {
  GetTrack(track_index)->WriteSamples(data, size, num_samples);
}

void ClipWriter::CompleteWrite() {
  switch (mType) {
    case AS02_CLIP_TYPE:
      mAS02Clip->CompleteWrite();
      // The bundle is finalized after its clip has completed, so it is not closed off while the
      // clip still has output to write.
      mAS02Bundle->FinalizeBundle();
      break;
    case AVID_CLIP_TYPE:
      mAvidClip->CompleteWrite();
      break;
    case OP1A_CLIP_TYPE:
      mOP1AClip->CompleteWrite();
      break;
    case D10_CLIP_TYPE:
      mD10Clip->CompleteWrite();
      break;
    case RDD9_CLIP_TYPE:
      mRDD9Clip->CompleteWrite();
      break;
    case WAVE_CLIP_TYPE:
      mWaveClip->CompleteWrite();
      break;
    default:
      KIV_ASSERT(false);
  }
}

// Null is a normal result for AS-02, Avid and WAVE clips, so callers must test for it. Only the
// unknown type asserts. GetDataModel follows the same rule.
klvobj::HeaderMetadata *ClipWriter::GetHeaderMetadata() const {
  if (mType == UNKNOWN_CLIP_TYPE) KIV_ASSERT(false);
  if (mD10Clip) return mD10Clip->GetHeaderMetadata();
  if (mRDD9Clip) return mRDD9Clip->GetHeaderMetadata();
  return mOP1AClip ? mOP1AClip->GetHeaderMetadata() : nullptr;
}

klvobj::DataModel *ClipWriter::GetDataModel() const {
  if (mType == UNKNOWN_CLIP_TYPE) KIV_ASSERT(false);
  if (mD10Clip) return mD10Clip->GetDataModel();
  if (mRDD9Clip) return mRDD9Clip->GetDataModel();
  return mOP1AClip ? mOP1AClip->GetDataModel() : nullptr;
}

UniqueIdHelper *ClipWriter::GetTrackIdHelper() {
  if (mAS02Clip) return mAS02Clip->GetTrackIdHelper();
  if (mD10Clip) return mD10Clip->GetTrackIdHelper();
  if (mAvidClip) return mAvidClip->GetTrackIdHelper();
  if (mRDD9Clip) return mRDD9Clip->GetTrackIdHelper();
  // WAVE ends up here as well as the unknown type. Unlike GetHeaderMetadata, this method does not
  // return null for a kind without the object.
  if (mType != OP1A_CLIP_TYPE) KIV_ASSERT(false);
  return mOP1AClip->GetTrackIdHelper();
}

// Kinds are accepted and refused exactly as in GetTrackIdHelper.
UniqueIdHelper *ClipWriter::GetStreamIdHelper() {
  if (mAS02Clip) return mAS02Clip->GetStreamIdHelper();
  if (mD10Clip) return mD10Clip->GetStreamIdHelper();
  if (mAvidClip) return mAvidClip->GetStreamIdHelper();
  if (mRDD9Clip) return mRDD9Clip->GetStreamIdHelper();
  if (mType != OP1A_CLIP_TYPE) KIV_ASSERT(false);
  return mOP1AClip->GetStreamIdHelper();
}

mxfRational ClipWriter::GetFrameRate() const {
  switch (mType) {
    case AS02_CLIP_TYPE:
      return mAS02Clip->GetFrameRate();
    case OP1A_CLIP_TYPE:
      return mOP1AClip->GetEditRate();
    case D10_CLIP_TYPE:
      return mD10Clip->GetFrameRate();
    case AVID_CLIP_TYPE:
      return mAvidClip->GetFrameRate();
    case RDD9_CLIP_TYPE:
      return mRDD9Clip->GetFrameRate();
    case WAVE_CLIP_TYPE:
      // For WAVE the rate is the audio sampling rate, such as 48000/1 where a video clip might
      // give 25/1. Code that works in picture frames has to allow for this.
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
    case RDD9_CLIP_TYPE:
      return mRDD9Clip->GetStartTimecode();
    // These kinds return a default Timecode, whatever was passed to SetStartTimecode.
    case AS02_CLIP_TYPE:
    case AVID_CLIP_TYPE:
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
    case AVID_CLIP_TYPE:
      return mAvidClip->GetDuration();
    case RDD9_CLIP_TYPE:
      return mRDD9Clip->GetDuration();
    case WAVE_CLIP_TYPE:
      return mWaveClip->GetDuration();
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
    // A result of -1 means that the kind reports no separate input duration; it is not a length
    // and must not enter arithmetic.
    case RDD9_CLIP_TYPE:
    case AS02_CLIP_TYPE:
    case AVID_CLIP_TYPE:
    case WAVE_CLIP_TYPE:
      return -1;
    default:
      KIV_ASSERT(false);
  }
}

uint32_t ClipWriter::GetWaveChunkStreamID(mxfRIFFChunkIDType chunk_id) const {
  // A stream ID has no neutral value to return, so other kinds throw. That includes WAVE, although
  // AddWaveChunk accepts chunks for it.
  if (mType != OP1A_CLIP_TYPE) KIV_THROW("Clip type does not support Wave chunks");
  return mOP1AClip->GetWaveChunkStreamID(chunk_id);
}

uint32_t ClipWriter::GetADMWaveChunkStreamID(mxfRIFFChunkIDType chunk_id) const {
  if (mType != OP1A_CLIP_TYPE) KIV_THROW("Clip type does not support Wave chunks");
  return mOP1AClip->GetADMWaveChunkStreamID(chunk_id);
}

ClipWriterTrack *ClipWriter::GetTrack(uint32_t track_index) const {
  // The range check also covers a clip without tracks, where even index 0 fails.
  KIV_CHECK(track_index < mTracks.size());
  return mTracks[track_index];
}

}  // namespace kiv
