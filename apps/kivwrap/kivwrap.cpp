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

using namespace std;
using namespace kiv;

#define ZUR_NAME "kivwrap"
#define DEFAULT_BEXT_ORIGINATOR "kiv"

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

// One document to embed as an XML track.
struct EmbedXMLInfo {
  mxfUL scheme_id = g_Null_UL;  // null: the track's default
  const char *language = nullptr;
  const char *filename = nullptr;
};

// One Avid locator; the position is parsed once the clip's frame rate is known.
struct LocatorOption {
  const char *position_text;
  int64_t position;
  Color color;
  string comment;
};

// A file whose content becomes a chunk of the output WAVE file.
struct WaveChunkData {
  const char *filename;
  mxfRIFFChunkIDType id;
};

// The settings of one run, as the command line gives them.
struct Settings {
  const char *log_filename = nullptr;
  LogLevel log_level = INFO_LOG_LEVEL;
  bool version_asked = false;
  ClipWriterType clip_type = OP1A_CLIP_TYPE;
  ClipSubType clip_sub_type = NO_CLIP_SUB_TYPE;
  const char *clip_type_name = "op1a";
  const char *output_name = "";
  map<EssenceType, string> essence_type_names;
  bool product_info_set = false;
  string company_name;
  string product_name;
  mxfProductVersion product_version = {0, 0, 0, 0, 0};
  string version_string;
  mxfUUID product_uid = g_Null_UUID;
  bool creation_date_set = false;
  mxfTimestamp creation_date = {0, 0, 0, 0, 0, 0, 0};
  bool frame_rate_set = false;
  mxfRational frame_rate = {25, 1};
  mxfRational default_frame_rate = {25, 1};
  const char *start_timecode_str = nullptr;
  const char *partition_interval_str = nullptr;
  const char *clip_name = nullptr;
  int64_t duration = -1;
  bool realtime = false;
  float rt_factor = 1.0f;
  vector<AVCIHeaderInput> avci_header_inputs;
  bool ps_avci_header = false;
  bool track_map_set = false;
  bool dump_track_map = false;
  bool dump_track_map_exit = false;
  int64_t regtest_end = -1;
  bool regtest_real = false;

  // MXF file options
  bool head_fill_set = false;
  uint32_t head_fill = 0;
  bool fixed_part = false;
  int64_t output_start_offset = 0;
  int64_t output_end_offset = 0;
  bool seq_off_set = false;
  uint8_t seq_off = 0;
  bool single_pass = false;
  bool file_md5 = false;
  bool no_tc_track = false;
  bool min_part = false;
  bool body_part = false;
  bool repeat_index = false;
  bool mp_track_num = false;
  bool aes_3 = false;
  bool kag_size_512 = false;
  bool primary_package = false;
  bool index_follows = false;
  bool st379_2 = false;
  bool clip_wrap = false;
  bool ard_zdf_hdf = false;
  bool ard_zdf_xdf = false;
  bool use_avc_subdesc = false;
  uint8_t d10_mute_flags = 0;
  uint8_t d10_invalid_flags = 0;
  bool mp_uid_set = false;
  mxfUMID mp_uid = g_Null_UMID;
  bool fp_uid_set = false;
  mxfUMID fp_uid = g_Null_UMID;

  // descriptive metadata, collected by the helpers that main owns
  AS11Helper *as11_helper = nullptr;
  AS10Helper *as10_helper = nullptr;
  const char *segmentation_filename = nullptr;
  vector<const char *> framework_filenames;  // "--dm-file", read with the options

  // AS-02 bundle; the shim name is also the AS-10 shim
  MICType mic_type = MD5_MIC_TYPE;
  bool mic_file = false;
  const char *shim_id = nullptr;
  const char *shim_annot = nullptr;

  // AS-10 checks
  const char *shim_name = nullptr;
  AS10Shim as10_shim = AS10_UNKNOWN_SHIM;
  const char *mpeg_checks_file = nullptr;
  bool print_checks = false;
  uint32_t max_same_warnings = 3;

  // MCA audio labels: the channel assignment of every sound track (null: none) and the label
  // files as (scheme, file name)
  mxfUL audio_layout = g_Null_UL;
  vector<pair<string, string>> track_mca_labels;

  // embedded XML: the pending record, completed by "--embed-xml"
  EmbedXMLInfo pending_xml;
  vector<EmbedXMLInfo> embed_xml;

