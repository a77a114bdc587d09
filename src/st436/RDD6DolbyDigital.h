#ifndef KIV_RDD6_DOLBY_DIGITAL_H_
#define KIV_RDD6_DOLBY_DIGITAL_H_

#include <cstdint>

#include "src/st436/RDD6ParsedPayload.h"
#include "src/st436/RDD6PayloadFields.h"
#include "src/st436/RDD6XMLItems.h"

namespace kiv {

// Dolby Digital complete extended BSI payloads (data segment id 3): 126 bits. The XML form
// requires both extended set flags to be 1.
class RDD6DolbyDigitalCompleteExtBSI : public RDD6ParsedPayload {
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
  uint8_t program_id;
  uint8_t ac3_datarate;  // 31: not given
  uint8_t ac3_bsmod;
  uint8_t ac3_acmod;
  uint8_t ac3_cmixlev;
  uint8_t ac3_surmixlev;
  uint8_t ac3_dsurmod;
  uint8_t ac3_lfeon;
  uint8_t ac3_dialnorm;
  uint8_t ac3_langcode;
  uint8_t ac3_langcod;
  uint8_t ac3_audprodie;
  uint8_t ac3_mixlevel;
  uint8_t ac3_roomtyp;
  uint8_t ac3_copyrightb;
  uint8_t ac3_origbs;
  uint8_t ac3_xbsi1e;
  uint8_t ac3_dmixmod;
  uint8_t ac3_ltrtcmixlev;
  uint8_t ac3_ltrtsurmixlev;
  uint8_t ac3_lorocmixlev;
  uint8_t ac3_lorosurmixlev;
  uint8_t ac3_xbsi2e;
  uint8_t ac3_dsurexmod;
  uint8_t ac3_dheadphonmod;
  uint8_t ac3_adconvtyp;
  uint8_t xbsi2_byte;
  uint8_t xbsi2_flag;
  uint8_t ac3_hpfon;
  uint8_t ac3_bwlpfon;
  uint8_t ac3_lfelpfon;
  uint8_t ac3_sur90on;
  uint8_t ac3_suratton;
  uint8_t ac3_rfpremphon;
  uint8_t ac3_compre;  // 1: ac3_compr1 is a gain word, 0: a profile
  uint8_t ac3_compr1;
  uint8_t ac3_dynrnge;  // 1: the dynamic range fields are gain words, 0: profiles
  uint8_t ac3_dynrng1;
  uint8_t ac3_dynrng2;
  uint8_t ac3_dynrng3;
  uint8_t ac3_dynrng4;
  uint8_t final_flag;
};

// Dolby Digital complete payloads (data segment id 5): 126 bits.
class RDD6DolbyDigitalComplete : public RDD6ParsedPayload {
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
  uint8_t program_id;
  uint8_t rate_bits;
  uint8_t ac3_bsmod;
  uint8_t ac3_acmod;
  uint8_t ac3_cmixlev;
  uint8_t ac3_surmixlev;
  uint8_t ac3_dsurmod;
  uint8_t ac3_lfeon;
  uint8_t ac3_dialnorm;
  uint8_t ac3_langcode;
  uint8_t ac3_langcod;
  uint8_t ac3_audprodie;
  uint8_t ac3_mixlevel;
  uint8_t ac3_roomtyp;
  uint8_t ac3_copyrightb;
  uint8_t ac3_origbs;
  uint8_t ac3_timecod1e;
  uint16_t ac3_timecod1;  // hours 5, minutes 6, 8-second units 3
  uint8_t ac3_timecod2e;
  uint16_t ac3_timecod2;  // seconds 3, frames 5, 64ths of a frame 6
  uint8_t ac3_hpfon;
  uint8_t ac3_bwlpfon;
  uint8_t ac3_lfelpfon;
  uint8_t ac3_sur90on;
  uint8_t ac3_suratton;
  uint8_t ac3_rfpremphon;
  uint8_t ac3_compre;
  uint8_t ac3_compr1;
  uint8_t ac3_dynrnge;
  uint8_t ac3_dynrng1;
  uint8_t ac3_dynrng2;
  uint8_t ac3_dynrng3;
  uint8_t ac3_dynrng4;
  uint8_t final_flag;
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
  uint8_t program_id;
  uint8_t ac3_datarate;  // 31: not given
  uint8_t ac3_bsmod;
  uint8_t ac3_acmod;
  uint8_t ac3_lfeon;
  uint8_t ac3_dialnorm;
  uint8_t ac3_compre;
  uint8_t ac3_compr2;
  uint8_t ac3_dynrnge;
  uint8_t ac3_dynrng5;
  uint8_t ac3_dynrng6;
  uint8_t ac3_dynrng7;
  uint8_t ac3_dynrng8;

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
