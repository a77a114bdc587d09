/*
 * Tests JXSEssenceParser on built JPEG XS codestreams: frame sizes, header values, refusal of
 * malformed headers and the reading of single markers. The frame size comes from the Lcod field of
 * the picture header, so it is known long before the frame is complete, whereas ParseFrameInfo
 * wants all of the frame. Several tests patch bytes at fixed offsets and depend on the layout that
 * the codestream builder produces.
 */
#include <gtest/gtest.h>

#include "test/support/essence_parser/jxs_codestream_support.h"
#include "src/essence_parser/JPEGXSEssenceParser.h"

using namespace kiv;
using namespace coded_stream_test;

namespace {

typedef std::vector<uint8_t> Bytes;
typedef JXSCodestream Codestream;

uint32_t frame_size(const Bytes &bytes, size_t size = SIZE_MAX) {
  return parse_frame_size<JXSEssenceParser>(bytes, size);
}

}  // namespace

TEST(JXSEssenceParserTest, FrameSizeIsLcod) {
  Codestream codestream;
  codestream.lcod = 100000;
  // Building once measures the bytes around the slice data; the rest of the 100000 is then filled
  // with slice data, so that the real size agrees with Lcod.
  codestream.slice_data = 100000 - (codestream.Build().size() - codestream.slice_data);
  Bytes bytes = codestream.Build();
  ASSERT_EQ(100000u, bytes.size());

  EXPECT_EQ(100000u, frame_size(bytes));
  // Known as soon as the picture header is there
  EXPECT_EQ(100000u, frame_size(bytes, 5000));
  JXSEssenceParser parser;
  try {
    parser.ParseFrameInfo(bytes.data(), 5000);
    ADD_FAILURE() << "no exception";
  } catch (const InsufficientBytes &ex) {
    // The exception carries the full size needed, so a caller can read exactly that much and try
    // again.
    EXPECT_EQ(100000u, ex.required_size);
  }
  // Ending inside the picture header, or before it
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, frame_size(bytes, 20));
  // The picture header's marker is at bytes 8 and 9 and the header ends at 36. Twenty bytes
  // therefore include Lcod but not the whole header, which is not enough, and eight stop just
  // before the marker.
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, frame_size(bytes, 8));
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, frame_size(bytes, 0));

  EXPECT_EQ(0u, parser.ParseFrameStart(bytes.data(), 2));
  EXPECT_EQ(ESSENCE_PARSER_NULL_OFFSET, parser.ParseFrameStart(bytes.data(), 1));
}

TEST(JXSEssenceParserTest, HeaderValues) {
  Codestream codestream;
  codestream.cw = 5;
  Bytes bytes = codestream.Build();
  JXSEssenceParser parser;
  parser.ParseFrameInfo(bytes.data(), (uint32_t)bytes.size());
  EXPECT_EQ(bytes.size(), parser.GetFrameSize());
  EXPECT_EQ(0x1500, parser.GetPpih());
  EXPECT_EQ(0x2040, parser.GetPlev());
  EXPECT_EQ(1920, parser.GetWf());
  EXPECT_EQ(1080, parser.GetHf());
  EXPECT_EQ(1920u, parser.GetFrameWidth());
  EXPECT_EQ(1080u, parser.GetFrameHeight());
  EXPECT_EQ(3, parser.GetNc());
  EXPECT_EQ(5, parser.GetCw());
  EXPECT_EQ(16, parser.GetHsl());
  EXPECT_EQ(0u, parser.GetMaximumBitRate());
  const ByteArray &table = parser.GetComponentTable();
  // The table is returned as the whole segment, with its marker and length field. The length of 8
  // counts itself and two bytes for each of three components: the depth (0x0A is 10 bits) and the
  // sampling factors.
  EXPECT_EQ((Bytes{0xFF, 0x13, 0x00, 0x08, 0x0A, 0x11, 0x0A, 0x21, 0x0A, 0x21}),
            Bytes(table.GetBytes(), table.GetBytes() + table.GetSize()));

  // Codestreams back to back, split in small read blocks
  Codestream other;
  other.wf = 1280;
  other.slice_data = 5000;
  Bytes second = other.Build();
  // The middle codestream has another width and size, so a size kept from the frame before would
  // split the data in the wrong place.
  std::vector<Bytes> frames = split_frames(new JXSEssenceParser(), concat({bytes, second, bytes}), 64);
  EXPECT_EQ((std::vector<Bytes>{bytes, second, bytes}), frames);
}

