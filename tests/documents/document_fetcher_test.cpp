/*
 * Drives TBrowserX::GoGet against a scratch folder and a scripted web source, and checks the
 * bytes, source and status it hands back. The fixture writes an archive and plain files with
 * differing texts, so the text that comes back shows which one was read. Web requests end in
 * ScriptedWeb while a ScopedWebSource has it installed, and its hook lets a test act in the middle
 * of a request. The help requests use an archive of their own, and the last tests check the
 * address and page functions, mostly without a fetcher.
 */
#include "documents/document_fetcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/directories.h"
#include "engine/model_file_reader.h"
#include "platform/core/text.h"
#include "tests/common/file_text.h"
#include "tests/common/scratch_dir.h"
#include "tests/documents/archive_writer.h"

using namespace qx;
using namespace qx::documents;
using qx::testing::ArchiveMember;

namespace {

// The fixture writes App.QX0 with this key and Fetch passes it by default; the two must agree, as
// another key makes the fetch throw EInvalidKey.
constexpr std::uint32_t kFetcherKey = 0x3A96E05Du;

struct Fetched {
  std::string Data;
  FetchSource Source = FetchSource::None;
  FetchStatus Status = FetchStatus::Ok;
};

// Starts from an empty stream, so a fetch that writes nothing gives empty Data. Tests that must
// tell an untouched stream from an emptied one call GoGet themselves with a filled stream.
Fetched Fetch(TBrowserX& fetcher, const std::string& url, const std::string& dir, const std::string& arc,
              std::uint32_t key = kFetcherKey) {
  TMemoryStream stream;
  Fetched f;
  fetcher.GoGet(url, dir, arc, stream, key, f.Source, f.Status);
  f.Data = stream.Bytes();
  return f;
}

// A web source that answers from a script and records the addresses asked.
class ScriptedWeb : public WebSource {
 public:
  TWebReply Reply;
  std::vector<std::string> Asked;
  std::function<void()> WhileWaiting;
  TWebReply Get(const std::string& address) override {
    // Recorded before the hook runs, so a nested request that got this far would also be counted
    // in Asked.
    Asked.push_back(address);
    // The hook is taken out and the field cleared before the call, so it runs for one request
    // only. Left in place, a hook that fetches from the web could be entered again by its own
    // request.
    auto whileWaiting = std::move(WhileWaiting);
    WhileWaiting = nullptr;
    if (whileWaiting) whileWaiting();
    // The reply is copied out and stays set, so one script answers request after request until the
    // test changes it.
    return Reply;
  }
};

class DocumentFetcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = dir_.path().string() + "/";
    ArchiveMember locked{"a.htm", "<p>member</p>", kMethodLH5, 2, {}, {}, {}, {}};
    // The stored name has a backslash, while the cases ask for it as "sub/p.htm" and "SUB\P.HTM";
    // both must find this member.
    ArchiveMember sub{"sub\\p.htm", "sub page", kMethodLZH, 0, {}, {}, {}, {}};
    // An empty member counts as a missing one: with "plain empty" lying beside the archive under
    // the same name, the fetch must go on to that file.
    ArchiveMember empty{"empty.htm", "", kMethodNON, 0, {}, {}, {}, {}};
    qx::testing::ArchiveOptions o;
    o.Key = kFetcherKey;
    qx::testing::Spit(dir + "App.QX0", qx::testing::WriteArchive({locked, sub, empty}, o));
    qx::testing::Spit(dir + "empty.htm", "plain empty");
    // The capitals matter: the cases ask for "plain.htm", so on a file system that tells case
    // apart the file is found only if the fetcher's search ignores case.
    qx::testing::Spit(dir + "Plain.HTM", "plain file");
    // The same name as the locked member but another text: "<p>member</p>" proves the archive was
    // read, "plain a" that the file was.
    qx::testing::Spit(dir + "a.htm", "plain a");
  }

  // GoogleTest builds a new fixture for each test, so the fetcher's History and waiting callbacks
  // do not carry over from one test to the next.
  TBrowserX fetcher;
  std::string dir;
  qx::testing::ScratchDir dir_;
};

}  // namespace

