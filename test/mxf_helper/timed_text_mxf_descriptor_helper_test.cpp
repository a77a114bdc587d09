// The timed text descriptor helper: the descriptor written from a manifest, read back through a
// header partition and rebuilt into a manifest; recognition by the descriptor's own label.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/mxf_helper/DataMXFDescriptorHelper.h"
#include "src/mxf_helper/TimedTextMXFDescriptorHelper.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_helper/descriptor_test_support.h"

using namespace kiv;
using kiv_test::Label;
using kiv_test::LabelText;

namespace {

// The eighth byte, 0a here, is the registry version. The recognition test below uses the same
// label with 01 in that place and expects the same answer.
const char TIMED_TEXT_LABEL[] = "06.0e.2b.34.04.01.01.0a.0d.01.03.01.02.13.01.01";
const char IMAGE_PROFILE[] = "http://www.w3.org/ns/ttml/profile/imsc1.1/image";

// Builds a resource whose id differs from another's only in its last octet, which is enough to
// show that ids are neither mixed up nor reordered. The file name is set to a marker because it
// must not travel: the rebuilt resource is expected to have an empty one.
TimedTextAncillaryResource Resource(uint8_t id, const char *mime_type, uint32_t stream_id) {
  TimedTextAncillaryResource resource;
  resource.filename = "ignored";
  resource.resource_id.octet15 = id;
  resource.mime_type = mime_type;
  resource.stream_id = stream_id;
  return resource;
}

}  // namespace

// What the manifest holds reaches the descriptor and comes back: no resource id item for the
// null id, no language list without languages, the resources in order.
TEST(TimedTextMXFDescriptorHelperTest, ManifestRoundTrip) {
  // The rows vary three optional parts independently: an id or the null id, a list, an empty
  // string or a padded single language, and two, no or one resource.
  const struct {
    bool resource_id;
    const char *languages;
    int resources;
  } cases[] = {
      {true, "en-GB, fr", 2},
      {false, "", 0},
      {false, " de ", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.languages);
    TimedTextManifest manifest;
    manifest.SetProfileDesignator(IMAGE_PROFILE);
    manifest.encoding = "UTF-16";
    // One non-zero octet is enough to make the id differ from the null id, so the descriptor must
    // then carry a resource id item.
    if (c.resource_id) manifest.resource_id.octet3 = 0x33;
    // The text is split into the language list here, and the checks compare that list, not the
    // text. The padded " de " therefore only has to give equal lists on both sides.
    manifest.SetLanguagesString(c.languages);
    const TimedTextAncillaryResource all[] = {Resource(1, "image/png", 12), Resource(2, "font/ttf", 13)};
    for (int i = 0; i < c.resources; i++) manifest.ancillary_resources.push_back(all[i]);

    kiv_test::HeaderMetadataFixture header_metadata;
    std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(Timed_Text));
    TimedTextMXFDescriptorHelper *tt_helper = dynamic_cast<TimedTextMXFDescriptorHelper *>(helper.get());
    ASSERT_TRUE(tt_helper);
    tt_helper->SetSampleRate({25, 1});
    // The manifest is passed by address. It is declared before the helper in the loop body, so it
    // is destroyed after it.
    tt_helper->SetManifest(&manifest);
    EXPECT_EQ(0u, tt_helper->GetSampleSize());
    EXPECT_EQ(TIMED_TEXT_LABEL, LabelText(tt_helper->ChooseEssenceContainerUL()));
    // The descriptor is built from the manifest, so the manifest has to be set by now.
    klvobj::FileDescriptor *written = tt_helper->CreateFileDescriptor(header_metadata.get());
    // From here on the checks look at the descriptor read back from bytes, not at the one the
    // helper wrote. The cast also proves that reading restored the timed text class.
    klvobj::DCTimedTextDescriptor *descriptor =
        dynamic_cast<klvobj::DCTimedTextDescriptor *>(header_metadata.RoundTrip(written));
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(TIMED_TEXT_LABEL, LabelText(descriptor->getEssenceContainer()));
    EXPECT_EQ(c.resource_id, descriptor->haveResourceID());
    EXPECT_EQ(manifest.languages.empty(), !descriptor->haveRFC5646LanguageTagList());
    EXPECT_EQ(IMAGE_PROFILE, descriptor->getNamespaceURI());
    EXPECT_EQ("UTF-16", descriptor->getUCSEncoding());
    // The second argument is a null label, so recognition can only rest on the label inside the
    // descriptor.
    EXPECT_EQ(Timed_Text, DataMXFDescriptorHelper::IsSupported(descriptor, mxfUL()));

    // The caller owns the returned manifest, hence the unique_ptr.
    std::unique_ptr<TimedTextManifest> rebuilt(TimedTextMXFDescriptorHelper::CreateManifest(descriptor));
    EXPECT_EQ(IMSC1_1_IMAGE_PROFILE, rebuilt->profile);
    EXPECT_EQ("UTF-16", rebuilt->encoding);
    EXPECT_EQ(manifest.resource_id, rebuilt->resource_id);
    EXPECT_EQ(manifest.languages, rebuilt->languages);
    // This check has to stop the test on failure, because the loop below indexes the rebuilt list
    // by the size of the first one.
    ASSERT_EQ(manifest.ancillary_resources.size(), rebuilt->ancillary_resources.size());
    for (size_t i = 0; i < manifest.ancillary_resources.size(); i++) {
      const TimedTextAncillaryResource &resource = rebuilt->ancillary_resources[i];
      EXPECT_EQ("", resource.filename);
      EXPECT_EQ(manifest.ancillary_resources[i].resource_id, resource.resource_id);
      EXPECT_EQ(manifest.ancillary_resources[i].mime_type, resource.mime_type);
      EXPECT_EQ(manifest.ancillary_resources[i].stream_id, resource.stream_id);
    }
  }
}

