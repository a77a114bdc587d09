/*
 * Recognises archive MXF files by their descriptive scheme and reads their extra metadata: Lorcat
 * records, error counts and lists of events with positions. The extra set and item definitions are
 * registered in a data model, and the other functions use their keys to query header metadata.
 * Lorcat and event queries pick a package, walk its descriptive metadata tracks and go from
 * Sequence to DMSegment to framework set; the event kinds share one reader driven by an EventKind.
 * Lorcat records can also come from a package's user comments, through the same field table. Two
 * functions take a filename instead and open the file themselves.
 */
#include "mxf/mxf_zel.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mxf/mxf_avid_values.h"
#include "mxf/mxf_check.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_page_file.h"
#include "mxf/mxf_partition.h"
#include "mxf/mxf_header_metadata_io.h"
#include "mxf/mxf_uu_metadata.h"
#include "mxf/mxf_utils.h"

/* constexpr so that every key is fixed before any code runs. */
#define MXF_SET_DEFINITION(parentName, name, key) constexpr mxfKey MXF_SET_K(name) = key;
// The .def file is included twice: here each entry becomes a key constant, and in
// mxf_zel_load_extensions each becomes a registration that refers to that constant.
#define MXF_ITEM_DEFINITION(setName, name, key, localTag, typeId, isRequired) \
  constexpr mxfKey MXF_ITEM_K(setName, name) = key;
#include "mxf/mxf_zel_data_model.def"

