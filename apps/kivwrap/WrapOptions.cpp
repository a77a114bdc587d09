#include "apps/kivwrap/WrapOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "src/apps/AppUtils.h"
#include "src/apps/OptionParsers.h"
#include "src/apps/ZurMCALabelHelper.h"
#include "src/as02/AS02Shim.h"
#include "src/common/Identifiers.h"
#include "src/common/Utils.h"
#include "src/common/Version.h"

using namespace std;
using namespace kiv;

namespace {

// The input type options in the order phase 2 tests them.
struct InputTypeOption {
  const char *name;
  EssenceTypeGroup group;
  EssenceType essence_type;
  bool allows_pattern;  // a '%' in the argument names a numbered file sequence
  bool full_usage_on_missing;
};

// clang-format off
const InputTypeOption INPUT_TYPE_OPTIONS[] = {
    {"--dv",                       DV_ESSENCE_GROUP,      Unknown, false, false},
    {"--iecdv25",                  NO_ESSENCE_GROUP,      IEC_DV_25, false, false},
    {"--dvbased25",                NO_ESSENCE_GROUP,      DV_Based_DV_25, false, false},
    {"--dv50",                     NO_ESSENCE_GROUP,      DV_50, false, false},
    {"--dv100_1080i",              NO_ESSENCE_GROUP,      DV_100_1080i, false, false},
    {"--dv100_720p",               NO_ESSENCE_GROUP,      DV_100_720p, false, false},
    {"--d10",                      D10_ESSENCE_GROUP,     Unknown, false, false},
    {"--d10_30",                   NO_ESSENCE_GROUP,      D10_30, false, false},
    {"--d10_40",                   NO_ESSENCE_GROUP,      D10_40, false, false},
    {"--d10_50",                   NO_ESSENCE_GROUP,      D10_50, false, false},
    {"--avci",                     AVCI_ESSENCE_GROUP,    Unknown, false, false},
    {"--avci100_1080i",            NO_ESSENCE_GROUP,      AVCI_100_1080i, false, false},
    {"--avci200_1080i",            NO_ESSENCE_GROUP,      AVCI_200_1080i, false, false},
    {"--avci100_1080p",            NO_ESSENCE_GROUP,      AVCI_100_1080p, false, false},
    {"--avci200_1080p",            NO_ESSENCE_GROUP,      AVCI_200_1080p, false, false},
    {"--avci100_720p",             NO_ESSENCE_GROUP,      AVCI_100_720p, false, false},
    {"--avci200_720p",             NO_ESSENCE_GROUP,      AVCI_200_720p, false, false},
    {"--avci50_1080i",             NO_ESSENCE_GROUP,      AVCI_50_1080i, false, false},
    {"--avci50_1080p",             NO_ESSENCE_GROUP,      AVCI_50_1080p, false, false},
    {"--avci50_720p",              NO_ESSENCE_GROUP,      AVCI_50_720p, false, false},
    {"--avc",                      AVC_ESSENCE_GROUP,     Unknown, false, false},
    {"--avc_baseline",             NO_ESSENCE_GROUP,      AVC_Baseline, false, false},
    {"--avc_constr_baseline",      NO_ESSENCE_GROUP,      AVC_Constrained_Baseline, false, false},
    {"--avc_main",                 NO_ESSENCE_GROUP,      AVC_Main, false, false},
    {"--avc_extended",             NO_ESSENCE_GROUP,      AVC_Extended, false, false},
    {"--avc_high",                 NO_ESSENCE_GROUP,      AVC_High, false, false},
    {"--avc_high_10",              NO_ESSENCE_GROUP,      AVC_High_10, false, false},
    {"--avc_high_422",             NO_ESSENCE_GROUP,      AVC_High_422, false, false},
    {"--avc_high_444",             NO_ESSENCE_GROUP,      AVC_High_444, false, false},
    {"--avc_high_10_intra",        NO_ESSENCE_GROUP,      AVC_High_10_Intra, false, false},
    {"--avc_high_422_intra",       NO_ESSENCE_GROUP,      AVC_High_422_Intra, false, false},
    {"--avc_high_444_intra",       NO_ESSENCE_GROUP,      AVC_High_444_Intra, false, false},
    {"--avc_cavlc_444",            NO_ESSENCE_GROUP,      AVC_CAVLC_444_Intra, false, false},
    {"--unc",                      NO_ESSENCE_GROUP,      Unc_SD, false, false},
    {"--unc_1080i",                NO_ESSENCE_GROUP,      Unc_HD_1080i, false, false},
    {"--unc_1080p",                NO_ESSENCE_GROUP,      Unc_HD_1080p, false, false},
    {"--unc_720p",                 NO_ESSENCE_GROUP,      Unc_HD_720p, false, false},
    {"--unc_3840",                 NO_ESSENCE_GROUP,      Unc_UHD_3840, false, false},
    {"--avid_alpha",               NO_ESSENCE_GROUP,      Avid_Unc_Alpha_SD, false, false},
    {"--avid_alpha_1080i",         NO_ESSENCE_GROUP,      Avid_Unc_Alpha_HD_1080i, false, false},
    {"--avid_alpha_1080p",         NO_ESSENCE_GROUP,      Avid_Unc_Alpha_HD_1080p, false, false},
    {"--avid_alpha_720p",          NO_ESSENCE_GROUP,      Avid_Unc_Alpha_HD_720p, false, false},
    {"--mpeg2lg",                  MPEG2LG_ESSENCE_GROUP, Unknown, false, false},
    {"--mpeg2lg_422p_ml_576i",     NO_ESSENCE_GROUP,      MPEG_2_Long_GOP_422P_ML_576i, false, false},
    {"--mpeg2lg_mp_ml_576i",       NO_ESSENCE_GROUP,      MPEG_2_Long_GOP_MP_ML_576i, false, false},
    {"--mpeg2lg_422p_hl_1080i",    NO_ESSENCE_GROUP,      MPEG_2_Long_GOP_422P_HL_1080i, false, false},
    {"--mpeg2lg_422p_hl_1080p",    NO_ESSENCE_GROUP,      MPEG_2_Long_GOP_422P_HL_1080p, false, false},
    {"--mpeg2lg_422p_hl_720p",     NO_ESSENCE_GROUP,      MPEG_2_Long_GOP_422P_HL_720p, false, false},
    {"--mpeg2lg_mp_hl_1920_1080i", NO_ESSENCE_GROUP,      MPEG_2_Long_GOP_MP_HL_1920_1080i, false, false},
    {"--mpeg2lg_mp_hl_1920_1080p", NO_ESSENCE_GROUP,      MPEG_2_Long_GOP_MP_HL_1920_1080p, false, false},
    {"--mpeg2lg_mp_hl_1440_1080i", NO_ESSENCE_GROUP,      MPEG_2_Long_GOP_MP_HL_1440_1080i, false, false},
    {"--mpeg2lg_mp_hl_1440_1080p", NO_ESSENCE_GROUP,      MPEG_2_Long_GOP_MP_HL_1440_1080p, false, false},
    {"--mpeg2lg_mp_hl_720p",       NO_ESSENCE_GROUP,      MPEG_2_Long_GOP_MP_HL_720p, false, false},
    {"--mpeg2lg_mp_h14_1080i",     NO_ESSENCE_GROUP,      MPEG_2_Long_GOP_MP_H14_1080i, false, false},
    {"--mpeg2lg_mp_h14_1080p",     NO_ESSENCE_GROUP,      MPEG_2_Long_GOP_MP_H14_1080p, false, false},
    {"--mjpeg21",                  NO_ESSENCE_GROUP,      MJPEG_2_1, false, false},
    {"--mjpeg31",                  NO_ESSENCE_GROUP,      MJPEG_3_1, false, false},
    {"--mjpeg101",                 NO_ESSENCE_GROUP,      MJPEG_10_1, false, false},
    {"--mjpeg201",                 NO_ESSENCE_GROUP,      MJPEG_20_1, false, false},
    {"--mjpeg41m",                 NO_ESSENCE_GROUP,      MJPEG_4_1_M, false, false},
    {"--mjpeg101m",                NO_ESSENCE_GROUP,      MJPEG_10_1_M, false, false},
    {"--mjpeg151s",                NO_ESSENCE_GROUP,      MJPEG_15_1_S, false, false},
    {"--jxs_rgba",                 NO_ESSENCE_GROUP,      JPEGXS_RGBA, true, true},
    {"--jxs_cdci",                 NO_ESSENCE_GROUP,      JPEGXS_CDCI, true, true},
    {"--rdd36_422_proxy",          NO_ESSENCE_GROUP,      RDD36_422_Proxy, false, false},
    {"--rdd36_422_lt",             NO_ESSENCE_GROUP,      RDD36_422_LT, false, false},
    {"--rdd36_422",                NO_ESSENCE_GROUP,      RDD36_422, false, false},
    {"--rdd36_422_hq",             NO_ESSENCE_GROUP,      RDD36_422_HQ, false, false},
    {"--rdd36_4444",               NO_ESSENCE_GROUP,      RDD36_4444, false, false},
    {"--rdd36_4444_xq",            NO_ESSENCE_GROUP,      RDD36_4444_XQ, false, false},
    // another name of "--rdd36_4444_xq", kept so that command lines that use it still work; the
    // usage text leaves it out
    {"--rdd36_4444_hq",            NO_ESSENCE_GROUP,      RDD36_4444_XQ, false, false},
    {"--j2c_cdci",                 NO_ESSENCE_GROUP,      JPEG2000_CDCI, true, false},
    {"--j2c_rgba",                 NO_ESSENCE_GROUP,      JPEG2000_RGBA, true, false},
    {"--vc2",                      NO_ESSENCE_GROUP,      VC2, false, false},
    {"--vc3",                      VC3_ESSENCE_GROUP,     Unknown, false, false},
    {"--vc3_1080p_1235",           NO_ESSENCE_GROUP,      VC3_1080p_1235, false, false},
    {"--vc3_1080p_1237",           NO_ESSENCE_GROUP,      VC3_1080p_1237, false, false},
    {"--vc3_1080p_1238",           NO_ESSENCE_GROUP,      VC3_1080p_1238, false, false},
    {"--vc3_1080i_1241",           NO_ESSENCE_GROUP,      VC3_1080i_1241, false, false},
    {"--vc3_1080i_1242",           NO_ESSENCE_GROUP,      VC3_1080i_1242, false, false},
    {"--vc3_1080i_1243",           NO_ESSENCE_GROUP,      VC3_1080i_1243, false, false},
    {"--vc3_1080i_1244",           NO_ESSENCE_GROUP,      VC3_1080i_1244, false, false},
    {"--vc3_720p_1250",            NO_ESSENCE_GROUP,      VC3_720p_1250, false, false},
    {"--vc3_720p_1251",            NO_ESSENCE_GROUP,      VC3_720p_1251, false, false},
    {"--vc3_720p_1252",            NO_ESSENCE_GROUP,      VC3_720p_1252, false, false},
    {"--vc3_1080p_1253",           NO_ESSENCE_GROUP,      VC3_1080p_1253, false, false},
    {"--vc3_720p_1258",            NO_ESSENCE_GROUP,      VC3_720p_1258, false, false},
    {"--vc3_1080p_1259",           NO_ESSENCE_GROUP,      VC3_1080p_1259, false, false},
    {"--vc3_1080i_1260",           NO_ESSENCE_GROUP,      VC3_1080i_1260, false, false},
    {"--vc3_dnxhr_444",            NO_ESSENCE_GROUP,      VC3_DNXHR_444, false, false},
    {"--vc3_dnxhr_hqx",            NO_ESSENCE_GROUP,      VC3_DNXHR_HQX, false, false},
    {"--vc3_dnxhr_hq",             NO_ESSENCE_GROUP,      VC3_DNXHR_HQ, false, false},
    {"--vc3_dnxhr_sq",             NO_ESSENCE_GROUP,      VC3_DNXHR_SQ, false, false},
    {"--vc3_dnxhr_lb",             NO_ESSENCE_GROUP,      VC3_DNXHR_LB, false, false},
    {"--pcm",                      NO_ESSENCE_GROUP,      WAVE_PCM, false, false},
    {"--wave",                     NO_ESSENCE_GROUP,      WAVE_PCM, false, false},
    {"--anc",                      NO_ESSENCE_GROUP,      ANC_Data, false, false},
    {"--vbi",                      NO_ESSENCE_GROUP,      VBI_Data, false, false},
    {"--tt",                       NO_ESSENCE_GROUP,      Timed_Text, false, false},
};
// clang-format on

template <size_t N>
bool is_listed(const char *const (&names)[N], const char *arg) {
  for (const char *name : names) {
    if (strcmp(name, arg) == 0) return true;
  }
  return false;
}

// The formatted-input conversions of unsigned numbers take a minus sign and wrap, so a value
// meant to be unsigned is refused when its first non-blank character is '-'.
bool is_unsigned_text(const char *arg) {
  while (isspace((unsigned char)*arg)) arg++;
  return *arg != '-';
}

}  // namespace

