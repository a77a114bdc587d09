// The text objects of the reader: the XML of a writer-made OP-1A file, inline and in a generic
// stream.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objects/File.h"
#include "objects/ValueOperators.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "src/mxf_op1a/OP1AXMLTrack.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTextObject.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::ReaderLogCapture;

// The XML that an OP-1A file was written with comes back from the reader's text objects byte for
// byte: a small document inline in the header metadata, a large one from its generic stream.
TEST(MXFTextObject, XMLOfAWriterMadeFile) {
  auto document = [](size_t size, char fill) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<doc>";
    text.append(size, fill);
    text += "</doc>\n";
    return std::vector<uint8_t>(text.begin(), text.end());
  };
  std::vector<uint8_t> small = document(100, 'a');
  std::vector<uint8_t> large = document(100000, 'b');

  std::string path = kiv_test::TempPath("xml.mxf");
  {
    OP1AFile file(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), {25, 1});
    OP1ATrack *picture = file.CreateTrack(Unc_SD);
    file.CreateXMLTrack()->SetSource(small.data(), (uint32_t)small.size(), true);
    file.CreateXMLTrack()->SetSource(large.data(), (uint32_t)large.size(), true);
    file.PrepareWrite();
    std::vector<uint8_t> frame(720 * 576 * 2, 0x80);
    for (int i = 0; i < 3; i++) picture->WriteSamples(frame.data(), (uint32_t)frame.size(), 1);
    file.CompleteWrite();
  }

  ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  ASSERT_EQ(reader.GetNumTextObjects(), 2u);
  const std::vector<uint8_t> *expected[] = {&small, &large};
  for (size_t i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    MXFTextObject *text_object = reader.GetTextObject(i);
    EXPECT_EQ(text_object->IsInGenericStream(), i == 1);
    EXPECT_TRUE(text_object->IsXML());
    EXPECT_TRUE(text_object->GetPackageUID() == reader.GetMaterialPackageUID());
    EXPECT_EQ(text_object->GetComponentIndex(), 0u);
    uint8_t *data = nullptr;
    size_t size = 0;
    text_object->Read(&data, &size);
    std::vector<uint8_t> text(data, data + size);
    delete[] data;
    EXPECT_EQ(text, *expected[i]);
  }
  EXPECT_NE(reader.GetTextObject(0)->GetTrackId(), reader.GetTextObject(1)->GetTrackId());
  EXPECT_EQ(kiv_test::failure_of([&] { reader.GetTextObject(2); }), "'index < mTextObjects.size()' check failed");
}
