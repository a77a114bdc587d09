/*
 * Extracts Avid-specific metadata from the header of an MXF file into plain fields. ReadInfo()
 * clears the object, then gathers the tagged values and locators of the material package, the
 * physical source package, the project name and the resolution ID. It does not call
 * RegisterExtensions(), so the caller must load the Avid definitions into the data model itself.
 * Tagged values form trees that are read recursively under a shared walk record and are owned
 * through raw pointers, which ClearAvidTaggedValues() deletes.
 */
#include "src/avid_mxf/AvidInfo.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_avid_values.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/HeaderMetadata.h"
#include "objects/ObjectIterator.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/MXFCoding.h"

using namespace kiv;
using namespace std;

namespace {

struct TableColor {
  uint16_t red, green, blue;
};

// Indexed by the Color value. The macro drops the colour name, so the rows of the .def file must
// stand in the order of the enum.
const TableColor LOCATOR_COLORS[] = {
#define KIV_AVID_RGB_COLOR(color, red, green, blue) {red, green, blue},
#include "src/avid_mxf/avid_rgb_colors.def"
};

// The values being read (the path from the first) and every value read so far: a value is read
// once, so that a list referring back to a value on the path, or naming a value twice at every
// level, cannot make the walk endless or exponential.
struct TaggedValueWalk {
  vector<const MXFMetadataSet *> path;
  set<const MXFMetadataSet *> entered;
};

AvidTaggedValue *read_tagged_value(klvobj::MetadataSet *set, TaggedValueWalk *walk);

// Appends the readable children of one array item; an absent item adds nothing. The path is tested
// before the entered set, because a value on the path is in both and would otherwise get the wrong
// warning. With 32 values on the path, a further level is dropped. Such a value is not marked as
// entered, so a shallower reference met later can still read it.
void read_tagged_values(klvobj::MetadataSet *set, const mxfUL *item_key, vector<AvidTaggedValue *> *values,
                        TaggedValueWalk *walk) {
  if (!set->haveItem(item_key)) return;
  unique_ptr<klvobj::ObjectIterator> iter(set->getStrongRefArrayItem(item_key));
  while (iter->next()) {
    klvobj::MetadataSet *child = iter->get();
    const MXFMetadataSet *c_child = child->getCMetadataSet();
    const char *reason = nullptr;
    if (find(walk->path.begin(), walk->path.end(), c_child) != walk->path.end())
      reason = "that refers back to itself";
    else if (walk->entered.count(c_child) > 0)
      reason = "that is referenced more than once";
    else if (walk->path.size() >= (size_t)AvidInfo::MAX_TAGGED_VALUE_DEPTH)
      reason = "nested too deeply";
    if (reason) {
      log_warn("Ignoring a tagged value %s\n", reason);
      continue;
    }
    AvidTaggedValue *value = read_tagged_value(child, walk);
    if (value) values->push_back(value);
  }
}

// The set is marked as entered before it is read, so an unreadable value is not tried again
// through a second reference. The caller owns the result.
AvidTaggedValue *read_tagged_value(klvobj::MetadataSet *set, TaggedValueWalk *walk) {
  walk->entered.insert(set->getCMetadataSet());
  mxfUTF16Char *name = nullptr;
  mxfUTF16Char *value = nullptr;
  if (!mxf_avid_read_string_tagged_value(set->getCMetadataSet(), &name, &value)) return nullptr;
  // Held by a unique_ptr until the end, so that an exception from the nested read also deletes the
  // attributes gathered so far.
  unique_ptr<AvidTaggedValue> tagged(new AvidTaggedValue());
  tagged->name = convert_utf16_string(name);
  tagged->value = convert_utf16_string(value);
  // The C library allocated both strings, so they are released with free() once converted.
  free(name);
  free(value);
  // The value is on the path only while its own attributes are read, which lets a list below it be
  // recognised as referring back.
  walk->path.push_back(set->getCMetadataSet());
  read_tagged_values(set, &MXF_ITEM_K(TaggedValue, TaggedValueAttributeList), &tagged->attributes, walk);
  walk->path.pop_back();
  return tagged.release();
}

}  // namespace

// Deleting a value deletes its whole subtree, since each nested value runs this destructor in
// turn.
AvidTaggedValue::~AvidTaggedValue() { AvidInfo::ClearAvidTaggedValues(&attributes); }