void usage_ref(const char *cmd) {
  fprintf(stderr, "%s\n", get_zur_version_info(ZUR_NAME).c_str());
  fprintf(stderr, "Run '%s -h' to show detailed commandline usage.\n", strip_path(cmd).c_str());
  fprintf(stderr, "\n");
}

void usage(const char *cmd) {
  printf("%s\n", get_zur_version_info(ZUR_NAME).c_str());
  printf("Create MXF files from raw essence files\n");
  printf("\n");
  printf("Usage: %s <<Options>> [<<Input Options>> <Input>]+\n", strip_path(cmd).c_str());
  printf("Options (* means option is required):\n");
  printf("  -h | --help             Show usage and exit\n");
  printf("  -v | --version          Print version info\n");
  printf("  -l <file>               Log filename. Default log to stderr/stdout\n");
  printf("  --log-level <level>     Set the log level. 0=debug, 1=info, 2=warning, 3=error. Default is 1\n");
  printf(
      "  -t <type>               Clip type: as02, op1a, imf, avid, d10, rdd9, as10, as11op1a, as11d10, as11rdd9 or wave.\n");
  printf("                          Default is op1a\n");
  printf("* -o <name>               as02: bundle name\n");
  printf("                          op1a/imf/d10/rdd9/as10/as11*/wave: output filename (pattern)\n");
  printf("                          avid: filename prefix; each track's file gets '_v1.mxf', '_a1.mxf', ...\n");
  printf("  --ess-type-names <names> A comma separated list of 4 names for video, audio, data and mixed\n");
  printf("                          essence types used in the {type} filename pattern variable.\n");
  printf("                          Default is 'video,audio,data,mixed'\n");
  printf("  --prod-info <cname>\n");
  printf("              <pname>\n");
  printf("              <ver>\n");
  printf("              <verstr>\n");
  printf("              <uid>\n");
  printf("                          Set the product info in the Identification set:\n");
  printf("                          company and product name, version <major>.<minor>.<patch>.<build>.<release>,\n");
  printf("                          version string and product UID <uuid>\n");
  printf("  --create-date <tstamp>  Set the creation date in the Identification set. Default is 'now'\n");
  printf("  -f <rate>               Set the frame rate, overriding any frame rate parsed from the essence.\n");
  printf("                          <rate> is <num>/<den>, or one of 23976 (24000/1001), 2997 (30000/1001),\n");
  printf("                          5994 (60000/1001) or a whole number of frames per second\n");
  printf("  --dflt-rate <rate>      Frame rate used when no other rate is known. Default is 25/1\n");
  printf("  -y <hh:mm:sscff>        Start timecode. Default 00:00:00:00\n");
  printf("                          The c character in the pattern should be ':' for non-drop frame; any other\n");
  printf("                          character indicates drop frame\n");
  printf("  --clip <name>           Set the clip name\n");
  printf("  --dur <frame>           Set the duration in frames in frame rate units. Default is minimum input\n");
  printf("                          duration\n");
  printf("  --rt <factor>           Wrap at realtime rate x <factor>, where <factor> is a floating point value\n");
  printf("                          greater than 0\n");
  printf("  --part <interval>       Video essence partition interval in frames, or seconds with 's' suffix.\n");
  printf("                          Default single partition\n");
  printf("  --avcihead <format> <file> <offset>\n");
  printf("                          Default AVC-Intra sequence header data (512 bytes) to use when the input file\n");
  printf("                          does not have it\n");
  printf("                          <format> is a comma separated list of one or more of the following integer\n");
  printf("                          values, or 'all':\n");
  for (size_t i = 0; i < get_num_avci_header_formats(); i++)
    printf("                              %2zu: %s\n", i, get_avci_header_format_string(i));
  printf("                          <file> is the file holding the headers, 512 bytes per format in list order\n");
  printf("                          <offset> is the byte offset in the file of the first header\n");
  printf("  --ps-avcihead           Use the built-in Panasonic AVC-Intra sequence header data for these formats:\n");
  printf("                              ");
  for (size_t i = 0; i < get_num_ps_avci_header_formats(); i++) {
    if (i > 0) printf(i % 4 == 0 ? ",\n                              " : ", ");
    printf("%s", get_ps_avci_header_format_string(i));
  }
  printf("\n");
  printf("  --track-map <expr>      Map input audio channels to output tracks. Default is 'mono'\n");
  printf("                          See below for details of the <expr> format\n");
  printf("  --dump-track-map        Dump the output audio track map to stderr.\n");
  printf("                          The dumps consists of a list of output tracks, where each output track\n");
  printf("                          channel is shown as '<output track channel> <- <input channel>'\n");
  printf("  --dump-track-map-exit   Same as --dump-track-map, but exit immediately afterwards\n");
  printf("  --head-fill <bytes>     Reserve at least <bytes> of fill after the header metadata\n");
  printf("  --track-mca-labels <scheme> <file>\n");
  printf("                          op1a/rdd9: add the MCA labels of the label file <file> to the sound tracks.\n");
  printf("                          <scheme> names the labels' scheme, such as 'as11'\n");
  printf("  --audio-layout <label>  Set the channel assignment label of every sound track's WAVE descriptor:\n");
  printf("                          'as11-mode-0', 'as11-mode-1', 'as11-mode-2', 'imf', 'adm' or a SMPTE UL\n");
  printf("                          ('urn:smpte:ul:...'), UUID ('urn:uuid:...') or 32 hexadecimal characters\n");
  printf("  --mp-uid <umid>         Set the material package UID\n");
  printf("  --fp-uid <umid>         op1a/d10/rdd9/as10: set the file source package UID\n");
  printf("  --xml-scheme-id <id>    Set the XML payload scheme identifier of the next --embed-xml document;\n");
  printf("                          'as11' gives the AS-11 identifier\n");
  printf("  --xml-lang <tag>        Set the RFC 5646 language tag of the next --embed-xml document\n");
  printf("  --embed-xml <file>      op1a/d10/rdd9/as10: embed the XML document in the file\n");
  printf("  op1a/rdd9/as10:\n");
  printf("    --fixed-part          rdd9/as10: every partition but the last holds exactly the --part interval\n");
  printf("    --out-start <offset>  Offset of the first output frame (precharge)\n");
  printf("    --out-end <offset>    Frames after the last output frame (rollout)\n");
  printf("    --single-pass         Write the file in one pass; the header and body partitions stay incomplete\n");
  printf("    --file-md5            Single pass with an MD5 checksum of the file, logged at the end\n");
  printf("    --repeat-index        Repeat the index table segments in the footer partition\n");
  printf("    --ard-zdf-hdf         Use the ARD ZDF HDF profile\n");
  printf("  op1a:\n");
  printf("    --no-tc-track         Leave out the timecode tracks\n");
  printf("    --min-part            Only a header and a footer partition\n");
  printf("    --body-part           Separate body partitions for the essence, none for the index\n");
  printf("    --mp-track-num        Material package track numbers give the track order\n");
  printf("    --aes-3               Map the sound as AES-3\n");
  printf("    --kag-size-512        KAG size 512\n");
  printf("    --primary-package     The Preface names the file source package as primary package\n");
  printf("    --index-follows       The index partition follows the essence partition\n");
  printf("    --st379-2             Signal ST 379-2 with the container constraints sub-descriptor\n");
  printf("    --clip-wrap           Clip wrap a single sound track\n");
  printf("    --ard-zdf-xdf         Use the ARD ZDF XDF profile\n");
  printf("    --use-avc-subdesc     Describe AVC-Intra with the AVC sub-descriptor\n");
  printf("  op1a/d10/rdd9/as10:\n");
  printf("    --seq-off <value>     Sound sample sequence offset (0 to 255); d10 sound tracks default to 0\n");
  printf("  d10:\n");
  printf("    --d10-mute <flags>    Muted sound channels: up to 8 '0' or '1' characters, channel 1 last\n");
  printf("    --d10-invalid <flags> Sound channels flagged invalid, in the same form\n");
  printf("  as02:\n");
  printf("    --mic-type <type>     Media integrity check type in the manifest: 'md5' or 'none'. Default is 'md5'\n");
  printf("    --mic-file            The check of every essence component covers its entire file\n");
  printf("    --shim-name <name>    Set the ShimName element value in shim.xml. Default is '%s'\n", DEFAULT_SHIM_NAME);
  printf("    --shim-id <id>        Set the ShimID element value in shim.xml. Default is '%s'\n", DEFAULT_SHIM_ID);
  printf("    --shim-annot <str>    Set the AnnotationText element value in shim.xml. Default is '%s'\n",
         DEFAULT_SHIM_ANNOTATION);
  printf("  as10:\n");
  printf("    --shim-name <name>    The AS-10 shim; required. The known shims are: %s\n",
         get_as10_shim_names().c_str());
  printf("    --mpeg-checks [<file>] Check the MPEG-2 descriptor values, optionally against the file's values\n");
  printf("    --loose-checks        Accepted: the checks always only log their findings\n");
  printf("    --print-checks        Print the default descriptor values and report the descriptors found\n");
  printf("    --max-same-warnings <value> The most warnings of one kind. Default 3\n");
  printf("  as10/as11op1a/as11d10/as11rdd9:\n");
  printf("    --dm <fwork> <name> <value> Set a descriptive metadata framework property. <fwork> is 'as10',\n");
  printf("                          'as11' or 'dpp'\n");
  printf("    --dm-file <fwork> <name> Read the framework properties of <fwork> from a file\n");
  printf("  as11op1a/as11d10/as11rdd9:\n");
  printf("    --seg <name>          Read the AS-11 segmentation from a file\n");
  printf("    --spec-id <id>        Add the AS-11 specification identifier labels of 'as11-x1' to 'as11-x9'\n");
  printf("  avid:\n");
  printf("    --project <name>      Set the project name\n");
  printf("    --tape <name>         Source tape name\n");
  printf("    --import <name>       Source import name: a file:// URL or a file path\n");
  printf("    --aux <hh:mm:sscff>   Up to 5 comma separated auxiliary timecodes\n");
  printf("    --comment <string>    Add a user comment\n");
  printf("    --desc <string>       Add a description\n");
  printf("    --tag <name> <value>  Add a user comment with that name\n");
  printf("    --locator <position> <comment> <color>\n");
  printf("                          Add a locator at <position> ('o?hh:mm:sscff'; a leading 'o' makes it an\n");
  printf("                          offset from the start) with <color> white, red, yellow, green, cyan, blue,\n");
  printf("                          magenta or black\n");
  printf("    --umid-type <type>    UMID type: uuid, aafsdk or old-aafsdk. Default aafsdk\n");
  printf("    --mp-created <tstamp> Set the material package creation date\n");
  printf("    --psp-uid <umid>      Set the tape or import source package UID\n");
  printf("    --psp-created <tstamp> Set the tape or import source package creation date\n");
  printf("    --allow-no-avci-head  Allow AVC-Intra inputs without the sequence header\n");
  printf("    --avid-gf             Write growing files\n");
  printf("    --avid-gf-dur <dur>   Growing files with this duration shown while they grow\n");
  printf("  op1a/avid:\n");
  printf("    --force-no-avci-head  Strip the AVC-Intra sequence header from every frame\n");
  printf("  wave:\n");
  printf("    --orig <name>         The originator in the bext chunk. Default '%s'\n", DEFAULT_BEXT_ORIGINATOR);
  printf("\n");
  printf("Input Options (must precede the input to which it applies):\n");
  printf("  -a <n:d>                Override or set the image aspect ratio. Default is 16:9\n");
  printf("  --bsar                  D-10 only: write the aspect ratio into the video bitstream\n");
  printf("  --afd <value>           Active Format Descriptor code (1 to 255)\n");
  printf("  -c <depth>              Component depth for uncompressed, DV100 and RDD 36 video: 8 or 10\n");
  printf(
      "  --height <value>        Input video height; uncompressed video default is the production aperture height\n");
  printf("  --signal-std <value>    Signal standard: none, bt601, bt1358, st347, st274, st296, st349 or st428\n");
  printf(
      "  --frame-layout <value>  Frame layout: fullframe, separatefield, singlefield, mixedfield or segmentedframe\n");
  printf("  --field-dom <value>     Field dominance: 1 or 2\n");
  printf("  --video-line-map <value>\n");
  printf("                          Video line map: two line numbers separated by a ','\n");
  printf("  --transfer-ch <value>   Transfer characteristic: a 'urn:smpte:ul:' label or bt470, bt709, st240, st274,\n");
  printf("                          bt1361, linear, dcdm, iec61966, bt2020, st2084 or hlg\n");
  printf("  --coding-eq <value>     Coding equations: a label or bt601, bt709, st240, ycgco, gbr or bt2020\n");
  printf("  --color-prim <value>    Color primaries: a label or st170, bt470, bt709, bt2020, dcdm or p3\n");
  printf(
      "  --color-siting <value>  Color siting: cositing, horizmp, 3tap, quincunx, bt601, linealt, vertmp or unknown\n");
  printf("  --black-level <value>   CDCI black reference level\n");
  printf("  --white-level <value>   CDCI white reference level\n");
  printf("  --color-range <value>   CDCI color range\n");
  printf("  --comp-max-ref <value>  RGBA component maximum reference level\n");
  printf("  --comp-min-ref <value>  RGBA component minimum reference level\n");
  printf("  --scan-dir <value>      RGBA scanning direction\n");
  printf("  --display-primaries <value>\n");
  printf("                          Mastering display primaries: six unsigned integers separated by ','\n");
  printf("  --display-white-point <value>\n");
  printf("                          Mastering display white point: two unsigned integers separated by ','\n");
  printf("  --display-max-luma <value>\n");
  printf("                          Mastering display maximum luminance\n");
  printf("  --display-min-luma <value>\n");
  printf("                          Mastering display minimum luminance\n");
  printf("  --rdd36-opaque          Treat RDD 36 4444 video as opaque: the Alpha Sample Depth property is left out\n");
  printf("  --active-width <value>  Active area width\n");
  printf("  --active-height <value> Active area height\n");
  printf("  --active-x-offset <value>\n");
  printf("                          Active area X offset\n");
  printf("  --active-y-offset <value>\n");
  printf("                          Active area Y offset\n");
  printf("  --display-f2-offset <value>\n");
  printf("                          Default Display F2 Offset when the essence gives none\n");
  printf("  --center-cut-4-3        Add the Alternative Center Cut 4:3 label\n");
  printf("  --center-cut-14-9       Add the Alternative Center Cut 14:9 label\n");
  printf("  -s <bps>                Audio sampling rate numerator for raw pcm. Default 48000\n");
  printf("  -q <bps>                Audio quantization bits per sample for raw pcm. Either 16 or 24. Default 16\n");
  printf("  --audio-chan <count>    Audio channel count for raw pcm. Default 1\n");
  printf(
      "  --locked <bool>         Indicate that the number of audio samples is locked to the video. Either true or false\n");
  printf("  --audio-ref <level>     Audio reference level, number of dBm for 0VU (-128 to 127)\n");
  printf("  --dial-norm <value>     Gain to be applied to normalize perceived loudness of the clip (-128 to 127)\n");
  printf("  --ref-image-edit-rate <rate>\n");
  printf("                          Reference Image Edit Rate of the sound descriptor\n");
  printf("  --ref-audio-align-level <value>\n");
  printf("                          Reference Audio Alignment Level of the sound descriptor\n");
  printf("  --off <bytes>           Skip <bytes> at the start of the next input file\n");
  printf("  --maxlen <bytes>        Maximum number of essence data bytes to read from the next input file\n");
  printf("  --fill-pattern-gaps     Fill gaps in a numbered file sequence by repeating the file before the gap\n");
  printf(
      "  --track-num <num>       Set the output track number. Default is the last track number of the same kind plus 1\n");
  printf(
      "  --avci-guess <i/p>      Guess interlaced (i) or progressive (p) AVC-Intra for 1080p25/i50 and 1080p30/i60\n");
  printf("                          frame sizes instead of using the H.264 frame_mbs_only_flag\n");
  printf("  --fixed-size            D-10 frames have a fixed size: only the first frame is parsed\n");
  printf("  --vc2-mode <mode>       VC-2 wrapping mode: 0 passes the input through, 1 (the default) also removes\n");
  printf("                          auxiliary and padding data and completes the sequence in each frame\n");
  printf("  --no-chna-chunk         Do not carry the input's 'chna' chunk across\n");
  printf("  --trk-out-start <offset>\n");
  printf("                          AS-02: the output start offset (precharge) of the track\n");
  printf("  --trk-out-end <offset>  AS-02: the output end offset (rollout) of the track\n");
  printf("  --anc-const <size>      Set the constant ANC data frame <size>\n");
  printf("  --vbi-const <size>      Set the constant VBI data frame <size>\n");
  printf("  --klv <key>             Essence is wrapped in KLV. The <key> value is a 32 hex digit key, an\n");
  printf("                          8 hex digit track number (optionally prefixed by '0x') or 's', meaning\n");
  printf("                          the key is read from the file\n");
  printf("\n");
  printf("Inputs:\n");
  printf("  --dv <name>             Raw DV video input file (25, 50 or 100 Mbps)\n");
  printf("  --iecdv25 <name>        Raw IEC DV 25 video input file\n");
  printf("  --dvbased25 <name>      Raw DV-Based DV 25 video input file\n");
  printf("  --dv50 <name>           Raw DV 50 video input file\n");
  printf("  --dv100_1080i <name>    Raw DV 100 1080i video input file\n");
  printf("  --dv100_720p <name>     Raw DV 100 720p video input file\n");
  printf("  --d10 <name>            Raw D10 video input file (30, 40 or 50 Mbps)\n");
  printf("  --d10_30 <name>         Raw D10 30Mbps video input file\n");
  printf("  --d10_40 <name>         Raw D10 40Mbps video input file\n");
  printf("  --d10_50 <name>         Raw D10 50Mbps video input file\n");
  printf("  --avci <name>           Raw AVC-Intra video input file (50, 100 or 200 Mbps)\n");
  printf("  --avci200_1080i <name>  Raw AVC-Intra 200 1080i video input file\n");
  printf("  --avci200_1080p <name>  Raw AVC-Intra 200 1080p video input file\n");
  printf("  --avci200_720p <name>   Raw AVC-Intra 200 720p video input file\n");
  printf("  --avci100_1080i <name>  Raw AVC-Intra 100 1080i video input file\n");
  printf("  --avci100_1080p <name>  Raw AVC-Intra 100 1080p video input file\n");
  printf("  --avci100_720p <name>   Raw AVC-Intra 100 720p video input file\n");
  printf("  --avci50_1080i <name>   Raw AVC-Intra 50 1080i video input file\n");
  printf("  --avci50_1080p <name>   Raw AVC-Intra 50 1080p video input file\n");
  printf("  --avci50_720p <name>    Raw AVC-Intra 50 720p video input file\n");
  printf("  --avc <name>            Raw AVC video input file\n");
  printf("  --avc_baseline <name>   Raw AVC Baseline profile video input file\n");
  printf("  --avc_constr_baseline <name> Raw AVC Constrained Baseline profile video input file\n");
  printf("  --avc_main <name>       Raw AVC Main profile video input file\n");
  printf("  --avc_extended <name>   Raw AVC Extended profile video input file\n");
  printf("  --avc_high <name>       Raw AVC High profile video input file\n");
  printf("  --avc_high_10 <name>    Raw AVC High 10 profile video input file\n");
  printf("  --avc_high_422 <name>   Raw AVC High 422 profile video input file\n");
  printf("  --avc_high_444 <name>   Raw AVC High 444 profile video input file\n");
  printf("  --avc_high_10_intra <name> Raw AVC High 10 Intra profile video input file\n");
  printf("  --avc_high_422_intra <name> Raw AVC High 422 Intra profile video input file\n");
  printf("  --avc_high_444_intra <name> Raw AVC High 444 Intra profile video input file\n");
  printf("  --avc_cavlc_444 <name>  Raw AVC CAVLC 444 profile video input file\n");
  printf("  --unc <name>            Raw uncompressed SD UYVY 422 video input file\n");
  printf("  --unc_1080i <name>      Raw uncompressed HD 1080i UYVY 422 video input file\n");
  printf("  --unc_1080p <name>      Raw uncompressed HD 1080p UYVY 422 video input file\n");
  printf("  --unc_720p <name>       Raw uncompressed HD 720p UYVY 422 video input file\n");
  printf("  --unc_3840 <name>       Raw uncompressed UHD 3840x2160 UYVY 422 video input file\n");
  printf("  --avid_alpha <name>     Raw Avid alpha component SD video input file\n");
  printf("  --avid_alpha_1080i <name> Raw Avid alpha component HD 1080i video input file\n");
  printf("  --avid_alpha_1080p <name> Raw Avid alpha component HD 1080p video input file\n");
  printf("  --avid_alpha_720p <name> Raw Avid alpha component HD 720p video input file\n");
  printf("  --mpeg2lg <name>        Raw MPEG-2 Long GOP video input file\n");
  printf("  --mpeg2lg_422p_ml_576i <name>, --mpeg2lg_mp_ml_576i <name>, --mpeg2lg_422p_hl_1080i <name>,\n");
  printf("  --mpeg2lg_422p_hl_1080p <name>, --mpeg2lg_422p_hl_720p <name>, --mpeg2lg_mp_hl_1920_1080i <name>,\n");
  printf("  --mpeg2lg_mp_hl_1920_1080p <name>, --mpeg2lg_mp_hl_1440_1080i <name>,\n");
  printf("  --mpeg2lg_mp_hl_1440_1080p <name>, --mpeg2lg_mp_hl_720p <name>, --mpeg2lg_mp_h14_1080i <name>,\n");
  printf("  --mpeg2lg_mp_h14_1080p <name>\n");
  printf("                          Raw MPEG-2 Long GOP video input file of that profile, level and format\n");
  printf("  --mjpeg21 <name>, --mjpeg31 <name>, --mjpeg101 <name>, --mjpeg201 <name>, --mjpeg41m <name>,\n");
  printf("  --mjpeg101m <name>, --mjpeg151s <name>\n");
  printf("                          Raw Avid MJPEG video input file of that resolution\n");
  printf("  --jxs_rgba <name>       Raw JPEG XS RGBA video input file\n");
  printf("  --jxs_cdci <name>       Raw JPEG XS CDCI video input file\n");
  printf("  --rdd36_422_proxy <name>, --rdd36_422_lt <name>, --rdd36_422 <name>, --rdd36_422_hq <name>,\n");
  printf("  --rdd36_4444 <name>, --rdd36_4444_xq <name>\n");
  printf("                          Raw RDD-36 video input file of that profile\n");
  printf("  --j2c_cdci <name>       Raw JPEG 2000 codestream CDCI video input file\n");
  printf("  --j2c_rgba <name>       Raw JPEG 2000 codestream RGBA video input file\n");
  printf("  --vc2 <name>            Raw VC2 video input file\n");
  printf("  --vc3 <name>            Raw VC3/DNxHD video input file\n");
  printf("  --vc3_1080p_1235 <name>, --vc3_1080p_1237 <name>, --vc3_1080p_1238 <name>, --vc3_1080i_1241 <name>,\n");
  printf("  --vc3_1080i_1242 <name>, --vc3_1080i_1243 <name>, --vc3_1080i_1244 <name>, --vc3_720p_1250 <name>,\n");
  printf("  --vc3_720p_1251 <name>, --vc3_720p_1252 <name>, --vc3_1080p_1253 <name>, --vc3_720p_1258 <name>,\n");
  printf("  --vc3_1080p_1259 <name>, --vc3_1080i_1260 <name>, --vc3_dnxhr_444 <name>, --vc3_dnxhr_hqx <name>,\n");
  printf("  --vc3_dnxhr_hq <name>, --vc3_dnxhr_sq <name>, --vc3_dnxhr_lb <name>\n");
  printf("                          Raw VC3/DNxHD video input file of that compression id\n");
  printf("  --pcm <name>            Raw PCM audio input file\n");
  printf("  --wave <name>           Wave PCM audio input file\n");
  printf("  --anc <name>            Raw ST 436 Ancillary data. Requires the --anc-const or --klv option\n");
  printf("  --vbi <name>            Raw ST 436 Vertical Blanking Interval data. Requires the --vbi-const or\n");
  printf("                          --klv option\n");
  printf("  --tt <manifest>         Timed Text manifest file\n");
  printf("\n");
  printf("  The --j2c_* and --jxs_* inputs take a numbered file sequence where <name> holds one integer\n");
  printf("  conversion such as %%d or %%06d, one frame per file\n");
  printf("\n");
  printf("Notes:\n");
  printf(" - <tstamp> is one of the following forms:\n");
  printf("     'now' for the current date and time\n");
  printf("     YYYY-MM-DDThh:mm:ss:qm where qm is in units of 1/250th second\n");
  printf(" - <uuid> is 32 hexadecimal digits, optionally prefixed by 'urn:uuid:' and with '-' and '.' between\n");
  printf("   bytes\n");
  printf(" - The filename pattern variables are {type}, {mp_uuid}, {mp_umid}, {fp_uuid} and {fp_umid}; a\n");
  printf("   variable written with an upper case first letter gives its value in upper case\n");
  printf(" - The track map <expr> is 'mono', 'stereo', 'singlemca' or a definition:\n");
  printf("     groups separated by ';'. A group starting with 'm' maps each of its channels to a mono track,\n");
  printf("     any other group maps all its channels to one track. A group holds input channel numbers\n");
  printf("     (counted from 0 over all audio inputs), ranges '<first>-<last>' and silence channels\n");
  printf("     's<count>' (at most %u), separated by ','; the group 'x' (or 'mx') takes the channels not\n",
         TrackMapper::MAX_SILENCE_CHANNELS);
  printf("     mapped so far\n");
  printf("   Examples:\n");
  printf("     '0,1;2,3' gives 2 stereo tracks, 'm0-3' gives 4 mono tracks,\n");
  printf("     '0-5;mx' gives a 6 channel track and a mono track for each remaining channel,\n");
  printf("     '0,s1' gives a stereo track whose second channel is silent\n");
}