namespace {

// Bytes that one strong reference takes in an array item's value.
const uint32_t REFERENCE_LEN = 16;

// Shared by two callers that react differently: archive_mxf_check_issues reports failure after it,
// while get_package_events skips the track and goes on.
void log_known_issue() {
  mxf_log_error("Descriptive metadata track's Sequence set is missing the required StructuralComponents property\n");
}

/* UTF-16 to UTF-8 into a fixed field: cut at a character boundary, the last byte null. */
int convert_text(const mxfUTF16Char *text, char *field, size_t fieldSize) {
  // One byte is held back for the null: a 64-byte field takes at most 63 bytes of text, and
  // field[63] is then set to 0 whatever the conversion wrote.
  MXF_CHECK_RETURN(mxf_utf16_to_utf8(field, text, fieldSize - 1) != (size_t)-1);
  field[fieldSize - 1] = 0;
  return 1;
}

int read_text_item(MXFMetadataSet *set, const mxfKey *itemKey, char *field, size_t fieldSize) {
  mxfUTF16Char *text = nullptr;
  MXF_CHECK_RETURN(mxf_uu_get_utf16string_item(set, itemKey, &text));
  // The result is kept rather than checked at once, so that the buffer is freed on failure too.
  int result = convert_text(text, field, fieldSize);
  free(text);
  return result;
}

// Leaves year, month and day alone, for fields that stand for a date without a time.
void clear_time(mxfTimestamp *timestamp) {
  timestamp->hour = 0;
  timestamp->min = 0;
  timestamp->sec = 0;
  timestamp->qmsec = 0;
}

// The field table expands into one block per field. An item that is absent leaves its field as it
// was, which is zero when the record comes from mxf_zel_get_info. An item that is present but
// cannot be read returns 0 at once with the earlier fields already filled, so call this through
// read_lorcat_framework, which clears them.
int get_lorcat_data(MXFMetadataSet *frameworkSet, LorcatData *data) {
#define MXF_ZEL_LORCAT_TEXT(field, itemName, commentName)                      \
  if (mxf_have_item(frameworkSet, &MXF_ITEM_K(ZEL_LorcatFramework, itemName))) \
    MXF_CHECK_RETURN(                                                          \
        read_text_item(frameworkSet, &MXF_ITEM_K(ZEL_LorcatFramework, itemName), data->field, sizeof(data->field)));
// The item holds a full timestamp. Its time is cleared so that a date read here has the same form
// as one from parse_date, which sets no time in a zeroed record.
#define MXF_ZEL_LORCAT_DATE(field, itemName, commentName)                                                             \
  if (mxf_have_item(frameworkSet, &MXF_ITEM_K(ZEL_LorcatFramework, itemName))) {                                      \
    MXF_CHECK_RETURN(mxf_get_timestamp_item(frameworkSet, &MXF_ITEM_K(ZEL_LorcatFramework, itemName), &data->field)); \
    clear_time(&data->field);                                                                                         \
  }
#define MXF_ZEL_LORCAT_INT64(field, itemName, commentName)                     \
  if (mxf_have_item(frameworkSet, &MXF_ITEM_K(ZEL_LorcatFramework, itemName))) \
    MXF_CHECK_RETURN(mxf_get_int64_item(frameworkSet, &MXF_ITEM_K(ZEL_LorcatFramework, itemName), &data->field));
#define MXF_ZEL_LORCAT_UINT32(field, itemName, commentName)                    \
  if (mxf_have_item(frameworkSet, &MXF_ITEM_K(ZEL_LorcatFramework, itemName))) \
    MXF_CHECK_RETURN(mxf_get_uint32_item(frameworkSet, &MXF_ITEM_K(ZEL_LorcatFramework, itemName), &data->field));
#include "mxf/mxf_zel_lorcat_fields.def"
  return 1;
}

/* A record read that fails leaves the record absent, never half filled. */
int read_lorcat_framework(MXFMetadataSet *frameworkSet, LorcatData *data) {
  if (get_lorcat_data(frameworkSet, data)) return 1;
  memset(data, 0, sizeof(*data));
  return 0;
}

// "2009-03-14" gives year 2009, month 3 and day 14. Text after the day is ignored, and the time
// fields are not written, so the caller must have zeroed them.
int parse_date(const mxfUTF16Char *text, mxfTimestamp *date) {
  char buf[64];
  int year, month, day;
  MXF_CHECK_RETURN(convert_text(text, buf, sizeof(buf)));
  MXF_CHECK_RETURN(sscanf(buf, "%d-%d-%d", &year, &month, &day) == 3);
  date->year = (int16_t)year;
  date->month = (uint8_t)month;
  date->day = (uint8_t)day;
  return 1;
}

int parse_int64(const mxfUTF16Char *text, int64_t *value) {
  char buf[64];
  MXF_CHECK_RETURN(convert_text(text, buf, sizeof(buf)));
  // SCNd64 supplies the conversion that matches int64_t on the platform. Text after the number is
  // ignored, so "1234 frames" gives 1234.
  MXF_CHECK_RETURN(sscanf(buf, "%" SCNd64, value) == 1);
  return 1;
}

int parse_uint32(const mxfUTF16Char *text, uint32_t *value) {
  char buf[64];
  // %u needs an unsigned int to write to, so the number is scanned into one and then copied to the
  // fixed-width result.
  unsigned int scanned;
  MXF_CHECK_RETURN(convert_text(text, buf, sizeof(buf)));
  MXF_CHECK_RETURN(sscanf(buf, "%u", &scanned) == 1);
  *value = scanned;
  return 1;
}

/* 1 when at least one field was found and none failed. */
int parse_lorcat_user_comments(MXFList *names, MXFList *values, LorcatData *data) {
  int numFound = 0;
  mxfUTF16Char *value;
// The parse argument is pasted in as an expression and runs only after the lookup has set value. A
// comment that is missing is skipped without harm; one that is present but does not parse drops
// the whole record.
#define MXF_ZEL_LORCAT_FIELD(field, commentName, parse)                    \
  if (mxf_avid_get_user_comment(L"" commentName, names, values, &value)) { \
    numFound++;                                                            \
    if (!(parse)) goto fail;                                               \
  }
// These macros use the table's commentName column where get_lorcat_data uses itemName, so a field
// added to the table is read from both sources.
#define MXF_ZEL_LORCAT_TEXT(field, itemName, commentName) \
  MXF_ZEL_LORCAT_FIELD(field, commentName, convert_text(value, data->field, sizeof(data->field)))
#define MXF_ZEL_LORCAT_DATE(field, itemName, commentName) \
  MXF_ZEL_LORCAT_FIELD(field, commentName, parse_date(value, &data->field))
#define MXF_ZEL_LORCAT_INT64(field, itemName, commentName) \
  MXF_ZEL_LORCAT_FIELD(field, commentName, parse_int64(value, &data->field))
#define MXF_ZEL_LORCAT_UINT32(field, itemName, commentName) \
  MXF_ZEL_LORCAT_FIELD(field, commentName, parse_uint32(value, &data->field))
#include "mxf/mxf_zel_lorcat_fields.def"
#undef MXF_ZEL_LORCAT_FIELD
  // Zero here means that the package has comments but none that the table names, so the record is
  // still untouched.
  return numFound > 0;

fail:
  memset(data, 0, sizeof(*data));
  return 0;
}

/* 1 and the user comments when the package has any. */
int read_user_comments(MXFMetadataSet *packageSet, MXFList **names, MXFList **values) {
  if (!mxf_avid_read_string_user_comments(packageSet, names, values)) return 0;
  // An empty list is treated as no comments. Both lists are freed here because the caller frees
  // them only after a result of 1.
  if (mxf_get_list_length(*names) == 0) {
    mxf_free_list(names);
    mxf_free_list(values);
    return 0;
  }
  return 1;
}

// A result of 0 has two meanings that *found separates: 0 when there were no comments to look at,
// 1 when there were some but they gave no record.
int parse_package_user_comments(MXFMetadataSet *packageSet, LorcatData *data, int *found) {
  MXFList *names = nullptr;
  MXFList *values = nullptr;
  *found = read_user_comments(packageSet, &names, &values);
  if (!*found) return 0;
  int result = parse_lorcat_user_comments(names, values, data);
  mxf_free_list(&names);
  mxf_free_list(&values);
  return result;
}

/* The material package of a file without essence containers. */
int is_metadata_only_file(MXFHeaderMetadata *headerMetadata, MXFMetadataSet **materialPackageSet) {
  MXFMetadataSet *prefaceSet;
  uint32_t count;
  MXF_CHECK_RETURN(mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(Preface), &prefaceSet));
  // A Preface without the EssenceContainers item is treated like one with an empty array.
  if (mxf_have_item(prefaceSet, &MXF_ITEM_K(Preface, EssenceContainers))) {
    MXF_CHECK_RETURN(mxf_get_array_item_count(prefaceSet, &MXF_ITEM_K(Preface, EssenceContainers), &count));
    if (count != 0) return 0;
  }
  MXF_CHECK_RETURN(mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(MaterialPackage), materialPackageSet));
  return 1;
}

