/*
 * Reshapes AVC-Intra frames so that the 512-byte header appears in just the frames the mode wants,
 * and records where it went. ProcessFrame detects a header, turns the mode and the frame's
 * position into pass, strip or prepend, and lets the matching method describe the output as
 * pieces. The stored header is the shared state: it comes from SetHeader or from the first frame,
 * and later frames without one borrow it. What was output, not what came in, drives the parameter
 * set flags, which CompleteProcess hands to the descriptor once the last frame is through.
 */
#include "src/writer_helper/AVCIWriterHelper.h"

#include <cstring>

#include "src/common/KIVException.h"
#include "src/essence_parser/AVCIFrameSizes.h"
#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

const uint32_t RUN_SIZE = 6;
const uint8_t AVCI_ACCESS_UNIT_DELIMITER[RUN_SIZE] = {0x00, 0x00, 0x00, 0x01, 0x09, 0x10};
const uint8_t AVCI_FILLER[RUN_SIZE] = {0x00, 0x00, 0x00, 0x01, 0x0c, 0x80};
const uint8_t aud_overwrite_padding[RUN_SIZE] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Fewer than six bytes match nothing: PassFrame and StripFrame then throw, while PrependFrame puts
// the data behind the header unaltered.
bool starts_with(const uint8_t *data, uint32_t size, const uint8_t *run) {
  return size >= RUN_SIZE && memcmp(data, run, RUN_SIZE) == 0;
}

bool all_zero(const uint8_t *data, uint32_t size) {
  for (uint32_t i = 0; i < size; i++) {
    if (data[i] != 0) return false;
  }
  return true;
}

// The order of the tests matters because after a single frame with a header both arguments are
// true, and first-frame-only wins with 0x90. A second frame with a header clears the first and
// leaves 0xA0; headers in frames 0 and 2 but not in 1 clear both and leave 0x80.
uint8_t parameter_set_flag(bool first_frame_only, bool every_frame) {
  if (first_frame_only) return 0x90;
  if (every_frame) return 0x80 | 0x20;
  return 0x80;
}

}  // namespace

AVCIWriterHelper::AVCIWriterHelper()
    : mDescriptorHelper(nullptr),
      mMode(AVCI_PASS_MODE),
      mReplaceHeader(false),
      mPieces(),
      mNumPieces(0),
      mSampleCount(0),
      mFirstFrameHeader(false),
      mSecondFrameHeader(false),
      mSPSFirstFrameOnly(false),
      mSPSEveryFrame(false),
      mPPSFirstFrameOnly(false),
      mPPSEveryFrame(false) {}

AVCIWriterHelper::~AVCIWriterHelper() {}

void AVCIWriterHelper::SetHeader(const uint8_t *data, uint32_t size) {
  KIV_CHECK(size == AVCI_HEADER_SIZE);
  if (!mHeader) mHeader.reset(new uint8_t[AVCI_HEADER_SIZE]);
  memcpy(mHeader.get(), data, AVCI_HEADER_SIZE);
}

void AVCIWriterHelper::SetReplaceHeader(bool enable) {
  KIV_ASSERT(mSampleCount == 0);
  mReplaceHeader = enable;
}