namespace {

// The general options that only switch a setting on.
struct FlagOption {
  const char *name;
  bool Settings::*value;
};
const FlagOption FLAG_OPTIONS[] = {
    {"--mic-file", &Settings::mic_file},
    {"--print-checks", &Settings::print_checks},
    {"--fixed-part", &Settings::fixed_part},
    {"--single-pass", &Settings::single_pass},
    {"--file-md5", &Settings::file_md5},
    {"--no-tc-track", &Settings::no_tc_track},
    {"--min-part", &Settings::min_part},
    {"--body-part", &Settings::body_part},
    {"--repeat-index", &Settings::repeat_index},
    {"--mp-track-num", &Settings::mp_track_num},
    {"--aes-3", &Settings::aes_3},
    {"--kag-size-512", &Settings::kag_size_512},
    {"--primary-package", &Settings::primary_package},
    {"--index-follows", &Settings::index_follows},
    {"--st379-2", &Settings::st379_2},
    {"--clip-wrap", &Settings::clip_wrap},
    {"--ard-zdf-hdf", &Settings::ard_zdf_hdf},
    {"--ard-zdf-xdf", &Settings::ard_zdf_xdf},
    {"--allow-no-avci-head", &Settings::allow_no_avci_head},
    {"--avid-gf", &Settings::avid_gf},
    {"--force-no-avci-head", &Settings::force_no_avci_head},
    {"--use-avc-subdesc", &Settings::use_avc_subdesc},
};

const FlagOption *find_flag_option(const char *opt) {
  for (const FlagOption &row : FLAG_OPTIONS) {
    if (strcmp(row.name, opt) == 0) return &row;
  }
  return nullptr;
}

// Reports a command-line error: the short reference, then the message; gives the exit code.
class CommandLine {
 public:
  explicit CommandLine(const char *cmd) : mCmd(cmd) {}

