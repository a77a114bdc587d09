/*
 * Opens an MXF file and turns its header metadata into sorted track readers with a common edit
 * rate, duration and origin. An open reads the header partition, picks the partition with the
 * metadata, processes tracks, essence container and timeline, then makes the essence reader and
 * sets the read limits; later steps rely on fields that earlier ones filled. Tracks whose essence
 * lies in another file are borrowed from further readers of this class and converted through
 * sample sequences. A step ends the open by throwing a result, while tolerable faults are
 * collected as damage messages.
 */
#include "src/mxf_reader/MXFFileReader.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <set>
#include <utility>

#include "mxf/mxf_data_model_keys.h"
#include "mxf/mxf_file.h"
#include "mxf/mxf_item_values.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/ObjectIterator.h"
#include "objects/Partition.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/MXFHTTPFile.h"
#include "src/common/RateAndPosition.h"
#include "src/common/URI.h"
#include "src/common/Utils.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_helper/TimedTextMXFDescriptorHelper.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/mxf_reader/EssenceReader.h"
#include "src/mxf_reader/GenericStreamWalk.h"
#include "src/mxf_reader/MXFFileIndex.h"
#include "src/mxf_reader/MXFFileTrackReader.h"
#include "src/mxf_reader/MXFMCALabelIndex.h"
#include "src/mxf_reader/MXFPackageResolver.h"
#include "src/mxf_reader/MXFTextObject.h"
#include "src/mxf_reader/MXFTimedTextTrackReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"

using namespace kiv;

namespace {

// An open result other than success, raised inside the open and turned into its return value.
struct OpenResultException {
  MXFFileReader::OpenResult result;
};

// Indexed by the numeric value of OpenResult, so the order has to follow the enum, and a new
// result needs its string at the same position.
const char *const RESULT_STRINGS[] = {
    "success",
    "could not open file",
    "invalid or not an MXF file",
    "not supported",
    "header metadata not found",
    "invalid header metadata",
    "no essence available",
    "no essence index table",
    "incomplete index table",
    "general error",
};

// The first partition that the file's random index pack lists where the file holds no partition
// pack, as a message; empty when the file ends with no such pack or every partition it lists (with
// last_only its last, the footer) is there. A pack that lists partitions elsewhere belongs to other
// bytes than the file holds: essence was added or removed before them.
std::string misplaced_rip_partition(klvobj::File *file, bool last_only) {
  // The probes below move the file position and do not restore it. Callers use this on seekable
  // files, where ReadHeaderMetadata seeks to the chosen partition before it reads on.
  MXFFile *c_file = file->getCFile();
  MXFRIP rip;
  std::string message;
  if (mxf_read_rip(c_file, &rip)) {
    // Offsets in the pack leave out the run-in, the bytes before the header partition, so it is
    // added to get a position in the file.
    int64_t run_in = mxf_get_runin_len(c_file);
    const MXFRIPEntry *last = (const MXFRIPEntry *)mxf_get_last_list_element(&rip.entries);
    MXFListIterator iter;
    mxf_initialise_list_iter(&iter, &rip.entries);
    while (mxf_next_list_iter_element(&iter)) {
      const MXFRIPEntry *entry = (const MXFRIPEntry *)mxf_get_iter_element(&iter);
      if (last_only && entry != last) continue;
      mxfKey key;
      uint8_t llen;
      uint64_t len;
      // The offset is read from the file, so it is compared with INT64_MAX less the run-in before
      // the two are added; with a run-in of 16, an offset above INT64_MAX - 16 counts as misplaced
      // without a seek. Otherwise the entry passes when the seek works, a key and length can be
      // read there and the key is that of a partition pack.
      if (entry->thisPartition <= (uint64_t)(INT64_MAX - run_in) &&
          mxf_file_seek(c_file, run_in + (int64_t)entry->thisPartition, SEEK_SET) &&
          mxf_read_kl(c_file, &key, &llen, &len) && mxf_is_partition_pack(&key))
        continue;
      char text[160];
      snprintf(text, sizeof(text),
               "The random index pack lists a partition at offset 0x%" PRIx64 " where the file holds none",
               entry->thisPartition);
      message = text;
      break;
    }
  }
  mxf_clear_rip(&rip);
  return message;
}

// The edit rate search starts below this bound, as single-precision quotients.
const float MAX_EDIT_RATE = 1000000.0f;

bool is_timed_text(const MXFTrackReader *track_reader) {
  return track_reader->GetTrackInfo()->essence_type == Timed_Text;
}

// Material track numbers and ids order ascending, with 0 (not set) after every other value.
bool less_with_zero_last(uint32_t left, uint32_t right) {
  // Equal values, two zeros among them, are not less than one another, as a sort's strict ordering
  // needs. The values 3, 0, 1 sort as 1, 3, 0.
  if (left == right) return false;
  if (left == 0) return false;
  if (right == 0) return true;
  return left < right;
}

// Orders by data definition, then by material track number, and by material track id just among
// tracks without a number. Two tracks that share a nonzero number compare equal, so the sort that
// uses this has to be stable to keep them in material package order.
bool compare_track_readers(const MXFTrackReader *left_reader, const MXFTrackReader *right_reader) {
  const MXFTrackInfo *left = left_reader->GetTrackInfo();
  const MXFTrackInfo *right = right_reader->GetTrackInfo();
  if (left->data_def != right->data_def) return left->data_def < right->data_def;
  if (left->material_track_number != right->material_track_number)
    return less_with_zero_last(left->material_track_number, right->material_track_number);
  if (left->material_track_number == 0) return less_with_zero_last(left->material_track_id, right->material_track_id);
  return false;
}

MXFDataDefEnum get_data_def(klvobj::StructuralComponent *component) {
  mxfUL label = component->getDataDefinition();
  return mxf_get_ddef_enum(&label);
}

// Whether the edit units of a material track map onto those of its file package track, in which
// the essence is read: the rates relate by a whole factor or a sample sequence, and a known
// duration converts there and back unchanged (else the clip ends inside an essence edit unit).
bool edit_rates_map(mxfRational mp_edit_rate, mxfRational fsp_edit_rate, int64_t duration) {
  // Zero and negative terms are turned away first, because the products below are compared as
  // magnitudes and one of them becomes a divisor.
  if (mp_edit_rate.numerator <= 0 || mp_edit_rate.denominator <= 0 || fsp_edit_rate.numerator <= 0 ||
      fsp_edit_rate.denominator <= 0)
    return false;
  // Cross products compare the rates without rounding, and the cast makes the multiplication 64
  // bits wide. A material rate of 25/1 against 48000/1 gives 25 and 48000, so the material side is
  // the lower; 30000/1001 against 30/1 gives 30000 and 30030, close but not equal.
  int64_t mp_side = (int64_t)mp_edit_rate.numerator * fsp_edit_rate.denominator;
  int64_t fsp_side = (int64_t)fsp_edit_rate.numerator * mp_edit_rate.denominator;
  bool mp_lower = mp_side < fsp_side;
  int64_t higher = mp_lower ? fsp_side : mp_side;
  int64_t lower = mp_lower ? mp_side : fsp_side;
  // more samples per edit unit than a sequence entry holds is no pair of rates in use
  if (higher / lower > (int64_t)UINT32_MAX) return false;
  std::vector<uint32_t> sequence;
  // The lower rate is passed first whichever side it is on, so a material track may be slower or
  // faster than its file track. The sequence itself is dropped; what counts is that one exists.
  if (!get_sample_sequence(mp_lower ? mp_edit_rate : fsp_edit_rate, mp_lower ? fsp_edit_rate : mp_edit_rate, &sequence))
    return false;
  if (duration < 0) return true;
  // With a material rate of 48000/1 and a file rate of 25/1, one file unit is 1920 samples. A clip
  // of 3840 samples becomes 2 units and comes back as 3840, so it maps. A clip of 1000 samples can
  // become 0 or 1 unit, which comes back as 0 or 1920, so it does not.
  int64_t converted = convert_duration(mp_edit_rate, duration, fsp_edit_rate, ROUNDING_AUTO);
  return convert_duration(fsp_edit_rate, converted, mp_edit_rate, ROUNDING_AUTO) == duration;
}

}  // namespace