/* The package whose descriptive metadata tracks hold the events and the known issue. */
int get_event_package(MXFHeaderMetadata *headerMetadata, MXFMetadataSet **packageSet) {
  // Any 0 from this test leads to the file package, including a failure to read the Preface, and
  // the lookup below then decides the result.
  if (is_metadata_only_file(headerMetadata, packageSet)) return 1;
  MXF_CHECK_RETURN(mxf_uu_get_top_file_package(headerMetadata, packageSet));
  return 1;
}

// Looks for the first descriptive metadata track whose only segment carries a Lorcat framework.
// The search is lenient: a track that cannot be followed to its framework is passed over, not
// treated as a failure. The first framework found decides the result, so if reading it fails,
// later tracks are not tried.
int archive_mxf_get_package_lorcat_data(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *packageSet,
                                        LorcatData *data) {
  MXFArrayItemIterator iter;
  MXFMetadataSet *trackSet;
  if (!mxf_uu_get_package_tracks(packageSet, &iter)) return 0;
  while (mxf_uu_next_track(headerMetadata, &iter, &trackSet)) {
    mxfUL dataDef;
    MXFMetadataSet *sequenceSet;
    MXFMetadataSet *componentSet;
    MXFMetadataSet *frameworkSet;
    if (!mxf_uu_get_track_datadef(trackSet, &dataDef) || mxf_get_ddef_enum(&dataDef) != MXF_DM_DDEF) continue;
    if (!mxf_get_strongref_item_light(trackSet, &MXF_ITEM_K(GenericTrack, Sequence), &sequenceSet)) continue;

    if (mxf_set_is_subclass_of(sequenceSet, &MXF_SET_K(Sequence))) {
      uint32_t count;
      uint8_t *element;
      // Only a Sequence with exactly one component qualifies, so a track with, say, three event
      // segments is passed over here.
      if (!mxf_have_item(sequenceSet, &MXF_ITEM_K(Sequence, StructuralComponents)) ||
          !mxf_get_array_item_count(sequenceSet, &MXF_ITEM_K(Sequence, StructuralComponents), &count) || count != 1 ||
          !mxf_get_array_item_element(sequenceSet, &MXF_ITEM_K(Sequence, StructuralComponents), 0, &element) ||
          !mxf_get_strongref(headerMetadata, element, &componentSet))
        continue;
    } else {
      // The track may link straight to its segment, with no Sequence between them.
      componentSet = sequenceSet;
    }

    // The order matters: each test makes the next one meaningful, since DMFramework is an item of
    // DMSegment and the framework's class can be tested only once the reference has resolved.
    if (mxf_set_is_subclass_of(componentSet, &MXF_SET_K(DMSegment)) &&
        mxf_have_item(componentSet, &MXF_ITEM_K(DMSegment, DMFramework)) &&
        mxf_get_strongref_item_light(componentSet, &MXF_ITEM_K(DMSegment, DMFramework), &frameworkSet) &&
        mxf_set_is_subclass_of(frameworkSet, &MXF_SET_K(ZEL_LorcatFramework))) {
      return read_lorcat_framework(frameworkSet, data);
    }
  }
  return 0;
}

// Returns 1 only when every track was visited and no descriptive metadata Sequence lacks its
// StructuralComponents. A broken reference or an unreadable item also gives 0, so the result alone
// does not tell the known issue from other damage; the log does.
int archive_mxf_check_issues(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *packageSet) {
  MXFArrayItemIterator iter;
  MXFMetadataSet *trackSet;
  MXF_CHECK_RETURN(mxf_uu_get_package_tracks(packageSet, &iter));
  for (;;) {
    if (!mxf_uu_next_track(headerMetadata, &iter, &trackSet)) {
      /* a dangling track reference ends the iteration early, logged */
      return iter.currentElement == iter.numElements ? 1 : 0;
    }
    mxfUL dataDef;
    MXFMetadataSet *sequenceSet;
    MXF_CHECK_RETURN(mxf_uu_get_track_datadef(trackSet, &dataDef));
    if (mxf_get_ddef_enum(&dataDef) != MXF_DM_DDEF) continue;
    MXF_CHECK_RETURN(mxf_get_strongref_item(trackSet, &MXF_ITEM_K(GenericTrack, Sequence), &sequenceSet));
    // A segment that takes the place of the Sequence has no such property to miss and passes.
    if (mxf_set_is_subclass_of(sequenceSet, &MXF_SET_K(Sequence)) &&
        !mxf_have_item(sequenceSet, &MXF_ITEM_K(Sequence, StructuralComponents))) {
      log_known_issue();
      return 0;
    }
  }
}

