/*
 * Declares the types that carry an H.264 stream from raw bytes to per-picture facts. Bytes are
 * split into NAL units, parameter sets are stored by id, and a slice header leads through its PPS
 * to the SPS that gives the frame information its meaning. Finding a picture's size and reading
 * its information are separate steps with separate state, so a caller first sizes a picture and
 * then parses exactly those bytes. Picture order count is decoded from a frozen POCInfo plus a
 * POCState that the caller owns and passes along in decoding order.
 */
#ifndef KIV_AVC_CODED_PICTURE_ESSENCE_PARSER_H_
#define KIV_AVC_CODED_PICTURE_ESSENCE_PARSER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "src/common/EssenceType.h"
#include "src/essence_parser/AVCGetBitBuffer.h"
#include "src/essence_parser/EssenceParser.h"
#include "src/essence_parser/MPEGFrameType.h"
#include "mxf/mxf_types.h"

namespace kiv {

// The values that picture order count decoding carries from one picture to the next.
struct POCState {
  POCState() { Reset(); }
  void Reset();

  // In H.264, a picture with this operation restarts the count for its successors. With type 0,
  // the next picture then takes its previous MSB as 0 and its previous LSB from the earlier top
  // field count, or as 0 after a bottom field, which is why the parity and that count are
  // remembered too.
  bool prev_memory_management_control_operation_5;
  bool prev_bottom_field_flag;
  int32_t prevPicOrderCntMsb;
  int32_t prevPicOrderCntLsb;
  int32_t prev_TopFieldOrderCnt;
  // Used with prevFrameNumOffset by count types 1 and 2 to notice that frame_num has wrapped.
  int32_t prevFrameNum;
  int32_t prevFrameNumOffset;
};

// The raw bytes of one parameter set NAL unit as met in the stream. Once the bytes under an id
// have changed they are never constant again.
class ParamSetData {
 public:
  ParamSetData(const uint8_t *data, uint32_t size);

  void Update(const uint8_t *data, uint32_t size);

  bool IsConstant() const { return mConstant; }
  // Points into the vector's own storage, so don't hold the pointer across Update or beyond the
  // life of the object.
  const uint8_t *GetData() const { return mData.data(); }
  uint32_t GetSize() const { return (uint32_t)mData.size(); }

 private:
  bool mConstant;
  std::vector<uint8_t> mData;
};

// One NAL unit of a byte stream: data points at its header byte.
struct NALReference {
  uint8_t nal_unit_type;
  // Not owned: the reference is good only while the buffer it points into is alive and unmoved.
  const uint8_t *data;
  uint32_t size;
};

// Parses an H.264 Annex B byte stream one coded picture (a frame, or a field coded on its own)
// at a time: access unit boundaries, parameter sets, the first slice header and the frame
// information derived from the active sequence parameter set.
class AVCCodedPictureEssenceParser : public EssenceParser {
 public:
  // The values are those of nal_unit_type, the low five bits of the NAL header byte: 0x67 & 0x1f
  // gives 7, a sequence parameter set, and 0x65 & 0x1f gives 5, an IDR slice.
  enum NALUnitType {
    CODED_SLICE_NON_IDR_PICT = 1,
    CODED_SLICE_DATA_PART_A = 2,
    CODED_SLICE_IDR_PICT = 5,
    SEI = 6,
    SEQUENCE_PARAMETER_SET = 7,
    PICTURE_PARAMETER_SET = 8,
    ACCESS_UNIT_DELIMITER = 9,
    PREFIX_NAL_UNIT = 14,
    SUBSET_SEQUENCE_PARAMETER_SET = 15,
    CODED_SLICE_EXTENSION = 20,
  };

