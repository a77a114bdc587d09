#ifndef KIV_RAW_ESSENCE_READER_H_
#define KIV_RAW_ESSENCE_READER_H_

#include <cstdint>

#include "src/common/ByteArray.h"
#include "src/essence_parser/EssenceParser.h"
#include "src/essence_parser/EssenceSource.h"
#include "src/essence_parser/FrameStartCheck.h"
#include "src/essence_parser/StreamEnd.h"

namespace kiv {

// Cuts the byte stream of an essence source into samples of a fixed size, or into frames whose
// size a codec parser finds in the data.
class RawEssenceReader {
 public:
  explicit RawEssenceReader(EssenceSource *essence_source);
  virtual ~RawEssenceReader();

  // 0: no limit on the bytes taken from the source
  void SetMaxReadLength(int64_t len);
  void SetFrameStartSize(int64_t len);
  void SetReadBlockSize(int64_t len);
  // 0: frames are found by the parser
  void SetFixedSampleSize(uint32_t size);
  // 0: no limit on the size of a parsed frame
  void SetCheckMaxSampleSize(uint32_t size);
  // Takes ownership of the parser; the one held before is deleted.
  virtual void SetEssenceParser(EssenceParser *essence_parser);
  // Every sample, fixed-size or parsed, must pass the check (taken over; null for none): one that
  // does not is damage, unless it is a fixed-size sample and it and all after it are zero padding.
  void SetFrameStartCheck(FrameStartCheck *check);
  // True (the default) where a parsed frame ends where the next begins, so that the end of the
  // data ends the last frame; false where frames end by their own structure, so that data which
  // ends before the parser can tell is a partial frame.
  void SetDataEndEndsFrame(bool ends_frame) { mDataEndEndsFrame = ends_frame; }

  // The number of samples read, 0 at the end of the data. Throws when the parser or the frame
  // start check finds data that is not a frame (after the first frame for a parser: such data at
  // the start ends the essence) and that is not zero padding to the end.
  virtual uint32_t ReadSamples(uint32_t num_samples);
  // What followed the last whole sample once the data has ended.
  const StreamEnd &GetStreamEnd() const { return mStreamEnd; }

  virtual const uint8_t *GetSampleData() const { return mSampleBuffer.GetBytes(); }
  uint32_t GetSampleDataSize() const { return mSampleDataSize; }
  uint32_t GetNumSamples() const { return mNumSamples; }
  uint32_t GetSampleSize() const;

  EssenceSource *GetEssenceSource() const { return mEssenceSource; }
  EssenceParser *GetEssenceParser() const { return mEssenceParser; }
  uint32_t GetFixedSampleSize() const { return mFixedSampleSize; }
  int64_t GetMaxReadLength() const { return mMaxReadLength; }

  // Back to the start of the essence; throws when the source cannot be rewound.
  virtual void Reset();

  // Puts bytes read elsewhere into the buffer as if they came from the source.
  uint32_t AppendBytes(const uint8_t *bytes, uint32_t size);

 protected:
  uint32_t ReadBytes(uint32_t size);
  void GrowSampleBuffer(uint32_t min_size);
  void ShiftSampleData(uint32_t to_offset, uint32_t from_offset);
  bool ReadAndParseSample();
  uint32_t NextReadSize(uint32_t sample_start) const;
  uint32_t ReadFixedSamples(uint32_t num_samples);
  // Reads until the buffer holds at least size bytes from the sample start.
  bool ReadSampleRemainder(uint32_t sample_start, uint32_t size);
  void CheckMaxSampleSize(uint64_t size) const;
  // The position in the essence of the byte at the offset in the buffer.
  int64_t GetEssencePosition(uint32_t offset) const;
  // True when the buffer from the offset and the rest of the data are zero bytes: the stream
  // ends at the offset with them as padding. Bytes read past the buffer to tell are not kept.
  bool TakeZeroPadding(uint32_t offset);
  // The data ended inside the frame of frame_size bytes (0: not known) that starts at the offset;
  // the stream ends at the offset.
  void EndInsideFrame(uint32_t offset, uint64_t frame_size);
  // A sample at the offset that fails the frame start check: false when it is zero padding.
  bool CheckFrameStart(uint32_t offset, uint32_t size);
  [[noreturn]] void ThrowNoValidFrame(int64_t position);
  // A parsed frame must pass the frame start check too, where there is one.
  void CheckParsedFrame(uint32_t sample_start, uint32_t size);

 protected:
  EssenceSource *mEssenceSource;
  int64_t mMaxReadLength;
  uint32_t mFrameStartSize;
  uint32_t mReadBlockSize;
  int64_t mTotalReadLength;
  uint32_t mCheckMaxSampleSize;
  uint32_t mFixedSampleSize;
  EssenceParser *mEssenceParser;
  ByteArray mSampleBuffer;
  uint32_t mSampleDataSize;
  uint32_t mNumSamples;
  bool mReadFirstSample;
  bool mLastSampleRead;
  uint32_t mLastParsedSize;
  bool mSteadyParsedSize;
  FrameStartCheck *mFrameStartCheck;
  bool mDataEndEndsFrame;
  StreamEnd mStreamEnd;
};

}  // namespace kiv

#endif