uint32_t AVCIWriterHelper::ProcessFrame(const uint8_t *data, uint32_t size, const CDataBuffer **pieces,
                                        uint32_t *num_pieces) {
  // Replacing needs the header from SetHeader, since StoreHeader takes none from the stream in
  // that case.
  KIV_ASSERT(!(mReplaceHeader && !mHeader));

  bool has_header = mEssenceParser.CheckFrameHasAVCIHeader(data, size);
  if (has_header) {
    // stripping, storing and replacing all take the first 512 bytes as the header
    if (size < AVCI_HEADER_SIZE + RUN_SIZE)
      KIV_THROW("AVC-I frame of %u bytes is too short to hold the %u byte header", size, AVCI_HEADER_SIZE);
    mEssenceParser.ParseFrameInfo2(data, ParsedFrameSize(size));
    if (!mEssenceParser.HaveFirstActiveSPS()) KIV_THROW("AVC-I frame's SPS is not the active SPS");
  }

  enum { PASS, STRIP, PREPEND } action = PASS;
  // The count goes up only at the end of the call, so n is the zero-based position of this frame
  // and 0 marks the first one throughout.
  int64_t n = mSampleCount;
  switch (mMode) {
    case AVCI_PASS_MODE:
      break;
    case AVCI_NO_FRAME_HEADER_MODE:
      if (has_header) action = STRIP;
      break;
    case AVCI_NO_OR_ALL_FRAME_HEADER_MODE:
      if (has_header) {
        if (n == 0) {
          mFirstFrameHeader = true;
          StoreHeader(data);
        }
        // When the first frame had no header the flag is still false, so a header that turns up
        // later is removed to match.
        if (!mFirstFrameHeader) action = STRIP;
      } else if (mFirstFrameHeader) {
        action = PREPEND;
      }
      break;
    case AVCI_FIRST_FRAME_HEADER_MODE:
      if (has_header) {
        if (n == 0)
          StoreHeader(data);
        else
          action = STRIP;
      } else if (n == 0) {
        // Here the header can only have come from SetHeader, as no frame has supplied one yet.
        if (!mHeader) KIV_THROW("Missing AVCI header sets in first frame");
        action = PREPEND;
      }
      break;
    case AVCI_FIRST_OR_ALL_FRAME_HEADER_MODE:
      if (has_header) {
        if (n == 0)
          StoreHeader(data);
        else if (n == 1)
          mSecondFrameHeader = true;
        else if (!mSecondFrameHeader)
          action = STRIP;
      } else {
        if (n == 0) {
          if (!mHeader) KIV_THROW("Missing AVCI header sets in first frame");
          action = PREPEND;
        } else if (n == 1) {
          // The second frame passes unchanged whether or not it has a header; it only sets the
          // pattern. From position 2 on, a frame that differs from it is stripped or given the
          // stored header.
          mSecondFrameHeader = false;
        } else if (mSecondFrameHeader) {
          action = PREPEND;
        }
      }
      break;
    case AVCI_ALL_FRAME_HEADER_MODE:
      if (has_header) {
        if (n == 0) StoreHeader(data);
      } else {
        if (!mHeader) KIV_THROW("Missing AVCI header sets in first frame");
        action = PREPEND;
      }
      break;
  }

  uint32_t output_size;
  bool output_has_header;
  switch (action) {
    case STRIP:
      output_size = StripFrame(data, size);
      output_has_header = false;
      break;
    case PREPEND:
      output_size = PrependFrame(data, size);
      output_has_header = true;
      break;
    default:
      output_size = PassFrame(data, size, has_header);
      output_has_header = has_header;
      break;
  }

  // All four members start false and become true here alone. If the first output frame has no
  // header, later headers cannot set them, and both flags end as 0x80.
  if (n == 0) {
    if (output_has_header) {
      mSPSFirstFrameOnly = true;
      mSPSEveryFrame = true;
      mPPSFirstFrameOnly = true;
      mPPSEveryFrame = true;
    }
    // the parser holds this frame's values only when the frame had the header
    if (mDescriptorHelper) mDescriptorHelper->UpdateFileDescriptor(&mEssenceParser);
  } else if (output_has_header) {
    mSPSFirstFrameOnly = false;
    mPPSFirstFrameOnly = false;
  } else {
    mSPSEveryFrame = false;
    mPPSEveryFrame = false;
  }

  mSampleCount++;
  *pieces = mPieces;
  *num_pieces = mNumPieces;
  return output_size;
}

void AVCIWriterHelper::CompleteProcess() {
  // ProcessFrame works without a descriptor helper, but this call requires one.
  KIV_ASSERT(mDescriptorHelper);
  klvobj::AVCSubDescriptor *avc_sub_descriptor = mDescriptorHelper->GetAVCSubDescriptor();
  if (avc_sub_descriptor) {
    avc_sub_descriptor->setAVCSequenceParameterSetFlag(GetSPSFlag());
    avc_sub_descriptor->setAVCPictureParameterSetFlag(GetPPSFlag());
  }
}

uint8_t AVCIWriterHelper::GetSPSFlag() const { return parameter_set_flag(mSPSFirstFrameOnly, mSPSEveryFrame); }

uint8_t AVCIWriterHelper::GetPPSFlag() const { return parameter_set_flag(mPPSFirstFrameOnly, mPPSEveryFrame); }