  // Sequence parameter set fields, named after the syntax elements that they hold.
  struct SPS {
    uint8_t profile_idc = 0;
    uint8_t constraint_flags = 0;
    uint8_t level_idc = 0;
    uint8_t seq_parameter_set_id = 0;
    // The non-zero defaults here and below are the values H.264 infers when the syntax element is
    // absent. 1 means 4:2:0, which applies to profiles that don't transmit the chroma format.
    uint8_t chroma_format_idc = 1;
    bool separate_colour_plane_flag = false;
    // Equals chroma_format_idc unless separate_colour_plane_flag is set, when H.264 makes it 0 and
    // the planes are coded like monochrome pictures.
    uint8_t ChromaArrayType = 1;
    uint8_t bit_depth_luma_minus8 = 0;
    uint8_t bit_depth_chroma_minus8 = 0;
    // Gives both the bit length of frame_num in slice headers and its wrap point: 0 means 4 bits
    // and a wrap at 16. A wrong value shifts each slice header field read after frame_num.
    uint64_t log2_max_frame_num_minus4 = 0;
    uint64_t pic_order_cnt_type = 0;
    uint64_t log2_max_pic_order_cnt_lsb_minus4 = 0;
    uint8_t num_ref_frames_in_pic_order_cnt_cycle = 0;
    // Sum of the offset_for_ref_frame entries over one cycle, used by count type 1.
    int32_t ExpectedDeltaPerPicOrderCntCycle = 0;
    bool delta_pic_order_always_zero_flag = false;
    int64_t offset_for_non_ref_pic = 0;
    int64_t offset_for_top_to_bottom_field = 0;
    uint64_t max_num_ref_frames = 0;
    uint64_t pic_width_in_mbs_minus1 = 0;
    // Map units are macroblock rows of a frame only if frame_mbs_only_flag is set; otherwise each
    // covers two rows. For example 33 without the flag means 34 * 2 = 68 rows, or 1088 lines.
    uint64_t pic_height_in_map_units_minus1 = 0;
    bool frame_mbs_only_flag = false;
    bool mb_adaptive_frame_field_flag = false;
    // Crop offsets count crop units, not pixels. For 4:2:0 without frame_mbs_only_flag the
    // vertical unit is 4 lines, so a bottom offset of 2 trims 1088 lines to 1080.
    uint64_t frame_crop_left_offset = 0;
    uint64_t frame_crop_right_offset = 0;
    uint64_t frame_crop_top_offset = 0;
    uint64_t frame_crop_bottom_offset = 0;
    uint8_t aspect_ratio_idc = 0;
    uint64_t sar_width = 0;
    uint64_t sar_height = 0;
    bool video_signal_type_present_flag = false;
    uint8_t video_format = 5;
    bool video_full_range_flag = false;
    bool colour_description_present_flag = false;
    uint8_t colour_primaries = 2;
    uint8_t transfer_characteristics = 2;
    uint8_t matrix_coefficients = 2;
    uint8_t chroma_sample_loc_type_top_field = 0;
    uint8_t chroma_sample_loc_type_bottom_field = 0;
    bool timing_info_present_flag = false;
    // H.264 ticks are nominally field periods, so a frame lasts two of them: a time_scale of 50
    // with 1 unit per tick means 25 frames per second.
    uint64_t num_units_in_tick = 0;
    uint64_t time_scale = 0;
    bool fixed_frame_rate_flag = false;
    // The rate in bits per second is (bit_rate_value_minus1 + 1) << (6 + bit_rate_scale): a value
    // of 15624 with scale 0 gives 15625 * 64 = 1000000.
    uint8_t bit_rate_scale = 0;
    bool bit_rate_present = false;
    uint64_t bit_rate_value_minus1 = 0;
    bool pic_struct_present_flag = false;
  };

  // The variable-length part of a sequence parameter set.
  struct SPSExtra {
    uint8_t num_ref_frames_in_pic_order_cnt_cycle = 0;
    std::vector<int32_t> offset_for_ref_frame;
  };

  struct PPS {
    uint8_t pic_parameter_set_id = 0;
    uint8_t seq_parameter_set_id = 0;
    // Decides whether a frame's slice headers carry the bottom field delta, so the slice header
    // can't be parsed without the right PPS.
    bool bottom_field_pic_order_in_frame_present_flag = false;
    uint64_t num_ref_idx_l0_default_active_minus1 = 0;
    uint64_t num_ref_idx_l1_default_active_minus1 = 0;
    bool weighted_pred_flag = false;
    uint8_t weighted_bipred_idc = 0;
    bool redundant_pic_cnt_present_flag = false;
  };

  // The syntax has to be read in order: pic_parameter_set_id selects the PPS, that selects the
  // SPS, and only then are the length of frame_num and the presence of the later fields known.
  struct SliceHeader {
    uint8_t nal_ref_idc = 0;
    bool IdrPicFlag = false;
    uint8_t nal_unit_type = 0;
    uint64_t slice_type = 0;
    uint8_t pic_parameter_set_id = 0;
    uint64_t frame_num = 0;
    bool field_pic_flag = false;
    bool bottom_field_flag = false;
    uint64_t idr_pic_id = 0;
    uint64_t pic_order_cnt_lsb = 0;
    int64_t delta_pic_order_cnt_bottom = 0;
    int64_t delta_pic_order_cnt[2] = {0, 0};
    // Non-zero marks a redundant slice, which repeats part of the primary picture and doesn't
    // start a new one.
    uint64_t redundant_pic_cnt = 0;
    bool memory_management_control_operation_5 = false;
  };

