/*
 * Classifies Avid essence element keys by comparing them with known keys while passing over the
 * bytes that may vary. The kind tests share one helper and differ in their reference key; the
 * general test accepts the whole family.
 */
#include "mxf/mxf_avid_essence.h"

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"

/* Every Avid element key shares its first 12 bytes with this one. */
static const mxfKey *const avidEEKPrefix = &g_AvidMJPEGClipWrapped_esselement_key;

static int is_avid_element_kind(const mxfKey *key, const mxfKey *kindKey) {
  // The comparison is in two parts because a single 15-byte prefix would also take in octet13.
  return mxf_equals_key_prefix(key, kindKey, 13) && key->octet14 == kindKey->octet14;
}

int mxf_avid_is_mjpeg_essence_element(const mxfKey *key) {
  return is_avid_element_kind(key, &g_AvidMJPEGClipWrapped_esselement_key);
}

int mxf_avid_is_dnxhd_essence_element(const mxfKey *key) { return is_avid_element_kind(key, &g_DNxHD_esselement_key); }

int mxf_avid_is_mpeg_essence_element(const mxfKey *key) {
  return is_avid_element_kind(key, &g_AvidMPEGClipWrapped_esselement_key);
}

int mxf_avid_is_unc10bit_essence_element(const mxfKey *key) {
  return is_avid_element_kind(key, &g_AvidUnc10BitClipWrapped_esselement_key);
}

int mxf_avid_is_essence_element(const mxfKey *key) { return mxf_equals_key_prefix(key, avidEEKPrefix, 12); }
