/*
 * Holds the state and the behaviour common to all readers: the two shared indexes, the start
 * timecodes, and the frame bookkeeping around a read. A concrete reader supplies its position,
 * seek and track readers through virtual methods, and the code here drives them. GuardedRead ties
 * these together by opening a read on the enabled tracks' buffers, running the reader's own body,
 * then either completing the read or recording the error and going back to the start position.
 */
#include "src/mxf_reader/MXFReader.h"

#include "mxf/mxf_labels_and_keys.h"
#include "objects/MXFException.h"
#include "src/common/KIVException.h"
#include "src/common/Timecode.h"
#include "src/mxf_reader/MXFFileIndex.h"
#include "src/mxf_reader/MXFFrameBuffer.h"
#include "src/mxf_reader/MXFMCALabelIndex.h"
#include "src/mxf_reader/MXFTrackReader.h"

using namespace kiv;

// Both indexes exist and are owned from the start, so entries can be registered before an
// enclosing reader replaces them with shared ones.
MXFReader::MXFReader()
    : mEditRate({0, 1}),
      mDuration(0),
      mOrigin(0),
      mReadError(false),
      mMaterialPackage(nullptr),
      mMaterialPackageUID(g_Null_UMID),
      mFileIndex(new MXFFileIndex()),
      mOwnFileIndex(true),
      mMCALabelIndex(new MXFMCALabelIndex()),
      mOwnMCALabelIndex(true),
      mMaterialStartTimecode(nullptr),
      mFileSourceStartTimecode(nullptr),
      mPhysicalSourceStartTimecode(nullptr),
      mAvidAuxTimecodes(5, nullptr) {}

MXFReader::~MXFReader() {
  if (mOwnFileIndex) delete mFileIndex;
  if (mOwnMCALabelIndex) delete mMCALabelIndex;
  delete mMaterialStartTimecode;
  delete mFileSourceStartTimecode;
  delete mPhysicalSourceStartTimecode;
  for (Timecode *timecode : mAvidAuxTimecodes) delete timecode;
}

namespace {

void replace_timecode(Timecode **target, const Timecode &timecode) {
  // The copy is made before the old object goes, so a throwing copy leaves the target intact and
  // the source may even be the target's own timecode.
  Timecode *copy = new Timecode(timecode);
  delete *target;
  *target = copy;
}

}  // namespace

void MXFReader::SetMaterialStartTimecode(const Timecode &timecode) {
  replace_timecode(&mMaterialStartTimecode, timecode);
}

void MXFReader::SetFileSourceStartTimecode(const Timecode &timecode) {
  replace_timecode(&mFileSourceStartTimecode, timecode);
}

void MXFReader::SetPhysicalSourceStartTimecode(const Timecode &timecode) {
  replace_timecode(&mPhysicalSourceStartTimecode, timecode);
}

void MXFReader::SetAvidAuxTimecode(size_t index, const Timecode &timecode) {
  // Valid indexes are 0 to 4, as the constructor makes five entries.
  KIV_CHECK(index < mAvidAuxTimecodes.size());
  replace_timecode(&mAvidAuxTimecodes[index], timecode);
}

MXFTextObject *MXFReader::GetTextObject(size_t index) const {
  KIV_CHECK(index < mTextObjects.size());
  return mTextObjects[index];
}

void MXFReader::SetFileIndex(MXFFileIndex *file_index, bool take_ownership) {
  // Without this return an owned index would be deleted and then kept in use. The ownership flag
  // also stays as it was.
  if (file_index == mFileIndex) return;
  // The entries have to be carried over before the old index can be deleted.
  file_index->RegisterFiles(mFileIndex);
  if (mOwnFileIndex) delete mFileIndex;
  mFileIndex = file_index;
  mOwnFileIndex = take_ownership;
}

void MXFReader::SetMCALabelIndex(MXFMCALabelIndex *label_index, bool take_ownership) {
  if (label_index == mMCALabelIndex) return;
  label_index->RegisterLabels(mMCALabelIndex);
  if (mOwnMCALabelIndex) delete mMCALabelIndex;
  mMCALabelIndex = label_index;
  mOwnMCALabelIndex = take_ownership;
}