/* One kind of event: its framework set and how a record is filled from a segment's framework. */
typedef int (*read_event_func)(MXFMetadataSet *frameworkSet, void *record);

// Like the other event readers, this gets a record that get_package_events has zeroed and given
// its position, and fills in the rest. An item that cannot be read makes the whole query fail, not
// just this record.
int read_pse_failure(MXFMetadataSet *frameworkSet, void *record) {
  PSEFailure *failure = static_cast<PSEFailure *>(record);
  MXF_CHECK_RETURN(
      mxf_get_int16_item(frameworkSet, &MXF_ITEM_K(ZEL_PSEAnalysisFramework, ZEL_RedFlash), &failure->redFlash));
  MXF_CHECK_RETURN(mxf_get_int16_item(frameworkSet, &MXF_ITEM_K(ZEL_PSEAnalysisFramework, ZEL_SpatialPattern),
                                      &failure->spatialPattern));
  MXF_CHECK_RETURN(mxf_get_int16_item(frameworkSet, &MXF_ITEM_K(ZEL_PSEAnalysisFramework, ZEL_LuminanceFlash),
                                      &failure->luminanceFlash));
  MXF_CHECK_RETURN(mxf_get_boolean_item(frameworkSet, &MXF_ITEM_K(ZEL_PSEAnalysisFramework, ZEL_ExtendedFailure),
                                        &failure->extendedFailure));
  return 1;
}

int read_vtr_error(MXFMetadataSet *frameworkSet, void *record) {
  VTRErrorAtPos *error = static_cast<VTRErrorAtPos *>(record);
  MXF_CHECK_RETURN(
      mxf_get_uint8_item(frameworkSet, &MXF_ITEM_K(ZEL_VTRReplayErrorFramework, ZEL_VTRErrorCode), &error->errorCode));
  return 1;
}

int read_digibeta_dropout(MXFMetadataSet *frameworkSet, void *record) {
  DigiBetaDropout *dropout = static_cast<DigiBetaDropout *>(record);
  MXF_CHECK_RETURN(
      mxf_get_int32_item(frameworkSet, &MXF_ITEM_K(ZEL_DigiBetaDropoutFramework, ZEL_Strength), &dropout->strength));
  return 1;
}

int read_timecode_break(MXFMetadataSet *frameworkSet, void *record) {
  TimecodeBreak *timecodeBreak = static_cast<TimecodeBreak *>(record);
  MXF_CHECK_RETURN(mxf_get_uint16_item(frameworkSet, &MXF_ITEM_K(ZEL_TimecodeBreakFramework, ZEL_TimecodeType),
                                       &timecodeBreak->timecodeType));
  return 1;
}

/* Every event record starts with its position. */
struct EventKind {
  // Selects the tracks: the framework of a track's first segment must be of this class or a
  // subclass.
  const mxfKey *frameworkKey;
  // Step in bytes between records in the untyped buffer. It must be the size of the type that
  // readEvent casts to, or records would overlap or leave gaps.
  size_t recordSize;
  // Nonzero stops after the first track that matches; 0 appends the events of all matching tracks.
  int firstTrackOnly;
  read_event_func readEvent;
};

