#ifndef KIV_AVCI_WRITER_HELPER_H_
#define KIV_AVCI_WRITER_HELPER_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "src/common/CDataBuffer.h"
#include "src/essence_parser/AVCEssenceParser.h"

namespace kiv {

class AVCIMXFDescriptorHelper;

// Where AVC-Intra frames are to carry the 512-byte header of access unit delimiter, SPS, PPS
// and filler; each track kind maps its own mode enumeration onto these.
enum AVCIMode {
  AVCI_PASS_MODE = 0,
  AVCI_NO_FRAME_HEADER_MODE = 1,
  // like the first frame: every frame with the header when it has one, else none
  AVCI_NO_OR_ALL_FRAME_HEADER_MODE = 2,
  AVCI_FIRST_FRAME_HEADER_MODE = 3,
  // the first frame with the header; from the third frame on like the second frame
  AVCI_FIRST_OR_ALL_FRAME_HEADER_MODE = 4,
  AVCI_ALL_FRAME_HEADER_MODE = 5,
};

// A row of a kind's part of avci_modes.def.
template <class KindMode>
struct AVCIKindModeRow {
  AVCIMode program_mode;
  KindMode kind_mode;
  AVCIMode helper_mode;
};

// The writer helper mode that a kind's own mode selects; false where the kind has no row for it.
template <class KindMode, size_t N>
bool find_avci_helper_mode(const AVCIKindModeRow<KindMode> (&rows)[N], KindMode kind_mode, AVCIMode *helper_mode) {
  for (const AVCIKindModeRow<KindMode> &row : rows) {
    if (row.kind_mode == kind_mode) {
      *helper_mode = row.helper_mode;
      return true;
    }
  }
  return false;
}

// The kind's own mode that a program's mode maps to; false where the kind has none for it.
template <class KindMode, size_t N>
bool find_avci_kind_mode(const AVCIKindModeRow<KindMode> (&rows)[N], AVCIMode program_mode, KindMode *kind_mode) {
  for (const AVCIKindModeRow<KindMode> &row : rows) {
    if (row.program_mode == program_mode) {
      *kind_mode = row.kind_mode;
      return true;
    }
  }
  return false;
}

// Brings each AVC-Intra frame into the form that the mode asks for: passes, strips, prepends
// or replaces the header and returns the frame as one to three pieces that point into the
// caller's frame, the stored header or constant six-byte runs, so that no frame is copied.
// The first frame's header gives the descriptor its colour description; at the end the AVC
// sub-descriptor learns where the parameter sets occurred.
//
// The mode is AVCI_PASS_MODE until set: a track that wants a header in every frame sets
// AVCI_ALL_FRAME_HEADER_MODE itself. Options are set before the first frame. Failures throw
// KIVException after logging.
class AVCIWriterHelper {
 public:
  AVCIWriterHelper();
  ~AVCIWriterHelper();

  void SetDescriptorHelper(AVCIMXFDescriptorHelper *descriptor_helper) { mDescriptorHelper = descriptor_helper; }
  void SetMode(AVCIMode mode) { mMode = mode; }
  // The header to prepend or replace with; 512 bytes.
  void SetHeader(const uint8_t *data, uint32_t size);
  // Before the first frame only. Replaces the header of the frames that carry one with the
  // header given to SetHeader.
  void SetReplaceHeader(bool enable);

  // The output frame size; the pieces stay valid until the next call and while the caller's
  // frame does.
  uint32_t ProcessFrame(const uint8_t *data, uint32_t size, const CDataBuffer **pieces, uint32_t *num_pieces);

  void CompleteProcess();

  uint8_t GetSPSFlag() const;
  uint8_t GetPPSFlag() const;

 private:
  uint32_t PassFrame(const uint8_t *data, uint32_t size, bool has_header);
  uint32_t StripFrame(const uint8_t *data, uint32_t size);
  uint32_t PrependFrame(const uint8_t *data, uint32_t size);
  void StoreHeader(const uint8_t *data);

 private:
  AVCIMXFDescriptorHelper *mDescriptorHelper;
  AVCEssenceParser mEssenceParser;
  AVCIMode mMode;
  std::unique_ptr<uint8_t[]> mHeader;
  bool mReplaceHeader;
  CDataBuffer mPieces[3];
  uint32_t mNumPieces;
  int64_t mSampleCount;
  bool mFirstFrameHeader;
  bool mSecondFrameHeader;
  bool mSPSFirstFrameOnly;
  bool mSPSEveryFrame;
  bool mPPSFirstFrameOnly;
  bool mPPSEveryFrame;
};

}  // namespace kiv

#endif
