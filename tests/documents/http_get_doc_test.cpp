// The updater's document getter against a loopback server: the request it
// sends, its events, and an output file that is replaced only by a whole
// document with status 200.
#include "documents/http_get_doc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "net/dispatcher.h"
#include "tests/common/file_text.h"
#include "tests/common/scratch_dir.h"
#include "tests/net/fake_resolver.h"
#include "tests/net/loopback_peer.h"

namespace qx::documents {
namespace {

using qx::test::LoopbackPeer;
using qx::test::PeerConnection;


class HttpGetDocTest : public ::testing::Test {
 protected:
  HttpGetDocTest() : getter(&dispatcher) {
    getter.OnDocOutput = [this](THttpGetDoc&, const THttpGetDoc::TDocOutput& o) {
      states.push_back(o.State);
      if (o.State == THttpGetDoc::dsData) data += std::string(o.Data);
      if (o.State == THttpGetDoc::dsEnd) endBytes = o.BytesTransferred;
    };
    getter.OnError = [this](THttpGetDoc&, int code, const std::string& text) { errors.push_back(std::to_string(code) + " " + text); };
  }
  void Run(const std::string& url, const std::string& output) {
    getter.GetDoc(url, "", output);
    EXPECT_TRUE(qx::test::PumpUntil(dispatcher, [this] { return !getter.Busy(); }));
  }
  // Files left in the folder besides the target (temporary files).
  int FilesIn(const std::filesystem::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
  }

