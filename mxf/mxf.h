#ifndef MXF_H_
#define MXF_H_

/* Every header of the core library. */

#include "mxf/mxf_types.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_check.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "mxf/mxf_list.h"
#include "mxf/mxf_tree.h"
#include "mxf/kiv_build_info.h"

/* The set and item keys of the data model (g_<Set>_set_key, g_<Set>_<Item>_item_key) are
   declared by the data model's own header, included here with it. */

#endif
