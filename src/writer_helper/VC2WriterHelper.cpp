/*
 * Turns each input frame into a list of pieces that together form one rebuilt frame. ProcessFrame
 * lets the parser locate the units, settles which sequence header applies, then walks the units in
 * order, queueing a fresh parse info through WriteParseInfo and the payload through AddPiece. The
 * values of the next parse info travel in members rather than arguments, and the last offset
 * written stays there to link one frame to the next. Settings go in before the first frame;
 * CompleteProcess comes after the last and passes on what was gathered on the way.
 */
#include "src/writer_helper/VC2WriterHelper.h"

#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"

namespace kiv {

namespace {

// Room for 315 parse infos of 13 bytes (4095 bytes), fewer when picture numbers are written too.
// It is never regrown, because queued pieces hold pointers into it.
const uint32_t WORKSPACE_ALLOC_SIZE = 4096;
const uint8_t SEQUENCE_HEADER_PARSE_CODE = 0x00;
const uint8_t END_OF_SEQUENCE_PARSE_CODE = 0x10;
// Tested as a bit because picture units come with several codes: 0xE8 has it, while auxiliary data
// (0x20), padding (0x30) and end of sequence (0x10) do not.
const uint8_t PICTURE_PARSE_CODE_BIT = 0x08;

// Most significant byte first, as VC-2 stores offsets and picture numbers, whatever the host's
// byte order.
void put_uint32(uint8_t *bytes, uint32_t value) {
  bytes[0] = (uint8_t)(value >> 24);
  bytes[1] = (uint8_t)(value >> 16);
  bytes[2] = (uint8_t)(value >> 8);
  bytes[3] = (uint8_t)value;
}

}  // namespace

VC2WriterHelper::VC2WriterHelper()
    : mDescriptorHelper(nullptr),
      mModeFlags(VC2_REMOVE_AUX_PADDING_FLAG | VC2_COMPLETE_SEQUENCE_FLAG),
      mFrameCount(0),
      mHaveSequenceHeader(false),
      mFirstFrame(true),
      mLastPictureNumber(0),
      mRenumberWarned(false),
      mNextParseCode(0),
      mNextParseOffset(0),
      mPrevParseOffset(0),
      mFirstSequenceHeader(),
      mSequenceHeader(),
      mIdenticalSequence(true),
      mCompleteSequence(true),
      mWorkspace(new uint8_t[WORKSPACE_ALLOC_SIZE]),
      mWorkspaceSize(0) {}

VC2WriterHelper::~VC2WriterHelper() { delete[] mWorkspace; }

void VC2WriterHelper::SetDescriptorHelper(VC2MXFDescriptorHelper *descriptor_helper) {
  mDescriptorHelper = descriptor_helper;
}

void VC2WriterHelper::SetModeFlags(int flags) {
  KIV_ASSERT(mFirstFrame);
  mModeFlags = flags;
}

void VC2WriterHelper::SetSequenceHeader(const uint8_t *data, uint32_t size) {
  KIV_ASSERT(mFirstFrame);
  VC2EssenceParser::SequenceHeader sequence_header;
  int result = VC2EssenceParser::ParseSequenceHeader(data, size, &sequence_header);
  if (result <= 0) KIV_THROW("Failed to parse provided VC-2 Sequence Header data");
  if ((uint32_t)result < size)
    log_warn("Provided VC-2 Sequence Header data size %u is larger than necessary %u\n", size, (uint32_t)result);
  // Only the parsed length is kept, so surplus bytes given here do not reach the output.
  StoreSequenceHeader(data, (uint32_t)result);
  mSequenceHeader = sequence_header;
  mParser.SetSequenceHeader(&sequence_header);
}

void VC2WriterHelper::StoreSequenceHeader(const uint8_t *data, uint32_t size) {
  mSequenceHeaderBytes.assign(data, data + size);
  mHaveSequenceHeader = true;
}

uint32_t VC2WriterHelper::ProcessFrame(const uint8_t *data, uint32_t size, const CDataBuffer **pieces,
                                       uint32_t *num_pieces) {
  mParser.ResetFrameParse();
  mParser.ParseFrameInfo(data, size);
  const std::vector<VC2EssenceParser::ParseInfo> &input_parse_infos = mParser.GetParseInfos();
  KIV_ASSERT(!input_parse_infos.empty());

  // a unit runs to the next parse info or, for the last one, to the end of the frame
  auto unit_end = [&](size_t index) {
    return index + 1 < input_parse_infos.size() ? input_parse_infos[index + 1].position : size;
  };

  // The vector's size stands for "no sequence header found". With several in one frame the last
  // wins, since each match overwrites the index.
  size_t sequence_header_index = input_parse_infos.size();
  for (size_t i = 0; i < input_parse_infos.size(); i++) {
    if (input_parse_infos[i].parse_code == SEQUENCE_HEADER_PARSE_CODE) sequence_header_index = i;
  }

  bool changed = false;
  if (sequence_header_index < input_parse_infos.size()) {
    uint32_t start = input_parse_infos[sequence_header_index].position + VC2_PARSE_INFO_SIZE;
    uint32_t header_size = unit_end(sequence_header_index) - start;
    const uint8_t *header_data = data + start;
    bool unchanged = mHaveSequenceHeader && mSequenceHeaderBytes.size() == header_size &&
                     memcmp(mSequenceHeaderBytes.data(), header_data, header_size) == 0;
    if (!unchanged) {
      // On the first frame a header that differs from the one given to SetSequenceHeader simply
      // replaces it. On later frames a difference clears the identical flag for good and lets this
      // frame keep its input picture numbers.
      if (mHaveSequenceHeader && !mFirstFrame) {
        mIdenticalSequence = false;
        changed = true;
      }
      VC2EssenceParser::SequenceHeader sequence_header;
      int result = VC2EssenceParser::ParseSequenceHeader(header_data, header_size, &sequence_header);
      if (result <= 0) KIV_THROW("Failed to parse VC-2 Sequence Header data");
      if ((uint32_t)result < header_size)
        log_warn("VC-2 Sequence Header data size %u is larger than necessary %u\n", header_size, (uint32_t)result);
      // Kept with its surplus bytes, so that the same unit in the next frame compares equal in
      // length and content.
      StoreSequenceHeader(header_data, header_size);
      mSequenceHeader = sequence_header;
    }
  } else if (!mHaveSequenceHeader) {
    KIV_THROW("VC-2 is missing a Sequence Header");
  }

  // A copy, because mSequenceHeader follows later changes while the descriptor gets the header of
  // the first frame.
  if (mFirstFrame) mFirstSequenceHeader = mSequenceHeader;

  // Coding mode 1 codes the two fields as separate pictures, so such a frame must hold exactly
  // two.
  uint32_t required_pictures = mSequenceHeader.picture_coding_mode == 1 ? 2 : 1;
  if (mParser.GetPictureCount() != required_pictures) KIV_THROW("VC-2 frame is missing Picture data unit(s)");
  mWaveletFilters.insert(mParser.GetPictureHeader()->wavelet_index);
  if (mParser.GetPictureHeader2()) mWaveletFilters.insert(mParser.GetPictureHeader2()->wavelet_index);

  mPieces.clear();
  mWorkspaceSize = 0;
  uint64_t total_size = 0;

  mNextParseCode = SEQUENCE_HEADER_PARSE_CODE;
  mNextParseOffset = VC2_PARSE_INFO_SIZE + (uint32_t)mSequenceHeaderBytes.size();
  total_size += WriteParseInfo();
  AddPiece(mSequenceHeaderBytes.data(), (uint32_t)mSequenceHeaderBytes.size());
  total_size += mSequenceHeaderBytes.size();

  bool have_end_of_sequence = false;
  uint32_t picture_index = 0;
  uint32_t first_picture_number = 0;
  for (size_t i = 0; i < input_parse_infos.size(); i++) {
    const VC2EssenceParser::ParseInfo &parse_info = input_parse_infos[i];
    uint8_t parse_code = parse_info.parse_code;
    if (parse_code == SEQUENCE_HEADER_PARSE_CODE) continue;
    bool is_picture = (parse_code & PICTURE_PARSE_CODE_BIT) != 0;
    bool is_end_of_sequence = parse_code == END_OF_SEQUENCE_PARSE_CODE;
    if (!is_picture && !is_end_of_sequence && (mModeFlags & VC2_REMOVE_AUX_PADDING_FLAG)) continue;

    uint32_t payload_start = parse_info.position + VC2_PARSE_INFO_SIZE;
    uint32_t end = unit_end(i);
    // A last unit cut short inside its parse info would put the payload start past the end, and
    // the unsigned length would wrap; this makes the payload empty instead.
    if (payload_start > end) payload_start = end;
    mNextParseCode = parse_code;
    // The input unit's length still holds when the picture number is replaced, as four bytes take
    // the place of four. The zero of an end of sequence becomes the previous offset of the next
    // frame's first parse info.
    mNextParseOffset = is_end_of_sequence ? 0 : end - parse_info.position;
    total_size += WriteParseInfo();

    if (is_picture) {
      VC2EssenceParser::PictureHeader picture_header;
      if (VC2EssenceParser::ParsePictureHeader(data + payload_start, end - payload_start, &picture_header) != 1)
        KIV_THROW("Failed to parse VC-2 Picture header data");
      if (required_pictures == 2 && picture_index == 0 && (picture_header.picture_number & 1) != 0)
        KIV_THROW("VC-2 Picture number of first field is not even");

      uint32_t number = picture_header.picture_number;
      // The first picture of the stream keeps its number and later ones count on from it:
      // single-picture frames that are all numbered 0 come out as 0, 1, 2. After a changed
      // sequence header the input's numbers stand, and counting resumes from them.
      if (!changed && mFrameCount + picture_index > 0) number = mLastPictureNumber + 1;
      // Can only fail in a frame whose sequence header changed, as a renumbered second field
      // follows the first by construction.
      if (picture_index == 1 && number != first_picture_number + 1)
        KIV_THROW("VC-2 Picture number of second field does not equal first field number + 1");
      if (picture_index == 0) first_picture_number = number;

      if (number == picture_header.picture_number) {
        AddPiece(data + payload_start, end - payload_start);
      } else {
        // the new number takes the place of the input's
        WritePictureHeader(number);
        AddPiece(data + payload_start + 4, end - payload_start - 4);
        if (!mRenumberWarned) {
          log_warn("VC-2 Picture number(s) updated\n");
          mRenumberWarned = true;
        }
      }
      // Covers both branches: the four new number bytes count for the four that were skipped, so
      // the result of WritePictureHeader is not added.
      total_size += end - payload_start;
      mLastPictureNumber = number;
      picture_index++;
    } else if (is_end_of_sequence) {
      if (i + 1 != input_parse_infos.size()) KIV_THROW("VC-2 frame data has Parse Info after an End Of Sequence");
      have_end_of_sequence = true;
    } else if (end > payload_start) {
      AddPiece(data + payload_start, end - payload_start);
      total_size += end - payload_start;
    }
  }

  if (!have_end_of_sequence) {
    if (mModeFlags & VC2_COMPLETE_SEQUENCE_FLAG) {
      mNextParseCode = END_OF_SEQUENCE_PARSE_CODE;
      mNextParseOffset = 0;
      total_size += WriteParseInfo();
    } else {
      mCompleteSequence = false;
    }
  }
  // The sum is kept in 64 bits because the added header and parse infos can push a frame near the
  // limit past what the return type holds.
  if (total_size > UINT32_MAX) KIV_THROW("Rebuilt VC-2 frame size exceeds 32 bits");

  mFrameCount++;
  mFirstFrame = false;
  *pieces = mPieces.data();
  *num_pieces = (uint32_t)mPieces.size();
  return (uint32_t)total_size;
}

void VC2WriterHelper::CompleteProcess() {
  KIV_ASSERT(mDescriptorHelper);
  // Without a frame there is no first sequence header to hand over, so the descriptor helper is
  // left untouched.
  if (mFrameCount > 0) {
    mDescriptorHelper->SetSequenceHeader(&mFirstSequenceHeader);
    mDescriptorHelper->SetWaveletFilters(std::vector<uint8_t>(mWaveletFilters.begin(), mWaveletFilters.end()));
    mDescriptorHelper->SetIdenticalSequence(mIdenticalSequence);
    mDescriptorHelper->SetCompleteSequence(mCompleteSequence);
  }
  if (!mIdenticalSequence) log_warn("VC-2 sequences are not identical\n");
  if (!mCompleteSequence) log_warn("VC-2 frames are not complete sequences\n");
  if (!mIdenticalSequence || !mCompleteSequence) log_warn("VC-2 is not using Operating Mode A\n");
}

// Queues 13 bytes: prefix (4), parse code (1), next offset (4) and previous offset (4). The caller
// sets mNextParseCode and mNextParseOffset first and adds the returned size to its total.
uint32_t VC2WriterHelper::WriteParseInfo() {
  KIV_CHECK(mWorkspaceSize + VC2_PARSE_INFO_SIZE <= WORKSPACE_ALLOC_SIZE);
  uint8_t *bytes = mWorkspace + mWorkspaceSize;
  put_uint32(bytes, 0x42424344);
  bytes[4] = mNextParseCode;
  put_uint32(bytes + 5, mNextParseOffset);
  put_uint32(bytes + 9, mPrevParseOffset);
  // Links the chain: after a 20-byte sequence header the next offset is 13 + 20 = 33, and the
  // following parse info carries 33 as its previous offset.
  mPrevParseOffset = mNextParseOffset;
  mWorkspaceSize += VC2_PARSE_INFO_SIZE;
  AddPiece(bytes, VC2_PARSE_INFO_SIZE);
  return VC2_PARSE_INFO_SIZE;
}

uint32_t VC2WriterHelper::WritePictureHeader(uint32_t number) {
  KIV_CHECK(mWorkspaceSize + 4 <= WORKSPACE_ALLOC_SIZE);
  uint8_t *bytes = mWorkspace + mWorkspaceSize;
  put_uint32(bytes, number);
  mWorkspaceSize += 4;
  AddPiece(bytes, 4);
  return 4;
}

// Empty payloads are left out, so a unit that is only a parse info yields a single piece.
void VC2WriterHelper::AddPiece(const uint8_t *data, uint32_t size) {
  if (size > 0) mPieces.push_back({data, size});
}

}  // namespace kiv
