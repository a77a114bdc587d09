#ifndef KLVOBJ_METADATA_SET_CLASS_MEMBERS_H_
#define KLVOBJ_METADATA_SET_CLASS_MEMBERS_H_

// The hand-written members of the set classes marked HandWritten in set_classes.def, spliced
// into the declarations of SetClasses.h: KLVOBJ_BASE_MEMBERS_<name> into <name>Base and
// KLVOBJ_DERIVED_MEMBERS_<name> into <name>. Their definitions are in metadata/<name>.cpp and
// metadata/base/<name>Base.cpp.

// The two AES3 fixed data arrays (24-byte elements) share these.
#define KLVOBJ_BASE_MEMBERS_AES3AudioDescriptor                                                  \
  std::vector<mxfAES3FixedData> getAES3FixedDataArrayItem(const mxfKey *itemKey) const;          \
  void setAES3FixedArrayItem(const mxfKey *itemKey, const std::vector<mxfAES3FixedData> &value); \
  void appendAES3FixedArrayItem(const mxfKey *itemKey, const mxfAES3FixedData &value);
#define KLVOBJ_DERIVED_MEMBERS_AES3AudioDescriptor

#define KLVOBJ_BASE_MEMBERS_GenericPackage
#define KLVOBJ_DERIVED_MEMBERS_GenericPackage                              \
  /* the first track holding this TrackID; null when there is none */      \
  GenericTrack *findTrack(uint32_t trackId) const;                         \
  /* the Avid mob attributes and the user comments, in array order */      \
  std::vector<TaggedValue *> getAvidAttributes() const;                    \
  std::vector<TaggedValue *> getAvidUserComments() const;                  \
  TaggedValue *appendAvidAttribute(std::string name, std::string value);   \
  TaggedValue *appendAvidAttribute(std::string name, int32_t value);       \
  TaggedValue *appendAvidAttribute(TaggedValue *value);                    \
  TaggedValue *appendAvidUserComment(std::string name, std::string value); \
  TaggedValue *appendAvidUserComment(TaggedValue *value);

#define KLVOBJ_BASE_MEMBERS_SourcePackage
#define KLVOBJ_DERIVED_MEMBERS_SourcePackage                                    \
  /* null, without a message of its own, when the reference does not resolve */ \
  GenericDescriptor *getDescriptorLight() const;

#define KLVOBJ_BASE_MEMBERS_DMSegment
#define KLVOBJ_DERIVED_MEMBERS_DMSegment DMFramework *getDMFrameworkLight() const;

#define KLVOBJ_BASE_MEMBERS_Preface
#define KLVOBJ_DERIVED_MEMBERS_Preface                                  \
  /* looked up in the content storage's packages, in their order */     \
  GenericPackage *findPackage(mxfUMID packageUID) const;                \
  MaterialPackage *findMaterialPackage() const;                         \
  /* the source packages whose descriptor is a file descriptor */       \
  std::vector<SourcePackage *> findFileSourcePackages() const;          \
  using PrefaceBase::getDMSchemes;                                      \
  /* with allowMissing, an absent item gives no labels and a warning */ \
  std::vector<mxfUL> getDMSchemes(bool allowMissing) const;

#define KLVOBJ_BASE_MEMBERS_Identification
#define KLVOBJ_DERIVED_MEMBERS_Identification                                  \
  /* a new ThisGenerationUID, the present time, the names and the toolkit's */ \
  /* version and platform; ProductVersion is left to the caller */             \
  void initialise(std::string companyName, std::string productName, std::string versionString, mxfUUID productUID);

#endif
