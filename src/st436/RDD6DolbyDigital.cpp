/*
 * Turns the Dolby Digital payloads of RDD 6 data segments, ids 3 to 6, from bits into fields and
 * back, and writes the fields as XML. The FIELDS tables drive parsing, construction and
 * validation, and the XML item tables hold the elements' names, codings, getters, setters and
 * presence tests. A payload class sets or checks the segment id, then hands its table to a shared
 * helper, which on construction calls back into the segment to reset and complete it. Row order
 * fixes the bit positions, so UpdateStatic, which clears the time code without a table, depends on
 * it too.
 */
#include "src/st436/RDD6DolbyDigital.h"

#include "src/common/BitBuffer.h"
#include "src/common/KIVException.h"
#include "src/st436/RDD6DataSegment.h"
#include "src/st436/RDD6GetBitBuffer.h"
#include "src/st436/RDD6XMLEnums.h"
#include "src/st436/RDD6XMLValues.h"

using namespace kiv;

namespace {

// ac3_timecod1e, ac3_timecod1 (14 bits), ac3_timecod2e, ac3_timecod2 (14 bits)
const uint64_t TIMECODE_BIT_POS = 47;
// The sum 1 + 14 + 1 + 14. The start, 47, is the width of the rows ahead of the time code in
// RDD6DolbyDigitalComplete::FIELDS: 5 for the program, 5 for the rate bits and 37 for the shared
// rows. A change to any of those widths has to be carried over to these two constants.
const uint8_t TIMECODE_BITS = 30;

// All five bits set, which lies outside the coded rates 0 to 18. Zero could not serve as the mark,
// because it is inside that range.
const uint8_t DATARATE_NOT_GIVEN = 31;

// A flag written as a boolean whose values are 1 (false) and 2 (true); 0 and 3 leave it out.
bool is_flag_set(uint8_t value) { return value == 1 || value == 2; }

// Reads a whole payload by its field table. The size is compared with the sum of the field widths
// before the first read, so a short payload throws with the object's fields untouched. Bits after
// the last field are accepted and not read. The class_id is used only for the error text; callers
// check the segment's id themselves.
template <class T>
void parse_fixed_layout(T *object, const RDD6DataSegment *segment, uint8_t class_id,
                        const RDD6PayloadField<T> *fields) {
  // One span is enough, since the segment has already joined a payload that straddled two packets.
  RDD6GetBitBuffer buffer(segment->payload, segment->size, nullptr, 0);
  if (buffer.GetRemBitSize() < get_payload_fields_bit_size(fields))
    KIV_THROW("Insufficient payload data in RDD6 data segment with id %u", class_id);
  parse_payload_fields(&buffer, object, fields);
}

// Writes the fields into the segment's own buffer, between the two calls that reset it and that
// set payload, size and checksum from the result. The id has to be set by the caller, as neither
// of those calls touches it. The field values are not validated here, so a caller that needs their
// ranges checked calls Validate first.
template <class T>
void construct_fixed_layout(const T &object, RDD6DataSegment *segment, const RDD6PayloadField<T> *fields) {
  segment->PrepareConstruct8BitPayload();
  PutBitBuffer buffer(&segment->payload_buffer);
  construct_payload_fields(&buffer, object, fields);
  segment->CompleteConstruct8BitPayload();
}

}  // namespace

// Rows 3 to 16 of both complete layouts.
#define KIV_RDD6_DD_BSI_FIELDS(T)                                                                         \
  KIV_RDD6_RANGED_FIELD(T, ac3_bsmod, 3, 0, 7), KIV_RDD6_RANGED_FIELD(T, ac3_acmod, 3, 1, 7),             \
      KIV_RDD6_RANGED_FIELD(T, ac3_cmixlev, 2, 0, 3), KIV_RDD6_RANGED_FIELD(T, ac3_surmixlev, 2, 0, 3),   \
      KIV_RDD6_RANGED_FIELD(T, ac3_dsurmod, 2, 0, 3), KIV_RDD6_RANGED_FIELD(T, ac3_lfeon, 1, 0, 1),       \
      KIV_RDD6_RANGED_FIELD(T, ac3_dialnorm, 5, 0, 31), KIV_RDD6_RANGED_FIELD(T, ac3_langcode, 1, 0, 1),  \
      KIV_RDD6_RANGED_FIELD(T, ac3_langcod, 8, 0, 127), KIV_RDD6_RANGED_FIELD(T, ac3_audprodie, 1, 0, 1), \
      KIV_RDD6_RANGED_FIELD(T, ac3_mixlevel, 5, 0, 31), KIV_RDD6_RANGED_FIELD(T, ac3_roomtyp, 2, 0, 3),   \
      KIV_RDD6_RANGED_FIELD(T, ac3_copyrightb, 1, 0, 1), KIV_RDD6_RANGED_FIELD(T, ac3_origbs, 1, 0, 1)
