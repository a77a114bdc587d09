/*
 * Pins down the helpers shared by the command line tools: version and clip type texts, output file
 * names, the choice of Avid UMID generator, real-time pacing and progress output. Most tests
 * compare returned strings or numbers with literal values, so a change of wording or rounding
 * shows up here. The generator test changes a process-wide function pointer and puts it back, and
 * the progress test captures stdout.
 */
#include "src/apps/AppUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "mxf/kiv_build_info.h"
#include "mxf/mxf_avid_umid.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_labels_and_keys.h"
#include "src/apps/OptionParsers.h"
#include "src/common/Identifiers.h"
#include "src/common/Utils.h"
#include "src/common/Version.h"
#include "test/support/common/failure_capture.h"

using namespace kiv;
using namespace std;

namespace {

TEST(AppUtilsTest, VersionLine) {
  string expected =
      string("kivwrap, kiv v") + get_kiv_version_string() + ", " + kiv_build_date() + " " + kiv_build_time();
  // The scm part is present only in builds that have an scm version string, so the expected text
  // has to follow the build.
  if (!get_kiv_scm_version_string().empty()) expected += " (scm " + get_kiv_scm_version_string() + ")";
  EXPECT_EQ(get_zur_version_info("kivwrap"), expected);
  // The line is cut at 255 characters.
  EXPECT_EQ(get_zur_version_info(string(300, 'p').c_str()), string(255, 'p'));
}

// A pair of type and sub-type without a name of its own gives an empty string, as Wave with AS-11
// does, and does not fall back to the plain type name.
TEST(AppUtilsTest, ClipTypeNames) {
  struct Case {
    ClipWriterType type;
    ClipSubType sub_type;
    const char *name;
  } cases[] = {
      {UNKNOWN_CLIP_TYPE, NO_CLIP_SUB_TYPE, "unknown"},
      {AS02_CLIP_TYPE, NO_CLIP_SUB_TYPE, "AS-02"},
      {OP1A_CLIP_TYPE, NO_CLIP_SUB_TYPE, "MXF OP-1A"},
      {OP1A_CLIP_TYPE, AS11_CLIP_SUB_TYPE, "AS-11 MXF OP-1A"},
      {OP1A_CLIP_TYPE, IMF_CLIP_SUB_TYPE, "IMF MXF"},
      {AVID_CLIP_TYPE, NO_CLIP_SUB_TYPE, "Avid MXF"},
      {D10_CLIP_TYPE, AS11_CLIP_SUB_TYPE, "AS-11 D-10 MXF"},
      {D10_CLIP_TYPE, NO_CLIP_SUB_TYPE, "D-10 MXF"},
      {RDD9_CLIP_TYPE, AS10_CLIP_SUB_TYPE, "AS-10 RDD9 MXF"},
      {RDD9_CLIP_TYPE, AS11_CLIP_SUB_TYPE, "AS-11 RDD9 MXF"},
      {RDD9_CLIP_TYPE, NO_CLIP_SUB_TYPE, "RDD9 MXF"},
      {WAVE_CLIP_TYPE, NO_CLIP_SUB_TYPE, "Wave"},
      {WAVE_CLIP_TYPE, AS11_CLIP_SUB_TYPE, ""},
      {OP1A_CLIP_TYPE, AS10_CLIP_SUB_TYPE, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(clip_type_to_string(c.type, c.sub_type), c.name) << c.name;

  // Every name "-t" accepts has a display name.
  for (const char *name :
       {"as02", "as11op1a", "as11d10", "as11rdd9", "op1a", "imf", "avid", "d10", "rdd9", "as10", "wave"}) {
    // Parsing fills both values, which then go straight into the name lookup, so a newly accepted
    // option without a display name fails here.
    ClipWriterType type;
    ClipSubType sub_type;
    ASSERT_TRUE(parse_clip_type(name, &type, &sub_type));
    EXPECT_NE(clip_type_to_string(type, sub_type), "") << name;
  }
}

// The letter before the track number comes from the data definition, with x for an unknown one. An
// empty prefix is accepted. In the last case the full suffix _a4294967295.mxf would have 16
// characters, so it loses its final f.
TEST(AppUtilsTest, TrackFileNames) {
  EXPECT_EQ(create_mxf_track_filename("clip", 3, MXF_TIMECODE_DDEF), "clip_t3.mxf");
  EXPECT_EQ(create_mxf_track_filename("out/x", 1, MXF_PICTURE_DDEF), "out/x_v1.mxf");
  EXPECT_EQ(create_mxf_track_filename("", 2, MXF_SOUND_DDEF), "_a2.mxf");
  EXPECT_EQ(create_mxf_track_filename("c", 4, MXF_DATA_DDEF), "c_d4.mxf");
  EXPECT_EQ(create_mxf_track_filename("c", 5, MXF_DM_DDEF), "c_m5.mxf");
  EXPECT_EQ(create_mxf_track_filename("c", 6, MXF_UNKNOWN_DDEF), "c_x6.mxf");
  // The suffix has 15 characters at most.
  EXPECT_EQ(create_mxf_track_filename("c", 4294967295u, MXF_SOUND_DDEF), "c_a4294967295.mx");
}

TEST(AppUtilsTest, FileNamePatterns) {
  map<EssenceType, string> names;
  ASSERT_TRUE(parse_essence_type_names("video,audio,data,mixed", &names));
  mxfUMID umid;
  mxf_default_generate_umid(&umid);  // carries a UUID material number
  mxfUUID material_number;
  // The material number is the second half of the 32-byte UMID, so the 16 bytes from octet16 on
  // are the UUID that the {mp_uuid} and {fp_uuid} variables should print.
  memcpy(&material_number, &umid.octet16, 16);
  string umid_text = get_umid_string_2(umid);
  string uuid_text = get_uuid_string(material_number);
  mxfUMID aaf_umid;
  mxf_default_generate_aafsdk_umid(&aaf_umid);  // a material number of another kind

  // Variable names match in any letter case, and the case of their first letter picks the case of
  // the result: {Type} gives audio while {TYPE} gives VIDEO, and {tYPE} gives video. Unknown or
  // unclosed braces are copied as they stand. A variable starts at the innermost opening brace, so
  // {type{type}} keeps the outer text and becomes {typeaudio}.
  struct Case {
    const char *pattern;
    EssenceType type;
    string result;
  } cases[] = {
      {"out_{Type}.mxf", WAVE_PCM, "out_AUDIO.mxf"},
      {"out_{type}.mxf", WAVE_PCM, "out_audio.mxf"},
      {"out_{TYPE}_{tYPE}.mxf", VC3_1080p_1235, "out_VIDEO_video.mxf"},
      {"{type}", ANC_Data, "data"},
      {"{type}", Unknown, "mixed"},
      {"a{b}c", WAVE_PCM, "a{b}c"},
      {"a{typ", WAVE_PCM, "a{typ"},
      {"{{type}", WAVE_PCM, "{audio"},
      {"{type{type}}", WAVE_PCM, "{typeaudio}"},
      {"x_{mp_umid}_{fp_uuid}", WAVE_PCM, "x_" + umid_text + "_" + uuid_text},
      {"{MP_UUID}", WAVE_PCM, kiv::uppercase(uuid_text)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(create_filename_from_pattern(c.pattern, c.type, names, umid, umid), c.result) << c.pattern;

  // The UMID form needs only a non-null UMID, so one without a UUID material number works here but
  // fails for {mp_uuid} below. The null file package UMID does no harm because the pattern doesn't
  // use it.
  EXPECT_EQ(create_filename_from_pattern("{mp_umid}", WAVE_PCM, names, aaf_umid, g_Null_UMID),
            get_umid_string_2(aaf_umid));
  EXPECT_EQ(kiv_test::failure_of([&] { create_filename_from_pattern("{mp_uuid}", WAVE_PCM, names, aaf_umid, umid); }),
            "No material package UMID containing a UUID available for filename");
  EXPECT_EQ(
      kiv_test::failure_of([&] { create_filename_from_pattern("{mp_umid}", WAVE_PCM, names, g_Null_UMID, umid); }),
      "No material package UMID available for filename");
  // A null UMID asked for as a UUID reports the missing UUID, not the missing UMID, so the two
  // messages stay distinct.
  EXPECT_EQ(
      kiv_test::failure_of([&] { create_filename_from_pattern("{fp_uuid}", WAVE_PCM, names, umid, g_Null_UMID); }),
      "No file source package UMID containing a UUID available for filename");
  EXPECT_EQ(
      kiv_test::failure_of([&] { create_filename_from_pattern("{FP_UMID}", WAVE_PCM, names, umid, g_Null_UMID); }),
      "No file source package UMID available for filename");

  // Detection follows the same rules as the replacement: any letter case counts, but a misspelt
  // name or a missing closing brace does not.
  EXPECT_TRUE(uses_filename_pattern_variables("X_{FP_UUID}.mxf"));
  EXPECT_TRUE(uses_filename_pattern_variables("{Type}"));
  EXPECT_FALSE(uses_filename_pattern_variables("x_{fp_uid}.mxf"));
  EXPECT_FALSE(uses_filename_pattern_variables("{type"));
}

TEST(AppUtilsTest, AvidUMIDGenerator) {
  // The generator is a global function pointer, so it is saved here and restored at the end to
  // keep later tests in this process unaffected. The checks use EXPECT, which carries on after a
  // failure and so still reaches the restore.
  void (*saved)(mxfUMID *) = mxf_generate_aafsdk_umid;
  set_avid_umid_type(UUID_UMID_TYPE);
  EXPECT_EQ(mxf_generate_aafsdk_umid, &mxf_default_generate_umid);
  set_avid_umid_type(OLD_AAFSDK_UMID_TYPE);
  EXPECT_EQ(mxf_generate_aafsdk_umid, &mxf_default_generate_old_aafsdk_umid);
  // After the unlisted value 7, the generator set just before is still in place.
  set_avid_umid_type((AvidUMIDType)7);
  EXPECT_EQ(mxf_generate_aafsdk_umid, &mxf_default_generate_old_aafsdk_umid);
  set_avid_umid_type(AAFSDK_UMID_TYPE);
  EXPECT_EQ(mxf_generate_aafsdk_umid, &mxf_default_generate_aafsdk_umid);
  mxf_generate_aafsdk_umid = saved;
}

// The due tick is the start tick plus the duration of the samples in milliseconds divided by the
// speed factor. With factor 2, start 1000 and 50 samples at 25 per second, 2000 ms shrink to 1000
// and the result is 2000. At 30000/1001, 30 samples last 1001 ms.
TEST(AppUtilsTest, PacingDueTimes) {
  EXPECT_EQ(rt_due_tick(2.0f, 1000, {25, 1}, 50), 2000u);
  EXPECT_EQ(rt_due_tick(1.0f, 1000, {25, 1}, 50), 3000u);
  EXPECT_EQ(rt_due_tick(0.5f, 0, {25, 1}, 25), 2000u);
  EXPECT_EQ(rt_due_tick(1.0f, 0, {30000, 1001}, 30), 1001u);
  EXPECT_EQ(rt_due_tick(1.0f, 0, {48000, 1}, 1920), 40u);
  EXPECT_EQ(rt_due_tick(1.0f, 500, {25, 1}, 0), 500u);
  // Due ticks long past (early 1970) return at once: a wait computed for them would wrap round to
  // the 49-day maximum, and the test would hang until its timeout.
  rt_sleep(1.0f, 0, {25, 1}, 25);
  rt_sleep(2.0f, 1000, {25, 1}, 50);
  rt_sleep(1.0f, 1000, {25, 1}, 0);
  rt_sleep(1.0f, 1000, {25, 1}, -25);

  // An end before the start gives 0 instead of a wrapped unsigned difference.
  EXPECT_EQ(delta_tick_count(10, 5), 0u);
  EXPECT_EQ(delta_tick_count(5, 10), 5u);
}

TEST(AppUtilsTest, Progress) {
  float next = 0;
  init_progress(&next);
  // The threshold starts below zero so that the first call at 0 percent already prints.
  EXPECT_EQ(next, -1.0f);
  testing::internal::CaptureStdout();
  print_progress(0, 100, &next);
  print_progress(0, 100, &next);  // only once at the start
  print_progress(50, 100, &next);
  print_progress(50, 100, &next);  // below the next threshold
  // A total of zero prints nothing, which avoids a division by zero. With a null threshold the
  // next call prints unconditionally, and 3 of 4 gives 75.0%.
  print_progress(1, 0, &next);
  print_progress(3, 4, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  0.0%\r  50.0%\r  75.0%\r");
}

}  // namespace