// Both substitutions swap a run for one of equal length, header for header or filler for
// delimiter, so the frame size stays as it was.
uint32_t AVCIWriterHelper::PassFrame(const uint8_t *data, uint32_t size, bool has_header) {
  if (starts_with(data, size, AVCI_ACCESS_UNIT_DELIMITER)) {
    // only a frame that carries a header has one to replace: elsewhere the bytes are picture data
    if (mReplaceHeader && has_header) {
      mPieces[0] = {mHeader.get(), AVCI_HEADER_SIZE};
      mPieces[1] = {data + AVCI_HEADER_SIZE, size - AVCI_HEADER_SIZE};
      mNumPieces = 2;
    } else {
      mPieces[0] = {data, size};
      mNumPieces = 1;
    }
  } else if (starts_with(data, size, AVCI_FILLER)) {
    mPieces[0] = {AVCI_ACCESS_UNIT_DELIMITER, RUN_SIZE};
    mPieces[1] = {data + RUN_SIZE, size - RUN_SIZE};
    mNumPieces = 2;
  } else {
    KIV_THROW("AVCI frame does not start with access unit delimiter or filler");
  }
  return size;
}

uint32_t AVCIWriterHelper::StripFrame(const uint8_t *data, uint32_t size) {
  // a stripped frame has a header, so it holds at least the header and six bytes
  const uint8_t *rest = data + AVCI_HEADER_SIZE;
  // The subtraction cannot wrap, because ProcessFrame has thrown for a frame with a header that is
  // shorter than the header plus six bytes.
  uint32_t rest_size = size - AVCI_HEADER_SIZE;
  if (starts_with(rest, rest_size, AVCI_ACCESS_UNIT_DELIMITER)) {
    mPieces[0] = {rest, rest_size};
    mNumPieces = 1;
  } else if (starts_with(rest, rest_size, AVCI_FILLER) || starts_with(rest, rest_size, aud_overwrite_padding)) {
    // The output must still begin with a delimiter once the header's own is gone. It takes the
    // place of six filler or zero bytes: a 1000-byte frame leaves 488 bytes, sent as 6 constant
    // bytes and 482 from the frame.
    mPieces[0] = {AVCI_ACCESS_UNIT_DELIMITER, RUN_SIZE};
    mPieces[1] = {rest + RUN_SIZE, rest_size - RUN_SIZE};
    mNumPieces = 2;
  } else {
    KIV_THROW("Failed to strip AVCI header because there is no padding, filler or access unit delimiter at offset %u",
              AVCI_HEADER_SIZE);
  }
  return size - AVCI_HEADER_SIZE;
}

uint32_t AVCIWriterHelper::PrependFrame(const uint8_t *data, uint32_t size) {
  KIV_ASSERT(mHeader);
  // The sum is taken in 64 bits, as the 32-bit size returned below would otherwise wrap for a huge
  // frame.
  KIV_CHECK((uint64_t)size + AVCI_HEADER_SIZE <= UINT32_MAX);
  mPieces[0] = {mHeader.get(), AVCI_HEADER_SIZE};
  if (starts_with(data, size, AVCI_ACCESS_UNIT_DELIMITER)) {
    // the frame's own delimiter gives way to the header's
    bool padding = size >= AVCI_HEADER_SIZE && all_zero(data + RUN_SIZE, AVCI_HEADER_SIZE - RUN_SIZE);
    // If the rest of the frame's first 512 bytes is zero, the delimiter is blanked to zeros so
    // that it merges with that padding; otherwise a filler run takes its place. StripFrame accepts
    // both forms, so it can undo this step.
    mPieces[1] = {padding ? aud_overwrite_padding : AVCI_FILLER, RUN_SIZE};
    mPieces[2] = {data + RUN_SIZE, size - RUN_SIZE};
    mNumPieces = 3;
  } else {
    mPieces[1] = {data, size};
    mNumPieces = 2;
  }
  return size + AVCI_HEADER_SIZE;
}

void AVCIWriterHelper::StoreHeader(const uint8_t *data) {
  // While replacing is on, the header given to SetHeader must survive, so the stream's own is not
  // copied over it.
  if (mReplaceHeader) return;
  if (!mHeader) mHeader.reset(new uint8_t[AVCI_HEADER_SIZE]);
  memcpy(mHeader.get(), data, AVCI_HEADER_SIZE);
}

}  // namespace kiv