// The filters, compression and dynamic range that end both complete layouts.
#define KIV_RDD6_DD_FILTER_FIELDS(T)                                                                      \
  KIV_RDD6_RANGED_FIELD(T, ac3_hpfon, 1, 0, 1), KIV_RDD6_RANGED_FIELD(T, ac3_bwlpfon, 1, 0, 1),           \
      KIV_RDD6_RANGED_FIELD(T, ac3_lfelpfon, 1, 0, 1), KIV_RDD6_RANGED_FIELD(T, ac3_sur90on, 1, 0, 1),    \
      KIV_RDD6_RANGED_FIELD(T, ac3_suratton, 1, 0, 1), KIV_RDD6_RANGED_FIELD(T, ac3_rfpremphon, 1, 0, 1), \
      KIV_RDD6_ENABLE_FIELD(T, ac3_compre), KIV_RDD6_GAIN_OR_PROFILE_FIELD(T, ac3_compr1),                \
      KIV_RDD6_ENABLE_FIELD(T, ac3_dynrnge), KIV_RDD6_GAIN_OR_PROFILE_FIELD(T, ac3_dynrng1),              \
      KIV_RDD6_GAIN_OR_PROFILE_FIELD(T, ac3_dynrng2), KIV_RDD6_GAIN_OR_PROFILE_FIELD(T, ac3_dynrng3),     \
      KIV_RDD6_GAIN_OR_PROFILE_FIELD(T, ac3_dynrng4), KIV_RDD6_FIELD(T, final_flag, 1)
// The accepted rates are 0 to 18, and the extra value 31 is DATARATE_NOT_GIVEN, so an object that
// keeps its constructor's default has a value the row allows for.
#define KIV_RDD6_DATARATE_FIELD(T) KIV_RDD6_FIELD_ROW(T, ac3_datarate, 5, RDD6_FIELD_RANGE, 0, 18, 31, false)
// Used for the two bits that announce the extended BSI groups. The constructor sets both to 1 and
// UnparseXML checks them before it writes the group that follows each.
#define KIV_RDD6_MUST_BE_ONE_FIELD(T, field) KIV_RDD6_FIELD_ROW(T, field, 1, RDD6_FIELD_RANGE, 0, 1, -1, true)

// Bit layout for id 3. The two extended groups take 15 bits each, 1 + 2 + 3 + 3 + 3 + 3 and 1 + 2
// + 2 + 1 + 8 + 1, which together fill the same 30 bits as the time codes of the plain complete
// layout. The filter rows therefore start at bit 77 in both layouts. A row that is added, moved or
// resized shifts all the rows after it.
const RDD6PayloadField<RDD6DolbyDigitalCompleteExtBSI> RDD6DolbyDigitalCompleteExtBSI::FIELDS[] = {
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalCompleteExtBSI, program_id, 5, 0, 7),
    KIV_RDD6_DATARATE_FIELD(RDD6DolbyDigitalCompleteExtBSI),
    KIV_RDD6_DD_BSI_FIELDS(RDD6DolbyDigitalCompleteExtBSI),
    KIV_RDD6_MUST_BE_ONE_FIELD(RDD6DolbyDigitalCompleteExtBSI, ac3_xbsi1e),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalCompleteExtBSI, ac3_dmixmod, 2, 0, 3),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalCompleteExtBSI, ac3_ltrtcmixlev, 3, 0, 7),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalCompleteExtBSI, ac3_ltrtsurmixlev, 3, 0, 7),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalCompleteExtBSI, ac3_lorocmixlev, 3, 0, 7),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalCompleteExtBSI, ac3_lorosurmixlev, 3, 0, 7),
    KIV_RDD6_MUST_BE_ONE_FIELD(RDD6DolbyDigitalCompleteExtBSI, ac3_xbsi2e),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalCompleteExtBSI, ac3_dsurexmod, 2, 0, 3),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalCompleteExtBSI, ac3_dheadphonmod, 2, 0, 3),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalCompleteExtBSI, ac3_adconvtyp, 1, 0, 1),
    KIV_RDD6_FIELD(RDD6DolbyDigitalCompleteExtBSI, xbsi2_byte, 8),
    KIV_RDD6_FIELD(RDD6DolbyDigitalCompleteExtBSI, xbsi2_flag, 1),
    KIV_RDD6_DD_FILTER_FIELDS(RDD6DolbyDigitalCompleteExtBSI),
    KIV_RDD6_FIELD_END,
};