  int Error(const char *format, ...) KIV_PRINTF_FORMAT(2, 3) {
    usage_ref(mCmd);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    return 1;
  }

 private:
  const char *mCmd;
};

}  // namespace

int read_general_options(int argc, char **argv, int *index, Settings *settings_out, TrackMapper *track_mapper) {
  Settings &settings = *settings_out;
  CommandLine cmdline(argv[0]);
  int &cmdln_index = *index;
  for (cmdln_index = 1; cmdln_index < argc; cmdln_index++) {
    const char *opt = argv[cmdln_index];
    bool have_value = cmdln_index + 1 < argc;
    const char *value = have_value ? argv[cmdln_index + 1] : nullptr;
#define KIV_NEED_VALUE() \
  if (!have_value) return cmdline.Error("Missing argument for Option '%s'\n", opt)
#define KIV_INVALID_VALUE() return cmdline.Error("Invalid value '%s' for Option '%s'\n", value, opt)

    if (strcmp(opt, "--help") == 0 || strcmp(opt, "-h") == 0) {
      usage(argv[0]);
      return 0;
    } else if (strcmp(opt, "--version") == 0 || strcmp(opt, "-v") == 0) {
      if (argc == 2) {
        printf("%s\n", get_zur_version_info(ZUR_NAME).c_str());
        return 0;
      }
      settings.version_asked = true;
      continue;
    } else if (strcmp(opt, "-l") == 0) {
      KIV_NEED_VALUE();
      settings.log_filename = value;
    } else if (strcmp(opt, "--log-level") == 0) {
      KIV_NEED_VALUE();
      if (!is_unsigned_text(value) || !parse_log_level(value, &settings.log_level)) KIV_INVALID_VALUE();
    } else if (strcmp(opt, "-t") == 0) {
      KIV_NEED_VALUE();
      if (!parse_clip_type(value, &settings.clip_type, &settings.clip_sub_type)) KIV_INVALID_VALUE();
      settings.clip_type_name = value;
    } else if (strcmp(opt, "-o") == 0) {
      KIV_NEED_VALUE();
      settings.output_name = value;
    } else if (strcmp(opt, "--ess-type-names") == 0) {
      KIV_NEED_VALUE();
      if (!parse_essence_type_names(value, &settings.essence_type_names)) KIV_INVALID_VALUE();
    } else if (strcmp(opt, "--prod-info") == 0) {
      if (cmdln_index + 5 >= argc) return cmdline.Error("Missing arguments for Option '%s'\n", opt);
      const char **values = (const char **)&argv[cmdln_index + 1];
      if (!is_unsigned_text(values[2]) ||
          !parse_product_info(values, 5, &settings.company_name, &settings.product_name, &settings.product_version,
                              &settings.version_string, &settings.product_uid)) {
        return cmdline.Error("Invalid values '%s' etc. for Option '%s'\n", values[0], opt);
      }
      settings.product_info_set = true;
      cmdln_index += 5;
      continue;
    } else if (strcmp(opt, "--create-date") == 0) {
      KIV_NEED_VALUE();
      if (!parse_timestamp(value, &settings.creation_date)) KIV_INVALID_VALUE();
      settings.creation_date_set = true;
    } else if (strcmp(opt, "-f") == 0) {
      KIV_NEED_VALUE();
      if (!is_unsigned_text(value) || !parse_frame_rate(value, &settings.frame_rate)) KIV_INVALID_VALUE();
      settings.frame_rate_set = true;
    } else if (strcmp(opt, "--dflt-rate") == 0) {
      KIV_NEED_VALUE();
      if (!is_unsigned_text(value) || !parse_frame_rate(value, &settings.default_frame_rate)) KIV_INVALID_VALUE();
    } else if (strcmp(opt, "-y") == 0) {
      KIV_NEED_VALUE();
      settings.start_timecode_str = value;
    } else if (strcmp(opt, "--clip") == 0) {
      KIV_NEED_VALUE();
      settings.clip_name = value;
    } else if (strcmp(opt, "--dur") == 0) {
      KIV_NEED_VALUE();
      long long duration;
      if (!parse_int(value, &duration) || duration < 0) KIV_INVALID_VALUE();
      settings.duration = duration;
    } else if (strcmp(opt, "--rt") == 0) {
      KIV_NEED_VALUE();
      if (!parse_float(value, &settings.rt_factor) || !(settings.rt_factor > 0)) KIV_INVALID_VALUE();
      settings.realtime = true;
    } else if (strcmp(opt, "--avcihead") == 0) {
      if (cmdln_index + 3 >= argc) return cmdline.Error("Missing argument for Option '%s'\n", opt);
      if (!parse_avci_header(argv[cmdln_index + 1], argv[cmdln_index + 2], argv[cmdln_index + 3],
                             &settings.avci_header_inputs)) {
        return cmdline.Error("Invalid values '%s', '%s', '%s' for Option '%s'\n", argv[cmdln_index + 1],
                             argv[cmdln_index + 2], argv[cmdln_index + 3], opt);
      }
      cmdln_index += 2;  // the first two of the three values
    } else if (strcmp(opt, "--ps-avcihead") == 0) {
      settings.ps_avci_header = true;
      continue;
    } else if (strcmp(opt, "--track-map") == 0) {
      KIV_NEED_VALUE();
      if (!track_mapper->ParseMapDef(value)) KIV_INVALID_VALUE();
      settings.track_map_set = true;
    } else if (strcmp(opt, "--dump-track-map") == 0) {
      settings.dump_track_map = true;
      continue;
    } else if (strcmp(opt, "--dump-track-map-exit") == 0) {
      settings.dump_track_map = true;
      settings.dump_track_map_exit = true;
      continue;
    } else if (strcmp(opt, "--regtest") == 0) {
      KIV_REGRESSION_TEST = true;
      continue;
    } else if (strcmp(opt, "--regtest-end") == 0) {
      KIV_NEED_VALUE();
      long long count;
      if (!parse_int(value, &count) || count < 0) KIV_INVALID_VALUE();
      KIV_REGRESSION_TEST = true;
      settings.regtest_end = count;
    } else if (strcmp(opt, "--regtest-real") == 0) {
      KIV_REGRESSION_TEST = true;
      settings.regtest_real = true;
      continue;
    } else if (strcmp(opt, "--part") == 0) {
      // converted once the clip's frame rate is known
      KIV_NEED_VALUE();
      settings.partition_interval_str = value;
    } else if (const FlagOption *flag = find_flag_option(opt)) {
      settings.*flag->value = true;
      continue;
    } else if (strcmp(opt, "--head-fill") == 0) {
      KIV_NEED_VALUE();
      int64_t size;
      if (!parse_bytes_size(value, &size) || size < 0 || size > UINT32_MAX) KIV_INVALID_VALUE();
      settings.head_fill = (uint32_t)size;
      settings.head_fill_set = true;
    } else if (strcmp(opt, "--out-start") == 0 || strcmp(opt, "--out-end") == 0) {
      KIV_NEED_VALUE();
      long long offset;
      if (!parse_int(value, &offset) || offset < 0) KIV_INVALID_VALUE();
      (strcmp(opt, "--out-start") == 0 ? settings.output_start_offset : settings.output_end_offset) = offset;
    } else if (strcmp(opt, "--seq-off") == 0) {
      KIV_NEED_VALUE();
      int offset;
      if (!parse_int(value, &offset) || offset < 0 || offset > 255) KIV_INVALID_VALUE();
      settings.seq_off = (uint8_t)offset;
      settings.seq_off_set = true;
    } else if (strcmp(opt, "--d10-mute") == 0 || strcmp(opt, "--d10-invalid") == 0) {
      KIV_NEED_VALUE();
      bool mute = strcmp(opt, "--d10-mute") == 0;
      if (!parse_d10_sound_flags(value, mute ? &settings.d10_mute_flags : &settings.d10_invalid_flags))
        KIV_INVALID_VALUE();
    } else if (strcmp(opt, "--mp-uid") == 0 || strcmp(opt, "--fp-uid") == 0 || strcmp(opt, "--psp-uid") == 0) {
      KIV_NEED_VALUE();
      bool mp = strcmp(opt, "--mp-uid") == 0, fp = strcmp(opt, "--fp-uid") == 0;
      if (!parse_umid(value, mp ? &settings.mp_uid : fp ? &settings.fp_uid : &settings.psp_uid)) KIV_INVALID_VALUE();
      (mp ? settings.mp_uid_set : fp ? settings.fp_uid_set : settings.psp_uid_set) = true;
    } else if (strcmp(opt, "--mp-created") == 0 || strcmp(opt, "--psp-created") == 0) {
      KIV_NEED_VALUE();
      bool mp = strcmp(opt, "--mp-created") == 0;
      if (!parse_timestamp(value, mp ? &settings.mp_created : &settings.psp_created)) KIV_INVALID_VALUE();
      (mp ? settings.mp_created_set : settings.psp_created_set) = true;
    } else if (strcmp(opt, "--mic-type") == 0) {
      KIV_NEED_VALUE();
      if (!parse_mic_type(value, &settings.mic_type)) KIV_INVALID_VALUE();
    } else if (strcmp(opt, "--mpeg-checks") == 0) {
      // the file name is optional: an argument that looks like an option is none
      if (have_value && value[0] != '-') {
        settings.mpeg_checks_file = value;
        cmdln_index++;
      }
      continue;
    } else if (strcmp(opt, "--loose-checks") == 0) {
      continue;  // the checks only ever log
    } else if (strcmp(opt, "--max-same-warnings") == 0) {
      KIV_NEED_VALUE();
      int count;
      if (!parse_int(value, &count) || count < 0) KIV_INVALID_VALUE();
      settings.max_same_warnings = (uint32_t)count;
    } else if (strcmp(opt, "--shim-name") == 0) {
      KIV_NEED_VALUE();
      settings.shim_name = value;
      string upper_name = value;
      transform(upper_name.begin(), upper_name.end(), upper_name.begin(),
                [](unsigned char c) { return (char)toupper(c); });
      settings.as10_helper->SetFrameworkProperty("as10", "ShimName", upper_name.c_str());
    } else if (strcmp(opt, "--shim-id") == 0) {
      KIV_NEED_VALUE();
      settings.shim_id = value;
    } else if (strcmp(opt, "--shim-annot") == 0) {
      KIV_NEED_VALUE();
      settings.shim_annot = value;
    } else if (strcmp(opt, "--dm") == 0) {
      if (cmdln_index + 3 >= argc) return cmdline.Error("Missing argument(s) for Option '%s'\n", opt);
      const char *fwork = argv[cmdln_index + 1], *name = argv[cmdln_index + 2], *prop_value = argv[cmdln_index + 3];
      if ((settings.as10_helper->SupportFrameworkType(fwork) &&
           !settings.as10_helper->SetFrameworkProperty(fwork, name, prop_value)) ||
          (settings.as11_helper->SupportFrameworkType(fwork) &&
           !settings.as11_helper->SetFrameworkProperty(fwork, name, prop_value))) {
        return cmdline.Error("Failed to set '%s' framework property '%s' to '%s'\n", fwork, name, prop_value);
      }
      cmdln_index += 3;
      continue;
    } else if (strcmp(opt, "--dm-file") == 0) {
      if (cmdln_index + 2 >= argc) return cmdline.Error("Missing argument(s) for Option '%s'\n", opt);
      const char *fwork = argv[cmdln_index + 1], *filename = argv[cmdln_index + 2];
      if ((settings.as10_helper->SupportFrameworkType(fwork) &&
           !settings.as10_helper->ParseFrameworkFile(fwork, filename)) ||
          (settings.as11_helper->SupportFrameworkType(fwork) &&
           !settings.as11_helper->ParseFrameworkFile(fwork, filename))) {
        return cmdline.Error("Failed to parse '%s' framework file '%s'\n", fwork, filename);
      }
      settings.framework_filenames.push_back(filename);
      cmdln_index += 2;
      continue;
    } else if (strcmp(opt, "--seg") == 0) {
      KIV_NEED_VALUE();
      settings.segmentation_filename = value;
    } else if (strcmp(opt, "--spec-id") == 0) {
      KIV_NEED_VALUE();
      if (!settings.as11_helper->ParseSpecificationId(value)) KIV_INVALID_VALUE();
    } else if (strcmp(opt, "--xml-scheme-id") == 0) {
      KIV_NEED_VALUE();
      if (!AS11Helper::ParseXMLSchemeId(value, &settings.pending_xml.scheme_id) &&
          !parse_mxf_auid(value, &settings.pending_xml.scheme_id)) {
        KIV_INVALID_VALUE();
      }
    } else if (strcmp(opt, "--xml-lang") == 0) {
      KIV_NEED_VALUE();
      settings.pending_xml.language = value;
    } else if (strcmp(opt, "--embed-xml") == 0) {
      KIV_NEED_VALUE();
      settings.pending_xml.filename = value;
      settings.embed_xml.push_back(settings.pending_xml);
      settings.pending_xml = EmbedXMLInfo();
    } else if (strcmp(opt, "--project") == 0) {
      KIV_NEED_VALUE();
      settings.project_name = value;
    } else if (strcmp(opt, "--tape") == 0) {
      KIV_NEED_VALUE();
      settings.tape_name = value;
    } else if (strcmp(opt, "--import") == 0) {
      KIV_NEED_VALUE();
      settings.import_name = value;
    } else if (strcmp(opt, "--aux") == 0) {
      KIV_NEED_VALUE();
      const char *start = value;
      while (true) {
        const char *end = strchr(start, ',');
        settings.aux_timecode_strs.push_back(end ? string(start, end - start) : string(start));
        if (!end) break;
        start = end + 1;
      }
    } else if (strcmp(opt, "--comment") == 0) {
      KIV_NEED_VALUE();
      settings.user_comments["Comments"] = value;
    } else if (strcmp(opt, "--desc") == 0) {
      if (!have_value) return cmdline.Error("Missing argument for %s\n", opt);
      settings.user_comments["Descript"] = value;
    } else if (strcmp(opt, "--tag") == 0) {
      if (cmdln_index + 2 >= argc) return cmdline.Error("Missing argument(s) for %s\n", opt);
      settings.user_comments[argv[cmdln_index + 1]] = argv[cmdln_index + 2];
      cmdln_index += 2;
      continue;
    } else if (strcmp(opt, "--locator") == 0) {
      if (cmdln_index + 3 >= argc) return cmdline.Error("Missing argument(s) for %s\n", opt);
      LocatorOption locator;
      locator.position_text = argv[cmdln_index + 1];
      locator.position = 0;
      locator.comment = argv[cmdln_index + 2];
      if (!parse_color(argv[cmdln_index + 3], &locator.color))
        return cmdline.Error("Failed to read --locator <color> value '%s'\n", argv[cmdln_index + 3]);
      settings.locators.push_back(locator);
      cmdln_index += 3;
      continue;
    } else if (strcmp(opt, "--umid-type") == 0) {
      KIV_NEED_VALUE();
      if (!parse_avid_umid_type(value, &settings.umid_type)) KIV_INVALID_VALUE();
    } else if (strcmp(opt, "--avid-gf-dur") == 0) {
      KIV_NEED_VALUE();
      long long duration;
      if (!parse_int(value, &duration) || duration < 0) KIV_INVALID_VALUE();
      settings.avid_gf_duration = duration;
      settings.avid_gf = true;
    } else if (strcmp(opt, "--wave-chunk-data") == 0) {
      if (cmdln_index + 2 >= argc) {
        usage(argv[0]);
        fprintf(stderr, "Missing argument(s) for option '%s'\n", opt);
        return 1;
      }
      const char *id = argv[cmdln_index + 2];
      size_t id_size = strlen(id);
      if (id_size == 0 || id_size > 4) {
        usage(argv[0]);
        fprintf(stderr, "Invalid Wave chunk id '%s' for option '%s'\n", id, opt);
        return 1;
      }
      WaveChunkData data;
      data.filename = argv[cmdln_index + 1];
      memset(data.id.id, ' ', sizeof(data.id.id));
      memcpy(data.id.id, id, id_size);
      settings.wave_chunk_data.push_back(data);
      cmdln_index += 2;
      continue;
    } else if (strcmp(opt, "--chna-audio-ids") == 0) {
      if (!have_value) {
        usage(argv[0]);
        fprintf(stderr, "Missing argument(s) for option '%s'\n", opt);
        return 1;
      }
      settings.chna_audio_ids_filename = value;
    } else if (strcmp(opt, "--orig") == 0) {
      KIV_NEED_VALUE();
      settings.originator = value;
    } else if (strcmp(opt, "--track-mca-labels") == 0) {
      if (cmdln_index + 2 >= argc) return cmdline.Error("Missing argument(s) for Option '%s'\n", opt);
      settings.track_mca_labels.push_back(make_pair(string(argv[cmdln_index + 1]), string(argv[cmdln_index + 2])));
      cmdln_index += 2;
      continue;
    } else if (strcmp(opt, "--audio-layout") == 0) {
      KIV_NEED_VALUE();
      if (!ZurMCALabelHelper::ParseAudioLayoutMode(value, &settings.audio_layout) &&
          !parse_mxf_auid(value, &settings.audio_layout)) {
        KIV_INVALID_VALUE();
      }
    } else {
      break;
    }
    cmdln_index++;  // past the option's value
#undef KIV_NEED_VALUE
#undef KIV_INVALID_VALUE
  }
  return -1;
}