// Collects the events of one kind into a single growing buffer, in track order and then segment
// order: matching tracks with 3 and 2 segments give 5 records, the second track's starting at
// index 3. On success the caller owns the buffer and releases it with free; without events it gets
// a null pointer and count 0. On failure the outputs are not written.
int get_package_events(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *packageSet, const EventKind *kind,
                       void **records, size_t *count) {
  // Null lets the first realloc act as an allocation and lets the cleanup run before there is a
  // buffer.
  uint8_t *events = nullptr;
  size_t numEvents = 0;
  MXFArrayItemIterator iter;
  MXFMetadataSet *trackSet;

  MXF_CHECK_RETURN(mxf_uu_get_package_tracks(packageSet, &iter));
  for (;;) {
    if (!mxf_uu_next_track(headerMetadata, &iter, &trackSet)) {
      /* a dangling track reference ends the iteration early, logged */
      MXF_CHECK_FAIL(iter.currentElement == iter.numElements);
      break;
    }
    mxfUL dataDef;
    MXFMetadataSet *sequenceSet;
    MXFMetadataSet *componentSet;
    MXFMetadataSet *frameworkSet;
    uint32_t numComponents;
    // Stricter than the Lorcat search: a track that cannot be read fails the query, since skipping
    // it would return an incomplete list as if it were whole.
    MXF_CHECK_FAIL(mxf_uu_get_track_datadef(trackSet, &dataDef));
    if (mxf_get_ddef_enum(&dataDef) != MXF_DM_DDEF) continue;
    MXF_CHECK_FAIL(mxf_get_strongref_item(trackSet, &MXF_ITEM_K(GenericTrack, Sequence), &sequenceSet));

    if (mxf_set_is_subclass_of(sequenceSet, &MXF_SET_K(Sequence))) {
      uint8_t *element;
      if (!mxf_have_item(sequenceSet, &MXF_ITEM_K(Sequence, StructuralComponents))) {
        log_known_issue();
        // The known issue costs only this track; events on the other tracks are still returned.
        continue;
      }
      MXF_CHECK_FAIL(
          mxf_get_array_item_count(sequenceSet, &MXF_ITEM_K(Sequence, StructuralComponents), &numComponents));
      // An empty Sequence has no element 0 to look at, and it would ask realloc for 0 bytes when
      // no events have been collected yet.
      if (numComponents == 0) continue;
      // The first component stands for the whole track when deciding whether it holds this kind of
      // event.
      MXF_CHECK_FAIL(mxf_get_array_item_element(sequenceSet, &MXF_ITEM_K(Sequence, StructuralComponents), 0, &element));
      MXF_CHECK_FAIL(mxf_get_strongref(headerMetadata, element, &componentSet));
    } else {
      componentSet = sequenceSet;
    }

    if (!mxf_set_is_subclass_of(componentSet, &MXF_SET_K(DMSegment)) ||
        !mxf_have_item(componentSet, &MXF_ITEM_K(DMSegment, DMFramework)))
      continue;
    MXF_CHECK_FAIL(mxf_get_strongref_item(componentSet, &MXF_ITEM_K(DMSegment, DMFramework), &frameworkSet));
    if (!mxf_set_is_subclass_of(frameworkSet, kind->frameworkKey)) continue;

    /* a DMSegment in place of the Sequence has no component count to read */
    MXF_CHECK_FAIL(mxf_get_array_item_count(sequenceSet, &MXF_ITEM_K(Sequence, StructuralComponents), &numComponents));
    // The value is an 8-byte array header followed by the references, so 3 components need 8 + 3 *
    // 16 = 56 bytes. The product is taken in 64 bits so that a huge count cannot wrap to a small
    // one. As the length is 16 bits wide, at most 4095 components pass, which also bounds the
    // allocation below.
    uint16_t componentsLen;
    MXF_CHECK_FAIL(mxf_get_item_len(sequenceSet, &MXF_ITEM_K(Sequence, StructuralComponents), &componentsLen));
    /* the count comes from the file: the value must hold that many references */
    MXF_CHECK_FAIL(8 + (uint64_t)numComponents * REFERENCE_LEN <= componentsLen);

    // A separate pointer keeps the old buffer reachable: when realloc fails that block still
    // exists and has to be freed under fail.
    uint8_t *newEvents = (uint8_t *)realloc(events, (numEvents + numComponents) * kind->recordSize);
    MXF_CHECK_FAIL(newEvents != NULL);
    events = newEvents;
    for (uint32_t i = 0; i < numComponents; i++) {
      uint8_t *element;
      MXFMetadataSet *segmentSet;
      MXFMetadataSet *segmentFrameworkSet;
      // Worked out anew for each record after the realloc, which may have moved the buffer.
      uint8_t *record = &events[(numEvents + i) * kind->recordSize];
      // Memory from realloc is not cleared, so this keeps stray bytes out of members and padding
      // that the reader does not set.
      memset(record, 0, kind->recordSize);
      MXF_CHECK_FAIL(mxf_get_array_item_element(sequenceSet, &MXF_ITEM_K(Sequence, StructuralComponents), i, &element));
      MXF_CHECK_FAIL(mxf_get_strongref(headerMetadata, element, &segmentSet));
      MXF_CHECK_FAIL(mxf_get_position_item(segmentSet, &MXF_ITEM_K(DMSegment, EventStartPosition), (int64_t *)record));
      MXF_CHECK_FAIL(mxf_get_strongref_item(segmentSet, &MXF_ITEM_K(DMSegment, DMFramework), &segmentFrameworkSet));
      MXF_CHECK_FAIL(kind->readEvent(segmentFrameworkSet, record));
    }
    // Raised only after all of the track's records are filled, so their index is numEvents + i
    // throughout the loop.
    numEvents += numComponents;
    if (kind->firstTrackOnly) break;
  }

  if (numEvents == 0) {
    free(events);
    events = nullptr;
  }
  *records = events;
  *count = numEvents;
  return 1;

fail:
  // Records from earlier tracks are dropped too; a partial list is never handed out.
  free(events);
  return 0;
}

int get_events(MXFHeaderMetadata *headerMetadata, const EventKind *kind, void **records, size_t *count) {
  MXFMetadataSet *packageSet;
  MXF_CHECK_RETURN(get_event_package(headerMetadata, &packageSet));
  return get_package_events(headerMetadata, packageSet, kind, records, count);
}

template <typename T>
int get_typed_events(MXFHeaderMetadata *headerMetadata, const EventKind *kind, T **events, size_t *count) {
  // The generic reader needs a void pointer to write to, and the address of a T pointer cannot
  // stand in for one. The caller's pointer is set only on success. T has to be the record type
  // that kind describes.
  void *records;
  if (!get_events(headerMetadata, kind, &records, count)) return 0;
  *events = static_cast<T *>(records);
  return 1;
}