// Bit layout for id 5. The five bits that hold the data rate in the other layouts are kept here as
// rate_bits, with no range in their row, so that they survive parsing and constructing without
// being interpreted. The rows up to ac3_origbs add up to 47 bits, where the time code that
// UpdateStatic clears begins.
const RDD6PayloadField<RDD6DolbyDigitalComplete> RDD6DolbyDigitalComplete::FIELDS[] = {
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalComplete, program_id, 5, 0, 7),
    KIV_RDD6_FIELD(RDD6DolbyDigitalComplete, rate_bits, 5),
    KIV_RDD6_DD_BSI_FIELDS(RDD6DolbyDigitalComplete),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalComplete, ac3_timecod1e, 1, 0, 1),
    KIV_RDD6_FIELD(RDD6DolbyDigitalComplete, ac3_timecod1, 14),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalComplete, ac3_timecod2e, 1, 0, 1),
    KIV_RDD6_FIELD(RDD6DolbyDigitalComplete, ac3_timecod2, 14),
    KIV_RDD6_DD_FILTER_FIELDS(RDD6DolbyDigitalComplete),
    KIV_RDD6_FIELD_END,
};

// Bit layout shared by ids 4 and 6. It leaves out the mix levels, language, room and filter
// fields, so ac3_compre already follows at bit 22 (5 + 5 + 3 + 3 + 1 + 5). It uses the second
// compression word and dynamic range words 5 to 8, whereas the complete layouts use the first word
// and 1 to 4.
const RDD6PayloadField<RDD6DolbyDigitalEssentialBase> RDD6DolbyDigitalEssentialBase::FIELDS[] = {
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalEssentialBase, program_id, 5, 0, 7),
    KIV_RDD6_DATARATE_FIELD(RDD6DolbyDigitalEssentialBase),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalEssentialBase, ac3_bsmod, 3, 0, 7),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalEssentialBase, ac3_acmod, 3, 1, 7),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalEssentialBase, ac3_lfeon, 1, 0, 1),
    KIV_RDD6_RANGED_FIELD(RDD6DolbyDigitalEssentialBase, ac3_dialnorm, 5, 0, 31),
    KIV_RDD6_ENABLE_FIELD(RDD6DolbyDigitalEssentialBase, ac3_compre),
    KIV_RDD6_GAIN_OR_PROFILE_FIELD(RDD6DolbyDigitalEssentialBase, ac3_compr2),
    KIV_RDD6_ENABLE_FIELD(RDD6DolbyDigitalEssentialBase, ac3_dynrnge),
    KIV_RDD6_GAIN_OR_PROFILE_FIELD(RDD6DolbyDigitalEssentialBase, ac3_dynrng5),
    KIV_RDD6_GAIN_OR_PROFILE_FIELD(RDD6DolbyDigitalEssentialBase, ac3_dynrng6),
    KIV_RDD6_GAIN_OR_PROFILE_FIELD(RDD6DolbyDigitalEssentialBase, ac3_dynrng7),
    KIV_RDD6_GAIN_OR_PROFILE_FIELD(RDD6DolbyDigitalEssentialBase, ac3_dynrng8),
    KIV_RDD6_FIELD_END,
};

#undef KIV_RDD6_DD_BSI_FIELDS
#undef KIV_RDD6_DD_FILTER_FIELDS
#undef KIV_RDD6_DATARATE_FIELD
#undef KIV_RDD6_MUST_BE_ONE_FIELD

// Element rows. A flag element's setter also sets the presence flag that the element stands for.
#define KIV_RDD6_XML_ROW(T, name, coding, table, field, written) \
  { name, coding, table, nullptr, KIV_RDD6_XML_FIELD(T, field), written }
// The row with a null name closes an item table. The tables are passed on without a count, so each
// has to end with it, either directly or through the filter rows.
#define KIV_RDD6_XML_ITEMS_END \
  { nullptr, RDD6_XML_INT, nullptr, nullptr, nullptr, nullptr, nullptr }
// "true" for 2, "false" for 1; read back as the same values.
#define KIV_RDD6_XML_MODE_ROW(T, name, field, written)                                         \
  {                                                                                            \
    name, RDD6_XML_BOOL, nullptr, nullptr, [](const T &o) -> int64_t { return o.field == 2; }, \
        [](T *o, int64_t v) { o->field = v ? 2 : 1; }, written                                 \
  }
// The element is left out for 31, so a missing data_rate in the XML and the constructor's default
// mean the same thing.
#define KIV_RDD6_XML_DATARATE_ROW(T)                                           \
  KIV_RDD6_XML_ROW(T, "data_rate", RDD6_XML_ENUM, DATARATE_ENUM, ac3_datarate, \
                   [](const T &o) { return o.ac3_datarate != DATARATE_NOT_GIVEN; })
// The names for bs_mode depend on the channel mode: an ac3_acmod of 2 or more takes BSMOD_2_ENUM
// and 1 takes BSMOD_1_ENUM. So ac3_acmod must hold its value before bs_mode is converted, and the
// ac_mode row stands first.
#define KIV_RDD6_XML_AC_MODE_ROWS(T)                                                                      \
  KIV_RDD6_XML_ROW(T, "ac_mode", RDD6_XML_ENUM, ACMOD_ENUM, ac3_acmod, nullptr), {                        \
    "bs_mode", RDD6_XML_ENUM, nullptr,                                                                    \
        [](const T &o) -> const XMLEnumInfo * { return o.ac3_acmod >= 2 ? BSMOD_2_ENUM : BSMOD_1_ENUM; }, \
        KIV_RDD6_XML_FIELD(T, ac3_bsmod), nullptr                                                         \
  }
