#include "apps/kivwrap/FirstFrameCheck.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "apps/kivwrap/InputKinds.h"
#include "apps/kivwrap/InputReaders.h"
#include "apps/kivwrap/ParsedEssenceTypes.h"
#include "apps/kivwrap/RunMessages.h"
#include "src/common/KIVException.h"
#include "src/essence_parser/AVCIFrameSizes.h"
#include "src/essence_parser/JPEG2000EssenceParser.h"
#include "src/essence_parser/JPEGXSEssenceParser.h"
#include "src/essence_parser/MJPEGEssenceParser.h"
#include "src/essence_parser/MPEG2EssenceParser.h"
#include "src/essence_parser/RDD36EssenceParser.h"
#include "src/essence_parser/VC2EssenceParser.h"
#include "src/essence_parser/VC3EssenceParser.h"
#include "src/rdd9_mxf/RDD9MPEG2LGTrack.h"
#include "src/st436/ST436Element.h"

using namespace std;
using namespace kiv;

namespace {

[[noreturn]] void fail_first_frame(size_t index, const RawInput &input, const string &what) {
  fail_run("Input %zu ('%s') is not what '%s' names: %s\n", index, input_name(input), input.type_option, what.c_str());
}

string frame_is(EssenceType parsed) { return string("its first frame is ") + essence_type_to_string(parsed); }

// The picture sizes that a frame's header fixes: the first of each list is the one named, the
// others are its other forms (a coded size beside the displayed one).
struct HeaderSizes {
  vector<uint32_t> widths;
  vector<uint32_t> heights;
};

// "--width" and "--height" set a frame size only where frames have none of their own: where the
// header fixes it, another size would cut every frame or make the reader and the track disagree.
void check_size_options(size_t index, const RawInput &input, const HeaderSizes &sizes, const char *header) {
  const char *option = nullptr;
  uint32_t value = 0;
  if (input.input_width != 0 &&
      find(sizes.widths.begin(), sizes.widths.end(), input.input_width) == sizes.widths.end()) {
    option = "--width";
    value = input.input_width;
  } else if (input.input_height != 0 &&
             find(sizes.heights.begin(), sizes.heights.end(), input.input_height) == sizes.heights.end()) {
    option = "--height";
    value = input.input_height;
  }
  if (!option) return;
  fail_run("Input %zu ('%s') holds pictures of %ux%u, as its %s fixes them: '%s %u' gives another size\n", index,
           input_name(input), sizes.widths[0], sizes.heights[0], header, option, value);
}

bool have_size_options(const RawInput &input) { return input.input_width != 0 || input.input_height != 0; }

// The DV rasters by type and system: the displayed and the coded width, and the lines of the
// frame (two fields of the stored height where the fields are separate).
struct DVRasterRow {
  EssenceType essence_type;
  bool is_50hz;
  uint32_t width;
  uint32_t coded_width;
  uint32_t height;
};
#define KIV_DV_ESSENCE(type, rate_num, rate_den, frame_wrapped, pc13, pc14, pc15, ec14, ec15, resolution_id,    \
                       sample_size, h_sub, v_sub, stored_width, stored_height, avid_stored_width, line1, line2, \
                       color_siting, frame_layout, signal_standard, coding_eq)                                  \
  {type, (rate_den) == 1 && (rate_num) % 25 == 0, stored_width, avid_stored_width,                              \
   (frame_layout) == 1 ? 2 * (stored_height) : (stored_height)},
const DVRasterRow DV_RASTERS[] = {
#include "src/mxf_helper/dv_descriptor_rows.def"
};

