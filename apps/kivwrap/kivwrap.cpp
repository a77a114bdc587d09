#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/kivwrap/OutputFiles.h"
#include "apps/kivwrap/RawInput.h"
#include "apps/kivwrap/RawInputTrack.h"
#include "apps/writers/OutputTrack.h"
#include "apps/writers/TrackMapper.h"
#include "mxf/mxf_avid_umid.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/metadata/SetClasses.h"
#include "objects/MXFException.h"
#include "src/apps/AS10Helper.h"
#include "src/apps/AS11Helper.h"
#include "src/apps/AVCIHeaderData.h"
#include "src/apps/AppUtils.h"
#include "src/apps/OptionParsers.h"
#include "src/apps/ZurMCALabelHelper.h"
#include "src/as10/AS10MPEG2Validator.h"
#include "src/as10/AS10RDD9Validator.h"
#include "src/as10/AS10Shims.h"
#include "src/as02/AS02Bundle.h"
#include "src/as02/AS02Clip.h"
#include "src/as02/AS02PictureTrack.h"
#include "src/as02/AS02Shim.h"
#include "src/as02/AS02Track.h"
#include "src/avid_mxf/AvidClip.h"
#include "src/avid_mxf/AvidTrack.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/common/ByteBuffer.h"
#include "src/common/EssenceType.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Timecode.h"
#include "src/common/URI.h"
#include "src/common/Utils.h"
#include "src/common/Version.h"
#include "src/essence_parser/AVCEssenceParser.h"
#include "src/essence_parser/AVCIFrameSizes.h"
#include "src/essence_parser/AVCIRawEssenceReader.h"
#include "src/essence_parser/D10RawEssenceReader.h"
#include "src/essence_parser/DVEssenceParser.h"
#include "src/essence_parser/FileEssenceSource.h"
#include "src/essence_parser/FilePatternEssenceSource.h"
#include "src/essence_parser/JPEG2000EssenceParser.h"
#include "src/essence_parser/JPEGXSEssenceParser.h"
#include "src/essence_parser/KLVEssenceSource.h"
#include "src/essence_parser/MJPEGEssenceParser.h"
#include "src/essence_parser/MPEG2AspectRatioFilter.h"
#include "src/essence_parser/MPEG2EssenceParser.h"
#include "src/essence_parser/RDD36EssenceParser.h"
#include "src/essence_parser/SoundConversion.h"
#include "src/essence_parser/VC2EssenceParser.h"
#include "src/essence_parser/VC3EssenceParser.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "src/mxf_helper/RDD36MXFDescriptorHelper.h"
#include "src/mxf_helper/SoundMXFDescriptorHelper.h"
#include "src/mxf_helper/VC3MXFDescriptorHelper.h"
#include "src/d10_mxf/D10File.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/rdd9_mxf/RDD9MPEG2LGTrack.h"
#include "src/st436/ST436Element.h"
#include "src/apps/CHNATextFile.h"
#include "src/common/FileIdentity.h"
#include "src/wave/WaveCHNA.h"
#include "src/wave/WaveChunk.h"
#include "src/wave/WaveChunkIDs.h"
#include "src/wave/WaveFileIO.h"
#include "src/wave/WaveReader.h"
#include "src/wave/WaveWriter.h"
#include "apps/kivwrap/WrapOptions.h"
#include "apps/kivwrap/WrapSettings.h"

using namespace std;
using namespace kiv;

// ---------------------------------------------------------------------------------------------
// The run: input readers and essence type detection