// The dialnorm element holds minus the field, with 0 shown as -31.
#define KIV_RDD6_XML_DIALNORM_ROW(T)                                                                \
  {                                                                                                 \
    "dialnorm", RDD6_XML_INT8, nullptr, nullptr,                                                    \
        [](const T &o) -> int64_t { return o.ac3_dialnorm == 0 ? -31 : -(int64_t)o.ac3_dialnorm; }, \
        [](T *o, int64_t v) { o->ac3_dialnorm = (uint8_t)(-v); }, nullptr                           \
  }
// The program rows of both complete layouts, before and after the data rate.
#define KIV_RDD6_XML_PROGRAM_ID_ROW(T) KIV_RDD6_XML_ROW(T, "program_id", RDD6_XML_UINT8, nullptr, program_id, nullptr)
// The elements lang_code and mix_level stand for a flag as well as a value: they are written only
// when the flag is set, and reading them sets it. The room_type row tests the same flag as
// mix_level but sets only ac3_roomtyp, so the flag comes from mix_level. A sur_encoded value of 0
// or 3 is left out, 1 gives false and 2 gives true. A stored dialnorm of 0 is written as -31,
// which reads back as 31.
#define KIV_RDD6_XML_BSI_ROWS(T)                                                                                   \
  KIV_RDD6_XML_AC_MODE_ROWS(T),                                                                                    \
      KIV_RDD6_XML_ROW(T, "center_mix_level", RDD6_XML_ENUM, CMIXLEVEL_ENUM, ac3_cmixlev, nullptr),                \
      KIV_RDD6_XML_ROW(T, "sur_mix_level", RDD6_XML_ENUM, SURMIXLEVEL_ENUM, ac3_surmixlev, nullptr),               \
      KIV_RDD6_XML_MODE_ROW(T, "sur_encoded", ac3_dsurmod, [](const T &o) { return is_flag_set(o.ac3_dsurmod); }), \
      KIV_RDD6_XML_ROW(T, "lfe_on", RDD6_XML_BOOL, nullptr, ac3_lfeon, nullptr), KIV_RDD6_XML_DIALNORM_ROW(T),     \
      {"lang_code",                                                                                                \
       RDD6_XML_HEX_UINT8,                                                                                         \
       nullptr,                                                                                                    \
       nullptr,                                                                                                    \
       [](const T &o) -> int64_t { return o.ac3_langcod; },                                                        \
       [](T *o, int64_t v) {                                                                                       \
         o->ac3_langcode = 1;                                                                                      \
         o->ac3_langcod = (uint8_t)v;                                                                              \
       },                                                                                                          \
       [](const T &o) { return o.ac3_langcode != 0; }},                                                            \
      {"mix_level",                                                                                                \
       RDD6_XML_UINT8,                                                                                             \
       nullptr,                                                                                                    \
       nullptr,                                                                                                    \
       [](const T &o) -> int64_t { return o.ac3_mixlevel; },                                                       \
       [](T *o, int64_t v) {                                                                                       \
         o->ac3_audprodie = 1;                                                                                     \
         o->ac3_mixlevel = (uint8_t)v;                                                                             \
       },                                                                                                          \
       [](const T &o) { return o.ac3_audprodie != 0; }},                                                           \
      KIV_RDD6_XML_ROW(T, "room_type", RDD6_XML_ENUM, ROOM_TYPE_ENUM, ac3_roomtyp,                                 \
                       [](const T &o) { return o.ac3_audprodie != 0 && is_flag_set(o.ac3_roomtyp); }),             \
      KIV_RDD6_XML_ROW(T, "copyright", RDD6_XML_BOOL, nullptr, ac3_copyrightb, nullptr),                           \
      KIV_RDD6_XML_ROW(T, "orig_bs", RDD6_XML_BOOL, nullptr, ac3_origbs, nullptr)
// A gain word sets its enable bit; a profile leaves it as it is.
// The profile elements come first: a profile, when present, chooses the profile set; otherwise
// the gain words are required and set the enable bit.
#define KIV_RDD6_XML_GAIN_ROW(T, name, enable, field, choice)                                  \
  {                                                                                            \
    name, RDD6_XML_HEX_UINT8, nullptr, nullptr, [](const T &o) -> int64_t { return o.field; }, \
        [](T *o, int64_t v) {                                                                  \
          o->enable = 1;                                                                       \
          o->field = (uint8_t)v;                                                               \
        },                                                                                     \
        [](const T &o) { return o.enable != 0; }, RDD6_XML_READ_FALLBACK, choice               \
  }