  qx::test::ScopedFakeResolver resolver;
  TPollDispatcher dispatcher;
  THttpGetDoc getter;
  std::vector<int> states;
  std::string data;
  int endBytes = -1;
  std::vector<std::string> errors;
  qx::testing::ScratchDir dir{"qx-getdoc"};
};

TEST_F(HttpGetDocTest, AWholeDocumentReplacesTheFileWithItsHeadersSent) {
  LoopbackPeer peer({qx::test::AnswerOnce("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nfresh")});
  const auto target = dir.path() / "model.qx0";
  std::ofstream(target) << "old";
  getter.AddRequestHeader("If-Modified-Since", "Sun, 06 Nov 1994 08:49:37 GMT");
  Run("127.0.0.1:" + peer.PortText() + "/macro/model.qx0", target.string());
  EXPECT_EQ(qx::testing::Slurp(target), "fresh");
  EXPECT_TRUE(getter.Saved());
  EXPECT_EQ(getter.StatusCode(), 200);
  EXPECT_EQ(states.front(), 1);
  EXPECT_EQ(states.back(), 5);
  EXPECT_EQ(endBytes, 5);
  EXPECT_EQ(data, "fresh");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(FilesIn(dir.path()), 1);
  EXPECT_NE(getter.ResponseHeaderText().find("Content-Length: 5"), std::string::npos);
  ASSERT_TRUE(peer.WaitDone());
  const std::string request = peer.Received()[0];
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /macro/model.qx0 HTTP/1.0");
  EXPECT_NE(request.find("\r\nIf-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n"), std::string::npos);
}

TEST_F(HttpGetDocTest, ErrorPagesNotModifiedAndCutTransfersKeepTheOldFile) {
  struct Case {
    std::string reply;
    bool error;
  } cases[] = {
      {"HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nNot here!", true},
      {"HTTP/1.0 500 Server Error\r\nContent-Length: 4\r\n\r\noops", true},
      {"HTTP/1.0 304 Not Modified\r\n\r\n", false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly part", true},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true},  // no last chunk
  };
  const auto target = dir.path() / "model.qx0";
  for (const auto& c : cases) {
    std::ofstream(target, std::ios::trunc) << "old";
    errors.clear();
    LoopbackPeer peer({qx::test::AnswerOnce(c.reply)});
    Run("http://127.0.0.1:" + peer.PortText() + "/model.qx0", target.string());
    EXPECT_EQ(qx::testing::Slurp(target), "old") << c.reply;
    EXPECT_FALSE(getter.Saved()) << c.reply;
    EXPECT_EQ(errors.size(), c.error ? 1u : 0u) << c.reply;
    EXPECT_EQ(FilesIn(dir.path()), 1) << c.reply;
  }
  // A refused connection too, with an error.
  errors.clear();
  Run("http://127.0.0.1:" + std::to_string(qx::test::ClosedPort()) + "/model.qx0", target.string());
  EXPECT_EQ(qx::testing::Slurp(target), "old");
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(states.back(), 5);
}

TEST_F(HttpGetDocTest, BodiesEndingWithTheirLastChunkOrTheServersCloseAreWhole) {
  const auto target = dir.path() / "page.htm";
  for (const std::string reply : {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
                                   "HTTP/1.0 200 OK\r\n\r\nhello"}) {
    qx::testing::Spit(target, "old");
    LoopbackPeer peer({qx::test::AnswerOnce(reply)});
    Run("http://127.0.0.1:" + peer.PortText() + "/page.htm", target.string());
    EXPECT_EQ(qx::testing::Slurp(target), "hello") << reply;
    EXPECT_TRUE(getter.Saved()) << reply;
  }
}

TEST_F(HttpGetDocTest, AnUnwritableFolderIsReportedAndCancelEndsQuietly) {
  Run("http://127.0.0.1:1/x", (dir.path() / "missing" / "x").string());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Cannot create file"), std::string::npos);
  EXPECT_EQ(states.back(), 5);

  // A server that never answers: cancel leaves no request and no file.
  LoopbackPeer peer({[](PeerConnection& c) { c.ReadToEnd(2000); }});
  states.clear();
  const auto target = dir.path() / "slow.txt";
  getter.GetDoc("http://127.0.0.1:" + peer.PortText() + "/slow.txt", "", target.string());
  EXPECT_TRUE(getter.Busy());
  qx::test::PumpFor(dispatcher, 50);
  getter.Cancel();
  EXPECT_FALSE(getter.Busy());
  qx::test::PumpFor(dispatcher, 50);
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(FilesIn(dir.path()), 0);
}

// A download from a server that goes silent, or trickles a header that
// never ends, ends by itself after the set time with an error, and the file
// stays as it was.
TEST_F(HttpGetDocTest, ASilentOrTricklingServerEndsTheDownload) {
  const std::string settings = (dir.path() / "registry.ini").string();
  const auto target = dir.path() / "model.qx0";
  // Each server holds the connection until the download has ended, so only
  // the set time can end it; the other time is far above any delay.
  std::atomic<bool> ended{false};
  const auto holdUntilEnded = [&ended](PeerConnection& c, const std::string& trickle) {
    while (!ended)
      if (trickle.empty() ? !c.ReadOnce(20) : !c.Trickle(trickle, 20))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  struct Case {
    const char* name;
    const char* times;
    LoopbackPeer::Script script;
    const char* error;
  } cases[] = {
      {"silent", "IdleTimeout=0.2\nHeaderTimeout=60\n", [&](PeerConnection& c) { holdUntilEnded(c, ""); },
       "408 408 No answer from the server for 200 ms"},
      {"trickling", "IdleTimeout=60\nHeaderTimeout=0.4\n",
       [&](PeerConnection& c) {
         c.ReadRequest();
         c.Write("HTTP/1.0 200 OK\r\nX-Slow: ");
         holdUntilEnded(c, "s");
       },
       "408 408 The server's answer did not come within 400 ms"},
  };
  for (const auto& c : cases) {
    qx::testing::Spit(settings, std::string("[HKEY_CURRENT_USER\\Software\\Quorlix\\Network]\n") + c.times);
    qx::testing::Spit(target, "old");
    errors.clear();
    ended = false;
    LoopbackPeer peer({c.script});
    // A downloader takes its times when it starts its first download.
    THttpGetDoc fresh(&dispatcher);
    fresh.OnError = getter.OnError;
    fresh.RegistryFile = settings;
    fresh.GetDoc("http://127.0.0.1:" + peer.PortText() + "/model.qx0", "", target.string());
    EXPECT_TRUE(qx::test::PumpUntil(dispatcher, [&] { return !fresh.Busy(); }, 60000)) << c.name;
    ended = true;
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_EQ(errors[0], c.error) << c.name;
    EXPECT_EQ(qx::testing::Slurp(target), "old") << c.name;
  }
}

}  // namespace
}  // namespace qx::documents