// Disabled tracks are skipped here and in the two methods below, so a track should not be enabled
// or disabled between the start and the end of a read.
void MXFReader::StartRead() {
  for (size_t i = 0; i < GetNumTrackReaders(); i++) {
    MXFTrackReader *track_reader = GetTrackReader(i);
    if (track_reader->IsEnabled()) track_reader->GetMXFFrameBuffer()->StartRead();
  }
}

void MXFReader::CompleteRead() {
  for (size_t i = 0; i < GetNumTrackReaders(); i++) {
    MXFTrackReader *track_reader = GetTrackReader(i);
    if (track_reader->IsEnabled()) track_reader->GetMXFFrameBuffer()->CompleteRead();
  }
}

void MXFReader::AbortRead() {
  for (size_t i = 0; i < GetNumTrackReaders(); i++) {
    MXFTrackReader *track_reader = GetTrackReader(i);
    if (track_reader->IsEnabled()) track_reader->GetMXFFrameBuffer()->AbortRead();
  }
}

uint32_t MXFReader::GuardedRead(bool is_top, const std::function<uint32_t(int64_t current_position)> &body) {
  // The position is taken before the body moves it, as it serves both for stamping the frames and
  // for seeking back after a failure.
  int64_t current_position = GetPosition();
  StartRead();
  std::string message;
  bool local = false;
  try {
    if (is_top) {
      SetNextFramePosition(mEditRate, current_position);
      SetNextFrameTrackPositions();
    }
    uint32_t num_read = body(current_position);
    // This is inside the try block, so a failure to complete is handled like a failure of the
    // body.
    CompleteRead();
    return num_read;
  } catch (const KIVIOException &) {
    // Only this exception type marks the error as local; it needs its own handler ahead of the
    // general one, which would give no hint of the type.
    message = HandledExceptionMessage();
    local = true;
  } catch (...) {
    message = HandledExceptionMessage();
  }

  mReadError = true;
  mReadErrorMessage = message;
  mReadErrorIsLocal = local;
  // The frames are dropped before the seek, so they are gone even if the seek throws.
  AbortRead();
  try {
    Seek(current_position);
  } catch (...) {
    // the read error already tells the caller; the position is set again on the next seek
  }
  return 0;
}

Timecode MXFReader::AdvancedTimecode(const Timecode *start_timecode, int64_t position) const {
  if (position == INT64_MIN) position = GetPosition();
  // Without a start timecode the count begins at zero, so at 25 units per second position 50 gives
  // 00:00:02:00.
  Timecode timecode = start_timecode ? *start_timecode : Timecode(mEditRate, false);
  timecode.AddOffset(position, mEditRate);
  return timecode;
}

Timecode MXFReader::GetMaterialTimecode(int64_t position) const {
  return AdvancedTimecode(mMaterialStartTimecode, position);
}

Timecode MXFReader::GetFileSourceTimecode(int64_t position) const {
  return AdvancedTimecode(mFileSourceStartTimecode, position);
}

Timecode MXFReader::GetPhysicalSourceTimecode(int64_t position) const {
  return AdvancedTimecode(mPhysicalSourceStartTimecode, position);
}

bool MXFReader::HavePlayoutTimecode() const {
  return mMaterialStartTimecode || mFileSourceStartTimecode || mPhysicalSourceStartTimecode;
}

Timecode MXFReader::GetPlayoutTimecode(int64_t position) const {
  if (mMaterialStartTimecode) return AdvancedTimecode(mMaterialStartTimecode, position);
  if (mFileSourceStartTimecode) return AdvancedTimecode(mFileSourceStartTimecode, position);
  // With none of the three present this passes null and yields a count from zero;
  // HavePlayoutTimecode tells the two cases apart.
  return AdvancedTimecode(mPhysicalSourceStartTimecode, position);
}

std::string MXFReader::HandledExceptionMessage() {
  try {
    // Rethrowing lets one function sort out the type for every catch (...) block. Called with no
    // exception being handled, it would end the program.
    throw;
  } catch (const klvobj::MXFException &ex) {
    return ex.getMessage();
  } catch (const KIVException &ex) {
    return ex.what();
  } catch (...) {
  }
  return std::string();
}