  // What picture order count decoding needs of one parsed picture, frozen.
  struct POCInfo {
    POCInfo() {}
    explicit POCInfo(const AVCCodedPictureEssenceParser *parser);
    // The unique_ptr member rules out an implicit copy, so the extra data must be handled
    // explicitly here.
    POCInfo(const POCInfo &other);
    POCInfo &operator=(const POCInfo &) = delete;

    // Check this before using active_sps, whose defaults look like a real parameter set.
    bool have_active_sps = false;
    SPS active_sps;
    std::unique_ptr<SPSExtra> active_sps_extra;
    SliceHeader slice_header;
    bool idr_frame = false;
    bool mmco5 = false;
  };

 public:
  AVCCodedPictureEssenceParser();
  ~AVCCodedPictureEssenceParser() override;

  uint32_t ParseFrameStart(const uint8_t *data, uint32_t data_size) override;
  void ResetParseFrameSize() override;
  // The scan offsets are counted from data, so successive calls for one picture must pass a buffer
  // that begins at the same byte and only grows.
  uint32_t ParseFrameSize(const uint8_t *data, uint32_t data_size) override;
  void ParseFrameInfo(const uint8_t *data, uint32_t data_size) override;

  bool ParseSliceHeader(const uint8_t *data, uint32_t size, uint8_t nal_header_byte, SliceHeader *header,
                        bool *invalid);

  EssenceType GetEssenceType() const;
  EssenceType GetAVCIEssenceType(uint32_t frame_size, bool guess_interlaced, bool guess_progressive) const;
  bool CheckFrameHasAVCIHeader(const uint8_t *data, uint32_t size) const;
  void ParseNALUnits(const uint8_t *data, uint32_t size, std::vector<NALReference> *nal_units) const;

  // Picture order count
  void DecodePOC(POCState *state, const POCInfo *poc_info, int32_t *poc) const;
  void DecodePOC(POCState *state, int32_t *poc) const;

  // Parameter sets
  bool ParseSPS(const uint8_t *data, uint32_t size, SPS *sps, SPSExtra **sps_extra);
  void ParseHRDParameters(AVCGetBitBuffer &buffer, SPS *sps);
  bool ParsePPS(const uint8_t *data, uint32_t size, PPS *pps);
  bool ParseSEI(const uint8_t *data, uint32_t size);

  // Whole parameter set NAL units (header byte first) from outside the stream.
  void SetSPS(const uint8_t *data, uint32_t size);
  void SetPPS(const uint8_t *data, uint32_t size);
  // Takes ownership of sps_extra.
  void SetSPS(uint8_t id, const SPS *sps, SPSExtra *sps_extra);
  void SetPPS(uint8_t id, const PPS *pps);
  void SetSPSData(uint8_t id, const uint8_t *data, uint32_t size);
  void SetPPSData(uint8_t id, const uint8_t *data, uint32_t size);

  uint32_t CompletePSSize(const uint8_t *ps_start, const uint8_t *ps_max_end) const;
  // The slice names just the PPS; the SPS is reached through the seq_parameter_set_id stored in
  // it.
  bool GetParameterSets(uint8_t pps_id, const SPS **sps, const PPS **pps) const;
  bool IsActiveSPSDataConstant() const;
  bool IsActivePPSDataConstant() const;
  void SetSampleAspectRatio(const SPS *sps);

  // Frame information of the last ParseFrameInfo
  uint8_t GetActiveSPSId() const { return mActiveSPSId; }
  uint8_t GetActivePPSId() const { return mActivePPSId; }
  bool HaveActiveSPSInFrame() const { return mHaveActiveSPSInFrame; }
  bool HaveActivePPSInFrame() const { return mHaveActivePPSInFrame; }
  uint8_t GetProfile() const { return mProfile; }
  uint8_t GetProfileConstraint() const { return mProfileConstraint; }
  uint8_t GetLevel() const { return mLevel; }
  uint32_t GetMaxBitRate() const { return mMaxBitRate; }
  uint8_t GetMaxNumRefFrames() const { return mMaxNumRefFrames; }
  bool IsFixedFrameRate() const { return mFixedFrameRate; }
  mxfRational GetFrameRate() const { return mFrameRate; }
  uint32_t GetStoredWidth() const { return mStoredWidth; }
  uint32_t GetStoredHeight() const { return mStoredHeight; }
  uint32_t GetDisplayWidth() const { return mDisplayWidth; }
  uint32_t GetDisplayHeight() const { return mDisplayHeight; }
  uint32_t GetDisplayXOffset() const { return mDisplayXOffset; }
  uint32_t GetDisplayYOffset() const { return mDisplayYOffset; }
  mxfRational GetSampleAspectRatio() const { return mSampleAspectRatio; }
  uint32_t GetBitDepthLuma() const { return mBitDepthLuma; }
  uint8_t GetChromaFormatIdc() const { return mChromaFormatIdc; }
  uint8_t GetChromaLocTop() const { return mChromaLocTop; }
  uint8_t GetVideoFormat() const { return mVideoFormat; }
  uint8_t GetColourPrimaries() const { return mColourPrimaries; }
  uint8_t GetTransferCharacteristics() const { return mTransferCharacteristics; }
  uint8_t GetMatrixCoefficients() const { return mMatrixCoefficients; }
  bool IsIDRFrame() const { return mIDRFrame; }
  MPEGFrameType GetFrameType() const { return mFrameType; }
  bool IsFrameMBSOnly() const { return mFrameMBSOnly; }
  bool IsMBAdaptiveFF() const { return mMBAdaptiveFF; }
  bool IsFieldPicture() const { return mFieldPicture; }
  bool IsBottomField() const { return mBottomField; }
  bool HaveMMCO5() const { return mHaveMMCO5; }
  uint64_t GetFrameNum() const { return mFrameNum; }

