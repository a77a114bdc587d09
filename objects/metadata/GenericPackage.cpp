/*
 * Looks up a package's track by ID and handles its two Avid lists of tagged values, attributes and
 * user comments. The appending methods create the value under the package's own header metadata,
 * which owns it, and then add a strong reference to the list.
 */
#include "mxf/mxf_avid_data_model.h"
#include "objects/extensions/TaggedValue.h"
#include "objects/metadata/SetClasses.h"

using namespace klvobj;

GenericTrack *GenericPackage::findTrack(uint32_t trackId) const {
  for (GenericTrack *track : getTracks()) {
    // A track may lack an ID, so presence is tested before reading it. With duplicate IDs the
    // first track in order wins; no match gives null.
    if (track->haveTrackID() && track->getTrackID() == trackId) return track;
  }
  return 0;
}

std::vector<TaggedValue *> GenericPackage::getAvidAttributes() const {
  return getTaggedValueArrayItem(this, &MXF_ITEM_K(GenericPackage, MobAttributeList));
}

std::vector<TaggedValue *> GenericPackage::getAvidUserComments() const {
  return getTaggedValueArrayItem(this, &MXF_ITEM_K(GenericPackage, UserComments));
}

TaggedValue *GenericPackage::appendAvidAttribute(std::string name, std::string value) {
  return appendAvidAttribute(new TaggedValue(_headerMetadata, name, value));
}

TaggedValue *GenericPackage::appendAvidAttribute(std::string name, int32_t value) {
  return appendAvidAttribute(new TaggedValue(_headerMetadata, name, value));
}

TaggedValue *GenericPackage::appendAvidAttribute(TaggedValue *value) {
  appendStrongRefArrayItem(&MXF_ITEM_K(GenericPackage, MobAttributeList), value);
  return value;
}

TaggedValue *GenericPackage::appendAvidUserComment(std::string name, std::string value) {
  return appendAvidUserComment(new TaggedValue(_headerMetadata, name, value));
}

TaggedValue *GenericPackage::appendAvidUserComment(TaggedValue *value) {
  appendStrongRefArrayItem(&MXF_ITEM_K(GenericPackage, UserComments), value);
  return value;
}