void check_dv_size_options(size_t index, const RawInput &input, const DVEssenceParser &dv) {
  EssenceType type = Unknown;
  for (const DVTypeRow &row : DV_TYPES) {
    if (row.parsed == dv.GetEssenceType()) type = row.essence_type;
  }
  for (const DVRasterRow &row : DV_RASTERS) {
    if (row.essence_type == type && row.is_50hz == dv.Is50Hz()) {
      check_size_options(index, input, {{row.width, row.coded_width}, {row.height}}, "DV frame header");
      return;
    }
  }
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

void check_dv_frame(size_t index, const Settings &, const RawInput &input, RawEssenceReader *reader) {
  uint32_t size = read_head(reader, DV_DIF_SEQUENCE_SIZE);
  const uint8_t *data = reader->GetSampleData();
  DVEssenceParser dv;
  uint32_t frame_size = size < DV_DIF_SEQUENCE_SIZE ? 0 : dv.ParseFrameSize(data, size);
  if (frame_size == 0 || frame_size == ESSENCE_PARSER_NULL_OFFSET)
    fail_first_frame(index, input, "no DV DIF header at its start");
  if (input.essence_type_group != NO_ESSENCE_GROUP && !have_size_options(input)) return;
  dv.ParseFrameInfo(data, size);
  if (have_size_options(input)) check_dv_size_options(index, input, dv);
  if (input.essence_type_group != NO_ESSENCE_GROUP) return;
  for (const DVTypeRow &row : DV_TYPES) {
    if (row.parsed == dv.GetEssenceType() && row.essence_type != input.essence_type)
      fail_first_frame(index, input, frame_is(row.essence_type));
  }
}

void check_vc3_frame(size_t index, const Settings &, const RawInput &input, RawEssenceReader *reader) {
  uint32_t size = read_head(reader, VC3_MIN_HEADER_SIZE);
  const uint8_t *data = reader->GetSampleData();
  VC3EssenceParser vc3;
  // frames are cut at fixed sizes from the first byte, so the header must be there
  if (size < VC3_MIN_HEADER_SIZE || vc3.ParseFrameStart(data, size) != 0)
    fail_first_frame(index, input, "no VC-3 frame header at its start");
  if (vc3.ParseFrameSize(data, size) == 0)
    fail_first_frame(index, input, "its VC-3 frame header has a compression ID that is not supported");
  if (input.essence_type_group != NO_ESSENCE_GROUP && !have_size_options(input)) return;
  try {
    vc3.ParseFrameInfo(data, size);
  } catch (const KIVException &ex) {
    fail_first_frame(index, input, "its VC-3 frame header is not valid: " + fault_text(ex.what()));
  }
  check_size_options(index, input, {{vc3.GetFrameWidth()}, {vc3.GetFrameHeight()}}, "VC-3 frame header");
  if (input.essence_type_group != NO_ESSENCE_GROUP) return;
  for (const VC3TypeRow &row : VC3_TYPES) {
    if (row.compression_id == vc3.GetCompressionId() && row.essence_type != input.essence_type)
      fail_first_frame(index, input, frame_is(row.essence_type));
  }
}

// The long GOP types by what a sequence header and its extension fix: the descriptor helper's
// rows of each type (one per frame rate, with the field layout) and its sampled picture.
struct MPEG2LGRateRow {
  EssenceType essence_type;
  mxfRational rate;
  bool separate_fields;
};
#define KIV_MPEG2LG_ESSENCE(type, regver, pc13, pc14, rate_num, rate_den, stored_width, resolution_id, frame_layout) \
  {type, {rate_num, rate_den}, frame_layout == 1},
const MPEG2LGRateRow MPEG2LG_RATES[] = {
#include "src/mxf_helper/mpeg2lg_descriptor_rows.def"
};

struct MPEG2LGTypeRow {
  EssenceType essence_type;
  uint8_t profile_and_level;
  uint32_t width;
  uint32_t height;  // of a field where the type has separate fields
};
#define KIV_MPEG2LG_TYPE(type, sampling_422, sd, profile_and_level, display_width, display_height, stored_width, \
                         stored_height, line1, line2, signal_standard, rdd9_max_gop)                             \
  {type, profile_and_level, display_width, display_height},
const MPEG2LGTypeRow MPEG2LG_TYPES[] = {
#include "src/mxf_helper/mpeg2lg_descriptor_rows.def"
};

// The picture size, scan and profile and level of the sequence are those of the type.
bool is_mpeg2lg_sequence_of(const MPEG2LGTypeRow &type, const MPEG2EssenceParser &mpeg2) {
  bool separate_fields = false;
  for (const MPEG2LGRateRow &row : MPEG2LG_RATES) {
    if (row.essence_type == type.essence_type) separate_fields = row.separate_fields;
  }
  uint32_t frame_height = separate_fields ? 2 * type.height : type.height;
  return mpeg2.GetHorizontalSize() == type.width && mpeg2.GetVerticalSize() == frame_height &&
         mpeg2.GetProfileAndLevel() == type.profile_and_level && mpeg2.IsProgressive() != separate_fields;
}