TEST_F(DocumentFetcherTest, ArchiveMembersAndPlainFiles) {
  // The address keeps the folder's real spelling while the folder is given in capitals; the member
  // must still be found, so the comparison of the two ignores case.
  const std::string upperDir = UpperCase(dir);
  struct Case {
    std::string url, arcDir, arcName;
    FetchSource source;
    FetchStatus status;
    std::string data;
  } cases[] = {
      {dir + "a.htm", dir, "App.QX0", FetchSource::ArchiveMember, FetchStatus::Ok, "<p>member</p>"},
      {dir + "sub/p.htm", dir, "app.qx0", FetchSource::ArchiveMember, FetchStatus::Ok, "sub page"},
      {dir + "SUB\\P.HTM", dir, "App.QX0", FetchSource::ArchiveMember, FetchStatus::Ok, "sub page"},
      {"FILE:///" + dir + "a.htm", dir, "App.QX0", FetchSource::ArchiveMember, FetchStatus::Ok, "<p>member</p>"},
      {"file://" + dir + "a.htm", dir, "App.QX0", FetchSource::ArchiveMember, FetchStatus::Ok, "<p>member</p>"},
      {dir + "a.htm", upperDir, "App.QX0", FetchSource::ArchiveMember, FetchStatus::Ok, "<p>member</p>"},
      // The member is empty or missing: the plain file beside the archive.
      {dir + "empty.htm", dir, "App.QX0", FetchSource::MemberMissingThenFile, FetchStatus::Ok, "plain empty"},
      {dir + "plain.htm", dir, "App.QX0", FetchSource::MemberMissingThenFile, FetchStatus::Ok, "plain file"},
      {dir + "none.htm", dir, "App.QX0", FetchSource::MemberMissingThenFile, FetchStatus::MemberAndFileMissing, ""},
      // No archive.
      {dir + "a.htm", dir, "", FetchSource::NoArchiveThenFile, FetchStatus::Ok, "plain a"},
      {dir + "plain.htm", dir, "other.qx0", FetchSource::NoArchiveThenFile, FetchStatus::Ok, "plain file"},
      {dir + "none.htm", dir, "other.qx0", FetchSource::NoArchiveThenFile, FetchStatus::NoArchiveFileMissing, ""},
      // Outside the archive folder, or no folder: nothing.
      {"/elsewhere/a.htm", dir, "App.QX0", FetchSource::None, FetchStatus::Failed, "old"},
      {dir + "a.htm", "", "App.QX0", FetchSource::None, FetchStatus::Failed, "old"},
      // No secure connections, and the page says so.
      {"https://host/a.htm", dir, "App.QX0", FetchSource::Web, FetchStatus::WebError, std::string(kWebHttpsText)},
  };
  for (const Case& c : cases) {
    // The old text tells two failures apart: an address that is refused leaves "old" in the
    // stream, while a file that is looked for and not found leaves it empty.
    TMemoryStream stream(std::string("old"));
    // Source and status start with values that the file and archive rows do not expect, so a
    // result that was never written shows up. The https row expects just these values, and there
    // the text tells.
    FetchSource source = FetchSource::Web;
    FetchStatus status = FetchStatus::WebError;
    fetcher.GoGet(c.url, c.arcDir, c.arcName, stream, kFetcherKey, source, status);
    EXPECT_EQ(source, c.source) << c.url << " in " << c.arcDir;
    EXPECT_EQ(status, c.status) << c.url << " in " << c.arcDir;
    EXPECT_EQ(stream.Bytes(), c.data) << c.url << " in " << c.arcDir;
  }
  // The key given to GoGet stays in the fetcher's Compress1 as a signed number. This key is below
  // 0x80000000, so the cast keeps its value.
  EXPECT_EQ(fetcher.Compress1.Key, static_cast<std::int32_t>(kFetcherKey));
}

