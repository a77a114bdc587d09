#ifndef KIV_WAVE_IO_H_
#define KIV_WAVE_IO_H_

#include <cstdint>

#include "src/common/KIVIO.h"
#include "src/wave/WaveChunkIDs.h"

namespace kiv {

class WaveChunk;

// RIFF coding over a byte stream: little-endian integers, chunk ids, fixed-width texts and
// whole chunks. KIVIO is a virtual base so that a file stream class can also be a WaveIO.
class WaveIO : public virtual KIVIO {
 public:
  ~WaveIO() override {}

  virtual int GetChar() = 0;
  virtual int PutChar(int c) = 0;

  void WriteId(const char *id);
  void WriteId(mxfRIFFChunkIDType id);
  void WriteZeros(uint32_t size);
  // A field of size bytes: the text cut to size or padded with zero bytes.
  void WriteString(const char *value, uint32_t len, uint32_t size);
  void WriteUInt8(uint8_t value);
  void WriteUInt16(uint16_t value);
  void WriteUInt32(uint32_t value);
  void WriteUInt64(uint64_t value);
  void WriteInt8(int8_t value);
  void WriteInt16(int16_t value);
  void WriteInt32(int32_t value);
  void WriteInt64(int64_t value);
  // The chunk header, its bytes and the pad byte of an odd size.
  void WriteChunk(WaveChunk *chunk);

  // False at the end of the stream.
  bool ReadId(mxfRIFFChunkIDType *id);
  void ReadString(char *value, uint32_t size);
  uint8_t ReadUInt8();
  uint16_t ReadUInt16();
  uint32_t ReadUInt32();
  uint64_t ReadUInt64();
  int8_t ReadInt8();
  int16_t ReadInt16();
  int32_t ReadInt32();
  int64_t ReadInt64();

 private:
  void WriteLE(uint64_t value, uint32_t size);
};

}  // namespace kiv

#endif
