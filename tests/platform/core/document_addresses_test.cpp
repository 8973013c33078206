#include "platform/core/document_addresses.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/common/scratch_dir.h"

namespace qx {
namespace {

// Every kind of name a page gives, on every kind of page that gives it: a web
// page, a web page with a query, a host without a path, a folder, a local page
// by its path, a local page by its "file:" address, a page without a folder.
TEST(DocumentAddresses, ANameIsTakenAgainstThePageThatNamesIt) {
  const struct {
    const char* holder;
    const char* name;
    const char* address;
  } cases[] = {
      {"http://h/fs/page.htm", "p.png", "http://h/fs/p.png"},
      {"http://h/fs/page.htm?a=/x/y#top", "p.png", "http://h/fs/p.png"},
      {"http://h/fs/sub/f2.htm", "../r.png", "http://h/fs/r.png"},
      {"http://h/fs/page.htm", "./a/./b/../c.png", "http://h/fs/a/c.png"},
      {"http://h/fs/page.htm", "../../../x.png", "http://h/x.png"},
      {"http://h:8080/fs/sub/p.htm", "/o.png", "http://h:8080/o.png"},
      {"http://h/fs/page.htm", "//cdn/p.png?v=1", "http://cdn/p.png?v=1"},
      {"http://h/fs/page.htm", "http://other/dir/p.png", "http://other/dir/p.png"},
      {"http://h/fs/page.htm", "sub\\s.css", "http://h/fs/sub/s.css"},
      {"http://h/fs/page.htm", "p.png?size=../x", "http://h/fs/p.png?size=../x"},
      {"http://h", "p.png", "http://h/p.png"},
      {"http://h/fs/", "links.htm", "http://h/fs/links.htm"},
      {"http://h/fs/page.htm", "  p.png ", "http://h/fs/p.png"},
      {"/home/m/index.htm", "p.png", "/home/m/p.png"},
      {"/home/m/index.htm", "sub\\f2.htm", "/home/m/sub/f2.htm"},
      {"/home/m/index.htm", "../p.png", "/home/p.png"},
      {"/home/m/sub/index.htm", "./a/../../b/./c.htm", "/home/m/b/c.htm"},
      {"/home/m/index.htm", "../../../../p.png", "/p.png"},
      {"file:///home/m/app/../index.htm", "../p.png", "file:///home/p.png"},
      {"file://host/m/index.htm", "./a/../p.png", "file://host/m/p.png"},
      {"/home/m/index.htm", "/etc/p.png", "/etc/p.png"},
      {"/home/m/index.htm", "C:\\pics\\p.png", "C:\\pics\\p.png"},
      {"/home/m/index.htm", "http://h/a.htm", "http://h/a.htm"},
      {"FILE:///C:/m/a.htm", "p.png", "FILE:///C:/m/p.png"},
      {"index.htm", "p.png", "p.png"},
      {"", "sub/p.png", "sub/p.png"},
      // A name as an address is written: blanks and letters beyond ASCII
      // as escapes on a web page, escapes read on a local page.
      {"http://h/fs/page.htm", "my pic.png", "http://h/fs/my%20pic.png"},
      {"http://h/fs/page.htm", "my%20pic.png", "http://h/fs/my%20pic.png"},
      {"http://h/fs/page.htm", "caf\xE9 \x80.png", "http://h/fs/caf%C3%A9%20%E2%82%AC.png"},
      {"http://h/fs/page.htm", "p.php?q=caf\xE9 x's", "http://h/fs/p.php?q=caf%E9%20x%27s"},
      {"http://h/fs/page.htm", "a b.htm#my place", "http://h/fs/a%20b.htm#my place"},
      {"http://h/fs/page.htm", "<50%off>.htm", "http://h/fs/%3C50%25off%3E.htm"},
      // A "%" that begins no escape is written as one, in the path and in
      // the query.
      {"http://h/fs/page.htm", "100% off.htm", "http://h/fs/100%25%20off.htm"},
      {"http://h/fs/page.htm", "100%25 off.htm", "http://h/fs/100%25%20off.htm"},
      {"http://h/fs/page.htm", "a%4.htm", "http://h/fs/a%254.htm"},
      {"http://h/fs/page.htm", "a%zz%", "http://h/fs/a%25zz%25"},
      {"http://h/fs/page.htm", "p.php?d=5%&e=%2F", "http://h/fs/p.php?d=5%25&e=%2F"},
      {"/home/m/index.htm", "100% off.htm", "/home/m/100% off.htm"},
      {"http://h/fs/page.htm", "http://o/a b.htm", "http://o/a%20b.htm"},
      {"/home/m/index.htm", "dir%20x/in.htm", "/home/m/dir x/in.htm"},
      {"/home/m/index.htm", "caf%C3%A9.png", "/home/m/caf\xE9.png"},
      {"/home/m/index.htm", "caf%E9.png", "/home/m/caf\xE9.png"},
      {"/home/m/index.htm", "/dir%20x/in.htm", "/dir x/in.htm"},
      {"/home/m/index.htm", "a%20b.htm#x%20y", "/home/m/a b.htm#x%20y"},
      {"/home/m/index.htm", "\xC3\xA9.htm", "/home/m/\xC3\xA9.htm"},
      // Names that are no document of a folder stay.
      {"http://h/fs/page.htm", "#top", "#top"},
      {"http://h/fs/page.htm", "mailto:x@h", "mailto:x@h"},
      {"http://h/fs/page.htm", "CMD:RUN", "CMD:RUN"},
      {"http://h/fs/page.htm", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveName(c.holder, c.name), c.address) << c.name << " on " << c.holder;
}

// What a page makes of a name is its own address again on that page: a name
// completed twice (a picture asked again once the web is free, a background
// fetched again) is still the one document.
TEST(DocumentAddresses, AnAddressMadeOnAPageIsItselfThere) {
  for (const char* page : {"/home/m/index.htm", "http://h/fs/sub/p.htm", "http://h", "FILE:///home/m/t.htm"})
    for (const char* name : {"p.png", "/o.png", "../r.png", "//cdn/x.png", "sub\\s.css", "http://e/x.png", "my pic.png",
                             "caf\xE9.png", "dir%20x/in.htm", "p.php?q=caf\xE9", "100% off.htm", "p.php?d=5%"}) {
      const std::string made = ResolveName(page, name);
      EXPECT_EQ(ResolveName(page, made), made) << name << " on " << page;
    }
}

// A local page reached by a link with ".." in it has one address with the
// same page reached another way (so its visited links and pictures are the
// same documents); a ".." out of a link to a folder leads to the link
// target's parent, as the system opens it, and stays.
TEST(DocumentAddresses, ALocalFileHasOneAddressAndALinkedFolderKeepsItsDotDot) {
  testing::ScratchDir dir("qx-addresses");
  ASSERT_TRUE(dir.ok());
  const std::string app = dir.path().string();
  std::filesystem::create_directories(dir.path() / "app/sub");
  std::filesystem::create_directories(dir.path() / "elsewhere/deep");
  std::filesystem::create_directory_symlink(dir.path() / "elsewhere/deep", dir.path() / "app/linked");
  const std::string index = app + "/app/index.htm";
  const std::string two = ResolveName(index, "sub/two.htm");
  const std::string back = ResolveName(two, "../index.htm");
  EXPECT_EQ(back, index);
  EXPECT_EQ(ResolveName(back, "sub/two.htm"), two);
  EXPECT_EQ(ResolveName(app + "/app/linked/page.htm", "../x.htm"), app + "/app/linked/../x.htm");
  EXPECT_EQ(ResolveName(app + "/app/linked/page.htm", "./x.htm"), app + "/app/linked/x.htm");
}

// A name with a blank or a letter beyond ASCII and the same name written
// with escapes are one document: one address on a web page and on a local
// one, and a web address typed whole is written as a page's name of it.
TEST(DocumentAddresses, ANameAndItsEscapedSpellingAreOneAddress) {
  for (const char* page : {"http://h/fs/page.htm", "/home/m/index.htm"}) {
    EXPECT_EQ(ResolveName(page, "my pic.png"), ResolveName(page, "my%20pic.png")) << page;
    EXPECT_EQ(ResolveName(page, "caf\xE9.png"), ResolveName(page, "caf%C3%A9.png")) << page;
    EXPECT_EQ(ResolveName(page, "100% off.htm"), ResolveName(page, "100%25%20off.htm")) << page;
  }
  EXPECT_EQ(EncodedWebAddress("http://h/fs/my pic.png"), ResolveName("http://h/fs/page.htm", "my pic.png"));
  for (const char* other : {"/home/m/my pic.png", "file:///m/my pic.png", "CMD:RUN NOW", "my pic.png"})
    EXPECT_EQ(EncodedWebAddress(other), other);
}

TEST(DocumentAddresses, OriginFolderAndOwnScheme) {
  EXPECT_EQ(AddressOrigin("http://h:81/a/b.htm"), "http://h:81");
  EXPECT_EQ(AddressOrigin("http://h"), "http://h");
  EXPECT_EQ(AddressOrigin("file:///home/m/a.htm"), "");
  EXPECT_EQ(AddressOrigin("/home/m/a.htm"), "");
  EXPECT_EQ(AddressFolder("http://h/a/p.php?to=/x/y"), "http://h/a/");
  EXPECT_EQ(AddressFolder("/home/m/a.htm"), "/home/m/");
  EXPECT_EQ(AddressFolder("C:\\m\\a.htm"), "C:\\m\\");
  EXPECT_EQ(AddressFolder("a.htm"), "");
  EXPECT_TRUE(HasSchemeOrDrive("mailto:x"));
  EXPECT_TRUE(HasSchemeOrDrive("C:\\m"));
  EXPECT_FALSE(HasSchemeOrDrive("p.php?to=a:b"));
  EXPECT_FALSE(HasSchemeOrDrive("sub/a:b.htm"));
}

}  // namespace
}  // namespace qx