void check_mpeg2lg_sequence(size_t index, const RawInput &input, const MPEG2EssenceParser &mpeg2) {
  const MPEG2LGTypeRow *named = nullptr;
  const MPEG2LGTypeRow *parsed = nullptr;
  for (const MPEG2LGTypeRow &row : MPEG2LG_TYPES) {
    if (row.essence_type == input.essence_type) named = &row;
    if (is_mpeg2lg_sequence_of(row, mpeg2)) parsed = &row;
  }
  if (parsed && parsed != named) fail_first_frame(index, input, frame_is(parsed->essence_type));
  if (!parsed) {
    char what[128];
    snprintf(what, sizeof(what), "its first frame is %ux%u %s with profile and level 0x%02x", mpeg2.GetHorizontalSize(),
             mpeg2.GetVerticalSize(), mpeg2.IsProgressive() ? "progressive" : "interlaced", mpeg2.GetProfileAndLevel());
    fail_first_frame(index, input, what);
  }
  mxfRational rate = mpeg2.GetFrameRate();
  for (const MPEG2LGRateRow &row : MPEG2LG_RATES) {
    if (row.essence_type == input.essence_type && row.rate.numerator == rate.numerator &&
        row.rate.denominator == rate.denominator)
      return;
  }
  fail_first_frame(index, input,
                   "its first frame has the frame rate " + to_string(rate.numerator) + "/" +
                       to_string(rate.denominator) + ", which the type does not have");
}

// The D-10 frame heights by rate: two fields of the stored height of the descriptor's rows.
struct D10RasterRow {
  mxfRational rate;
  uint32_t frame_height;
};
#define KIV_D10_ESSENCE(type, label_byte, regver, template_byte, rate_num, rate_den, frame_wrapped, resolution_id, \
                        sample_size, stored_height, display_y_offset, line1, line2)                                \
  {{rate_num, rate_den}, 2 * stored_height},
const D10RasterRow D10_RASTERS[] = {
#include "src/mxf_helper/d10_descriptor_rows.def"
};
const uint8_t PROFILE_422_MAIN_LEVEL = 0x85;
const uint32_t D10_WIDTH = 720;

// A D-10 frame is an intra picture of the 4:2:2 profile at main level, 720 samples wide, with
// the lines of a D-10 frame at its rate; a rate that D-10 does not have is refused by the rate
// checks, so then either height passes here.
bool is_d10_picture(const MPEG2EssenceParser &mpeg2) {
  if (mpeg2.GetProfileAndLevel() != PROFILE_422_MAIN_LEVEL || mpeg2.GetChromaFormat() != 422 ||
      mpeg2.GetHorizontalSize() != D10_WIDTH || mpeg2.GetFrameType() != I_FRAME)
    return false;
  mxfRational rate = mpeg2.GetFrameRate();
  bool have_rate = false;
  bool have_height = false;
  for (const D10RasterRow &row : D10_RASTERS) {
    bool rate_row = row.rate.numerator == rate.numerator && row.rate.denominator == rate.denominator;
    have_rate = have_rate || rate_row;
    if (row.frame_height == mpeg2.GetVerticalSize() && rate_row) return true;
    have_height = have_height || row.frame_height == mpeg2.GetVerticalSize();
  }
  return !have_rate && have_height;
}

// What the first frame is, where D-10 cannot carry it: the long GOP type that it has the form
// of, or its picture size, scan, rate, profile and level and picture type.
void check_d10_picture(size_t index, const RawInput &input, const MPEG2EssenceParser &mpeg2) {
  if (is_d10_picture(mpeg2)) return;
  // only a sequence extension gives a chroma format
  if (mpeg2.GetChromaFormat() == 0)
    fail_first_frame(index, input, "its first frame has no MPEG-2 sequence extension, which a D-10 frame has");
  for (const MPEG2LGTypeRow &row : MPEG2LG_TYPES) {
    if (is_mpeg2lg_sequence_of(row, mpeg2)) fail_first_frame(index, input, frame_is(row.essence_type));
  }
  static const char *const PICTURE_TYPES[] = {"an unknown", "an I", "a P", "a B"};
  MPEGFrameType type = mpeg2.GetFrameType();
  mxfRational rate = mpeg2.GetFrameRate();
  uint32_t chroma = mpeg2.GetChromaFormat();
  char what[192];
  snprintf(what, sizeof(what),
           "its first frame is %s picture of %ux%u %s 4:%u:%u at %d/%d with profile and level 0x%02x, not a D-10 "
           "frame",
           PICTURE_TYPES[type <= B_FRAME ? type : 0], mpeg2.GetHorizontalSize(), mpeg2.GetVerticalSize(),
           mpeg2.IsProgressive() ? "progressive" : "interlaced", chroma / 10 % 10, chroma % 10, rate.numerator,
           rate.denominator, mpeg2.GetProfileAndLevel());
  fail_first_frame(index, input, what);
}