TEST(JXSEssenceParserTest, InvalidHeaders) {
  std::vector<NamedBytes> cases;
  Codestream base;
  Bytes valid = base.Build();

  cases.push_back({"first byte not 0xFF", concat({{0x00}, valid})});
  cases.push_back({"a second SOC", concat({{0xFF, 0x10}, valid})});

  cases.push_back({"PIH before SOC", concat({base.Pih(1000), valid})});
  // Byte 36 is the end of the first picture header, so the second one follows it directly.
  cases.push_back({"a second PIH", concat({Bytes(valid.begin(), valid.begin() + 36), base.Pih((uint32_t)valid.size()),
                                           Bytes(valid.begin() + 36, valid.end())})});
  Bytes short_pih = valid;
  short_pih[11] = 24;  // the PIH length field
  // Makes sure that the picture header's marker is where the patch expects it, since byte 11 is
  // its length field only then. The field normally holds 26.
  ASSERT_EQ(0x12, short_pih[9]);
  cases.push_back({"PIH length field 24", short_pih});

  // Each change is a lambda without captures, so it converts to a plain function pointer. In
  // nlx_nly the high digit is Nlx and the low one Nly: 0x01 has Nlx 0 and 0x53 has Nly 3. The
  // small Lcod values depend on the layout: 33 is below the header's end at 36, and 50 lies beyond
  // the component table, which ends at 46.
  struct FieldCase {
    const char *name;
    void (*change)(Codestream *);
  } fields[] = {
      {"Nc 4", [](Codestream *c) { c->nc = 4; }},
      {"Ng 3", [](Codestream *c) { c->ng = 3; }},
      {"Ss 4", [](Codestream *c) { c->ss = 4; }},
      {"Hsl 0", [](Codestream *c) { c->hsl = 0; }},
      {"Nlx 0", [](Codestream *c) { c->nlx_nly = 0x01; }},
      {"Nly 3", [](Codestream *c) { c->nlx_nly = 0x53; }},
      {"Lcod 0", [](Codestream *c) { c->lcod = 0; }},
      {"Lcod below the picture header's end", [](Codestream *c) { c->lcod = 33; }},
      {"Lcod ends inside a segment", [](Codestream *c) { c->lcod = 50; }},
      {"Lcod ends before the slice header", [](Codestream *c) { c->lcod = 60; }},
      {"component table too short", [](Codestream *c) { c->components.resize(4); }},
      {"no component table", [](Codestream *c) { c->components.clear(); }},
      {"EOC before the slice header",
       [](Codestream *c) {
         c->after_cdt = {0xFF, 0x11};
       }},
  };
  for (const FieldCase &field : fields) {
    // A new codestream for each case keeps one change from leaking into the next.
    Codestream codestream;
    field.change(&codestream);
    cases.push_back({field.name, codestream.Build()});
  }
  // Without a CDT segment at all
  Bytes no_cdt = valid;
  ASSERT_EQ(0x13, valid[37]);
  // The segment keeps its length, so the parser can step over it as a comment and has to notice by
  // itself that no component table came.
  no_cdt[37] = 0x15;  // CDT becomes COM
  cases.push_back({"CDT missing", no_cdt});
  // A segment length field below 2
  cases.push_back({"segment length 1", concat({Bytes(valid.begin(), valid.begin() + 36),
                                               {0xFF, 0x15, 0x00, 0x01},
                                               Bytes(valid.begin() + 36, valid.end())})});

  for (const NamedBytes &c : cases) {
    SCOPED_TRACE(c.name);
    expect_invalid<JXSEssenceParser>(c.bytes);
  }
}

TEST(JXSEssenceParserTest, MarkerReading) {
  // Four reads in a row: 0x12 is no marker and moves the cursor by one byte; 0xFF10 is SOC,
  // without a segment; 0xFF14 with length 4 has 2 bytes of payload at offset 7; the last one has
  // length 5 and so needs 3 bytes of payload, but 1 is left.
  const uint8_t bytes[] = {0x12, 0xFF, 0x10, 0xFF, 0x14, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0x14, 0x00, 0x05, 0x01};
  const uint8_t *cursor = bytes;
  const uint8_t *end = bytes + sizeof(bytes);
  Marker marker;
  EXPECT_EQ(-1, JXSEssenceParser::GetNextMarker(&cursor, &end, marker));
  EXPECT_EQ(bytes + 1, cursor);
  EXPECT_EQ(1, JXSEssenceParser::GetNextMarker(&cursor, &end, marker));
  EXPECT_EQ(JXS_MARKER_SOC, marker.code);
  EXPECT_FALSE(marker.has_segment);
  EXPECT_EQ(1, JXSEssenceParser::GetNextMarker(&cursor, &end, marker));
  EXPECT_EQ(JXS_MARKER_WGT, marker.code);
  EXPECT_TRUE(marker.has_segment);
  EXPECT_EQ(2u, marker.size);
  EXPECT_EQ(bytes + 7, marker.segment);
  EXPECT_THROW(JXSEssenceParser::GetNextMarker(&cursor, &end, marker), InsufficientBytes);

  EXPECT_STREQ("PIH: Picture header", JXSEssenceParser::GetMarkerString(JXS_MARKER_PIH));
  EXPECT_STREQ("SOT: End of codestream", JXSEssenceParser::GetMarkerString(JXS_MARKER_EOC));
  EXPECT_STREQ("NIL", JXSEssenceParser::GetMarkerString(JXS_MARKER_NIL));
  EXPECT_STREQ("Unknown marker code", JXSEssenceParser::GetMarkerString((Marker_t)0xFF99));
}
