/*
 * Holds the name and value pairs that translate coded metadata fields to and from XML text. Each
 * table ends with a null name instead of carrying a count, so a new row must go before that
 * terminator. Where two rows share a name, their order decides which value is read back.
 */
#include "src/st436/RDD6XMLEnums.h"

namespace kiv {

// Generated from the same .def rows as PROGRAM_CONFIG_INFO, so names and channel counts stay in
// step when a configuration is added.
const XMLEnumInfo PROGRAM_CONFIG_ENUM[] = {
#define KIV_RDD6_PROGRAM_CONFIG(value, name, programs, channels) {name, value},
#include "src/st436/rdd6_program_config.def"
    {nullptr, 0},
};

// Values start at 1; 0 has no name here.
const XMLEnumInfo FRAME_RATE_ENUM[] = {
    {"23.98", 1}, {"24", 2}, {"25", 3}, {"29.97", 4}, {"30", 5}, {nullptr, 0},
};

// kbit/s
const XMLEnumInfo DATARATE_ENUM[] = {
    {"32", 0},   {"40", 1},   {"48", 2},   {"56", 3},   {"64", 4},   {"80", 5},    {"96", 6},
    {"112", 7},  {"128", 8},  {"160", 9},  {"192", 10}, {"224", 11}, {"256", 12},  {"320", 13},
    {"384", 14}, {"448", 15}, {"512", 16}, {"576", 17}, {"640", 18}, {nullptr, 0},
};

// The two bit stream mode tables differ only in the name of 7.
#define KIV_RDD6_BSMOD_ROWS_0_TO_6                                                                                    \
  {"main_complete", 0}, {"main_music_and_effects", 1}, {"assoc_visually_impaired", 2}, {"assoc_hearing_impaired", 3}, \
      {"assoc_dialogue", 4}, {"assoc_commentary", 5}, {                                                               \
    "assoc_emergency", 6                                                                                              \
  }

// The mode selects the table: 7 is assoc_voice_over when ac3_acmod is 1, and main_karaoke when it
// is 2.
const XMLEnumInfo BSMOD_1_ENUM[] = {
    KIV_RDD6_BSMOD_ROWS_0_TO_6,
    {"assoc_voice_over", 7},
    {nullptr, 0},
};

const XMLEnumInfo BSMOD_2_ENUM[] = {
    KIV_RDD6_BSMOD_ROWS_0_TO_6,
    {"main_karaoke", 7},
    {nullptr, 0},
};

// Value 0 has no row.
const XMLEnumInfo ACMOD_ENUM[] = {
    {"1/0", 1}, {"2/0", 2}, {"3/0", 3}, {"2/1", 4}, {"3/1", 5}, {"2/2", 6}, {"3/2", 7}, {nullptr, 0},
};

// Value 3 is reserved and shown as its neighbour; reading the name gives the first row.
const XMLEnumInfo CMIXLEVEL_ENUM[] = {
    {"-3.0", 0}, {"-4.5", 1}, {"-6.0", 2}, {"-4.5", 3}, {nullptr, 0},
};

// Value 3 shares its name with 1, so a held 3 is written as "-6.0" and comes back as 1.
const XMLEnumInfo SURMIXLEVEL_ENUM[] = {
    {"-3.0", 0}, {"-6.0", 1}, {"-inf", 2}, {"-6.0", 3}, {nullptr, 0},
};

const XMLEnumInfo ROOM_TYPE_ENUM[] = {
    {"large_room", 1},
    {"small_room", 2},
    {nullptr, 0},
};

const XMLEnumInfo DMIXMOD_ENUM[] = {
    {"lt_rt", 1},
    {"lo_ro", 2},
    {nullptr, 0},
};

// These names carry no plus sign for positive levels, and the text must keep this spelling for
// files to match.
const XMLEnumInfo LTRTCMIXLEVEL_ENUM[] = {
    {"3.0", 0}, {"1.5", 1}, {"0.0", 2}, {"-1.5", 3}, {"-3.0", 4}, {"-4.5", 5}, {"-6.0", 6}, {"-inf", 7}, {nullptr, 0},
};

// The surround mix levels take the same names.
const XMLEnumInfo *const LTRTSURMIXLEVEL_ENUM = LTRTCMIXLEVEL_ENUM;

const XMLEnumInfo ADCONVTYPE_ENUM[] = {
    {"standard", 0},
    {"hdcd", 1},
    {nullptr, 0},
};

const XMLEnumInfo COMPR_ENUM[] = {
    {"none", 0},        {"film_standard", 1}, {"film_light", 2}, {"music_standard", 3},
    {"music_light", 4}, {"speech", 5},        {nullptr, 0},
};

}  // namespace kiv