// The same field holds either a profile or a gain word, and the enable bit tells which. This row
// is written when the bit is 0 and the gain row when it is not, so one field never yields both
// elements.
#define KIV_RDD6_XML_PROFILE_ROW(T, name, enable, field, choice)                                                      \
  {                                                                                                                   \
    name, RDD6_XML_ENUM, COMPR_ENUM, nullptr, KIV_RDD6_XML_FIELD(T, field), [](const T &o) { return o.enable == 0; }, \
        RDD6_XML_READ_CHOSEN, choice                                                                                  \
  }
// Compression has a choice of its own, while all eight dynamic range rows name dyn_range_pf_1:
// that one element decides for the four words together, as they share the single enable bit
// ac3_dynrnge. A mix such as a profile for word 1 and a gain for word 2 cannot be expressed. The
// closing row is part of this list, so nothing may be put after it in a table.
#define KIV_RDD6_XML_FILTER_ROWS(T)                                                              \
  KIV_RDD6_XML_ROW(T, "hp_filter", RDD6_XML_BOOL, nullptr, ac3_hpfon, nullptr),                  \
      KIV_RDD6_XML_ROW(T, "bw_lp_filter", RDD6_XML_BOOL, nullptr, ac3_bwlpfon, nullptr),         \
      KIV_RDD6_XML_ROW(T, "lfe_lp_filter", RDD6_XML_BOOL, nullptr, ac3_lfelpfon, nullptr),       \
      KIV_RDD6_XML_ROW(T, "sur_90_filter", RDD6_XML_BOOL, nullptr, ac3_sur90on, nullptr),        \
      KIV_RDD6_XML_ROW(T, "sur_att_filter", RDD6_XML_BOOL, nullptr, ac3_suratton, nullptr),      \
      KIV_RDD6_XML_ROW(T, "rf_preemph_filter", RDD6_XML_BOOL, nullptr, ac3_rfpremphon, nullptr), \
      KIV_RDD6_XML_PROFILE_ROW(T, "compr_pf_1", ac3_compre, ac3_compr1, "compr_pf_1"),           \
      KIV_RDD6_XML_GAIN_ROW(T, "compr_wd_1", ac3_compre, ac3_compr1, "compr_pf_1"),              \
      KIV_RDD6_XML_PROFILE_ROW(T, "dyn_range_pf_1", ac3_dynrnge, ac3_dynrng1, "dyn_range_pf_1"), \
      KIV_RDD6_XML_PROFILE_ROW(T, "dyn_range_pf_2", ac3_dynrnge, ac3_dynrng2, "dyn_range_pf_1"), \
      KIV_RDD6_XML_PROFILE_ROW(T, "dyn_range_pf_3", ac3_dynrnge, ac3_dynrng3, "dyn_range_pf_1"), \
      KIV_RDD6_XML_PROFILE_ROW(T, "dyn_range_pf_4", ac3_dynrnge, ac3_dynrng4, "dyn_range_pf_1"), \
      KIV_RDD6_XML_GAIN_ROW(T, "dyn_range_wd_1", ac3_dynrnge, ac3_dynrng1, "dyn_range_pf_1"),    \
      KIV_RDD6_XML_GAIN_ROW(T, "dyn_range_wd_2", ac3_dynrnge, ac3_dynrng2, "dyn_range_pf_1"),    \
      KIV_RDD6_XML_GAIN_ROW(T, "dyn_range_wd_3", ac3_dynrnge, ac3_dynrng3, "dyn_range_pf_1"),    \
      KIV_RDD6_XML_GAIN_ROW(T, "dyn_range_wd_4", ac3_dynrnge, ac3_dynrng4, "dyn_range_pf_1"), KIV_RDD6_XML_ITEMS_END

typedef RDD6DolbyDigitalCompleteExtBSI ExtBSI;

// The first part of the id 3 element, with data_rate between program_id and ac_mode. The tables
// are split where UnparseXML checks the two extended group bits.
const RDD6XMLItem<ExtBSI> RDD6DolbyDigitalCompleteExtBSI::BSI_XML_ITEMS[] = {
    KIV_RDD6_XML_PROGRAM_ID_ROW(ExtBSI),
    KIV_RDD6_XML_DATARATE_ROW(ExtBSI),
    KIV_RDD6_XML_BSI_ROWS(ExtBSI),
    KIV_RDD6_XML_ITEMS_END,
};