// The open error is logged where it is raised, so the position names the failing step.
#define THROW_RESULT(result)                                               \
  do {                                                                     \
    log_warn("Open error '%s' near %s:%d\n", #result, __FILE__, __LINE__); \
    throw OpenResultException{result};                                     \
  } while (0)

namespace {

// A rate with a zero or negative term counts no edit units: positions would be divided by it.
void refuse_no_rate(const char *package, klvobj::Track *track, uint32_t track_id) {
  // Called before the rate is normalised or used in a conversion, so the code after it can count
  // on both terms being positive.
  mxfRational rate = track->getEditRate();
  if (rate.numerator > 0 && rate.denominator > 0) return;
  log_error("The %s track %u has the edit rate %d/%d, which is no rate\n", package, track_id, rate.numerator,
            rate.denominator);
  THROW_RESULT(MXFFileReader::MXF_RESULT_INVALID_FILE);
}

// Whether the package's Tracks item names a set that the read skipped for its class.
bool names_skipped_track(klvobj::HeaderMetadata *header_metadata, klvobj::GenericPackage *package) {
  // Reads the Tracks item as the raw array of UUIDs that it is in the file and looks each one up
  // in the list of sets that the metadata read passed over. Without such a list, or without the
  // item, the answer is false.
  MXFHeaderMetadata *c_header_metadata = header_metadata->getCHeaderMetadata();
  MXFMetadataSet *set = package->getCMetadataSet();
  const mxfKey *item_key = &MXF_ITEM_K(GenericPackage, Tracks);
  uint32_t count = 0;
  uint32_t element_len = 0;
  // The element length is checked before the loop because mxf_get_uuid takes a whole UUID from
  // each element. An array with elements of another size gives false.
  if (!c_header_metadata->skippedSets || !mxf_have_item(set, item_key) ||
      !mxf_get_array_item_count(set, item_key, &count) ||
      !mxf_get_array_item_element_len(set, item_key, &element_len) || element_len != mxfUUID_extlen)
    return false;
  for (uint32_t i = 0; i < count; i++) {
    uint8_t *element;
    mxfUUID uid;
    mxfKey key;
    if (!mxf_get_array_item_element(set, item_key, i, &element)) return false;
    mxf_get_uuid(element, &uid);
    if (mxf_find_skipped_set(c_header_metadata, &uid, &key)) return true;
  }
  return false;
}

}  // namespace

std::string MXFFileReader::ResultToString(OpenResult result) {
  size_t index = (size_t)result;
  KIV_ASSERT(index < KIV_ARRAY_SIZE(RESULT_STRINGS));
  return RESULT_STRINGS[index];
}

// A descriptor that is not a multiple descriptor stands for the whole package, so it is returned
// whatever the track id, or null if it is no file descriptor. Under a multiple descriptor the
// first direct sub-descriptor linked to the track wins; deeper levels are not searched.
klvobj::FileDescriptor *MXFFileReader::GetFileDescriptor(klvobj::GenericDescriptor *descriptor, uint32_t track_id) {
  if (!descriptor) return nullptr;

  klvobj::MultipleDescriptor *multiple = dynamic_cast<klvobj::MultipleDescriptor *>(descriptor);
  if (!multiple) return dynamic_cast<klvobj::FileDescriptor *>(descriptor);

  for (klvobj::GenericDescriptor *sub_descriptor : multiple->getSubDescriptorUIDs()) {
    klvobj::FileDescriptor *file_descriptor = dynamic_cast<klvobj::FileDescriptor *>(sub_descriptor);
    if (file_descriptor && file_descriptor->haveLinkedTrackID() && file_descriptor->getLinkedTrackID() == track_id)
      return file_descriptor;
  }
  return nullptr;
}

// A file id of (size_t)-1 marks a reader that has not registered its file yet, which SetFileIndex
// tests. The default resolver and factory are owned until a setter replaces them.
MXFFileReader::MXFFileReader()
    : mFileId((size_t)-1),
      mFile(nullptr),
      mOpenMode(0),
      mPackageResolver(nullptr),
      mOwnPackageResolver(true),
      mFileFactory(nullptr),
      mOwnFileFactory(true),
      mEmptyFrames(false),
      mEmptyFramesSet(false),
      mDataModel(nullptr),
      mHeaderMetadata(nullptr),
      mMXFVersion(0),
      mOPLabel(g_Null_UL),
      mGuessedWrapping(MXF_FRAME_WRAPPED),
      mEssenceWrapping(MXF_UNKNOWN_WRAPPING_TYPE),
      mBodySID(0),
      mIndexSID(0),
      mReadStartPosition(0),
      mReadDuration(-1),
      mFileOrigin(0),
      mHaveFileOrigin(false),
      mEnableIndexFile(true),
      mEssenceReader(nullptr),
      mRequireFrameInfoCount(0),
      mST436ManifestFrameCount(2) {
  // A destructor does not run for a constructor that throws, so the new objects stay in
  // unique_ptrs until the last one exists. The data model comes before the header metadata, which
  // is built on it.
  std::unique_ptr<MXFPackageResolver> resolver(new DefaultMXFPackageResolver());
  std::unique_ptr<MXFFileFactory> factory(new DefaultMXFFileFactory());
  std::unique_ptr<klvobj::DataModel> data_model(new klvobj::DataModel());
  mHeaderMetadata = new klvobj::AvidHeaderMetadata(data_model.get());
  mDataModel = data_model.release();
  mPackageResolver = resolver.release();
  mFileFactory = factory.release();
}

// Order matters in two places: the essence reader goes before the file it reads from, and the
// header metadata before the data model it was built on. Track readers and text objects are
// deleted through the internal lists, since the public lists also hold ones that belong to
// external readers.
MXFFileReader::~MXFFileReader() {
  if (mOwnPackageResolver) delete mPackageResolver;
  if (mOwnFileFactory) delete mFileFactory;
  delete mEssenceReader;
  delete mFile;
  delete mHeaderMetadata;
  delete mDataModel;
  for (MXFTrackReader *track_reader : mInternalTrackReaders) delete track_reader;
  for (MXFTextObject *text_object : mInternalTextObjects) delete text_object;
}

// Passing the resolver that is already set changes just its ownership; the comparison keeps it
// from being deleted while it stays in use.
void MXFFileReader::SetPackageResolver(MXFPackageResolver *resolver, bool take_ownership) {
  if (mOwnPackageResolver && resolver != mPackageResolver) delete mPackageResolver;
  mPackageResolver = resolver;
  mOwnPackageResolver = take_ownership;
}

void MXFFileReader::SetFileFactory(MXFFileFactory *factory, bool take_ownership) {
  if (mOwnFileFactory && factory != mFileFactory) delete mFileFactory;
  mFileFactory = factory;
  mOwnFileFactory = take_ownership;
}

// The second flag records that the caller made a choice. A later open then applies it to the
// tracks it creates, and without a call here those tracks keep their own default.
void MXFFileReader::SetEmptyFrames(bool enable) {
  mEmptyFrames = enable;
  mEmptyFramesSet = true;
  for (MXFTrackReader *track_reader : mTrackReaders) track_reader->SetEmptyFrames(enable);
}

void MXFFileReader::SetFileIndex(MXFFileIndex *file_index, bool take_ownership) {
  // A file that is already registered needs an id in the new index, and its entry has to be
  // fetched from the old index before the base class switches over. The essence reader holds the
  // id as well, so it is told the new one. Passing the same index again leaves the id alone.
  if (mFileId != (size_t)-1 && file_index != mFileIndex) {
    mFileId = file_index->RegisterFile(mFileIndex->GetEntry(mFileId));
    if (mEssenceReader) mEssenceReader->SetFileId(mFileId);
  }
  MXFReader::SetFileIndex(file_index, take_ownership);
  // External readers share this reader's index without owning it, so that a file id means the same
  // file in all of them. The call recurses into their own external readers.
  for (MXFFileReader *external_reader : mExternalReaders) external_reader->SetFileIndex(file_index, false);
}

void MXFFileReader::SetMCALabelIndex(MXFMCALabelIndex *label_index, bool take_ownership) {
  MXFReader::SetMCALabelIndex(label_index, take_ownership);
  for (MXFFileReader *external_reader : mExternalReaders) external_reader->SetMCALabelIndex(label_index, false);
}

// An empty name stands for standard input, which gets the URI stdin: and mode 0 whatever mode was
// asked for. On success the reader owns the file and its destructor deletes it. On failure the
// file is deleted here, which depends on the inner open having dropped its own pointer in
// DeleteOpenState.
MXFFileReader::OpenResult MXFFileReader::Open(std::string filename, int mode) {
  klvobj::File *file = nullptr;
  OpenResult result;
  try {
    file = mFileFactory->OpenRead(filename);
    if (filename.empty())
      result = Open(file, URI("stdin:"), URI(), filename, 0);
    else
      result = Open(file, filename, mode);
    if (result != MXF_RESULT_SUCCESS) delete file;
  } catch (...) {
    delete file;
    result = MXF_RESULT_OPEN_FAILED;
  }
  return result;
}

// Works out the absolute URI by which the file index tells files apart. A relative name is kept in
// rel_uri and made absolute against the working directory; for a URL or an absolute name rel_uri
// stays empty. A name that cannot be parsed returns before the file is stored, so the caller still
// owns it.
MXFFileReader::OpenResult MXFFileReader::Open(klvobj::File *file, std::string filename, int mode) {
  URI abs_uri;
  URI rel_uri;
  try {
    if (mxf_http_is_url(filename)) {
      KIV_CHECK(abs_uri.Parse(filename));
    } else {
      KIV_CHECK(abs_uri.ParseFilename(filename));
      if (abs_uri.IsRelative()) {
        URI base_uri;
        KIV_CHECK(base_uri.ParseDirectory(get_cwd()));
        rel_uri = abs_uri;
        abs_uri.MakeAbsolute(base_uri);
      }
    }
  } catch (...) {
    return MXF_RESULT_OPEN_FAILED;
  }
  return Open(file, abs_uri, rel_uri, filename, mode);
}

// Takes over the file when it returns success. After any other result DeleteOpenState has dropped
// what was built, and the file is still the caller's to delete. Exceptions from the steps do not
// leave this method: those that carry a result become that result, the rest a general error.
MXFFileReader::OpenResult MXFFileReader::Open(klvobj::File *file, const URI &abs_uri, const URI &rel_uri,
                                              const std::string &filename, int mode) {
  OpenResult result = MXF_RESULT_SUCCESS;
  try {
    mFile = file;
    mOpenMode = mode;
    mFileId = mFileIndex->RegisterFile(abs_uri, rel_uri, filename);

    ReadHeaderPartition();
    // Holds a footer partition that was read on its own. The chosen metadata partition may point
    // to it, so it has to live until the header metadata has been read.
    std::unique_ptr<klvobj::Partition> footer_partition;
    klvobj::Partition *metadata_partition = ChooseMetadataPartition(&footer_partition);
    ReadHeaderMetadata(metadata_partition);
    footer_partition.reset();

    // only a file whose generic streams a caller may ask for needs it: the walk moves the open's
    // frame reads to the first read
    bool has_stream_data =
        std::any_of(mInternalTrackReaders.begin(), mInternalTrackReaders.end(),
                    [](const MXFTrackReader *track) {
                      return track->GetTrackInfo()->essence_type == Timed_Text || track->GetNumWaveChunks() > 0;
                    }) ||
        std::any_of(mInternalTextObjects.begin(), mInternalTextObjects.end(),
                    [](const MXFTextObject *object) { return object->IsInGenericStream(); });
    // Made before the essence reader, which gets a plain pointer to it while mGenericStreamWalk
    // stays the owner. A seekable file can go back for its generic streams and does without.
    if (mWalkGenericStreams && !mFile->isSeekable() && has_stream_data)
      mGenericStreamWalk.reset(new GenericStreamWalk(mFile));
    // With external tracks alone, or timed text alone, mBodySID is still 0 and no essence reader
    // is made. That is why other methods test mEssenceReader for null before they use it.
    if (!mInternalTrackReaders.empty() && mBodySID != 0) {
      mEssenceReader = new EssenceReader(GetEssenceStreamInfo(), mAllPartitionsRead, (mode & 1) != 0);
      mEssenceReader->SetGenericStreamWalk(mGenericStreamWalk.get());
      // Replaces the wrapping taken from the partition's container labels with the one the essence
      // reader settled on. CheckRequireFrameInfo then decides whether frames have to be read
      // during the open.
      mEssenceWrapping = mEssenceReader->GetEssenceWrapping();
      CheckRequireFrameInfo();
      // with a walk the first frames would pass generic stream partitions before it knows its streams
      if (mRequireFrameInfoCount != 0 && !mGenericStreamWalk) ExtractFrameInfo();
    } else {
      // The labels in the header partition may have named a wrapping, but this reader has no
      // wrapped essence of its own to which it would apply.
      mEssenceWrapping = MXF_UNKNOWN_WRAPPING_TYPE;
    }
    SettleReadLimits();

    if (mEmptyFramesSet) {
      for (MXFTrackReader *track_reader : mTrackReaders) track_reader->SetEmptyFrames(mEmptyFrames);
    }
    // References that the metadata could not resolve do not fail the open; they join the damage
    // messages for the caller to judge.
    const std::vector<std::string> &unresolved = mHeaderMetadata->getUnresolvedReferences();
    mDamage.insert(mDamage.end(), unresolved.begin(), unresolved.end());
    return MXF_RESULT_SUCCESS;
  } catch (const OpenResultException &ex) {
    result = ex.result;
  } catch (const KIVException &ex) {
    log_error("KIV exception: %s\n", ex.what());
    result = MXF_RESULT_GENERAL_ERROR;
  } catch (...) {
    result = MXF_RESULT_GENERAL_ERROR;
  }

  // Reached after a failed open, as a hint at a possible cause. No warning is given when the
  // pattern was not read, in which case the label is still null, or when it is OP-Atom, OP-1a or
  // OP-1b.
  if (!mxf_equals_ul(&mOPLabel, &g_Null_UL) && !mxf_is_op_atom(&mOPLabel) && !mxf_is_op_1a(&mOPLabel) &&
      !mxf_is_op_1b(&mOPLabel))
    log_warn("Operational pattern possibly not supported\n");
  DeleteOpenState();
  return result;
}

void MXFFileReader::ReadHeaderPartition() {
  if (!mFile->readHeaderPartition()) {
    log_error("Failed to find and read header partition\n");
    THROW_RESULT(MXF_RESULT_INVALID_FILE);
  }
  klvobj::Partition *header_partition = mFile->getPartitions()[0];
  mOPLabel = *header_partition->getOperationalPattern();

  // Timed text in the same file says nothing about how the other essence is wrapped.
  for (const mxfUL &label : header_partition->getEssenceContainers()) {
    if (mxf_equals_ul_mod_regver(&label, &g_TimedText_esscont_label)) continue;
    mEssenceWrapping = mxf_get_essence_wrapping_type(&label);
    if (mEssenceWrapping != MXF_UNKNOWN_WRAPPING_TYPE) break;
  }
  // The loop stops at the first label with a known wrapping. When none has one, mEssenceWrapping
  // stays unknown and the guess is kept apart in mGuessedWrapping, so that the essence reader,
  // which gets both through the stream info, can tell knowledge from assumption.
  if (mEssenceWrapping == MXF_UNKNOWN_WRAPPING_TYPE)
    mGuessedWrapping = mxf_is_op_atom(&mOPLabel) ? MXF_CLIP_WRAPPED : MXF_FRAME_WRAPPED;
}

// Three cases: a seekable file with index files enabled has all its partitions read, a file that
// cannot seek has to use the header partition, and with index files disabled just the footer is
// tried before the header. A footer read that way is handed to footer_partition, which must
// outlive the returned pointer; other partitions belong to mFile.
klvobj::Partition *MXFFileReader::ChooseMetadataPartition(std::unique_ptr<klvobj::Partition> *footer_partition) {
  // The header metadata of the last partition that holds some is the most complete.
  klvobj::Partition *header_partition = mFile->getPartitions()[0];
  bool is_seekable = mFile->isSeekable();
  klvobj::Partition *metadata_partition = nullptr;
  if (mEnableIndexFile && is_seekable) {
    if (mFile->readPartitions()) {
      const std::vector<klvobj::Partition *> &partitions = mFile->getPartitions();
      // Runs from the end so that the last match is found first. The counter stays one above the
      // index, which lets an unsigned value stop at 0 without wrapping.
      for (size_t i = partitions.size(); i > 0; i--) {
        if (partitions[i - 1]->getHeaderByteCount() > 0) {
          metadata_partition = partitions[i - 1];
          break;
        }
      }
      // A complete partition list in which no partition has header metadata leaves nothing to fall
      // back on, so the open ends here.
      if (!metadata_partition) THROW_RESULT(MXF_RESULT_NO_HEADER_METADATA);
      // Passed on to the essence reader. It also tells ReadHeaderMetadata that the file need not
      // be put back behind the header partition for sequential reading.
      mAllPartitionsRead = true;
    } else {
      // After a failed read just the header partition is in the list. The open goes on with it,
      // and the random index pack is checked so that a likely reason can be reported.
      KIV_ASSERT(mFile->getPartitions().size() == 1);
      // an open header without a footer offset is a file still being written
      if (mFile->getPartitions()[0]->isClosed() || mFile->getPartitions()[0]->getFooterPartition() != 0)
        log_warn("Failed to read all partitions. File may be incomplete or invalid\n");
      mPartitionDamage = misplaced_rip_partition(mFile, false);
      metadata_partition = mFile->getPartitions()[0];
    }
  } else if (mEnableIndexFile) {
    metadata_partition = header_partition;
  } else {
    if (is_seekable) {
      footer_partition->reset(mFile->readFooterPartition());
      if (*footer_partition && (*footer_partition)->getHeaderByteCount() > 0)
        metadata_partition = footer_partition->get();
      // the footer is found through the random index pack first
      if (!*footer_partition) mPartitionDamage = misplaced_rip_partition(mFile, true);
    }
    if (!metadata_partition) {
      // The footer gave no metadata, so the header partition is the last candidate; if its byte
      // count is 0 as well, the file has none within reach.
      if (header_partition->getHeaderByteCount() == 0) THROW_RESULT(MXF_RESULT_NO_HEADER_METADATA);
      metadata_partition = header_partition;
    }
  }
  return metadata_partition;
}

void MXFFileReader::ReadHeaderMetadata(klvobj::Partition *metadata_partition) {
  // reading all partitions may have moved the header partition's object
  klvobj::Partition *header_partition = mFile->getPartitions()[0];
  bool is_seekable = mFile->isSeekable();
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  if (is_seekable) {
    // The partition's own offset leaves out the run-in, so it is added. Reading the pack's key and
    // length and skipping its value puts the file at the first KLV after the pack, where a file
    // that cannot seek is taken to stand already.
    mFile->seek((int64_t)(mxf_get_runin_len(mFile->getCFile()) + metadata_partition->getThisPartition()), SEEK_SET);
    mFile->readKL(&key, &llen, &len);
    mFile->skip(len);
  }
  mFile->readNextNonFillerKL(&key, &llen, &len);
  // After fill items the next KLV has to belong to the header metadata. If not, the check fails
  // and the open returns a general error.
  KIV_CHECK(mxf_is_header_metadata(&key));
  mHeaderMetadata->read(mFile, metadata_partition, &key, llen, len);
  // a walked file's footer may hold the final metadata that an open header lacks
  mHaveFinalHeaderMetadata = metadata_partition->isClosed() || metadata_partition->isComplete();

  ProcessMetadata(metadata_partition);

  // sequential reading starts right after the header partition pack
  if (metadata_partition != header_partition && !mAllPartitionsRead && is_seekable) {
    // Same steps as above, this time for the header partition, because the metadata was read from
    // the footer. Without them sequential reading would go on from behind the footer's metadata
    // and miss the essence.
    mFile->seek((int64_t)(mxf_get_runin_len(mFile->getCFile()) + header_partition->getThisPartition()), SEEK_SET);
    mFile->readKL(&key, &llen, &len);
    mFile->skip(len);
  }
}

void MXFFileReader::SettleReadLimits() {
  // Positions in the essence are the origin plus a position in the track, so the sum of origin and
  // duration has to fit in 64 bits. The test subtracts instead of adding, which cannot overflow
  // for a positive origin. An unknown duration of -1 passes.
  if (mEssenceReader && mFileOrigin > 0 && mDuration > INT64_MAX - mFileOrigin) {
    log_error("File package track origin %" PRId64 " with duration %" PRId64 " is out of range\n", mFileOrigin,
              mDuration);
    THROW_RESULT(MXF_RESULT_INVALID_FILE);
  }
  // An incomplete file gets limits from what the metadata claims. They start at minus the origin,
  // so the length has to include the origin: with origin 2 and a longest duration of 100 the start
  // is -2 and the length 102, and the last position is still 99. With an unknown or zero duration
  // no limits are set here.
  if (!IsComplete()) {
    if (mDuration > 0) SetReadLimits(-mOrigin, mLongestDuration + mOrigin, false);
    return;
  }
  std::string origin_error = OriginPastEssenceMessage();
  if (!origin_error.empty()) {
    log_error("%s\n", origin_error.c_str());
    THROW_RESULT(MXF_RESULT_INVALID_FILE);
  }
  // The first warning is for an index shorter than the track itself, the second for one that is
  // long enough until the origin is added. With origin 5 and duration 100, an indexed duration of
  // 98 gives the first, 103 the second and 105 none. Neither fails the open.
  if (mIndexSID != 0 && mEssenceReader && mEssenceReader->GetIndexedDuration() < mDuration) {
    log_warn("Essence index duration %" PRId64 " is less than track duration %" PRId64 "\n",
             mEssenceReader->GetIndexedDuration(), mDuration);
  } else if (mIndexSID != 0 && mEssenceReader && mDuration > mEssenceReader->GetIndexedDuration() - mFileOrigin) {
    log_warn("Essence index duration %" PRId64 " is less than track origin %" PRId64 " plus duration %" PRId64 "\n",
             mEssenceReader->GetIndexedDuration(), mFileOrigin, mDuration);
  }
  // The flag selects between what the file can supply and what decoding would need. Precharge is
  // asked at position 0 and rollout at the last position; a shortfall draws a warning and the open
  // goes on.
  int16_t available_precharge = GetMaxPrecharge(0, true);
  int16_t required_precharge = GetMaxPrecharge(0, false);
  if (available_precharge != required_precharge) {
    log_warn("Possibly not enough precharge available (available=%d, required=%d)\n", available_precharge,
             required_precharge);
  }
  WarnRolloutPastEssence();
  int16_t available_rollout = GetMaxRollout(mDuration - 1, true);
  int16_t required_rollout = GetMaxRollout(mDuration - 1, false);
  if (available_rollout != required_rollout) {
    log_warn("Possibly not enough rollout available (available=%d, required=%d)\n", available_rollout,
             required_rollout);
  }
  SetReadLimits();
}

// Undoes an open that failed partway. The header metadata and data model were made by the
// constructor and are not made again, so another try needs a new reader.
void MXFFileReader::DeleteOpenState() {
  // The pointer is dropped and not deleted, because after a failed open the file still belongs to
  // the caller.
  mFile = nullptr;
  delete mEssenceReader;
  mEssenceReader = nullptr;
  mGenericStreamWalk.reset();
  mMaterialPackage = nullptr;
  delete mHeaderMetadata;
  mHeaderMetadata = nullptr;
  delete mDataModel;
  mDataModel = nullptr;
  // Deleted through the internal list, because mTrackReaders also holds readers borrowed from
  // external files. For the same reason the external lists below are just cleared.
  for (MXFTrackReader *track_reader : mInternalTrackReaders) delete track_reader;

  mTrackReaders.clear();
  mInternalTrackReaders.clear();
  mInternalTrackReaderNumberMap.clear();
  mExternalReaders.clear();
  mExternalSampleSequences.clear();
  mExternalSampleSequenceSizes.clear();
  mExternalTrackReaders.clear();
  for (MXFTextObject *text_object : mInternalTextObjects) delete text_object;
  mInternalTextObjects.clear();
  mTextObjects.clear();
  mFileDescriptorsByTrackId.clear();
  mTracksInOtherFiles.clear();
  mDamage.clear();
}

// Finds the source clip that a material track plays. The track's component may be the clip itself.
// In a Sequence the first SourceClip ends the search, so components after it are not looked at,
// and filler before it is added up: fillers of 10 and 15 units give an offset of 25. Null means
// that no clip was found.
klvobj::SourceClip *MXFFileReader::FindMaterialClip(klvobj::StructuralComponent *mp_sequence,
                                                    int64_t *lead_filler_offset) {
  klvobj::SourceClip *mp_clip = dynamic_cast<klvobj::SourceClip *>(mp_sequence);
  *lead_filler_offset = 0;
  klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(mp_sequence);
  if (mp_clip || !sequence) return mp_clip;
  for (klvobj::StructuralComponent *component : sequence->getStructuralComponents()) {
    klvobj::SourceClip *clip = dynamic_cast<klvobj::SourceClip *>(component);
    if (clip) {
      return clip;
    } else if (mxf_equals_key(component->getKey(), &g_Filler_set_key)) {
      *lead_filler_offset += component->getDuration();
      mp_clip = nullptr;
    } else if (mxf_equals_key(component->getKey(), &g_EssenceGroup_set_key)) {
      // The first choice is taken without comparing the alternatives. An empty group, or a first
      // choice that is not a SourceClip, ends the open, while further choices draw a warning.
      std::unique_ptr<klvobj::ObjectIterator> choices(
          component->getStrongRefArrayItem(&g_EssenceGroup_Choices_item_key));
      if (!choices->next()) KIV_THROW("0 Choices found in EssenceGroup");
      mp_clip = dynamic_cast<klvobj::SourceClip *>(choices->get());
      if (!mp_clip) {
        log_error("EssenceGroup choice that is not a SourceClip is not supported\n");
        THROW_RESULT(MXF_RESULT_NOT_SUPPORTED);
      }
      if (choices->next()) log_warn("Using the first SourceClip in EssenceGroup containing multiple choices\n");
    } else {
      log_error("StructuralComponent in Sequence is not a SourceClip, Filler or EssenceGroup\n");
      THROW_RESULT(MXF_RESULT_NOT_SUPPORTED);
    }
  }
  return mp_clip;
}

void MXFFileReader::ProcessMetadata(klvobj::Partition *metadata_partition) {
  klvobj::Preface *preface = mHeaderMetadata->getPreface();
  mMXFVersion = preface->getVersion();
  // The resolver has to know this file's packages before the material tracks are processed, since
  // ProcessMaterialTrack follows their source clips through it.
  mPackageResolver->ExtractPackages(this);

  // A package's Tracks item names tracks: one held in a set of a class the data model does not
  // know is a track that cannot be read, not another vendor's addition to pass over.
  for (klvobj::GenericPackage *package : preface->getContentStorage()->getPackages()) {
    if (!names_skipped_track(mHeaderMetadata, package)) continue;
    std::string text = "the Tracks item of package " + get_umid_string(package->getPackageUID()) +
                       " names a set of a class the data model does not know";
    log_warn("%s\n", text.c_str());
    mDamage.push_back(text);
  }

  mMaterialPackage = preface->findMaterialPackage();
  KIV_CHECK(mMaterialPackage);
  mMaterialPackageUID = mMaterialPackage->getPackageUID();
  if (mMaterialPackage->haveName()) mMaterialPackageName = mMaterialPackage->getName();

  if (preface->findFileSourcePackages().empty()) {
    log_error("No source package with known file descriptor found in file\n");
    THROW_RESULT(MXF_RESULT_NOT_SUPPORTED);
  }
  mxfUL preface_op_label = preface->getOperationalPattern();

  // Counts tracks that should have played essence: those with an unknown data definition and those
  // for which ProcessMaterialTrack returned null. Timecode and descriptive metadata tracks pass by
  // uncounted. A count above 0 leads to the check for file package tracks that nothing reads.
  uint32_t num_skipped = 0;
  klvobj::Track *timecode_track = nullptr;
  for (klvobj::GenericTrack *generic_track : mMaterialPackage->getTracks()) {
    klvobj::Track *mp_track = dynamic_cast<klvobj::Track *>(generic_track);
    if (!mp_track) continue;
    MXFDataDefEnum data_def = get_data_def(mp_track->getSequence());
    if (data_def == MXF_UNKNOWN_DDEF) {
      mxfUL label = mp_track->getSequence()->getDataDefinition();
      log_warn("Skipping material package track %u whose data definition %s is unknown\n",
               mp_track->haveTrackID() ? mp_track->getTrackID() : 0, get_ul_string(label).c_str());
      num_skipped++;
      continue;
    }
    if (data_def != MXF_PICTURE_DDEF && data_def != MXF_SOUND_DDEF && data_def != MXF_DATA_DDEF) continue;

    MXFTrackReader *track_reader = ProcessMaterialTrack(metadata_partition, mp_track, data_def, preface_op_label);
    if (!track_reader) {
      num_skipped++;
      continue;
    }
    mTrackReaders.push_back(track_reader);
    // The first material track that got a reader is remembered in package order, before the sort
    // below changes the order of the readers.
    if (!timecode_track) timecode_track = mp_track;
  }

  if (mTrackReaders.empty()) {
    if (num_skipped > 0)
      log_warn("Skipped %u material package tracks whilst processing header metadata\n", num_skipped);
    THROW_RESULT(MXF_RESULT_NO_ESSENCE);
  }
  if (num_skipped > 0) CheckUnreachedFileTracks();

  // Has to run before ProcessTimeline, because it may lengthen timed text tracks and the timeline
  // takes the shortest duration.
  ProcessLeadFiller();

  // The order made here is the one callers see by index. It also decides which of several equal
  // rates ProcessTimeline picks, so it has to be settled first.
  std::stable_sort(mTrackReaders.begin(), mTrackReaders.end(), compare_track_readers);

  GetStartTimecodes(preface, timecode_track);

  ProcessEssenceContainer();
  ProcessTimeline();
  ProcessTextObjects();
}

// Looks for file package tracks whose essence should be in this file but for which no internal
// track reader was made. It collects the packages linked to an essence container, then the tracks
// that were reached, and reports picture, sound and data tracks that are left over. The open goes
// on with a damage message for each.
void MXFFileReader::CheckUnreachedFileTracks() {
  klvobj::ContentStorage *content_storage = mHeaderMetadata->getPreface()->getContentStorage();
  std::set<mxfUMID> packages_with_essence;
  if (content_storage->haveEssenceContainerData()) {
    for (klvobj::EssenceContainerData *ecd : content_storage->getEssenceContainerData()) {
      // A set with BodySID 0 names no essence stream here, so its package is left out and its
      // tracks are not reported.
      if (ecd->getBodySID() != 0) packages_with_essence.insert(ecd->getLinkedPackageUID());
    }
  }
  // Track numbers are unique just within a package, so the package UID is part of the key.
  std::set<std::pair<mxfUMID, uint32_t>> reached;
  for (MXFTrackReader *track_reader : mInternalTrackReaders) {
    const MXFTrackInfo *track_info = track_reader->GetTrackInfo();
    reached.insert(std::make_pair(track_info->file_package_uid, track_info->file_track_number));
  }
  for (klvobj::SourcePackage *package : mHeaderMetadata->getPreface()->findFileSourcePackages()) {
    mxfUMID package_uid = package->getPackageUID();
    if (!packages_with_essence.count(package_uid)) continue;
    for (klvobj::GenericTrack *generic_track : package->getTracks()) {
      klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
      if (!track) continue;
      MXFDataDefEnum data_def = get_data_def(track->getSequence());
      uint32_t track_number = track->getTrackNumber();
      // A track number of 0 is passed over, in line with CreateInternalTrackReader, which demands
      // another value to match essence to a track.
      if ((data_def != MXF_PICTURE_DDEF && data_def != MXF_SOUND_DDEF && data_def != MXF_DATA_DDEF) ||
          track_number == 0 || reached.count(std::make_pair(package_uid, track_number)))
        continue;
      char text[200];
      snprintf(text, sizeof(text),
               "%s track %u of the file package (track number 0x%08x) is read by no material package track",
               data_def == MXF_PICTURE_DDEF ? "picture" : (data_def == MXF_SOUND_DDEF ? "sound" : "data"),
               track->haveTrackID() ? track->getTrackID() : 0, track_number);
      log_warn("%s\n", text);
      mDamage.push_back(text);
    }
  }
}

// Follows a material track through its source clip to the file package track and returns a reader
// for it. The reader belongs to this object when the essence is internal, otherwise to an external
// reader. Null means that the track was skipped and the open may go on; metadata this reader
// cannot represent ends the open with a throw.
MXFTrackReader *MXFFileReader::ProcessMaterialTrack(klvobj::Partition *metadata_partition, klvobj::Track *mp_track,
                                                    MXFDataDefEnum data_def, mxfUL preface_op_label) {
  uint32_t mp_track_id = 0;
  if (mp_track->haveTrackID())
    mp_track_id = mp_track->getTrackID();
  else
    log_warn("Material track does not have a TrackID property\n");
  // Later steps take the origin from the file package track and do not look at the material
  // track's, so a value other than 0 here would be lost.
  KIV_CHECK(mp_track->getOrigin() == 0);

  int64_t lead_filler_offset;
  klvobj::SourceClip *mp_clip = FindMaterialClip(mp_track->getSequence(), &lead_filler_offset);
  if (!mp_clip) {
    log_warn("Skipping material package track %u which has no SourceClip\n", mp_track_id);
    return nullptr;
  }

  int64_t start_position = mp_clip->getStartPosition();
  // A start inside the file package is accepted for OP-Atom alone. CreateInternalTrackReader then
  // adds it to the file track's origin, which is why it must not be negative.
  if (start_position != 0) {
    if (start_position < 0) {
      log_error("A negative material package source clip StartPosition is not supported\n");
      THROW_RESULT(MXF_RESULT_NOT_SUPPORTED);
    }
    if (!mxf_is_op_atom(&preface_op_label)) {
      log_error("Non-zero material package source clip StartPosition is only supported in OP-Atom files\n");
      THROW_RESULT(MXF_RESULT_NOT_SUPPORTED);
    }
  }

  std::vector<ResolvedPackage> resolved_packages = mPackageResolver->ResolveSourceClip(mp_clip);
  if (resolved_packages.empty()) {
    mxfUMID package_uid = mp_clip->getSourcePackageID();
    // An empty result has two causes that are told apart here. A package absent from this file's
    // metadata is recorded for the caller, while a package that is present but lacks the named
    // track draws a warning.
    if (!mHeaderMetadata->getPreface()->findPackage(package_uid)) {
      // an OP-Atom clip's other tracks are in files of their own: whoever reads the files judges
      mTracksInOtherFiles.push_back(std::make_pair(mp_track_id, package_uid));
    } else {
      log_warn("Skipping material package track %u whose SourceClip names track %u, which package %s does not have\n",
               mp_track_id, mp_clip->getSourceTrackID(), get_umid_string(package_uid).c_str());
    }
    return nullptr;
  }
  const ResolvedPackage *resolved_package = nullptr;
  // The resolver may also know packages of other files, so the search asks for a file source
  // package that this reader itself described. The first match is taken.
  for (const ResolvedPackage &candidate : resolved_packages) {
    if (candidate.is_file_source_package && candidate.file_reader == this) {
      resolved_package = &candidate;
      break;
    }
  }
  if (!resolved_package) {
    log_error("An external top level file source package is not supported\n");
    THROW_RESULT(MXF_RESULT_NOT_SUPPORTED);
  }
  klvobj::SourcePackage *file_source_package = dynamic_cast<klvobj::SourcePackage *>(resolved_package->package);
  KIV_CHECK(file_source_package);

  uint32_t file_track_id = resolved_package->track->haveTrackID() ? resolved_package->track->getTrackID() : 0;
  klvobj::Track *fsp_track = dynamic_cast<klvobj::Track *>(resolved_package->track);
  // A file track that is not a timeline Track fails the cast and gives null. Kinds must agree as
  // well, since the record made below is chosen by the material track's data definition but
  // describes the file track's essence.
  if (!fsp_track || get_data_def(fsp_track->getSequence()) != data_def) {
    log_error("Material package track %u data def does not match referenced file source package track %u data def\n",
              mp_track_id, file_track_id);
    THROW_RESULT(MXF_RESULT_INVALID_FILE);
  }

  MXFTrackReader *track_reader;
  // External means that this file describes the package while another file holds the essence. The
  // track reader then comes from that file's reader, and the material side of its record is
  // rewritten to suit this one.
  if (resolved_package->essence_is_external) {
    track_reader = GetExternalTrackReader(mp_clip, file_source_package);
    if (!track_reader) {
      log_warn("Skipping material package track %u because external source track could not be found\n", mp_track_id);
      return nullptr;
    }
    SetExternalTrackRecord(track_reader, mp_track, mp_track_id, mp_clip, file_source_package, file_track_id,
                           lead_filler_offset);
  } else {
    track_reader = CreateInternalTrackReader(metadata_partition, mp_track, mp_clip, data_def, resolved_package);
    if (!track_reader) {
      log_warn("Skipping material package track %u\n", mp_track_id);
      return nullptr;
    }
    track_reader->GetTrackInfo()->lead_filler_offset = lead_filler_offset;
  }
  return track_reader;
}

// Overwrites the material side of a record that the external reader filled, so that the track
// shows up as part of this file's material package. The fields about the file package stay as they
// are. The duration is the clip's in this file, or -1 when the clip has none.
void MXFFileReader::SetExternalTrackRecord(MXFTrackReader *track_reader, klvobj::Track *mp_track, uint32_t mp_track_id,
                                           klvobj::SourceClip *mp_clip, klvobj::SourcePackage *file_source_package,
                                           uint32_t file_track_id, int64_t lead_filler_offset) {
  MXFTrackInfo *track_info = track_reader->GetTrackInfo();
  track_info->material_package_uid = mMaterialPackageUID;
  track_info->material_track_id = mp_track_id;
  track_info->material_track_number = mp_track->getTrackNumber();
  refuse_no_rate("material package", mp_track, mp_track_id);
  track_info->edit_rate = normalize_rate(mp_track->getEditRate());
  track_info->duration = mp_clip->haveDuration() ? mp_clip->getDuration() : -1;
  track_info->lead_filler_offset = lead_filler_offset;
  // Channel labels apply to sound alone, and they are taken from the descriptor in this file, not
  // from the one in the external file. A missing descriptor just leaves the labels out.
  klvobj::FileDescriptor *file_descriptor =
      track_info->data_def == MXF_SOUND_DDEF && file_source_package->haveDescriptor()
          ? FindFileDescriptor(file_source_package->getDescriptorLight(), file_track_id)
          : nullptr;
  if (file_descriptor) {
    // The insert reports true the first time a package is seen, so a package with several tracks
    // has its labels registered once.
    if (mMCALabelIndexedPackages.insert(file_source_package).second)
      IndexMCALabels(file_source_package->getDescriptorLight());
    ProcessMCALabels(file_descriptor, static_cast<MXFSoundTrackInfo *>(track_info));
  }
}

void MXFFileReader::ProcessLeadFiller() {
  bool have_non_timed_text = std::any_of(mTrackReaders.begin(), mTrackReaders.end(),
                                         [](const MXFTrackReader *reader) { return !is_timed_text(reader); });
  // A lead filler that is equal on all tracks stays in the records as a common offset. Otherwise
  // timed text alone may have one, and it is folded into the track: with 48 units of filler before
  // 1000 units of clip, the manifest starts at 48 and the duration becomes 1048, counted from
  // position 0.
  if (have_non_timed_text && GetFixedLeadFillerOffset() != 0) return;
  for (MXFTrackReader *track_reader : mTrackReaders) {
    MXFTrackInfo *track_info = track_reader->GetTrackInfo();
    if (track_info->lead_filler_offset <= 0) continue;
    if (!is_timed_text(track_reader)) {
      log_error("A non-timed text track has lead Filler that differs from other tracks\n");
      THROW_RESULT(MXF_RESULT_NOT_SUPPORTED);
    }
    MXFDataTrackInfo *data_info = dynamic_cast<MXFDataTrackInfo *>(track_info);
    if (data_info && data_info->timed_text_manifest)
      data_info->timed_text_manifest->start = track_info->lead_filler_offset;
    track_info->duration += track_info->lead_filler_offset;
    track_info->lead_filler_offset = 0;
  }
}

// Collects text objects from the static descriptive tracks of the material package, where a
// segment's framework holds one, and then those the external readers found. Tracks and components
// of other kinds are passed over silently.
void MXFFileReader::ProcessTextObjects() {
  for (klvobj::GenericTrack *generic_track : mMaterialPackage->getTracks()) {
    klvobj::StaticTrack *track = dynamic_cast<klvobj::StaticTrack *>(generic_track);
    if (!track) continue;
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
    if (!sequence || get_data_def(sequence) != MXF_DM_DDEF) continue;

    uint32_t track_id = 0;
    if (track->haveTrackID())
      track_id = track->getTrackID();
    else
      log_warn("Material package static DM Track does not have a TrackID property\n");

    std::vector<klvobj::StructuralComponent *> components = sequence->getStructuralComponents();
    // The component's index is handed on as a 16-bit value, so components after index 65535 are
    // not looked at instead of wrapping to a wrong index.
    for (size_t k = 0; k < components.size() && k <= UINT16_MAX; k++) {
      klvobj::DMSegment *segment = dynamic_cast<klvobj::DMSegment *>(components[k]);
      if (!segment) continue;
      klvobj::TextBasedDMFramework *framework =
          dynamic_cast<klvobj::TextBasedDMFramework *>(segment->getDMFrameworkLight());
      if (!framework || !framework->haveTextBasedObject()) continue;
      klvobj::TextBasedObject *text_object = framework->getTextBasedObject();
      std::unique_ptr<MXFTextObject> object(
          new MXFTextObject(this, text_object, mMaterialPackageUID, track_id, (uint16_t)k));
      // Space is reserved in both lists first, so neither push can throw. Otherwise a failure at
      // the second would have the unique_ptr delete an object that the internal list still points
      // to.
      mTextObjects.reserve(mTextObjects.size() + 1);
      mInternalTextObjects.reserve(mInternalTextObjects.size() + 1);
      mInternalTextObjects.push_back(object.get());
      mTextObjects.push_back(object.release());
    }
  }
  // These objects remain the external reader's, so they go into the public list and not into the
  // internal one, from which this reader deletes.
  for (MXFFileReader *external_reader : mExternalReaders) {
    for (size_t i = 0; i < external_reader->GetNumTextObjects(); i++)
      mTextObjects.push_back(external_reader->GetTextObject(i));
  }
}

// Matches the essence container sets to the internal tracks by package UID and so finds the
// BodySID and IndexSID to read. One container of non-timed-text essence is accepted; timed text
// tracks get a BodySID each. A set whose package has no internal track reader ends the open.
void MXFFileReader::ProcessEssenceContainer() {
  if (mInternalTrackReaders.empty()) return;

  klvobj::ContentStorage *content_storage = mHeaderMetadata->getPreface()->getContentStorage();
  std::vector<klvobj::EssenceContainerData *> container_data;
  if (content_storage->haveEssenceContainerData()) container_data = content_storage->getEssenceContainerData();
  if (container_data.empty()) {
    log_error("Missing EssenceContainerData set\n");
    THROW_RESULT(MXF_RESULT_NO_ESSENCE);
  }

  // A multimap, because several tracks can come from one file package.
  std::multimap<mxfUMID, MXFTrackReader *> readers_by_package;
  for (MXFTrackReader *track_reader : mInternalTrackReaders)
    readers_by_package.insert(std::make_pair(track_reader->GetTrackInfo()->file_package_uid, track_reader));

  mBodySID = 0;
  mIndexSID = 0;
  for (klvobj::EssenceContainerData *ecd : container_data) {
    auto range = readers_by_package.equal_range(ecd->getLinkedPackageUID());
    if (range.first == range.second) {
      log_error("Essence container data LinkedPackageUID does not link to internal file source package\n");
      THROW_RESULT(MXF_RESULT_NO_ESSENCE);
    }
    // timed text has a generic stream of its own
    MXFTimedTextTrackReader *timed_text = nullptr;
    for (auto iter = range.first; iter != range.second && !timed_text; ++iter)
      timed_text = dynamic_cast<MXFTimedTextTrackReader *>(iter->second);
    if (timed_text) {
      // The timed text reader keeps the BodySID for itself and mBodySID is left alone. A file with
      // nothing but timed text therefore ends with mBodySID 0 and gets no essence reader.
      timed_text->SetBodySID(ecd->getBodySID());
      continue;
    }

    // A value other than 0 means that an earlier set already claimed the one container this reader
    // can play. The test of BodySID 0 below keeps that meaning unambiguous.
    if (mBodySID != 0) {
      if (mxf_is_op_1b(&mOPLabel))
        log_error("OP-1B with multiple essence containers is not supported\n");
      else
        log_error("Multiple essence containers is not supported\n");
      THROW_RESULT(MXF_RESULT_NOT_SUPPORTED);
    }
    mBodySID = ecd->getBodySID();
    if (mBodySID == 0) {
      log_error("BodySID is 0\n");
      THROW_RESULT(MXF_RESULT_NO_ESSENCE);
    }
    // The IndexSID is optional. Without it the value stays 0, which draws a warning, and
    // SettleReadLimits then leaves out its comparison with the index.
    if (ecd->haveIndexSID()) mIndexSID = ecd->getIndexSID();
    if (mIndexSID == 0) log_warn("Essence container has no index table (IndexSID is 0)\n");
  }
}

// Settles edit rate, duration and origin for the whole clip, in that order, since durations and
// origins are converted to the edit rate. Internal tracks are converted by rate, external readers
// through a sample sequence made for each of them.
void MXFFileReader::ProcessTimeline() {
  // external tracks that this reader does not play are not read
  for (MXFFileReader *external_reader : mExternalReaders) {
    for (size_t i = 0; i < external_reader->GetNumTrackReaders(); i++) {
      MXFTrackReader *track_reader = external_reader->GetTrackReader(i);
      if (std::find(mExternalTrackReaders.begin(), mExternalTrackReaders.end(), track_reader) ==
          mExternalTrackReaders.end())
        track_reader->SetEnable(false);
    }
  }

  // Internal tracks have set the edit rate. Otherwise the lowest rate wins; rates equal as
  // single-precision quotients count as equal, and the first in track order is taken.
  if (mEditRate.numerator == 0) {
    KIV_ASSERT(mEditRate.numerator != 0 || mInternalTrackReaders.empty());
    // Rates of 48000/1 and 25/1 give 25/1. A rate at or above the bound is not picked, and if no
    // track offers a usable one the check after the loop fails.
    float lowest_rate = MAX_EDIT_RATE;
    for (MXFTrackReader *track_reader : mTrackReaders) {
      mxfRational edit_rate = track_reader->GetEditRate();
      if (edit_rate.denominator == 0) continue;
      float rate = (float)edit_rate.numerator / (float)edit_rate.denominator;
      if (rate < lowest_rate) {
        lowest_rate = rate;
        mEditRate = edit_rate;
      }
    }
    KIV_CHECK(mEditRate.numerator != 0);
  }

  for (MXFFileReader *external_reader : mExternalReaders) {
    std::vector<uint32_t> sample_sequence;
    // The sequence relates clip edit units to those of the external reader: at a clip rate of 25/1
    // and an external rate of 48000/1 one clip unit covers 1920 external units. Rates without such
    // a relation cannot be played together.
    if (!get_sample_sequence(mEditRate, external_reader->GetEditRate(), &sample_sequence)) {
      mxfRational external_rate = external_reader->GetEditRate();
      log_error("Externally referenced file's edit rate %d/%d is incompatible with clip edit rate %d/%d\n",
                external_rate.numerator, external_rate.denominator, mEditRate.numerator, mEditRate.denominator);
      THROW_RESULT(MXF_RESULT_NOT_SUPPORTED);
    }
    // Both vectors run parallel to mExternalReaders, and the loops below use one index for all
    // three.
    mExternalSampleSequences.push_back(sample_sequence);
    mExternalSampleSequenceSizes.push_back(get_sequence_size(sample_sequence));
  }

  // the shortest track, unknown (-1) as soon as one track does not know its duration
  int64_t duration = -1;
  int64_t longest = -1;
  bool unknown = false;
  for (MXFTrackReader *track_reader : mInternalTrackReaders) {
    const MXFTrackInfo *track_info = track_reader->GetTrackInfo();
    if (track_info->duration < 0) {
      unknown = true;
      break;
    }
    // Tracks are compared in clip edit units. A track of 1920000 units at 48000/1 counts as 1000
    // units at 25/1, so it is no shorter than a picture track of 1000.
    int64_t converted = convert_duration(track_info->edit_rate, track_info->duration, mEditRate, ROUNDING_AUTO);
    if (duration < 0 || converted < duration) duration = converted;
    if (converted > longest) longest = converted;
  }
  for (size_t i = 0; !unknown && i < mExternalReaders.size(); i++) {
    if (mExternalReaders[i]->GetDuration() < 0) {
      unknown = true;
      break;
    }
    int64_t converted = convert_duration_lower(mExternalReaders[i]->GetDuration(), mExternalSampleSequences[i],
                                               mExternalSampleSequenceSizes[i]);
    if (duration < 0 || converted < duration) duration = converted;
  }
  mDuration = unknown ? -1 : duration;
  // The longest duration differs from mDuration only for files without external readers and with
  // known durations. SettleReadLimits uses it for incomplete files, so that longer tracks are not
  // cut at the shortest.
  mLongestDuration = unknown || !mExternalReaders.empty() ? mDuration : longest;
  if (mDuration >= 0) {
    for (size_t i = 0; i < mExternalReaders.size(); i++) {
      // The common duration is converted back to each external reader's units and imposed on it,
      // so that it ends together with the shortest track.
      mExternalReaders[i]->ForceDuration(
          convert_position_higher(mDuration, mExternalSampleSequences[i], mExternalSampleSequenceSizes[i]));
    }
  }

  // The clip's origin is the largest among this file and the external readers, in clip edit units,
  // so it covers the one with the most material before position 0.
  mOrigin = mFileOrigin;
  for (size_t i = 0; i < mExternalReaders.size(); i++) {
    int64_t origin = convert_position_lower(mExternalReaders[i]->GetOrigin(), mExternalSampleSequences[i],
                                            mExternalSampleSequenceSizes[i]);
    if (origin > mOrigin) mOrigin = origin;
  }
}

// Builds the record of a track from its material and file side, has the descriptor fill in the
// essence details and hands the record to a reader that this object owns. The edit rate and origin
// come from the first tracks processed, and later ones must agree, because one essence reader
// serves them together. Null means that no file descriptor was found.
MXFTrackReader *MXFFileReader::CreateInternalTrackReader(klvobj::Partition *metadata_partition, klvobj::Track *mp_track,
                                                         klvobj::SourceClip *mp_clip, MXFDataDefEnum data_def,
                                                         const ResolvedPackage *resolved_package) {
  klvobj::SourcePackage *file_source_package = dynamic_cast<klvobj::SourcePackage *>(resolved_package->package);
  KIV_CHECK(file_source_package);
  klvobj::Track *fsp_track = dynamic_cast<klvobj::Track *>(resolved_package->track);
  KIV_CHECK(fsp_track);

  refuse_no_rate("material package", mp_track, mp_track->haveTrackID() ? mp_track->getTrackID() : 0);
  refuse_no_rate("file package", fsp_track, fsp_track->haveTrackID() ? fsp_track->getTrackID() : 0);
  mxfRational fsp_edit_rate = normalize_rate(fsp_track->getEditRate());
  // A numerator of 0 means that no internal track has set the rate yet. The comparison uses
  // normalised rates, so 50/2 and 25/1 agree.
  if (mEditRate.numerator == 0) {
    mEditRate = fsp_edit_rate;
  } else if (mEditRate != fsp_edit_rate) {
    KIV_THROW("FSP track edit rate %d/%d does not match existing edit rate %d/%d", fsp_edit_rate.numerator,
              fsp_edit_rate.denominator, mEditRate.numerator, mEditRate.denominator);
  }

  // the essence container holds the file package's extent, which a material package may play less of
  klvobj::StructuralComponent *fsp_sequence = fsp_track->getSequence();
  if (fsp_sequence && fsp_sequence->haveDuration() && fsp_sequence->getDuration() > mFilePackageDuration)
    mFilePackageDuration = fsp_sequence->getDuration();

  int64_t origin = fsp_track->getOrigin();
  if (origin < 0) {
    log_error("Negative track origin %lld in top-level file Source Package not supported\n", (long long)origin);
    THROW_RESULT(MXF_RESULT_NOT_SUPPORTED);
  }
  int64_t start_position = mp_clip->getStartPosition();
  // The clip's start is counted in material units, so it is converted before it is added to the
  // file track's origin. With a material rate of 50/1 and a file rate of 25/1 a start of 10 adds
  // 5.
  if (start_position > 0)
    origin += convert_position(mp_track->getEditRate(), start_position, fsp_track->getEditRate(), ROUNDING_AUTO);

  klvobj::GenericDescriptor *package_descriptor = file_source_package->getDescriptorLight();
  if (mMCALabelIndexedPackages.insert(file_source_package).second) IndexMCALabels(package_descriptor);

  uint32_t file_track_id = fsp_track->haveTrackID() ? fsp_track->getTrackID() : 0;
  klvobj::FileDescriptor *file_descriptor = FindFileDescriptor(package_descriptor, file_track_id);
  if (!file_descriptor) {
    log_warn("Failed to find file descriptor for source package track %u\n", file_track_id);
    return nullptr;
  }

  // The class of the record follows the data definition, and the static casts further down and in
  // SetExternalTrackRecord depend on that pairing.
  std::unique_ptr<MXFTrackInfo> track_info;
  if (data_def == MXF_PICTURE_DDEF) {
    track_info.reset(new MXFPictureTrackInfo());
  } else if (data_def == MXF_SOUND_DDEF) {
    track_info.reset(new MXFSoundTrackInfo());
  } else {
    KIV_ASSERT(data_def == MXF_DATA_DDEF);
    track_info.reset(new MXFDataTrackInfo());
  }
  track_info->material_package_uid = mMaterialPackageUID;
  if (mp_track->haveTrackID()) track_info->material_track_id = mp_track->getTrackID();
  track_info->material_track_number = mp_track->getTrackNumber();
  track_info->file_package_uid = file_source_package->getPackageUID();
  mxfRational mp_edit_rate = normalize_rate(mp_track->getEditRate());
  track_info->edit_rate = mp_edit_rate;
  // a clip without a Duration has an unknown one
  track_info->duration = mp_clip->haveDuration() ? mp_clip->getDuration() : -1;
  track_info->file_track_id = file_track_id;
  track_info->file_track_number = fsp_track->getTrackNumber();
  // The file track number is the key under which the reader is later found for an essence element,
  // so 0, which stands for no number, cannot be accepted.
  KIV_CHECK(track_info->file_track_number != 0);
  // Different rates alone draw a warning. If they also fail to map onto each other, a damage
  // message is added, and the open goes on in both cases.
  if (fsp_edit_rate != mp_edit_rate) {
    log_warn("Unsupported FSP track edit rate %d/%d that does not equal MP track edit rate %d/%d\n",
             fsp_edit_rate.numerator, fsp_edit_rate.denominator, mp_edit_rate.numerator, mp_edit_rate.denominator);
    // the clip's duration and positions would be read in edit units that are not the essence's
    if (!edit_rates_map(mp_edit_rate, fsp_edit_rate, track_info->duration)) {
      char text[200];
      snprintf(text, sizeof(text),
               "material package track %u's edit rate %d/%d does not map onto its file package track's %d/%d",
               track_info->material_track_id, mp_edit_rate.numerator, mp_edit_rate.denominator, fsp_edit_rate.numerator,
               fsp_edit_rate.denominator);
      mDamage.push_back(text);
    }
  }

  // An OP-Atom partition pack names the one container of the file; some writers put the picture
  // coding label there instead.
  std::vector<mxfUL> essence_containers = metadata_partition->getEssenceContainers();
  if (mxf_is_op_atom(metadata_partition->getOperationalPattern()) && essence_containers.size() == 1) {
    // Stored before the descriptor is processed, so that the label is already in the record at
    // that point. With several labels none is taken, as it would be unclear which belongs to this
    // track.
    track_info->essence_container_label = essence_containers[0];
    klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
        dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor);
    if (picture_descriptor && picture_descriptor->havePictureEssenceCoding() &&
        picture_descriptor->getPictureEssenceCoding() == track_info->essence_container_label) {
      log_error("Essence container label in the partition pack is set to the picture coding label\n");
      track_info->essence_container_label = g_Null_UL;
    }
  }

  if (data_def == MXF_PICTURE_DDEF) {
    ProcessDescriptor(file_descriptor, track_info.get());
    ProcessPictureDescriptor(file_descriptor, static_cast<MXFPictureTrackInfo *>(track_info.get()));
  } else if (data_def == MXF_SOUND_DDEF) {
    ProcessDescriptor(file_descriptor, track_info.get());
    ProcessSoundDescriptor(file_descriptor, static_cast<MXFSoundTrackInfo *>(track_info.get()));
  } else {
    ProcessDescriptor(file_descriptor, track_info.get());
    klvobj::DCTimedTextDescriptor *timed_text_descriptor =
        dynamic_cast<klvobj::DCTimedTextDescriptor *>(file_descriptor);
    // The manifest is attached here because ProcessLeadFiller may later move its start. The cast
    // holds since this branch is reached for data tracks alone, whose record is a
    // MXFDataTrackInfo.
    if (timed_text_descriptor) {
      static_cast<MXFDataTrackInfo *>(track_info.get())->timed_text_manifest =
          TimedTextMXFDescriptorHelper::CreateManifest(timed_text_descriptor);
    }
  }

  // Timed text is not read through the common essence reader, so it takes no part in the shared
  // origin and its own has to be 0. The other tracks must have one origin between them;
  // mHaveFileOrigin tells a first origin of 0 from none seen yet.
  if (track_info->essence_type == Timed_Text) {
    if (origin != 0) {
      log_error("Non-zero origin %lld in Timed Text File Package Track\n", (long long)origin);
      THROW_RESULT(MXF_RESULT_NOT_SUPPORTED);
    }
  } else if (!mHaveFileOrigin) {
    mFileOrigin = origin;
    mHaveFileOrigin = true;
  } else if (origin != mFileOrigin) {
    log_error("File Package Tracks with different origins, %lld != %lld, is not supported\n", (long long)origin,
              (long long)mFileOrigin);
    THROW_RESULT(MXF_RESULT_NOT_SUPPORTED);
  }

  // The index given to the constructor is the place the reader is about to take in
  // mInternalTrackReaders, so nothing may be added to that list before the push below.
  MXFTrackReader *track_reader;
  if (track_info->essence_type == Timed_Text) {
    track_reader = new MXFTimedTextTrackReader(this, mInternalTrackReaders.size(), track_info.get(), file_descriptor,
                                               file_source_package);
  } else {
    track_reader = new MXFFileTrackReader(this, mInternalTrackReaders.size(), track_info.get(), file_descriptor,
                                          file_source_package);
  }
  // From here the track reader owns the record. The release waits until the constructor has
  // returned, so the unique_ptr covers the time before.
  track_info.release();
  // The new reader is in no list yet, so if the push fails nothing else would delete it.
  try {
    mInternalTrackReaders.push_back(track_reader);
  } catch (...) {
    delete track_reader;
    throw;
  }
  mInternalTrackReaderNumberMap[track_reader->GetTrackInfo()->file_track_number] = track_reader;
  return track_reader;
}

