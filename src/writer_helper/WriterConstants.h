#ifndef KIV_WRITER_HELPER_WRITER_CONSTANTS_H_
#define KIV_WRITER_HELPER_WRITER_CONSTANTS_H_

#include <cstdint>

namespace kiv {

// The header metadata reserve of a file writer when nothing else asks for one, and what the
// OP-1A, AS-02, D-10 and RDD 9 writers add to the reserve they were given when they start writing.
const uint32_t DEFAULT_RESERVE_MIN_BYTES = 8192;
// The reserve of the broadcaster profiles (ARD ZDF HDF, and AS-10 in RDD 9).
const uint32_t PROFILE_RESERVE_MIN_BYTES = 0x202000;
const uint32_t AS11_RESERVE_MIN_BYTES = 0x402000;

// The KAG of the SDTI-CP kinds (D-10, RDD 9). OP-1A chooses its KAG by flavour and AS-02 aligns
// nothing (KAG 1).
const uint32_t KAG_SIZE = 512;

// The body and index stream ids of the essence container of the OP-1A, D-10 and RDD 9 kinds, and
// the first id of their generic streams.
const uint32_t INDEX_SID = 1;
const uint32_t BODY_SID = 2;
const uint32_t GENERIC_STREAM_START_ID = 10;

// The track id type of the XML tracks, beside the data definitions' types, and their first id.
const int XML_TRACK_ID_TYPE = 256;
const uint32_t XML_TRACK_START_ID = 9001;

// The chunk of the memory file that gathers a partition before it goes to disk.
const uint32_t MEMORY_WRITE_CHUNK_SIZE = 8192;

}  // namespace kiv

#endif
