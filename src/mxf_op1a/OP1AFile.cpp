#include "src/mxf_op1a/OP1AFile.h"

#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Version.h"
#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AIndexTable.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "src/mxf_op1a/OP1AXMLTrack.h"
#include "src/wave/WaveChunkIDs.h"
#include "src/writer_helper/WriterConstants.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"

namespace kiv {

namespace {

// The type is only the key of the file's own generic stream counter and never reaches the file:
// any value apart from the helper's other types serves (D-10 and RDD 9 happen to use 1026).
const int GENERIC_STREAM_ID_TYPE = 1027;

}  // namespace

OP1AFile::OP1AFile(int flavour, klvobj::File *mxf_file, mxfRational frame_rate)
    : ClipProperties(frame_rate, DEFAULT_RESERVE_MIN_BYTES),
      mFlavour(flavour),
      mMXFFile(mxf_file),
      mFrameRate(frame_rate),
      mEditRate(frame_rate),
      mAddTimecodeTrack(true),
      mPrimaryPackage(false),
      mInputDuration(-1),
      mFrameWrapped(true),
      mOPLabel(g_UniTrack_Stream_Internal_op_1a_label),
      mIndexFollowsEssence(false),
      mSignalST3792(false),
      mHaveANCTrack(false),
      mHaveVBITrack(false),
      mTimedTextTrackCount(0),
      mDataModel(nullptr),
      mHeaderMetadata(nullptr),
      mHavePreparedHeaderMetadata(false),
      mHeaderMetadataEndPos(0),
      mMaterialPackage(nullptr),
      mFileSourcePackage(nullptr),
      mIndexTable(nullptr),
      mCPManager(nullptr),
      mHaveSystemItem(false),
      mPartitionFrameCount(0),
      mKAGSize((flavour & (OP1A_KAG_512_FLAVOUR | OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR)) ? 512 : 1),
      mEssencePartitionKAGSize(mKAGSize),
      mSupportCompleteSinglePass(false),
      mFooterPartitionOffset(0),
      mCBEIndexPartitionIndex(0),
      mFirstWrite(true),
      mWaitForIndexComplete(false),
      mMemoryFileInUse(false),
      mEssenceBytesWritten(0),
      mDuration(-1) {
  GenerateDateAndPackageIdentifiers();
  try {
    // every rate calculation below divides by the rate or its denominator
    KIV_CHECK(frame_rate.numerator > 0 && frame_rate.denominator > 0);

    mTrackIdHelper.SetId("TimecodeTrack", 901);
    mTrackIdHelper.SetStartId(MXF_PICTURE_DDEF, 1001);
    mTrackIdHelper.SetStartId(MXF_SOUND_DDEF, 2001);
    mTrackIdHelper.SetStartId(MXF_DATA_DDEF, 3001);
    mTrackIdHelper.SetStartId(XML_TRACK_ID_TYPE, XML_TRACK_START_ID);
    mStreamIdHelper.SetId("IndexStream", INDEX_SID);
    mStreamIdHelper.SetId("BodyStream", BODY_SID);
    mStreamIdHelper.SetStartId(GENERIC_STREAM_ID_TYPE, GENERIC_STREAM_START_ID);

    // the digest covers the file only when nothing is written backwards at completion
    if (mFlavour & OP1A_FILE_MD5_FLAVOUR) mFlavour |= OP1A_SINGLE_PASS_WRITE_FLAVOUR;

    mDataModel = new klvobj::DataModel();
    mHeaderMetadata = new klvobj::HeaderMetadata(mDataModel);

    mIndexTable = new OP1AIndexTable(INDEX_SID, BODY_SID, frame_rate,
                                     (flavour & (OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR | OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR)));
    mCPManager = new OP1AContentPackageManager(mxf_file, mIndexTable, frame_rate, mEssencePartitionKAGSize, 4);

    if (mFlavour & (OP1A_SINGLE_PASS_WRITE_FLAVOUR | OP1A_FILE_MD5_FLAVOUR)) {
      OpenMD5Layer(mxf_file);
    }

    ApplyProfile();
  } catch (...) {
    // the file was handed over, so it goes with the writer that failed
    delete mCPManager;
    delete mIndexTable;
    delete mHeaderMetadata;
    delete mDataModel;
    delete mMXFFile;
    throw;
  }

  // every fill written from now on, by any writer of the process, uses the version-2 key
  memcpy(&g_KLVFill_key, &g_CompliantKLVFill_key, sizeof(g_KLVFill_key));
}

OP1AFile::~OP1AFile() {
  for (OP1ATrack *track : mTracks) delete track;
  for (WaveChunk *chunk : mOwnedWaveChunks) delete chunk;
  delete mMXFFile;
  // the header metadata is made over the data model, which outlives it
  delete mHeaderMetadata;
  delete mDataModel;
  delete mCPManager;
  delete mIndexTable;
}

void OP1AFile::ApplyProfile() {
  // only the first profile bit that is set applies
  if (mFlavour & OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR) {
    mFlavour |= OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR | OP1A_INDEX_IN_ESSENCE_PARTITIONS_FLAVOUR;
    SetAddSystemItem(true);
    SetFieldMark(true);
    SetSignalST3792(true);
    // about ten seconds: 2 frames short of a whole number of 60 frames; a rate below 6 fps fails
    int64_t n = (int64_t)(mFrameRate.numerator * 0.167 / mFrameRate.denominator);
    SetPartitionInterval(n >= 1 ? n * 60 - 2 : -1);
  } else if (mFlavour & OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR) {
    mFlavour |= OP1A_INDEX_IN_ESSENCE_PARTITIONS_FLAVOUR;
    ReserveHeaderMetadataSpace(PROFILE_RESERVE_MIN_BYTES);
    SetAddSystemItem(true);
  } else if (mFlavour & OP1A_AS11_FLAVOUR) {
    ReserveHeaderMetadataSpace(AS11_RESERVE_MIN_BYTES);
  } else if (mFlavour & OP1A_IMF_FLAVOUR) {
    if (mReserveMinBytes < DEFAULT_RESERVE_MIN_BYTES) ReserveHeaderMetadataSpace(DEFAULT_RESERVE_MIN_BYTES);
    SetAddTimecodeTrack(false);
    SetPrimaryPackage(true);
    SetIndexFollowsEssence(true);
    // a partition every minute; 64-bit so that no rate overflows
    SetPartitionInterval((int64_t)mFrameRate.numerator * 60 / mFrameRate.denominator);
  } else if (mFlavour & OP1A_SYSTEM_ITEM_FLAVOUR) {
    SetAddSystemItem(true);
  }
}

void OP1AFile::SetClipWrapped(bool enable) {
  KIV_CHECK(mTracks.empty());
  // completion rewrites the clip element's length behind the checksum layer and the footer
  // offset worked out ahead does not count the element's key and length
  if (enable && (mFlavour & (OP1A_SINGLE_PASS_WRITE_FLAVOUR | OP1A_FILE_MD5_FLAVOUR)))
    KIV_THROW("OP-1A clip wrapping cannot be combined with the single pass or file MD5 flavour");
  mCPManager->SetClipWrapped(enable);
  mFrameWrapped = !enable;
}

void OP1AFile::SetAddSystemItem(bool enable) {
  // one system item, however often it is asked for
  if (!enable || mHaveSystemItem) return;
  mCPManager->RegisterSystemItem();
  mIndexTable->RegisterSystemItem();
  mHaveSystemItem = true;
}

void OP1AFile::SetFieldMark(bool enable) { mCPManager->SetFieldMark(enable); }

void OP1AFile::SetHaveInputUserTimecode(bool enable) { mCPManager->SetHaveInputUserTimecode(enable); }

void OP1AFile::SetRepeatIndexTable(bool enable) { mIndexTable->SetRepeatIndexTable(enable); }

void OP1AFile::ForceWriteCBEDuration0(bool force) { mIndexTable->ForceWriteCBEDuration0(force); }

// An offset out of range fails its own check first.
void OP1AFile::SetOutputStartOffset(int64_t offset) {
  if (offset >= 0) KIV_CHECK(!mSupportCompleteSinglePass);
  ClipProperties::SetOutputStartOffset(offset);
}

void OP1AFile::SetOutputEndOffset(int64_t offset) {
  if (offset <= 0) KIV_CHECK(!mSupportCompleteSinglePass);
  ClipProperties::SetOutputEndOffset(offset);
}

OP1ATrack *OP1AFile::CreateTrack(EssenceType essence_type) {
  if (essence_type == VBI_Data) {
    if (mHaveVBITrack) KIV_THROW("Only a single ST 436 VBI track is allowed");
  } else if (essence_type == ANC_Data) {
    if (mHaveANCTrack) KIV_THROW("Only a single ST 436 ANC track is allowed");
  }

  MXFDataDefEnum data_def = convert_essence_type_to_data_def(essence_type);
  if (!mFrameWrapped && (data_def != MXF_SOUND_DDEF || !mTracks.empty()))
    KIV_THROW("OP-1A clip wrapping only supported for a single sound track");

  // the id and type number are taken only once the track can be made
  uint8_t track_type_number = mTrackCounts[data_def];
  OP1ATrack *track = OP1ATrack::Create(this, (uint32_t)mTracks.size(), mTrackIdHelper.GetNextId(data_def),
                                       track_type_number, mEditRate, essence_type);
  mTrackCounts[data_def]++;
  mTracks.push_back(track);
  mTrackMap[track->GetTrackIndex()] = track;

  if (essence_type == Timed_Text)
    mTimedTextTrackCount++;
  else if (essence_type == VBI_Data)
    mHaveVBITrack = true;
  else if (essence_type == ANC_Data)
    mHaveANCTrack = true;

  if (essence_type != Timed_Text && !mFrameWrapped) {
    mEditRate = track->GetEditRate();
    mIndexTable->SetEditRate(mEditRate);
  }
  return track;
}

OP1AXMLTrack *OP1AFile::CreateXMLTrack() {
  KIV_CHECK(!mHavePreparedHeaderMetadata);
  return mXMLTracks.Add(new OP1AXMLTrack((uint32_t)(mTracks.size() + mXMLTracks.size()),
                                         mTrackIdHelper.GetNextId(XML_TRACK_ID_TYPE), CreateStreamId()));
}

uint32_t OP1AFile::AddWaveChunk(WaveChunk *chunk, bool take_ownership) {
  uint32_t stream_id = CreateStreamId();
  mWaveChunks[stream_id] = chunk;
  if (take_ownership) mOwnedWaveChunks.push_back(chunk);
  return stream_id;
}

uint32_t OP1AFile::AddADMWaveChunk(WaveChunk *chunk, bool take_ownership,
                                   const std::vector<mxfUL> &profile_and_level_uls) {
  uint32_t stream_id = AddWaveChunk(chunk, take_ownership);
  mADMWaveChunkInfo[stream_id].profile_and_level_uls = profile_and_level_uls;
  return stream_id;
}

uint32_t OP1AFile::GetWaveChunkStreamID(mxfRIFFChunkIDType chunk_id) const {
  uint32_t stream_id = 0;
  bool found = false;
  for (const std::map<uint32_t, WaveChunk *>::value_type &entry : mWaveChunks) {
    mxfRIFFChunkIDType id = entry.second->Id();
    if (memcmp(&id, &chunk_id, sizeof(id)) != 0) continue;
    if (found)
      KIV_THROW("Multiple wave chunks with ID '%s' exist in OP1a output file", get_wave_chunk_id_str(chunk_id).c_str());
    stream_id = entry.first;
    found = true;
  }
  if (!found) KIV_THROW("Wave chunk '%s' does not exist in OP1a output file", get_wave_chunk_id_str(chunk_id).c_str());
  return stream_id;
}

uint32_t OP1AFile::GetADMWaveChunkStreamID(mxfRIFFChunkIDType chunk_id) const {
  uint32_t stream_id = GetWaveChunkStreamID(chunk_id);
  if (!mADMWaveChunkInfo.count(stream_id)) {
    KIV_THROW(
        "Wave chunk '%s' is not identified as containing ADM audio metadata (using an ADMAudioMetadataSubDescriptor)",
        get_wave_chunk_id_str(chunk_id).c_str());
  }
  return stream_id;
}

uint32_t OP1AFile::CreateStreamId() { return mStreamIdHelper.GetNextId(GENERIC_STREAM_ID_TYPE); }

OP1ATrack *OP1AFile::GetTrack(uint32_t track_index) const {
  KIV_ASSERT(track_index < mTracks.size());
  return mTrackMap.find(track_index)->second;
}

}  // namespace kiv