// Resolves the clip a second time, now with the package's locators, which tell the resolver where
// the essence file may be. It then picks the external reader's track with the resolved track id.
// The result still belongs to that reader, and null means that the file or the track could not be
// found.
MXFTrackReader *MXFFileReader::GetExternalTrackReader(klvobj::SourceClip *mp_clip,
                                                      klvobj::SourcePackage *file_source_package) {
  std::vector<klvobj::Locator *> locators;
  klvobj::GenericDescriptor *descriptor = file_source_package->getDescriptorLight();
  if (descriptor && descriptor->haveLocators()) locators = descriptor->getLocators();

  std::vector<ResolvedPackage> resolved_packages = mPackageResolver->ResolveSourceClip(mp_clip, locators);
  const ResolvedPackage *resolved_package = nullptr;
  for (const ResolvedPackage &candidate : resolved_packages) {
    // Accepts a package only where its essence is in the same file. A match that is external again
    // would point on to yet another file.
    if (candidate.is_file_source_package && !candidate.essence_is_external) {
      resolved_package = &candidate;
      break;
    }
  }
  if (!resolved_package) {
    log_warn("Failed to resolve external essence (SourcePackageID: %s, SourceTrackID: %u)\n",
             get_umid_string(mp_clip->getSourcePackageID()).c_str(), mp_clip->getSourceTrackID());
    return nullptr;
  }

  MXFFileReader *external_reader = resolved_package->file_reader;
  MXFTrackReader *track_reader = nullptr;
  for (size_t i = 0; i < external_reader->GetNumInternalTrackReaders(); i++) {
    MXFTrackReader *candidate = external_reader->GetInternalTrackReader(i);
    if (candidate->GetTrackInfo()->file_track_id == resolved_package->track_id) {
      track_reader = candidate;
      break;
    }
  }
  if (!track_reader) {
    log_warn("Failed to resolve track in external essence (SourcePackageID: %s, SourceTrackID: %u)\n",
             get_umid_string(mp_clip->getSourcePackageID()).c_str(), mp_clip->getSourceTrackID());
    return nullptr;
  }
  // A track reader has one record with one material side, so it cannot stand for two material
  // tracks at once.
  if (std::find(mTrackReaders.begin(), mTrackReaders.end(), track_reader) != mTrackReaders.end()) {
    log_error("Tracks referenced by multiple material tracks is not supported\n");
    THROW_RESULT(MXF_RESULT_NOT_SUPPORTED);
  }

  // Several tracks may come from one external file. Its reader is listed once, because sample
  // sequences, durations and origins are handled per reader and not per track.
  if (std::find(mExternalReaders.begin(), mExternalReaders.end(), external_reader) == mExternalReaders.end()) {
    mExternalReaders.push_back(external_reader);
    external_reader->SetFileIndex(mFileIndex, false);
  }
  mExternalTrackReaders.push_back(track_reader);
  return track_reader;
}

