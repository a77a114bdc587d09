#include "mxf/mxf_avid_umid.h"

#include <string.h>
#include <sys/times.h>
#include <time.h>

#include "mxf/mxf_item_values.h"

void (*mxf_generate_aafsdk_umid)(mxfUMID *umid) = mxf_default_generate_aafsdk_umid;
void (*mxf_generate_old_aafsdk_umid)(mxfUMID *umid) = mxf_default_generate_old_aafsdk_umid;

/* UMID label (12 bytes) of each generation method */
static const uint8_t AAFSDK_UMID_LABEL[12] = {0x06, 0x0a, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x0f, 0x00};
static const uint8_t OLD_AAFSDK_UMID_LABEL[12] = {0x06, 0x0c, 0x2b, 0x34, 0x02, 0x05,
                                                  0x11, 0x01, 0x01, 0x04, 0x10, 0x00};
/* last 8 bytes of the material number */
static const uint8_t AAF_UMID_MATERIAL_TAIL[8] = {0x06, 0x0e, 0x2b, 0x34, 0x7f, 0x7f, 0x2a, 0x80};

static uint32_t g_aafsdkLastTick = 0;
static uint32_t g_oldAAFSDKLastTick = 0;
static uint32_t g_regtestAAFSDKCount = 1;
static uint32_t g_regtestOldAAFSDKCount = 1;

/* A tick value above the last one handed out, so that two UMIDs made within one clock tick
   still differ. */
static uint32_t next_tick(uint32_t *lastTick) {
  struct tms tmsBuf;
  clock_t ticks = times(&tmsBuf);

  if (ticks != (clock_t)-1 && (uint32_t)ticks > *lastTick)
    *lastTick = (uint32_t)ticks;
  else
    (*lastTick)++;
  return *lastTick;
}

static void generate_aaf_umid(mxfUMID *umid, const uint8_t *label, uint32_t *lastTick) {
  uint8_t *bytes = (uint8_t *)umid;
  uint32_t seconds = (uint32_t)time(nullptr);
  uint32_t tick = next_tick(lastTick);

  memcpy(bytes, label, 12);
  bytes[12] = 0x13;
  bytes[13] = 0x00;
  bytes[14] = 0x00;
  bytes[15] = 0x00;

  mxf_set_uint32(seconds, &bytes[16]);

  /* the tick's two 16-bit halves, low half first, each big-endian */
  mxf_set_uint16((uint16_t)tick, &bytes[20]);
  mxf_set_uint16((uint16_t)(tick >> 16), &bytes[22]);

  memcpy(&bytes[24], AAF_UMID_MATERIAL_TAIL, sizeof(AAF_UMID_MATERIAL_TAIL));
}

static void generate_regtest_umid(mxfUMID *umid, uint32_t *count) {
  uint8_t *bytes = (uint8_t *)umid;

  memset(bytes, 0, 32);
  mxf_set_uint32(*count, &bytes[28]);
  (*count)++;
}

void mxf_default_generate_aafsdk_umid(mxfUMID *umid) { generate_aaf_umid(umid, AAFSDK_UMID_LABEL, &g_aafsdkLastTick); }

void mxf_default_generate_old_aafsdk_umid(mxfUMID *umid) {
  generate_aaf_umid(umid, OLD_AAFSDK_UMID_LABEL, &g_oldAAFSDKLastTick);
}

void mxf_regtest_generate_aafsdk_umid(mxfUMID *umid) { generate_regtest_umid(umid, &g_regtestAAFSDKCount); }

void mxf_regtest_generate_old_aafsdk_umid(mxfUMID *umid) { generate_regtest_umid(umid, &g_regtestOldAAFSDKCount); }

void mxf_avid_set_regtest_funcs(void) {
  mxf_generate_aafsdk_umid = mxf_regtest_generate_aafsdk_umid;
  mxf_generate_old_aafsdk_umid = mxf_regtest_generate_old_aafsdk_umid;
}
