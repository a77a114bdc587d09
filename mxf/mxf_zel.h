#ifndef MXF_ZEL_H_
#define MXF_ZEL_H_

#include <stddef.h>

#include "mxf/mxf_data_model.h"
#include "mxf/mxf_header_metadata.h"

/* A key given as its 16 bytes in storage order. */
#define MXF_ZEL_BYTES(...) \
  { __VA_ARGS__ }

#ifdef __cplusplus
extern "C" {
#endif

/* Key constants of the archive project's sets and items (mxf_zel_data_model.def). */
#define MXF_SET_DEFINITION(parentName, name, key) extern const mxfKey MXF_SET_K(name);
#define MXF_ITEM_DEFINITION(setName, name, key, localTag, typeId, isRequired) \
  extern const mxfKey MXF_ITEM_K(setName, name);
#include "mxf/mxf_zel_data_model.def"

/* One catalogue record: UTF-8 texts with their terminating null (cut at a character boundary
   to fit), dates with a zero time. */
typedef struct {
  char format[7];
  char progTitle[73];
  char epTitle[145];
  mxfTimestamp txDate;
  char magPrefix[2];
  char progNo[9];
  char prodCode[3];
  char spoolStatus[2];
  mxfTimestamp stockDate;
  char spoolDesc[30];
  char memo[121];
  int64_t duration;
  char spoolNo[15];
  char accNo[15];
  char catDetail[11];
  uint32_t itemNo;
} LorcatData;

typedef struct {
  mxfTimestamp creationDate;
  char filename[256];
  LorcatData sourceLorcatData;
  int haveSourceLorcatData;
  LorcatData ltoLorcatData;
  int haveLTOLorcatData;
  uint32_t vtrErrorCount;
  uint32_t pseFailureCount;
  uint32_t digibetaDropoutCount;
  uint32_t timecodeBreakCount;
} ArchiveMXFInfo;

typedef struct {
  int64_t position;
  int16_t redFlash;
  int16_t spatialPattern;
  int16_t luminanceFlash;
  mxfBoolean extendedFailure;
} PSEFailure;

typedef struct {
  int64_t position;
  uint8_t errorCode;
} VTRErrorAtPos;

typedef struct {
  int64_t position;
  int32_t strength;
} DigiBetaDropout;

typedef struct {
  int64_t position;
  uint16_t timecodeType;
} TimecodeBreak;

/* Registers the sets and items of the table; the caller finalises the model. */
int mxf_zel_load_extensions(MXFDataModel *dataModel);

/* 1 for an OP-1a file whose Preface lists the archive project's descriptive metadata scheme. */
int mxf_zel_is_zel_mxf(MXFHeaderMetadata *headerMetadata);

/* Clears info and fills it. Returns 1 when a source catalogue record was found; 0 otherwise,
   also when everything else was read (the counts, creation date, file name and LTO record are
   filled then too). */
int mxf_zel_get_info(MXFHeaderMetadata *headerMetadata, ArchiveMXFInfo *info);

/* 1 when the known issue (a descriptive metadata track's Sequence without its
   StructuralComponents) is absent. */
int mxf_zel_check_issues(MXFHeaderMetadata *headerMetadata);

/* The events of the material package of a metadata-only file, else of the top file package,
   in a new array (malloc; the caller frees it), null with count 0 when there are none. PSE
   failures come from the first PSE track only, the other kinds from every track of their kind.
   On failure the caller's pointer is left as it was. */
int mxf_zel_get_pse_failures(MXFHeaderMetadata *headerMetadata, PSEFailure **failures, size_t *count);
int mxf_zel_get_vtr_errors(MXFHeaderMetadata *headerMetadata, VTRErrorAtPos **errors, size_t *count);
int mxf_zel_get_digibeta_dropouts(MXFHeaderMetadata *headerMetadata, DigiBetaDropout **dropouts, size_t *count);
int mxf_zel_get_timecode_breaks(MXFHeaderMetadata *headerMetadata, TimecodeBreak **breaks, size_t *count);

/* The header metadata of the file's last partition, a footer (a name with "%d" is a page
   file template): 1 with it, 2 when that partition holds none or is no footer (headerMetadata
   set to null), 0 when the file or its random index pack cannot be read. */
int mxf_zel_read_footer_metadata(const char *filename, MXFDataModel *dataModel, MXFHeaderMetadata **headerMetadata);

/* 1 when the header partition pack lists no essence container; 0 otherwise or when it cannot
   be read. */
int mxf_zel_is_metadata_only(const char *filename);

#ifdef __cplusplus
}
#endif

#endif
