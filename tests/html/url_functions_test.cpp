/*
 * Checks URL handling on literal strings: UrlDirectory reduces a URL to a base ending in a slash,
 * CombineUrl resolves a link against a base, and IsAbsoluteUrl detects a scheme.
 */
#include "html/url_functions.h"

#include <gtest/gtest.h>

namespace qx::html {
namespace {

TEST(UrlFunctionsTest, Directory) {
  // The query has to be dropped before the last slash is sought, or the one in "?x=/y" would
  // become the cut point.
  EXPECT_EQ(UrlDirectory(" http://host/a/b.css?x=/y "), "http://host/a/");
  EXPECT_EQ(UrlDirectory("http://host"), "http://host/");
  EXPECT_EQ(UrlDirectory("page.htm"), "page.htm/");
  EXPECT_EQ(UrlDirectory("/root.htm"), "/root.htm/");
  EXPECT_EQ(UrlDirectory("dir/page.htm"), "dir/");
}

TEST(UrlFunctionsTest, Combine) {
  // A base counts as a directory even without a trailing slash, so page.htm stays in the path;
  // surplus "../" steps stop at the host.
  struct Case {
    const char* base;
    const char* relative;
    const char* result;
  } cases[] = {
      {"http://host/a/", "b.gif", "http://host/a/b.gif"},
      {"http://host/a/page.htm", "b.gif", "http://host/a/page.htm/b.gif"},
      {"http://host/a/b/", "/c.gif", "http://host/c.gif"},
      {"http://host/a/b/", "../c.gif", "http://host/a/c.gif"},
      {"http://host/a/", "../../../c.gif", "http://host/c.gif"},
      {"http://host/a/", "./x/./c.gif", "http://host/a/x/c.gif"},
      {"http://host", "c.gif", "http://host/c.gif"},
      {"http://host/a/", "  ", "http://host/a/"},
      {"http://host/a/", "//other/x.gif", "http://other/x.gif"},
      {"dir", "x.htm", "dir/x.htm"},
  };
  for (const Case& c : cases) EXPECT_EQ(CombineUrl(c.base, c.relative), c.result) << c.base << " + " << c.relative;
}

TEST(UrlFunctionsTest, Absolute) {
  EXPECT_TRUE(IsAbsoluteUrl("http://host/x"));
  EXPECT_TRUE(IsAbsoluteUrl("see MAILTO:me@host"));
  EXPECT_FALSE(IsAbsoluteUrl("a.gif"));
  // Containing "://" is not enough to make a URL absolute.
  EXPECT_FALSE(IsAbsoluteUrl("dir/x://y"));
}

}  // namespace
}  // namespace qx::html
