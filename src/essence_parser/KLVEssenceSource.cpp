#include "src/essence_parser/KLVEssenceSource.h"

#include <algorithm>
#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "mxf/mxf_avid_essence.h"
#include "mxf/mxf_essence_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"

using namespace kiv;

KLVEssenceSource::KLVEssenceSource(EssenceSource *source) { Init(source, &g_Null_Key, 0); }

KLVEssenceSource::KLVEssenceSource(EssenceSource *source, const mxfUL *key) { Init(source, key, 0); }

KLVEssenceSource::KLVEssenceSource(EssenceSource *source, const mxfUL *key, uint64_t len) {
  Init(source, key, 0);
  mState = IN_VALUE;
  mValueLen = len;
  mRemValueLen = len;
}

KLVEssenceSource::KLVEssenceSource(EssenceSource *source, uint32_t track_num) { Init(source, &g_Null_Key, track_num); }

KLVEssenceSource::~KLVEssenceSource() { delete mSource; }

void KLVEssenceSource::Init(EssenceSource *source, const mxfUL *key, uint32_t track_num) {
  mSource = source;
  mKey = *key;
  mTrackNum = track_num;
  mState = AT_KEY;
  mValueLen = 0;
  mRemValueLen = 0;
}

uint32_t KLVEssenceSource::Read(uint8_t *data, uint32_t size) {
  uint32_t total = 0;
  while (true) {
    bool short_move = false;
    while (total < size && mState == IN_VALUE) {
      uint32_t count = (uint32_t)std::min<uint64_t>(mRemValueLen, size - total);
      uint32_t moved;
      if (data)
        moved = mSource->Read(data + total, count);
      else
        moved = mSource->Skip(count) ? count : 0;
      mRemValueLen -= moved;
      total += moved;
      if (mRemValueLen == 0) mState = AT_KEY;
      if (moved < count) {
        short_move = true;
        break;
      }
    }
    if (short_move || mState == ENDED) break;
    // A request for 0 bytes only moves on to the next wanted value
    if (size == 0 ? mState != AT_KEY : total >= size) break;

    ReadPacketStart();
  }

  if (total < size) mState = ENDED;
  return total;
}

bool KLVEssenceSource::SeekStart() {
  bool result = mSource->SeekStart();
  mState = result ? AT_KEY : ENDED;
  mValueLen = 0;
  mRemValueLen = 0;
  return result;
}

bool KLVEssenceSource::Skip(int64_t offset) {
  KIV_CHECK(offset >= 0);
  int64_t remaining = offset;
  while (remaining > 0) {
    uint32_t count = (uint32_t)std::min<int64_t>(remaining, UINT32_MAX);
    uint32_t skipped = Read(0, count);
    remaining -= skipped;
    if (skipped < count) break;
  }
  // The end of the data while skipping is not a failure
  return !mSource->HaveError();
}

bool KLVEssenceSource::HaveError() const { return mSource->HaveError(); }

int KLVEssenceSource::GetErrno() const { return mSource->GetErrno(); }

std::string KLVEssenceSource::GetStrError() const { return mSource->GetStrError(); }

bool KLVEssenceSource::PositionInV(uint64_t *size) {
  *size = 0;
  if (mState == AT_KEY) Read(0, 0);
  if (mState != IN_VALUE) return false;
  *size = mRemValueLen;
  return true;
}

// Reads one key and length; a wanted packet starts a value, any other is skipped.
void KLVEssenceSource::ReadPacketStart() {
  uint8_t kl[16 + 1];
  if (mSource->Read(kl, sizeof(kl)) != sizeof(kl)) {
    mState = ENDED;
    return;
  }

  uint64_t len = kl[16];
  if (len >= 0x80) {
    uint8_t len_size = kl[16] & 0x7f;
    KIV_CHECK(len_size <= 8);
    uint8_t len_bytes[8];
    if (mSource->Read(len_bytes, len_size) != len_size) {
      mState = ENDED;
      return;
    }
    len = 0;
    for (uint8_t i = 0; i < len_size; i++) len = (len << 8) | len_bytes[i];
    if (len >= (1ULL << 63)) {
      log_error("Unsupported KLV length %llu in essence source\n", (unsigned long long)len);
      mState = ENDED;
      return;
    }
  }

  mxfKey key;
  memcpy(&key, kl, sizeof(key));
  if (IsWanted(&key)) {
    // An empty value is used up at once
    mValueLen = len;
    mRemValueLen = len;
    mState = len > 0 ? IN_VALUE : AT_KEY;
  } else if (!mSource->Skip((int64_t)len)) {
    mState = ENDED;
  }
}

bool KLVEssenceSource::IsWanted(const mxfKey *key) {
  if (mTrackNum != 0) {
    return (mxf_is_gc_essence_element(key) || mxf_avid_is_essence_element(key)) &&
           mxf_get_track_number(key) == mTrackNum;
  }
  if (mxf_equals_key(&mKey, &g_Null_Key)) {
    mKey = *key;
    return true;
  }
  return mxf_equals_key(key, &mKey);
}
