#ifndef MXF_TYPES_H_
#define MXF_TYPES_H_

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

/* Identifiers are kept in file order: they have no byte order, are copied whole and compared
   bytewise. */

typedef struct {
  uint8_t octet0;
  uint8_t octet1;
  uint8_t octet2;
  uint8_t octet3;
  uint8_t octet4;
  uint8_t octet5;
  uint8_t octet6;
  uint8_t octet7;
  uint8_t octet8;
  uint8_t octet9;
  uint8_t octet10;
  uint8_t octet11;
  uint8_t octet12;
  uint8_t octet13;
  uint8_t octet14;
  uint8_t octet15;
} mxfUL;

/* A KLV key, a UL-or-UUID and an AAF identifier (UL halves swapped) share the label layout. */
typedef mxfUL mxfKey;
typedef mxfUL mxfUID;
typedef mxfUL mxfAUID;

typedef struct {
  uint8_t octet0;
  uint8_t octet1;
  uint8_t octet2;
  uint8_t octet3;
  uint8_t octet4;
  uint8_t octet5;
  uint8_t octet6;
  uint8_t octet7;
  uint8_t octet8;
  uint8_t octet9;
  uint8_t octet10;
  uint8_t octet11;
  uint8_t octet12;
  uint8_t octet13;
  uint8_t octet14;
  uint8_t octet15;
} mxfUUID;

/* Basic UMID: 12-byte label, length byte, 3 instance-number bytes, 16 material-number bytes. */
typedef struct {
  uint8_t octet0;
  uint8_t octet1;
  uint8_t octet2;
  uint8_t octet3;
  uint8_t octet4;
  uint8_t octet5;
  uint8_t octet6;
  uint8_t octet7;
  uint8_t octet8;
  uint8_t octet9;
  uint8_t octet10;
  uint8_t octet11;
  uint8_t octet12;
  uint8_t octet13;
  uint8_t octet14;
  uint8_t octet15;
  uint8_t octet16;
  uint8_t octet17;
  uint8_t octet18;
  uint8_t octet19;
  uint8_t octet20;
  uint8_t octet21;
  uint8_t octet22;
  uint8_t octet23;
  uint8_t octet24;
  uint8_t octet25;
  uint8_t octet26;
  uint8_t octet27;
  uint8_t octet28;
  uint8_t octet29;
  uint8_t octet30;
  uint8_t octet31;
} mxfUMID;

/* A basic UMID followed by its 32-byte source pack. */
typedef struct {
  mxfUMID basicUMID;
  uint8_t sourcePack[32];
} mxfExtendedUMID;

typedef struct {
  int32_t numerator;
  int32_t denominator;
} mxfRational;

typedef struct {
  int16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t min;
  uint8_t sec;
  uint8_t qmsec; /* milliseconds divided by 4, 0 to 249 */
} mxfTimestamp;

typedef struct {
  uint16_t major;
  uint16_t minor;
  uint16_t patch;
  uint16_t build;
  uint16_t release; /* 0 unknown, 1 released, 2 development */
} mxfProductVersion;

typedef uint16_t mxfVersionType; /* major in the high byte, minor in the low byte */

typedef uint8_t mxfBoolean; /* 0 false, any other value true */

typedef struct {
  uint8_t code;
  uint8_t depth;
} mxfRGBALayoutComponent;

/* The first component whose code is 0 ends the layout. */
typedef struct {
  mxfRGBALayoutComponent components[8];
} mxfRGBALayout;

typedef struct {
  uint16_t x;
  uint16_t y;
} mxfColorPrimary;

typedef struct {
  mxfColorPrimary primaries[3];
} mxfThreeColorPrimaries;

typedef struct {
  uint8_t Ssiz;
  uint8_t XRsiz;
  uint8_t YRsiz;
} mxfJ2KComponentSizing;

/* One Ccap value is stored for each bit set in Pcap. */
typedef struct {
  int32_t Pcap;
  uint16_t Ccap[32];
} mxfJ2KExtendedCapabilities;

typedef struct {
  int32_t first;
  int32_t second;
} mxfVideoLineMap;

typedef struct {
  uint8_t bytes[24];
} mxfAES3FixedData;

/* The chunk identifier's characters in file order. */
typedef struct {
  uint8_t id[4];
} mxfRIFFChunkIDType;

/* Stored lengths (the fields one after another, big-endian, no padding). */
#define mxfKey_extlen 16
#define mxfUL_extlen 16
#define mxfUID_extlen 16
#define mxfUUID_extlen 16
#define mxfAUID_extlen 16
#define mxfUMID_extlen 32
#define mxfExtendedUMID_extlen 64
#define mxfRational_extlen 8
#define mxfTimestamp_extlen 8
#define mxfProductVersion_extlen 10
#define mxfVersionType_extlen 2
#define mxfBoolean_extlen 1
#define mxfRGBALayout_extlen 16
#define mxfColorPrimary_extlen 4
#define mxfThreeColorPrimaries_extlen 12
#define mxfJ2KComponentSizing_extlen 3
#define mxfAES3FixedData_extlen 24
#define mxfRIFFChunkIDType_extlen 4

/* One UTF-16 code unit per element (0 to 0xFFFF); characters beyond U+FFFF take a surrogate
   pair. Strings end with a 0 element. */
typedef wchar_t mxfUTF16Char;

/* An optional boolean: where an item may be absent. */
typedef uint8_t mxfOptBool;
#define MXF_OPT_BOOL_NOT_PRESENT 0
#define MXF_OPT_BOOL_TRUE 1
#define MXF_OPT_BOOL_FALSE 2

typedef enum {
  MXF_UNKNOWN_DDEF = 0,
  MXF_PICTURE_DDEF = 1,
  MXF_SOUND_DDEF = 2,
  MXF_TIMECODE_DDEF = 3,
  MXF_DATA_DDEF = 4,
  MXF_DM_DDEF = 5
} MXFDataDefEnum;

#endif