// Timed text is a DC timed text descriptor with the timed text label (any registry version);
// a descriptor of an unknown profile gives no manifest.
TEST(TimedTextMXFDescriptorHelperTest, RecognitionAndUnknownProfile) {
  // Class and label must both fit. The third row has the right class with another label, the
  // fourth the right label on an ANC data descriptor, and both fall back to Data.
  const struct {
    bool timed_text_class;
    const char *label;
    EssenceType essence_type;
  } cases[] = {
      {true, TIMED_TEXT_LABEL, Timed_Text},
      {true, "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.13.01.01", Timed_Text},
      {true, "06.0e.2b.34.04.01.01.09.0d.01.03.01.02.0e.00.00", Data},
      {false, TIMED_TEXT_LABEL, Data},
  };
  for (const auto &c : cases) {
    kiv_test::HeaderMetadataFixture header_metadata;
    klvobj::FileDescriptor *descriptor;
    if (c.timed_text_class)
      descriptor = new klvobj::DCTimedTextDescriptor(header_metadata.get());
    else
      descriptor = new klvobj::ANCDataDescriptor(header_metadata.get());
    descriptor->setEssenceContainer(Label(c.label));
    descriptor->setSampleRate({25, 1});
    // The second argument is the timed text label in every row, yet the third row is still Data:
    // it cannot make up for a different label in the descriptor.
    EXPECT_EQ(c.essence_type, DataMXFDescriptorHelper::IsSupported(descriptor, Label(TIMED_TEXT_LABEL))) << c.label;
    // Create must agree with IsSupported: the timed text helper comes out for exactly the rows
    // recognised as Timed_Text, here with a null label as second argument.
    std::unique_ptr<DataMXFDescriptorHelper> helper(DataMXFDescriptorHelper::Create(descriptor, 0x0103, mxfUL()));
    EXPECT_EQ(c.essence_type == Timed_Text, dynamic_cast<TimedTextMXFDescriptorHelper *>(helper.get()) != nullptr);
  }

  kiv_test::HeaderMetadataFixture header_metadata;
  klvobj::DCTimedTextDescriptor *descriptor = new klvobj::DCTimedTextDescriptor(header_metadata.get());
  descriptor->setNamespaceURI("http://www.w3.org/ns/ttml/profile/imsc1/text/");
  descriptor->setUCSEncoding("UTF-8");
  // Starts as null so that the last check can show that nothing was assigned: when CreateManifest
  // throws, the assignment in the lambda never happens.
  TimedTextManifest *manifest = nullptr;
  EXPECT_EQ("Unsupported timed text profile http://www.w3.org/ns/ttml/profile/imsc1/text/",
            kiv_test::failure_of([&] { manifest = TimedTextMXFDescriptorHelper::CreateManifest(descriptor); }));
  EXPECT_EQ(nullptr, manifest);
}