// Gives the same answer as GetFileDescriptor, but builds a map for a multiple descriptor on first
// use, so that a package with many tracks is not scanned again for each. A map insert leaves an
// existing key alone, so the first sub-descriptor linked to a track wins here too.
klvobj::FileDescriptor *MXFFileReader::FindFileDescriptor(klvobj::GenericDescriptor *descriptor, uint32_t track_id) {
  klvobj::MultipleDescriptor *multiple = dynamic_cast<klvobj::MultipleDescriptor *>(descriptor);
  if (!multiple) return GetFileDescriptor(descriptor, track_id);

  auto known = mFileDescriptorsByTrackId.find(multiple);
  if (known == mFileDescriptorsByTrackId.end()) {
    known = mFileDescriptorsByTrackId.insert(std::make_pair(multiple, std::map<uint32_t, klvobj::FileDescriptor *>()))
                .first;
    for (klvobj::GenericDescriptor *sub_descriptor : multiple->getSubDescriptorUIDs()) {
      klvobj::FileDescriptor *file_descriptor = dynamic_cast<klvobj::FileDescriptor *>(sub_descriptor);
      if (file_descriptor && file_descriptor->haveLinkedTrackID())
        known->second.insert(std::make_pair(file_descriptor->getLinkedTrackID(), file_descriptor));
    }
  }
  auto found = known->second.find(track_id);
  return found == known->second.end() ? nullptr : found->second;
}