// Chooses between a page file and a plain disk file by the form of the name. Either way the caller
// gets an ordinary MXFFile and closes it with mxf_file_close.
int open_read(const char *filename, MXFFile **mxfFile) {
  if (mxf_page_file_is_page_filename(filename)) {
    MXFPageFile *pageFile;
    if (!mxf_page_file_open_read(filename, &pageFile)) return 0;
    *mxfFile = mxf_page_file_get_file(pageFile);
    return 1;
  }
  return mxf_disk_file_open_read(filename, mxfFile);
}

}  // namespace

// Both macros expect a variable called dataModel in the calling function and return 0 from that
// function when a registration fails.
#define REGISTER_SET_DEF(parentName, name) \
  MXF_CHECK_RETURN(mxf_register_set_def(dataModel, #name, &MXF_SET_K(parentName), &MXF_SET_K(name)))
#define REGISTER_ITEM_DEF(setName, name, localTag, typeId, isRequired)                                                \
  MXF_CHECK_RETURN(mxf_register_item_def(dataModel, #name, &MXF_SET_K(setName), &MXF_ITEM_K(setName, name), localTag, \
                                         typeId, isRequired))

// Stops at the first registration that fails, with the earlier ones already made in the data
// model.
int mxf_zel_load_extensions(MXFDataModel *dataModel) {
#define MXF_SET_DEFINITION(parentName, name, key) REGISTER_SET_DEF(parentName, name);
#define MXF_ITEM_DEFINITION(setName, name, key, localTag, typeId, isRequired) \
  REGISTER_ITEM_DEF(setName, name, localTag, typeId, isRequired);
#include "mxf/mxf_zel_data_model.def"
  return 1;
}

int mxf_zel_is_zel_mxf(MXFHeaderMetadata *headerMetadata) {
  MXFMetadataSet *prefaceSet;
  mxfUL operationalPattern;
  MXFArrayItemIterator iter;
  uint8_t *element;
  uint32_t elementLen;

  MXF_CHECK_RETURN(mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(Preface), &prefaceSet));
  MXF_CHECK_RETURN(mxf_get_ul_item(prefaceSet, &MXF_ITEM_K(Preface, OperationalPattern), &operationalPattern));
  // Another operational pattern, or no DMSchemes item, is an ordinary negative answer and so is
  // not put through a check macro.
  if (!mxf_is_op_1a(&operationalPattern) || !mxf_have_item(prefaceSet, &MXF_ITEM_K(Preface, DMSchemes))) return 0;

  MXF_CHECK_RETURN(mxf_initialise_array_item_iterator(prefaceSet, &MXF_ITEM_K(Preface, DMSchemes), &iter));
  while (mxf_next_array_item_element(&iter, &element, &elementLen)) {
    mxfUL label;
    // The element length comes from the file; an element of another size cannot be a label and
    // must not be read as one.
    if (elementLen != sizeof(label)) continue;
    mxf_get_ul(element, &label);
    if (mxf_equals_ul(&label, &g_ZEL_PreservationDescriptiveScheme_dmscheme_label)) return 1;
  }
  return 0;
}

// Fills info in stages and looks for the source Lorcat record in several places. A metadata-only
// file gives 1 even without a record. For other files the result is 1 only when a source record
// was found, though the counts, date, filename and LTO record may be filled in when it is 0.
int mxf_zel_get_info(MXFHeaderMetadata *headerMetadata, ArchiveMXFInfo *info) {
  MXFMetadataSet *prefaceSet;
  MXFMetadataSet *materialPackageSet;
  MXFMetadataSet *topPackageSet;
  MXFMetadataSet *descriptorSet;
  MXFList *sets = nullptr;
  int found;

  // Everything optional relies on this: a count, record or filename that the file lacks stays
  // zero.
  memset(info, 0, sizeof(*info));
  MXF_CHECK_RETURN(mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(Preface), &prefaceSet));
  if (mxf_have_item(prefaceSet, &MXF_ITEM_K(Preface, ZEL_VTRErrorCount)))
    MXF_CHECK_RETURN(mxf_get_uint32_item(prefaceSet, &MXF_ITEM_K(Preface, ZEL_VTRErrorCount), &info->vtrErrorCount));
  if (mxf_have_item(prefaceSet, &MXF_ITEM_K(Preface, ZEL_PSEFailureCount)))
    MXF_CHECK_RETURN(
        mxf_get_uint32_item(prefaceSet, &MXF_ITEM_K(Preface, ZEL_PSEFailureCount), &info->pseFailureCount));
  if (mxf_have_item(prefaceSet, &MXF_ITEM_K(Preface, ZEL_DigiBetaDropoutCount)))
    MXF_CHECK_RETURN(
        mxf_get_uint32_item(prefaceSet, &MXF_ITEM_K(Preface, ZEL_DigiBetaDropoutCount), &info->digibetaDropoutCount));
  if (mxf_have_item(prefaceSet, &MXF_ITEM_K(Preface, ZEL_TimecodeBreakCount)))
    MXF_CHECK_RETURN(
        mxf_get_uint32_item(prefaceSet, &MXF_ITEM_K(Preface, ZEL_TimecodeBreakCount), &info->timecodeBreakCount));

  // Returns early because such a file has no essence, and the steps below need the file package of
  // the essence and its descriptor.
  if (is_metadata_only_file(headerMetadata, &materialPackageSet)) {
    info->haveSourceLorcatData = parse_package_user_comments(materialPackageSet, &info->sourceLorcatData, &found);
    return 1;
  }

  MXF_CHECK_RETURN(mxf_find_set_by_key(headerMetadata, &MXF_SET_K(Identification), &sets));
  if (mxf_get_list_length(sets) > 0) {
    // With several Identification sets, the first one in the list supplies creationDate.
    MXFMetadataSet *identSet = static_cast<MXFMetadataSet *>(mxf_get_first_list_element(sets));
    // While sets holds a list, failures must go through fail to free it; the plain returning
    // checks are used only where no list is held.
    MXF_CHECK_FAIL(
        mxf_get_timestamp_item(identSet, &MXF_ITEM_K(Identification, ModificationDate), &info->creationDate));
  }
  mxf_free_list(&sets);

  MXF_CHECK_RETURN(mxf_uu_get_top_file_package(headerMetadata, &topPackageSet));
  // A missing LTO record is recorded in the flag and does not fail the call.
  info->haveLTOLorcatData = archive_mxf_get_package_lorcat_data(headerMetadata, topPackageSet, &info->ltoLorcatData);

  MXF_CHECK_RETURN(mxf_get_strongref_item(topPackageSet, &MXF_ITEM_K(SourcePackage, Descriptor), &descriptorSet));
  if (mxf_have_item(descriptorSet, &MXF_ITEM_K(GenericDescriptor, Locators))) {
    MXFArrayItemIterator iter;
    MXFMetadataSet *locatorSet;
    int result;
    MXF_CHECK_RETURN(
        mxf_initialise_array_item_iterator(descriptorSet, &MXF_ITEM_K(GenericDescriptor, Locators), &iter));
    while ((result = mxf_uu_next_referenced_set(headerMetadata, &iter, &locatorSet)) != 0) {
      // A locator reference that does not resolve gives -1 and fails the call, while 0 ends the
      // loop normally.
      MXF_CHECK_RETURN(result > 0);
      if (!mxf_set_is_subclass_of(locatorSet, &MXF_SET_K(NetworkLocator))) continue;
      MXF_CHECK_RETURN(
          read_text_item(locatorSet, &MXF_ITEM_K(NetworkLocator, URLString), info->filename, sizeof(info->filename)));
      // The first NetworkLocator supplies the filename; locators of other classes before it are
      // skipped.
      break;
    }
  }

  MXF_CHECK_RETURN(mxf_find_set_by_key(headerMetadata, &MXF_SET_K(SourcePackage), &sets));
  {
    MXFListIterator listIter;
    mxf_initialise_list_iter(&listIter, sets);
    while (mxf_next_list_iter_element(&listIter)) {
      MXFMetadataSet *packageSet = static_cast<MXFMetadataSet *>(mxf_get_iter_element(&listIter));
      MXF_CHECK_FAIL(mxf_get_strongref_item(packageSet, &MXF_ITEM_K(SourcePackage, Descriptor), &descriptorSet));
      // The first source package with a tape descriptor is the only one searched, whether or not
      // it has a record.
      if (mxf_set_is_subclass_of(descriptorSet, &MXF_SET_K(TapeDescriptor))) {
        info->haveSourceLorcatData =
            archive_mxf_get_package_lorcat_data(headerMetadata, packageSet, &info->sourceLorcatData);
        break;
      }
    }
  }
  mxf_free_list(&sets);

  // Fallbacks in order: the tracks of the material package, then that package's user comments.
  // Each is tried only when the one before gave nothing.
  if (!info->haveSourceLorcatData) {
    MXF_CHECK_RETURN(mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(MaterialPackage), &materialPackageSet));
    info->haveSourceLorcatData =
        archive_mxf_get_package_lorcat_data(headerMetadata, materialPackageSet, &info->sourceLorcatData);
    if (!info->haveSourceLorcatData)
      info->haveSourceLorcatData = parse_package_user_comments(materialPackageSet, &info->sourceLorcatData, &found);
  }

  return info->haveSourceLorcatData;

