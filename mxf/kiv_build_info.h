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

/* The source-control state of the core library's build. Without git data the flags are 0, the
   texts empty and the two descriptions "unknown". */
int klvcore_git_IsPopulated(void);
int klvcore_git_AnyUncommittedChanges(void);
const char *klvcore_git_AuthorName(void);
const char *klvcore_git_AuthorEmail(void);
const char *klvcore_git_CommitSHA1(void); /* 40 hexadecimal digits */
const char *klvcore_git_CommitDate(void); /* YYYY-MM-DD hh:mm:ss +hhmm */
const char *klvcore_git_CommitSubject(void);
const char *klvcore_git_CommitBody(void);  /* may be empty */
const char *klvcore_git_Describe(void);    /* the short commit identifier */
const char *klvcore_git_Branch(void);      /* "HEAD" for a detached checkout */
const char *klvcore_git_DescribeTag(void); /* tag-count-gcommit, "unknown" without a tag */

#ifdef __cplusplus
}
#endif

#endif