// An address is taken as the system would open it ("..", links followed)
// before it is checked against the application's folder: nothing outside it
// is read, from the archive's neighbourhood or from anywhere else.
TEST_F(DocumentFetcherTest, AddressesThatLeaveTheFolderReadNothing) {
  // The application's folder is one level below the scratch folder, which puts secret.txt just
  // outside it and within reach of a single "..".
  const std::string app = dir + "app/";
  // The sub folder has to exist, because the system can open "sub/../page.htm" only by passing
  // through a real folder.
  std::filesystem::create_directories(app + "sub");
  qx::testing::Spit(dir + "secret.txt", "secret");
  qx::testing::Spit(app + "page.htm", "page");
  std::filesystem::create_symlink(dir + "secret.txt", app + "link.txt");
  // Read as text, app/linkdir/secret.txt lies inside the folder; with the link followed it is the
  // secret.txt outside. Comparing the text alone would let it through.
  std::filesystem::create_directory_symlink(dir, app + "linkdir");
  // There is no plain a.htm in this folder, so "<p>member</p>" for "sub/../a.htm" can come only
  // from this copy of the archive.
  std::filesystem::copy_file(dir + "App.QX0", app + "App.QX0");
  struct Case {
    std::string url, arcName;
    FetchStatus status;
    std::string data;
  } cases[] = {
      {app + "../secret.txt", "", FetchStatus::Failed, "old"},
      {app + "../secret.txt", "App.QX0", FetchStatus::Failed, "old"},
      {"file:///" + app + "../secret.txt", "", FetchStatus::Failed, "old"},
      {"FILE:///" + app + "sub/../../secret.txt", "App.QX0", FetchStatus::Failed, "old"},
      {app + "sub\\..\\..\\secret.txt", "", FetchStatus::Failed, "old"},
      {app + "link.txt", "", FetchStatus::Failed, "old"},
      {app + "linkdir/secret.txt", "App.QX0", FetchStatus::Failed, "old"},
      {app + "../../../../../../etc/hostname", "", FetchStatus::Failed, "old"},
      // ".." that stays inside is fine.
      {app + "sub/../page.htm", "", FetchStatus::Ok, "page"},
      {app + "sub/../a.htm", "App.QX0", FetchStatus::Ok, "<p>member</p>"},
  };
  for (const Case& c : cases) {
    TMemoryStream stream(std::string("old"));
    FetchSource source = FetchSource::Web;
    FetchStatus status = FetchStatus::WebError;
    fetcher.GoGet(c.url, app, c.arcName, stream, kFetcherKey, source, status);
    EXPECT_EQ(status, c.status) << c.url << " " << c.arcName;
    EXPECT_EQ(stream.Bytes(), c.data) << c.url << " " << c.arcName;
  }
}

TEST_F(DocumentFetcherTest, WindowsFormAddressesInAWindowsFormFolder) {
  // The address FILE:///C:/M/x.htm in the folder c:\m\ asks for the member
  // x.htm; there is no such archive here, so the plain file is tried.
  const Fetched f = Fetch(fetcher, "FILE:///C:/M/x.htm", "c:\\m\\", "app.qx0");
  // This source shows that the address was accepted as lying in the folder, although the case and
  // the slashes differ. An address outside would give None and Failed.
  EXPECT_EQ(f.Source, FetchSource::NoArchiveThenFile);
  EXPECT_EQ(f.Status, FetchStatus::NoArchiveFileMissing);
}

// A plain a.htm lies beside the archive, yet a wrong key or a bad header neither falls back to it
// nor becomes a FetchStatus: the exception comes out of GoGet.
TEST_F(DocumentFetcherTest, ArchiveFailuresPassToTheCaller) {
  EXPECT_THROW(Fetch(fetcher, dir + "a.htm", dir, "App.QX0", kFetcherKey + 1), EInvalidKey);
  EXPECT_THROW(Fetch(fetcher, dir + "a.htm", dir, "App.QX0", 0), EInvalidKey);
  // The file exists, so this is not the case of a missing archive; its header is what stops the
  // fetch.
  qx::testing::Spit(dir + "bad.qx0", "QUOR?this is not an archive header");
  EXPECT_THROW(Fetch(fetcher, dir + "a.htm", dir, "bad.qx0"), EInvalidHeader);
}