namespace {

// A failure whose message is logged already: the run ends with exit code 1.
[[noreturn]] void fail_run(const char *format, ...) KIV_PRINTF_FORMAT(1, 2);
void fail_run(const char *format, ...) {
  va_list args;
  va_start(args, format);
  char message[512];  // the fatal messages are short lines
  vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  log_error("%s", message);
  throw LoggedFailure();
}

bool in_range(EssenceType type, EssenceType first, EssenceType last) { return type >= first && type <= last; }

bool is_avci_type(EssenceType type) { return in_range(type, AVCI_200_1080i, AVCI_50_720p); }

// The input's byte source, inside a KLV source when the input is read as KLV; null after
// logging when it cannot be opened.
EssenceSource *open_essence_source(const RawInput *input) {
  EssenceSource *source;
  if (input->filename) {
    FileEssenceSource *file_source = new FileEssenceSource();
    if (!file_source->Open(input->filename, input->file_start_offset)) {
      log_error("Failed to open input file '%s' at start offset %lld: %s\n", input->filename,
                (long long)input->file_start_offset, file_source->GetStrError().c_str());
      delete file_source;
      return nullptr;
    }
    source = file_source;
  } else {
    KIV_ASSERT(input->filename || input->file_pattern);
    FilePatternEssenceSource *pattern_source = new FilePatternEssenceSource(input->fill_pattern_gaps);
    if (!pattern_source->Open(input->file_pattern, input->file_start_offset)) {
      log_error("Failed to open file pattern '%s' at start offset %lld: %s\n", input->file_pattern,
                (long long)input->file_start_offset, pattern_source->GetStrError().c_str());
      delete pattern_source;
      return nullptr;
    }
    source = pattern_source;
  }

  if (input->parse_klv) {
    if (input->klv_track_num != 0)
      source = new KLVEssenceSource(source, input->klv_track_num);
    else
      source = new KLVEssenceSource(source, &input->klv_key);
  }
  return source;
}

// Creates the input's byte source and reader, or rewinds the reader it has.
bool open_raw_reader(RawInput *input) {
  if (input->raw_reader) {
    input->raw_reader->Reset();
    return true;
  }

  EssenceSource *source = open_essence_source(input);
  if (!source) return false;

  EssenceType type = input->essence_type;
  if (is_avci_type(type)) {
    input->raw_reader = new AVCIRawEssenceReader(source);
  } else if (input->essence_type_group == D10_ESSENCE_GROUP || in_range(type, D10_30, D10_50)) {
    input->raw_reader = new D10RawEssenceReader(source);
  } else if ((type == ANC_Data || type == VBI_Data) && input->parse_klv) {
    // a new reader starts again at the beginning
    delete input->klv_reader;
    input->klv_reader = new KLVEssenceReader((KLVEssenceSource *)source);
    input->klv_source = source;
  } else {
    input->raw_reader = new RawEssenceReader(source);
  }
  if (input->max_length > 0 && input->raw_reader) input->raw_reader->SetMaxReadLength(input->max_length);
  return true;
}

WaveReader *open_wave_reader(RawInput *input) {
  KIV_ASSERT(!input->wave_reader);
  WaveFileIO *io = WaveFileIO::OpenRead(input->filename);
  WaveReader *reader = WaveReader::Open(io, true);
  if (!reader) {
    log_error("Failed to parse wave file '%s'\n", input->filename);
    KIV_THROW("Failed to parse wave file '%s'", input->filename);
  }
  return reader;
}

// The first sample of the input through a new parser of the kind; the parser stays with the
// reader. Null when the input is empty.
template <class Parser>
Parser *read_first_sample(RawInput *input, Parser *parser) {
  input->raw_reader->SetEssenceParser(parser);
  if (input->raw_reader->ReadSamples(1) == 0) return nullptr;
  return parser;
}

struct DVTypeRow {
  DVEssenceParser::DVEssenceType parsed;
  EssenceType essence_type;
};
const DVTypeRow DV_TYPES[] = {
    {DVEssenceParser::IEC_DV25, IEC_DV_25},
    {DVEssenceParser::DVBASED_DV25, DV_Based_DV_25},
    {DVEssenceParser::DV50, DV_50},
    {DVEssenceParser::DV100_1080I, DV_100_1080i},
    {DVEssenceParser::DV100_720P, DV_100_720p},
};

struct VC3TypeRow {
  uint32_t compression_id;
  EssenceType essence_type;
};
const VC3TypeRow VC3_TYPES[] = {
    {1235, VC3_1080p_1235}, {1237, VC3_1080p_1237}, {1238, VC3_1080p_1238}, {1241, VC3_1080i_1241},
    {1242, VC3_1080i_1242}, {1243, VC3_1080i_1243}, {1244, VC3_1080i_1244}, {1250, VC3_720p_1250},
    {1251, VC3_720p_1251},  {1252, VC3_720p_1252},  {1253, VC3_1080p_1253}, {1258, VC3_720p_1258},
    {1259, VC3_1080p_1259}, {1260, VC3_1080i_1260}, {1270, VC3_DNXHR_444},  {1271, VC3_DNXHR_HQX},
    {1272, VC3_DNXHR_HQ},   {1273, VC3_DNXHR_SQ},   {1274, VC3_DNXHR_LB},
};

// D-10 types by the sequence's bit rate (units of 400 bit/s), which fixes the frame size
struct D10TypeRow {
  uint32_t bit_rate;
  EssenceType essence_type;
};
const D10TypeRow D10_TYPES[] = {{75000, D10_30}, {100000, D10_40}, {125000, D10_50}};

// The MPEG-2 long GOP type of a parsed sequence, by scan, size, profile and level.
EssenceType mpeg2lg_type(const MPEG2EssenceParser *parser) {
  uint32_t vertical = parser->GetVerticalSize();
  uint32_t horizontal = parser->GetHorizontalSize();
  uint32_t profile_level = parser->GetProfileAndLevel();
  if (parser->IsProgressive()) {
    if (vertical != 720 && vertical != 1080)
      fail_run("Unexpected MPEG-2 Long GOP vertical size %u; expecting 1080 or 720\n", vertical);
    if (horizontal == 1920) {
      if (profile_level == 0x82) return MPEG_2_Long_GOP_422P_HL_1080p;
      if (profile_level == 0x44) return MPEG_2_Long_GOP_MP_HL_1920_1080p;
    } else if (horizontal == 1280) {
      if (profile_level == 0x82) return MPEG_2_Long_GOP_422P_HL_720p;
      if (profile_level == 0x44) return MPEG_2_Long_GOP_MP_HL_720p;
    } else if (horizontal == 1440) {
      if (profile_level == 0x44) return MPEG_2_Long_GOP_MP_HL_1440_1080p;
      if (profile_level == 0x46) return MPEG_2_Long_GOP_MP_H14_1080p;
    } else {
      fail_run("Unexpected MPEG-2 Long GOP horizontal size %u; expected 1920 or 1440 or 1280\n", horizontal);
    }
    fail_run("Unexpected MPEG-2 Long GOP profile and level %u\n", profile_level);
  }
  if (vertical != 1080 && vertical != 576)
    fail_run("Unexpected MPEG-2 Long GOP vertical size %u; expecting 1080 or 576 \n", vertical);
  if (horizontal == 1920) {
    if (profile_level == 0x82) return MPEG_2_Long_GOP_422P_HL_1080i;
    if (profile_level == 0x44) return MPEG_2_Long_GOP_MP_HL_1920_1080i;
    fail_run("Unknown MPEG-2 Long GOP profile and level %u\n", profile_level);
  } else if (horizontal == 1440) {
    if (profile_level == 0x44) return MPEG_2_Long_GOP_MP_HL_1440_1080i;
    if (profile_level == 0x46) return MPEG_2_Long_GOP_MP_H14_1080i;
    fail_run("Unknown MPEG-2 Long GOP profile and level %u\n", profile_level);
  } else if (horizontal == 720) {
    if (profile_level == 0x85) return MPEG_2_Long_GOP_422P_ML_576i;
    if (profile_level == 0x48) return MPEG_2_Long_GOP_MP_ML_576i;
    fail_run("Unexpected MPEG-2 Long GOP profile and level %u\n", profile_level);
  }
  fail_run("Unexpected MPEG-2 Long GOP horizontal size %u; expected 1920 or 1440\n", horizontal);
}

// A parsed aspect ratio unless "-a" gave one.
void take_parsed_aspect_ratio(mxfRational parsed, RawInput *input) {
  if (input->aspect_ratio_set) return;
  input->aspect_ratio = parsed;
  input->aspect_ratio_set = true;
}

// A parsed rate becomes the clip's; without one the rate stays, with a warning.
void take_parsed_rate(mxfRational parsed, EssenceType type, mxfRational *frame_rate) {
  if (parsed.numerator >= 1 && parsed.denominator >= 1) {
    *frame_rate = parsed;
    return;
  }
  log_warn("No frame rate set for '%s'; using default frame rate %d/%d\n", essence_type_to_string(type),
           frame_rate->numerator, frame_rate->denominator);
}

// ---------------------------------------------------------------------------------------------
// The run: the first frame of each input against the kind its option names

// The input's file name or file pattern, for messages.
const char *input_name(const RawInput &input) { return input.filename ? input.filename : input.file_pattern; }

// A fault text from a parser or the element rules, without the line end some of them carry.
string fault_text(const char *text) {
  string fault = text;
  while (!fault.empty() && fault.back() == '\n') fault.pop_back();
  return fault;
}

[[noreturn]] void fail_first_frame(size_t index, const RawInput &input, const string &what) {
  fail_run("Input %zu ('%s') is not what '%s' names: %s\n", index, input_name(input), input.type_option, what.c_str());
}

string frame_is(EssenceType parsed) { return string("its first frame is ") + essence_type_to_string(parsed); }

[[noreturn]] void fail_data_element(size_t index, const RawInput &input, int64_t frame, const string &fault) {
  fail_run("Input %zu ('%s') frame %lld is not a valid ST 436 %s element: %s\n", index, input_name(input),
           (long long)frame, input.essence_type == VBI_Data ? "VBI" : "ANC", fault_text(fault.c_str()).c_str());
}

// A reader of the check's own over the input's bytes, so that the input's reader stays as it is.
unique_ptr<RawEssenceReader> open_check_reader(const RawInput &input) {
  EssenceSource *source = open_essence_source(&input);
  if (!source) throw LoggedFailure();
  unique_ptr<RawEssenceReader> reader(new RawEssenceReader(source));
  if (input.max_length > 0) reader->SetMaxReadLength(input.max_length);
  return reader;
}

// Up to size bytes from the reader's position; the number read.
uint32_t read_head(RawEssenceReader *reader, uint32_t size) {
  reader->SetFixedSampleSize(1);
  return reader->ReadSamples(size);
}

// The first frame as the kind's parser splits it, from the start; the parser stays with the
// reader. The first frame's size, 0 when the parser found none.
uint32_t read_parsed_frame(RawEssenceReader *reader, EssenceParser *parser, uint32_t max_frame_size) {
  reader->Reset();
  reader->SetFixedSampleSize(0);
  reader->SetEssenceParser(parser);
  reader->SetCheckMaxSampleSize(max_frame_size);
  return reader->ReadSamples(1) == 1 ? reader->GetSampleDataSize() : 0;
}

void check_dv_frame(size_t index, const RawInput &input, RawEssenceReader *reader) {
  uint32_t size = read_head(reader, DV_DIF_SEQUENCE_SIZE);
  const uint8_t *data = reader->GetSampleData();
  DVEssenceParser dv;
  uint32_t frame_size = size < DV_DIF_SEQUENCE_SIZE ? 0 : dv.ParseFrameSize(data, size);
  if (frame_size == 0 || frame_size == ESSENCE_PARSER_NULL_OFFSET)
    fail_first_frame(index, input, "no DV DIF header at its start");
  if (input.essence_type_group != NO_ESSENCE_GROUP) return;
  dv.ParseFrameInfo(data, size);
  for (const DVTypeRow &row : DV_TYPES) {
    if (row.parsed == dv.GetEssenceType() && row.essence_type != input.essence_type)
      fail_first_frame(index, input, frame_is(row.essence_type));
  }
}

void check_vc3_frame(size_t index, const RawInput &input, RawEssenceReader *reader) {
  uint32_t size = read_head(reader, VC3_MIN_HEADER_SIZE);
  const uint8_t *data = reader->GetSampleData();
  VC3EssenceParser vc3;
  // frames are cut at fixed sizes from the first byte, so the header must be there
  if (size < VC3_MIN_HEADER_SIZE || vc3.ParseFrameStart(data, size) != 0)
    fail_first_frame(index, input, "no VC-3 frame header at its start");
  if (vc3.ParseFrameSize(data, size) == 0)
    fail_first_frame(index, input, "its VC-3 frame header has a compression ID that is not supported");
  if (input.essence_type_group != NO_ESSENCE_GROUP) return;
  try {
    vc3.ParseFrameInfo(data, size);
  } catch (const KIVException &ex) {
    fail_first_frame(index, input, "its VC-3 frame header is not valid: " + fault_text(ex.what()));
  }
  for (const VC3TypeRow &row : VC3_TYPES) {
    if (row.compression_id == vc3.GetCompressionId() && row.essence_type != input.essence_type)
      fail_first_frame(index, input, frame_is(row.essence_type));
  }
}

void check_mpeg2_frame(size_t index, const RawInput &input, RawEssenceReader *reader) {
  MPEG2EssenceParser *mpeg2 = new MPEG2EssenceParser();
  uint32_t size = read_parsed_frame(reader, mpeg2, 50000000);
  if (size == 0) fail_first_frame(index, input, "no MPEG-2 video frame found");
  mpeg2->ParseFrameInfo(reader->GetSampleData(), size);
  if (!mpeg2->HaveSequenceHeader()) fail_first_frame(index, input, "its first frame has no MPEG-2 sequence header");
  if (mpeg2->GetFrameType() == UNKNOWN_FRAME_TYPE)
    fail_first_frame(index, input, "its first frame has no MPEG-2 picture");
  if (!in_range(input.essence_type, D10_30, D10_50)) return;
  for (const D10TypeRow &row : D10_TYPES) {
    if (row.bit_rate == mpeg2->GetBitRate() && row.essence_type != input.essence_type)
      fail_first_frame(index, input, frame_is(row.essence_type));
  }
}

void check_avc_frame(size_t index, const Settings &settings, const RawInput &input, RawEssenceReader *reader) {
  AVCEssenceParser *avc = new AVCEssenceParser();
  uint32_t size = read_parsed_frame(reader, avc, 50000000);
  if (size == 0) fail_first_frame(index, input, "no AVC access unit found");
  avc->ParseFrameInfo2(reader->GetSampleData(), ParsedFrameSize(size));
  const AVCCodedPictureEssenceParser *picture = avc->GetCodedPictureParser();
  bool avci = input.essence_type_group == AVCI_ESSENCE_GROUP || is_avci_type(input.essence_type);
  // AVC-Intra frames may leave the parameter sets to a header given on the command line
  bool header_elsewhere = avci && (!settings.avci_header_inputs.empty() || settings.ps_avci_header ||
                                   settings.allow_no_avci_head || settings.force_no_avci_head);
  bool have_parameter_sets = picture->HaveActiveSPSInFrame() && picture->HaveActivePPSInFrame();
  if (!have_parameter_sets && !header_elsewhere)
    fail_first_frame(index, input, "its first frame has no AVC sequence and picture parameter sets");
  if (!have_parameter_sets || !is_avci_type(input.essence_type)) return;
  EssenceType parsed = picture->GetAVCIEssenceType(size, input.avci_guess_interlaced, input.avci_guess_progressive);
  // Types of one frame size differ in scan only, which the stream may leave open (PsF): the
  // option then decides, as "--avci-guess" does for "--avci".
  mxfRational rate = avc->GetFrameRate();
  if (parsed != Unknown && get_avci_frame_size(parsed, rate) != get_avci_frame_size(input.essence_type, rate))
    fail_first_frame(index, input, frame_is(parsed));
}

// JPEG 2000 and JPEG XS: the parsers tell a codestream that ends early from one that is none.
void check_codestream(size_t index, const RawInput &input, RawEssenceReader *reader, EssenceParser *parser,
                      const char *kind) {
  uint32_t size = read_parsed_frame(reader, parser, 100000000);
  if (size == 0) {
    // the reader finds no frame in either case: the start of the data tells which
    reader->Reset();
    size = read_head(reader, 1024 * 1024);
  }
  try {
    parser->ParseFrameInfo(reader->GetSampleData(), size);
  } catch (const InsufficientBytes &) {
    fail_first_frame(index, input, string("its first ") + kind + " codestream ends early");
  } catch (const InvalidData &) {
    fail_first_frame(index, input, string("no ") + kind + " codestream at its start");
  }
}

// VC-2 and RDD 36: the parser finds the frame by its header and reads the rest with checks.
void check_parsed_frame(size_t index, const RawInput &input, RawEssenceReader *reader, EssenceParser *parser,
                        const char *header) {
  uint32_t size = read_parsed_frame(reader, parser, 100000000);
  if (size == 0) {
    reader->Reset();
    size = read_head(reader, 8192);
    if (parser->ParseFrameStart(reader->GetSampleData(), size) == 0)
      fail_first_frame(index, input, "its first frame ends early");
    fail_first_frame(index, input, string("no ") + header + " at its start");
  }
  try {
    parser->ParseFrameInfo(reader->GetSampleData(), size);
  } catch (const KIVException &ex) {
    fail_first_frame(index, input, "its first frame is not valid: " + fault_text(ex.what()));
  }
}

void check_rdd36_frame(size_t index, const RawInput &input, RawEssenceReader *reader) {
  RDD36EssenceParser *rdd36 = new RDD36EssenceParser();
  check_parsed_frame(index, input, reader, rdd36, "RDD 36 frame header");
  // the 4:2:2 and the 4:4:4:4 types are told apart by the chroma format of the frame header
  bool is_444 = rdd36->GetChromaFormat() == 3;
  if (is_444 != in_range(input.essence_type, RDD36_4444, RDD36_4444_XQ))
    fail_first_frame(index, input, is_444 ? "its first frame is 4:4:4 RDD 36" : "its first frame is 4:2:2 RDD 36");
}

void check_mjpeg_frame(size_t index, const RawInput &input, RawEssenceReader *reader) {
  uint32_t size = read_head(reader, 2);
  MJPEGEssenceParser mjpeg(false);
  mjpeg.ResetParseFrameSize();
  if (size < 2 || mjpeg.ParseFrameSize(reader->GetSampleData(), size) != ESSENCE_PARSER_NULL_OFFSET)
    fail_first_frame(index, input, "no JPEG start of image at its start");
}

// The reader left as open_raw_reader made it, at the start.
void rewind_unconfigured(RawEssenceReader *reader) {
  reader->SetEssenceParser(nullptr);
  reader->SetFixedSampleSize(0);
  reader->SetCheckMaxSampleSize(0);
  reader->Reset();
}

// The first ANC or VBI element must have the structure the frame loop checks in every element.
void check_first_data_element(size_t index, const RawInput &input) {
  bool is_vbi = input.essence_type == VBI_Data;
  string fault;
  if (input.klv_reader) {
    // open_raw_reader makes a new KLV reader, starting again at the beginning, for the run
    if (input.klv_reader->ReadValue() != 0 &&
        !ST436Element::Check(input.klv_reader->GetValue(), input.klv_reader->GetValueSize(), is_vbi, &fault))
      fail_data_element(index, input, 0, fault);
    return;
  }
  RawEssenceReader *reader = input.raw_reader;
  reader->SetFixedSampleSize(is_vbi ? input.vbi_const_size : input.anc_const_size);
  if (reader->ReadSamples(1) != 0 &&
      !ST436Element::Check(reader->GetSampleData(), reader->GetSampleDataSize(), is_vbi, &fault))
    fail_data_element(index, input, 0, fault);
  rewind_unconfigured(reader);
}

// The header test of the input's kind; uncompressed pictures have no header to test.
void check_picture_frame(size_t index, const Settings &settings, const RawInput &input, RawEssenceReader *reader) {
  EssenceType type = input.essence_type;
  uint32_t group = input.essence_type_group;
  if (group == DV_ESSENCE_GROUP || in_range(type, IEC_DV_25, DV_100_720p))
    check_dv_frame(index, input, reader);
  else if (group == VC3_ESSENCE_GROUP || in_range(type, VC3_1080p_1235, VC3_DNXHR_LB))
    check_vc3_frame(index, input, reader);
  else if (group == D10_ESSENCE_GROUP || group == MPEG2LG_ESSENCE_GROUP || in_range(type, D10_30, D10_50) ||
           in_range(type, MPEG_2_Long_GOP_422P_ML_576i, MPEG_2_Long_GOP_MP_H14_1080p))
    check_mpeg2_frame(index, input, reader);
  else if (group == AVC_ESSENCE_GROUP || group == AVCI_ESSENCE_GROUP || is_avci_type(type) ||
           in_range(type, AVC_Baseline, AVC_CAVLC_444_Intra))
    check_avc_frame(index, settings, input, reader);
  else if (in_range(type, JPEG2000_CDCI, JPEG2000_RGBA))
    check_codestream(index, input, reader, new J2CEssenceParser(), "JPEG 2000");
  else if (in_range(type, JPEGXS_CDCI, JPEGXS_RGBA))
    check_codestream(index, input, reader, new JXSEssenceParser(), "JPEG XS");
  else if (in_range(type, RDD36_422_Proxy, RDD36_4444_XQ))
    check_rdd36_frame(index, input, reader);
  else if (in_range(type, MJPEG_2_1, MJPEG_15_1_S))
    check_mjpeg_frame(index, input, reader);
  else if (type == VC2)
    check_parsed_frame(index, input, reader, new VC2EssenceParser(), "VC-2 parse info");
}

// The first frame of a picture input must pass its kind's own header test, and where the option
// names the exact type, be of that type: a frame of another kind would be cut and labelled as
// the option says. An input without a byte keeps the defaults of the detection.
void check_first_frame(size_t index, const Settings &settings, const RawInput &input) {
  if (input.essence_type == ANC_Data || input.essence_type == VBI_Data) {
    check_first_data_element(index, input);
    return;
  }
  if (input.essence_type == WAVE_PCM || input.essence_type == Timed_Text) return;

  // The AVC-Intra reader of the exact types cuts fixed-size frames only: the check reads through
  // a plain reader of its own.
  unique_ptr<RawEssenceReader> own_reader;
  RawEssenceReader *reader = input.raw_reader;
  if (is_avci_type(input.essence_type)) {
    own_reader = open_check_reader(input);
    reader = own_reader.get();
  }
  bool empty = read_head(reader, 1) == 0;
  reader->Reset();
  if (!empty) {
    try {
      check_picture_frame(index, settings, input, reader);
    } catch (const InsufficientBytes &) {
      fail_first_frame(index, input, "its first frame ends early");
    } catch (const InvalidData &) {
      fail_first_frame(index, input, "its first frame is not valid");
    } catch (const KIVException &ex) {
      fail_first_frame(index, input, "its first frame could not be parsed: " + fault_text(ex.what()));
    }
  }
  rewind_unconfigured(reader);
}

// Opens the readers of the inputs and settles each input's essence type from its first frame
// where the input option leaves it open; the rates parsed replace the clip's frame rate unless
// "-f" fixed it.
void open_and_detect_inputs(const Settings &settings, vector<RawInput> &inputs, mxfRational *frame_rate) {
  for (RawInput &input : inputs) {
    if (input.disabled) continue;
    if (settings.clip_type == AVID_CLIP_TYPE && input.component_depth == 10 &&
        in_range(input.essence_type, Unc_SD, Unc_HD_720p)) {
      input.essence_type = (EssenceType)(input.essence_type + (Avid_10b_Unc_SD - Unc_SD));
    }
    if (!input.component_depth_set && in_range(input.essence_type, RDD36_422_Proxy, RDD36_4444_XQ)) {
      input.component_depth = 10;
      input.component_depth_set = true;
    } else if (!input.component_depth_set &&
               (input.essence_type == VC3_DNXHR_444 || input.essence_type == VC3_DNXHR_HQX)) {
      input.component_depth = 12;
      input.component_depth_set = true;
    }
  }

  bool rate_free = !settings.frame_rate_set;
  for (RawInput &input_ref : inputs) {
    RawInput *input = &input_ref;
    if (input->disabled) continue;
    EssenceType type = input->essence_type;
    uint32_t group = input->essence_type_group;

    if (type == WAVE_PCM && input->is_wave) {
      input->wave_reader = open_wave_reader(input);
      KIV_ASSERT(input->wave_reader->GetNumTracks() > 0);
      input->sampling_rate = input->wave_reader->GetSamplingRate();
      input->bits_per_sample = input->wave_reader->GetQuantizationBits();
      input->channel_count = input->wave_reader->GetNumTracks();
      continue;
    }
    if (type == WAVE_PCM) {
      if (!open_raw_reader(input)) throw LoggedFailure();
      continue;
    }
    if (type == Timed_Text) continue;  // its manifest is read once the start timecode is known
    if (KIV_REGRESSION_TEST && !settings.regtest_real && type != RDD36_422 && type != RDD36_4444) {
      if (group != NO_ESSENCE_GROUP)
        fail_run("Regression test requires specific input format type, eg. --iecdv25 rather than --dv\n");
      continue;
    }
    if (!open_raw_reader(input)) throw LoggedFailure();
    check_first_frame(input - inputs.data(), settings, *input);
    RawEssenceReader *reader = input->raw_reader;
    if (!reader) continue;  // KLV-wrapped data: nothing to parse

    if (group == DV_ESSENCE_GROUP || in_range(type, IEC_DV_25, DV_100_720p)) {
      DVEssenceParser *dv = read_first_sample(input, new DVEssenceParser());
      if (!dv) {
        if (group == DV_ESSENCE_GROUP) input->essence_type = IEC_DV_25;
        continue;
      }
      dv->ParseFrameInfo(reader->GetSampleData(), reader->GetSampleDataSize());
      if (group == DV_ESSENCE_GROUP) {
        EssenceType dv_type = Unknown;
        for (const DVTypeRow &row : DV_TYPES) {
          if (row.parsed == dv->GetEssenceType()) dv_type = row.essence_type;
        }
        if (dv_type == Unknown) fail_run("Unknown DV essence type\n");
        input->essence_type = dv_type;
      }
      reader->SetFixedSampleSize(dv->GetFrameSize());
      if (rate_free) {
        bool is_720p = input->essence_type == DV_100_720p;
        if (dv->Is50Hz())
          *frame_rate = is_720p ? mxfRational{50, 1} : mxfRational{25, 1};
        else
          *frame_rate = is_720p ? mxfRational{60000, 1001} : mxfRational{30000, 1001};
      }
      take_parsed_aspect_ratio(dv->GetAspectRatio(), input);
    } else if (in_range(type, RDD36_422_Proxy, RDD36_4444_XQ)) {
      RDD36EssenceParser *rdd36 = read_first_sample(input, new RDD36EssenceParser());
      if (!rdd36) continue;
      rdd36->ParseFrameInfo(reader->GetSampleData(), reader->GetSampleDataSize());
      if (rate_free) take_parsed_rate(rdd36->GetFrameRate(), type, frame_rate);
    } else if (type == VC2) {
      VC2EssenceParser *vc2 = read_first_sample(input, new VC2EssenceParser());
      if (!vc2) continue;
      vc2->ParseFrameInfo(reader->GetSampleData(), reader->GetSampleDataSize());
      if (rate_free) *frame_rate = vc2->GetFrameRate();
    } else if (group == D10_ESSENCE_GROUP || in_range(type, D10_30, D10_50)) {
      MPEG2EssenceParser *mpeg2 = read_first_sample(input, new MPEG2EssenceParser());
      if (!mpeg2) {
        if (group == D10_ESSENCE_GROUP) input->essence_type = D10_50;
        continue;
      }
      if (input->d10_fixed_frame_size) reader->SetFixedSampleSize(reader->GetSampleDataSize());
      mpeg2->ParseFrameInfo(reader->GetSampleData(), reader->GetSampleDataSize());
      if (group == D10_ESSENCE_GROUP) {
        EssenceType d10_type = Unknown;
        for (const D10TypeRow &row : D10_TYPES) {
          if (row.bit_rate == mpeg2->GetBitRate()) d10_type = row.essence_type;
        }
        if (d10_type == Unknown) fail_run("Unknown D10 bit rate %u\n", mpeg2->GetBitRate());
        input->essence_type = d10_type;
      }
      if (rate_free) *frame_rate = mpeg2->GetFrameRate();
      take_parsed_aspect_ratio(mpeg2->GetAspectRatio(), input);
    } else if (group == VC3_ESSENCE_GROUP || in_range(type, VC3_DNXHR_444, VC3_DNXHR_LB)) {
      // A resolution-independent type has no picture size of its own: the first frame gives it.
      VC3EssenceParser *vc3 = read_first_sample(input, new VC3EssenceParser());
      if (!vc3) {
        if (group == VC3_ESSENCE_GROUP) input->essence_type = VC3_1080i_1242;
        continue;
      }
      vc3->ParseFrameInfo(reader->GetSampleData(), reader->GetSampleDataSize());
      if (input->input_width == 0) input->input_width = vc3->GetFrameWidth();
      if (input->input_height == 0) input->input_height = vc3->GetFrameHeight();
      reader->SetFixedSampleSize(vc3->GetFrameSize());
      if (group != VC3_ESSENCE_GROUP) continue;
      EssenceType vc3_type = Unknown;
      for (const VC3TypeRow &row : VC3_TYPES) {
        if (row.compression_id == vc3->GetCompressionId()) vc3_type = row.essence_type;
      }
      if (vc3_type == Unknown) fail_run("Unknown VC3 essence type\n");
      input->essence_type = vc3_type;
    } else if (group == MPEG2LG_ESSENCE_GROUP ||
               in_range(type, MPEG_2_Long_GOP_422P_ML_576i, MPEG_2_Long_GOP_MP_H14_1080p)) {
      MPEG2EssenceParser *mpeg2 = read_first_sample(input, new MPEG2EssenceParser());
      if (!mpeg2) {
        if (group == MPEG2LG_ESSENCE_GROUP) input->essence_type = MPEG_2_Long_GOP_422P_HL_1080i;
        continue;
      }
      mpeg2->ParseFrameInfo(reader->GetSampleData(), reader->GetSampleDataSize());
      if (group == MPEG2LG_ESSENCE_GROUP) input->essence_type = mpeg2lg_type(mpeg2);
      if (rate_free) *frame_rate = mpeg2->GetFrameRate();
      take_parsed_aspect_ratio(mpeg2->GetAspectRatio(), input);
    } else if (group == AVC_ESSENCE_GROUP || in_range(type, AVC_Baseline, AVC_CAVLC_444_Intra)) {
      AVCEssenceParser *avc = read_first_sample(input, new AVCEssenceParser());
      if (!avc) {
        if (group == AVC_ESSENCE_GROUP) input->essence_type = AVC_High_422;
        continue;
      }
      avc->ParseFrameInfo2(reader->GetSampleData(), ParsedFrameSize(reader->GetSampleDataSize()));
      EssenceType parsed = avc->GetCodedPictureParser()->GetEssenceType();
      if (group != AVC_ESSENCE_GROUP && parsed != type) {
        log_warn("Using parsed AVC essence type '%s' which does not match commandline option essence type '%s'\n",
                 essence_type_to_string(parsed), essence_type_to_string(type));
      }
      input->essence_type = parsed;
      if (rate_free) take_parsed_rate(avc->GetFrameRate(), input->essence_type, frame_rate);
    } else if (group == AVCI_ESSENCE_GROUP) {
      AVCEssenceParser *avc = read_first_sample(input, new AVCEssenceParser());
      if (!avc) fail_run("Failed to read and parse first AVC-I frame to determine essence type\n");
      avc->ParseFrameInfo2(reader->GetSampleData(), ParsedFrameSize(reader->GetSampleDataSize()));
      input->essence_type = avc->GetCodedPictureParser()->GetAVCIEssenceType(
          reader->GetSampleDataSize(), input->avci_guess_interlaced, input->avci_guess_progressive);
      if (input->essence_type == Unknown) fail_run("AVC-I essence type not recognised\n");
      if (rate_free) take_parsed_rate(avc->GetFrameRate(), input->essence_type, frame_rate);
      // the reader of the specific type replaces the plain one
      delete input->raw_reader;
      input->raw_reader = nullptr;
      if (!open_raw_reader(input)) throw LoggedFailure();
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The run: tracks, clip and frame loop

namespace {

// What the run owns beyond the input records; released on every path, the clip writer last.
struct RunObjects {
  RunObjects() = default;
  RunObjects(const RunObjects &) = delete;
  RunObjects &operator=(const RunObjects &) = delete;
  ~RunObjects() {
    for (OutputTrack *track : output_tracks) delete track;
    for (RawInputTrack *track : input_tracks) delete track;
    delete clip;
  }

  ClipWriter *clip = nullptr;
  vector<OutputTrack *> output_tracks;
  vector<RawInputTrack *> input_tracks;
};

bool is_timed_text(const RawInput &input) { return input.essence_type == Timed_Text; }

bool regtest_output_track_map_comp(const TrackMapper::OutputTrackMap &left, const TrackMapper::OutputTrackMap &right) {
  return (int)left.data_def < (int)right.data_def;
}

// The sound inputs' channels onto output tracks by the track map; every other input gets a
// track of its own. Inputs left out are disabled.
vector<TrackMapper::OutputTrackMap> map_tracks(const Settings &settings, vector<RawInput> &inputs,
                                               TrackMapper *track_mapper) {
  vector<TrackMapper::InputTrackInfo> infos;
  for (size_t i = 0; i < inputs.size(); i++) {
    const RawInput &input = inputs[i];
    if (input.disabled || input.essence_type != WAVE_PCM) continue;
    TrackMapper::InputTrackInfo info;
    info.input_index = (uint32_t)i;
    info.data_def = MXF_SOUND_DDEF;
    info.essence_type = WAVE_PCM;
    info.bits_per_sample = input.bits_per_sample;
    info.channel_count = input.channel_count;
    infos.push_back(info);
  }

  vector<TrackMapper::InputTrackInfo> unused_infos;
  vector<TrackMapper::OutputTrackMap> maps = track_mapper->MapTracks(infos, &unused_infos);
  if (settings.dump_track_map) {
    TrackMapper::DumpOutputTrackMap(stderr, infos, maps);
    if (settings.dump_track_map_exit) throw LoggedFailure();  // the map is the run's output; it ends with 1
  }
  if (settings.clip_type == AVID_CLIP_TYPE && !TrackMapper::IsMonoOutputTrackMap(maps))
    fail_run("Avid clip type only supports mono audio track mapping\n");
  for (const TrackMapper::InputTrackInfo &info : unused_infos) {
    log_info("Input %zu is not mapped (essence type '%s')\n", (size_t)info.input_index,
             essence_type_to_string(inputs[info.input_index].essence_type));
    inputs[info.input_index].disabled = true;
  }

  uint32_t input_track_number = (uint32_t)infos.size();
  for (size_t i = 0; i < inputs.size(); i++) {
    const RawInput &input = inputs[i];
    if (input.disabled || input.essence_type == WAVE_PCM) continue;
    TrackMapper::OutputTrackMap map;
    map.essence_type = input.essence_type;
    map.data_def = convert_essence_type_to_data_def(input.essence_type);
    TrackMapper::TrackChannelMap channel_map;
    channel_map.have_input = true;
    channel_map.input_index = (uint32_t)i;
    channel_map.input_track_number = input_track_number++;
    map.channel_maps.push_back(channel_map);
    maps.push_back(map);
  }

  if (maps.empty()) fail_run("No output tracks are mapped\n");
  for (const TrackMapper::OutputTrackMap &map : maps) {
    bool have_input = false;
    for (const TrackMapper::TrackChannelMap &channel_map : map.channel_maps) have_input |= channel_map.have_input;
    if (!have_input) fail_run("No raw input mapped to output\n");
  }
  stable_sort(maps.begin(), maps.end(), regtest_output_track_map_comp);
  return maps;
}

// The writer flavour bits of the clip kind and the options.
int clip_flavour(const Settings &settings) {
  switch (settings.clip_type) {
    case OP1A_CLIP_TYPE: {
      int flavour;
      if (settings.ard_zdf_xdf) {
        flavour = 0x2000;
      } else if (settings.ard_zdf_hdf) {
        flavour = 0x80;
      } else if (settings.clip_sub_type == IMF_CLIP_SUB_TYPE) {
        flavour = 0x1000;
      } else if (settings.clip_sub_type == AS11_CLIP_SUB_TYPE) {
        flavour = OP1A_AS11_FLAVOUR;
        if (settings.as11_helper->HaveAS11CoreFramework()) flavour |= OP1A_MATERIAL_TRACK_NUMBER_FLAVOUR;
      } else {
        flavour = 0;
        if (settings.mp_track_num) flavour |= 0x100;
        if (settings.aes_3) flavour |= 0x400;
        if (settings.kag_size_512) flavour |= 0x02;
        if (settings.min_part)
          flavour |= 0x01;
        else if (settings.body_part)
          flavour |= 0x40;
      }
      if (settings.file_md5)
        flavour |= 0x18;
      else if (settings.single_pass)
        flavour |= 0x08;
      return flavour;
    }
    case D10_CLIP_TYPE:
      return settings.clip_sub_type == AS11_CLIP_SUB_TYPE ? 0x04 : 0;
    case RDD9_CLIP_TYPE: {
      int flavour = 0;
      if (settings.ard_zdf_hdf)
        flavour = 0x10;
      else if (settings.clip_sub_type == AS10_CLIP_SUB_TYPE)
        flavour = 0x20;
      else if (settings.clip_sub_type == AS11_CLIP_SUB_TYPE)
        flavour = 0x40;
      if (settings.file_md5)
        flavour |= 0x06;
      else if (settings.single_pass)
        flavour |= 0x02;
      return flavour;
    }
    case AVID_CLIP_TYPE:
      return settings.avid_gf ? 0x01 : 0;
    default:
      return 0;
  }
}

// The output name, with the file name pattern variables replaced.
string output_name_of(const Settings &settings, const vector<TrackMapper::OutputTrackMap> &maps, mxfUMID *mp_uid,
                      bool *mp_uid_set, mxfUMID *fp_uid, bool *fp_uid_set) {
  string output_name = settings.output_name;
  if (uses_filename_pattern_variables(output_name)) {
    mxfUMID (*create_package_uid)() = nullptr;
    if (settings.clip_type == OP1A_CLIP_TYPE)
      create_package_uid = OP1AFile::CreatePackageUID;
    else if (settings.clip_type == D10_CLIP_TYPE)
      create_package_uid = D10File::CreatePackageUID;
    else if (settings.clip_type == RDD9_CLIP_TYPE)
      create_package_uid = RDD9File::CreatePackageUID;
    if (create_package_uid && !*mp_uid_set) {
      *mp_uid = create_package_uid();
      *mp_uid_set = true;
    }
    if (create_package_uid && !*fp_uid_set) {
      *fp_uid = create_package_uid();
      *fp_uid_set = true;
    }
    EssenceType generic_type = get_generic_essence_type(maps[0].essence_type);
    for (const TrackMapper::OutputTrackMap &map : maps) {
      if (get_generic_essence_type(map.essence_type) != generic_type) generic_type = Unknown;
    }
    output_name =
        create_filename_from_pattern(output_name, generic_type, settings.essence_type_names, *mp_uid, *fp_uid);
    log_info("Output filename set to '%s'\n", output_name.c_str());
  }
  if (output_name.empty()) fail_run("No output name given; use the '-o' option\n");
  return output_name;
}

// ---------------------------------------------------------------------------------------------
// The output files: named in full before any is opened, so that none of them is an input, and
// removed again by a run that fails

// Every file the run reads or has read: the essence inputs (each file of a numbered sequence),
// the timed text documents and resources of parsed manifests, and the files that options name.
vector<string> read_file_names(const Settings &settings, const vector<RawInput> &inputs) {
  vector<string> names;
  for (const RawInput &input : inputs) {
    if (input.filename) {
      names.push_back(input.filename);
    } else if (input.file_pattern) {
      vector<string> paths = FilePatternEssenceSource::ListFilePaths(input.file_pattern);
      names.insert(names.end(), paths.begin(), paths.end());
    }
    if (const TimedTextManifestParser *manifest = input.timed_text_manifest_parser) {
      if (!manifest->filename.empty()) names.push_back(manifest->filename);
      for (const TimedTextAncillaryResource &resource : manifest->ancillary_resources) {
        if (!resource.filename.empty()) names.push_back(resource.filename);
      }
    }
  }
  for (const AVCIHeaderInput &header : settings.avci_header_inputs) names.push_back(header.filename);
  if (settings.segmentation_filename) names.push_back(settings.segmentation_filename);
  if (settings.mpeg_checks_file) names.push_back(settings.mpeg_checks_file);
  for (const char *name : settings.framework_filenames) names.push_back(name);
  for (const auto &labels_file : settings.track_mca_labels) names.push_back(labels_file.second);
  for (const EmbedXMLInfo &info : settings.embed_xml) names.push_back(info.filename);
  for (const WaveChunkData &data : settings.wave_chunk_data) names.push_back(data.filename);
  if (settings.chna_audio_ids_filename) names.push_back(settings.chna_audio_ids_filename);
  return names;
}

// The log file is opened first of all: an input it names would be lost before anything else.
bool check_log_file(const Settings &settings, const vector<RawInput> &inputs) {
  if (!settings.log_filename) return true;
  FileIdentity log_file(settings.log_filename);
  for (const string &name : read_file_names(settings, inputs)) {
    if (log_file.IsSameFile(FileIdentity(name))) {
      log_error("Log file '%s' is the input file '%s'; nothing was written\n", settings.log_filename, name.c_str());
      return false;
    }
  }
  return true;
}

// The files the clip writers will open for the output tracks, named as they name them: the
// file of OP-1A, D-10, RDD 9 and WAVE, each Avid track's file ("-o" value, letter, count per
// letter), or the AS-02 bundle's version file, media files, shim and manifest.
void plan_output_files(const Settings &settings, const vector<TrackMapper::OutputTrackMap> &maps,
                       const string &output_name, OutputFiles *outputs) {
  if (settings.clip_type == AVID_CLIP_TYPE) {
    map<MXFDataDefEnum, uint32_t> count_by_data_def;
    for (const TrackMapper::OutputTrackMap &track_map : maps)
      outputs->AddFile(
          create_mxf_track_filename(output_name.c_str(), ++count_by_data_def[track_map.data_def], track_map.data_def));
  } else if (settings.clip_type == AS02_CLIP_TYPE) {
    string root = output_name;
    if (root.size() > 1 && check_ends_with_dir_separator(root)) root.pop_back();
    root = get_abs_filename(get_cwd(), root);
    string version_filename = strip_path(root) + ".mxf";
    string media = root + "/" + AS02Bundle::MEDIA_SUBDIR_NAME;
    outputs->AddDirectory(root);
    outputs->AddDirectory(media);
    outputs->AddFile(root + "/" + version_filename);
    uint32_t picture_count = 0, sound_count = 0;
    for (const TrackMapper::OutputTrackMap &track_map : maps) {
      bool is_picture = track_map.essence_type != WAVE_PCM;
      uint32_t number = is_picture ? picture_count++ : sound_count++;
      outputs->AddFile(media + "/" + strip_suffix(version_filename) + (is_picture ? "_v" : "_a") + to_string(number) +
                       ".mxf");
    }
    outputs->AddFile(root + "/" + AS02Bundle::SHIM_NAME);
    outputs->AddFile(root + "/" + AS02Bundle::MANIFEST_NAME);
  } else {
    outputs->AddFile(output_name);
  }
}

// The bundle's shim and manifest are written by the clip's completion, not through the factory.
void note_bundle_documents_written(ClipWriter *clip, OutputFiles *outputs) {
  if (AS02Clip *as02 = clip->GetAS02Clip()) {
    const string &root = as02->GetBundle()->GetRootDirectory();
    outputs->SetWritten(root + "/" + AS02Bundle::SHIM_NAME);
    outputs->SetWritten(root + "/" + AS02Bundle::MANIFEST_NAME);
  }
}

// A D-10 content package holds the sound of every channel at one sample size, so inputs of
// different sizes are refused here rather than by the writer's internal check.
void check_d10_sample_sizes(const Settings &settings, const vector<RawInput> &inputs) {
  if (settings.clip_type != D10_CLIP_TYPE) return;
  const RawInput *first = nullptr;
  size_t first_index = 0;
  for (size_t i = 0; i < inputs.size(); i++) {
    const RawInput &input = inputs[i];
    if (input.disabled || input.essence_type != WAVE_PCM) continue;
    if (!first) {
      first = &input;
      first_index = i;
    } else if ((input.bits_per_sample + 7) / 8 != (first->bits_per_sample + 7) / 8) {
      fail_run(
          "The sound inputs of a D-10 clip must have one sample size: input %zu ('%s') has %u bits per sample, "
          "input %zu ('%s') has %u\n",
          first_index, first->filename, first->bits_per_sample, i, input.filename, input.bits_per_sample);
    }
  }
}

// Opens the clip of the kind through the clip writer facade; kinds whose writer the facade
// lacks are refused there.
ClipWriter *open_clip(const Settings &settings, const string &output_name, mxfRational frame_rate,
                      MXFFileFactory *file_factory, OutputFiles *outputs) {
  int flavour = clip_flavour(settings);
  switch (settings.clip_type) {
    case AS02_CLIP_TYPE:
      return ClipWriter::OpenNewAS02Clip(output_name, true, frame_rate, file_factory, false);
    case OP1A_CLIP_TYPE:
      return ClipWriter::OpenNewOP1AClip(flavour, file_factory->OpenNew(output_name), frame_rate);
    case AVID_CLIP_TYPE:
      return ClipWriter::OpenNewAvidClip(flavour, frame_rate, file_factory, false, "");
    case D10_CLIP_TYPE:
      return ClipWriter::OpenNewD10Clip(flavour, file_factory->OpenNew(output_name), frame_rate);
    case RDD9_CLIP_TYPE:
      return ClipWriter::OpenNewRDD9Clip(flavour, file_factory->OpenNew(output_name), frame_rate);
    case WAVE_CLIP_TYPE: {
      WaveFileIO *file = WaveFileIO::OpenNew(output_name);
      outputs->SetWritten(output_name);
      return ClipWriter::OpenNewWaveClip(file);
    }
    default:
      KIV_ASSERT(false);
      return nullptr;
  }
}

// The Avid physical source package's track references that the output tracks point to.
struct ClipSources {
  bool have_physical_source = false;
  vector<pair<mxfUMID, uint32_t>> picture_refs;
  vector<pair<mxfUMID, uint32_t>> sound_refs;
};

// The Avid clip's own properties, then its tape or import source package when one is asked for.
ClipSources set_avid_properties(const Settings &settings, const string &output_name,
                                const vector<LocatorOption> &locators, const vector<RawInput> &inputs, AvidClip *avid) {
  if (settings.avid_gf && settings.avid_gf_duration >= 0) avid->SetGrowingDuration(settings.avid_gf_duration);
  if (!settings.clip_name) avid->SetClipName(output_name);
  if (settings.project_name) avid->SetProjectName(settings.project_name);
  for (const LocatorOption &option : locators) {
    AvidLocator locator;
    locator.position = option.position;
    locator.color = option.color;
    locator.comment = option.comment;
    avid->AddLocator(locator);
  }
  for (const auto &comment : settings.user_comments) avid->SetUserComment(comment.first, comment.second);
  if (settings.mp_uid_set) avid->SetMaterialPackageUID(settings.mp_uid);
  if (settings.mp_created_set) avid->SetMaterialPackageCreationDate(settings.mp_created);

  ClipSources sources;
  if (!settings.tape_name && !settings.import_name) return sources;
  // Avid audio is mapped mono: one source track per channel
  uint32_t num_picture_tracks = 0, num_sound_tracks = 0;
  for (const RawInput &input : inputs) {
    if (input.disabled) continue;
    if (input.essence_type == WAVE_PCM)
      num_sound_tracks += input.channel_count;
    else
      num_picture_tracks++;
  }
  klvobj::SourcePackage *package;
  if (settings.tape_name) {
    package = avid->CreateDefaultTapeSource(settings.tape_name, num_picture_tracks, num_sound_tracks);
  } else {
    URI uri;
    if (!parse_avid_import_name(settings.import_name, &uri))
      fail_run("Failed to parse import name '%s'\n", settings.import_name);
    package =
        avid->CreateDefaultImportSource(uri.ToString(), uri.GetLastSegment(), num_picture_tracks, num_sound_tracks);
  }
  if (settings.psp_uid_set) package->setPackageUID(settings.psp_uid);
  if (settings.psp_created_set) {
    package->setPackageCreationDate(settings.psp_created);
    package->setPackageModifiedDate(settings.psp_created);
  }
  sources.picture_refs = avid->GetSourceReferences(package, MXF_PICTURE_DDEF);
  sources.sound_refs = avid->GetSourceReferences(package, MXF_SOUND_DDEF);
  KIV_ASSERT(sources.picture_refs.size() == num_picture_tracks);
  KIV_ASSERT(sources.sound_refs.size() == num_sound_tracks);
  sources.have_physical_source = true;
  return sources;
}

// One output track per map over a clip writer track, linked channel by channel with the
// input tracks, made on first use.
void create_tracks(const vector<TrackMapper::OutputTrackMap> &maps, vector<RawInput> &inputs, const string &output_name,
                   RunObjects *run) {
  map<uint32_t, RawInputTrack *> input_track_by_index;
  map<MXFDataDefEnum, uint32_t> avid_count_by_data_def;
  for (const TrackMapper::OutputTrackMap &track_map : maps) {
    OutputTrack *output_track;
    if (run->clip->GetType() == AVID_CLIP_TYPE) {
      uint32_t &count = avid_count_by_data_def[track_map.data_def];
      string filename = create_mxf_track_filename(output_name.c_str(), count + 1, track_map.data_def);
      output_track = new OutputTrack(run->clip->CreateTrack(track_map.essence_type, filename));
      output_track->SetPhysSrcTrackIndex(count);
      count++;
    } else {
      output_track = new OutputTrack(run->clip->CreateTrack(track_map.essence_type, ""));
    }
    run->output_tracks.push_back(output_track);

    for (const TrackMapper::TrackChannelMap &channel_map : track_map.channel_maps) {
      if (!channel_map.have_input) {
        output_track->AddSilenceChannel(channel_map.output_channel_index);
        continue;
      }
      RawInput *input = &inputs[channel_map.input_index];
      RawInputTrack *&input_track = input_track_by_index[channel_map.input_index];
      if (!input_track) {
        input_track = new RawInputTrack(input, track_map.data_def);
        run->input_tracks.push_back(input_track);
      }
      if (!output_track->HaveInputs() && convert_essence_type_to_data_def(input->essence_type) == MXF_SOUND_DDEF) {
        OutputTrackSoundInfo *sound_info = output_track->GetSoundInfo();
        sound_info->sampling_rate = input->sampling_rate;
        sound_info->bits_per_sample = input->bits_per_sample;
        sound_info->locked = input->locked;
        sound_info->locked_set = input->locked_set;
        sound_info->audio_ref_level = input->audio_ref_level;
        sound_info->audio_ref_level_set = input->audio_ref_level_set;
        sound_info->dial_norm = input->dial_norm;
        sound_info->dial_norm_set = input->dial_norm_set;
        sound_info->ref_image_edit_rate = input->ref_image_edit_rate;
        sound_info->ref_image_edit_rate_set = input->ref_image_edit_rate_set;
        sound_info->ref_audio_align_level = input->ref_audio_align_level;
        sound_info->ref_audio_align_level_set = input->ref_audio_align_level_set;
      }
      output_track->AddInput(input_track, channel_map.input_channel_index, channel_map.output_channel_index);
      input_track->AddOutput(output_track, channel_map.output_channel_index, channel_map.input_channel_index);
    }
  }

  // silence tracks take the sound settings of the first sound track with an input
  OutputTrack *lender = nullptr;
  bool have_silence_track = false;
  for (OutputTrack *output_track : run->output_tracks) {
    if (output_track->IsSilenceTrack())
      have_silence_track = true;
    else if (!lender && output_track->GetSoundInfo())
      lender = output_track;
  }
  if (have_silence_track && !lender) fail_run("All sound tracks containing silence is currently not supported\n");
  for (OutputTrack *output_track : run->output_tracks) {
    if (output_track->IsSilenceTrack()) output_track->GetSoundInfo()->Copy(*lender->GetSoundInfo());
  }
}

void set_picture_descriptor_properties(const RawInput &input, PictureMXFDescriptorHelper *helper) {
  if (input.signal_standard_set) helper->SetSignalStandard(input.signal_standard);
  if (input.frame_layout_set) helper->SetFrameLayout(input.frame_layout);
  if (input.field_dominance_set) helper->SetFieldDominance(input.field_dominance);
  if (input.video_line_map_set) helper->SetVideoLineMap(input.video_line_map);
  if (input.transfer_ch_set) helper->SetTransferCharacteristic(input.transfer_ch);
  if (input.coding_equations_set) helper->SetCodingEquations(input.coding_equations);
  if (input.color_primaries_set) helper->SetColorPrimaries(input.color_primaries);
  if (input.color_siting_set) helper->SetColorSiting(input.color_siting);
  if (input.black_ref_level_set) helper->SetBlackRefLevel(input.black_ref_level);
  if (input.white_ref_level_set) helper->SetWhiteRefLevel(input.white_ref_level);
  if (input.color_range_set) helper->SetColorRange(input.color_range);
  if (input.component_max_ref_set) helper->SetComponentMaxRef(input.component_max_ref);
  if (input.component_min_ref_set) helper->SetComponentMinRef(input.component_min_ref);
  if (input.scanning_direction_set) helper->SetScanningDirection(input.scanning_direction);
  if (input.mastering_display_primaries_set) helper->SetMasteringDisplayPrimaries(input.mastering_display_primaries);
  if (input.mastering_display_white_point_set)
    helper->SetMasteringDisplayWhitePointChromaticity(input.mastering_display_white_point);
  if (input.mastering_display_max_luminance_set)
    helper->SetMasteringDisplayMaximumLuminance(input.mastering_display_max_luminance);
  if (input.mastering_display_min_luminance_set)
    helper->SetMasteringDisplayMinimumLuminance(input.mastering_display_min_luminance);
  if (input.active_width_set) helper->SetActiveWidth(input.active_width);
  if (input.active_height_set) helper->SetActiveHeight(input.active_height);
  if (input.active_x_offset_set) helper->SetActiveXOffset(input.active_x_offset);
  if (input.active_y_offset_set) helper->SetActiveYOffset(input.active_y_offset);
  if (input.display_f2_offset_set) helper->SetDisplayF2Offset(input.display_f2_offset);
  if (input.center_cut_4_3_set || input.center_cut_14_9_set) {
    static const mxfUL CENTER_CUT_4_3 = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                         0x04, 0x01, 0x01, 0x01, 0x04, 0x01, 0x00, 0x00};
    static const mxfUL CENTER_CUT_14_9 = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                          0x04, 0x01, 0x01, 0x01, 0x04, 0x02, 0x00, 0x00};
    vector<mxfUL> center_cuts;
    if (input.center_cut_4_3) center_cuts.push_back(CENTER_CUT_4_3);
    if (input.center_cut_14_9) center_cuts.push_back(CENTER_CUT_14_9);
    helper->SetAlternativeCenterCuts(center_cuts);
  }
  if (RDD36MXFDescriptorHelper *rdd36 = dynamic_cast<RDD36MXFDescriptorHelper *>(helper)) {
    if (input.rdd36_opaque_set) rdd36->SetIsOpaque(input.rdd36_opaque);
  } else if (VC3MXFDescriptorHelper *vc3 = dynamic_cast<VC3MXFDescriptorHelper *>(helper)) {
    if (in_range(input.essence_type, VC3_DNXHR_444, VC3_DNXHR_LB) &&
        (input.input_width == 0 || input.input_height == 0))
      fail_run("The picture size of DNxHR input '%s' is not known; give --width and --height\n",
               input.filename ? input.filename : input.file_pattern);
    if (input.input_width != 0) vc3->SetFrameWidth(input.input_width);
    if (input.input_height != 0) vc3->SetFrameHeight(input.input_height);
  }
}

// The settings that each output track's first input asks for, on its clip writer track and
// its descriptor helper.
void apply_track_settings(const Settings &settings, mxfRational frame_rate, int64_t partition_interval,
                          const ClipSources &sources, RunObjects *run) {
  ClipWriterType clip_type = run->clip->GetType();
  uint32_t next_d10_channel = 1;  // D-10 sound tracks take the AES-3 channels in turn
  for (OutputTrack *output_track : run->output_tracks) {
    ClipWriterTrack *clip_track = output_track->GetClipTrack();
    RawInput *input =
        output_track->HaveInputs() ? ((RawInputTrack *)output_track->GetFirstInputTrack())->GetRawInput() : nullptr;
    EssenceType essence_type = input ? input->essence_type : clip_track->GetEssenceType();

    if (input && input->track_number_set) {
      clip_track->SetOutputTrackNumber(input->track_number);
      if (clip_type == D10_CLIP_TYPE && essence_type == WAVE_PCM)
        next_d10_channel = input->track_number + output_track->GetChannelCount();
    } else if (clip_type == D10_CLIP_TYPE && essence_type == WAVE_PCM) {
      // numbered by channel, so that multi-channel tracks do not overlap
      if (next_d10_channel > 8) fail_run("D-10 sound tracks hold more than the 8 AES-3 channels\n");
      clip_track->SetOutputTrackNumber(next_d10_channel);
      next_d10_channel += output_track->GetChannelCount();
    }
    if (sources.have_physical_source) {
      const vector<pair<mxfUMID, uint32_t>> &refs = clip_track->IsPicture() ? sources.picture_refs : sources.sound_refs;
      uint32_t index = output_track->GetPhysSrcTrackIndex();
      KIV_ASSERT(index < refs.size());
      clip_track->GetAvidTrack()->SetSourceRef(refs[index].first, refs[index].second);
    }
    KIV_ASSERT(input || essence_type == WAVE_PCM);
    if (AS02Track *as02_track = clip_track->GetAS02Track()) {
      as02_track->SetMICType(settings.mic_type);
      as02_track->SetMICScope(settings.mic_file ? ENTIRE_FILE_MIC_SCOPE : ESSENCE_ONLY_MIC_SCOPE);
      if (input) {
        as02_track->SetOutputStartOffset(input->output_start_offset);
        as02_track->SetOutputEndOffset(-input->output_end_offset);
      }
      AS02PictureTrack *picture_track = dynamic_cast<AS02PictureTrack *>(as02_track);
      if (settings.partition_interval_str && picture_track) picture_track->SetPartitionInterval(partition_interval);
    }

    bool aspect_ratio = false, afd = false, depth = false, height = false;
    if (in_range(essence_type, D10_30, D10_50)) {
      aspect_ratio = afd = true;
      if (input->set_bs_aspect_ratio) output_track->SetFilter(new MPEG2AspectRatioFilter(input->aspect_ratio));
    } else if (in_range(essence_type, IEC_DV_25, DV_50)) {
      aspect_ratio = afd = true;
    } else if (in_range(essence_type, DV_100_1080i, DV_100_720p)) {
      aspect_ratio = afd = depth = true;
    } else if (is_avci_type(essence_type)) {
      afd = true;
      clip_track->SetUseAVCSubDescriptor(settings.use_avc_subdesc);
      bool strip_header = settings.force_no_avci_head && (clip_type == OP1A_CLIP_TYPE || clip_type == AVID_CLIP_TYPE);
      if (strip_header)
        clip_track->SetAVCIMode(AVCI_NO_FRAME_HEADER_MODE);
      else if (clip_type == AVID_CLIP_TYPE && settings.allow_no_avci_head)
        clip_track->SetAVCIMode(AVCI_NO_OR_ALL_FRAME_HEADER_MODE);
      else
        clip_track->SetAVCIMode(AVCI_ALL_FRAME_HEADER_MODE);
      unsigned char header[512];
      bool have_header = !strip_header && settings.ps_avci_header &&
                         get_ps_avci_header_data(essence_type, frame_rate, header, sizeof(header));
      if (!strip_header && !have_header &&
          have_avci_header_data(essence_type, frame_rate, settings.avci_header_inputs)) {
        if (!read_avci_header_data(essence_type, frame_rate, settings.avci_header_inputs, header, sizeof(header)))
          fail_run("Failed to read AVC-Intra header data from input file for %s\n",
                   essence_type_to_string(essence_type));
        have_header = true;
      }
      if (have_header) clip_track->SetAVCIHeader(header, sizeof(header));
    } else if (in_range(essence_type, AVC_Baseline, AVC_CAVLC_444_Intra)) {
      aspect_ratio = input->aspect_ratio_set;
      afd = true;
    } else if (in_range(essence_type, Unc_SD, Avid_10b_Unc_HD_720p)) {
      aspect_ratio = afd = depth = height = true;
    } else if (in_range(essence_type, Avid_Unc_Alpha_SD, Avid_Unc_Alpha_HD_720p)) {
      aspect_ratio = afd = height = true;
    } else if (in_range(essence_type, MPEG_2_Long_GOP_422P_ML_576i, MPEG_2_Long_GOP_MP_H14_1080p)) {
      afd = true;
      if (settings.clip_sub_type == AS10_CLIP_SUB_TYPE && clip_type == RDD9_CLIP_TYPE) {
        RDD9MPEG2LGTrack *track = dynamic_cast<RDD9MPEG2LGTrack *>(clip_track->GetRDD9Track());
        KIV_ASSERT(track);
        track->SetValidator(new AS10MPEG2Validator(settings.as10_shim, settings.mpeg_checks_file,
                                                   settings.max_same_warnings, settings.print_checks, true));
      }
    } else if (in_range(essence_type, RDD36_422_Proxy, RDD36_4444_XQ)) {
      afd = depth = true;
    } else if (in_range(essence_type, JPEG2000_CDCI, JPEGXS_RGBA)) {
      aspect_ratio = afd = true;
    } else if (essence_type == VC2) {
      aspect_ratio = afd = true;
      clip_track->SetVC2ModeFlags(input->vc2_mode_flags);
    } else if (in_range(essence_type, VC3_1080p_1235, VC3_DNXHR_LB)) {
      afd = true;
    } else if (in_range(essence_type, MJPEG_2_1, MJPEG_15_1_S)) {
      aspect_ratio = afd = true;
    } else if (essence_type == WAVE_PCM) {
      OutputTrackSoundInfo *sound_info = output_track->GetSoundInfo();
      clip_track->SetSamplingRate(sound_info->sampling_rate);
      clip_track->SetQuantizationBits(sound_info->bits_per_sample);
      clip_track->SetChannelCount(output_track->GetChannelCount());
      if (sound_info->locked_set) clip_track->SetLocked(sound_info->locked);
      if (sound_info->audio_ref_level_set) clip_track->SetAudioRefLevel(sound_info->audio_ref_level);
      if (sound_info->dial_norm_set) clip_track->SetDialNorm(sound_info->dial_norm);
      if (clip_type == D10_CLIP_TYPE || settings.seq_off_set) clip_track->SetSequenceOffset(settings.seq_off);
      if (!mxf_equals_ul(&settings.audio_layout, &g_Null_UL)) clip_track->SetChannelAssignment(settings.audio_layout);
    } else if (essence_type == ANC_Data) {
      if (input->anc_const_size != 0) clip_track->SetConstantDataSize(input->anc_const_size);
    } else if (essence_type == VBI_Data) {
      if (input->vbi_const_size != 0) clip_track->SetConstantDataSize(input->vbi_const_size);
    } else if (essence_type == Timed_Text) {
      clip_track->SetTimedTextSource(input->timed_text_manifest_parser);
    } else {
      // D10_AES3_PCM, MGA and MGA_SADM are no input types
      KIV_ASSERT(false);
    }
    if (aspect_ratio) clip_track->SetAspectRatio(input->aspect_ratio);
    if (afd && input->afd_set) clip_track->SetAFD(input->afd);
    if (depth) clip_track->SetComponentDepth(input->component_depth);
    if (height && input->input_height != 0) clip_track->SetInputHeight(input->input_height);

    MXFDescriptorHelper *helper = clip_track->GetMXFDescriptorHelper();
    if (PictureMXFDescriptorHelper *picture = dynamic_cast<PictureMXFDescriptorHelper *>(helper)) {
      set_picture_descriptor_properties(*input, picture);
    } else if (SoundMXFDescriptorHelper *sound = dynamic_cast<SoundMXFDescriptorHelper *>(helper)) {
      OutputTrackSoundInfo *sound_info = output_track->GetSoundInfo();
      if (sound_info->ref_image_edit_rate_set) sound->SetReferenceImageEditRate(sound_info->ref_image_edit_rate);
      if (sound_info->ref_audio_align_level_set)
        sound->SetReferenceAudioAlignmentLevel(sound_info->ref_audio_align_level);
    }
  }
}

// The WAVE chunks of the WAVE inputs that the output tracks carry, referenced from those
// tracks in OP-1A; their ADM audio identifiers moved to the output channels; for a WAVE clip the
// chunks read from files.
void add_wave_chunks(const Settings &settings, RunObjects *run) {
  ClipWriter *clip = run->clip;
  WaveWriter *wave = clip->GetWaveClip();
  bool is_op1a = clip->GetType() == OP1A_CLIP_TYPE;
  if (!is_op1a && !wave) return;

  struct TrackInput {
    OutputTrack *track;
    RawInput *input;
    OutputTrack::ChannelInput channel;
  };
  vector<TrackInput> track_inputs;
  vector<RawInput *> wave_inputs;
  for (OutputTrack *track : run->output_tracks) {
    for (const OutputTrack::ChannelInput &channel : track->GetChannelInputs()) {
      RawInput *input = ((RawInputTrack *)channel.input_track)->GetRawInput();
      if (input->essence_type != WAVE_PCM || !input->wave_reader) continue;
      track_inputs.push_back({track, input, channel});
      if (find(wave_inputs.begin(), wave_inputs.end(), input) == wave_inputs.end()) wave_inputs.push_back(input);
    }
  }
  sort(wave_inputs.begin(), wave_inputs.end());  // input list order: the list is one array

  map<RawInput *, vector<uint32_t>> stream_ids;
  for (RawInput *input : wave_inputs) {
    for (const auto &entry : *input->wave_chunk_refs) {
      mxfRIFFChunkIDType id;
      memcpy(id.id, entry.first.data(), sizeof(id.id));
      WaveChunk *chunk = input->wave_reader->GetAdditionalChunk(id);
      if (!chunk) {
        if (WaveReader::IsBuiltinChunk(id))
          log_warn("WAVE chunk '%s' is a builtin\n", entry.first.c_str());
        else
          log_warn("WAVE chunk '%s' does not exist in the input\n", entry.first.c_str());
        continue;
      }
      if (wave && wave->HaveChunk(id))
        log_warn("Replaced chunk <%s> with another with the same ID in the output\n",
                 get_wave_chunk_id_str(id).c_str());
      if (entry.second.is_adm)
        clip->AddADMWaveChunk(chunk, false, entry.second.adm_labels);
      else
        clip->AddWaveChunk(chunk, false);
      if (is_op1a) {
        stream_ids[input].push_back(entry.second.is_adm ? clip->GetADMWaveChunkStreamID(id)
                                                        : clip->GetWaveChunkStreamID(id));
      }
    }
  }
  if (is_op1a) {
    for (const TrackInput &track_input : track_inputs) {
      for (uint32_t stream_id : stream_ids[track_input.input])
        track_input.track->GetClipTrack()->AddWaveChunkReference(stream_id);
    }
  }
  if (wave) wave->UpdateChannelCounts();

  vector<RawInput *> examined;
  for (const TrackInput &track_input : track_inputs) {
    RawInput *input = track_input.input;
    const WaveCHNA *chna = input->wave_reader->GetCHNA();
    if (input->no_chna_chunk || !chna) continue;
    if (find(examined.begin(), examined.end(), input) == examined.end()) {
      examined.push_back(input);
      string available;
      if (input->wave_chunk_refs->empty()) {
        for (const char *adm_id : {"axml", "bxml", "sxml"}) {
          mxfRIFFChunkIDType id;
          memcpy(id.id, adm_id, sizeof(id.id));
          if (!input->wave_reader->GetAdditionalChunk(id)) continue;
          if (!available.empty()) available += ", ";
          available += string("<") + adm_id + ">";
        }
      }
      if (!available.empty()) {
        log_warn(
            "Mapping <chna> chunk with no ADM chunks, but %s is available. Use --wave-chunks or "
            "--adm-wave-chunk options to add them\n",
            available.c_str());
      }
    }
    for (WaveCHNA::AudioID audio_id : chna->GetAudioIDs((uint16_t)(track_input.channel.input_channel_index + 1))) {
      audio_id.track_index = (uint16_t)(track_input.channel.output_channel_index + 1);
      track_input.track->GetClipTrack()->AddADMAudioID(audio_id);
    }
  }

  if (!wave) return;
  for (const WaveChunkData &data : settings.wave_chunk_data) {
    WaveFileIO *file = WaveFileIO::OpenRead(data.filename);
    int64_t size = file->Size();
    // a RIFF chunk's size has 32 bits
    if (size < 0 || size > UINT32_MAX) {
      delete file;
      fail_run("Wave chunk data file '%s' of %" PRId64 " bytes is too large for a chunk\n", data.filename, size);
    }
    wave->AddChunk(new WaveFileChunk(data.id, file, true, 0, (uint32_t)size), true);
  }
  if (settings.chna_audio_ids_filename) wave->AddCHNA(parse_chna_text_file(settings.chna_audio_ids_filename), true);
}

// Each reader gets what splits its bytes into samples, and each input the number of samples
// it reads per edit unit.
void configure_readers(const Settings &settings, bool all_pcm, bool clip_wrap, RunObjects *run) {
  for (RawInputTrack *input_track : run->input_tracks) {
    RawInput *input = input_track->GetRawInput();
    if (is_timed_text(*input)) continue;  // read by its track, not by the frame loop
    if (!input->is_wave && !open_raw_reader(input)) throw LoggedFailure();
    ClipWriterTrack *clip_track = input_track->GetOutputTrack(0)->GetClipTrack();
    RawEssenceReader *reader = input->raw_reader;
    EssenceType type = input->essence_type;

    input->sample_sequence[0] = 1;
    input->sample_sequence_size = 1;
    input->sample_sequence_offset = 0;
    auto fixed_size_from_track = [&]() {
      if (reader->GetFixedSampleSize() == 0) reader->SetFixedSampleSize(clip_track->GetInputSampleSize());
    };
    auto parser = [&](EssenceParser *essence_parser, uint32_t limit) {
      reader->SetEssenceParser(essence_parser);
      reader->SetCheckMaxSampleSize(limit);
    };
    if (in_range(type, IEC_DV_25, DV_100_720p) || is_avci_type(type) ||
        in_range(type, Unc_SD, Avid_Unc_Alpha_HD_720p) || in_range(type, VC3_1080p_1235, VC3_DNXHR_LB)) {
      fixed_size_from_track();
    } else if (in_range(type, D10_30, D10_50)) {
      if (KIV_REGRESSION_TEST || input->d10_fixed_frame_size) fixed_size_from_track();
    } else if (in_range(type, MPEG_2_Long_GOP_422P_ML_576i, MPEG_2_Long_GOP_MP_H14_1080p)) {
      parser(new MPEG2EssenceParser(), 50000000);
    } else if (in_range(type, AVC_Baseline, AVC_CAVLC_444_Intra)) {
      parser(new AVCEssenceParser(), 50000000);
    } else if (in_range(type, MJPEG_2_1, MJPEG_15_1_S)) {
      parser(new MJPEGEssenceParser(clip_track->IsSingleField()), 50000000);
    } else if (in_range(type, RDD36_422_Proxy, RDD36_4444_XQ)) {
      parser(new RDD36EssenceParser(), 100000000);
    } else if (in_range(type, JPEG2000_CDCI, JPEG2000_RGBA)) {
      parser(new J2CEssenceParser(), 100000000);
    } else if (in_range(type, JPEGXS_CDCI, JPEGXS_RGBA)) {
      parser(new JXSEssenceParser(), 100000000);
      // Large first reads and blocks for large frames, but no limit on the bytes taken from the
      // whole input: a sequence beyond 30000000 bytes would otherwise end there unnoticed.
      reader->SetFrameStartSize(30000000);
      reader->SetReadBlockSize(30000000);
    } else if (type == VC2) {
      parser(new VC2EssenceParser(), 100000000);
    } else if (type == ANC_Data || type == VBI_Data) {
      uint32_t const_size = type == ANC_Data ? input->anc_const_size : input->vbi_const_size;
      if (reader && const_size != 0) reader->SetFixedSampleSize(const_size);
    } else if (type == WAVE_PCM) {
      ClipWriterType clip_type = settings.clip_type;
      if (!(all_pcm && (clip_type == AS02_CLIP_TYPE || clip_type == WAVE_CLIP_TYPE ||
                        (clip_type == OP1A_CLIP_TYPE && clip_wrap)))) {
        vector<uint32_t> shifted_sample_sequence = clip_track->GetShiftedSampleSequence();
        KIV_ASSERT(shifted_sample_sequence.size() < KIV_ARRAY_SIZE(input->sample_sequence));
        copy(shifted_sample_sequence.begin(), shifted_sample_sequence.end(), input->sample_sequence);
        input->sample_sequence_size = shifted_sample_sequence.size();
      }
      if (reader) reader->SetFixedSampleSize(((input->bits_per_sample + 7) / 8) * input->channel_count);
    } else {
      KIV_ASSERT(false);
    }
  }
}

// The samples of one input channel of the last read, for one output channel.
struct ChannelSamples {
  const uint8_t *data = nullptr;
  uint32_t size = 0;
  uint32_t num_samples = 0;
};

ChannelSamples channel_samples(RawInput *input, uint32_t input_channel_index, bool pcm_block_mode, uint32_t count,
                               ByteArray *deinterleave_buffer) {
  ChannelSamples samples;
  if (input->raw_reader) {
    RawEssenceReader *reader = input->raw_reader;
    samples.num_samples = reader->GetNumSamples();
    samples.data = reader->GetSampleData();
    samples.size = reader->GetSampleDataSize();
    if (pcm_block_mode && samples.num_samples > count) {
      // an input that read beyond the shortest one gives only as many samples as it
      samples.num_samples = count;
      samples.size = count * reader->GetFixedSampleSize();
    }
    if (input->essence_type == WAVE_PCM && input->channel_count >= 2) {
      uint32_t channel_size = samples.size / input->channel_count;
      deinterleave_buffer->Allocate(channel_size);
      deinterleave_audio(samples.data, samples.size, input->bits_per_sample, (uint16_t)input->channel_count,
                         (uint16_t)input_channel_index, deinterleave_buffer->GetBytes(), channel_size);
      deinterleave_buffer->SetSize(channel_size);
      samples.data = deinterleave_buffer->GetBytes();
      samples.size = channel_size;
    }
  } else if (input->klv_reader) {
    samples.size = input->klv_reader->GetValueSize();
    samples.data = input->klv_reader->GetValue();
    samples.num_samples = samples.size > 0 ? 1 : 0;
  } else {
    WaveTrackReader *track = input->wave_reader->GetTrack(input_channel_index);
    Frame *frame = track->GetFrameBuffer()->GetLastFrame(false);
    KIV_ASSERT(frame);
    samples.num_samples = frame->read_samples;
    samples.data = frame->GetBytes();
    samples.size = frame->GetSize();
    if (pcm_block_mode && samples.num_samples > count) {
      samples.num_samples = count;
      samples.size = count * track->GetBlockAlign();
    }
  }
  return samples;
}

// Reads the input's samples of the next edit unit (a KLV reader reads one value); a reader that
// fails on a frame ends the run with the input and the frame named.
uint32_t read_input_samples(size_t index, RawInput *input, int64_t frame, bool pcm_block_mode,
                            uint32_t num_frame_samples) {
  try {
    if (input->raw_reader) return input->raw_reader->ReadSamples(num_frame_samples);
    if (input->klv_reader) return input->klv_reader->ReadValue() != 0 ? 1 : 0;
    return input->wave_reader->Read(num_frame_samples);
  } catch (const KIVException &ex) {
    fail_run("Reading %s %lld of input %zu ('%s') failed: %s\n", pcm_block_mode ? "sample" : "frame", (long long)frame,
             index, input_name(*input), fault_text(ex.what()).c_str());
  }
}

// Writes one input's samples of an edit unit to an output track. An ANC or VBI element must have
// its structure before it is written, and a frame that a parser or writer refuses ends the run
// with the input and the frame named.
void write_input_samples(size_t index, const RawInput &input, int64_t frame, bool pcm_block_mode, OutputTrack *track,
                         uint32_t output_channel, const ChannelSamples &samples) {
  bool is_data = input.essence_type == ANC_Data || input.essence_type == VBI_Data;
  string fault;
  if (is_data && !ST436Element::Check(samples.data, samples.size, input.essence_type == VBI_Data, &fault))
    fail_data_element(index, input, frame, fault);
  try {
    track->WriteSamples(output_channel, samples.data, samples.size, samples.num_samples);
  } catch (const InsufficientBytes &) {
    fail_run("Input %zu ('%s') frame %lld is not valid %s: it ends early\n", index, input_name(input), (long long)frame,
             essence_type_to_string(input.essence_type));
  } catch (const InvalidData &) {
    fail_run("Input %zu ('%s') frame %lld is not valid %s\n", index, input_name(input), (long long)frame,
             essence_type_to_string(input.essence_type));
  } catch (const KIVException &ex) {
    // the PCM block mode counts samples, not edit units
    fail_run("Writing %s %lld of input %zu ('%s') failed: %s\n", pcm_block_mode ? "sample" : "frame", (long long)frame,
             index, input_name(input), fault_text(ex.what()).c_str());
  }
}

// True when the last read of the input stopped at a failure rather than at the end of its data.
bool have_read_error(const RawInput &input, int64_t wave_position_before, uint32_t wave_num_read) {
  if (input.raw_reader) return input.raw_reader->GetEssenceSource()->HaveError();
  if (input.klv_reader) return input.klv_source->HaveError();
  // a WAVE file holds fewer samples than its header promises
  const WaveReader *reader = input.wave_reader;
  int64_t available = min(reader->GetSampleCount(), reader->GetReadStartPosition() + reader->GetReadDuration());
  return wave_position_before + wave_num_read < available;
}

}  // namespace

// The run after the command line: set-up, frame loop and completion. Gives the exit code.
static int wrap(const char *cmd, const Settings &settings, vector<RawInput> &inputs, TrackMapper *track_mapper) {
  int result = 1;
  OutputFiles outputs;  // outlives the clip, whose files it removes after a failure
  try {
    LOG_LEVEL = settings.log_level;
    if (!check_log_file(settings, inputs)) throw LoggedFailure();
    if (settings.log_filename && !open_log_file(settings.log_filename)) throw LoggedFailure();
    connect_klvcore_logging();
    if (KIV_REGRESSION_TEST) {
      mxf_set_regtest_funcs();
      mxf_avid_set_regtest_funcs();
    } else {
      set_avid_umid_type(settings.umid_type);
    }
    if (settings.version_asked) log_info("%s\n", get_zur_version_info(ZUR_NAME).c_str());

    vector<EmbedXMLInfo> embed_xml = settings.embed_xml;
    if (settings.clip_type == OP1A_CLIP_TYPE || settings.clip_type == D10_CLIP_TYPE ||
        settings.clip_type == RDD9_CLIP_TYPE) {
      for (const EmbedXMLInfo &info : embed_xml) {
        if (!check_file_exists(info.filename)) fail_run("XML file '%s' does not exist\n", info.filename);
      }
    } else if (!embed_xml.empty()) {
      log_warn("Embedding XML is not supported for clip type %s\n",
               clip_type_to_string(settings.clip_type, settings.clip_sub_type).c_str());
      embed_xml.clear();
    }

    mxfRational frame_rate = settings.frame_rate;
    open_and_detect_inputs(settings, inputs, &frame_rate);
    if (settings.segmentation_filename &&
        !settings.as11_helper->ParseSegmentationFile(settings.segmentation_filename, frame_rate)) {
      fail_run("Failed to parse segmentation file '%s'\n", settings.segmentation_filename);
    }

    Timecode start_timecode;
    start_timecode.Init(frame_rate, false);
    if (settings.start_timecode_str && !parse_timecode(settings.start_timecode_str, frame_rate, &start_timecode)) {
      usage_ref(cmd);
      fail_run("Invalid value '%s' for Option '-y'\n", settings.start_timecode_str);
    }

    if (settings.aux_timecode_strs.size() > 5) fail_run("Avid only supports up to 5 auxilliary timecode tracks.\n");
    vector<Timecode> aux_timecodes;
    for (const string &text : settings.aux_timecode_strs) {
      Timecode aux_timecode;
      if (!parse_timecode(text.c_str(), frame_rate, &aux_timecode)) {
        usage_ref(cmd);
        fail_run("Invalid value '%s' for Option '--aux'\n", text.c_str());
      }
      aux_timecodes.push_back(aux_timecode);
    }

    // A negative interval would reach the writer's own check: refused here as a value.
    int64_t partition_interval = 0;
    if (settings.partition_interval_str) {
      long long interval;
      if (!parse_partition_interval(settings.partition_interval_str, frame_rate, &interval) || interval < 0) {
        usage_ref(cmd);
        fail_run("Invalid value '%s' for Option '--part'\n", settings.partition_interval_str);
      }
      partition_interval = interval;
    }

    vector<LocatorOption> locators = settings.locators;
    for (LocatorOption &locator : locators) {
      long long position;
      if (!parse_position(locator.position_text, start_timecode, frame_rate, &position)) {
        usage_ref(cmd);
        fail_run("Invalid value '%s' for Option '--locator'\n", locator.position_text);
      }
      locator.position = position;
    }

    for (RawInput &input : inputs) {
      if (input.disabled || !is_timed_text(input)) continue;
      TimedTextManifestParser *manifest = input.timed_text_manifest_parser;
      if (!manifest->Parse(input.filename, start_timecode, frame_rate))
        fail_run("Failed to parse timed text manifest\n");
      if (!manifest->CheckCanReadTTFile())
        fail_run("Timed text file '%s' referenced by manifest can't be opened for reading\n",
                 manifest->filename.c_str());
    }

    bool all_pcm = false;
    bool have_essence_input = false;
    bool have_other_input = false;
    for (const RawInput &input : inputs) {
      if (input.disabled || is_timed_text(input)) continue;
      have_essence_input = true;
      if (input.essence_type == WAVE_PCM)
        all_pcm = true;
      else
        have_other_input = true;
    }
    all_pcm = all_pcm && !have_other_input;
    bool clip_wrap = settings.clip_wrap;
    if (settings.clip_type == OP1A_CLIP_TYPE && settings.clip_sub_type == IMF_CLIP_SUB_TYPE && all_pcm)
      clip_wrap = true;
    if (clip_wrap && !settings.track_map_set) track_mapper->ParseMapDef("singlemca");

    string clip_type_str = clip_type_to_string(settings.clip_type, settings.clip_sub_type);
    for (const RawInput &input : inputs) {
      if (input.disabled) continue;
      if (input.essence_type == WAVE_PCM) {
        if (!ClipWriterTrack::IsSupported(settings.clip_type, WAVE_PCM, input.sampling_rate))
          fail_run("PCM sampling rate %d/%d not supported\n", input.sampling_rate.numerator,
                   input.sampling_rate.denominator);
      } else if (!ClipWriterTrack::IsSupported(settings.clip_type, input.essence_type, frame_rate)) {
        fail_run("Essence type '%s' @%d/%d Hz not supported for clip type '%s'\n",
                 essence_type_to_string(input.essence_type), frame_rate.numerator, frame_rate.denominator,
                 clip_type_str.c_str());
      }
    }
    if (!have_essence_input && settings.duration < 0)
      fail_run("--dur option is required if all tracks are timed text\n");

    vector<TrackMapper::OutputTrackMap> maps = map_tracks(settings, inputs, track_mapper);

    mxfUMID mp_uid = settings.mp_uid, fp_uid = settings.fp_uid;
    bool mp_uid_set = settings.mp_uid_set, fp_uid_set = settings.fp_uid_set;
    string output_name = output_name_of(settings, maps, &mp_uid, &mp_uid_set, &fp_uid, &fp_uid_set);
    check_d10_sample_sizes(settings, inputs);
    plan_output_files(settings, maps, output_name, &outputs);
    if (!outputs.CheckAgainstReadFiles(read_file_names(settings, inputs))) throw LoggedFailure();
    outputs.NoteExistingDirectories();

    OutputFileFactory file_factory(&outputs);  // outlives the clip
    RunObjects run;
    run.clip = open_clip(settings, output_name, frame_rate, &file_factory, &outputs);
    ClipWriter *clip = run.clip;
    clip->SetStartTimecode(start_timecode);
    if (!aux_timecodes.empty()) clip->SetAuxiliaryTimecodes(aux_timecodes);
    if (settings.clip_name)
      clip->SetClipName(settings.clip_name);
    else if (settings.clip_sub_type == AS11_CLIP_SUB_TYPE && settings.as11_helper->HaveProgrammeTitle())
      clip->SetClipName(settings.as11_helper->GetProgrammeTitle());
    else if (settings.clip_sub_type == AS10_CLIP_SUB_TYPE && settings.as10_helper->HaveMainTitle())
      clip->SetClipName(settings.as10_helper->GetMainTitle());
    clip->SetProductInfo(settings.company_name, settings.product_name, settings.product_version,
                         settings.version_string, settings.product_uid);
    if (settings.creation_date_set) clip->SetCreationDate(settings.creation_date);
    ClipSources sources;
    if (RDD9File *rdd9 = clip->GetRDD9Clip()) {
      if (settings.repeat_index) rdd9->SetRepeatIndexTable(true);
      if (settings.partition_interval_str) rdd9->SetPartitionInterval(partition_interval);
      rdd9->SetFixedPartitionInterval(settings.fixed_part);
      rdd9->SetOutputStartOffset(settings.output_start_offset);
      rdd9->SetOutputEndOffset(-settings.output_end_offset);
      if (mp_uid_set) rdd9->SetMaterialPackageUID(mp_uid);
      if (fp_uid_set) rdd9->SetFileSourcePackageUID(fp_uid);
      if (settings.head_fill_set) rdd9->ReserveHeaderMetadataSpace(settings.head_fill);
      if (settings.clip_sub_type == AS10_CLIP_SUB_TYPE)
        rdd9->SetValidator(new AS10RDD9Validator(settings.as10_shim, true));
    } else if (AvidClip *avid = clip->GetAvidClip()) {
      sources = set_avid_properties(settings, output_name, locators, inputs, avid);
    } else if (D10File *d10 = clip->GetD10Clip()) {
      if (mp_uid_set) d10->SetMaterialPackageUID(mp_uid);
      if (fp_uid_set) d10->SetFileSourcePackageUID(fp_uid);
      d10->SetMuteSoundFlags(settings.d10_mute_flags);
      d10->SetInvalidSoundFlags(settings.d10_invalid_flags);
      if (settings.head_fill_set) d10->ReserveHeaderMetadataSpace(settings.head_fill);
    } else if (OP1AFile *op1a = clip->GetOP1AClip()) {
      if (settings.head_fill_set) op1a->ReserveHeaderMetadataSpace(settings.head_fill);
      if (settings.repeat_index) op1a->SetRepeatIndexTable(true);
      if (settings.index_follows) op1a->SetIndexFollowsEssence(true);
      if (settings.st379_2) op1a->SetSignalST3792(true);
      if (mp_uid_set) op1a->SetMaterialPackageUID(mp_uid);
      if (fp_uid_set) op1a->SetFileSourcePackageUID(fp_uid);
      if (clip_wrap) op1a->SetClipWrapped(true);
      if (settings.partition_interval_str) op1a->SetPartitionInterval(partition_interval);
      op1a->SetOutputStartOffset(settings.output_start_offset);
      op1a->SetOutputEndOffset(-settings.output_end_offset);
      if (settings.no_tc_track) op1a->SetAddTimecodeTrack(false);
      if (settings.primary_package) op1a->SetPrimaryPackage(true);
      if (!have_essence_input) op1a->SetInputDuration(settings.duration);
    } else if (AS02Clip *as02 = clip->GetAS02Clip()) {
      if (settings.head_fill_set) as02->ReserveHeaderMetadataSpace(settings.head_fill);
      AS02Bundle *bundle = as02->GetBundle();
      bundle->GetManifest()->SetDefaultMICType(settings.mic_type);
      bundle->GetManifest()->SetDefaultMICScope(ENTIRE_FILE_MIC_SCOPE);
      AS02Shim *shim = bundle->GetShim();
      shim->SetName(settings.shim_name ? settings.shim_name : DEFAULT_SHIM_NAME);
      shim->SetId(settings.shim_id ? settings.shim_id : DEFAULT_SHIM_ID);
      if (settings.shim_annot)
        shim->AppendAnnotation(settings.shim_annot);
      else if (!settings.shim_id)
        shim->AppendAnnotation(DEFAULT_SHIM_ANNOTATION);
    } else if (WaveWriter *wave = clip->GetWaveClip()) {
      wave->GetBEXT()->SetOriginator(settings.originator);
    }

    create_tracks(maps, inputs, output_name, &run);
    apply_track_settings(settings, frame_rate, partition_interval, sources, &run);
    configure_readers(settings, all_pcm, clip_wrap, &run);
    for (const EmbedXMLInfo &info : embed_xml) {
      ClipWriterTrack *xml_track = clip->CreateXMLTrack();
      if (!mxf_equals_ul(&info.scheme_id, &g_Null_UL)) xml_track->SetXMLSchemeId(info.scheme_id);
      if (info.language) xml_track->SetXMLLanguageCode(info.language);
      xml_track->SetXMLSource(info.filename);
    }
    add_wave_chunks(settings, &run);
    clip->PrepareHeaderMetadata();
    if (settings.clip_sub_type == AS10_CLIP_SUB_TYPE)
      settings.as10_helper->AddMetadata(clip);
    else if (settings.clip_sub_type == AS11_CLIP_SUB_TYPE)
      settings.as11_helper->AddMetadata(clip);
    for (const auto &labels_file : settings.track_mca_labels) {
      // the scheme "as11" (exactly) indexes the AS-11 override rows as well
      ZurMCALabelHelper label_helper(labels_file.first == "as11");
      if (!label_helper.ParseTrackLabels(labels_file.second))
        fail_run("Failed to parse audio labels file '%s'\n", labels_file.second.c_str());
      label_helper.InsertTrackLabels(clip);
    }

    // The frame loop: an edit unit per iteration, or blocks of samples when every input is PCM
    // read one sample per edit unit.
    uint32_t max_samples_per_read = 1;
    bool pcm_block_mode = false;
    mxfRational pace_rate = frame_rate;
    if (all_pcm) {
      for (const RawInput &input : inputs) {
        if (!input.disabled && input.essence_type == WAVE_PCM && input.sample_sequence_size == 1 &&
            input.sample_sequence[0] == 1) {
          max_samples_per_read = 1920;
          pcm_block_mode = true;
          pace_rate = input.sampling_rate;  // the total then counts samples
          break;
        }
      }
    }
    uint64_t start_tick = settings.realtime ? get_tick_count() : 0;
    clip->PrepareWrite();

    ByteArray deinterleave_buffer;
    // the input whose read ended the loop, and whether it failed rather than ended
    const RawInput *ending_input = nullptr;
    size_t ending_input_index = 0;
    bool read_failed = false;
    bool stopped_for_regtest = false;
    int64_t total = 0;
    if (settings.duration != 0 && have_essence_input) {
      while (true) {
        if (settings.regtest_end >= 0 && total >= settings.regtest_end) {
          stopped_for_regtest = true;
          break;
        }

        uint32_t min_num_samples = pcm_block_mode ? max_samples_per_read : 1;
        bool complete = true;
        for (size_t i = 0; i < inputs.size() && complete; i++) {
          RawInput *input = &inputs[i];
          if (input->disabled || is_timed_text(*input)) continue;
          if (input->wave_reader) {
            for (uint32_t t = 0; t < input->wave_reader->GetNumTracks(); t++)
              delete input->wave_reader->GetTrack(t)->GetFrameBuffer()->GetLastFrame(true);
          }
          int64_t wave_position = input->wave_reader ? input->wave_reader->GetPosition() : 0;
          uint32_t num_frame_samples;
          if (pcm_block_mode) {
            KIV_ASSERT(input->sample_sequence_size == 1 && input->sample_sequence[0] == 1);
            num_frame_samples = max_samples_per_read;
          } else {
            num_frame_samples = input->sample_sequence[input->sample_sequence_offset];
            input->sample_sequence_offset = (input->sample_sequence_offset + 1) % input->sample_sequence_size;
          }
          if (!input->raw_reader && input->klv_reader) KIV_ASSERT(num_frame_samples == 1);
          uint32_t num_read = read_input_samples(i, input, total, pcm_block_mode, num_frame_samples);
          if (num_read < num_frame_samples && have_read_error(*input, wave_position, num_read)) {
            read_failed = true;
            complete = false;
          } else if (pcm_block_mode) {
            min_num_samples = min(min_num_samples, num_read);
            complete = num_read > 0;
          } else {
            complete = num_read == num_frame_samples;
          }
          if (!complete) {
            ending_input = input;
            ending_input_index = i;
          }
        }
        if (!complete) break;

        KIV_ASSERT(min_num_samples == max_samples_per_read || max_samples_per_read > 1);
        uint32_t count = min_num_samples;
        uint32_t silence_count = 0;
        for (RawInputTrack *input_track : run.input_tracks) {
          RawInput *input = input_track->GetRawInput();
          if (is_timed_text(*input)) continue;
          for (size_t k = 0; k < input_track->GetOutputTrackCount(); k++) {
            ChannelSamples samples = channel_samples(input, input_track->GetInputChannelIndex(k), pcm_block_mode, count,
                                                     &deinterleave_buffer);
            if (samples.num_samples == 0) continue;  // an empty KLV value
            write_input_samples(input - inputs.data(), *input, total, pcm_block_mode, input_track->GetOutputTrack(k),
                                input_track->GetOutputChannelIndex(k), samples);
            if (silence_count == 0 && input_track->GetDataDef() == MXF_SOUND_DDEF) silence_count = samples.num_samples;
          }
        }
        for (OutputTrack *output_track : run.output_tracks) {
          if (output_track->IsSilenceTrack() && silence_count > 0) output_track->WriteSilenceSamples(silence_count);
        }

        total += count;
        if (count < max_samples_per_read) break;
        if (settings.realtime) rt_sleep(settings.rt_factor, start_tick, pace_rate, total);
        if (settings.duration >= 0 && total >= settings.duration) break;
      }
    }

    if (!stopped_for_regtest) {
      if (settings.clip_sub_type == AS10_CLIP_SUB_TYPE)
        settings.as10_helper->Complete();
      else if (settings.clip_sub_type == AS11_CLIP_SUB_TYPE)
        settings.as11_helper->Complete();
      note_bundle_documents_written(clip, &outputs);
      clip->CompleteWrite();
      log_info("Duration: %lld (%s)\n", (long long)clip->GetDuration(),
               get_generic_duration_string_2(clip->GetDuration(), clip->GetFrameRate()).c_str());
      // only the kinds whose flavour the option turned to an MD5 layer have a digest
      if (settings.file_md5 && clip->GetClipProperties() && !clip->GetClipProperties()->GetMD5Digest().empty())
        log_info("File MD5: %s\n", clip->GetClipProperties()->GetMD5Digest().c_str());
    }
    // The clip is complete and valid either way, but a failed read or an input without a
    // single edit unit is not a successful wrap.
    const char *ending_name = nullptr;
    if (ending_input) ending_name = ending_input->filename ? ending_input->filename : ending_input->file_pattern;
    if (read_failed) {
      log_error("Reading input %zu ('%s') failed; the clip holds what was read before\n", ending_input_index,
                ending_name);
    } else if (ending_input && total == 0) {
      log_error("Input %zu ('%s') holds no essence that could be read\n", ending_input_index, ending_name);
    } else {
      result = 0;
    }
  } catch (const klvobj::MXFException &ex) {
    log_error("MXF exception caught: %s\n", ex.getMessage().c_str());
  } catch (const KIVException &ex) {
    log_error("KIV exception caught: %s\n", ex.what());
  } catch (const LoggedFailure &) {
  } catch (...) {
    log_error("Unknown exception caught\n");
  }
  if (result != 0) outputs.RemoveAfterFailure();
  if (settings.log_filename) close_log_file();
  return result;
}

int main(int argc, char *argv[]) {
  AS11Helper as11_helper;
  AS10Helper as10_helper;
  TrackMapper track_mapper;
  Settings settings;
  settings.as11_helper = &as11_helper;
  settings.as10_helper = &as10_helper;
  parse_essence_type_names("video,audio,data,mixed", &settings.essence_type_names);

  if (argc == 1) {
    usage(argv[0]);
    return 0;
  }

  int index = 1;
  vector<RawInput> inputs;
  int result = read_general_options(argc, argv, &index, &settings, &track_mapper);
  if (result < 0) result = read_inputs(argc, argv, &index, &inputs);
  if (result < 0) result = check_settings(argc, argv, index, inputs, &settings);
  if (result < 0) result = wrap(argv[0], settings, inputs, &track_mapper);

  for (RawInput &input : inputs) clear_input(&input);
  return result;
}