// Compares squared distances, which order the colours as true distances would without a square
// root. Floats are used because a channel difference of 65535 squared is 4294836225, too large for
// a 32-bit int. White is taken first without a comparison, so the initial value of smallest does
// not matter.
Color kiv::get_nearest_avid_color(uint16_t red, uint16_t green, uint16_t blue) {
  Color nearest = COLOR_WHITE;
  float smallest = 0.0f;
  for (int i = COLOR_WHITE; i <= COLOR_BLACK; i++) {
    float dr = (float)red - (float)LOCATOR_COLORS[i].red;
    float dg = (float)green - (float)LOCATOR_COLORS[i].green;
    float db = (float)blue - (float)LOCATOR_COLORS[i].blue;
    float distance = dr * dr + dg * dg + db * db;
    if (i == COLOR_WHITE || distance < smallest) {
      smallest = distance;
      nearest = (Color)i;
    }
  }
  return nearest;
}

void AvidInfo::RegisterExtensions(klvobj::HeaderMetadata *header_metadata) {
  klvobj::DataModel *data_model = header_metadata->getDataModel();
  KIV_CHECK(mxf_avid_load_extensions(data_model->getCDataModel()));
  // Finalised after the load, so that the Avid definitions are already in the model.
  data_model->finalise();
}

void AvidInfo::GetAvidTaggedValues(klvobj::MetadataSet *set, const mxfUL *item_key, vector<AvidTaggedValue *> *values) {
  TaggedValueWalk walk;
  read_tagged_values(set, item_key, values, &walk);
}

AvidTaggedValue *AvidInfo::GetAvidTaggedValue(klvobj::MetadataSet *set) {
  TaggedValueWalk walk;
  return read_tagged_value(set, &walk);
}

// Deletes the values and empties the vector, leaving no dangling pointers for a later Reset() or
// the destructor.
void AvidInfo::ClearAvidTaggedValues(vector<AvidTaggedValue *> *values) {
  for (AvidTaggedValue *value : *values) delete value;
  values->clear();
}

AvidInfo::AvidInfo() { Reset(); }

AvidInfo::~AvidInfo() { Reset(); }

// Also gives the plain members their first values, as the constructor does nothing else.
void AvidInfo::Reset() {
  project_name.clear();
  ClearAvidTaggedValues(&material_package_attrs);
  ClearAvidTaggedValues(&user_comments);
  locators.clear();
  locators_edit_rate = {0, 1};
  have_phys_package = false;
  phys_package_type = 0;
  phys_package_name.clear();
  phys_package_locator.clear();
  phys_package_uid = g_Null_UMID;
  resolution_id = 0;
}

// Can be called again on the same object, since the reset drops the previous result. Without a
// material package the call returns with all fields at their reset values, even if the header has
// a physical package.
void AvidInfo::ReadInfo(klvobj::HeaderMetadata *header_metadata) {
  Reset();
  klvobj::Preface *preface = header_metadata->getPreface();
  klvobj::MaterialPackage *material_package = preface->findMaterialPackage();
  if (!material_package) {
    log_warn("No material package found\n");
    return;
  }
  GetMaterialPackageAttrs(material_package);
  GetUserComments(material_package);
  GetLocators(material_package);
  GetPhysicalPackageInfo(header_metadata);

  // The ProjectName item takes precedence whenever it is present. Otherwise the first attribute
  // named _PJ supplies the name, which is why the package attributes must be read before this
  // step.
  if (preface->haveItem(&MXF_ITEM_K(Preface, ProjectName))) {
    project_name = preface->getStringItem(&MXF_ITEM_K(Preface, ProjectName));
  } else {
    for (const AvidTaggedValue *attr : material_package_attrs) {
      if (attr->name == "_PJ") {
        project_name = attr->value;
        break;
      }
    }
  }

  // The ID is taken only when there is exactly one file source package, so it is clear which
  // essence it describes. Otherwise it stays 0.
  vector<klvobj::SourcePackage *> file_packages = preface->findFileSourcePackages();
  if (file_packages.size() == 1) {
    klvobj::GenericDescriptor *descriptor = file_packages[0]->getDescriptorLight();
    if (descriptor && dynamic_cast<klvobj::FileDescriptor *>(descriptor) &&
        descriptor->haveItem(&MXF_ITEM_K(GenericPictureEssenceDescriptor, ResolutionID)))
      resolution_id = descriptor->getInt32Item(&MXF_ITEM_K(GenericPictureEssenceDescriptor, ResolutionID));
  }
}

