#include "documents/http_web_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/document_fetcher.h"
#include "net/dispatcher.h"
#include "tests/common/file_text.h"
#include "tests/common/scratch_dir.h"
#include "tests/net/fake_resolver.h"
#include "tests/net/loopback_peer.h"

using namespace qx;
using namespace qx::documents;
using qx::test::LoopbackPeer;
using qx::test::PeerConnection;

namespace {

class HttpWebSourceTest : public ::testing::Test {
 protected:
  HttpWebSourceTest() : web(&dispatcher), installed(web) {}

  struct Fetched {
    std::string Data;
    FetchSource Source = FetchSource::None;
    FetchStatus Status = FetchStatus::Ok;
  };
  Fetched Fetch(const std::string& url) {
    TMemoryStream stream;
    Fetched f;
    fetcher.GoGet(url, "", "", stream, 0, f.Source, f.Status);
    f.Data = stream.Bytes();
    return f;
  }

  qx::test::ScopedFakeResolver resolver;
  TPollDispatcher dispatcher;
  THttpWebSource web;
  ScopedWebSource installed;
  TBrowserX fetcher;
};

}  // namespace

TEST_F(HttpWebSourceTest, AWebPageArrivesWithTheFetchersRequest) {
  LoopbackPeer peer({qx::test::AnswerOnce("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n<p>web</p>")});
  const Fetched f = Fetch("HTTP://127.0.0.1:" + peer.PortText() + "//macro\\index.htm");
  EXPECT_EQ(f.Data, "<p>web</p>");
  EXPECT_EQ(f.Source, FetchSource::Web);
  EXPECT_EQ(f.Status, FetchStatus::Ok);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Received()[0],
            "GET /macro/index.htm HTTP/1.0\r\n"
            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
            "User-Agent: Mozilla/3.0 (compatible)\r\n"
            "Host: 127.0.0.1:" +
                peer.PortText() + "\r\n\r\n");
  EXPECT_EQ(fetcher.History.Lines.back(), "hdr>Content-Length: 10");
}

TEST_F(HttpWebSourceTest, FailedRequestsLeaveTheirTextInTheStream) {
  {
    LoopbackPeer peer({qx::test::AnswerOnce("HTTP/1.0 500 Server Error\r\nContent-Length: 4\r\n\r\noops")});
    const Fetched f = Fetch("http://127.0.0.1:" + peer.PortText() + "/x.htm");
    EXPECT_EQ(f.Data, "500:  Server Error");
    EXPECT_EQ(f.Status, FetchStatus::WebError);
  }
  {
    // The server's own 404 says the page is not there; only a server that
    // cannot be reached asks whether the Internet is.
    LoopbackPeer peer({qx::test::AnswerOnce("HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\ngone")});
    const Fetched f = Fetch("http://127.0.0.1:" + peer.PortText() + "/x.htm");
    EXPECT_EQ(f.Data, kWebNotFoundText);
    EXPECT_EQ(f.Data, "404:  Not found");
    EXPECT_EQ(f.Status, FetchStatus::WebError);
  }
  // A refused connection.
  const Fetched refused = Fetch("http://127.0.0.1:" + std::to_string(qx::test::ClosedPort()) + "/x.htm");
  EXPECT_EQ(refused.Data, kWeb404Text);
  EXPECT_EQ(refused.Source, FetchSource::Web);
  EXPECT_EQ(refused.Status, FetchStatus::WebError);
}