TEST_F(DocumentFetcherTest, WebAddresses) {
  ScriptedWeb web;
  // Held in an optional so that the source can be taken out in the middle of the test. It is
  // declared after web and so is destroyed before it.
  std::optional<ScopedWebSource> installed(web);
  web.Reply.Ok = true;
  web.Reply.Body = "<html>page</html>";
  web.Reply.HeaderLines = {"HTTP/1.0 200 OK", "Content-Type: text/html"};
  // The scheme is dropped whatever its case, the doubled slash becomes one and the backslash turns
  // into a slash, which gives "host/a/b.htm".
  Fetched f = Fetch(fetcher, "HTTP://host//a\\b.htm", dir, "App.QX0");
  EXPECT_EQ(web.Asked.back(), "host/a/b.htm");
  EXPECT_EQ(f.Data, "<html>page</html>");
  EXPECT_EQ(f.Source, FetchSource::Web);
  EXPECT_EQ(f.Status, FetchStatus::Ok);
  // The whole list is compared, so this has to follow the first fetch: an empty line, the address
  // as given without its scheme, the address as asked, then the reply's header lines.
  EXPECT_EQ(fetcher.History.Lines, (std::vector<std::string>{"", "get>host//a\\b.htm", "get>host/a/b.htm",
                                                             "hdr>HTTP/1.0 200 OK", "hdr>Content-Type: text/html"}));
  // Whoever names it (the model loader, a program's own address), the server
  // is asked for an address as addresses are written: a blank, a letter
  // beyond ASCII and a "%" that begins no escape as escapes, an escape as it
  // stands.
  for (const auto& [address, asked] : std::vector<std::pair<std::string, std::string>>{
           {"http://host/my pic.png", "host/my%20pic.png"},
           {"http://host/my%20pic.png", "host/my%20pic.png"},
           {"http://host/caf\xE9.htm?q=\xE9 x", "host/caf%C3%A9.htm?q=%E9%20x"},
           {"http://host/100% off.htm?d=5%", "host/100%25%20off.htm?d=5%25"},
           {"http://host/100%25%20off.htm", "host/100%25%20off.htm"}}) {
    // The byte E9 becomes %C3%A9 in the path but %E9 after the "?". In "100% off" the "%" has no
    // two hex digits after it and becomes %25, while a "%25" already there is not escaped again.
    Fetch(fetcher, address, dir, "App.QX0");
    EXPECT_EQ(web.Asked.back(), asked) << address;
  }

  // A fresh reply drops the page and header lines of the successful one, so they cannot leak into
  // the error cases.
  web.Reply = TWebReply{};
  web.Reply.StatusCode = 500;
  web.Reply.ReasonPhrase = "Server Error";
  // A web address needs no folder, whereas a file address with an empty folder is refused.
  f = Fetch(fetcher, "http://host/x.htm", "", "");
  EXPECT_EQ(f.Data, "500:  Server Error");
  EXPECT_EQ(f.Source, FetchSource::Web);
  EXPECT_EQ(f.Status, FetchStatus::WebError);

  web.Reply.StatusCode = 404;
  web.Reply.ReasonPhrase = "Not Found";
  EXPECT_EQ(Fetch(fetcher, "http://host/x.htm", "", "").Data, kWeb404Text);

  // Without an HTTP client every host is unreachable.
  installed.reset();
  f = Fetch(fetcher, "http://host/x.htm", "", "");
  EXPECT_EQ(f.Data, "404:  Unable to resolve IP address.<br>Are you connected to the Internet?");
  EXPECT_EQ(f.Status, FetchStatus::WebError);
}

TEST_F(DocumentFetcherTest, AFetchStartedWhileAWebRequestWaits) {
  ScriptedWeb web;
  ScopedWebSource installed(web);
  web.Reply.Ok = true;
  web.Reply.Body = "outer";
  Fetched nestedWeb;
  Fetched nestedFile;
  // Runs inside Get, so the outer GoGet on this same fetcher has not yet returned when both nested
  // fetches start.
  web.WhileWaiting = [&] {
    nestedWeb = Fetch(fetcher, "http://host/inner.htm", "", "");
    nestedFile = Fetch(fetcher, dir + "a.htm", dir, "App.QX0");
  };
  const Fetched outer = Fetch(fetcher, "http://host/outer.htm", "", "");
  EXPECT_EQ(outer.Data, "outer");
  // A second web request is not handled; archives and files still are.
  EXPECT_EQ(nestedWeb.Source, FetchSource::None);
  EXPECT_EQ(nestedWeb.Status, FetchStatus::Failed);
  EXPECT_EQ(nestedWeb.Data, "");
  // Only the outer address reached the source, so the fetcher itself turned the second request
  // away.
  EXPECT_EQ(web.Asked.size(), 1u);
  EXPECT_EQ(nestedFile.Data, "<p>member</p>");
}

