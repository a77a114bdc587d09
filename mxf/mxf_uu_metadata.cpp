/*
 * Answers questions about packages, tracks and descriptors by following references between
 * metadata sets. A package is found by its UID through the ContentStorage set, its tracks through
 * an iterator, and a track's duration, data definition and source reference through the set in its
 * Sequence item. The package UID and track ID from mxf_uu_get_track_reference can be passed to
 * mxf_uu_get_referenced_track to step to the track it refers to. Track iteration ends at a
 * reference that does not resolve, while the searches over packages, components and
 * sub-descriptors skip it.
 */
#include "mxf/mxf_uu_metadata.h"

#include <stdlib.h>
#include <string.h>

#include "mxf/mxf_check.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"

namespace {

const uint32_t REFERENCE_LEN = 16;

/* 1 with the next track, 0 at the end, -1 (logged) at a reference that does not resolve, after
   which the iteration stays at its end. */
int next_track(MXFHeaderMetadata *headerMetadata, MXFArrayItemIterator *iter, MXFMetadataSet **trackSet) {
  int result = mxf_uu_next_referenced_set(headerMetadata, iter, trackSet);
  if (result < 0) {
    MXF_LOG_CHECK_FAILED("mxf_get_strongref(headerMetadata, element, trackSet)");
    iter->currentElement = iter->numElements;
  }
  return result;
}

// The set returned need not be a Sequence: a track may refer to a SourceClip directly, as
// mxf_uu_get_track_reference allows for. Callers should read only StructuralComponent items from
// it until they have tested its class.
int get_track_sequence(MXFMetadataSet *trackSet, MXFMetadataSet **sequenceSet) {
  MXF_CHECK_RETURN(mxf_get_strongref_item(trackSet, &MXF_ITEM_K(GenericTrack, Sequence), sequenceSet));
  return 1;
}

}  // namespace

// Returns 1 with a set, 0 at the end and -1 for an element that is no usable reference. A loop
// that wants to skip bad elements must continue on any non-zero result and use the set only when
// the result is positive.
int mxf_uu_next_referenced_set(MXFHeaderMetadata *headerMetadata, MXFArrayItemIterator *iter, MXFMetadataSet **set) {
  uint8_t *element;
  uint32_t elementLen;
  if (!mxf_next_array_item_element(iter, &element, &elementLen)) return 0;
  // The length is tested first because mxf_get_strongref receives only the pointer and cannot tell
  // how many bytes the element has.
  if (elementLen != REFERENCE_LEN || !mxf_get_strongref(headerMetadata, element, set)) return -1;
  return 1;
}

int mxf_uu_get_top_file_package(MXFHeaderMetadata *headerMetadata, MXFMetadataSet **packageSet) {
  MXFMetadataSet *essContainerDataSet;
  mxfUMID packageUID;
  MXFMetadataSet *set;

  // The package is identified by the LinkedPackageUID of the EssenceContainerData set, so a header
  // without that set fails here. The result goes through a local, leaving *packageSet untouched
  // when any check fails.
  MXF_CHECK_RETURN(
      mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(EssenceContainerData), &essContainerDataSet));
  MXF_CHECK_RETURN(
      mxf_get_umid_item(essContainerDataSet, &MXF_ITEM_K(EssenceContainerData, LinkedPackageUID), &packageUID));
  MXF_CHECK_RETURN(mxf_uu_get_referenced_package(headerMetadata, &packageUID, &set));
  MXF_CHECK_RETURN(mxf_set_is_subclass_of(set, &MXF_SET_K(SourcePackage)));

  *packageSet = set;
  return 1;
}

int mxf_uu_get_referenced_package(MXFHeaderMetadata *headerMetadata, const mxfUMID *packageUID,
                                  MXFMetadataSet **packageSet) {
  MXFMetadataSet *contentStorageSet;
  MXFArrayItemIterator iter;
  MXFMetadataSet *set;
  int result;

  MXF_CHECK_RETURN(mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(ContentStorage), &contentStorageSet));
  MXF_CHECK_RETURN(mxf_initialise_array_item_iterator(contentStorageSet, &MXF_ITEM_K(ContentStorage, Packages), &iter));
  while ((result = mxf_uu_next_referenced_set(headerMetadata, &iter, &set)) != 0) {
    mxfUMID uid;
    // A package that does not resolve or has no readable UID is passed over, so one damaged entry
    // does not hide those after it.
    if (result > 0 && mxf_get_umid_item(set, &MXF_ITEM_K(GenericPackage, PackageUID), &uid) &&
        mxf_equals_umid(&uid, packageUID)) {
      *packageSet = set;
      return 1;
    }
  }
  // An unknown UID is a plain 0 here, but the callers in this file that need the package treat it
  // as a failed check.
  return 0;
}

