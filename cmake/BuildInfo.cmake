# Generates kiv_build_info.cpp with the source-control values and build time of this tree.
# A tree without git data (or without tags) still builds: the texts fall back to "unknown".
find_package(Git QUIET)

set(KIV_GIT_POPULATED 0)
set(KIV_GIT_DIRTY 0)
set(KIV_GIT_AUTHOR_NAME "")
set(KIV_GIT_AUTHOR_EMAIL "")
set(KIV_GIT_SHA1 "")
set(KIV_GIT_DATE "")
set(KIV_GIT_SUBJECT "")
set(KIV_GIT_BODY "")
set(KIV_GIT_DESCRIBE "unknown")
set(KIV_GIT_BRANCH "")
set(KIV_GIT_DESCRIBE_TAG "unknown")

# Runs git in the source tree; out is left unchanged when git fails.
function(kiv_git out)
  execute_process(COMMAND ${GIT_EXECUTABLE} --no-optional-locks ${ARGN}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    set(${out} "${value}" PARENT_SCOPE)
  endif()
endfunction()

if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
  kiv_git(KIV_GIT_SHA1 rev-parse --verify HEAD)
endif()
if(KIV_GIT_SHA1 MATCHES "^[0-9a-f]+$")
  set(KIV_GIT_POPULATED 1)
  kiv_git(KIV_GIT_AUTHOR_NAME log -1 --format=%an)
  kiv_git(KIV_GIT_AUTHOR_EMAIL log -1 --format=%ae)
  kiv_git(KIV_GIT_DATE log -1 --format=%ci)
  kiv_git(KIV_GIT_SUBJECT log -1 --format=%s)
  kiv_git(KIV_GIT_BODY log -1 --format=%b)
  kiv_git(KIV_GIT_DESCRIBE rev-parse --short HEAD)
  kiv_git(KIV_GIT_BRANCH rev-parse --abbrev-ref HEAD)
  # tag-count-gcommit; "unknown" when no tag is reachable
  kiv_git(KIV_GIT_DESCRIBE_TAG describe --tags --long)
  set(_kiv_status "")
  kiv_git(_kiv_status status --porcelain --untracked-files=no)
  if(NOT _kiv_status STREQUAL "")
    set(KIV_GIT_DIRTY 1)
  endif()
else()
  set(KIV_GIT_SHA1 "")
endif()

# The texts become C string literals.
foreach(var KIV_GIT_AUTHOR_NAME KIV_GIT_AUTHOR_EMAIL KIV_GIT_SHA1 KIV_GIT_DATE KIV_GIT_SUBJECT
    KIV_GIT_BODY KIV_GIT_DESCRIBE KIV_GIT_BRANCH KIV_GIT_DESCRIBE_TAG)
  string(REPLACE "\\" "\\\\" _kiv_text "${${var}}")
  string(REPLACE "\"" "\\\"" _kiv_text "${_kiv_text}")
  string(REPLACE "\r" "\\r" _kiv_text "${_kiv_text}")
  string(REPLACE "\n" "\\n" _kiv_text "${_kiv_text}")
  set(${var}_C "${_kiv_text}")
endforeach()

# The tree's own description: the tag description when there is one, else the short commit.
if(KIV_GIT_DESCRIBE_TAG STREQUAL "unknown")
  set(KIV_SCM_VERSION "${KIV_GIT_DESCRIBE_C}")
else()
  set(KIV_SCM_VERSION "${KIV_GIT_DESCRIBE_TAG_C}")
endif()
if(KIV_GIT_DIRTY)
  set(KIV_SCM_VERSION "${KIV_SCM_VERSION}-dirty")
endif()

# The build time is that of the configuration that last changed the other values (or
# SOURCE_DATE_EPOCH's, when set): configuring an unchanged tree again then writes the same file,
# which configure_file leaves untouched, so nothing is recompiled or relinked.
set(_kiv_info "${KIV_SCM_VERSION}")
foreach(var KIV_GIT_POPULATED KIV_GIT_DIRTY KIV_GIT_AUTHOR_NAME_C KIV_GIT_AUTHOR_EMAIL_C KIV_GIT_SHA1_C
    KIV_GIT_DATE_C KIV_GIT_SUBJECT_C KIV_GIT_BODY_C KIV_GIT_DESCRIBE_C KIV_GIT_BRANCH_C KIV_GIT_DESCRIBE_TAG_C)
  string(APPEND _kiv_info "\n${${var}}")
endforeach()
string(SHA256 _kiv_info_hash "${_kiv_info}")
set(_kiv_time_file ${CMAKE_BINARY_DIR}/generated/kiv_build_time.cmake)
set(KIV_BUILD_INFO_HASH "")
if(EXISTS ${_kiv_time_file} AND NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  include(${_kiv_time_file})
endif()
if(NOT "${KIV_BUILD_INFO_HASH}" STREQUAL "${_kiv_info_hash}")
  string(TIMESTAMP KIV_BUILD_DATE "%b %d %Y" UTC)
  string(TIMESTAMP KIV_BUILD_TIME "%H:%M:%S" UTC)
  string(TIMESTAMP KIV_BUILD_EPOCH "%s" UTC)
  file(WRITE ${_kiv_time_file} "set(KIV_BUILD_INFO_HASH ${_kiv_info_hash})\n"
    "set(KIV_BUILD_DATE \"${KIV_BUILD_DATE}\")\nset(KIV_BUILD_TIME ${KIV_BUILD_TIME})\n"
    "set(KIV_BUILD_EPOCH ${KIV_BUILD_EPOCH})\n")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/kiv_build_info.cpp.in
  ${CMAKE_BINARY_DIR}/generated/kiv_build_info.cpp @ONLY)
set(KIV_GENERATED_SOURCES ${CMAKE_BINARY_DIR}/generated/kiv_build_info.cpp)
