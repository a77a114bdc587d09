#ifndef KIV_MXF_MCA_LABEL_INDEX_H_
#define KIV_MXF_MCA_LABEL_INDEX_H_

#include <map>

#include "mxf/mxf_types.h"
#include "objects/ValueOperators.h"

namespace klvobj {
class MCALabelSubDescriptor;
class SoundfieldGroupLabelSubDescriptor;
}  // namespace klvobj

namespace kiv {

// The soundfield group and group-of-soundfield-groups labels of the files read, by their MCA
// link id, so that labels of one file can be matched with those of others. The labels belong to
// the readers' header metadata.
class MXFMCALabelIndex {
 public:
  MXFMCALabelIndex() {}
  ~MXFMCALabelIndex() {}

  // Other labels (and null) are ignored; a later label with the same link id replaces the
  // earlier one.
  void RegisterLabel(klvobj::MCALabelSubDescriptor *label);
  void RegisterLabels(const MXFMCALabelIndex *other);

  klvobj::MCALabelSubDescriptor *FindLabel(mxfUUID link_id) const;
  // Whether an audio channel label of the index refers to the group.
  bool IsReferenced(klvobj::SoundfieldGroupLabelSubDescriptor *label) const;

 private:
  std::map<mxfUUID, klvobj::MCALabelSubDescriptor *> mLabels;
};

}  // namespace kiv

#endif
