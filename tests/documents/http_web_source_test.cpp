#include "documents/http_web_source.h"

#include <gtest/gtest.h>

#include <string>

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
    LoopbackPeer peer({qx::test::AnswerOnce("HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\ngone")});
    EXPECT_EQ(Fetch("http://127.0.0.1:" + peer.PortText() + "/x.htm").Data, kWeb404Text);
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
  qx::testing::Spit(settings, "[HKEY_CURRENT_USER\\Software\\Quorlix\\Network]\nIdleTimeout=1\n");
  web.RegistryFile = settings;
  LoopbackPeer peer({[](PeerConnection& c) {
                       c.ReadRequest();
                       c.Write("HTTP/1.0 200 OK\r\nContent-Le");
                       c.ReadToEnd(8000);
                     },
                     qx::test::AnswerOnce("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nnext")});
  const std::int64_t start = MonotonicMs();
  Fetched f = Fetch("http://127.0.0.1:" + peer.PortText() + "/slow.htm");
  EXPECT_LT(MonotonicMs() - start, 4000);
  EXPECT_EQ(f.Data, "408:  No answer from the server for 1 seconds");
  EXPECT_EQ(f.Status, FetchStatus::WebError);
  f = Fetch("http://127.0.0.1:" + peer.PortText() + "/next.htm");
  EXPECT_EQ(f.Data, "next");
  EXPECT_EQ(f.Status, FetchStatus::Ok);
}

TEST(NetworkSettingsTest, TheIdleTimeoutSetting) {
  qx::testing::ScratchDir dir{"qx-netsettings"};
  const std::string file = (dir.path() / "registry.ini").string();
  struct Case {
    const char* text;
    int seconds;
  } cases[] = {
      {"", 60},
      {"[HKEY_CURRENT_USER\\Software\\Quorlix\\Network]\nIdleTimeout=5\n", 5},
      {"[HKEY_CURRENT_USER\\Software\\Quorlix\\Network]\nIdleTimeout=0\n", 0},
      {"[HKEY_CURRENT_USER\\Software\\Quorlix\\Network]\nIdleTimeout=-3\n", 60},
      {"[HKEY_CURRENT_USER\\Software\\Quorlix\\Network]\nIdleTimeout=soon\n", 60},
      {"[HKEY_CURRENT_USER\\Software\\Quorlix\\Other]\nIdleTimeout=5\n", 60},
  };
  for (const auto& c : cases) {
    qx::testing::Spit(file, c.text);
    EXPECT_EQ(NetworkIdleTimeout(file), c.seconds) << c.text;
  }
}
