// Header metadata of many sets: writing, reading and resolving every strong reference. The cost
// per set should stay flat from a thousand to a hundred thousand sets.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "mxf/mxf_data_model.h"
#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_header_metadata_io.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_memory_file.h"
#include "mxf/mxf_utils.h"

namespace {

uint64_t g_uuidCounter = 0;
// Stands in for the library's UUID generator, so that set IDs are unique within the process and
// the same from run to run. The counter goes into octets 8 to 15, most significant byte first: n =
// 258 gives octet14 = 1 and octet15 = 2. It is not reset between fixtures.
void CountingUUID(mxfUUID *uuid) {
  memset(uuid, 0, sizeof(*uuid));
  uint64_t n = ++g_uuidCounter;
  for (int i = 0; i < 8; i++) (&uuid->octet8)[i] = (uint8_t)(n >> (56 - 8 * i));
  uuid->octet0 = 0x5e;
}

struct Fixture {
  MXFDataModel *model = nullptr;
  MXFHeaderMetadata *header = nullptr;

  // A Preface and content storage sets with packages of one track each: a track, its sequence
  // and one source clip, so four sets per package, each holding a strong reference to the next.
  // An array item holds at most 4095 references, so a new content storage set takes over every
  // 4000 packages.
  explicit Fixture(int64_t sets) {
    // Has to be in place before the first mxf_create_set, since new sets get their instance UIDs
    // from it. The hook is global and stays set after the fixture is gone.
    mxf_generate_uuid = CountingUUID;
    mxf_load_data_model(&model);
    mxf_finalise_data_model(model);
    mxf_create_header_metadata(&header, model);

    MXFMetadataSet *preface, *storage;
    mxf_create_set(header, &MXF_SET_K(Preface), &preface);
    mxf_create_set(header, &MXF_SET_K(ContentStorage), &storage);
    mxf_set_strongref_item(preface, &MXF_ITEM_K(Preface, ContentStorage), storage);
    mxf_set_uint32_item(preface, &MXF_ITEM_K(Preface, ObjectModelVersion), 1);
    const mxfRational rate = {25, 1};
    mxfUMID umid = {};
    // The 2 stands for the Preface and the first ContentStorage. Division rounds down, so the
    // argument is a nominal count: 1000 gives 249 packages and 998 sets, while 100000 gives 24999
    // packages and, with six further storage sets, 100004.
    for (int64_t i = 0; i < (sets - 2) / 4; i++) {
      MXFMetadataSet *package, *track, *sequence, *clip;
      // 4000 references of 16 bytes plus the 8-byte array header make 64008 bytes, which still
      // fits a two-byte item length. Only the first storage set is referenced from the Preface;
      // the later ones are simply held by the header.
      if (i > 0 && i % 4000 == 0) mxf_create_set(header, &MXF_SET_K(ContentStorage), &storage);
      mxf_create_set(header, &MXF_SET_K(SourcePackage), &package);
      mxf_create_set(header, &MXF_SET_K(Track), &track);
      mxf_create_set(header, &MXF_SET_K(Sequence), &sequence);
      mxf_create_set(header, &MXF_SET_K(SourceClip), &clip);
      // Only the last byte changes, so package UIDs repeat every 256 packages. Strong references
      // go by instance UID and are not affected.
      umid.octet31 = (uint8_t)i;
      mxf_set_umid_item(package, &MXF_ITEM_K(GenericPackage, PackageUID), &umid);
      mxf_set_utf16string_item(package, &MXF_ITEM_K(GenericPackage, Name), L"package");
      mxf_add_array_item_strongref(storage, &MXF_ITEM_K(ContentStorage, Packages), package);
      mxf_add_array_item_strongref(package, &MXF_ITEM_K(GenericPackage, Tracks), track);
      mxf_set_uint32_item(track, &MXF_ITEM_K(GenericTrack, TrackID), 1);
      mxf_set_uint32_item(track, &MXF_ITEM_K(GenericTrack, TrackNumber), 0x15010500);
      mxf_set_rational_item(track, &MXF_ITEM_K(Track, EditRate), &rate);
      mxf_set_position_item(track, &MXF_ITEM_K(Track, Origin), 0);
      mxf_set_strongref_item(track, &MXF_ITEM_K(GenericTrack, Sequence), sequence);
      mxf_set_length_item(sequence, &MXF_ITEM_K(StructuralComponent, Duration), 100);
      mxf_add_array_item_strongref(sequence, &MXF_ITEM_K(Sequence, StructuralComponents), clip);
      mxf_set_length_item(clip, &MXF_ITEM_K(StructuralComponent, Duration), 100);
      mxf_set_position_item(clip, &MXF_ITEM_K(SourceClip, StartPosition), 0);
      mxf_set_uint32_item(clip, &MXF_ITEM_K(SourceClip, SourceTrackID), 1);
    }
  }
  ~Fixture() {
    // The header was created on the model, so it goes first.
    mxf_free_header_metadata(&header);
    mxf_free_data_model(&model);
  }
};

// Writes the primer pack and the sets into a memory file; the bytes are copied out when asked.
int64_t WriteToMemory(MXFHeaderMetadata *header, std::vector<unsigned char> *bytes = nullptr) {
  MXFMemoryFile *mem;
  mxf_mem_file_open_new(1 << 20, 0, &mem);
  MXFFile *file = mxf_mem_file_get_file(mem);
  // The primer pack comes first because it maps the local tags used in the sets to their full
  // keys; a reader needs it before it can decode them.
  if (!mxf_write_header_primer_pack(file, header) || !mxf_write_header_sets(file, header)) abort();
  int64_t size = mxf_mem_file_get_size(mem);
  // A null bytes pointer skips the copy, which keeps it out of BM_WriteHeader's timing. Chunks are
  // appended in order, and this has to happen before the close below.
  for (size_t i = 0; bytes && i < mxf_mem_file_get_num_chunks(mem); i++) {
    const unsigned char *data = mxf_mem_file_get_chunk_data(mem, i);
    bytes->insert(bytes->end(), data, data + mxf_mem_file_get_chunk_size(mem, i));
  }
  mxf_file_close(&file);
  return size;
}

// Returns a new header that the caller frees, and must free before the model it was created on.
MXFHeaderMetadata *ReadFromMemory(MXFDataModel *model, const std::vector<unsigned char> &bytes) {
  MXFHeaderMetadata *header;
  mxf_create_header_metadata(&header, model);
  MXFMemoryFile *mem;
  mxf_mem_file_open_read(bytes.data(), (int64_t)bytes.size(), 0, &mem);
  MXFFile *file = mxf_mem_file_get_file(mem);
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  // The first key and length are those of the primer pack. They are read here and handed on, and
  // the byte count still covers the whole buffer, including those bytes already consumed.
  if (!mxf_read_kl(file, &key, &llen, &len) || !mxf_read_header_metadata(file, header, bytes.size(), &key, llen, len))
    abort();
  mxf_file_close(&file);
  return header;
}

void BM_WriteHeader(benchmark::State &state) {
  Fixture fixture(state.range(0));
  int64_t size = 0;
  for (auto _ : state) {
    size = WriteToMemory(fixture.header);
    benchmark::DoNotOptimize(size);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_ReadHeader(benchmark::State &state) {
  Fixture fixture(state.range(0));
  std::vector<unsigned char> bytes;
  WriteToMemory(fixture.header, &bytes);
  for (auto _ : state) {
    MXFHeaderMetadata *header = ReadFromMemory(fixture.model, bytes);
    benchmark::DoNotOptimize(header);
    // Each pass makes a new header; it is freed at once so that they do not pile up, with the
    // clock stopped so that only reading counts.
    state.PauseTiming();
    mxf_free_header_metadata(&header);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}

// Follows every strong reference of a header that was read, as the object layer's reference
// iterators do: a shared sets iterator, one look-up per element.
void BM_ResolveReferences(benchmark::State &state) {
  Fixture fixture(state.range(0));
  std::vector<unsigned char> bytes;
  WriteToMemory(fixture.header, &bytes);
  // Read once, outside the timed loop: the loop only looks references up and leaves the header as
  // it is.
  MXFHeaderMetadata *header = ReadFromMemory(fixture.model, bytes);
  for (auto _ : state) {
    int64_t resolved = 0;
    MXFListIterator sets;
    mxf_initialise_sets_iter(header, &sets);
    MXFListIterator cursor;
    // Kept apart from the outer iterator because look-ups are given this one to move; sharing a
    // single iterator would disturb the walk over the sets.
    mxf_initialise_sets_iter(header, &cursor);
    while (mxf_next_list_iter_element(&sets)) {
      MXFMetadataSet *set = static_cast<MXFMetadataSet *>(mxf_get_iter_element(&sets));
      for (MXFListElement *e = set->items.elements; e; e = e->next) {
        MXFMetadataItem *item = static_cast<MXFMetadataItem *>(e->data);
        MXFMetadataSet *target;
        // References are picked by shape, not by declared type: any 16-byte value is tried as one.
        // InstanceUID has that size too but names the set itself, so it is left out.
        if (item->length == 16 && !mxf_equals_key(&item->key, &MXF_ITEM_K(InterchangeObject, InstanceUID))) {
          resolved += mxf_get_strongref_s(header, &cursor, item->value, &target);
        } else if (item->length >= 24 && item->value[7] == 16) {
          // An array value starts with a four-byte count and a four-byte element length, so byte 7
          // is the low byte of that length, and 24 bytes is the header plus one reference. The
          // 32-byte package UID also passes the length test, but its byte 7 is zero in this
          // fixture.
          MXFArrayItemIterator iter;
          uint8_t *element;
          uint32_t length;
          mxf_initialise_array_item_iterator(set, &item->key, &iter);
          while (mxf_next_array_item_element(&iter, &element, &length))
            resolved += mxf_get_strongref_s(header, &cursor, element, &target);
        }
      }
    }
    benchmark::DoNotOptimize(resolved);
  }
  mxf_free_header_metadata(&header);
  // Counts nominal sets, not look-ups, so that the rate compares with the other two benchmarks.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_WriteHeader)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHeader)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveReferences)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