// The wait for a silent server is bounded by the setting: the page then says
// why, and the next fetch goes ahead.
TEST_F(HttpWebSourceTest, ASilentServerEndsTheFetchAfterTheSetTime) {
  qx::testing::ScratchDir dir{"qx-websource"};
  const std::string settings = (dir.path() / "registry.ini").string();
  qx::testing::Spit(settings, "[HKEY_CURRENT_USER\\Software\\Quorlix\\Network]\nIdleTimeout=0.2\n");
  web.RegistryFile = settings;
  // The server holds the connection until the fetch has returned, so only
  // the set time can end it.
  std::atomic<bool> returned{false};
  LoopbackPeer peer({[&](PeerConnection& c) {
                       c.ReadRequest();
                       c.Write("HTTP/1.0 200 OK\r\nContent-Le");
                       while (!returned)
                         if (!c.ReadOnce(20)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                     },
                     qx::test::AnswerOnce("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nnext")});
  Fetched f = Fetch("http://127.0.0.1:" + peer.PortText() + "/slow.htm");
  returned = true;
  EXPECT_EQ(f.Data, "408:  No answer from the server for 200 ms");
  EXPECT_EQ(f.Status, FetchStatus::WebError);
  f = Fetch("http://127.0.0.1:" + peer.PortText() + "/next.htm");
  EXPECT_EQ(f.Data, "next");
  EXPECT_EQ(f.Status, FetchStatus::Ok);
}

// An answer cut short or framed wrong is a failed fetch, with the reason as
// the page, never the part that came shown as the whole document.
TEST_F(HttpWebSourceTest, ABrokenAnswerIsShownAsTheError) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const struct {
    std::string reply, page;
  } cases[] = {
      {chunked + "5\r\nhello\r\nZZ\r\n\r\n", "502:  Invalid chunk size"},
      {chunked + "FFFFFFFFFFFFFFFF\r\n", "502:  Invalid chunk size"},
      {chunked + "5\r\nhel", "502:  The connection closed before the end of the document"},
      {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nhalf a page",
       "502:  The connection closed before the end of the document"},
      // No status line: an answer of an older or another protocol, or none.
      {"<p>a page of an old server</p>\r\n", "502:  The server's answer is not HTTP: it has no status line"},
      {"", "502:  The server closed the connection without an answer"},
  };
  for (const auto& c : cases) {
    LoopbackPeer peer({qx::test::AnswerOnce(c.reply)});
    const Fetched f = Fetch("http://127.0.0.1:" + peer.PortText() + "/x.htm");
    EXPECT_EQ(f.Data, c.page) << c.reply;
    EXPECT_EQ(f.Status, FetchStatus::WebError) << c.reply;
  }
}

// A page that keeps moving ends the fetch with the last move's status and
// a reason that says why no page came; a page that moves once comes.
TEST_F(HttpWebSourceTest, APageThatKeepsMovingSaysSo) {
  std::vector<LoopbackPeer::Script> moves;
  for (int i = 0; i <= THttpClient::kMaxRelocations; ++i)
    moves.push_back(qx::test::AnswerOnce("HTTP/1.0 302 Found\r\nLocation: /moved" + std::to_string(i) +
                                         ".htm\r\nContent-Length: 0\r\n\r\n"));
  LoopbackPeer peer(moves);
  const Fetched f = Fetch("http://127.0.0.1:" + peer.PortText() + "/x.htm");
  EXPECT_EQ(f.Data, "302:  The page moved more than 20 times");
  EXPECT_EQ(f.Status, FetchStatus::WebError);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Accepted(), THttpClient::kMaxRelocations + 1);

  LoopbackPeer once({qx::test::AnswerOnce("HTTP/1.0 301 Moved\r\nLocation: /here.htm\r\nContent-Length: 0\r\n\r\n"),
                     qx::test::AnswerOnce("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nhere")});
  EXPECT_EQ(Fetch("http://127.0.0.1:" + once.PortText() + "/x.htm").Data, "here");
}