// Whoever found the web busy hears when the waiting request ends, once; the
// fetch that ends tells it after the web is free again.
TEST_F(DocumentFetcherTest, TheEndOfAWaitingWebRequestIsToldOnce) {
  ScriptedWeb web;
  ScopedWebSource installed(web);
  web.Reply.Ok = true;
  int told = 0;
  // Starts as true, so the check below passes only if the callback ran and found the web free.
  bool busyWhenTold = true;
  // Were this callback kept, the first fetch would bring told to 2 instead of 1.
  fetcher.WhenWebRequestEnds([&] { ++told; });  // nothing waits: nothing is kept
  web.WhileWaiting = [&] {
    EXPECT_TRUE(fetcher.WebRequestRunning());
    fetcher.WhenWebRequestEnds([&] {
      ++told;
      busyWhenTold = fetcher.WebRequestRunning();
    });
  };
  Fetch(fetcher, "http://host/outer.htm", "", "");
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(busyWhenTold);
  EXPECT_FALSE(fetcher.WebRequestRunning());
  // Get has already used up the hook, so nothing new is registered here; a count still at 1 shows
  // that the earlier callback was forgotten once told.
  Fetch(fetcher, "http://host/again.htm", "", "");
  EXPECT_EQ(told, 1);
}

TEST_F(DocumentFetcherTest, HelpRequests) {
  // The help folder is a global that other tests share, so its old value is put back on the last
  // line.
  const std::string saved = qx::engine::HelpDirectory;
  qx::engine::HelpDirectory = dir;
  qx::testing::ArchiveOptions o;
  // Help requests take no key argument, so the archive has to be written with the engine's own
  // key.
  o.Key = qx::engine::HelpKey;
  qx::testing::Spit(dir + "qx.hlp",
                    qx::testing::WriteArchive({{"index.htm", "help index", kMethodLH5, 2, {}, {}, {}, {}},
                                               {"pic.gif", "GIF89a", kMethodNON, 1, {}, {}, {}, {}}},
                                              o));
  // An address that names no page, such as "./", gives index.htm.
  auto page = fetcher.HelpStreamRequest("./");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Bytes(), "help index");
  // The member is looked up by the last part of the address alone; the host and folders before it
  // do not matter, and no web source is installed here.
  EXPECT_EQ(fetcher.HelpStreamRequest("http://host/dir/index.htm")->Bytes(), "help index");
  // The help window asks for its pages by their full paths.
  EXPECT_EQ(fetcher.HelpStreamRequest("/any/folder/index.htm")->Bytes(), "help index");
  // A missing page is a null pointer, not an empty stream, so callers have to test for it.
  EXPECT_EQ(fetcher.HelpStreamRequest("missing.htm"), nullptr);
  EXPECT_EQ(fetcher.HelpImageRequest("file://x/y/pic.gif")->Bytes(), "GIF89a");
  EXPECT_EQ(fetcher.HelpImageRequest("pic.gif")->Bytes(), "GIF89a");
  qx::engine::HelpDirectory = saved;
}

TEST(DocumentAddressTest, GetFileURL) {
  struct Case {
    const char* dir;
    const char* page;
    const char* url;
  } cases[] = {
      {"C:\\m\\", "a.htm", "FILE:///C:/m/a.htm"},     {"C:\\m\\", "sub\\a.htm", "FILE:///C:/m/sub\\a.htm"},
      {"/home/m/", "a.htm", "FILE:////home/m/a.htm"}, {"C:\\m\\", "http://h/p", "http://h/p"},
      {"C:\\m\\", "file:///x.htm", "file:///x.htm"},
  };
  for (const Case& c : cases) {
    std::string url;
    GetFileURL(c.dir, c.page, url);
    EXPECT_EQ(url, c.url) << c.page;
  }
  // The Linux form reads back as the file.
  qx::testing::ScratchDir scratch;
  const std::string d = scratch.path().string() + "/";
  qx::testing::Spit(d + "a.htm", "A");
  std::string url;
  GetFileURL(d, "a.htm", url);
  TBrowserX fetcher;
  EXPECT_EQ(Fetch(fetcher, url, d, "").Data, "A");
}

