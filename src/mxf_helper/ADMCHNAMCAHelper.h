#ifndef KIV_ADM_CHNA_MCA_HELPER_H_
#define KIV_ADM_CHNA_MCA_HELPER_H_

#include <vector>

#include "src/wave/WaveCHNA.h"

namespace klvobj {
class ADM_CHNASubDescriptor;
class HeaderMetadata;
class MCALabelSubDescriptor;
}  // namespace klvobj

namespace kiv {

// A new ADM CHNA sub-descriptor in the header metadata (which owns it) with the chunk's counts
// as they stand and one channel mapping per used audio identifier (track index not 0).
klvobj::ADM_CHNASubDescriptor *convert_chunk_to_adm_chna_descriptor(klvobj::HeaderMetadata *header_metadata,
                                                                    const WaveCHNA *chna);
// A new chunk, owned by the caller, from the channel mappings; the texts are cut or padded with
// zero bytes to the chunk's field widths and the counts are those of the mappings.
WaveCHNA *convert_adm_chna_descriptor_to_chunk(const klvobj::ADM_CHNASubDescriptor *descriptor);

// True when every soundfield group and group of soundfield groups that a label links to is in
// the list; the first missing one (lowest id) is logged as an error, unlinked groups as warnings.
bool check_mca_labels(const std::vector<klvobj::MCALabelSubDescriptor *> &mca_labels);

}  // namespace kiv

#endif