// Which mix elements appear follows from the channels that ac3_acmod stands for: odd values from 3
// have a centre channel, and values from 4 have surround. So 3 gives downmix_mode and the two
// centre levels, 4 gives downmix_mode and the two surround levels, 5 gives all five, and 1 and 2
// give none. The test for 3 or more is needed beside the odd test, because 1 is odd as well. The
// Lo/Ro levels share the Lt/Rt name tables.
const RDD6XMLItem<ExtBSI> RDD6DolbyDigitalCompleteExtBSI::XBSI1_XML_ITEMS[] = {
    KIV_RDD6_XML_ROW(ExtBSI, "downmix_mode", RDD6_XML_ENUM, DMIXMOD_ENUM, ac3_dmixmod,
                     [](const ExtBSI &o) { return o.ac3_acmod >= 3; }),
    KIV_RDD6_XML_ROW(ExtBSI, "lt_rt_center_mix", RDD6_XML_ENUM, LTRTCMIXLEVEL_ENUM, ac3_ltrtcmixlev,
                     [](const ExtBSI &o) { return o.ac3_acmod >= 3 && (o.ac3_acmod & 1); }),
    KIV_RDD6_XML_ROW(ExtBSI, "lt_rt_sur_mix", RDD6_XML_ENUM, LTRTSURMIXLEVEL_ENUM, ac3_ltrtsurmixlev,
                     [](const ExtBSI &o) { return o.ac3_acmod >= 4; }),
    KIV_RDD6_XML_ROW(ExtBSI, "lo_ro_center_mix", RDD6_XML_ENUM, LTRTCMIXLEVEL_ENUM, ac3_lorocmixlev,
                     [](const ExtBSI &o) { return o.ac3_acmod >= 3 && (o.ac3_acmod & 1); }),
    KIV_RDD6_XML_ROW(ExtBSI, "lo_ro_sur_mix", RDD6_XML_ENUM, LTRTSURMIXLEVEL_ENUM, ac3_lorosurmixlev,
                     [](const ExtBSI &o) { return o.ac3_acmod >= 4; }),
    KIV_RDD6_XML_ITEMS_END,
};

// The first two rows exclude each other, since sur_ex_encoded needs an ac3_acmod of 6 or 7 and
// headphone_encoded needs exactly 2. Both are also left out when their field is 0 or 3. The fields
// xbsi2_byte and xbsi2_flag are part of the bit layout but have no element, so they do not reach
// the XML.
const RDD6XMLItem<ExtBSI> RDD6DolbyDigitalCompleteExtBSI::XBSI2_XML_ITEMS[] = {
    KIV_RDD6_XML_MODE_ROW(ExtBSI, "sur_ex_encoded", ac3_dsurexmod,
                          [](const ExtBSI &o) { return o.ac3_acmod >= 6 && is_flag_set(o.ac3_dsurexmod); }),
    KIV_RDD6_XML_MODE_ROW(ExtBSI, "headphone_encoded", ac3_dheadphonmod,
                          [](const ExtBSI &o) { return o.ac3_acmod == 2 && is_flag_set(o.ac3_dheadphonmod); }),
    KIV_RDD6_XML_ROW(ExtBSI, "ad_conv_type", RDD6_XML_ENUM, ADCONVTYPE_ENUM, ac3_adconvtyp, nullptr),
    KIV_RDD6_XML_ITEMS_END,
};

// No end row is needed here, because the filter rows bring their own. The final_flag bit that ends
// the layout has no element.
const RDD6XMLItem<ExtBSI> RDD6DolbyDigitalCompleteExtBSI::FILTER_XML_ITEMS[] = {
    KIV_RDD6_XML_FILTER_ROWS(ExtBSI),
};

// Unlike the id 3 table this one has no data_rate row, so the value in rate_bits is not shown in
// the XML.
const RDD6XMLItem<RDD6DolbyDigitalComplete> RDD6DolbyDigitalComplete::BSI_XML_ITEMS[] = {
    KIV_RDD6_XML_PROGRAM_ID_ROW(RDD6DolbyDigitalComplete),
    KIV_RDD6_XML_BSI_ROWS(RDD6DolbyDigitalComplete),
    KIV_RDD6_XML_ITEMS_END,
};

// Kept apart from the table above because the timecode element, which is built from four fields
// and has no row, is written between the two.
const RDD6XMLItem<RDD6DolbyDigitalComplete> RDD6DolbyDigitalComplete::FILTER_XML_ITEMS[] = {
    KIV_RDD6_XML_FILTER_ROWS(RDD6DolbyDigitalComplete),
};

typedef RDD6DolbyDigitalEssentialBase Essential;

