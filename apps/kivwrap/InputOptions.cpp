/*
 * Reads the input part of the command line: options that describe an input, followed by the input
 * type option that names it. read_inputs offers an argument first to the table whose handlers fill
 * a pending RawInput, then to the table whose handlers run add_input, which appends that record to
 * the caller's list and starts a fresh one. So an option acts on the next input only and must come
 * before it. Options left with no input after them are discarded and handed back as text. The same
 * two tables supply the usage text.
 */
#include "apps/kivwrap/InputOptions.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "apps/kivwrap/WrapErrors.h"
#include "apps/kivwrap/WrapOptions.h"
#include "src/apps/OptionParsers.h"
#include "src/apps/OptionTable.h"

using namespace std;
using namespace kiv;

namespace {

using Call = const OptionCall &;

// A sound level in dB, -128 to 127.
int read_level(const OptionCall &call, int8_t *value) {
  // The number stays in a full int until its range is known, because the cast to int8_t would fold
  // a larger one into range: 200 would be stored as -56. --audio-ref and --dial-norm share this
  // reader and return its result as their own.
  int number;
  // The tests run left to right, so number is compared only after parse_int has accepted the text.
  // A refused value leaves *value as it was; -128 and 127 themselves are accepted.
  if (!parse_int(call.value(), &number) || number < -128 || number > 127) return call.Invalid();
  *value = (int8_t)number;
  // OPTION_TAKEN is the result that read_inputs tests for before it goes on to the next argument.
  return OPTION_TAKEN;
}

// A picture property that takes an unsigned number into a field of its own.
template <uint32_t RawInput::*FIELD, bool RawInput::*IS_SET, bool ZERO_ALLOWED>
int unsigned_field(RawInput &input, const OptionCall &call) {
  // A table row makes its own instance by naming the fields as member pointers, so the field to
  // write is fixed at compile time and the handler needs no state. For example, --active-width
  // writes active_width and active_width_set, while --height writes input_height and has no flag.
  unsigned int number;
  // Both the text test and the parse must accept the value before number is looked at. Zero is
  // refused where ZERO_ALLOWED is false: '--height 0' is invalid, while '--black-level 0' is
  // stored and its flag set.
  if (!is_unsigned_text(call.value()) || !parse_int(call.value(), &number) || (number == 0 && !ZERO_ALLOWED))
    return call.Invalid();
  input.*FIELD = number;
  // The flag separates a given 0 from an option that was not given. Rows that pass nullptr have no
  // flag, and "if constexpr" drops the statement for them, since a null member pointer must not be
  // applied to an object.
  if constexpr (IS_SET != nullptr) input.*IS_SET = true;
  return OPTION_TAKEN;
}

// What phase 2 builds: the record of the input under construction and the input list.
struct InputGroups {
  // Filled by the handlers of INPUT_TABLE and copied into the list by add_input. It goes through
  // init_input before its first use and again after each copy, and what is left at the end goes to
  // clear_input.
  RawInput pending;
  // The caller's list, not owned here. It is null until read_inputs sets it, and add_input uses it
  // without a test, so it has to be set before INPUT_TYPE_TABLE reads its first argument.
  vector<RawInput> *inputs = nullptr;
  // This flag and the next one last for the whole run over the arguments rather than for one
  // group, so a second --anc or --vbi is refused however many other inputs lie between. One --anc
  // together with one --vbi is accepted.
  bool have_anc = false;
  bool have_vbi = false;
};

// Selects how add_input treats the argument of an input type option. A table row that names no
// form gets PLAIN_INPUT, where the argument is taken as a file name even if it holds a '%'.
enum InputForm {
  PLAIN_INPUT,
  PATTERN_INPUT,  // a '%' in the argument names a numbered file sequence
  // The argument is a plain file name here too. The one effect is that is_wave becomes true, which
  // tells --wave from --pcm, as both rows have the type WAVE_PCM.
  WAVE_INPUT,
};

// An input type option closes the group of input options before it: the pending record joins
// the input list and a new one starts.
template <EssenceTypeGroup GROUP, EssenceType TYPE, InputForm FORM = PLAIN_INPUT>
int add_input(InputGroups &groups, const OptionCall &call) {
  // A reference, so the writes below and the init_input at the end act on the pending record
  // itself. At this point it holds what the options since the previous input have set.
  RawInput &input = groups.pending;
  // TYPE is a template constant, so in the instances for other types this block is never entered.
  // Both refusals come before the name and type are stored and before the push, so a refused input
  // does not reach the list.
  if (TYPE == ANC_Data || TYPE == VBI_Data) {
    // One input of each kind, with a frame size or KLV wrapping to split it into frames.
    bool is_anc = TYPE == ANC_Data;
    // Points at the flag for this kind, so that the test on the next line and the assignment after
    // the checks use the same one. The flag is set only once the size check has passed.
    bool *seen = is_anc ? &groups.have_anc : &groups.have_vbi;
    // The second input of a kind is refused even when its own group is complete: '--anc-const 512
    // --anc a --anc-const 512 --anc b' fails at the second --anc.
    if (*seen) return CommandLine(call.cmd).Error("Multiple '%s' inputs are not permitted\n", call.option);
    // A nonzero constant size or --klv is enough. '--klv s --anc a' passes with a size of 0, while
    // '--anc-const 0 --anc a' does not. The option must stand in this input's own group, because
    // the record was reset after the previous input.
    if ((is_anc ? input.anc_const_size : input.vbi_const_size) == 0 && !input.parse_klv) {
      return CommandLine(call.cmd).Error(is_anc ? "Missing or zero '--anc-const' or '--klv' options for input '%s'\n"
                                                : "Missing or zero '--vbi-const' option for input '%s'\n",
                                         call.option);
    }
    *seen = true;
  }

  // strchr finds a '%' anywhere in the argument and does not look at what follows it. For
  // --j2c_cdci, 'f%06d.j2c' goes to file_pattern and 'f.j2c' to filename. Just one of the two is
  // set, and the other keeps what init_input gave it.
  if (FORM == PATTERN_INPUT && strchr(call.value(), '%'))
    input.file_pattern = call.value();
  else
    input.filename = call.value();
  // A row gives either a group with the type Unknown, or NO_ESSENCE_GROUP with an exact type. --dv
  // leaves the DV type open, for instance, while --dv50 states DV_50.
  input.essence_type_group = GROUP;
  input.essence_type = TYPE;
  input.is_wave = FORM == WAVE_INPUT;
  input.type_option = call.option;
  // push_back stores a copy, so the list keeps the inputs in command line order. What belongs to
  // this input has to be in the record by now, as later options reach only the next one.
  groups.inputs->push_back(input);  // the list entry takes over the owned objects
  // Has to follow the push: the owned objects now belong to the list entry, so the pending record
  // is started afresh, not released with clear_input. This is also what confines options to one
  // input: in '-a 4:3 --dv a --dv b' the ratio applies to a only.
  init_input(&input);
  return OPTION_TAKEN;
}

// The limit is a number taken from TrackMapper, so this usage line is built at run time, while the
// other usage texts are literals. The row that names this function stands between two text rows,
// and the sentence begun here ends in the row after it with "mapped so far", so those rows must
// stay together in this order.
string silence_channels_usage() {
  // The fixed text is under 100 characters and a 32-bit unsigned number adds at most 10, so the
  // line fits. snprintf is given the size and would cut a longer line short instead of writing
  // past the end.
  char text[128];
  snprintf(text, sizeof(text),
           "     's<count>' (at most %u), separated by ','; the group 'x' (or 'mx') takes the channels not\n",
           TrackMapper::MAX_SILENCE_CHANNELS);
  // The conversion to string copies the text before the local array goes away.
  return text;
}

// Phase 2: the input options, which set fields of the pending input record.
const Option<RawInput> INPUT_OPTIONS[] = {
    {nullptr, nullptr, 0, "Input Options (must precede the input to which it applies):\n", nullptr},
    {"-a", nullptr, 1, "  -a <n:d>                Override or set the image aspect ratio. Default is 16:9\n",
     [](RawInput &in, Call c) {
       // Both halves have to be above zero, which rules out a zero denominator: '16:9' is stored
       // as {16, 9} and '16:0' is refused.
       int num, den;
       if (!parse_int_pair(c.value(), ':', &num, &den) || num <= 0 || den <= 0) return c.Invalid();
       in.aspect_ratio = {num, den};
       // Lets a given ratio be told from the default even when the two are equal, as with '-a
       // 16:9'.
       in.aspect_ratio_set = true;
       return OPTION_TAKEN;
     }},
    {"--bsar", nullptr, 0, "  --bsar                  D-10 only: write the aspect ratio into the video bitstream\n",
     [](RawInput &in, Call) {
       // A bare switch: its row asks for 0 values, so the argument after it is read as an option
       // in its own right.
       in.set_bs_aspect_ratio = true;
       return OPTION_TAKEN;
     }},
    {"--afd", nullptr, 1, "  --afd <value>           Active Format Descriptor code (1 to 255)\n",
     [](RawInput &in, Call c) {
       // Read as an int first, so that 256 is seen and refused instead of wrapping to 0 in the
       // uint8_t field. The accepted values 1 to 255 fit the cast.
       int afd;
       if (!parse_int(c.value(), &afd) || afd <= 0 || afd >= 256) return c.Invalid();
       in.afd = (uint8_t)afd;
       in.afd_set = true;
       return OPTION_TAKEN;
     }},
    {"-c", nullptr, 1, "  -c <depth>              Component depth for uncompressed, DV100 and RDD 36 video: 8 or 10\n",
     [](RawInput &in, Call c) {
       // Only 8 and 10 pass, so the cast to uint32_t cannot meet a negative number. -q works in
       // the same way with 16 and 24.
       int depth;
       if (!parse_int(c.value(), &depth) || (depth != 8 && depth != 10)) return c.Invalid();
       in.component_depth = (uint32_t)depth;
       in.component_depth_set = true;
       return OPTION_TAKEN;
     }},
    {"--height", nullptr, 1,
     "  --height <value>        Input video height; uncompressed video default is the production aperture height\n",
     unsigned_field<&RawInput::input_height, nullptr, false>},
    {"--signal-std", nullptr, 1,
     "  --signal-std <value>    Signal standard: none, bt601, bt1358, st347, st274, st296, st349 or st428\n",
     [](RawInput &in, Call c) {
       // The parser's result is stored in the flag and given to Check in one expression. A name
       // the parser refuses therefore leaves the flag false, even if an earlier --signal-std for
       // the same input had set it. The other handlers that assign a flag inside Check follow the
       // same pattern, so a flag is true only when the last parse for it succeeded.
       return c.Check(in.signal_standard_set = parse_signal_standard(c.value(), &in.signal_standard));
     }},
    {"--frame-layout", nullptr, 1,
     "  --frame-layout <value>  Frame layout: fullframe, separatefield, singlefield, mixedfield or segmentedframe\n",
     [](RawInput &in, Call c) {
       return c.Check(in.frame_layout_set = parse_frame_layout(c.value(), &in.frame_layout));
     }},
    {"--field-dom", nullptr, 1, "  --field-dom <value>     Field dominance: 1 or 2\n",
     [](RawInput &in, Call c) {
       return c.Check(in.field_dominance_set = parse_field_dominance(c.value(), &in.field_dominance));
     }},
    {"--video-line-map", nullptr, 1,
     "  --video-line-map <value>\n"
     "                          Video line map: two line numbers separated by a ','\n",
     [](RawInput &in, Call c) {
       return c.Check(in.video_line_map_set = parse_video_line_map(c.value(), &in.video_line_map));
     }},
    {"--transfer-ch", nullptr, 1,
     "  --transfer-ch <value>   Transfer characteristic: a 'urn:smpte:ul:' label or bt470, bt709, st240, st274,\n"
     "                          bt1361, linear, dcdm, iec61966, bt2020, st2084 or hlg\n",
     [](RawInput &in, Call c) { return c.Check(in.transfer_ch_set = parse_transfer_ch(c.value(), &in.transfer_ch)); }},
    {"--coding-eq", nullptr, 1,
     "  --coding-eq <value>     Coding equations: a label or bt601, bt709, st240, ycgco, gbr or bt2020\n",
     [](RawInput &in, Call c) {
       return c.Check(in.coding_equations_set = parse_coding_equations(c.value(), &in.coding_equations));
     }},
    {"--color-prim", nullptr, 1,
     "  --color-prim <value>    Color primaries: a label or st170, bt470, bt709, bt2020, dcdm or p3\n",
     [](RawInput &in, Call c) {
       return c.Check(in.color_primaries_set = parse_color_primaries(c.value(), &in.color_primaries));
     }},
    {"--color-siting", nullptr, 1,
     "  --color-siting <value>  Color siting: cositing, horizmp, 3tap, quincunx, bt601, linealt, vertmp or unknown\n",
     [](RawInput &in, Call c) {
       return c.Check(in.color_siting_set = parse_color_siting(c.value(), &in.color_siting));
     }},
    {"--black-level", nullptr, 1, "  --black-level <value>   CDCI black reference level\n",
     unsigned_field<&RawInput::black_ref_level, &RawInput::black_ref_level_set, true>},
    {"--white-level", nullptr, 1, "  --white-level <value>   CDCI white reference level\n",
     unsigned_field<&RawInput::white_ref_level, &RawInput::white_ref_level_set, true>},
    {"--color-range", nullptr, 1, "  --color-range <value>   CDCI color range\n",
     unsigned_field<&RawInput::color_range, &RawInput::color_range_set, true>},
    {"--comp-max-ref", nullptr, 1, "  --comp-max-ref <value>  RGBA component maximum reference level\n",
     unsigned_field<&RawInput::component_max_ref, &RawInput::component_max_ref_set, true>},
    {"--comp-min-ref", nullptr, 1, "  --comp-min-ref <value>  RGBA component minimum reference level\n",
     unsigned_field<&RawInput::component_min_ref, &RawInput::component_min_ref_set, true>},
    {"--scan-dir", nullptr, 1, "  --scan-dir <value>      RGBA scanning direction\n",
     [](RawInput &in, Call c) {  // Stored as the low byte of the number, as given.
       // The conversion to uint8_t keeps the number modulo 256, so 260 is stored as 4. No range
       // test stands in the way, unlike in --afd.
       unsigned int direction;
       if (!is_unsigned_text(c.value()) || !parse_int(c.value(), &direction)) return c.Invalid();
       in.scanning_direction = (uint8_t)direction;
       in.scanning_direction_set = true;
       return OPTION_TAKEN;
     }},
    {"--display-primaries", nullptr, 1,
     "  --display-primaries <value>\n"
     "                          Mastering display primaries: six unsigned integers separated by ','\n",
     [](RawInput &in, Call c) {
       // One flag covers the whole group of numbers. The white point has an option and a flag of
       // its own, so either can be given without the other.
       return c.Check(in.mastering_display_primaries_set =
                          parse_three_color_primaries(c.value(), &in.mastering_display_primaries));
     }},
    {"--display-white-point", nullptr, 1,
     "  --display-white-point <value>\n"
     "                          Mastering display white point: two unsigned integers separated by ','\n",
     [](RawInput &in, Call c) {
       return c.Check(in.mastering_display_white_point_set =
                          parse_color_primary(c.value(), &in.mastering_display_white_point));
     }},
    {"--display-max-luma", nullptr, 1,
     "  --display-max-luma <value>\n"
     "                          Mastering display maximum luminance\n",
     unsigned_field<&RawInput::mastering_display_max_luminance, &RawInput::mastering_display_max_luminance_set, true>},
    {"--display-min-luma", nullptr, 1,
     "  --display-min-luma <value>\n"
     "                          Mastering display minimum luminance\n",
     unsigned_field<&RawInput::mastering_display_min_luminance, &RawInput::mastering_display_min_luminance_set, true>},
    {"--rdd36-opaque", nullptr, 0,
     "  --rdd36-opaque          Treat RDD 36 4444 video as opaque: the Alpha Sample Depth property is left out\n",
     [](RawInput &in, Call) {
       // The flag records that the switch was given, apart from the value it sets. The two
       // --center-cut switches do the same, and none of the three has a form that sets the value
       // to false.
       in.rdd36_opaque = true;
       in.rdd36_opaque_set = true;
       return OPTION_TAKEN;
     }},
    {"--active-width", nullptr, 1, "  --active-width <value>  Active area width\n",
     unsigned_field<&RawInput::active_width, &RawInput::active_width_set, true>},
    {"--active-height", nullptr, 1, "  --active-height <value> Active area height\n",
     unsigned_field<&RawInput::active_height, &RawInput::active_height_set, true>},
    {"--active-x-offset", nullptr, 1,
     "  --active-x-offset <value>\n"
     "                          Active area X offset\n",
     unsigned_field<&RawInput::active_x_offset, &RawInput::active_x_offset_set, true>},
    {"--active-y-offset", nullptr, 1,
     "  --active-y-offset <value>\n"
     "                          Active area Y offset\n",
     unsigned_field<&RawInput::active_y_offset, &RawInput::active_y_offset_set, true>},
    {"--display-f2-offset", nullptr, 1,
     "  --display-f2-offset <value>\n"
     "                          Default Display F2 Offset when the essence gives none\n",
     [](RawInput &in, Call c) {
       // The text need not be unsigned here, unlike for the active area offsets, so a negative
       // offset is kept as parse_int reads it.
       int offset;
       if (!parse_int(c.value(), &offset)) return c.Invalid();
       in.display_f2_offset = offset;
       in.display_f2_offset_set = true;
       return OPTION_TAKEN;
     }},
    {"--center-cut-4-3", nullptr, 0, "  --center-cut-4-3        Add the Alternative Center Cut 4:3 label\n",
     [](RawInput &in, Call) {
       in.center_cut_4_3 = true;
       in.center_cut_4_3_set = true;
       return OPTION_TAKEN;
     }},
    {"--center-cut-14-9", nullptr, 0, "  --center-cut-14-9       Add the Alternative Center Cut 14:9 label\n",
     [](RawInput &in, Call) {
       // Held apart from the 4:3 switch, so both can be set for one input.
       in.center_cut_14_9 = true;
       in.center_cut_14_9_set = true;
       return OPTION_TAKEN;
     }},
    {"-s", nullptr, 1, "  -s <bps>                Audio sampling rate numerator for raw pcm. Default 48000\n",
     [](RawInput &in, Call c) {
       // Read as unsigned and then limited to INT32_MAX, the largest number the int32_t cast below
       // can keep: 3000000000 fits an unsigned int but is refused. Zero is refused as well.
       unsigned int rate;
       if (!is_unsigned_text(c.value()) || !parse_int(c.value(), &rate) || rate == 0 || rate > INT32_MAX)
         return c.Invalid();
       // The rate is kept as a fraction over 1, so 44100 becomes {44100, 1}.
       in.sampling_rate = {(int32_t)rate, 1};
       return OPTION_TAKEN;
     }},
    {"-q", nullptr, 1,
     "  -q <bps>                Audio quantization bits per sample for raw pcm. Either 16 or 24. Default 16\n",
     [](RawInput &in, Call c) {
       int bits;
       if (!parse_int(c.value(), &bits) || (bits != 16 && bits != 24)) return c.Invalid();
       in.bits_per_sample = (uint32_t)bits;
       return OPTION_TAKEN;
     }},
    {"--audio-chan", nullptr, 1, "  --audio-chan <count>    Audio channel count for raw pcm. Default 1\n",
     [](RawInput &in, Call c) {
       // Two refusals with different messages: text that is not a number above zero gets the usual
       // Invalid, while a number that is too high gets a message that states the limit. 65535
       // passes and 65536 does not.
       unsigned int channels;
       if (!is_unsigned_text(c.value()) || !parse_int(c.value(), &channels) || channels == 0) return c.Invalid();
       // as many as a WAVE file's 16-bit count holds, the same interleaved samples
       if (channels > 65535) {
         // The result of Error is returned in place of OPTION_TAKEN, as add_input does for its own
         // refusals, and the count is not stored.
         return CommandLine(c.cmd).Error(
             "Invalid value '%s' for Option '%s': a sound input has at most 65535 channels, the most any clip type "
             "takes\n",
             c.value(), c.option);
       }
       in.channel_count = channels;
       return OPTION_TAKEN;
     }},
    {"--locked", nullptr, 1,
     "  --locked <bool>         Indicate that the number of audio samples is locked to the video. Either true or false\n",
     [](RawInput &in, Call c) { return c.Check(in.locked_set = parse_bool(c.value(), &in.locked)); }},
    {"--audio-ref", nullptr, 1,
     "  --audio-ref <level>     Audio reference level, number of dBm for 0VU (-128 to 127)\n",
     [](RawInput &in, Call c) {
       // Set before the value is checked. A bad value shows in the result of read_level, and
       // audio_ref_level then keeps its former content.
       in.audio_ref_level_set = true;
       return read_level(c, &in.audio_ref_level);
     }},
    {"--dial-norm", nullptr, 1,
     "  --dial-norm <value>     Gain to be applied to normalize perceived loudness of the clip (-128 to 127)\n",
     [](RawInput &in, Call c) {
       // Works as --audio-ref does, on a field and flag of its own. '--dial-norm 0' sets the flag,
       // so a given 0 differs from no option at all.
       in.dial_norm_set = true;
       return read_level(c, &in.dial_norm);
     }},
    {"--ref-image-edit-rate", nullptr, 1,
     "  --ref-image-edit-rate <rate>\n"
     "                          Reference Image Edit Rate of the sound descriptor\n",
     [](RawInput &in, Call c) {
       return c.Check(in.ref_image_edit_rate_set = parse_frame_rate(c.value(), &in.ref_image_edit_rate));
     }},
    {"--ref-audio-align-level", nullptr, 1,
     "  --ref-audio-align-level <value>\n"
     "                          Reference Audio Alignment Level of the sound descriptor\n",
     [](RawInput &in, Call c) {  // Stored as the low byte of the number, as given.
       // The cast goes through uint8_t to keep the low byte and then reads it as signed: -3
       // becomes 253 and then -3 again, 200 becomes -56 and 256 becomes 0. --audio-ref differs
       // here, as it refuses numbers outside -128 to 127.
       int number;
       if (!parse_int(c.value(), &number)) return c.Invalid();
       in.ref_audio_align_level = (int8_t)(uint8_t)number;
       in.ref_audio_align_level_set = true;
       return OPTION_TAKEN;
     }},
    {"--off", nullptr, 1, "  --off <bytes>           Skip <bytes> at the start of the next input file\n",
     [](RawInput &in, Call c) { return read_count(c, &in.file_start_offset); }},
    {"--maxlen", nullptr, 1,
     "  --maxlen <bytes>        Maximum number of essence data bytes to read from the next input file\n",
     [](RawInput &in, Call c) {
       // long long holds byte counts above 2147483647, which large essence files need. Zero and
       // negative counts are refused, so a limit set here is at least 1.
       long long bytes;
       if (!parse_int(c.value(), &bytes) || bytes <= 0) return c.Invalid();
       in.max_length = bytes;
       return OPTION_TAKEN;
     }},
    {"--fill-pattern-gaps", nullptr, 0,
     "  --fill-pattern-gaps     Fill gaps in a numbered file sequence by repeating the file before the gap\n",
     [](RawInput &in, Call) {
       // Only the wish is recorded. The input type option comes later, so this handler cannot know
       // whether a file pattern will follow.
       in.fill_pattern_gaps = true;
       return OPTION_TAKEN;
     }},
    {"--track-num", nullptr, 1,
     "  --track-num <num>       Set the output track number. Default is the last track number of the same kind plus 1\n",
     [](RawInput &in, Call c) {
       // 0 is accepted, and the flag marks it as given, so it can be told from the default
       // numbering.
       unsigned int number;
       if (!is_unsigned_text(c.value()) || !parse_int(c.value(), &number)) return c.Invalid();
       in.track_number = number;
       in.track_number_set = true;
       return OPTION_TAKEN;
     }},
    {"--avci-guess", nullptr, 1,
     "  --avci-guess <i/p>      Guess interlaced (i) or progressive (p) AVC-Intra for 1080p25/i50 and 1080p30/i60\n"
     "                          frame sizes instead of using the H.264 frame_mbs_only_flag\n",
     [](RawInput &in, Call c) {
       // The whole text is compared, so 'interlaced' is refused although it begins with 'i'. After
       // this test the first character alone decides.
       const char *value = c.value();
       if (strcmp(value, "i") != 0 && strcmp(value, "p") != 0) return c.Invalid();
       // Both members are written each time, so exactly one is true afterwards and the last
       // --avci-guess of a group wins: 'i' followed by 'p' leaves only the progressive guess set.
       in.avci_guess_interlaced = value[0] == 'i';
       in.avci_guess_progressive = value[0] == 'p';
       return OPTION_TAKEN;
     }},
    {"--fixed-size", nullptr, 0,
     "  --fixed-size            D-10 frames have a fixed size: only the first frame is parsed\n",
     [](RawInput &in, Call) {
       in.d10_fixed_frame_size = true;
       return OPTION_TAKEN;
     }},
    {"--vc2-mode", nullptr, 1,
     "  --vc2-mode <mode>       VC-2 wrapping mode: 0 passes the input through, 1 (the default) also removes\n"
     "                          auxiliary and padding data and completes the sequence in each frame\n",
     [](RawInput &in, Call c) { return c.Check(parse_vc2_mode(c.value(), &in.vc2_mode_flags)); }},
    {"--no-chna-chunk", nullptr, 0, "  --no-chna-chunk         Do not carry the input's 'chna' chunk across\n",
     [](RawInput &in, Call) {
       in.no_chna_chunk = true;
       return OPTION_TAKEN;
     }},
    {"--trk-out-start", nullptr, 1,
     "  --trk-out-start <offset>\n"
     "                          AS-02: the output start offset (precharge) of the track\n",
     [](RawInput &in, Call c) { return read_count(c, &in.output_start_offset); }},
    {"--trk-out-end", nullptr, 1, "  --trk-out-end <offset>  AS-02: the output end offset (rollout) of the track\n",
     [](RawInput &in, Call c) { return read_count(c, &in.output_end_offset); }},
    {"--anc-const", nullptr, 1, "  --anc-const <size>      Set the constant ANC data frame <size>\n",
     [](RawInput &in, Call c) {
       // Parsed straight into the record, with no test for zero here. That check waits for the
       // input type option in add_input, so --anc-const and --klv may come in either order within
       // a group.
       return c.Check(is_unsigned_text(c.value()) && parse_int(c.value(), &in.anc_const_size));
     }},
    {"--vbi-const", nullptr, 1, "  --vbi-const <size>      Set the constant VBI data frame <size>\n",
     [](RawInput &in, Call c) {
       // A field of its own: a size given with --anc-const does not satisfy the check for a --vbi
       // input.
       return c.Check(is_unsigned_text(c.value()) && parse_int(c.value(), &in.vbi_const_size));
     }},
    {"--klv", nullptr, 1,
     "  --klv <key>             Essence is wrapped in KLV. The <key> value is a 32 hex digit key, an\n"
     "                          8 hex digit track number (optionally prefixed by '0x') or 's', meaning\n"
     "                          the key is read from the file\n",
     [](RawInput &in, Call c) {
       // Stands for every form of the value, and lets add_input accept an ANC or VBI input that
       // has no constant size. The parser gets both the key and the track number to fill, since
       // the value may be either.
       in.parse_klv = true;
       return c.Check(parse_klv_opt(c.value(), &in.klv_key, &in.klv_track_num));
     }},
    // accepted, and left out of the usage text
    {"--width", nullptr, 1, nullptr, unsigned_field<&RawInput::input_width, nullptr, false>},
    {"--wave-chunks", nullptr, 1, nullptr,
     [](RawInput &in, Call c) {
       // This option and --adm-wave-chunk hand the same wave_chunk_refs to their parsers, so both
       // kinds of reference end up in one place for the input. Their errors go through the
       // "_after_usage" functions, here for a bad value and in the row's last column for a missing
       // one.
       if (!parse_wave_chunk_refs(c.value(), in.wave_chunk_refs)) return invalid_option_value_after_usage(c, c.value());
       return OPTION_TAKEN;
     },
     missing_option_value_after_usage},
    {"--adm-wave-chunk", nullptr, 1, nullptr,
     [](RawInput &in, Call c) {
       if (!parse_adm_wave_chunk_ref(c.value(), in.wave_chunk_refs))
         return invalid_option_value_after_usage(c, c.value());
       return OPTION_TAKEN;
     },
     missing_option_value_after_usage},
    {nullptr, nullptr, 0, "\n", nullptr},
};

// Phase 2: the input type options, each closing a group of input options, and the notes at the
// end of the usage text.
const Option<InputGroups> INPUT_TYPE_OPTIONS[] = {
    {nullptr, nullptr, 0, "Inputs:\n", nullptr},
    {"--dv", nullptr, 1, "  --dv <name>             Raw DV video input file (25, 50 or 100 Mbps)\n",
     add_input<DV_ESSENCE_GROUP, Unknown>, missing_input},
    {"--iecdv25", nullptr, 1, "  --iecdv25 <name>        Raw IEC DV 25 video input file\n",
     add_input<NO_ESSENCE_GROUP, IEC_DV_25>, missing_input},
    {"--dvbased25", nullptr, 1, "  --dvbased25 <name>      Raw DV-Based DV 25 video input file\n",
     add_input<NO_ESSENCE_GROUP, DV_Based_DV_25>, missing_input},
    {"--dv50", nullptr, 1, "  --dv50 <name>           Raw DV 50 video input file\n", add_input<NO_ESSENCE_GROUP, DV_50>,
     missing_input},
    {"--dv100_1080i", nullptr, 1, "  --dv100_1080i <name>    Raw DV 100 1080i video input file\n",
     add_input<NO_ESSENCE_GROUP, DV_100_1080i>, missing_input},
    {"--dv100_720p", nullptr, 1, "  --dv100_720p <name>     Raw DV 100 720p video input file\n",
     add_input<NO_ESSENCE_GROUP, DV_100_720p>, missing_input},
    {"--d10", nullptr, 1, "  --d10 <name>            Raw D10 video input file (30, 40 or 50 Mbps)\n",
     add_input<D10_ESSENCE_GROUP, Unknown>, missing_input},
    {"--d10_30", nullptr, 1, "  --d10_30 <name>         Raw D10 30Mbps video input file\n",
     add_input<NO_ESSENCE_GROUP, D10_30>, missing_input},
    {"--d10_40", nullptr, 1, "  --d10_40 <name>         Raw D10 40Mbps video input file\n",
     add_input<NO_ESSENCE_GROUP, D10_40>, missing_input},
    {"--d10_50", nullptr, 1, "  --d10_50 <name>         Raw D10 50Mbps video input file\n",
     add_input<NO_ESSENCE_GROUP, D10_50>, missing_input},
    {"--avci", nullptr, 1, "  --avci <name>           Raw AVC-Intra video input file (50, 100 or 200 Mbps)\n",
     add_input<AVCI_ESSENCE_GROUP, Unknown>, missing_input},
    {"--avci200_1080i", nullptr, 1, "  --avci200_1080i <name>  Raw AVC-Intra 200 1080i video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_200_1080i>, missing_input},
    {"--avci200_1080p", nullptr, 1, "  --avci200_1080p <name>  Raw AVC-Intra 200 1080p video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_200_1080p>, missing_input},
    {"--avci200_720p", nullptr, 1, "  --avci200_720p <name>   Raw AVC-Intra 200 720p video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_200_720p>, missing_input},
    {"--avci100_1080i", nullptr, 1, "  --avci100_1080i <name>  Raw AVC-Intra 100 1080i video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_100_1080i>, missing_input},
    {"--avci100_1080p", nullptr, 1, "  --avci100_1080p <name>  Raw AVC-Intra 100 1080p video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_100_1080p>, missing_input},
    {"--avci100_720p", nullptr, 1, "  --avci100_720p <name>   Raw AVC-Intra 100 720p video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_100_720p>, missing_input},
    {"--avci50_1080i", nullptr, 1, "  --avci50_1080i <name>   Raw AVC-Intra 50 1080i video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_50_1080i>, missing_input},
    {"--avci50_1080p", nullptr, 1, "  --avci50_1080p <name>   Raw AVC-Intra 50 1080p video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_50_1080p>, missing_input},
    {"--avci50_720p", nullptr, 1, "  --avci50_720p <name>    Raw AVC-Intra 50 720p video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_50_720p>, missing_input},
    {"--avc", nullptr, 1, "  --avc <name>            Raw AVC video input file\n", add_input<AVC_ESSENCE_GROUP, Unknown>,
     missing_input},
    {"--avc_baseline", nullptr, 1, "  --avc_baseline <name>   Raw AVC Baseline profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_Baseline>, missing_input},
    {"--avc_constr_baseline", nullptr, 1,
     "  --avc_constr_baseline <name> Raw AVC Constrained Baseline profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_Constrained_Baseline>, missing_input},
    {"--avc_main", nullptr, 1, "  --avc_main <name>       Raw AVC Main profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_Main>, missing_input},
    {"--avc_extended", nullptr, 1, "  --avc_extended <name>   Raw AVC Extended profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_Extended>, missing_input},
    {"--avc_high", nullptr, 1, "  --avc_high <name>       Raw AVC High profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High>, missing_input},
    {"--avc_high_10", nullptr, 1, "  --avc_high_10 <name>    Raw AVC High 10 profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High_10>, missing_input},
    {"--avc_high_422", nullptr, 1, "  --avc_high_422 <name>   Raw AVC High 422 profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High_422>, missing_input},
    {"--avc_high_444", nullptr, 1, "  --avc_high_444 <name>   Raw AVC High 444 profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High_444>, missing_input},
    {"--avc_high_10_intra", nullptr, 1, "  --avc_high_10_intra <name> Raw AVC High 10 Intra profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High_10_Intra>, missing_input},
    {"--avc_high_422_intra", nullptr, 1,
     "  --avc_high_422_intra <name> Raw AVC High 422 Intra profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High_422_Intra>, missing_input},
    {"--avc_high_444_intra", nullptr, 1,
     "  --avc_high_444_intra <name> Raw AVC High 444 Intra profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High_444_Intra>, missing_input},
    {"--avc_cavlc_444", nullptr, 1, "  --avc_cavlc_444 <name>  Raw AVC CAVLC 444 profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_CAVLC_444_Intra>, missing_input},
    {"--unc", nullptr, 1, "  --unc <name>            Raw uncompressed SD UYVY 422 video input file\n",
     add_input<NO_ESSENCE_GROUP, Unc_SD>, missing_input},
    {"--unc_1080i", nullptr, 1, "  --unc_1080i <name>      Raw uncompressed HD 1080i UYVY 422 video input file\n",
     add_input<NO_ESSENCE_GROUP, Unc_HD_1080i>, missing_input},
    {"--unc_1080p", nullptr, 1, "  --unc_1080p <name>      Raw uncompressed HD 1080p UYVY 422 video input file\n",
     add_input<NO_ESSENCE_GROUP, Unc_HD_1080p>, missing_input},
    {"--unc_720p", nullptr, 1, "  --unc_720p <name>       Raw uncompressed HD 720p UYVY 422 video input file\n",
     add_input<NO_ESSENCE_GROUP, Unc_HD_720p>, missing_input},
    {"--unc_3840", nullptr, 1, "  --unc_3840 <name>       Raw uncompressed UHD 3840x2160 UYVY 422 video input file\n",
     add_input<NO_ESSENCE_GROUP, Unc_UHD_3840>, missing_input},
    {"--avid_alpha", nullptr, 1, "  --avid_alpha <name>     Raw Avid alpha component SD video input file\n",
     add_input<NO_ESSENCE_GROUP, Avid_Unc_Alpha_SD>, missing_input},
    {"--avid_alpha_1080i", nullptr, 1,
     "  --avid_alpha_1080i <name> Raw Avid alpha component HD 1080i video input file\n",
     add_input<NO_ESSENCE_GROUP, Avid_Unc_Alpha_HD_1080i>, missing_input},
    {"--avid_alpha_1080p", nullptr, 1,
     "  --avid_alpha_1080p <name> Raw Avid alpha component HD 1080p video input file\n",
     add_input<NO_ESSENCE_GROUP, Avid_Unc_Alpha_HD_1080p>, missing_input},
    {"--avid_alpha_720p", nullptr, 1, "  --avid_alpha_720p <name> Raw Avid alpha component HD 720p video input file\n",
     add_input<NO_ESSENCE_GROUP, Avid_Unc_Alpha_HD_720p>, missing_input},
    {"--mpeg2lg", nullptr, 1, "  --mpeg2lg <name>        Raw MPEG-2 Long GOP video input file\n",
     add_input<MPEG2LG_ESSENCE_GROUP, Unknown>, missing_input},
    {"--mpeg2lg_422p_ml_576i", nullptr, 1,
     "  --mpeg2lg_422p_ml_576i <name>, --mpeg2lg_mp_ml_576i <name>, --mpeg2lg_422p_hl_1080i <name>,\n"
     "  --mpeg2lg_422p_hl_1080p <name>, --mpeg2lg_422p_hl_720p <name>, --mpeg2lg_mp_hl_1920_1080i <name>,\n"
     "  --mpeg2lg_mp_hl_1920_1080p <name>, --mpeg2lg_mp_hl_1440_1080i <name>,\n"
     "  --mpeg2lg_mp_hl_1440_1080p <name>, --mpeg2lg_mp_hl_720p <name>, --mpeg2lg_mp_h14_1080i <name>,\n"
     "  --mpeg2lg_mp_h14_1080p <name>\n"
     "                          Raw MPEG-2 Long GOP video input file of that profile, level and format\n",
     add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_422P_ML_576i>, missing_input},
    {"--mpeg2lg_mp_ml_576i", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_ML_576i>,
     missing_input},
    {"--mpeg2lg_422p_hl_1080i", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_422P_HL_1080i>,
     missing_input},
    {"--mpeg2lg_422p_hl_1080p", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_422P_HL_1080p>,
     missing_input},
    {"--mpeg2lg_422p_hl_720p", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_422P_HL_720p>,
     missing_input},
    {"--mpeg2lg_mp_hl_1920_1080i", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_HL_1920_1080i>,
     missing_input},
    {"--mpeg2lg_mp_hl_1920_1080p", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_HL_1920_1080p>,
     missing_input},
    {"--mpeg2lg_mp_hl_1440_1080i", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_HL_1440_1080i>,
     missing_input},
    {"--mpeg2lg_mp_hl_1440_1080p", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_HL_1440_1080p>,
     missing_input},
    {"--mpeg2lg_mp_hl_720p", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_HL_720p>,
     missing_input},
    {"--mpeg2lg_mp_h14_1080i", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_H14_1080i>,
     missing_input},
    {"--mpeg2lg_mp_h14_1080p", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_H14_1080p>,
     missing_input},
    {"--mjpeg21", nullptr, 1,
     "  --mjpeg21 <name>, --mjpeg31 <name>, --mjpeg101 <name>, --mjpeg201 <name>, --mjpeg41m <name>,\n"
     "  --mjpeg101m <name>, --mjpeg151s <name>\n"
     "                          Raw Avid MJPEG video input file of that resolution\n",
     add_input<NO_ESSENCE_GROUP, MJPEG_2_1>, missing_input},
    {"--mjpeg31", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MJPEG_3_1>, missing_input},
    {"--mjpeg101", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MJPEG_10_1>, missing_input},
    {"--mjpeg201", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MJPEG_20_1>, missing_input},
    {"--mjpeg41m", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MJPEG_4_1_M>, missing_input},
    {"--mjpeg101m", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MJPEG_10_1_M>, missing_input},
    {"--mjpeg151s", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MJPEG_15_1_S>, missing_input},
    {"--jxs_rgba", nullptr, 1, "  --jxs_rgba <name>       Raw JPEG XS RGBA video input file\n",
     add_input<NO_ESSENCE_GROUP, JPEGXS_RGBA, PATTERN_INPUT>, missing_input_after_usage},
    {"--jxs_cdci", nullptr, 1, "  --jxs_cdci <name>       Raw JPEG XS CDCI video input file\n",
     add_input<NO_ESSENCE_GROUP, JPEGXS_CDCI, PATTERN_INPUT>, missing_input_after_usage},
    {"--rdd36_422_proxy", nullptr, 1,
     "  --rdd36_422_proxy <name>, --rdd36_422_lt <name>, --rdd36_422 <name>, --rdd36_422_hq <name>,\n"
     "  --rdd36_4444 <name>, --rdd36_4444_xq <name>\n"
     "                          Raw RDD-36 video input file of that profile\n",
     add_input<NO_ESSENCE_GROUP, RDD36_422_Proxy>, missing_input},
    {"--rdd36_422_lt", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, RDD36_422_LT>, missing_input},
    {"--rdd36_422", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, RDD36_422>, missing_input},
    {"--rdd36_422_hq", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, RDD36_422_HQ>, missing_input},
    {"--rdd36_4444", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, RDD36_4444>, missing_input},
    // "--rdd36_4444_hq" is another name, kept so that command lines that use it still work; the
    // usage text leaves it out
    {"--rdd36_4444_xq", "--rdd36_4444_hq", 1, nullptr, add_input<NO_ESSENCE_GROUP, RDD36_4444_XQ>, missing_input},
    {"--j2c_cdci", nullptr, 1, "  --j2c_cdci <name>       Raw JPEG 2000 codestream CDCI video input file\n",
     add_input<NO_ESSENCE_GROUP, JPEG2000_CDCI, PATTERN_INPUT>, missing_input},
    {"--j2c_rgba", nullptr, 1, "  --j2c_rgba <name>       Raw JPEG 2000 codestream RGBA video input file\n",
     add_input<NO_ESSENCE_GROUP, JPEG2000_RGBA, PATTERN_INPUT>, missing_input},
    {"--vc2", nullptr, 1, "  --vc2 <name>            Raw VC2 video input file\n", add_input<NO_ESSENCE_GROUP, VC2>,
     missing_input},
    {"--vc3", nullptr, 1, "  --vc3 <name>            Raw VC3/DNxHD video input file\n",
     add_input<VC3_ESSENCE_GROUP, Unknown>, missing_input},
    {"--vc3_1080p_1235", nullptr, 1,
     "  --vc3_1080p_1235 <name>, --vc3_1080p_1237 <name>, --vc3_1080p_1238 <name>, --vc3_1080i_1241 <name>,\n"
     "  --vc3_1080i_1242 <name>, --vc3_1080i_1243 <name>, --vc3_1080i_1244 <name>, --vc3_720p_1250 <name>,\n"
     "  --vc3_720p_1251 <name>, --vc3_720p_1252 <name>, --vc3_1080p_1253 <name>, --vc3_720p_1258 <name>,\n"
     "  --vc3_1080p_1259 <name>, --vc3_1080i_1260 <name>, --vc3_dnxhr_444 <name>, --vc3_dnxhr_hqx <name>,\n"
     "  --vc3_dnxhr_hq <name>, --vc3_dnxhr_sq <name>, --vc3_dnxhr_lb <name>\n"
     "                          Raw VC3/DNxHD video input file of that compression id\n",
     add_input<NO_ESSENCE_GROUP, VC3_1080p_1235>, missing_input},
    {"--vc3_1080p_1237", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080p_1237>, missing_input},
    {"--vc3_1080p_1238", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080p_1238>, missing_input},
    {"--vc3_1080i_1241", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080i_1241>, missing_input},
    {"--vc3_1080i_1242", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080i_1242>, missing_input},
    {"--vc3_1080i_1243", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080i_1243>, missing_input},
    {"--vc3_1080i_1244", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080i_1244>, missing_input},
    {"--vc3_720p_1250", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_720p_1250>, missing_input},
    {"--vc3_720p_1251", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_720p_1251>, missing_input},
    {"--vc3_720p_1252", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_720p_1252>, missing_input},
    {"--vc3_1080p_1253", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080p_1253>, missing_input},
    {"--vc3_720p_1258", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_720p_1258>, missing_input},
    {"--vc3_1080p_1259", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080p_1259>, missing_input},
    {"--vc3_1080i_1260", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080i_1260>, missing_input},
    {"--vc3_dnxhr_444", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_DNXHR_444>, missing_input},
    {"--vc3_dnxhr_hqx", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_DNXHR_HQX>, missing_input},
    {"--vc3_dnxhr_hq", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_DNXHR_HQ>, missing_input},
    {"--vc3_dnxhr_sq", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_DNXHR_SQ>, missing_input},
    {"--vc3_dnxhr_lb", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_DNXHR_LB>, missing_input},
    {"--pcm", nullptr, 1, "  --pcm <name>            Raw PCM audio input file\n", add_input<NO_ESSENCE_GROUP, WAVE_PCM>,
     missing_input},
    {"--wave", nullptr, 1, "  --wave <name>           Wave PCM audio input file\n",
     add_input<NO_ESSENCE_GROUP, WAVE_PCM, WAVE_INPUT>, missing_input},
    {"--anc", nullptr, 1,
     "  --anc <name>            Raw ST 436 Ancillary data. Requires the --anc-const or --klv option\n",
     add_input<NO_ESSENCE_GROUP, ANC_Data>, missing_input},
    {"--vbi", nullptr, 1,
     "  --vbi <name>            Raw ST 436 Vertical Blanking Interval data. Requires the --vbi-const or\n"
     "                          --klv option\n",
     add_input<NO_ESSENCE_GROUP, VBI_Data>, missing_input},
    {"--tt", nullptr, 1, "  --tt <manifest>         Timed Text manifest file\n",
     add_input<NO_ESSENCE_GROUP, Timed_Text>, missing_input},
    {nullptr, nullptr, 0,
     "\n"
     "  The --j2c_* and --jxs_* inputs take a numbered file sequence where <name> holds one integer\n"
     "  conversion such as %d or %06d, one frame per file\n"
     "\n"
     "Notes:\n"
     " - <tstamp> is one of the following forms:\n"
     "     'now' for the current date and time\n"
     "     YYYY-MM-DDThh:mm:ss:qm where qm is in units of 1/250th second\n"
     " - <uuid> is 32 hexadecimal digits, optionally prefixed by 'urn:uuid:' and with '-' and '.' between\n"
     "   bytes\n"
     " - The filename pattern variables are {type}, {mp_uuid}, {mp_umid}, {fp_uuid} and {fp_umid}; a\n"
     "   variable written with an upper case first letter gives its value in upper case\n"
     " - The track map <expr> is 'mono', 'stereo', 'singlemca' or a definition:\n"
     "     groups separated by ';'. A group starting with 'm' maps each of its channels to a mono track,\n"
     "     any other group maps all its channels to one track. A group holds input channel numbers\n"
     "     (counted from 0 over all audio inputs), ranges '<first>-<last>' and silence channels\n",
     nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, silence_channels_usage},
    {nullptr, nullptr, 0,
     "     mapped so far\n"
     "   Examples:\n"
     "     '0,1;2,3' gives 2 stereo tracks, 'm0-3' gives 4 mono tracks,\n"
     "     '0-5;mx' gives a 6 channel track and a mono track for each remaining channel,\n"
     "     '0,s1' gives a stereo track whose second channel is silent\n",
     nullptr},
};

// A table is tied to the record type its handlers take. This one passes only the pending RawInput,
// so an input option cannot touch the list or the ANC and VBI flags.
const OptionTable<RawInput> INPUT_TABLE(INPUT_OPTIONS, WRAP_ERRORS);
// These handlers get the whole InputGroups, because closing a group needs the record, the list and
// the two flags together.
const OptionTable<InputGroups> INPUT_TYPE_TABLE(INPUT_TYPE_OPTIONS, WRAP_ERRORS);

}  // namespace

// Prints from the rows that also drive the parsing, so an option's text and its handler are
// changed in one place. Several rows have null text because the row before them describes the
// whole family, as the --mjpeg21 row does for the other MJPEG options; a new member of such a
// family has to be added to that text by hand.
void print_input_usage() {
  // The input options go first because the second table ends with the notes that close the usage
  // text. The last row of the first table holds just a line break, which parts the two.
  INPUT_TABLE.PrintUsage();
  INPUT_TYPE_TABLE.PrintUsage();
}

// Starts at *index and reads until the arguments run out or one is not accepted. The result is
// OPTION_TAKEN when the arguments ran out, -1 when neither table knew an argument, and otherwise
// the result of the Read that failed. *inputs is appended to and not cleared, so inputs completed
// before a failure stay in it and are not released here. *dropped_options is replaced, on failure
// too.
int read_inputs(int argc, char **argv, int *index, vector<RawInput> *inputs, vector<string> *dropped_options) {
  // Made afresh in each call, so the limit of one ANC and one VBI input counts within a single
  // call.
  InputGroups groups;
  // Must run before the first Read. A handler writes only the fields of its own option, and
  // add_input tests sizes and parse_klv and copies the whole record even when no option has set
  // them.
  init_input(&groups.pending);
  groups.inputs = inputs;
  // Covers a loop that never runs: with *index already at argc the call succeeds and adds no
  // input.
  int result = OPTION_TAKEN;
  // Kept in step with groups.pending: a text is added when an option goes into the record, and the
  // texts are cleared when the record joins the list. What is left at the end is what no input
  // received.
  vector<string> pending_options;  // as typed, since the last input type option
  // Read leaves *index on the last argument it used, and the loop step moves to the next one. A
  // break skips that step, so the index is not moved past the argument that ended the loop.
  for (; *index < argc; (*index)++) {
    // Read moves *index on to the option's value, so the place of the option itself is noted
    // first.
    int start = *index;
    result = INPUT_TABLE.Read(groups.pending, argc, argv, index);
    if (result == OPTION_TAKEN) {
      // Rebuilds the option with its values. With '-a' at 5 and '16:9' at 6, Read leaves *index at
      // 6 and the text becomes '-a 16:9'. For a switch such as --bsar the index stays at start and
      // the inner loop adds nothing.
      string option = argv[start];
      for (int i = start + 1; i <= *index; i++) option += string(" ") + argv[i];
      pending_options.push_back(option);
      // Needed because OPTION_TAKEN would otherwise fall through to the clear below and lose the
      // text just added.
      continue;
    }
    // The second table is asked only when the first did not know the argument. An input option
    // that failed, for instance on a bad value, keeps its own result and is not tried again as an
    // input type.
    if (result == OPTION_NOT_TAKEN) result = INPUT_TYPE_TABLE.Read(groups, argc, argv, index);
    // An unknown argument and a failed option both leave the loop here; the return statement tells
    // them apart.
    if (result != OPTION_TAKEN) break;
    // Reached only when an input type option was accepted, so the noted options now belong to an
    // input in the list.
    pending_options.clear();
  }
  // Runs on every way out of the loop, failures included. Inputs already in the list are not
  // affected, since add_input starts the pending record afresh after each push.
  clear_input(&groups.pending);  // input options after the last input are dropped
  *dropped_options = pending_options;
  // A -1 can also follow inputs that were read correctly: in '--dv a xyz' the list holds a, and
  // *index is left where the reading of 'xyz' ended.
  return result == OPTION_NOT_TAKEN ? -1 : result;
}
