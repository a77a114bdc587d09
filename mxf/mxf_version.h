#ifndef MXF_VERSION_H_
#define MXF_VERSION_H_

#include "mxf/mxf_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Replaceable hooks for the identification written into files. The texts are static and must
   not be freed. */
extern const mxfProductVersion *(*mxf_get_version)(void);
extern const char *(*mxf_get_platform_string)(void);
extern const mxfUTF16Char *(*mxf_get_platform_wstring)(void);
extern const char *(*mxf_get_scm_version_string)(void);
extern const mxfUTF16Char *(*mxf_get_scm_version_wstring)(void);

/* 1.6.0.0.0, with the commit count since the build's tag as patch number when it has one. */
const mxfProductVersion *mxf_default_get_version(void);
const char *mxf_default_get_platform_string(void);
const mxfUTF16Char *mxf_default_get_platform_wstring(void);
/* The build's tag description, or its short commit identifier without a tag, with "-dirty"
   after it when the build had uncommitted changes. */
const char *mxf_default_get_scm_version_string(void);
const mxfUTF16Char *mxf_default_get_scm_version_wstring(void);

/* 1.0.0.0.0, "klvcore (Linux)" and "regtest-head". */
const mxfProductVersion *mxf_regtest_get_version(void);
const char *mxf_regtest_get_platform_string(void);
const mxfUTF16Char *mxf_regtest_get_platform_wstring(void);
const char *mxf_regtest_get_scm_version_string(void);
const mxfUTF16Char *mxf_regtest_get_scm_version_wstring(void);

/* How the default version reads a tag description (tag-count-gcommit): a count below 65536
   becomes the patch number and sets the release kind (0 with uncommitted changes, else 1 for
   count 0 and 2 otherwise). Returns 0 and leaves the version alone when the text has no
   count. */
int mxf_apply_describe_tag(mxfProductVersion *version, const char *describeTag, int anyUncommittedChanges);

#ifdef __cplusplus
}
#endif

#endif
