#ifndef KIV_FRAME_METADATA_READER_H_
#define KIV_FRAME_METADATA_READER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/Timecode.h"
#include "src/frame/FrameMetadata.h"

namespace klvobj {
class File;
}

namespace kiv {

class Frame;
struct EssenceStreamInfo;

// The type identifiers under which the system item records are filed in a frame.
extern const char *const SYSTEM_SCHEME_1_FMETA_ID;
extern const char *const SDTI_CP_SYSTEM_METADATA_FMETA_ID;
extern const char *const SDTI_CP_PACKAGE_METADATA_FMETA_ID;

// An SMPTE 12M timecode as stored: 8 bytes.
struct SMPTE12MTimecode {
  uint8_t bytes[8];
};

// A record of the generic container system scheme 1 element.
class SystemScheme1Metadata : public FrameMetadata {
 public:
  enum Type {
    TIMECODE_ARRAY = 0,
    ZEL_CHECKSUM = 1,
  };

  explicit SystemScheme1Metadata(Type type) : FrameMetadata(SYSTEM_SCHEME_1_FMETA_ID), mType(type) {}

  Type mType;
};

// The timecode array of a system scheme 1 element; in the archive project's files the first is
// the VITC and the second the LTC.
class SS1TimecodeArray : public SystemScheme1Metadata {
 public:
  SS1TimecodeArray(mxfRational edit_rate, bool is_zel_file)
      : SystemScheme1Metadata(TIMECODE_ARRAY), mEditRate(edit_rate), mIsZELFile(is_zel_file) {}

  FrameMetadata *Clone() const override { return new SS1TimecodeArray(*this); }

  bool IsKestaZELTimecodeArray() const { return mIsZELFile && mTimecodes.size() == 2; }
  // Both require IsKestaZELTimecodeArray().
  Timecode GetVITC() const;
  Timecode GetLTC() const;

  std::vector<SMPTE12MTimecode> mTimecodes;
  mxfRational mEditRate;
  bool mIsZELFile;
};

// The archive CRC-32 of the essence element of the frame's track.
class SS1ZELChecksum : public SystemScheme1Metadata {
 public:
  explicit SS1ZELChecksum(uint32_t crc32) : SystemScheme1Metadata(ZEL_CHECKSUM), mCRC32(crc32) {}

  FrameMetadata *Clone() const override { return new SS1ZELChecksum(*this); }

  uint32_t mCRC32;
};

// The SDTI-CP system metadata pack: the content package rate and the time stamps.
class SDTICPSystemMetadata : public FrameMetadata {
 public:
  SDTICPSystemMetadata();

  FrameMetadata *Clone() const override { return new SDTICPSystemMetadata(*this); }

  mxfRational mRate;  // 0/1 when unknown
  bool mHaveCreationTimecode;
  SMPTE12MTimecode mCreationTimecode;
  bool mHaveUserTimecode;
  SMPTE12MTimecode mUserTimecode;
};

// The SDTI-CP package metadata set: the UMID and the essence mark.
class SDTICPPackageMetadata : public FrameMetadata {
 public:
  SDTICPPackageMetadata();

  FrameMetadata *Clone() const override { return new SDTICPPackageMetadata(*this); }

  bool mHaveUMID;
  mxfExtendedUMID mUMID;  // a basic UMID fills the first half
  std::string mEssenceMark;
};

// Reads one kind of system item element from the file and files what it collected in frames.
class FrameMetadataChildReader {
 public:
  virtual ~FrameMetadataChildReader() {}

  virtual void Reset() = 0;
  // True when the KLV, whose key and length were just read, was recognised and its value read.
  virtual bool ProcessFrameMetadata(const mxfUL *key, uint64_t len) = 0;
  virtual void InsertFrameMetadata(Frame *frame, uint32_t track_number) = 0;
};

class SystemScheme1Reader : public FrameMetadataChildReader {
 public:
  SystemScheme1Reader(klvobj::File *file, mxfRational edit_rate, bool is_zel_file);

  void Reset() override;
  bool ProcessFrameMetadata(const mxfUL *key, uint64_t len) override;
  void InsertFrameMetadata(Frame *frame, uint32_t track_number) override;

 private:
  void ReadTimecodeArray(uint16_t item_len);
  void ReadCRC32Array(uint16_t item_len);
  // The element count of an array item of fixed-size elements; what begins the messages.
  uint32_t ReadArrayHeader(uint16_t item_len, uint32_t element_size, const char *what);

  klvobj::File *mFile;
  mxfRational mEditRate;
  bool mIsZELFile;
  std::unique_ptr<SS1TimecodeArray> mTimecodeArray;
  std::vector<uint32_t> mCRC32s;
  std::vector<uint32_t> mElementTrackNumbers;
};

class SDTICPSystemMetadataReader : public FrameMetadataChildReader {
 public:
  explicit SDTICPSystemMetadataReader(klvobj::File *file) : mFile(file) {}

  void Reset() override { mMetadata.reset(); }
  bool ProcessFrameMetadata(const mxfUL *key, uint64_t len) override;
  void InsertFrameMetadata(Frame *frame, uint32_t track_number) override;

 private:
  klvobj::File *mFile;
  std::unique_ptr<SDTICPSystemMetadata> mMetadata;
};

class SDTICPPackageMetadataReader : public FrameMetadataChildReader {
 public:
  explicit SDTICPPackageMetadataReader(klvobj::File *file) : mFile(file) {}

  void Reset() override { mMetadata.reset(); }
  bool ProcessFrameMetadata(const mxfUL *key, uint64_t len) override;
  void InsertFrameMetadata(Frame *frame, uint32_t track_number) override;

 private:
  void ReadKLVItem(uint16_t item_len);

  klvobj::File *mFile;
  std::unique_ptr<SDTICPPackageMetadata> mMetadata;
};

// The system item readers of a file reader's content packages, offered every KLV in order:
// system scheme 1, SDTI-CP system metadata, SDTI-CP package metadata. Failures throw
// KIVException.
class FrameMetadataReader {
 public:
  explicit FrameMetadataReader(const EssenceStreamInfo *stream);
  ~FrameMetadataReader();

  FrameMetadataReader(const FrameMetadataReader &) = delete;
  FrameMetadataReader &operator=(const FrameMetadataReader &) = delete;

  void Reset();
  bool ProcessFrameMetadata(const mxfUL *key, uint64_t len);
  // track_number is the frame's track's file track number.
  void InsertFrameMetadata(Frame *frame, uint32_t track_number);

 private:
  std::vector<FrameMetadataChildReader *> mReaders;
};

}  // namespace kiv

#endif