// Serves both essential ids. The names are numbered like the fields, with compr_pf_2 deciding for
// the compression word and dyn_range_pf_5 for all of dynamic range words 5 to 8. A profile row and
// its gain row test the enable bit in opposite ways, so an output has either the four profiles or
// the four gain words.
const RDD6XMLItem<Essential> RDD6DolbyDigitalEssentialBase::XML_ITEMS[] = {
    KIV_RDD6_XML_PROGRAM_ID_ROW(Essential),
    KIV_RDD6_XML_DATARATE_ROW(Essential),
    KIV_RDD6_XML_AC_MODE_ROWS(Essential),
    KIV_RDD6_XML_ROW(Essential, "lfe_on", RDD6_XML_BOOL, nullptr, ac3_lfeon, nullptr),
    KIV_RDD6_XML_DIALNORM_ROW(Essential),
    KIV_RDD6_XML_PROFILE_ROW(Essential, "compr_pf_2", ac3_compre, ac3_compr2, "compr_pf_2"),
    KIV_RDD6_XML_GAIN_ROW(Essential, "compr_wd_2", ac3_compre, ac3_compr2, "compr_pf_2"),
    KIV_RDD6_XML_PROFILE_ROW(Essential, "dyn_range_pf_5", ac3_dynrnge, ac3_dynrng5, "dyn_range_pf_5"),
    KIV_RDD6_XML_PROFILE_ROW(Essential, "dyn_range_pf_6", ac3_dynrnge, ac3_dynrng6, "dyn_range_pf_5"),
    KIV_RDD6_XML_PROFILE_ROW(Essential, "dyn_range_pf_7", ac3_dynrnge, ac3_dynrng7, "dyn_range_pf_5"),
    KIV_RDD6_XML_PROFILE_ROW(Essential, "dyn_range_pf_8", ac3_dynrnge, ac3_dynrng8, "dyn_range_pf_5"),
    KIV_RDD6_XML_GAIN_ROW(Essential, "dyn_range_wd_5", ac3_dynrnge, ac3_dynrng5, "dyn_range_pf_5"),
    KIV_RDD6_XML_GAIN_ROW(Essential, "dyn_range_wd_6", ac3_dynrnge, ac3_dynrng6, "dyn_range_pf_5"),
    KIV_RDD6_XML_GAIN_ROW(Essential, "dyn_range_wd_7", ac3_dynrnge, ac3_dynrng7, "dyn_range_pf_5"),
    KIV_RDD6_XML_GAIN_ROW(Essential, "dyn_range_wd_8", ac3_dynrnge, ac3_dynrng8, "dyn_range_pf_5"),
    KIV_RDD6_XML_ITEMS_END,
};

#undef KIV_RDD6_XML_ROW
#undef KIV_RDD6_XML_ITEMS_END
#undef KIV_RDD6_XML_MODE_ROW
#undef KIV_RDD6_XML_DATARATE_ROW
#undef KIV_RDD6_XML_AC_MODE_ROWS
#undef KIV_RDD6_XML_DIALNORM_ROW
#undef KIV_RDD6_XML_PROGRAM_ID_ROW
#undef KIV_RDD6_XML_BSI_ROWS
#undef KIV_RDD6_XML_GAIN_ROW
#undef KIV_RDD6_XML_PROFILE_ROW
#undef KIV_RDD6_XML_FILTER_ROWS

RDD6DolbyDigitalCompleteExtBSI::RDD6DolbyDigitalCompleteExtBSI() {
  // Set explicitly, because 0 would be taken as the first of the coded rates.
  ac3_datarate = DATARATE_NOT_GIVEN;
  // The range of ac3_acmod starts at 1, so 0 would not be a valid default.
  ac3_acmod = 1;
  // Both groups have a fixed place in the layout and are written to the XML each time, so a new
  // object announces them from the start.
  ac3_xbsi1e = 1;
  ac3_xbsi2e = 1;
}

// Checks against the same table that parsing and constructing use, so a range or width is changed
// in one place.
bool RDD6DolbyDigitalCompleteExtBSI::Validate() const { return validate_payload_fields(*this, FIELDS); }

void RDD6DolbyDigitalCompleteExtBSI::Construct8BitPayload(RDD6DataSegment *segment) const {
  // The id comes first, as the helper fills in the rest of the segment but not the id.
  SetConstructId(segment, DS_DOLBY_DIGITAL_COMPLETE_EXT_BSI);
  construct_fixed_layout(*this, segment, FIELDS);
}

void RDD6DolbyDigitalCompleteExtBSI::Parse8BitPayload(const RDD6DataSegment *segment) {
  // The payload bits do not say which layout they follow, so the id is the only guide and is
  // checked before any field is read.
  CheckParseId(segment, DS_DOLBY_DIGITAL_COMPLETE_EXT_BSI);
  parse_fixed_layout(this, segment, DS_DOLBY_DIGITAL_COMPLETE_EXT_BSI, FIELDS);
}

void RDD6DolbyDigitalCompleteExtBSI::UnparseXML(XMLWriter *writer) const {
  writer->WriteElementStart(RDD6_NAMESPACE, "dolby_digital_complete_ext_bsi");
  unparse_xml_items(writer, *this, BSI_XML_ITEMS);
  // A 0 fails this check instead of leaving the group out of the XML. The same holds for the
  // second group.
  KIV_CHECK(ac3_xbsi1e);
  unparse_xml_items(writer, *this, XBSI1_XML_ITEMS);
  KIV_CHECK(ac3_xbsi2e);
  unparse_xml_items(writer, *this, XBSI2_XML_ITEMS);
  unparse_xml_items(writer, *this, FILTER_XML_ITEMS);
  writer->WriteElementEnd();
}

