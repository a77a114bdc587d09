#ifndef KIV_APPS_OPTION_PARSERS_H_
#define KIV_APPS_OPTION_PARSERS_H_

#include <map>
#include <set>
#include <string>

#include "mxf/mxf_types.h"
#include "src/apps/AppTypes.h"
#include "src/as02/AS02MICType.h"
#include "src/avid_mxf/AvidColor.h"
#include "src/clip_writer/ClipWriterType.h"
#include "src/common/Checksum.h"
#include "src/common/EssenceType.h"
#include "src/common/Logging.h"
#include "src/common/Timecode.h"
#include "src/common/URI.h"
#include "src/wave/WaveChunkIDs.h"

// Parsers of one command-line value each. They return false when the text is not accepted,
// never throw and print nothing (parse_track_indexes excepted); range checks and messages are
// the caller's. After a failure the out-values are not to be used.
// "Whole" below means the conversion must consume the entire text ("12 " and "12x" fail).
namespace kiv {

bool parse_int(const char *arg, int *value);             // "%d", whole
bool parse_int(const char *arg, unsigned int *value);    // "%u", whole; a sign is accepted
bool parse_int(const char *arg, long long *value);       // "%lld", whole
bool parse_float(const char *arg, float *value);         // "%f", whole
bool parse_float(const char *arg, double *value);        // "%lf", whole
bool parse_size(const char *arg, unsigned long *value);  // "%zu", whole
// "<a><sep><b>", whole.
bool parse_int_pair(const char *arg, char sep, int *first, int *second);
bool parse_int_pair(const char *arg, char sep, unsigned int *first, unsigned int *second);
bool parse_int_pair(const char *arg, char sep, long long *first, long long *second);
bool parse_size_pair(const char *arg, char sep, unsigned long *first, unsigned long *second);

bool parse_log_level(const char *arg, LogLevel *level);                     // levels above 3 give 3 (error)
bool parse_bool(const char *arg, bool *value);                              // "true" or "false"
bool parse_field_dominance(const char *arg, uint8_t *field_dom);            // 1 or 2
bool parse_vc2_mode(const char *arg, int *mode_flags);                      // 0 gives 0, 1 gives 3
bool parse_rdd6_lines(const char *arg, uint16_t *lines);                    // "<a>,<b>" or one number for both
bool parse_video_line_map(const char *arg, mxfVideoLineMap *line_map);      // "<a>,<b>"
bool parse_color_primary(const char *arg, mxfColorPrimary *color_primary);  // "<x>,<y>"
bool parse_three_color_primaries(const char *arg, mxfThreeColorPrimaries *primaries);  // six numbers
// A non-negative number with an optional unit letter K, M, G or T (powers of 1024), rounded.
bool parse_bytes_size(const char *arg, int64_t *size);

// "<num>/<den>", or "<n>" with 2997, 5994 and 23976 standing for the 1001 rates.
bool parse_frame_rate(const char *arg, mxfRational *frame_rate);
// The timecode that hh:mm:ss:ff labels at the rate; false for a label that names no frame:
// a field out of its range, or a label that drop-frame counting skips.
bool timecode_from_label(mxfRational frame_rate, bool drop_frame, int hour, int min, int sec, int frame,
                         Timecode *timecode);
// "hh:mm:ss<c>ff"; any separator other than ':' asks for drop frame.
bool parse_timecode(const char *arg, mxfRational frame_rate, Timecode *timecode);
// A timecode relative to the start timecode, or 'o' and an offset written as a timecode.
bool parse_position(const char *arg, Timecode start_timecode, mxfRational frame_rate, long long *position);
// Frames ("%lld", sign accepted) or seconds ("2.5s") at the rate.
bool parse_partition_interval(const char *arg, mxfRational frame_rate, long long *interval);
bool parse_timestamp(const char *arg, mxfTimestamp *timestamp);  // "YYYY-MM-DDThh:mm:ss:qq"

bool parse_umid(const char *arg, mxfUMID *umid);  // 32 hex bytes, '-' and '.' skipped
bool parse_uuid(const char *arg, mxfUUID *uuid);  // optional "urn:uuid:", 16 hex bytes
// "urn:smpte:ul:" and a label, or a UUID returned in its swapped AUID form.
bool parse_mxf_auid(const char *arg, mxfUL *label);
// "s": key read from the file; 32 or more characters: the key; 8 to 31: a track number.
bool parse_klv_opt(const char *arg, mxfUL *key, unsigned int *track_num);
bool parse_product_version(const char *arg, mxfProductVersion *version);  // "%u.%u.%u.%u.%u"
// Up to five values: company name, product name, version, version string, product UID.
bool parse_product_info(const char **args, size_t num_args, std::string *company_name, std::string *product_name,
                        mxfProductVersion *product_version, std::string *version, mxfUUID *product_uid);
// A "file://" URL or a file name, made absolute against the working directory.
bool parse_avid_import_name(const char *arg, URI *uri);

// Exact, case-sensitive names.
bool parse_clip_type(const char *arg, ClipWriterType *clip_type, ClipSubType *clip_sub_type);
bool parse_mic_type(const char *arg, MICType *type);
bool parse_checksum_type(const char *arg, ChecksumType *type);
bool parse_avid_umid_type(const char *arg, AvidUMIDType *type);
bool parse_color(const char *arg, Color *color);
bool parse_signal_standard(const char *arg, uint8_t *signal_standard);
bool parse_frame_layout(const char *arg, uint8_t *frame_layout);
bool parse_color_siting(const char *arg, uint8_t *color_siting);
// A name of the label table, or any text parse_mxf_auid accepts.
bool parse_transfer_ch(const char *arg, mxfUL *label);
bool parse_coding_equations(const char *arg, mxfUL *label);
bool parse_color_primaries(const char *arg, mxfUL *label);

// Comma-separated lists: items trimmed, empty items dropped.
// Exactly four names: picture, sound, data and mixed essence; the map is untouched on failure.
bool parse_essence_type_names(const char *arg, std::map<EssenceType, std::string> *names);
// Indexes and "<first>-<last>" ranges added to the set; each index is also written to
// standard error as it is added.
bool parse_track_indexes(const char *arg, std::set<size_t> *track_indexes);
bool parse_anc_data_types(const char *arg, std::set<ANCDataType> *types);
// Chunk ids are padded with spaces or cut to 4 characters.
bool parse_wave_chunk_refs(const char *arg, std::map<std::string, WaveChunkRef> *refs);
bool parse_adm_wave_chunk_ref(const char *arg, std::map<std::string, WaveChunkRef> *refs);
bool parse_wave_chunk_ids(const char *arg, std::set<mxfRIFFChunkIDType> *ids, bool *all);
bool parse_d10_sound_flags(const char *arg, uint8_t *flags);  // up to 8 of '0' and '1', bit 0 last

}  // namespace kiv

#endif
