#ifndef KIV_BUILD_INFO_H_
#define KIV_BUILD_INFO_H_

/* Values fixed when the build was configured (see cmake/BuildInfo.cmake). */
#ifdef __cplusplus
extern "C" {
#endif

const char *kiv_build_scm_version(void); /* "unknown" when the tree had no git data */
const char *kiv_build_date(void);        /* "Mmm dd yyyy", UTC */
const char *kiv_build_time(void);        /* "hh:mm:ss", UTC */
long long kiv_build_epoch(void);         /* seconds since 1970, UTC */

#ifdef __cplusplus
}
#endif

#endif
