/*
 * Checks that a timed text manifest converts its profile and its language list to and from text,
 * and that Reset brings back the state of a new manifest. Both setters parse a string into public
 * fields, which the getters turn back into text.
 */
#include <gtest/gtest.h>

#include "src/mxf_helper/TimedTextManifest.h"
#include "test/support/common/failure_capture.h"

using namespace kiv;

TEST(TimedTextManifestTest, ProfileDesignators) {
  struct Row {
    const char *designator;
    TimedTextProfile profile;
  };
  const Row rows[] = {
      {"http://www.w3.org/ns/ttml/profile/imsc1/text", IMSC1_TEXT_PROFILE},
      {"http://www.w3.org/ns/ttml/profile/imsc1/image", IMSC1_IMAGE_PROFILE},
      {"http://www.w3.org/ns/ttml/profile/imsc1.1/text", IMSC1_1_TEXT_PROFILE},
      {"http://www.w3.org/ns/ttml/profile/imsc1.1/image", IMSC1_1_IMAGE_PROFILE},
  };
  TimedTextManifest manifest;
  EXPECT_EQ(IMSC1_TEXT_PROFILE, manifest.profile);
  // One manifest serves all rows, so it ends on the last profile, and the failing calls below must
  // leave that one in place.
  for (const Row &r : rows) {
    manifest.SetProfileDesignator(r.designator);
    EXPECT_EQ(r.profile, manifest.profile);
    EXPECT_EQ(r.designator, manifest.GetProfileDesignator());
  }
  // exact strings only: no trailing slash, no other case
  for (const char *other :
       {"http://www.w3.org/ns/ttml/profile/imsc1/text/", "HTTP://WWW.W3.ORG/ns/ttml/profile/imsc1/text", ""}) {
    EXPECT_EQ(std::string("Unsupported timed text profile ") + other,
              kiv_test::failure_of([&] { manifest.SetProfileDesignator(other); }));
    EXPECT_EQ(IMSC1_1_IMAGE_PROFILE, manifest.profile);
  }
}

TEST(TimedTextManifestTest, LanguagesAndReset) {
  TimedTextManifest manifest;
  EXPECT_EQ("", manifest.GetLanguagesString());
  // Spaces around a tag are trimmed and the empty entry between the two commas is dropped, leaving
  // three.
  manifest.SetLanguagesString(" en-GB ,fr,, de ");
  EXPECT_EQ((std::vector<std::string>{"en-GB", "fr", "de"}), manifest.languages);
  EXPECT_EQ("en-GB,fr,de", manifest.GetLanguagesString());
  // An empty string clears the list, so the setter replaces and does not append.
  manifest.SetLanguagesString("");
  EXPECT_TRUE(manifest.languages.empty());

  EXPECT_FALSE(manifest.HaveResourceId());
  // One non-zero byte is enough for the ID to count as present.
  manifest.resource_id.octet15 = 1;
  EXPECT_TRUE(manifest.HaveResourceId());
  manifest.filename = "doc.xml";
  manifest.start = 10;
  manifest.ancillary_resources.push_back(TimedTextAncillaryResource());
  manifest.SetLanguagesString("en");
  manifest.SetProfileDesignator("http://www.w3.org/ns/ttml/profile/imsc1.1/text");
  manifest.Reset();
  EXPECT_FALSE(manifest.HaveResourceId());
  EXPECT_EQ("", manifest.filename);
  EXPECT_EQ(0, manifest.start);
  EXPECT_TRUE(manifest.ancillary_resources.empty());
  EXPECT_TRUE(manifest.languages.empty());
  EXPECT_EQ(IMSC1_TEXT_PROFILE, manifest.profile);
}
