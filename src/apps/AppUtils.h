#ifndef KIV_APPS_APP_UTILS_H_
#define KIV_APPS_APP_UTILS_H_

#include <cstdint>
#include <map>
#include <string>

#include "mxf/mxf_types.h"
#include "src/apps/AppTypes.h"
#include "src/clip_writer/ClipWriterType.h"
#include "src/common/EssenceType.h"

namespace kiv {

// "<program>, <library> v<version>, <build date> <build time>", with " (scm <version>)" when known.
std::string get_zur_version_info(const char *program_name);

// The display name of a clip kind and sub kind; empty for a pair that names no kind.
std::string clip_type_to_string(ClipWriterType clip_type, ClipSubType sub_type);

// The letter of per-track file names: "v", "a", "t", "d", "m", or "x" for anything else.
const char *get_track_letter(MXFDataDefEnum data_def);
// "<prefix>_<letter><number>.mxf", the letter naming the data definition.
std::string create_mxf_track_filename(const char *prefix, uint32_t track_number, MXFDataDefEnum data_def);

// True when the name holds one of the variables "{type}", "{mp_uuid}", "{mp_umid}", "{fp_uuid}",
// "{fp_umid}" in any case.
bool uses_filename_pattern_variables(const std::string &name);
// The pattern with its variables replaced; a variable whose value is missing throws.
std::string create_filename_from_pattern(const std::string &pattern, EssenceType essence_type,
                                         const std::map<EssenceType, std::string> &essence_type_names,
                                         const mxfUMID &mp_umid, const mxfUMID &fp_umid);

// Points the core library's Avid UMID hook at the generator of the type.
void set_avid_umid_type(AvidUMIDType type);

void init_progress(float *next_update);
void print_progress(int64_t count, int64_t duration, float *next_update);

void sleep_msec(uint32_t msec);
// Milliseconds of the wall clock; 0 when the time cannot be read.
uint64_t get_tick_count();
uint64_t delta_tick_count(uint64_t from, uint64_t to);
// Waits until the position is due when playing speed_factor times faster than real time.
void rt_sleep(float speed_factor, uint64_t start_tick, mxfRational rate, int64_t position);
// The tick at which rt_sleep returns.
uint64_t rt_due_tick(float speed_factor, uint64_t start_tick, mxfRational rate, int64_t position);

}  // namespace kiv

#endif