// The picture input options that take an unsigned number into a field of their own.
struct UnsignedPictureOption {
  const char *name;
  uint32_t RawInput::*value;
  bool RawInput::*is_set;  // null: none
  bool zero_allowed;
};
const UnsignedPictureOption UNSIGNED_PICTURE_OPTIONS[] = {
    {"--width", &RawInput::input_width, nullptr, false},
    {"--height", &RawInput::input_height, nullptr, false},
    {"--black-level", &RawInput::black_ref_level, &RawInput::black_ref_level_set, true},
    {"--white-level", &RawInput::white_ref_level, &RawInput::white_ref_level_set, true},
    {"--color-range", &RawInput::color_range, &RawInput::color_range_set, true},
    {"--comp-max-ref", &RawInput::component_max_ref, &RawInput::component_max_ref_set, true},
    {"--comp-min-ref", &RawInput::component_min_ref, &RawInput::component_min_ref_set, true},
    {"--display-max-luma", &RawInput::mastering_display_max_luminance, &RawInput::mastering_display_max_luminance_set,
     true},
    {"--display-min-luma", &RawInput::mastering_display_min_luminance, &RawInput::mastering_display_min_luminance_set,
     true},
    {"--active-width", &RawInput::active_width, &RawInput::active_width_set, true},
    {"--active-height", &RawInput::active_height, &RawInput::active_height_set, true},
    {"--active-x-offset", &RawInput::active_x_offset, &RawInput::active_x_offset_set, true},
    {"--active-y-offset", &RawInput::active_y_offset, &RawInput::active_y_offset_set, true},
};