void AvidInfo::GetMaterialPackageAttrs(klvobj::MaterialPackage *material_package) {
  GetAvidTaggedValues(material_package, &MXF_ITEM_K(GenericPackage, MobAttributeList), &material_package_attrs);
}

void AvidInfo::GetUserComments(klvobj::MaterialPackage *material_package) {
  GetAvidTaggedValues(material_package, &MXF_ITEM_K(GenericPackage, UserComments), &user_comments);
}

// Uses the first event track whose sequence has a descriptive metadata definition and at least one
// component; tracks that fail a test are passed over. The label comparison ignores the registry
// version. Locators are appended, so the list should be empty beforehand, as it is after Reset().
void AvidInfo::GetLocators(klvobj::MaterialPackage *material_package) {
  for (klvobj::GenericTrack *track : material_package->getTracks()) {
    klvobj::EventTrack *event_track = dynamic_cast<klvobj::EventTrack *>(track);
    if (!event_track) continue;
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(event_track->getSequence());
    if (!sequence) continue;
    mxfUL data_def = sequence->getDataDefinition();
    if (!mxf_equals_ul_mod_regver(&data_def, &g_DescriptiveMetadata_datadef_label)) continue;
    // A sequence written without its component array holds no locators either.
    if (!sequence->haveItem(&MXF_ITEM_K(Sequence, StructuralComponents))) continue;
    vector<klvobj::StructuralComponent *> components = sequence->getStructuralComponents();
    if (components.empty()) continue;

    for (klvobj::StructuralComponent *component : components) {
      klvobj::DMSegment *segment = dynamic_cast<klvobj::DMSegment *>(component);
      // One component of another kind discards the locators collected from this sequence.
      if (!segment) {
        locators.clear();
        break;
      }
      AvidLocator locator;
      locator.position = segment->getEventStartPosition();
      if (segment->haveEventComment()) locator.comment = segment->getEventComment();
      // A marker without a colour item counts as black; a stored colour is mapped to the nearest
      // table entry.
      if (!segment->haveItem(&MXF_ITEM_K(DMSegment, CommentMarkerColor))) {
        locator.color = COLOR_BLACK;
      } else {
        RGBColor rgb_color;
        // clang-format off
        KIV_CHECK(mxf_avid_get_rgb_color_item(segment->getCMetadataSet(), &MXF_ITEM_K(DMSegment, CommentMarkerColor), &rgb_color));
        // clang-format on
        locator.color = get_nearest_avid_color(rgb_color.red, rgb_color.green, rgb_color.blue);
      }
      locators.push_back(locator);
    }
    // Locator positions count in units of this track's edit rate, so the rate is kept with them.
    // Later tracks are not examined.
    locators_edit_rate = event_track->getEventEditRate();
    break;
  }
}

// Finds source packages whose descriptor is a physical one. The kind is asked of the data model,
// which knows the class hierarchy, and a physical descriptor that is not a tape, import or
// recording gives type 0.
void AvidInfo::GetPhysicalPackageInfo(klvobj::HeaderMetadata *header_metadata) {
  klvobj::DataModel *data_model = header_metadata->getDataModel();
  for (klvobj::GenericPackage *package : header_metadata->getPreface()->getContentStorage()->getPackages()) {
    klvobj::SourcePackage *source_package = dynamic_cast<klvobj::SourcePackage *>(package);
    if (!source_package) continue;
    klvobj::GenericDescriptor *descriptor = source_package->getDescriptorLight();
    if (!descriptor || !data_model->isSubclassOf(descriptor, &MXF_SET_K(PhysicalDescriptor))) continue;

    have_phys_package = true;
    if (data_model->isSubclassOf(descriptor, &MXF_SET_K(TapeDescriptor)))
      phys_package_type = 1;
    else if (data_model->isSubclassOf(descriptor, &MXF_SET_K(ImportDescriptor)))
      phys_package_type = 2;
    else if (data_model->isSubclassOf(descriptor, &MXF_SET_K(RecordingDescriptor)))
      phys_package_type = 3;
    else
      phys_package_type = 0;
    phys_package_uid = source_package->getPackageUID();
    if (source_package->haveName()) phys_package_name = source_package->getName();
    if (descriptor->haveLocators()) {
      for (klvobj::Locator *locator : descriptor->getLocators()) {
        // Locators of other kinds carry no URL here, so the first network locator supplies the
        // value.
        klvobj::NetworkLocator *network = dynamic_cast<klvobj::NetworkLocator *>(locator);
        if (network) {
          phys_package_locator = network->getURLString();
          break;
        }
      }
    }
  }
}