 private:
  void ResetFrameInfo();
  // H.264 detects a new picture by comparing slice headers: a change in frame_num, parameter set,
  // field parity, IDR status or order count fields, among others, separates two pictures.
  bool EndsPrimaryPicture(const SliceHeader &first, const SliceHeader &slice) const;
  void SetFrameInfoFromSPS(const SPS *sps);

  // Extends the transmitted LSB with a tracked MSB. With a modulus of 16, going from LSB 14 to 2
  // is a drop of at least 8, so the MSB rises by 16 and the count is 18.
  void DecodePOCType0(POCState *state, const POCInfo *poc_info, int64_t *top, int64_t *bottom) const;
  void DecodePOCType1(POCState *state, const POCInfo *poc_info, int64_t *top, int64_t *bottom) const;
  // Output order equals decoding order here: offset 16 and frame_num 3 give 2 * 19 = 38, or 37 for
  // a non-reference picture.
  void DecodePOCType2(POCState *state, const POCInfo *poc_info, int64_t *top, int64_t *bottom) const;
  // Leaves state untouched, so the caller has to store the result. With a modulus of 16, frame_num
  // going from 15 to 0 adds 16 to the offset.
  int32_t UpdateFrameNumOffset(const POCState *state, const POCInfo *poc_info) const;

 private:
  // Parameter sets, kept for the life of the parser
  std::map<uint8_t, SPS> mSPSs;
  std::map<uint8_t, std::unique_ptr<SPSExtra>> mSPSExtras;
  std::map<uint8_t, PPS> mPPSs;
  std::map<uint8_t, std::unique_ptr<ParamSetData>> mSPSData;
  std::map<uint8_t, std::unique_ptr<ParamSetData>> mPPSData;

  // Frame size scan state. mOffset is the header byte of the NAL unit last examined (0: a new
  // access unit) and mScanOffset where the search for the next start code resumes, so that a
  // growing buffer is scanned once.
  uint32_t mOffset;
  uint32_t mScanOffset;
  bool mHaveScanFirstSlice;
  // Separate from mFirstSlice, so sizing the next picture needn't disturb the information of the
  // last one parsed.
  SliceHeader mScanFirstSlice;

  // Frame information
  bool mHaveFirstSlice;
  SliceHeader mFirstSlice;
  uint8_t mActiveSPSId;
  uint8_t mActivePPSId;
  bool mHaveActiveSPSInFrame;
  bool mHaveActivePPSInFrame;
  uint8_t mProfile;
  uint8_t mProfileConstraint;
  uint8_t mLevel;
  uint32_t mMaxBitRate;
  uint8_t mMaxNumRefFrames;
  bool mFixedFrameRate;
  mxfRational mFrameRate;
  uint32_t mStoredWidth;
  uint32_t mStoredHeight;
  uint32_t mDisplayWidth;
  uint32_t mDisplayHeight;
  uint32_t mDisplayXOffset;
  uint32_t mDisplayYOffset;
  mxfRational mSampleAspectRatio;
  uint32_t mBitDepthLuma;
  uint8_t mChromaFormatIdc;
  uint8_t mChromaLocTop;
  uint8_t mVideoFormat;
  uint8_t mColourPrimaries;
  uint8_t mTransferCharacteristics;
  uint8_t mMatrixCoefficients;
  bool mIDRFrame;
  MPEGFrameType mFrameType;
  bool mFrameMBSOnly;
  bool mMBAdaptiveFF;
  bool mFieldPicture;
  bool mBottomField;
  bool mHaveMMCO5;
  uint64_t mFrameNum;
  // An IDR picture may be just the first field of a frame; its second field is then a non-IDR
  // picture.
  bool mSecondFieldOfIDRFrame;
};

}  // namespace kiv

#endif
