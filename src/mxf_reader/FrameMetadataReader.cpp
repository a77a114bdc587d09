/*
 * Metadata stored between the essence elements of a content package is parsed here and attached to
 * the frames. FrameMetadataReader offers each KLV to its child readers in turn; the one that knows
 * the key reads the whole value and keeps the result, and the others leave the file position
 * alone. InsertFrameMetadata then copies what was kept into a track's frame. The order matters:
 * Reset before a package, ProcessFrameMetadata for its KLVs in file order, and insertion after its
 * essence elements have been passed, because checksums are matched to tracks by element order.
 */
#include "src/mxf_reader/FrameMetadataReader.h"

#include <cstring>

#include "mxf/mxf_avid_essence.h"
#include "mxf/mxf_essence_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/File.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/common/MXFCoding.h"
#include "src/frame/Frame.h"
#include "src/mxf_reader/EssenceStreamInfo.h"

using namespace kiv;

const char *const kiv::SYSTEM_SCHEME_1_FMETA_ID = "SYSTEM_SCHEME_1";
const char *const kiv::SDTI_CP_SYSTEM_METADATA_FMETA_ID = "SDTICP_SYS_META";
const char *const kiv::SDTI_CP_PACKAGE_METADATA_FMETA_ID = "SDTICP_PACK_META";

namespace {

const mxfKey SYSTEM_SCHEME_1_KEY_PREFIX = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                           0x0d, 0x01, 0x03, 0x01, 0x14, 0x02, 0x00, 0x00};
const mxfKey SDTI_CP_SYSTEM_PACK_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01,
                                        0x0d, 0x01, 0x03, 0x01, 0x04, 0x01, 0x01, 0x00};
const mxfKey SDTI_CP_PACKAGE_SET_KEY_PREFIX = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x43, 0x01, 0x01,
                                               0x0d, 0x01, 0x03, 0x01, 0x04, 0x01, 0x02, 0x00};
const mxfKey ESSENCE_MARK_ISO7_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x05,
                                      0x03, 0x01, 0x02, 0x0a, 0x02, 0x00, 0x00, 0x00};
const mxfKey ESSENCE_MARK_UTF16_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x05,
                                       0x03, 0x01, 0x02, 0x0a, 0x02, 0x01, 0x00, 0x00};

const uint16_t SS1_TIMECODE_ARRAY_TAG = 0x0102;
const uint16_t SS1_ZEL_CRC32_ARRAY_TAG = 0xffff;
const uint8_t PACKAGE_UMID_TAG = 0x83;
const uint8_t PACKAGE_KLV_TAG = 0x88;

// The content package rate numerators by rate code 1 to 12.
const uint32_t CP_RATE_NUMERATORS[] = {24, 25, 30, 48, 50, 60, 72, 75, 90, 96, 100, 120};

const uint64_t MAX_SYSTEM_PACK_LEN = 57;
const uint8_t SMPTE_12M_STAMP_TYPE = 0x81;

// The first 14 octets must match and the next must be 1 or 2; the last octet is not compared.
bool is_system_scheme_1_key(const mxfUL *key) {
  return mxf_equals_key_prefix(key, &SYSTEM_SCHEME_1_KEY_PREFIX, 14) && (key->octet14 == 0x01 || key->octet14 == 0x02);
}

// The core's generic container test also takes the system items (the element's own key comes
// first, above); they carry no essence and get no checksum.
bool is_essence_element(const mxfKey *key) {
  // Counting a system item here would shift the pairing of checksums with the essence elements
  // that follow it.
  return mxf_is_gc_essence_element(key) && key->octet12 != 0x04 && key->octet12 != 0x14;
}

// Nothing may be read past the end of the element that holds the item.
void check_in_element(uint64_t count, uint64_t item_size, uint64_t len, const char *message) {
  // Comparing with what is left, instead of adding, cannot wrap around: with count 10 and len 12,
  // an item of 4 exceeds the 2 left and throws.
  if (count > len || item_size > len - count) KIV_THROW("%s", message);
}

}  // namespace

// Entry 0 is the VITC and entry 1 the LTC only in an array that passes this check; other arrays
// give no such meaning to their order.
Timecode SS1TimecodeArray::GetVITC() const {
  KIV_CHECK(IsKestaZELTimecodeArray());
  return decode_smpte_timecode(mEditRate, mTimecodes[0].bytes, sizeof(mTimecodes[0].bytes));
}