fail:
  mxf_free_list(&sets);
  return 0;
}

int mxf_zel_check_issues(MXFHeaderMetadata *headerMetadata) {
  MXFMetadataSet *packageSet;
  MXF_CHECK_RETURN(get_event_package(headerMetadata, &packageSet));
  return archive_mxf_check_issues(headerMetadata, packageSet);
}

int mxf_zel_get_pse_failures(MXFHeaderMetadata *headerMetadata, PSEFailure **failures, size_t *count) {
  // The 1 limits this kind to the first matching track; the three kinds below pass 0 and gather
  // from all of them.
  static const EventKind kind = {&MXF_SET_K(ZEL_PSEAnalysisFramework), sizeof(PSEFailure), 1, read_pse_failure};
  return get_typed_events(headerMetadata, &kind, failures, count);
}

int mxf_zel_get_vtr_errors(MXFHeaderMetadata *headerMetadata, VTRErrorAtPos **errors, size_t *count) {
  static const EventKind kind = {&MXF_SET_K(ZEL_VTRReplayErrorFramework), sizeof(VTRErrorAtPos), 0, read_vtr_error};
  return get_typed_events(headerMetadata, &kind, errors, count);
}

int mxf_zel_get_digibeta_dropouts(MXFHeaderMetadata *headerMetadata, DigiBetaDropout **dropouts, size_t *count) {
  static const EventKind kind = {&MXF_SET_K(ZEL_DigiBetaDropoutFramework), sizeof(DigiBetaDropout), 0,
                                 read_digibeta_dropout};
  return get_typed_events(headerMetadata, &kind, dropouts, count);
}