void MXFFileReader::IndexMCALabels(klvobj::GenericDescriptor *descriptor) {
  // Multiple descriptors may nest; a sub-descriptor list naming a descriptor already entered (its
  // own, one that holds it, or one listed twice) would otherwise be walked without end.
  std::set<const MXFMetadataSet *> entered;
  // An explicit stack takes the place of recursion, because the nesting depth is set by the file
  // and could otherwise use up the call stack.
  std::vector<klvobj::GenericDescriptor *> pending(1, descriptor);
  while (!pending.empty()) {
    klvobj::GenericDescriptor *next = pending.back();
    pending.pop_back();
    if (!next) continue;
    if (!entered.insert(next->getCMetadataSet()).second) {
      log_warn("Ignoring a multiple descriptor's sub-descriptor reference to a descriptor already entered\n");
      mDamage.push_back("a multiple descriptor's sub-descriptors name a descriptor already entered");
      continue;
    }
    if (next->haveSubDescriptors()) {
      for (klvobj::SubDescriptor *sub_descriptor : next->getSubDescriptors())
        mMCALabelIndex->RegisterLabel(dynamic_cast<klvobj::MCALabelSubDescriptor *>(sub_descriptor));
    }
    klvobj::MultipleDescriptor *multiple = dynamic_cast<klvobj::MultipleDescriptor *>(next);
    if (multiple) {
      std::vector<klvobj::GenericDescriptor *> sub_descriptors = multiple->getSubDescriptorUIDs();
      // Pushed in reverse so that they are popped in file order: A, B, C go in as C, B, A, and A
      // is taken next. Labels are thus registered in the order the file lists them.
      pending.insert(pending.end(), sub_descriptors.rbegin(), sub_descriptors.rend());
    }
  }
}

