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
#include "mxf/mxf_file.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_version.h"
#include "mxf/kiv_build_info.h"
#include "mxf/mxf_partition.h"
#include "mxf/mxf_memory_file.h"
#include "mxf/mxf_cache_file.h"
#include "mxf/mxf_page_file.h"
#include "mxf/mxf_rw_intl_file.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_essence_helper.h"
#include "mxf/mxf_primer.h"
#include "mxf/mxf_item_values.h"
#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_header_metadata_io.h"
#include "mxf/mxf_set_validation.h"
#include "mxf/mxf_set_cloning.h"
#include "mxf/mxf_index_table.h"
#include "mxf/mxf_avid_index.h"
#include "mxf/mxf_avid_essence.h"
#include "mxf/mxf_avid_umid.h"
#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_avid_values.h"
#include "mxf/mxf_avid_dictionary.h"
#include "mxf/mxf_avid_metadictionary.h"
#include "mxf/mxf_avid_header_metadata.h"

/* The data model, with its set and item keys (g_<Set>_set_key, g_<Set>_<Item>_item_key). */
#include "mxf/mxf_data_model.h"
#include "mxf/mxf_uu_metadata.h"
#include "mxf/mxf_zel.h"

#endif