TEST(DocumentAddressTest, ResolveURLBase) {
  struct Case {
    const char* url;
    const char* base;
    const char* newUrl;
    const char* newBase;
  } cases[] = {
      {"http://host", "", "http://host", "http://host/"},
      {"HTTP://host/a/b.htm", "x", "HTTP://host/a/b.htm", "HTTP://host/a/"},
      {"http://host/a/p.php?to=/x/y", "", "http://host/a/p.php?to=/x/y", "http://host/a/"},
      {"FILE:///C:/m/a.htm", "", "FILE:///C:/m/a.htm", "FILE:///C:/m/"},
      {"p2.htm", "C:/m/", "C:/m/p2.htm", "C:/m/"},
      {"C:\\m\\x.htm", "", "C:\\m\\x.htm", "C:\\m\\"},
      {"mailto:x", "C:/m/", "mailto:x", ""},
      {"/home/m/p.htm", "C:/m/", "/home/m/p.htm", "/home/m/"},
      // A name with folders is the base's: a frame's or a sheet's page.
      {"sub/page.htm", "C:/m/", "C:/m/sub/page.htm", "C:/m/sub/"},
      {"sub/f2.htm", "/home/m/", "/home/m/sub/f2.htm", "/home/m/sub/"},
      {"sub/f2.htm", "http://h:81/fs/", "http://h:81/fs/sub/f2.htm", "http://h:81/fs/sub/"},
      {"sub\\s.css", "http://h/fs/", "http://h/fs/sub/s.css", "http://h/fs/sub/"},
      {"../up.htm", "http://h/fs/sub/", "http://h/fs/up.htm", "http://h/fs/"},
      // A whole path is an address made before (a local page in the history):
      // it stays the local page whatever the base, a web one among them.
      {"/home/m/tests.htm", "http://h/fs/sub/", "/home/m/tests.htm", "/home/m/"},
      {"\\home\\m\\t.htm", "http://h/", "\\home\\m\\t.htm", "\\home\\m\\"},
      {"sub/page.htm", "", "sub/page.htm", "sub/"},
  };
  for (const Case& c : cases) {
    std::string url = c.url;
    std::string base = c.base;
    ResolveURLBase(url, base);
    EXPECT_EQ(url, c.newUrl) << c.url << " on " << c.base;
    EXPECT_EQ(base, c.newBase) << c.url << " on " << c.base;
  }
  // Positions count from 1 and either slash counts: the backslash is the fourth character. Zero
  // means there is no separator.
  EXPECT_EQ(LastSeparatorPos("a/b\\c"), 4);
  EXPECT_EQ(LastSeparatorPos("abc"), 0);
}

// A link to a picture shows a page of that picture alone; a link to plain
// text shows its characters as they stand, never as markup.
TEST(DocumentAddressTest, PictureAndTextPages) {
  // The query or "#" part is cut off before the extension is compared, and case does not matter.
  for (const char* name : {"a.png", "A.GIF", "http://h/x/b.jpeg?v=2", "c.bmp#top", "d.jpg"})
    EXPECT_TRUE(IsPictureAddress(name)) << name;
  // The last extension of the path decides, so "b.png.htm" is no picture, and neither is a page
  // with a picture's name in its query. A bare "png" has no dot and so no extension.
  for (const char* name : {"a.htm", "png", "b.png.htm", "http://h/p.php?x=a.png", "a.tif"})
    EXPECT_FALSE(IsPictureAddress(name)) << name;
  EXPECT_TRUE(IsTextAddress("http://h/notes.TXT?x=1"));
  EXPECT_FALSE(IsTextAddress("notes.htm"));
  // The title and alt text take the last part of the address while src keeps all of it; the "&" is
  // escaped in all three places.
  EXPECT_EQ(PicturePage("http://h/x/b&c.png"),
            "<html><head><title>b&amp;c.png</title></head><body><img src=\"http://h/x/b&amp;c.png\" "
            "alt=\"b&amp;c.png\"></body></html>");
  // Markup characters and quotes are escaped, while the line end and the tab pass through
  // unchanged for the pre element to show.
  EXPECT_EQ(PlainTextPage("a <b> & \"c\"\r\n\tx"),
            "<html><body><pre>a &lt;b&gt; &amp; &quot;c&quot;\r\n\tx</pre></body></html>");
}