int mxf_uu_get_package_tracks(MXFMetadataSet *packageSet, MXFArrayItemIterator *iter) {
  MXF_CHECK_RETURN(mxf_initialise_array_item_iterator(packageSet, &MXF_ITEM_K(GenericPackage, Tracks), iter));
  return 1;
}

int mxf_uu_next_track(MXFHeaderMetadata *headerMetadata, MXFArrayItemIterator *iter, MXFMetadataSet **trackSet) {
  // The end and a broken reference both become 0, so a loop simply stops; only the logged message
  // tells them apart.
  return next_track(headerMetadata, iter, trackSet) == 1;
}

int mxf_uu_get_track_duration(MXFMetadataSet *trackSet, int64_t *duration) {
  MXFMetadataSet *sequenceSet;
  MXF_CHECK_RETURN(get_track_sequence(trackSet, &sequenceSet));
  // The duration is counted in the track's own edit units. Reading it as a StructuralComponent
  // item serves a Sequence and a directly referenced SourceClip alike.
  MXF_CHECK_RETURN(mxf_get_length_item(sequenceSet, &MXF_ITEM_K(StructuralComponent, Duration), duration));
  return 1;
}

// Converts by duration * target rate / track rate, rounded to the nearest unit. A track of 100
// units at 25/1 asked for at 48000/1 gives 100 * 48000 * 1 / (25 * 1) = 192000.
int mxf_uu_get_track_duration_at_rate(MXFMetadataSet *trackSet, const mxfRational *editRate, int64_t *duration) {
  int64_t localDuration;
  mxfRational trackEditRate;

  MXF_CHECK_RETURN(mxf_uu_get_track_duration(trackSet, &localDuration));
  MXF_CHECK_RETURN(mxf_get_rational_item(trackSet, &MXF_ITEM_K(Track, EditRate), &trackEditRate));

  // With identical fields the stored value is returned exactly, with no pass through floating
  // point. Equal rates written differently, such as 25/1 and 50/2, take the calculation below and
  // still give the same number for ordinary durations.
  if (editRate->numerator == trackEditRate.numerator && editRate->denominator == trackEditRate.denominator) {
    *duration = localDuration;
    return 1;
  }

  /* Both products in wide integers: a 32-bit divisor overflows for rates such as 48000/1
     against 2400000/50000, and the dividend for long durations at high rates. */
  __int128 dividend = (__int128)localDuration * editRate->numerator * trackEditRate.denominator;
  int64_t divisor = (int64_t)trackEditRate.numerator * editRate->denominator;
  // The divisor is 0 when the track's rate has a zero numerator or the requested rate a zero
  // denominator.
  MXF_CHECK_RETURN(divisor != 0);
  // Adding 0.5 before the cast cuts the fraction rounds to nearest: 3 units at 30000/1001 in 25/1
  // are 75075 / 30000 = 2.5025, which becomes 3.
  double converted = (double)dividend / (double)divisor + 0.5;
  // Casting a double outside the int64_t range is undefined. INT64_MAX becomes 2^63 as a double,
  // so the strict comparison is what keeps that value out.
  MXF_CHECK_RETURN(converted > (double)INT64_MIN && converted < (double)INT64_MAX);
  *duration = (int64_t)converted;
  return 1;
}

int mxf_uu_get_track_datadef(MXFMetadataSet *trackSet, mxfUL *dataDef) {
  MXFMetadataSet *sequenceSet;
  MXF_CHECK_RETURN(get_track_sequence(trackSet, &sequenceSet));
  MXF_CHECK_RETURN(mxf_get_ul_item(sequenceSet, &MXF_ITEM_K(StructuralComponent, DataDefinition), dataDef));
  return 1;
}

// Gives the source of the track's first SourceClip. In a sequence of a filler and two clips, the
// filler is skipped and the first clip decides. The outputs are meaningful only when 1 is
// returned, as the package UID may already be written when reading the track ID fails.
int mxf_uu_get_track_reference(MXFMetadataSet *trackSet, mxfUMID *sourcePackageUID, uint32_t *sourceTrackID) {
  MXFMetadataSet *sequenceSet;
  MXFMetadataSet *sourceClipSet = nullptr;

  MXF_CHECK_RETURN(get_track_sequence(trackSet, &sequenceSet));
  if (mxf_set_is_subclass_of(sequenceSet, &MXF_SET_K(SourceClip))) {
    sourceClipSet = sequenceSet;
  } else {
    uint32_t sequenceComponentCount;
    MXF_CHECK_RETURN(
        mxf_get_array_item_count(sequenceSet, &MXF_ITEM_K(Sequence, StructuralComponents), &sequenceComponentCount));
    // A sequence with no components is a failed check, whereas one that has components but no
    // SourceClip returns a plain 0 further down.
    MXF_CHECK_RETURN(sequenceComponentCount >= 1);

    MXFArrayItemIterator iter;
    MXFMetadataSet *componentSet;
    int result;
    MXF_CHECK_RETURN(
        mxf_initialise_array_item_iterator(sequenceSet, &MXF_ITEM_K(Sequence, StructuralComponents), &iter));
    while ((result = mxf_uu_next_referenced_set(trackSet->headerMetadata, &iter, &componentSet)) != 0) {
      if (result > 0 && mxf_set_is_subclass_of(componentSet, &MXF_SET_K(SourceClip))) {
        sourceClipSet = componentSet;
        break;
      }
    }
    if (!sourceClipSet) return 0;
  }

  MXF_CHECK_RETURN(mxf_get_umid_item(sourceClipSet, &MXF_ITEM_K(SourceClip, SourcePackageID), sourcePackageUID));
  MXF_CHECK_RETURN(mxf_get_uint32_item(sourceClipSet, &MXF_ITEM_K(SourceClip, SourceTrackID), sourceTrackID));
  return 1;
}