Timecode SS1TimecodeArray::GetLTC() const {
  KIV_CHECK(IsKestaZELTimecodeArray());
  return decode_smpte_timecode(mEditRate, mTimecodes[1].bytes, sizeof(mTimecodes[1].bytes));
}

// A rate of 0/1 stands for no known rate, and remains when the pack's rate code is out of range.
SDTICPSystemMetadata::SDTICPSystemMetadata()
    : FrameMetadata(SDTI_CP_SYSTEM_METADATA_FMETA_ID),
      mRate({0, 1}),
      mHaveCreationTimecode(false),
      mCreationTimecode(),
      mHaveUserTimecode(false),
      mUserTimecode() {}

SDTICPPackageMetadata::SDTICPPackageMetadata()
    : FrameMetadata(SDTI_CP_PACKAGE_METADATA_FMETA_ID), mHaveUMID(false), mUMID() {}

SystemScheme1Reader::SystemScheme1Reader(klvobj::File *file, mxfRational edit_rate, bool is_zel_file)
    : mFile(file), mEditRate(edit_rate), mIsZELFile(is_zel_file) {}

// Timecodes, checksums and track numbers are all appended while reading, so without this a package
// would also carry those of the one before.
void SystemScheme1Reader::Reset() {
  mTimecodeArray.reset();
  mCRC32s.clear();
  mElementTrackNumbers.clear();
}

bool SystemScheme1Reader::ProcessFrameMetadata(const mxfUL *key, uint64_t len) {
  if (!is_system_scheme_1_key(key)) {
    // Every essence element is noted, whether or not a frame is made for its track, since the
    // checksum array is indexed by element.
    if (is_essence_element(key)) mElementTrackNumbers.push_back(mxf_get_track_number(key));
    return false;
  }

  // Each item is a 2-byte tag, a 2-byte length and the value. One timecode makes an item length of
  // 8 + 8 = 16, so an element holding just that has len 20 and count goes from 0 to 20.
  uint64_t count = 0;
  while (count < len) {
    check_in_element(count, 4, len, "System scheme 1 element length mismatch");
    uint16_t tag;
    uint16_t item_len;
    mFile->readLocalTL(&tag, &item_len);
    check_in_element(count + 4, item_len, len, "System scheme 1 element length mismatch");
    if (tag == SS1_TIMECODE_ARRAY_TAG) {
      ReadTimecodeArray(item_len);
    } else if (tag == SS1_ZEL_CRC32_ARRAY_TAG && mIsZELFile) {
      ReadCRC32Array(item_len);
    } else {
      mFile->skip(item_len);
    }
    count += 4 + (uint64_t)item_len;
  }
  if (count != len) KIV_THROW("System scheme 1 element length mismatch");
  return true;
}

void SystemScheme1Reader::ReadTimecodeArray(uint16_t item_len) {
  uint32_t num_elements = ReadArrayHeader(item_len, 8, "Unexpected system scheme 1 timecode array");
  for (uint32_t i = 0; i < num_elements; i++) {
    SMPTE12MTimecode s12m;
    KIV_CHECK(mFile->read(s12m.bytes, sizeof(s12m.bytes)) == sizeof(s12m.bytes));
    // Made with the first timecode, so an empty array leaves the pointer null and nothing is
    // inserted into the frames. A second array item in the same package appends to the first.
    if (!mTimecodeArray) mTimecodeArray.reset(new SS1TimecodeArray(mEditRate, mIsZELFile));
    mTimecodeArray->mTimecodes.push_back(s12m);
  }
}

void SystemScheme1Reader::ReadCRC32Array(uint16_t item_len) {
  uint32_t num_elements = ReadArrayHeader(item_len, 4, "Unexpected Kesta preservation CRC-32 array");
  for (uint32_t i = 0; i < num_elements; i++) mCRC32s.push_back(mFile->readUInt32());
}

// Checks the 8-byte header, a count and an element length, and leaves the file at the first
// element. Two checksums need an item length of 8 + 2 * 4 = 16. An array of no elements may state
// any element length, but its item must then be 8 bytes long.
uint32_t SystemScheme1Reader::ReadArrayHeader(uint16_t item_len, uint32_t element_size, const char *what) {
  if (item_len < 8 || (item_len % element_size) != 0) KIV_THROW("%s data item length %u", what, item_len);
  uint32_t num_elements;
  uint32_t element_len;
  mFile->readBatchHeader(&num_elements, &element_len);
  if (num_elements != 0 && element_len != element_size) KIV_THROW("%s element length %u", what, element_len);
  // the count comes from the file: the elements must fill the item exactly
  if (8 + (uint64_t)element_len * num_elements != item_len) KIV_THROW("%s data item length %u", what, item_len);
  return num_elements;
}

