/*
 * Defines the key constants of the Avid sets and items and registers the matching definitions with
 * a data model. Keys and registrations are expanded from the same .def list under different macro
 * bodies, so the two stay in step. Loading makes three passes: compound types, then the
 * meta-definition list, then the Avid list.
 */
#include "mxf/mxf_avid_data_model.h"

#include "mxf/mxf_check.h"

/* constexpr so that every key is fixed before any code runs. */
#define MXF_SET_DEFINITION(parentName, name, key) constexpr mxfKey MXF_SET_K(name) = key;
// The tag, type and required flag are dropped in this pass; mxf_avid_load_extensions uses them
// when it expands the list again.
#define MXF_ITEM_DEFINITION(setName, name, key, localTag, typeId, isRequired) \
  constexpr mxfKey MXF_ITEM_K(setName, name) = key;
#include "mxf/mxf_avid_data_model.def"

#define REGISTER_SET_DEF(parentName, name) \
  MXF_CHECK_RETURN(mxf_register_set_def(dataModel, #name, &MXF_SET_K(parentName), &MXF_SET_K(name)))
#define REGISTER_ITEM_DEF(setName, name, localTag, typeId, isRequired)                                                \
  MXF_CHECK_RETURN(mxf_register_item_def(dataModel, #name, &MXF_SET_K(setName), &MXF_ITEM_K(setName, name), localTag, \
                                         typeId, isRequired))

int mxf_avid_load_extensions(MXFDataModel *dataModel) {
  // Carries the type registered last from one expansion to the next, so a member entry belongs to
  // the type entry before it in the list.
  MXFItemType *itemType = nullptr;

  /* the type first: a second load fails here, before anything is registered twice */
#define MXF_COMPOUND_TYPE_DEF(typeId, name) \
  MXF_CHECK_RETURN((itemType = mxf_register_compound_type(dataModel, name, typeId)) != NULL);
#define MXF_COMPOUND_TYPE_MEMBER(name, typeId) \
  MXF_CHECK_RETURN(mxf_register_compound_type_member(itemType, name, typeId));
#include "mxf/mxf_avid_data_model.def"

#define MXF_SET_DEFINITION(parentName, name, key) REGISTER_SET_DEF(parentName, name);
#define MXF_ITEM_DEFINITION(setName, name, key, localTag, typeId, isRequired) \
  REGISTER_ITEM_DEF(setName, name, localTag, typeId, isRequired);
#include "mxf/mxf_avid_metadef_model.def"

#define MXF_SET_DEFINITION(parentName, name, key) REGISTER_SET_DEF(parentName, name);
#define MXF_ITEM_DEFINITION(setName, name, key, localTag, typeId, isRequired) \
  REGISTER_ITEM_DEF(setName, name, localTag, typeId, isRequired);
#include "mxf/mxf_avid_data_model.def"

  return 1;
}