// One picture input option into the input; false when the option is none of them. *result is
// the exit code of a refused value, *num_values the number of values taken.
static bool read_picture_input_option(CommandLine &cmdline, const char *opt, const char *value, RawInput *input,
                                      int *result, int *num_values) {
  *num_values = 0;
  if (strcmp(opt, "--bsar") == 0) {
    input->set_bs_aspect_ratio = true;
    return true;
  } else if (strcmp(opt, "--rdd36-opaque") == 0) {
    input->rdd36_opaque = true;
    input->rdd36_opaque_set = true;
    return true;
  } else if (strcmp(opt, "--center-cut-4-3") == 0) {
    input->center_cut_4_3 = true;
    input->center_cut_4_3_set = true;
    return true;
  } else if (strcmp(opt, "--center-cut-14-9") == 0) {
    input->center_cut_14_9 = true;
    input->center_cut_14_9_set = true;
    return true;
  }

  const UnsignedPictureOption *unsigned_option = nullptr;
  for (const UnsignedPictureOption &row : UNSIGNED_PICTURE_OPTIONS) {
    if (strcmp(row.name, opt) == 0) unsigned_option = &row;
  }
  static const char *const VALUE_OPTIONS[] = {
      "-a",
      "--afd",
      "-c",
      "--signal-std",
      "--frame-layout",
      "--field-dom",
      "--video-line-map",
      "--transfer-ch",
      "--coding-eq",
      "--color-prim",
      "--color-siting",
      "--scan-dir",
      "--display-primaries",
      "--display-white-point",
      "--display-f2-offset",
  };
  if (!unsigned_option && !is_listed(VALUE_OPTIONS, opt)) return false;

  *num_values = 1;
  if (!value) {
    *result = cmdline.Error("Missing argument for Option '%s'\n", opt);
    return true;
  }
  bool ok = true;
  if (unsigned_option) {
    unsigned int number;
    ok = is_unsigned_text(value) && parse_int(value, &number) && (number > 0 || unsigned_option->zero_allowed);
    if (ok) {
      input->*unsigned_option->value = number;
      if (unsigned_option->is_set) input->*unsigned_option->is_set = true;
    }
  } else if (strcmp(opt, "-a") == 0) {
    int num, den;
    ok = parse_int_pair(value, ':', &num, &den) && num > 0 && den > 0;
    if (ok) {
      input->aspect_ratio = {num, den};
      input->aspect_ratio_set = true;
    }
  } else if (strcmp(opt, "--afd") == 0) {
    int afd;
    ok = parse_int(value, &afd) && afd > 0 && afd < 256;
    if (ok) {
      input->afd = (uint8_t)afd;
      input->afd_set = true;
    }
  } else if (strcmp(opt, "-c") == 0) {
    int depth;
    ok = parse_int(value, &depth) && (depth == 8 || depth == 10);
    if (ok) {
      input->component_depth = (uint32_t)depth;
      input->component_depth_set = true;
    }
  } else if (strcmp(opt, "--signal-std") == 0) {
    ok = input->signal_standard_set = parse_signal_standard(value, &input->signal_standard);
  } else if (strcmp(opt, "--frame-layout") == 0) {
    ok = input->frame_layout_set = parse_frame_layout(value, &input->frame_layout);
  } else if (strcmp(opt, "--field-dom") == 0) {
    ok = input->field_dominance_set = parse_field_dominance(value, &input->field_dominance);
  } else if (strcmp(opt, "--video-line-map") == 0) {
    ok = input->video_line_map_set = parse_video_line_map(value, &input->video_line_map);
  } else if (strcmp(opt, "--transfer-ch") == 0) {
    ok = input->transfer_ch_set = parse_transfer_ch(value, &input->transfer_ch);
  } else if (strcmp(opt, "--coding-eq") == 0) {
    ok = input->coding_equations_set = parse_coding_equations(value, &input->coding_equations);
  } else if (strcmp(opt, "--color-prim") == 0) {
    ok = input->color_primaries_set = parse_color_primaries(value, &input->color_primaries);
  } else if (strcmp(opt, "--color-siting") == 0) {
    ok = input->color_siting_set = parse_color_siting(value, &input->color_siting);
  } else if (strcmp(opt, "--scan-dir") == 0) {
    // Stored as the low byte of the number, as given.
    unsigned int direction;
    ok = is_unsigned_text(value) && parse_int(value, &direction);
    if (ok) {
      input->scanning_direction = (uint8_t)direction;
      input->scanning_direction_set = true;
    }
  } else if (strcmp(opt, "--display-primaries") == 0) {
    ok = input->mastering_display_primaries_set =
        parse_three_color_primaries(value, &input->mastering_display_primaries);
  } else if (strcmp(opt, "--display-white-point") == 0) {
    ok = input->mastering_display_white_point_set = parse_color_primary(value, &input->mastering_display_white_point);
  } else if (strcmp(opt, "--display-f2-offset") == 0) {
    int offset;
    ok = parse_int(value, &offset);
    if (ok) {
      input->display_f2_offset = offset;
      input->display_f2_offset_set = true;
    }
  }
  if (!ok) *result = cmdline.Error("Invalid value '%s' for Option '%s'\n", value, opt);
  return true;
}