void check_mpeg2_frame(size_t index, const Settings &, const RawInput &input, RawEssenceReader *reader) {
  MPEG2EssenceParser *mpeg2 = new MPEG2EssenceParser();
  uint32_t size = read_parsed_frame(reader, mpeg2, 50000000);
  if (size == 0) fail_first_frame(index, input, "no MPEG-2 video frame found");
  mpeg2->ParseFrameInfo(reader->GetSampleData(), size);
  if (!mpeg2->HaveSequenceHeader()) fail_first_frame(index, input, "its first frame has no MPEG-2 sequence header");
  if (mpeg2->GetFrameType() == UNKNOWN_FRAME_TYPE)
    fail_first_frame(index, input, "its first frame has no MPEG-2 picture");
  if (in_range(input.essence_type, MPEG_2_Long_GOP_422P_ML_576i, MPEG_2_Long_GOP_MP_H14_1080p))
    check_mpeg2lg_sequence(index, input, *mpeg2);
  if (input.essence_type_group == D10_ESSENCE_GROUP) check_d10_picture(index, input, *mpeg2);
  if (!in_range(input.essence_type, D10_30, D10_50)) return;
  check_d10_picture(index, input, *mpeg2);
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
  if (avci && have_parameter_sets) {
    check_size_options(index, input,
                       {{picture->GetDisplayWidth(), picture->GetStoredWidth()},
                        {picture->GetDisplayHeight(), picture->GetStoredHeight()}},
                       "AVC sequence parameter set");
  }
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

void check_j2c_frame(size_t index, const Settings &, const RawInput &input, RawEssenceReader *reader) {
  check_codestream(index, input, reader, new J2CEssenceParser(), "JPEG 2000");
}

void check_jxs_frame(size_t index, const Settings &, const RawInput &input, RawEssenceReader *reader) {
  check_codestream(index, input, reader, new JXSEssenceParser(), "JPEG XS");
}

void check_vc2_frame(size_t index, const Settings &, const RawInput &input, RawEssenceReader *reader) {
  check_parsed_frame(index, input, reader, new VC2EssenceParser(), "VC-2 parse info");
}

void check_rdd36_frame(size_t index, const Settings &, const RawInput &input, RawEssenceReader *reader) {
  RDD36EssenceParser *rdd36 = new RDD36EssenceParser();
  check_parsed_frame(index, input, reader, rdd36, "RDD 36 frame header");
  // the 4:2:2 and the 4:4:4:4 types are told apart by the chroma format of the frame header
  bool is_444 = rdd36->GetChromaFormat() == 3;
  if (is_444 != in_range(input.essence_type, RDD36_4444, RDD36_4444_XQ))
    fail_first_frame(index, input, is_444 ? "its first frame is 4:4:4 RDD 36" : "its first frame is 4:2:2 RDD 36");
}

void check_mjpeg_frame(size_t index, const Settings &, const RawInput &input, RawEssenceReader *reader) {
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
void check_data_element(size_t index, const Settings &, const RawInput &input) {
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

// Uncompressed pictures have no header to test.
void no_frame_header(size_t, const Settings &, const RawInput &, RawEssenceReader *) {}

// Sound and timed text have no frame to test.
void no_first_frame_check(size_t, const Settings &, const RawInput &) {}

// A picture kind's test of the first frame, over the reader of the input or, for the AVC-Intra
// reader of the exact types, which cuts fixed-size frames only, over a plain reader of its own;
// the reader is left at the start, as open_raw_reader made it.
template <void (*CHECK)(size_t, const Settings &, const RawInput &, RawEssenceReader *)>
void check_picture_frame(size_t index, const Settings &settings, const RawInput &input) {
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
      CHECK(index, settings, input, reader);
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

using FirstFrameCheck = void (*)(size_t, const Settings &, const RawInput &);

// A check of a picture kind's frame runs over a reader; the others read the input as they need.
template <auto CHECK>
constexpr FirstFrameCheck first_frame_check() {
  if constexpr (is_invocable_v<decltype(CHECK), size_t, const Settings &, const RawInput &>)
    return CHECK;
  else
    return check_picture_frame<CHECK>;
}

const FirstFrameCheck FIRST_FRAME_CHECKS[] = {
#define KIV_INPUT_KIND(group, first, last, reader, first_check, detect, samples, parser, limit, data_end_ends_frame, \
                       read_block, frame_start_check, picture, track)                                                \
  first_frame_check<first_check>(),
#include "apps/kivwrap/input_kinds.def"
};

}  // namespace

void check_first_frame(size_t index, const Settings &settings, const RawInput &input) {
  size_t kind = input_kind_of(input);
  if (kind != NO_INPUT_KIND) FIRST_FRAME_CHECKS[kind](index, settings, input);
}
