#include "mxf/mxf_labels_and_keys.h"

/* constexpr so that every constant is fixed before any code runs, whatever the order in which
   other files are initialised. */
#define MXF_NULL_VALUE(type, name) constexpr type name = {};
#define MXF_LABEL(name, ...) constexpr mxfUL name = {__VA_ARGS__};
#define MXF_KEY(name, ...) constexpr mxfKey name = {__VA_ARGS__};
#define MXF_KEY_ALIAS(name, other) constexpr mxfKey name = other;
#define MXF_WRITABLE_KEY(name, ...) mxfKey name = {__VA_ARGS__};
#include "mxf/mxf_labels_and_keys.def"