void SystemScheme1Reader::InsertFrameMetadata(Frame *frame, uint32_t track_number) {
  if (mTimecodeArray) frame->InsertMetadata(mTimecodeArray->Clone());
  // The checksum at index i belongs to the i-th essence element of the package: with elements of
  // tracks A and B, a frame of B takes the second. The shorter list ends the search, and a track
  // with several elements gets the checksum of its first.
  for (size_t i = 0; i < mCRC32s.size() && i < mElementTrackNumbers.size(); i++) {
    if (mElementTrackNumbers[i] == track_number) {
      frame->InsertMetadata(new SS1ZELChecksum(mCRC32s[i]));
      break;
    }
  }
}

bool SDTICPSystemMetadataReader::ProcessFrameMetadata(const mxfUL *key, uint64_t len) {
  if (!mxf_equals_key(key, &SDTI_CP_SYSTEM_PACK_KEY)) return false;

  // A new object for each pack, so that no rate or timecode of an earlier pack survives in it.
  mMetadata.reset(new SDTICPSystemMetadata());
  // The upper bound is what lets the whole pack fit the fixed array below.
  if (len < 2 || len > MAX_SYSTEM_PACK_LEN)
    KIV_THROW("Unexpected len %llu for system metadata pack", (unsigned long long)len);
  uint8_t bytes[MAX_SYSTEM_PACK_LEN];
  uint32_t num_read = (uint32_t)len;
  KIV_CHECK(mFile->read(bytes, num_read) == num_read);

  // Bits 1 to 4 hold the rate code and bit 0 the 1001 divisor: 0x07 gives code 3 and the divisor,
  // hence 30000/1001, and 0x04 gives 25/1.
  uint8_t rate_index = (bytes[1] >> 1) & 0x0f;
  // True even so, because the value has been read and the file stands after the pack; the
  // timecodes are left out too.
  if (rate_index < 1 || rate_index > 12) return true;
  uint32_t numerator = CP_RATE_NUMERATORS[rate_index - 1];
  if (bytes[1] & 0x01)
    mMetadata->mRate = {(int32_t)(numerator * 1000), 1001};
  else
    mMetadata->mRate = {(int32_t)numerator, 1};

  // The stamp is a type byte at 23 and eight bytes from 24 to 31, hence the minimum of 32. The
  // user stamp below is taken only from a pack of full length.
  if (len >= 32 && (bytes[0] & 0x30) && bytes[23] == SMPTE_12M_STAMP_TYPE) {
    memcpy(mMetadata->mCreationTimecode.bytes, &bytes[24], 8);
    mMetadata->mHaveCreationTimecode = true;
  }
  if (len == MAX_SYSTEM_PACK_LEN && (bytes[0] & 0x10) && bytes[40] == SMPTE_12M_STAMP_TYPE) {
    memcpy(mMetadata->mUserTimecode.bytes, &bytes[41], 8);
    mMetadata->mHaveUserTimecode = true;
  }
  return true;
}

void SDTICPSystemMetadataReader::InsertFrameMetadata(Frame *frame, uint32_t) {
  // A clone, because the same metadata may go into the frame of more than one track.
  if (mMetadata) frame->InsertMetadata(mMetadata->Clone());
}