  // Avid options
  const char *project_name = nullptr;
  const char *tape_name = nullptr;
  const char *import_name = nullptr;
  vector<string> aux_timecode_strs;
  map<string, string> user_comments;
  vector<LocatorOption> locators;
  AvidUMIDType umid_type = AAFSDK_UMID_TYPE;
  bool mp_created_set = false;
  mxfTimestamp mp_created = {0, 0, 0, 0, 0, 0, 0};
  bool psp_uid_set = false;
  mxfUMID psp_uid = g_Null_UMID;
  bool psp_created_set = false;
  mxfTimestamp psp_created = {0, 0, 0, 0, 0, 0, 0};
  bool allow_no_avci_head = false;
  bool force_no_avci_head = false;
  bool avid_gf = false;
  int64_t avid_gf_duration = -1;

  // WAVE options
  const char *originator = DEFAULT_BEXT_ORIGINATOR;
  vector<WaveChunkData> wave_chunk_data;
  const char *chna_audio_ids_filename = nullptr;
};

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

// Phase 1: the general options, up to the first argument that is none. Gives -1 to go on, or
// the exit code.
static int read_general_options(int argc, char **argv, int *index, Settings *settings_out, TrackMapper *track_mapper) {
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

// Phase 2: groups of input options, each closed by an input type option, up to the first
// argument that is none of them. Gives -1 to go on, or the exit code.
static int read_inputs(int argc, char **argv, int *index, vector<RawInput> *inputs) {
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

// The checks that need no input, in order. Gives -1 to go on, or the exit code.
static int check_settings(int argc, char **argv, int index, const vector<RawInput> &inputs, Settings *settings) {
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
  bool all_channels = false;  // every channel, interleaved, for the one output track
};

// The channel of interleaved samples, split out into the buffer.
void take_channel(const RawInput &input, uint32_t input_channel_index, ByteArray *buffer, ChannelSamples *samples) {
  uint32_t channel_size = samples->size / input.channel_count;
  buffer->Allocate(channel_size);
  deinterleave_audio(samples->data, samples->size, input.bits_per_sample, (uint16_t)input.channel_count,
                     (uint16_t)input_channel_index, buffer->GetBytes(), channel_size);
  buffer->SetSize(channel_size);
  samples->data = buffer->GetBytes();
  samples->size = channel_size;
}

// With whole, a WAVE input gives all of its channels at once, as they are interleaved.
ChannelSamples channel_samples(RawInput *input, uint32_t input_channel_index, bool pcm_block_mode, uint32_t count,
                               bool whole, ByteArray *deinterleave_buffer) {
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
    if (input->essence_type == WAVE_PCM && input->channel_count >= 2)
      take_channel(*input, input_channel_index, deinterleave_buffer, &samples);
  } else if (input->klv_reader) {
    samples.size = input->klv_reader->GetValueSize();
    samples.data = input->klv_reader->GetValue();
    samples.num_samples = samples.size > 0 ? 1 : 0;
  } else {
    WaveReader *reader = input->wave_reader;
    samples.num_samples = reader->GetInterleavedSampleCount();
    if (pcm_block_mode && samples.num_samples > count) samples.num_samples = count;
    samples.data = reader->GetInterleavedSamples();
    samples.size = samples.num_samples * reader->GetBlockAlign();
    if (whole)
      samples.all_channels = true;
    else if (input->channel_count >= 2)
      take_channel(*input, input_channel_index, deinterleave_buffer, &samples);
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
    if (samples.all_channels)
      track->WriteInterleavedSamples(samples.data, samples.size, samples.num_samples);
    else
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

    // WAVE inputs are read interleaved and split channel by channel into one reused buffer; one
    // whose channels all go, in their order, to one track is not split at all.
    vector<bool> whole_inputs(inputs.size());
    for (RawInputTrack *input_track : run.input_tracks) {
      RawInput *input = input_track->GetRawInput();
      WaveReader *reader = input->wave_reader;
      if (!reader) continue;
      reader->SetInterleavedRead(true);
      whole_inputs[input - inputs.data()] = input_track->GetOutputTrackCount() == reader->GetNumTracks() &&
                                            input_track->GetOutputTrack(0)->TakesAllChannels(
                                                input_track, reader->GetNumTracks(), reader->GetChannelBlockAlign());
    }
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
                                                     whole_inputs[input - inputs.data()], &deinterleave_buffer);
            if (samples.num_samples == 0) continue;  // an empty KLV value
            write_input_samples(input - inputs.data(), *input, total, pcm_block_mode, input_track->GetOutputTrack(k),
                                input_track->GetOutputChannelIndex(k), samples);
            if (silence_count == 0 && input_track->GetDataDef() == MXF_SOUND_DDEF) silence_count = samples.num_samples;
            if (samples.all_channels) break;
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
