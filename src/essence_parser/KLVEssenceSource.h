#ifndef KIV_KLV_ESSENCE_SOURCE_H_
#define KIV_KLV_ESSENCE_SOURCE_H_

#include "src/essence_parser/EssenceSource.h"
#include "mxf/mxf_types.h"

namespace kiv {

// Delivers, as one continuous stream, the values of the KLV packets of an inner source that
// have a given key (the null key adopts the key of the first packet) or that are essence
// elements of a given track number.
class KLVEssenceSource : public EssenceSource {
 public:
  // All take ownership of the inner source.
  explicit KLVEssenceSource(EssenceSource *source);
  KLVEssenceSource(EssenceSource *source, const mxfUL *key);
  // The inner source is already inside the value of a packet with this key and length.
  KLVEssenceSource(EssenceSource *source, const mxfUL *key, uint64_t len);
  KLVEssenceSource(EssenceSource *source, uint32_t track_num);
  ~KLVEssenceSource() override;

  // A null data pointer skips.
  uint32_t Read(uint8_t *data, uint32_t size) override;
  bool SeekStart() override;
  bool Skip(int64_t offset) override;

  bool HaveError() const override;
  int GetErrno() const override;
  std::string GetStrError() const override;

  // Moves to the next wanted value (if not inside one) and gives the bytes left in it.
  bool PositionInV(uint64_t *size);
  uint64_t GetOffsetInV() const { return mValueLen - mRemValueLen; }

 private:
  enum State {
    AT_KEY,
    IN_VALUE,
    ENDED,
  };

  void Init(EssenceSource *source, const mxfUL *key, uint32_t track_num);
  void ReadPacketStart();
  bool IsWanted(const mxfKey *key);

 private:
  EssenceSource *mSource;
  mxfUL mKey;
  uint32_t mTrackNum;
  State mState;
  uint64_t mValueLen;
  uint64_t mRemValueLen;
};

}  // namespace kiv

#endif