// One sound, data or reading input option into the input; false when the option is none of
// them. *result is the exit code of a refused value, *num_values the number of values taken.
static bool read_sound_and_reading_input_option(CommandLine &cmdline, const char *opt, const char *value,
                                                RawInput *input, int *result, int *num_values) {
  *num_values = 0;
  if (strcmp(opt, "--fill-pattern-gaps") == 0) {
    input->fill_pattern_gaps = true;
    return true;
  } else if (strcmp(opt, "--fixed-size") == 0) {
    input->d10_fixed_frame_size = true;
    return true;
  } else if (strcmp(opt, "--no-chna-chunk") == 0) {
    input->no_chna_chunk = true;
    return true;
  }
  static const char *const VALUE_OPTIONS[] = {
      "-s",
      "-q",
      "--audio-chan",
      "--locked",
      "--audio-ref",
      "--dial-norm",
      "--ref-image-edit-rate",
      "--ref-audio-align-level",
      "--off",
      "--maxlen",
      "--track-num",
      "--avci-guess",
      "--vc2-mode",
      "--trk-out-start",
      "--trk-out-end",
  };
  if (!is_listed(VALUE_OPTIONS, opt)) return false;

  *num_values = 1;
  if (!value) {
    *result = cmdline.Error("Missing argument for Option '%s'\n", opt);
    return true;
  }
  bool ok = true;
  unsigned int unsigned_number = 0;
  int number = 0;
  long long bytes = 0;
  if (strcmp(opt, "-s") == 0) {
    ok = is_unsigned_text(value) && parse_int(value, &unsigned_number) && unsigned_number > 0 &&
         unsigned_number <= INT32_MAX;
    if (ok) input->sampling_rate = {(int32_t)unsigned_number, 1};
  } else if (strcmp(opt, "-q") == 0) {
    ok = parse_int(value, &number) && (number == 16 || number == 24);
    if (ok) input->bits_per_sample = (uint32_t)number;
  } else if (strcmp(opt, "--audio-chan") == 0) {
    ok = is_unsigned_text(value) && parse_int(value, &unsigned_number) && unsigned_number > 0;
    if (ok) input->channel_count = unsigned_number;
  } else if (strcmp(opt, "--locked") == 0) {
    ok = input->locked_set = parse_bool(value, &input->locked);
  } else if (strcmp(opt, "--audio-ref") == 0 || strcmp(opt, "--dial-norm") == 0) {
    bool is_ref = strcmp(opt, "--audio-ref") == 0;
    ok = parse_int(value, &number) && number >= -128 && number <= 127;
    if (ok) {
      (is_ref ? input->audio_ref_level : input->dial_norm) = (int8_t)number;
      (is_ref ? input->audio_ref_level_set : input->dial_norm_set) = true;
    }
  } else if (strcmp(opt, "--ref-image-edit-rate") == 0) {
    ok = input->ref_image_edit_rate_set = parse_frame_rate(value, &input->ref_image_edit_rate);
  } else if (strcmp(opt, "--ref-audio-align-level") == 0) {
    // Stored as the low byte of the number, as given.
    ok = parse_int(value, &number);
    if (ok) {
      input->ref_audio_align_level = (int8_t)(uint8_t)number;
      input->ref_audio_align_level_set = true;
    }
  } else if (strcmp(opt, "--off") == 0 || strcmp(opt, "--trk-out-start") == 0 || strcmp(opt, "--trk-out-end") == 0) {
    ok = parse_int(value, &bytes) && bytes >= 0;
    if (ok) {
      if (strcmp(opt, "--off") == 0)
        input->file_start_offset = bytes;
      else if (strcmp(opt, "--trk-out-start") == 0)
        input->output_start_offset = bytes;
      else
        input->output_end_offset = bytes;
    }
  } else if (strcmp(opt, "--maxlen") == 0) {
    ok = parse_int(value, &bytes) && bytes > 0;
    if (ok) input->max_length = bytes;
  } else if (strcmp(opt, "--track-num") == 0) {
    ok = is_unsigned_text(value) && parse_int(value, &unsigned_number);
    if (ok) {
      input->track_number = unsigned_number;
      input->track_number_set = true;
    }
  } else if (strcmp(opt, "--avci-guess") == 0) {
    ok = strcmp(value, "i") == 0 || strcmp(value, "p") == 0;
    if (ok) {
      input->avci_guess_interlaced = value[0] == 'i';
      input->avci_guess_progressive = value[0] == 'p';
    }
  } else if (strcmp(opt, "--vc2-mode") == 0) {
    ok = parse_vc2_mode(value, &input->vc2_mode_flags);
  }
  if (!ok) *result = cmdline.Error("Invalid value '%s' for Option '%s'\n", value, opt);
  return true;
}