bool SDTICPPackageMetadataReader::ProcessFrameMetadata(const mxfUL *key, uint64_t len) {
  // The last octet of the key is left open.
  if (!mxf_equals_key_prefix(key, &SDTI_CP_PACKAGE_SET_KEY_PREFIX, 15)) return false;

  mMetadata.reset(new SDTICPPackageMetadata());
  uint64_t count = 0;
  while (count < len) {
    // Items here have a 1-byte tag and a 2-byte length, so a 32-byte UMID advances count by 35.
    check_in_element(count, 3, len, "System item package metadata pack length mismatch");
    uint8_t tag = mFile->readUInt8();
    uint16_t item_len = mFile->readUInt16();
    check_in_element(count + 3, item_len, len, "System item package metadata pack length mismatch");
    if (tag == PACKAGE_UMID_TAG) {
      if (item_len != 32 && item_len != 64)
        KIV_THROW("Unexpected item len %u for UMID in system item package metadata", item_len);
      // A 32-byte item fills only the first half of the 64 bytes that a long one takes; the rest
      // stays as constructed.
      KIV_CHECK(mFile->read((uint8_t *)&mMetadata->mUMID, item_len) == item_len);
      mMetadata->mHaveUMID = true;
    } else if (tag == PACKAGE_KLV_TAG) {
      ReadKLVItem(item_len);
    } else {
      mFile->skip(item_len);
    }
    count += 3 + (uint64_t)item_len;
  }
  if (count != len) KIV_THROW("System item package metadata pack length mismatch");
  return true;
}

void SDTICPPackageMetadataReader::ReadKLVItem(uint16_t item_len) {
  // A 16-byte key and at least one length byte.
  if (item_len < 17) KIV_THROW("Unexpected item len %u for KLV in system item package metadata", item_len);
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  mFile->readKL(&key, &llen, &len);
  // The inner KLV must fill the item exactly, or the next tag would be read from the wrong place:
  // a 4-byte length and a 10-byte value need an item of 16 + 4 + 10 = 30.
  if ((uint64_t)item_len != mxfKey_extlen + llen + len)
    KIV_THROW("Unexpected item len %u for KLV in system item package metadata", item_len);
  if (len == 0) return;

  // the item length bounds the value to 64 KiB
  std::vector<uint8_t> value((size_t)len);
  KIV_CHECK(mFile->read(value.data(), (uint32_t)len) == (uint32_t)len);
  if (mxf_equals_key(&key, &ESSENCE_MARK_ISO7_KEY)) {
    // The text ends at the first zero byte or, when there is none, at the end of the value, so no
    // terminator is required.
    size_t size = 0;
    while (size < value.size() && value[size] != 0) size++;
    mMetadata->mEssenceMark.assign((const char *)value.data(), size);
  } else if (mxf_equals_key(&key, &ESSENCE_MARK_UTF16_KEY)) {
    mMetadata->mEssenceMark = convert_utf16_string(value.data(), (uint16_t)value.size());
  }
}

void SDTICPPackageMetadataReader::InsertFrameMetadata(Frame *frame, uint32_t) {
  if (mMetadata) frame->InsertMetadata(mMetadata->Clone());
}

// The preservation scheme's label is matched without regard to its registry version, and decides
// whether checksum arrays are read.
FrameMetadataReader::FrameMetadataReader(const EssenceStreamInfo *stream) {
  bool is_zel_file = false;
  klvobj::Preface *preface = stream->header_metadata->getPreface();
  for (const mxfUL &scheme : preface->getDMSchemes(true)) {
    if (mxf_equals_ul_mod_regver(&scheme, &g_ZEL_PreservationDescriptiveScheme_dmscheme_label)) {
      is_zel_file = true;
      break;
    }
  }

  klvobj::File *file = stream->file;
  try {
    mReaders.push_back(new SystemScheme1Reader(file, stream->edit_rate, is_zel_file));
    mReaders.push_back(new SDTICPSystemMetadataReader(file));
    mReaders.push_back(new SDTICPPackageMetadataReader(file));
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the readers already
    // made are deleted here.
    for (FrameMetadataChildReader *reader : mReaders) delete reader;
    throw;
  }
}

FrameMetadataReader::~FrameMetadataReader() {
  for (FrameMetadataChildReader *reader : mReaders) delete reader;
}

void FrameMetadataReader::Reset() {
  for (FrameMetadataChildReader *reader : mReaders) reader->Reset();
}

// On false no reader has consumed the value, and the caller still has to read or skip len bytes;
// on true the file stands after it.
bool FrameMetadataReader::ProcessFrameMetadata(const mxfUL *key, uint64_t len) {
  for (FrameMetadataChildReader *reader : mReaders) {
    if (reader->ProcessFrameMetadata(key, len)) return true;
  }
  return false;
}

// Called once for each frame; the track number matters only to the checksums, while the other
// metadata goes into whichever frame is given.
void FrameMetadataReader::InsertFrameMetadata(Frame *frame, uint32_t track_number) {
  for (FrameMetadataChildReader *reader : mReaders) reader->InsertFrameMetadata(frame, track_number);
}
