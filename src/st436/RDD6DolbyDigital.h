#ifndef KIV_RDD6_DOLBY_DIGITAL_H_
#define KIV_RDD6_DOLBY_DIGITAL_H_

#include <cstdint>

#include "src/st436/RDD6ParsedPayload.h"
#include "src/st436/RDD6PayloadFields.h"
#include "src/st436/RDD6XMLItems.h"

namespace kiv {

// The fields that both complete layouts share (rows 1 and 3 to 16, and the filters, compression
// and dynamic range that end them).
struct RDD6DolbyDigitalCompleteFields {
  uint8_t program_id = 0;
  uint8_t ac3_bsmod = 0;
  uint8_t ac3_acmod = 0;
  uint8_t ac3_cmixlev = 0;
  uint8_t ac3_surmixlev = 0;
  uint8_t ac3_dsurmod = 0;
  uint8_t ac3_lfeon = 0;
  uint8_t ac3_dialnorm = 0;
  uint8_t ac3_langcode = 0;
  uint8_t ac3_langcod = 0;
  uint8_t ac3_audprodie = 0;
  uint8_t ac3_mixlevel = 0;
  uint8_t ac3_roomtyp = 0;
  uint8_t ac3_copyrightb = 0;
  uint8_t ac3_origbs = 0;
  uint8_t ac3_hpfon = 0;
  uint8_t ac3_bwlpfon = 0;
  uint8_t ac3_lfelpfon = 0;
  uint8_t ac3_sur90on = 0;
  uint8_t ac3_suratton = 0;
  uint8_t ac3_rfpremphon = 0;
  uint8_t ac3_compre = 0;  // 1: ac3_compr1 is a gain word, 0: a profile
  uint8_t ac3_compr1 = 0;
  uint8_t ac3_dynrnge = 0;  // 1: the dynamic range fields are gain words, 0: profiles
  uint8_t ac3_dynrng1 = 0;
  uint8_t ac3_dynrng2 = 0;
  uint8_t ac3_dynrng3 = 0;
  uint8_t ac3_dynrng4 = 0;
  uint8_t final_flag = 0;
};

// Dolby Digital complete extended BSI payloads (data segment id 3): 126 bits. The XML form
// requires both extended set flags to be 1.
class RDD6DolbyDigitalCompleteExtBSI : public RDD6ParsedPayload, public RDD6DolbyDigitalCompleteFields {
 public:
  static const RDD6PayloadField<RDD6DolbyDigitalCompleteExtBSI> FIELDS[];
  // The element groups in document order: up to "orig_bs", the first extended set, the second
  // extended set, the filters, compression and dynamic range.
  static const RDD6XMLItem<RDD6DolbyDigitalCompleteExtBSI> BSI_XML_ITEMS[];
  static const RDD6XMLItem<RDD6DolbyDigitalCompleteExtBSI> XBSI1_XML_ITEMS[];
  static const RDD6XMLItem<RDD6DolbyDigitalCompleteExtBSI> XBSI2_XML_ITEMS[];
  static const RDD6XMLItem<RDD6DolbyDigitalCompleteExtBSI> FILTER_XML_ITEMS[];

 public:
  RDD6DolbyDigitalCompleteExtBSI();

  bool Validate() const override;
  void Construct8BitPayload(RDD6DataSegment *segment) const override;
  void Parse8BitPayload(const RDD6DataSegment *segment) override;
  void UnparseXML(XMLWriter *writer) const override;

 public:
  uint8_t ac3_datarate = 0;  // 31: not given
  uint8_t ac3_xbsi1e = 0;
  uint8_t ac3_dmixmod = 0;
  uint8_t ac3_ltrtcmixlev = 0;
  uint8_t ac3_ltrtsurmixlev = 0;
  uint8_t ac3_lorocmixlev = 0;
  uint8_t ac3_lorosurmixlev = 0;
  uint8_t ac3_xbsi2e = 0;
  uint8_t ac3_dsurexmod = 0;
  uint8_t ac3_dheadphonmod = 0;
  uint8_t ac3_adconvtyp = 0;
  uint8_t xbsi2_byte = 0;
  uint8_t xbsi2_flag = 0;
};

// Dolby Digital complete payloads (data segment id 5): 126 bits.
class RDD6DolbyDigitalComplete : public RDD6ParsedPayload, public RDD6DolbyDigitalCompleteFields {
 public:
  static const RDD6PayloadField<RDD6DolbyDigitalComplete> FIELDS[];
  // The element groups before and after "timecode".
  static const RDD6XMLItem<RDD6DolbyDigitalComplete> BSI_XML_ITEMS[];
  static const RDD6XMLItem<RDD6DolbyDigitalComplete> FILTER_XML_ITEMS[];

  // In place: both time code halves and their enable flags (bits 47 to 76) become 0; all other
  // bits stay. A payload that ends before bit 77 is refused.
  static void UpdateStatic(uint8_t *payload, uint32_t size);

 public:
  RDD6DolbyDigitalComplete();

  bool Validate() const override;
  void Construct8BitPayload(RDD6DataSegment *segment) const override;
  void Parse8BitPayload(const RDD6DataSegment *segment) override;
  void UnparseXML(XMLWriter *writer) const override;

 public:
  uint8_t rate_bits = 0;
  uint8_t ac3_timecod1e = 0;
  uint16_t ac3_timecod1 = 0;  // hours 5, minutes 6, 8-second units 3
  uint8_t ac3_timecod2e = 0;
  uint16_t ac3_timecod2 = 0;  // seconds 3, frames 5, 64ths of a frame 6
};

// The one layout of the two Dolby Digital essential payloads (64 bits), which differ only in
// their data segment id and element name.
class RDD6DolbyDigitalEssentialBase : public RDD6ParsedPayload {
 public:
  static const RDD6PayloadField<RDD6DolbyDigitalEssentialBase> FIELDS[];
  static const RDD6XMLItem<RDD6DolbyDigitalEssentialBase> XML_ITEMS[];

 public:
  bool Validate() const override;
  void Construct8BitPayload(RDD6DataSegment *segment) const override;
  void Parse8BitPayload(const RDD6DataSegment *segment) override;
  void UnparseXML(XMLWriter *writer) const override;

 protected:
  RDD6DolbyDigitalEssentialBase(uint8_t segment_id, const char *element_name);

 public:
  uint8_t program_id = 0;
  uint8_t ac3_datarate = 0;  // 31: not given
  uint8_t ac3_bsmod = 0;
  uint8_t ac3_acmod = 0;
  uint8_t ac3_lfeon = 0;
  uint8_t ac3_dialnorm = 0;
  uint8_t ac3_compre = 0;
  uint8_t ac3_compr2 = 0;
  uint8_t ac3_dynrnge = 0;
  uint8_t ac3_dynrng5 = 0;
  uint8_t ac3_dynrng6 = 0;
  uint8_t ac3_dynrng7 = 0;
  uint8_t ac3_dynrng8 = 0;

 private:
  uint8_t mSegmentId;
  const char *mElementName;
};

// Data segment id 4.
class RDD6DolbyDigitalEssentialExtBSI : public RDD6DolbyDigitalEssentialBase {
 public:
  RDD6DolbyDigitalEssentialExtBSI();
};

// Data segment id 6.
class RDD6DolbyDigitalEssential : public RDD6DolbyDigitalEssentialBase {
 public:
  RDD6DolbyDigitalEssential();
};

}  // namespace kiv

#endif