// Raises mRequireFrameInfoCount to the largest number of first frames that an enabled internal
// track asks for. An AVC-Intra track together with an ANC track, at the constructor's default of
// 2, gives 2. When it stays 0 the open reads no frames.
void MXFFileReader::CheckRequireFrameInfo() {
  for (MXFTrackReader *track_reader : mInternalTrackReaders) {
    if (!track_reader->IsEnabled()) continue;
    EssenceType essence_type = track_reader->GetTrackInfo()->essence_type;
    uint32_t count = 0;
    // The range test relies on the AVC-Intra types standing together in the enum; a type inserted
    // between the two ends would be included.
    if ((essence_type >= AVCI_200_1080i && essence_type <= AVCI_50_720p) || essence_type == D10_AES3_PCM)
      count = 1;
    else if (essence_type == ANC_Data || essence_type == VBI_Data)
      count = mST436ManifestFrameCount;
    if (count > mRequireFrameInfoCount) mRequireFrameInfoCount = count;
  }
}

// Without an essence reader the answer comes from the partition labels during an open, and is
// unknown after it.
MXFEssenceWrappingType MXFFileReader::GetEssenceWrapping() const {
  return mEssenceReader ? mEssenceReader->GetEssenceWrapping() : mEssenceWrapping;
}

// A file without an essence reader has nothing that could still be missing, so it counts as
// complete.
bool MXFFileReader::IsEssenceComplete() const { return !mEssenceReader || mEssenceReader->IsComplete(); }

