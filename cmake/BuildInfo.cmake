# Generates kiv_build_info.cpp with the source-control text and build time of this tree.
# A tree without git data (or without tags) still builds: the text falls back to "unknown".
find_package(Git QUIET)
set(KIV_SCM_VERSION "")
if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --always --dirty
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE KIV_SCM_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET RESULT_VARIABLE _kiv_git_rc)
  if(NOT _kiv_git_rc EQUAL 0)
    set(KIV_SCM_VERSION "")
  endif()
endif()
if(KIV_SCM_VERSION STREQUAL "")
  set(KIV_SCM_VERSION "unknown")
endif()
string(TIMESTAMP KIV_BUILD_DATE "%b %d %Y" UTC)
string(TIMESTAMP KIV_BUILD_TIME "%H:%M:%S" UTC)
string(TIMESTAMP KIV_BUILD_EPOCH "%s" UTC)
configure_file(${CMAKE_SOURCE_DIR}/cmake/kiv_build_info.cpp.in
  ${CMAKE_BINARY_DIR}/generated/kiv_build_info.cpp @ONLY)
set(KIV_GENERATED_SOURCES ${CMAKE_BINARY_DIR}/generated/kiv_build_info.cpp)