int read_inputs(int argc, char **argv, int *index, vector<RawInput> *inputs) {
  CommandLine cmdline(argv[0]);
  int &cmdln_index = *index;
  RawInput input;
  init_input(&input);
  bool have_anc = false;
  bool have_vbi = false;
  int result = -1;
  for (; cmdln_index < argc && result < 0; cmdln_index++) {
    const char *opt = argv[cmdln_index];
    bool have_value = cmdln_index + 1 < argc;
    const char *value = have_value ? argv[cmdln_index + 1] : nullptr;

    if (strcmp(opt, "--anc-const") == 0 || strcmp(opt, "--vbi-const") == 0) {
      uint32_t *size = strcmp(opt, "--anc-const") == 0 ? &input.anc_const_size : &input.vbi_const_size;
      if (!have_value)
        result = cmdline.Error("Missing argument for Option '%s'\n", opt);
      else if (!is_unsigned_text(value) || !parse_int(value, size))
        result = cmdline.Error("Invalid value '%s' for Option '%s'\n", value, opt);
      cmdln_index++;
      continue;
    }
    if (strcmp(opt, "--klv") == 0) {
      if (!have_value)
        result = cmdline.Error("Missing argument for Option '%s'\n", opt);
      else if (!parse_klv_opt(value, &input.klv_key, &input.klv_track_num))
        result = cmdline.Error("Invalid value '%s' for Option '%s'\n", value, opt);
      input.parse_klv = true;
      cmdln_index++;
      continue;
    }
    int num_values;
    if (read_picture_input_option(cmdline, opt, value, &input, &result, &num_values) ||
        read_sound_and_reading_input_option(cmdline, opt, value, &input, &result, &num_values)) {
      cmdln_index += num_values;
      continue;
    }
    if (strcmp(opt, "--wave-chunks") == 0 || strcmp(opt, "--adm-wave-chunk") == 0) {
      // the only input options whose errors come with the full usage text
      if (!have_value) {
        usage(argv[0]);
        fprintf(stderr, "Missing argument for Option '%s'\n", opt);
        result = 1;
      } else if (!(strcmp(opt, "--wave-chunks") == 0 ? parse_wave_chunk_refs(value, input.wave_chunk_refs)
                                                     : parse_adm_wave_chunk_ref(value, input.wave_chunk_refs))) {
        usage(argv[0]);
        fprintf(stderr, "Invalid value '%s' for Option '%s'\n", value, opt);
        result = 1;
      }
      cmdln_index++;
      continue;
    }

    const InputTypeOption *type_option = nullptr;
    for (const InputTypeOption &row : INPUT_TYPE_OPTIONS) {
      if (strcmp(row.name, opt) == 0) {
        type_option = &row;
        break;
      }
    }
    if (!type_option) break;

    if (!have_value) {
      if (type_option->full_usage_on_missing) {
        usage(argv[0]);
        fprintf(stderr, "Missing argument for input '%s'\n", opt);
        result = 1;
      } else {
        result = cmdline.Error("Missing argument for input '%s'\n", opt);
      }
      break;
    }
    if (type_option->essence_type == ANC_Data || type_option->essence_type == VBI_Data) {
      // One input of each kind, with a frame size or KLV wrapping to split it into frames.
      bool is_anc = type_option->essence_type == ANC_Data;
      bool *seen = is_anc ? &have_anc : &have_vbi;
      if (*seen) {
        result = cmdline.Error("Multiple '%s' inputs are not permitted\n", opt);
        break;
      }
      if ((is_anc ? input.anc_const_size : input.vbi_const_size) == 0 && !input.parse_klv) {
        result = cmdline.Error(is_anc ? "Missing or zero '--anc-const' or '--klv' options for input '%s'\n"
                                      : "Missing or zero '--vbi-const' option for input '%s'\n",
                               opt);
        break;
      }
      *seen = true;
    }

    if (type_option->allows_pattern && strchr(value, '%'))
      input.file_pattern = value;
    else
      input.filename = value;
    input.essence_type_group = type_option->group;
    input.essence_type = type_option->essence_type;
    input.is_wave = strcmp(opt, "--wave") == 0;
    input.type_option = type_option->name;
    inputs->push_back(input);  // the list entry takes over the owned objects
    init_input(&input);
    cmdln_index++;
  }
  clear_input(&input);  // input options after the last input are dropped
  return result;
}

int check_settings(int argc, char **argv, int index, const vector<RawInput> &inputs, Settings *settings) {
  CommandLine cmdline(argv[0]);
  if (index < argc) return cmdline.Error("Unknown Input Option '%s'\n", argv[index]);
  if (inputs.empty()) return cmdline.Error("No raw inputs given\n");
  string clip_type_str = clip_type_to_string(settings->clip_type, settings->clip_sub_type);
  if ((settings->clip_type == AS02_CLIP_TYPE || settings->clip_type == AVID_CLIP_TYPE) &&
      uses_filename_pattern_variables(settings->output_name)) {
    return cmdline.Error("Clip type '%s' does not support output filename pattern variables\n", clip_type_str.c_str());
  }
  if (!settings->frame_rate_set) settings->frame_rate = settings->default_frame_rate;
  if (settings->clip_sub_type == AS10_CLIP_SUB_TYPE) {
    // the shim can come from "--shim-name" or from the framework's own "ShimName" property
    const char *shim_name = settings->as10_helper->GetShimName();
    if (!shim_name) return cmdline.Error("Set required 'ShimName' property for as10 output");
    settings->as10_shim = get_as10_shim(shim_name);
  }
  if (!settings->product_info_set) {
    settings->company_name = get_kiv_company_name();
    settings->product_name = get_kiv_library_name();
    settings->product_version = get_kiv_mxf_product_version();
    settings->version_string = get_kiv_mxf_version_string();
    settings->product_uid = get_kiv_product_uid();
  }
  if (!settings->track_mca_labels.empty() && settings->clip_type != OP1A_CLIP_TYPE &&
      settings->clip_type != RDD9_CLIP_TYPE) {
    return cmdline.Error(
        "Clip type '%s' takes no MCA audio labels: '--track-mca-labels' is for OP-1A and RDD 9 clips\n",
        clip_type_str.c_str());
  }
  if (settings->clip_wrap && (settings->clip_type != OP1A_CLIP_TYPE || settings->clip_sub_type == AS11_CLIP_SUB_TYPE)) {
    fprintf(stderr, "Ignoring unsupported --clip-wrap option\n");
    settings->clip_wrap = false;
  }
  return -1;
}