// Asks the external readers in turn, so one incomplete file makes the whole clip incomplete. An
// unknown duration does the same.
bool MXFFileReader::IsComplete() const {
  if (mDuration < 0) return false;
  if (mEssenceReader && !mEssenceReader->IsComplete()) return false;
  return std::all_of(mExternalReaders.begin(), mExternalReaders.end(),
                     [](const MXFFileReader *reader) { return reader->IsComplete(); });
}

// Gives the lead filler common to all tracks, or 0 as soon as two differ: offsets of 25 and 25
// give 25, while 25 and 0 give 0. A result of 0 can therefore also mean that no track has filler.
int64_t MXFFileReader::GetFixedLeadFillerOffset() const {
  // before the edit rate is known (external tracks only) the offsets compare unconverted
  int64_t fixed_offset = -1;
  for (const MXFTrackReader *track_reader : mTrackReaders) {
    const MXFTrackInfo *track_info = track_reader->GetTrackInfo();
    int64_t offset = track_info->lead_filler_offset;
    // Tracks may have different rates, so the offsets are compared in clip edit units, rounded up:
    // 3 units at 50/1 become 2 at 25/1.
    if (mEditRate.numerator != 0) offset = convert_position(track_info->edit_rate, offset, mEditRate, ROUNDING_UP);
    if (fixed_offset < 0)
      fixed_offset = offset;
    else if (offset != fixed_offset)
      return 0;
  }
  return fixed_offset < 0 ? 0 : fixed_offset;
}