// A moved page tells where it came from in the end (its pictures are that
// folder's); a page that did not move tells nothing.
TEST_F(HttpWebSourceTest, AMovedPageTellsItsFinalAddress) {
  const std::string host = "127.0.0.1:";
  struct Case {
    const char* location;
    const char* final;
  } cases[] = {{"new/p.htm", "/old/new/p.htm"}, {"/top/p.htm", "/top/p.htm"}, {"", ""}};
  for (const Case& c : cases) {
    std::vector<LoopbackPeer::Script> scripts;
    if (*c.location)
      scripts.push_back(qx::test::AnswerOnce(std::string("HTTP/1.0 302 Found\r\nLocation: ") + c.location +
                                             "\r\nContent-Length: 0\r\n\r\n"));
    scripts.push_back(qx::test::AnswerOnce("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nhere"));
    LoopbackPeer site(scripts);
    TMemoryStream stream;
    FetchSource source{};
    FetchStatus status{};
    std::string finalAddress = "stale";
    fetcher.GoGet("http://" + host + site.PortText() + "/old/x.htm", "", "", stream, 0, source, status, &finalAddress);
    EXPECT_EQ(stream.Bytes(), "here") << c.location;
    EXPECT_EQ(finalAddress, *c.final ? "http://" + host + site.PortText() + c.final : std::string()) << c.location;
    ASSERT_TRUE(site.WaitDone());
  }
}

// The fetcher keeps one client for every page: credentials one address
// carried go to that server for that page, and to no other page.
TEST_F(HttpWebSourceTest, CredentialsOfOnePageGoNowhereElse) {
  const std::string challenge =
      "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: NTLM\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
      "Content-Length: 6\r\n\r\nlocked";
  const std::string page = "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\npage";
  LoopbackPeer a({qx::test::AnswerOnce(challenge), qx::test::AnswerOnce(page)});
  LoopbackPeer b({qx::test::AnswerOnce(challenge), qx::test::AnswerOnce(page)});
  EXPECT_EQ(Fetch("http://alice:secret@127.0.0.1:" + a.PortText() + "/a.htm").Data, "page");
  EXPECT_EQ(Fetch("http://127.0.0.1:" + b.PortText() + "/b.htm").Data, "locked");
  ASSERT_TRUE(a.WaitDone());
  EXPECT_NE(a.Received()[1].find("\r\nAuthorization: "), std::string::npos);
  qx::test::PumpUntil(dispatcher, [&] { return b.Finished() >= 1; });
  qx::test::PumpFor(dispatcher, 50);
  EXPECT_EQ(b.Accepted(), 1);
  EXPECT_EQ(b.Received()[0].find("Authorization"), std::string::npos);
}

TEST(NetworkSettingsTest, TheIdleAndHeaderSettings) {
  qx::testing::ScratchDir dir{"qx-netsettings"};
  const std::string file = (dir.path() / "registry.ini").string();
  const std::string key = "[HKEY_CURRENT_USER\\Software\\Quorlix\\Network]\n";
  struct Case {
    std::string text;
    int idleMs, headerMs;
  } cases[] = {
      {"", 60000, 60000},
      {key + "IdleTimeout=5\n", 5000, 60000},
      {key + "IdleTimeout=0.25\nHeaderTimeout=2.5\n", 250, 2500},
      {key + "IdleTimeout=0\nHeaderTimeout=0\n", 0, 0},
      {key + "IdleTimeout=-3\nHeaderTimeout=-1\n", 60000, 60000},
      {key + "IdleTimeout=soon\nHeaderTimeout=later\n", 60000, 60000},
      {"[HKEY_CURRENT_USER\\Software\\Quorlix\\Other]\nIdleTimeout=5\n", 60000, 60000},
  };
  for (const auto& c : cases) {
    qx::testing::Spit(file, c.text);
    EXPECT_EQ(NetworkIdleTimeoutMs(file), c.idleMs) << c.text;
    EXPECT_EQ(NetworkHeaderDeadlineMs(file), c.headerMs) << c.text;
    THttpClient client(nullptr);
    ApplyNetworkSettings(client, file);
    EXPECT_EQ(client.IdleTimeoutMs, c.idleMs) << c.text;
    EXPECT_EQ(client.HeaderDeadlineMs, c.headerMs) << c.text;
  }
}
