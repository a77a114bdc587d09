#ifndef MXF_UU_METADATA_H_
#define MXF_UU_METADATA_H_

#include "mxf/mxf_header_metadata.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Getters that walk header metadata at the level of sets and items. Each returns 1 on success
   and 0 on failure, logging the failure where it is found unless said otherwise. */

/* The SourcePackage that the single EssenceContainerData set links to. */
int mxf_uu_get_top_file_package(MXFHeaderMetadata *headerMetadata, MXFMetadataSet **packageSet);

/* The first package of the ContentStorage with that PackageUID, dangling references passed
   over; not found: 0 without a message. */
int mxf_uu_get_referenced_package(MXFHeaderMetadata *headerMetadata, const mxfUMID *packageUID,
                                  MXFMetadataSet **packageSet);

/* The next set that an array of strong references holds: 1 with it, 0 at the end, -1 (without
   a message) for an element that does not resolve, after which the iteration goes on. */
int mxf_uu_next_referenced_set(MXFHeaderMetadata *headerMetadata, MXFArrayItemIterator *iter, MXFMetadataSet **set);

/* Track iteration: mxf_uu_next_track returns 0 without a message at the end, and 0 with a
   message at a track reference that does not resolve, which ends the iteration there. */
int mxf_uu_get_package_tracks(MXFMetadataSet *packageSet, MXFArrayItemIterator *iter);
int mxf_uu_next_track(MXFHeaderMetadata *headerMetadata, MXFArrayItemIterator *iter, MXFMetadataSet **trackSet);

/* The Duration of the track's Sequence, and that duration counted at another edit rate
   (rounded to the nearest); a rate written differently (50/2 for 25/1) is converted. */
int mxf_uu_get_track_duration(MXFMetadataSet *trackSet, int64_t *duration);
int mxf_uu_get_track_duration_at_rate(MXFMetadataSet *trackSet, const mxfRational *editRate, int64_t *duration);

/* The DataDefinition of the track's Sequence. */
int mxf_uu_get_track_datadef(MXFMetadataSet *trackSet, mxfUL *dataDef);

/* The package and track that the track's Sequence (a SourceClip, or its first SourceClip
   component) refers to; 0 without a message when there is no SourceClip. */
int mxf_uu_get_track_reference(MXFMetadataSet *trackSet, mxfUMID *sourcePackageUID, uint32_t *sourceTrackID);

/* The first track of the package with that TrackID; not found: 0 without a message. */
int mxf_uu_get_referenced_track(MXFHeaderMetadata *headerMetadata, const mxfUMID *sourcePackageUID,
                                uint32_t sourceTrackID, MXFMetadataSet **trackSet);

/* The descriptor of a track of a source package: the sub-descriptor of a MultipleDescriptor
   with that LinkedTrackID, else the Descriptor itself when it is linked to no other track;
   no match: 0 without a message. */
int mxf_uu_get_track_descriptor(MXFMetadataSet *sourcePackageSet, uint32_t linkedTrackID,
                                MXFMetadataSet **descriptorSet);

/* The string item with its null in a new buffer (malloc) that the caller frees. */
int mxf_uu_get_utf16string_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfUTF16Char **value);

#ifdef __cplusplus
}
#endif

#endif