int mxf_zel_get_timecode_breaks(MXFHeaderMetadata *headerMetadata, TimecodeBreak **breaks, size_t *count) {
  static const EventKind kind = {&MXF_SET_K(ZEL_TimecodeBreakFramework), sizeof(TimecodeBreak), 0, read_timecode_break};
  return get_typed_events(headerMetadata, &kind, breaks, count);
}

// Returns 1 with metadata that the caller then owns, 2 with a null pointer when the last partition
// gives no readable footer metadata, and 0 when the file cannot be opened or its last partition
// cannot be located. With 0 the output pointer is not written.
int mxf_zel_read_footer_metadata(const char *filename, MXFDataModel *dataModel, MXFHeaderMetadata **headerMetadata) {
  MXFFile *mxfFile = nullptr;
  MXFRIP rip;
  MXFRIPEntry *lastEntry;
  MXFPartition *partition = nullptr;
  MXFHeaderMetadata *newHeaderMetadata = nullptr;
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  int result = 0;

  // Done before any check that jumps to fail, because mxf_clear_rip runs there on the list.
  mxf_initialise_list(&rip.entries, free);
  MXF_CHECK_RETURN(open_read(filename, &mxfFile));
  MXF_CHECK_FAIL(mxf_read_rip(mxfFile, &rip));
  // The last entry of the random index pack is the last partition in the file, where a footer
  // would be. An empty index has no entry and fails.
  MXF_CHECK_FAIL((lastEntry = static_cast<MXFRIPEntry *>(mxf_get_last_list_element(&rip.entries))) != NULL);
  /* an offset from the file beyond the signed range would become a backward seek */
  MXF_CHECK_FAIL(lastEntry->thisPartition <= (uint64_t)(INT64_MAX - mxf_get_runin_len(mxfFile)));
  // Partition offsets are counted from the end of the run-in: with a run-in of 100 bytes and an
  // offset of 5000, the seek goes to 5100.
  MXF_CHECK_FAIL(mxf_file_seek(mxfFile, mxf_get_runin_len(mxfFile) + (int64_t)lastEntry->thisPartition, SEEK_SET));
  MXF_CHECK_FAIL(mxf_read_kl(mxfFile, &key, &llen, &len));
  MXF_CHECK_FAIL(mxf_is_partition_pack(&key));

  *headerMetadata = nullptr;
  // From here the partition has been located, so anything that goes wrong below means 2 rather
  // than 0.
  result = 2;
  // The order of the chain is the order of the data in the file: partition pack, optional filler,
  // then header metadata. Each step reads on from where the previous one stopped, and the metadata
  // object is created only once its key has been seen.
  if (mxf_is_footer_partition_pack(&key) && mxf_read_partition(mxfFile, &key, len, &partition) &&
      mxf_read_next_nonfiller_kl(mxfFile, &key, &llen, &len) && mxf_is_header_metadata(&key) &&
      mxf_create_header_metadata(&newHeaderMetadata, dataModel) &&
      mxf_read_header_metadata(mxfFile, newHeaderMetadata, partition->headerByteCount, &key, llen, len)) {
    *headerMetadata = newHeaderMetadata;
    // Ownership has passed to the caller; without this the cleanup below would free the metadata
    // being returned.
    newHeaderMetadata = nullptr;
    result = 1;
  }

// Success runs through here as well, so the partition, index and file are released on each path
// after a successful open.
fail:
  mxf_free_header_metadata(&newHeaderMetadata);
  mxf_free_partition(&partition);
  mxf_clear_rip(&rip);
  mxf_file_close(&mxfFile);
  return result;
}

// Decides from the header partition pack alone, without reading the header metadata. A result of 0
// means either that essence containers are listed or that the file could not be opened or read.
int mxf_zel_is_metadata_only(const char *filename) {
  MXFFile *mxfFile = nullptr;
  MXFPartition *partition = nullptr;
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  int result = 0;

  if (!open_read(filename, &mxfFile)) return 0;
  if (mxf_read_header_pp_kl_with_runin(mxfFile, &key, &llen, &len) &&
      mxf_read_partition(mxfFile, &key, len, &partition)) {
    result = (mxf_get_list_length(&partition->essenceContainers) == 0);
  }
  mxf_free_partition(&partition);
  mxf_file_close(&mxfFile);
  return result;
}
