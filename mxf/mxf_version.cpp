/*
 * Supplies the product version, platform text and source revision text behind five replaceable
 * function pointers, each of which starts out at the default function for its value. The default
 * version and revision texts are worked out from the build's tag description on first use and kept
 * in static storage, so later calls return the same pointer. The regtest functions return
 * constants and have the same signatures, so they can be assigned to the same pointers.
 */
#include "mxf/mxf_version.h"

#include <string.h>

#include "mxf/kiv_build_info.h"
#include "mxf/mxf_utils.h"

const mxfProductVersion *(*mxf_get_version)(void) = mxf_default_get_version;
const char *(*mxf_get_platform_string)(void) = mxf_default_get_platform_string;
const mxfUTF16Char *(*mxf_get_platform_wstring)(void) = mxf_default_get_platform_wstring;
const char *(*mxf_get_scm_version_string)(void) = mxf_default_get_scm_version_string;
const mxfUTF16Char *(*mxf_get_scm_version_wstring)(void) = mxf_default_get_scm_version_wstring;

// Major and minor both 0 mean not worked out yet; mxf_default_get_version tests for that.
static mxfProductVersion g_klvcoreVersion = {0, 0, 0, 0, 0};
static const mxfProductVersion g_regtestVersion = {1, 0, 0, 0, 0};

static char g_scmVersionString[64];
static mxfUTF16Char g_scmVersionWString[64];

// Null, empty and "unknown" all count as no tag, so callers can pass the build's text straight in.
static int have_tag(const char *describeTag) {
  return describeTag && describeTag[0] != 0 && strcmp(describeTag, "unknown") != 0;
}

// With "v1.6-12-gabc1234" the digits between the last two '-' give patch 12 and, without
// uncommitted changes, release 2. Searching from the end lets the tag itself contain '-'.
int mxf_apply_describe_tag(mxfProductVersion *version, const char *describeTag, int anyUncommittedChanges) {
  if (!have_tag(describeTag)) return 0;

  /* the count sits between the second '-' from the end and the last one */
  const char *last = strrchr(describeTag, '-');
  if (!last || last == describeTag) return 0;
  const char *countStart = nullptr;
  for (const char *p = last - 1; p >= describeTag; p--) {
    if (*p == '-') {
      countStart = p + 1;
      break;
    }
  }
  if (!countStart || countStart == last) return 0;

  unsigned long count = 0;
  for (const char *p = countStart; p < last; p++) {
    if (*p < '0' || *p > '9') return 0;
    count = count * 10 + (unsigned long)(*p - '0');
    // Tested after each digit, so count is at most 65535 before the next multiplication and cannot
    // overflow, however many digits there are.
    if (count >= 65536) return 0;
  }

  // The version is written only from here on, after all checks have passed.
  version->patch = (uint16_t)count;
  if (anyUncommittedChanges)
    version->release = 0;
  else
    version->release = count == 0 ? 1 : 2;
  return 1;
}

const mxfProductVersion *mxf_default_get_version(void) {
  if (g_klvcoreVersion.major == 0 && g_klvcoreVersion.minor == 0) {
    g_klvcoreVersion.major = 1;
    g_klvcoreVersion.minor = 6;
    g_klvcoreVersion.patch = 0;
    g_klvcoreVersion.build = 0;
    g_klvcoreVersion.release = 0;
    // Without a usable count this call changes nothing and 1.6.0.0.0 stands.
    mxf_apply_describe_tag(&g_klvcoreVersion, klvcore_git_DescribeTag(), klvcore_git_AnyUncommittedChanges());
  }
  return &g_klvcoreVersion;
}

// The platform that the library was compiled for, from the compiler's predefined macros.
#if defined(__linux__)
#define KLVCORE_TARGET_OS "Linux"
#elif defined(__APPLE__)
#define KLVCORE_TARGET_OS "Darwin"
#elif defined(_WIN32)
#define KLVCORE_TARGET_OS "Windows"
#elif defined(__FreeBSD__)
#define KLVCORE_TARGET_OS "FreeBSD"
#else
#define KLVCORE_TARGET_OS "unknown OS"
#endif

#if defined(__x86_64__) || defined(_M_X64)
#define KLVCORE_TARGET_ARCH "x86_64"
#elif defined(__i386__) || defined(_M_IX86)
#define KLVCORE_TARGET_ARCH "i386"
#elif defined(__aarch64__) || defined(_M_ARM64)
#define KLVCORE_TARGET_ARCH "aarch64"
#elif defined(__arm__) || defined(_M_ARM)
#define KLVCORE_TARGET_ARCH "arm"
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
// Has to be tested before the plain __powerpc64__ case, which would match here too.
#define KLVCORE_TARGET_ARCH "ppc64le"
#elif defined(__powerpc64__)
#define KLVCORE_TARGET_ARCH "ppc64"
#elif defined(__riscv) && __riscv_xlen == 64
#define KLVCORE_TARGET_ARCH "riscv64"
#elif defined(__s390x__)
#define KLVCORE_TARGET_ARCH "s390x"
#else
#define KLVCORE_TARGET_ARCH "unknown architecture"
#endif

#define KLVCORE_PLATFORM_TEXT "klvcore (" KLVCORE_TARGET_OS " " KLVCORE_TARGET_ARCH ")"

const char *mxf_default_get_platform_string(void) { return KLVCORE_PLATFORM_TEXT; }

const mxfUTF16Char *mxf_default_get_platform_wstring(void) { return L"" KLVCORE_PLATFORM_TEXT; }

const char *mxf_default_get_scm_version_string(void) {
  if (g_scmVersionString[0] == 0) {
    const char *describe = klvcore_git_DescribeTag();
    if (!have_tag(describe)) describe = klvcore_git_Describe();
    mxf_snprintf(g_scmVersionString, sizeof(g_scmVersionString),
                 klvcore_git_AnyUncommittedChanges() ? "%s-dirty" : "%s", describe);
  }
  return g_scmVersionString;
}

const mxfUTF16Char *mxf_default_get_scm_version_wstring(void) {
  // Takes the text from the default function, not through mxf_get_scm_version_string, so replacing
  // only that pointer leaves this wide text as it was.
  if (g_scmVersionWString[0] == 0) mxf_utf8_to_utf16(g_scmVersionWString, mxf_default_get_scm_version_string(), 64);
  return g_scmVersionWString;
}

const mxfProductVersion *mxf_regtest_get_version(void) { return &g_regtestVersion; }

const char *mxf_regtest_get_platform_string(void) { return "klvcore (Linux)"; }

const mxfUTF16Char *mxf_regtest_get_platform_wstring(void) { return L"klvcore (Linux)"; }

const char *mxf_regtest_get_scm_version_string(void) { return "regtest-head"; }

const mxfUTF16Char *mxf_regtest_get_scm_version_wstring(void) { return L"regtest-head"; }
