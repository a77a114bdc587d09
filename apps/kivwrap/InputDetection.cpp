#include "apps/kivwrap/InputDetection.h"

#include <string>
#include <vector>

#include "apps/kivwrap/FirstFrameCheck.h"
#include "apps/kivwrap/InputKinds.h"
#include "apps/kivwrap/InputReaders.h"
#include "apps/kivwrap/ParsedEssenceTypes.h"
#include "apps/kivwrap/RunMessages.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/essence_parser/AVCEssenceParser.h"
#include "src/essence_parser/MPEG2EssenceParser.h"
#include "src/essence_parser/RDD36EssenceParser.h"
#include "src/essence_parser/VC2EssenceParser.h"
#include "src/essence_parser/VC3EssenceParser.h"

using namespace std;
using namespace kiv;

namespace {

// The first sample of the input through a new parser of the kind; the parser stays with the
// reader. Null when the input is empty.
template <class Parser>
Parser *read_first_sample(RawInput *input, Parser *parser) {
  input->raw_reader->SetEssenceParser(parser);
  if (input->raw_reader->ReadSamples(1) == 0) return nullptr;
  return parser;
}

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

// Rates are compared by value: "-f 50/2" is 25/1.
bool same_rate(mxfRational a, mxfRational b) {
  return (int64_t)a.numerator * b.denominator == (int64_t)b.numerator * a.denominator;
}

string rate_text(mxfRational rate) { return to_string(rate.numerator) + "/" + to_string(rate.denominator); }

// The "-f" rate must be one of the rates that the system the essence states can carry: a
// label the essence contradicts makes a file that plays at the wrong speed.
void check_given_rate(size_t index, const RawInput &input, mxfRational given, const vector<mxfRational> &allowed,
                      const char *stated) {
  string rates;
  for (mxfRational rate : allowed) {
    if (same_rate(rate, given)) return;
    rates += (rates.empty() ? "" : " or ") + rate_text(rate);
  }
  fail_run("Input %zu ('%s') %s %s; the frame rate %s of option '-f' contradicts it\n", index, input_name(input),
           stated, rates.c_str(), rate_text(given).c_str());
}

// A rate stated by a header, when it states one.
void check_given_rate(size_t index, const RawInput &input, mxfRational given, mxfRational parsed, const char *stated) {
  if (parsed.numerator >= 1 && parsed.denominator >= 1)
    check_given_rate(index, input, given, vector<mxfRational>{parsed}, stated);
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

// Timing information without its fixed-rate flag gives only a clock, of which the pictures may
// take every other tick or fewer: it states no rate.
void check_avc_rate(size_t index, const RawInput &input, mxfRational given, const AVCEssenceParser *avc) {
  if (avc->GetCodedPictureParser()->IsFixedFrameRate())
    check_given_rate(index, input, given, avc->GetFrameRate(),
                     "states in its AVC timing information the fixed frame rate");
}

// Avid's 10-bit uncompressed kinds have types of their own; RDD 36 and the deeper DNxHR kinds
// default to their component depth.
void settle_component_depths(const Settings &settings, vector<RawInput> &inputs) {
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
}

// The DV type of a group input, and the frame size, the rates of the system and the aspect ratio.
void detect_dv(size_t index, RawInput *input, bool rate_free, mxfRational *frame_rate) {
  uint32_t group = input->essence_type_group;
  RawEssenceReader *reader = input->raw_reader;
  DVEssenceParser *dv = read_first_sample(input, new DVEssenceParser());
  if (!dv) {
    if (group == DV_ESSENCE_GROUP) input->essence_type = IEC_DV_25;
    return;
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
  // a 720p system carries its frames at the field rate, or each twice at half of it
  bool is_720p = input->essence_type == DV_100_720p;
  vector<mxfRational> rates;
  if (dv->Is50Hz())
    rates = is_720p ? vector<mxfRational>{{50, 1}, {25, 1}} : vector<mxfRational>{{25, 1}};
  else
    rates = is_720p ? vector<mxfRational>{{60000, 1001}, {30000, 1001}} : vector<mxfRational>{{30000, 1001}};
  if (rate_free)
    *frame_rate = rates[0];
  else
    check_given_rate(
        index, *input, *frame_rate, rates,
        dv->Is50Hz() ? "holds DV frames of the 50 Hz system, at" : "holds DV frames of the 60 Hz system, at");
  take_parsed_aspect_ratio(dv->GetAspectRatio(), input);
}

// The rate of the frame header, when it states one.
void detect_rdd36(size_t index, RawInput *input, bool rate_free, mxfRational *frame_rate) {
  EssenceType type = input->essence_type;
  RawEssenceReader *reader = input->raw_reader;
  RDD36EssenceParser *rdd36 = read_first_sample(input, new RDD36EssenceParser());
  if (!rdd36) return;
  rdd36->ParseFrameInfo(reader->GetSampleData(), reader->GetSampleDataSize());
  if (rate_free)
    take_parsed_rate(rdd36->GetFrameRate(), type, frame_rate);
  else
    check_given_rate(index, *input, *frame_rate, rdd36->GetFrameRate(),
                     "states in its RDD 36 frame header the frame rate");
}

void detect_vc2(size_t, RawInput *input, bool rate_free, mxfRational *frame_rate) {
  RawEssenceReader *reader = input->raw_reader;
  VC2EssenceParser *vc2 = read_first_sample(input, new VC2EssenceParser());
  if (!vc2) return;
  vc2->ParseFrameInfo(reader->GetSampleData(), reader->GetSampleDataSize());
  if (rate_free) *frame_rate = vc2->GetFrameRate();
}

// The D-10 type of a group input by the bit rate, and the rate and aspect ratio of the sequence.
void detect_d10(size_t index, RawInput *input, bool rate_free, mxfRational *frame_rate) {
  uint32_t group = input->essence_type_group;
  RawEssenceReader *reader = input->raw_reader;
  MPEG2EssenceParser *mpeg2 = read_first_sample(input, new MPEG2EssenceParser());
  if (!mpeg2) {
    if (group == D10_ESSENCE_GROUP) input->essence_type = D10_50;
    return;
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
  // D-10 of 625 lines is at 25 Hz, of 525 lines at 30000/1001
  mxfRational rate = mpeg2->GetFrameRate();
  if (rate_free)
    *frame_rate = rate;
  else
    check_given_rate(index, *input, *frame_rate, rate,
                     same_rate(rate, {25, 1})         ? "holds D-10 of the 625-line system, at"
                     : same_rate(rate, {30000, 1001}) ? "holds D-10 of the 525-line system, at"
                                                      : "states in its MPEG-2 sequence header the frame rate");
  take_parsed_aspect_ratio(mpeg2->GetAspectRatio(), input);
}

// A resolution-independent type has no picture size of its own: the first frame gives it, and
// the type of a group input; the other exact types are not parsed.
void detect_vc3(size_t, RawInput *input, bool, mxfRational *) {
  EssenceType type = input->essence_type;
  uint32_t group = input->essence_type_group;
  RawEssenceReader *reader = input->raw_reader;
  if (group != VC3_ESSENCE_GROUP && !in_range(type, VC3_DNXHR_444, VC3_DNXHR_LB)) return;
  VC3EssenceParser *vc3 = read_first_sample(input, new VC3EssenceParser());
  if (!vc3) {
    if (group == VC3_ESSENCE_GROUP) input->essence_type = VC3_1080i_1242;
    return;
  }
  vc3->ParseFrameInfo(reader->GetSampleData(), reader->GetSampleDataSize());
  if (input->input_width == 0) input->input_width = vc3->GetFrameWidth();
  if (input->input_height == 0) input->input_height = vc3->GetFrameHeight();
  reader->SetFixedSampleSize(vc3->GetFrameSize());
  if (group != VC3_ESSENCE_GROUP) return;
  EssenceType vc3_type = Unknown;
  for (const VC3TypeRow &row : VC3_TYPES) {
    if (row.compression_id == vc3->GetCompressionId()) vc3_type = row.essence_type;
  }
  if (vc3_type == Unknown) fail_run("Unknown VC3 essence type\n");
  input->essence_type = vc3_type;
}

// The long GOP type of a group input, and the rate and aspect ratio of the sequence.
void detect_mpeg2lg(size_t index, RawInput *input, bool rate_free, mxfRational *frame_rate) {
  uint32_t group = input->essence_type_group;
  RawEssenceReader *reader = input->raw_reader;
  MPEG2EssenceParser *mpeg2 = read_first_sample(input, new MPEG2EssenceParser());
  if (!mpeg2) {
    if (group == MPEG2LG_ESSENCE_GROUP) input->essence_type = MPEG_2_Long_GOP_422P_HL_1080i;
    return;
  }
  mpeg2->ParseFrameInfo(reader->GetSampleData(), reader->GetSampleDataSize());
  if (group == MPEG2LG_ESSENCE_GROUP) input->essence_type = mpeg2lg_type(mpeg2);
  if (rate_free)
    *frame_rate = mpeg2->GetFrameRate();
  else
    check_given_rate(index, *input, *frame_rate, mpeg2->GetFrameRate(),
                     "states in its MPEG-2 sequence header the frame rate");
  take_parsed_aspect_ratio(mpeg2->GetAspectRatio(), input);
}

// The type is always the parsed one; the rate is the timing information's.
void detect_avc(size_t index, RawInput *input, bool rate_free, mxfRational *frame_rate) {
  EssenceType type = input->essence_type;
  uint32_t group = input->essence_type_group;
  RawEssenceReader *reader = input->raw_reader;
  AVCEssenceParser *avc = read_first_sample(input, new AVCEssenceParser());
  if (!avc) {
    if (group == AVC_ESSENCE_GROUP) input->essence_type = AVC_High_422;
    return;
  }
  avc->ParseFrameInfo2(reader->GetSampleData(), ParsedFrameSize(reader->GetSampleDataSize()));
  EssenceType parsed = avc->GetCodedPictureParser()->GetEssenceType();
  if (group != AVC_ESSENCE_GROUP && parsed != type) {
    log_warn("Using parsed AVC essence type '%s' which does not match commandline option essence type '%s'\n",
             essence_type_to_string(parsed), essence_type_to_string(type));
  }
  input->essence_type = parsed;
  if (rate_free)
    take_parsed_rate(avc->GetFrameRate(), input->essence_type, frame_rate);
  else
    check_avc_rate(index, *input, *frame_rate, avc);
}

// The exact type of a group input by the first frame's size, and its rate; an exact type is
// not parsed.
void detect_avci(size_t index, RawInput *input, bool rate_free, mxfRational *frame_rate) {
  RawEssenceReader *reader = input->raw_reader;
  if (input->essence_type_group != AVCI_ESSENCE_GROUP) return;
  AVCEssenceParser *avc = read_first_sample(input, new AVCEssenceParser());
  if (!avc) fail_run("Failed to read and parse first AVC-I frame to determine essence type\n");
  avc->ParseFrameInfo2(reader->GetSampleData(), ParsedFrameSize(reader->GetSampleDataSize()));
  input->essence_type = avc->GetCodedPictureParser()->GetAVCIEssenceType(
      reader->GetSampleDataSize(), input->avci_guess_interlaced, input->avci_guess_progressive);
  if (input->essence_type == Unknown) fail_run("AVC-I essence type not recognised\n");
  if (rate_free)
    take_parsed_rate(avc->GetFrameRate(), input->essence_type, frame_rate);
  else
    check_avc_rate(index, *input, *frame_rate, avc);
  // the reader of the specific type replaces the plain one
  delete input->raw_reader;
  input->raw_reader = nullptr;
  if (!open_raw_reader(input)) throw LoggedFailure();
}

void no_detection(size_t, RawInput *, bool, mxfRational *) {}

using Detection = void (*)(size_t index, RawInput *input, bool rate_free, mxfRational *frame_rate);
const Detection DETECTIONS[] = {
#define KIV_INPUT_KIND(group, first, last, reader, first_check, detect, samples, parser, limit, data_end_ends_frame, \
                       read_block, frame_start_check, picture, track)                                                \
  detect,
#include "apps/kivwrap/input_kinds.def"
};

// The essence type, and unless "-f" fixed it the frame rate, that the first frame of a parsed
// kind gives; a "-f" rate that the frame contradicts is refused.
void detect_from_first_frame(size_t index, RawInput *input, bool rate_free, mxfRational *frame_rate) {
  size_t kind = input_kind_of(*input);
  if (kind != NO_INPUT_KIND) DETECTIONS[kind](index, input, rate_free, frame_rate);
}

}  // namespace

void open_and_detect_inputs(const Settings &settings, vector<RawInput> &inputs, mxfRational *frame_rate) {
  settle_component_depths(settings, inputs);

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
    if (!input->raw_reader) continue;  // KLV-wrapped data: nothing to parse
    detect_from_first_frame(input - inputs.data(), input, rate_free, frame_rate);
  }
}

InputSummary summarize_inputs(const vector<RawInput> &inputs) {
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
  return {all_pcm, have_essence_input};
}
