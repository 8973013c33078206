/*
 * Checks how a URL is split into its parts, how relative paths are joined to a base, and two small
 * text helpers. SplitUrl's path argument works both ways: it holds the base path on entry and the
 * resulting path on return.
 */
#include "net/url.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

struct UrlCase {
  const char* url;
  const char* base;
  const char* proto;
  const char* user;
  const char* password;
  const char* host;
  const char* port;
  const char* path;
};

TEST(UrlTest, SplitUrl) {
  // For "../x" on "/a/b/c.htm" the file name is dropped, leaving /a/b, and one step up gives /a/x.
  // Steps beyond the root stop there. A lone "/" gives an empty path, and an empty URL clears the
  // base instead of returning it.
  const UrlCase cases[] = {
      {"http://u:p@h:8080/dir/doc.htm?x=1", "", "http", "u", "p", "h", "8080", "/dir/doc.htm?x=1"},
      {"h?q", "", "", "", "", "h", "", "?q"},
      {"h/a?b=c://d", "", "http", "", "", "h", "", "/a?b=c://d"},
      {"/", "", "http", "", "", "", "", ""},
      {"/docs/x", "", "http", "", "", "", "", "/docs/x"},
      {"mailto:joe@example.com", "", "mailto", "joe", "", "example.com", "", ""},
      {"ftp://files.host/pub", "", "ftp", "", "", "files.host", "", "/pub"},
      {"http://:81/", "", "http", "", "", "", "81", "/"},
      {"HTTP://Host.Example/A", "", "http", "", "", "Host.Example", "", "/A"},
      {"./x.htm", "/a/b/c.htm", "", "", "", "", "", "/a/b/x.htm"},
      {"../x", "/a/b/c.htm", "", "", "", "", "", "/a/x"},
      {"../../x", "/a/b/c.htm", "", "", "", "", "", "/x"},
      {"../../../../x", "/a/b/c.htm", "", "", "", "", "", "/x"},
      {"./y", "nodir", "", "", "", "", "", "/y"},
      // The fetcher's form without a scheme.
      {"models.example.org/macro/page.htm", "", "", "", "", "models.example.org", "", "/macro/page.htm"},
      {"http:/abs", "", "http", "", "", "", "", "/abs"},
      {"user@h", "", "", "user", "", "h", "", ""},
      // IPv6 literals are not recognised: the last ':' is the port.
      {"http://[::1]:8080/x", "", "http", "", "", "[::1]", "8080", "/x"},
      {"http://[::1]/x", "", "http", "", "", "[:", "1]", "/x"},
      {"", "/base", "", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    std::string path = c.base, proto, user, password, host, port;
    SplitUrl(c.url, path, proto, user, password, host, port);
    EXPECT_EQ(proto, c.proto) << c.url;
    EXPECT_EQ(user, c.user) << c.url;
    EXPECT_EQ(password, c.password) << c.url;
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
    EXPECT_EQ(path, c.path) << c.url;
  }
}

TEST(UrlTest, NthPosAndHexDigits) {
  // Positions count from 1 and a negative index counts from the end. The slashes stand at 1, 3 and
  // 5, so -1 gives 5 and -4 finds nothing and gives 0.
  EXPECT_EQ(NthPos("/", "/a/b/c", -1), 5);
  EXPECT_EQ(NthPos("/", "/a/b/c", -3), 1);
  EXPECT_EQ(NthPos("/", "/a/b/c", -4), 0);
  EXPECT_EQ(NthPos("/", "/a/b/c", 0), 0);
  EXPECT_EQ(NthPos("/", "/a/b/c", 2), 3);
  // Too large a positive index gives a position beyond the 6 characters, not 0, so a caller must
  // test for both.
  EXPECT_GT(NthPos("/", "/a/b/c", 9), 6);  // past the end: absent
  EXPECT_EQ(NthPos("ab", "abab", -1), 3);

  EXPECT_TRUE(IsHexDigit('a'));
  EXPECT_TRUE(IsHexDigit('F'));
  EXPECT_FALSE(IsHexDigit('g'));
  EXPECT_EQ(HexCharValue('7'), 7);
  EXPECT_EQ(HexCharValue('a'), 10);
  EXPECT_EQ(HexCharValue('F'), 15);
}

}  // namespace
}  // namespace qx