int mxf_uu_get_referenced_track(MXFHeaderMetadata *headerMetadata, const mxfUMID *sourcePackageUID,
                                uint32_t sourceTrackID, MXFMetadataSet **trackSet) {
  MXFMetadataSet *packageSet;
  MXFArrayItemIterator iter;
  MXFMetadataSet *set;
  int result;

  MXF_CHECK_RETURN(mxf_uu_get_referenced_package(headerMetadata, sourcePackageUID, &packageSet));
  MXF_CHECK_RETURN(mxf_set_is_subclass_of(packageSet, &MXF_SET_K(GenericPackage)));
  MXF_CHECK_RETURN(mxf_uu_get_package_tracks(packageSet, &iter));
  // The search ends at the first track reference that does not resolve, and a track without a
  // readable TrackID fails the whole call, so tracks after either are not considered.
  while ((result = next_track(headerMetadata, &iter, &set)) == 1) {
    uint32_t trackID;
    MXF_CHECK_RETURN(mxf_get_uint32_item(set, &MXF_ITEM_K(GenericTrack, TrackID), &trackID));
    if (trackID == sourceTrackID) {
      *trackSet = set;
      return 1;
    }
  }
  return 0;
}

// Picks the descriptor belonging to one track of a file package. Under a MultipleDescriptor, only
// a sub-descriptor whose LinkedTrackID matches is accepted: with IDs 1, none and 2, a request for
// 2 returns the third.
int mxf_uu_get_track_descriptor(MXFMetadataSet *sourcePackageSet, uint32_t linkedTrackID,
                                MXFMetadataSet **descriptorSet) {
  MXFMetadataSet *descSet;
  uint32_t descLinkedTrackID;

  MXF_CHECK_RETURN(mxf_get_strongref_item(sourcePackageSet, &MXF_ITEM_K(SourcePackage, Descriptor), &descSet));

  if (mxf_set_is_subclass_of(descSet, &MXF_SET_K(MultipleDescriptor))) {
    MXFArrayItemIterator iter;
    MXFMetadataSet *subDescSet;
    int result;
    MXF_CHECK_RETURN(
        mxf_initialise_array_item_iterator(descSet, &MXF_ITEM_K(MultipleDescriptor, SubDescriptorUIDs), &iter));
    while ((result = mxf_uu_next_referenced_set(sourcePackageSet->headerMetadata, &iter, &subDescSet)) != 0) {
      if (result > 0 && mxf_have_item(subDescSet, &MXF_ITEM_K(FileDescriptor, LinkedTrackID)) &&
          mxf_get_uint32_item(subDescSet, &MXF_ITEM_K(FileDescriptor, LinkedTrackID), &descLinkedTrackID) &&
          descLinkedTrackID == linkedTrackID) {
        *descriptorSet = subDescSet;
        return 1;
      }
    }
    return 0;
  }

  // A lone descriptor without a LinkedTrackID is taken to describe whichever track was asked for;
  // one that names a different track is refused.
  if (mxf_have_item(descSet, &MXF_ITEM_K(FileDescriptor, LinkedTrackID))) {
    MXF_CHECK_RETURN(mxf_get_uint32_item(descSet, &MXF_ITEM_K(FileDescriptor, LinkedTrackID), &descLinkedTrackID));
    if (descLinkedTrackID != linkedTrackID) return 0;
  }
  *descriptorSet = descSet;
  return 1;
}

// On success the caller owns the new array and must release it with free. On failure *value is
// left as it was.
int mxf_uu_get_utf16string_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfUTF16Char **value) {
  uint16_t size;
  mxfUTF16Char *newValue = nullptr;

  MXF_CHECK_RETURN(mxf_get_utf16string_item_size(set, itemKey, &size));
  MXF_MALLOC_ARRAY_OR_RETURN(newValue, mxfUTF16Char, size);
  MXF_CHECK_FAIL(mxf_get_utf16string_item(set, itemKey, newValue));

  *value = newValue;
  return 1;

// Reached when the string cannot be read after the array was allocated, so the array is released
// here.
fail:
  free(newValue);
  return 0;
}