// Clears both time codes and their enable bits in place and leaves the other fields as they are.
// The payload must reach bit 77, so 10 bytes (80 bits) are enough and 9 bytes (72 bits) throw. The
// checksum is outside these bytes, so the calling segment recomputes it afterwards.
void RDD6DolbyDigitalComplete::UpdateStatic(uint8_t *payload, uint32_t size) {
  // The fixed-buffer writer refuses bits beyond the payload; test first so that a short payload
  // stays as it was.
  if (TIMECODE_BIT_POS + TIMECODE_BITS > (uint64_t)size * 8)
    KIV_THROW("Insufficient payload data in RDD6 data segment with id %u", DS_DOLBY_DIGITAL_COMPLETE);
  PutBitBuffer buffer(payload, size);
  // The position counts from the start of the payload, so the write covers bits 47 to 76, from
  // within payload[5] to within payload[9].
  buffer.SetBitPos(TIMECODE_BIT_POS);
  buffer.PutBits(TIMECODE_BITS, (uint64_t)0);
}

RDD6DolbyDigitalComplete::RDD6DolbyDigitalComplete() {}

bool RDD6DolbyDigitalComplete::Validate() const { return validate_payload_fields(*this, FIELDS); }

void RDD6DolbyDigitalComplete::Construct8BitPayload(RDD6DataSegment *segment) const {
  SetConstructId(segment, DS_DOLBY_DIGITAL_COMPLETE);
  construct_fixed_layout(*this, segment, FIELDS);
}

void RDD6DolbyDigitalComplete::Parse8BitPayload(const RDD6DataSegment *segment) {
  // Ids 3 and 5 differ only in how 30 bits in the middle are used, so the bits alone could not
  // reveal a payload of the wrong kind.
  CheckParseId(segment, DS_DOLBY_DIGITAL_COMPLETE);
  parse_fixed_layout(this, segment, DS_DOLBY_DIGITAL_COMPLETE, FIELDS);
}

void RDD6DolbyDigitalComplete::UnparseXML(XMLWriter *writer) const {
  writer->WriteElementStart(RDD6_NAMESPACE, "dolby_digital_complete");
  unparse_xml_items(writer, *this, BSI_XML_ITEMS);
  // One enable bit is enough for the element, and both bits are passed on with the two values.
  // After UpdateStatic both are 0 and the element is left out.
  if (ac3_timecod1e || ac3_timecod2e) {
    writer->WriteElement(RDD6_NAMESPACE, "timecode",
                         unparse_xml_timecode(ac3_timecod1e, ac3_timecod2e, ac3_timecod1, ac3_timecod2));
  }
  unparse_xml_items(writer, *this, FILTER_XML_ITEMS);
  writer->WriteElementEnd();
}

// Takes the two things in which the essential kinds differ: the segment id, used for checking,
// setting and error text, and the name of the XML element.
RDD6DolbyDigitalEssentialBase::RDD6DolbyDigitalEssentialBase(uint8_t segment_id, const char *element_name)
    : mSegmentId(segment_id), mElementName(element_name) {
  // The defaults match those of the id 3 class: no rate given, and the lowest channel mode that
  // the layout accepts.
  ac3_datarate = DATARATE_NOT_GIVEN;
  ac3_acmod = 1;
}

bool RDD6DolbyDigitalEssentialBase::Validate() const { return validate_payload_fields(*this, FIELDS); }

void RDD6DolbyDigitalEssentialBase::Construct8BitPayload(RDD6DataSegment *segment) const {
  SetConstructId(segment, mSegmentId);
  construct_fixed_layout(*this, segment, FIELDS);
}

void RDD6DolbyDigitalEssentialBase::Parse8BitPayload(const RDD6DataSegment *segment) {
  // The id is compared with the one given at construction, so an object made for id 4 is not meant
  // for a segment with id 6, although the bits are laid out alike.
  CheckParseId(segment, mSegmentId);
  parse_fixed_layout(this, segment, mSegmentId, FIELDS);
}

void RDD6DolbyDigitalEssentialBase::UnparseXML(XMLWriter *writer) const {
  // Only this name tells the two essential kinds apart in the XML, as their child elements come
  // from one table.
  writer->WriteElementStart(RDD6_NAMESPACE, mElementName);
  unparse_xml_items(writer, *this, XML_ITEMS);
  writer->WriteElementEnd();
}

// The name says extended BSI, but the layout is the one of id 6 and holds no extended fields.
RDD6DolbyDigitalEssentialExtBSI::RDD6DolbyDigitalEssentialExtBSI()
    : RDD6DolbyDigitalEssentialBase(DS_DOLBY_DIGITAL_ESSENTIAL_EXT_BSI, "dolby_digital_essential_ext_bsi") {}

RDD6DolbyDigitalEssential::RDD6DolbyDigitalEssential()
    : RDD6DolbyDigitalEssentialBase(DS_DOLBY_DIGITAL_ESSENTIAL, "dolby_digital_essential") {}