MXFTrackReader *MXFFileReader::GetTrackReader(size_t index) const {
  KIV_CHECK(index < mTrackReaders.size());
  return mTrackReaders[index];
}

bool MXFFileReader::IsEnabled() const {
  return std::any_of(mTrackReaders.begin(), mTrackReaders.end(),
                     [](const MXFTrackReader *reader) { return reader->IsEnabled(); });
}

// Can shorten the duration but not extend it, and with an unknown duration of -1 it refuses 0 and
// above. The longest duration follows, so that limits based on it end at the same place.
void MXFFileReader::ForceDuration(int64_t duration) {
  KIV_CHECK(duration <= mDuration);
  mDuration = duration;
  mLongestDuration = duration;
}

// Gathers what the essence reader needs; the pointers in it remain this reader's. It has to be
// called after ProcessEssenceContainer and ProcessTimeline, which settle the SIDs and the edit
// rate. The origin is the one of this file's tracks, not mOrigin, which an external reader may
// have raised.
EssenceStreamInfo MXFFileReader::GetEssenceStreamInfo() const {
  EssenceStreamInfo stream;
  stream.file = mFile;
  stream.header_metadata = mHeaderMetadata;
  stream.file_id = mFileId;
  stream.mxf_version = mMXFVersion;
  stream.op_label = mOPLabel;
  stream.body_sid = mBodySID;
  stream.index_sid = mIndexSID;
  stream.edit_rate = mEditRate;
  stream.origin = mFileOrigin;
  stream.wrapping = mEssenceWrapping;
  stream.guessed_wrapping = mGuessedWrapping;
  for (MXFTrackReader *track_reader : mInternalTrackReaders) {
    EssenceStreamTrack track;
    track.reader = track_reader;
    track.number = track_reader->GetTrackInfo()->file_track_number;
    track.frame_buffer = track_reader->GetMXFFrameBuffer();
    // The size before the push is the index the track is about to get, so the map leads from a
    // track number to its place in the vector.
    stream.track_numbers[track.number] = stream.tracks.size();
    stream.tracks.push_back(track);
  }
  return stream;
}

MXFTrackReader *MXFFileReader::GetInternalTrackReader(size_t index) const {
  KIV_CHECK(index < mInternalTrackReaders.size());
  return mInternalTrackReaders[index];
}

// An unknown number gives null, unlike the access by index above, where a bad index fails the
// check.
MXFTrackReader *MXFFileReader::GetInternalTrackReaderByNumber(uint32_t track_number) const {
  auto found = mInternalTrackReaderNumberMap.find(track_number);
  return found == mInternalTrackReaderNumberMap.end() ? nullptr : found->second;
}

// Searches by the track id in the file package, not the material track id. If two tracks share an
// id, the first created is returned.
MXFTrackReader *MXFFileReader::GetInternalTrackReaderById(uint32_t track_id) const {
  for (MXFTrackReader *track_reader : mInternalTrackReaders) {
    if (track_reader->GetTrackInfo()->file_track_id == track_id) return track_reader;
  }
  return nullptr;
}
