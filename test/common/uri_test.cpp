/*
 * Checks URI and URIStr by comparing printed URIs, file names and segments with literal
 * expectations. Text enters through Parse, ParseFilename or ParseDirectory and is normalised
 * there; MakeAbsolute and MakeRelative then rewrite the object in place against a base. Failures
 * come in two kinds: Parse and MakeRelative can return false, while the constructors and a base
 * that is not absolute throw a check failure, whose message failure_of returns for comparison.
 */
#include "src/common/URI.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "src/common/KIVException.h"
#include "test/support/common/failure_capture.h"

using namespace kiv;

namespace {

using kiv_test::failure_of;

TEST(URITest, ParseAndNormalise) {
  struct Case {
    const char *in, *out;
    bool absolute;
  } cases[] = {
      {"http://example.com/a/b", "http://example.com/a/b", true},
      {"HTTP://Example.COM/a/./b/../c", "http://example.com/a/c", true},
      {"file:///data/in.mxf", "file:///data/in.mxf", true},
      {"media/track%5fa.mxf", "media/track_a.mxf", false},
      {"a%2fb", "a%2Fb", false},
      {"", "", false},
  };
  // Scheme and host become lower case and dot segments are folded, so /a/./b/../c ends as /a/c.
  // The escape %5f is decoded because an underscore needs none, but %2f only gets upper-case
  // digits: decoding it would split one segment into two. The empty string parses successfully as
  // a relative reference.
  for (const Case &c : cases) {
    URI uri;
    ASSERT_TRUE(uri.Parse(c.in)) << c.in;
    EXPECT_EQ(uri.ToString(), c.out) << c.in;
    EXPECT_EQ(uri.IsAbsolute(), c.absolute) << c.in;
    EXPECT_EQ(uri.IsRelative(), !c.absolute) << c.in;
    URI copy(uri);
    EXPECT_EQ(copy.ToString(), c.out);
    EXPECT_TRUE(copy == uri);
  }

  URI uri("http://a/b");
  EXPECT_FALSE(uri.Parse("http://a b/c"));
  EXPECT_EQ(uri.ToString(), "");
  EXPECT_FALSE(uri.Parse(static_cast<const char *>(nullptr)));
  // The two constructors check different expressions, so the message shows which one ran.
  EXPECT_EQ(failure_of([] { URI bad("::: not a uri"); }), "'Parse(uri_str)' check failed");
  EXPECT_EQ(failure_of([] { URI bad(std::string("a b")); }), "'Parse(uri_str.c_str())' check failed");

  URI x("http://a/b"), y("http://a/c");
  EXPECT_FALSE(x == y);
  // Assignment has to copy the text: clearing x below must leave y intact.
  y = x;
  EXPECT_TRUE(x == y);
  x.Clear();
  EXPECT_EQ(x.ToString(), "");
  EXPECT_EQ(y.ToString(), "http://a/b");
}

TEST(URITest, FileNameRoundTrips) {
  const char *names[] = {"/a b/c.mxf", "/data/in.mxf", "rel/dir/x.wav", "x%y#z?.mxf", "/\xc3\xa9t\xc3\xa9/f.mxf"};
  // Characters with a meaning in URIs (%, # and ?) have to be escaped on the way in and restored
  // on the way out, or x%y#z?.mxf would lose its tail to a query or fragment. Only a leading slash
  // makes the result an absolute file URI.
  for (const char *name : names) {
    URI uri;
    ASSERT_TRUE(uri.ParseFilename(name)) << name;
    EXPECT_EQ(uri.ToFilename(), name);
    EXPECT_EQ(uri.IsAbsolute(), name[0] == '/') << name;
    EXPECT_EQ(uri.IsAbsFile(), name[0] == '/') << name;
  }
  URI spaced;
  spaced.ParseFilename("/a b/c.mxf");
  EXPECT_EQ(spaced.ToString(), "file:///a%20b/c.mxf");

  URI dir;
  // The result ends in exactly one slash whether or not the name had one. Resolution depends on
  // it, as a base without it loses its last segment.
  ASSERT_TRUE(dir.ParseDirectory("/data"));
  EXPECT_EQ(dir.ToString(), "file:///data/");
  ASSERT_TRUE(dir.ParseDirectory("/data/"));
  EXPECT_EQ(dir.ToString(), "file:///data/");

  URI http("http://example.com/x.mxf");
  EXPECT_EQ(http.ToFilename(), "");
  EXPECT_FALSE(http.IsAbsFile());
  // The scheme must match as a whole: "files" merely begins with "file", and a prefix comparison
  // would accept it.
  URI files("files:///x.mxf");
  EXPECT_FALSE(files.IsAbsFile());
  EXPECT_EQ(files.ToFilename(), "");
}

TEST(URITest, ResolveAgainstBase) {
  URI base;
  ASSERT_TRUE(base.ParseDirectory("/data"));
  URI rel;
  ASSERT_TRUE(rel.ParseFilename("in.mxf"));
  EXPECT_TRUE(rel.IsRelative());
  ASSERT_TRUE(rel.MakeAbsolute(base));
  EXPECT_EQ(rel.ToString(), "file:///data/in.mxf");
  EXPECT_EQ(rel.ToFilename(), "/data/in.mxf");

  struct Case {
    const char *base, *ref, *resolved;
  } cases[] = {
      {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "../g", "http://a/b/g"},
      {"http://a/b/c/d;p?q", "../../../g", "http://a/g"},
      {"http://a/b/c/d;p?q", "g?y#s", "http://a/b/c/g?y#s"},
      {"http://a/b/c/d;p?q", "//g", "http://g"},
      {"file:///bundle/", "media/a1.mxf", "file:///bundle/media/a1.mxf"},
      {"file:///bundle/manifest.xml", "media/a1.mxf", "file:///bundle/media/a1.mxf"},
  };
  // The base's last segment and query are dropped before merging: /b/c/d;p?q leaves /b/c/, so ../g
  // gives /b/g. Surplus ".." steps stop at the root, and //g replaces the host as well. For the
  // same reason manifest.xml and its directory resolve alike.
  for (const Case &c : cases) {
    URI b(c.base), r(c.ref);
    ASSERT_TRUE(r.MakeAbsolute(b)) << c.ref;
    EXPECT_EQ(r.ToString(), c.resolved) << c.ref;
    // An absolute URI stays as it is.
    URI again(r);
    ASSERT_TRUE(again.MakeAbsolute(URI("http://other/")));
    EXPECT_EQ(again.ToString(), c.resolved);
  }

  // A relative base breaks a precondition in both directions, so these calls throw instead of
  // returning false.
  URI relative_base("dir/");
  URI ref("x");
  EXPECT_EQ(failure_of([&] { ref.MakeAbsolute(relative_base); }), "'base_uri.IsAbsolute()' check failed");
  EXPECT_EQ(failure_of([&] { ref.MakeRelative(relative_base); }), "'base_uri.IsAbsolute()' check failed");
}

TEST(URITest, Relativise) {
  URI base("file:///bundle/");
  URI abs("file:///bundle/media/a1.mxf");
  ASSERT_TRUE(abs.MakeRelative(base));
  EXPECT_EQ(abs.ToString(), "media/a1.mxf");
  EXPECT_TRUE(abs.IsRelative());
  ASSERT_TRUE(abs.MakeRelative(base));  // already relative
  EXPECT_EQ(abs.ToString(), "media/a1.mxf");
  ASSERT_TRUE(abs.MakeAbsolute(base));
  EXPECT_EQ(abs.ToString(), "file:///bundle/media/a1.mxf");

  // Nothing below the root is shared, so one ".." climbs out of bundle/ before other/ is entered.
  URI up("file:///other/x.mxf");
  ASSERT_TRUE(up.MakeRelative(base));
  EXPECT_EQ(up.ToString(), "../other/x.mxf");

  // Another scheme cannot be made relative: false and unchanged.
  URI http("http://example.com/x.mxf");
  EXPECT_FALSE(http.MakeRelative(base));
  EXPECT_EQ(http.ToString(), "http://example.com/x.mxf");
}

TEST(URITest, Segments) {
  URI uri("file:///a/b/c.mxf");
  EXPECT_EQ(uri.GetNumSegments(), 3u);
  EXPECT_EQ(uri.GetFirstSegment(), "a");
  EXPECT_EQ(uri.GetSegment(1), "b");
  EXPECT_EQ(uri.GetLastSegment(), "c.mxf");
  EXPECT_EQ(uri.GetSegment(5), "");
  URI dir("file:///a/");
  EXPECT_EQ(dir.GetNumSegments(), 2u);
  EXPECT_EQ(dir.GetLastSegment(), "");
  URI empty;
  EXPECT_EQ(empty.GetNumSegments(), 0u);
  EXPECT_EQ(empty.GetFirstSegment(), "");
  EXPECT_EQ(empty.GetLastSegment(), "");
}

TEST(URITest, WindowsNames) {
  URI uri;
  // The conversion is switched on before parsing because it affects both ways: the drive gets a
  // leading slash in the URI, and ToFilename removes it and prints backslashes.
  uri.SetWindowsNameConvert(true);
  ASSERT_TRUE(uri.ParseFilename("C:/dir/file.mxf"));
  EXPECT_EQ(uri.ToString(), "file:///C:/dir/file.mxf");
  EXPECT_EQ(uri.ToFilename(), "C:\\dir\\file.mxf");

  URI dir;
  dir.SetWindowsNameConvert(true);
  ASSERT_TRUE(dir.ParseDirectory("C:\\media"));
  EXPECT_EQ(dir.ToString(), "file:///C:/media/");

  // A copy keeps the conversion; resolution returns to the Unix form.
  URI copy(uri);
  EXPECT_EQ(copy.ToFilename(), "C:\\dir\\file.mxf");
  URI rel;
  rel.SetWindowsNameConvert(true);
  ASSERT_TRUE(rel.ParseFilename("sub/x.mxf"));
  ASSERT_TRUE(rel.MakeAbsolute(dir));
  EXPECT_EQ(rel.ToFilename(), "/C:/media/sub/x.mxf");
}

TEST(URIStrTest, OwnedText) {
  URIStr s;
  EXPECT_EQ(s.mStr, nullptr);
  s.Copy("abc");
  EXPECT_STREQ(s.mStr, "abc");
  URIStr t;
  t.Copy(s);
  EXPECT_STREQ(t.mStr, "abc");
  // Each object holds its own buffer, so clearing or reallocating one cannot disturb the other.
  EXPECT_NE(t.mStr, s.mStr);
  t.Allocate(0);
  EXPECT_EQ(t.mStr, nullptr);
  // A non-zero size gives a buffer that already reads as an empty string, whereas size 0 above
  // leaves a null pointer.
  t.Allocate(8);
  EXPECT_STREQ(t.mStr, "");
  s.Clear();
  EXPECT_EQ(s.mStr, nullptr);
}

}  // namespace
