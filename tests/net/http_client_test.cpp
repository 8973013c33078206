#include "net/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "tests/net/fake_resolver.h"
#include "tests/net/loopback_peer.h"

namespace qx {
namespace {

using test::LoopbackPeer;
using test::PeerConnection;
using test::PumpFor;
using test::PumpUntil;

// Runs a function from the message loop after a delay.
struct Later : TMessageSink {
  Later(TDispatcher& d, int ms, std::function<void()> f) : d_(d), fn(std::move(f)) {
    id_ = d_.AddSink(this);
    d_.PostMessageAfter(id_, ms, 1, 0, 0);
  }
  ~Later() override { d_.RemoveSink(id_); }
  void WndProc(unsigned, std::intptr_t, std::intptr_t) override { fn(); }
  TDispatcher& d_;
  TDispatcher::SinkId id_;
  std::function<void()> fn;
};

// Answers one request with a fixed reply, then waits for the client to close.
LoopbackPeer::Script Answer(std::string reply, bool singleBytes = false, bool closeAfter = true) {
  return [reply, singleBytes, closeAfter](PeerConnection& c) {
    c.ReadRequest();
    c.Write(reply, singleBytes);
    if (closeAfter)
      c.Close();
    else
      c.ReadToEnd();
  };
}

class HttpClientTest : public ::testing::Test {
 protected:
  HttpClientTest() : http(&d) {
    http.Name = "HttpClient1";
    http.ReceiveStream = &body;
    http.OnRequestDone = [this](THttpClient*, THttpRequest rq, std::uint16_t err) { done.push_back({rq, err}); };
    http.OnStateChange = [this](THttpClient* h) { states.push_back(h->State()); };
  }
  std::string Url(const LoopbackPeer& p, const std::string& path, const std::string& host = "127.0.0.1") {
    return "http://" + host + ":" + p.PortText() + path;
  }
  static std::string DefaultGet(const std::string& path, const std::string& hostLine) {
    return "GET " + path +
           " HTTP/1.0\r\n"
           "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
           "User-Agent: Mozilla/4.0 (compatible; Quorlix)\r\n"
           "Host: " +
           hostLine + "\r\n\r\n";
  }

  test::ScopedFakeResolver resolver;
  TPollDispatcher d;
  THttpClient http;
  TMemoryStream body;
  std::vector<std::pair<int, int>> done;
  std::vector<THttpState> states;
};

TEST_F(HttpClientTest, DefaultGetRequestAndLengthBody) {
  for (bool single : {false, true}) {
    LoopbackPeer peer(
        {Answer("HTTP/1.0 200 OK\r\nContent-Type: Text/HTML\r\nContent-Length: 10\r\n\r\n0123456789", single)});
    body.Clear();
    done.clear();
    states.clear();
    http.URL = Url(peer, "/a/b.htm", "test.host");
    http.Get();
    // OnRequestDone has come, once, before the call returns.
    EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpGET, 0}}));
    EXPECT_EQ(http.StatusCode(), 200);
    EXPECT_EQ(http.ReasonPhrase(), "OK");
    EXPECT_EQ(http.ProtocolVersion(), "1.0");
    EXPECT_EQ(http.ContentType(), "text/html");
    EXPECT_EQ(http.ContentLength(), 10);
    EXPECT_EQ(http.DocumentName(), "b.htm");
    EXPECT_EQ(body.Bytes(), "0123456789");
    EXPECT_EQ(http.ResponseHeaderLines().size(), 3u);
    EXPECT_EQ(states, (std::vector<THttpState>{hsStarting, hsResolving, hsConnecting, hsConnected, hsAwaitingHeader,
                                               hsReceivingBody, hsBodyDone, hsIdle}));
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Received()[0], DefaultGet("/a/b.htm", "test.host:" + peer.PortText()));
  }
}

TEST_F(HttpClientTest, KeptAliveConnectionCarriesTheNextRequest) {
  LoopbackPeer peer({[](PeerConnection& c) {
    c.ReadRequest();
    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none");
    c.ReadRequest();
    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\ntwo", true);
    c.ReadToEnd();
  }});
  http.SetRequestVer("1.1");
  http.NoCache = true;
  http.Sender = "me@example.org";
  http.Reference = "http://ref/";
  http.Cookie = "a=b";
  http.AcceptLanguage = "en";
  http.Connection = "Keep-Alive";
  http.ContentRangeBegin = "100";
  http.ModifiedSince = 46368.43090277778;  // 12 Dec 2026 10:20:30
  http.URL = Url(peer, "/one.htm");
  http.Get();
  EXPECT_EQ(body.Bytes(), "one");
  states.clear();
  http.URL = Url(peer, "/two.htm");
  http.Get();
  EXPECT_EQ(body.Bytes(), "onetwo");
  // No lookup and no connect the second time.
  EXPECT_EQ(states, (std::vector<THttpState>{hsConnected, hsAwaitingHeader, hsReceivingBody, hsBodyDone, hsIdle}));
  EXPECT_EQ(http.CtrlSocket().State(), wsConnected);
  http.CtrlSocket().Close();
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Accepted(), 1);
  const std::string host = "Host: 127.0.0.1:" + peer.PortText() + "\r\n";
  const std::string common =
      "From: me@example.org\r\n"
      "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
      "Referer: http://ref/\r\n"
      "Connection: Keep-Alive\r\n"
      "Accept-Language: en\r\n"
      "User-Agent: Mozilla/4.0 (compatible; Quorlix)\r\n" +
      host + "Pragma: no-cache\r\nIf-Modified-Since: Sat, 12 Dec 2026 10:20:30 GMT\r\nCookie: a=b\r\n";
  EXPECT_EQ(peer.Received()[0], "GET /one.htm HTTP/1.1\r\n" + common + "Range: bytes=100-\r\n\r\n" +
                                    "GET /two.htm HTTP/1.1\r\n" + common + "\r\n");
}

TEST_F(HttpClientTest, BodyUntilCloseAndChunkedBodies) {
  struct Case {
    const char* reply;
    const char* body;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\n\r\nall of it until the end", "all of it until the end"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n0\r\n\r\n", "Wiki"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;name=v\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n", "Wikipedia"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\na\r\n0123456789\r\n0\r\n\r\n", "0123456789"},
  };
  for (const auto& c : cases) {
    for (bool single : {false, true}) {
      bool chunked = std::string(c.reply).find("chunked") != std::string::npos ||
                     std::string(c.reply).find("Chunked") != std::string::npos;
      LoopbackPeer peer({Answer(c.reply, single, /*closeAfter=*/!chunked)});
      body.Clear();
      done.clear();
      int docEnds = 0;
      http.OnDocEnd = [&](THttpClient*) { ++docEnds; };
      http.URL = Url(peer, "/x");
      http.Get();
      EXPECT_EQ(body.Bytes(), c.body) << c.reply;
      EXPECT_EQ(docEnds, 1) << c.reply;
      EXPECT_EQ(done.size(), 1u) << c.reply;
      http.CtrlSocket().Close();
    }
  }
}

TEST_F(HttpClientTest, InterimAnswerAndAnswerWithoutHeader) {
  {
    LoopbackPeer peer({Answer("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", true)});
    http.URL = Url(peer, "/x");
    http.Get();
    EXPECT_EQ(http.StatusCode(), 200);
    EXPECT_EQ(http.ResponseHeaderLines(), (std::vector<std::string>{"HTTP/1.1 200 OK", "Content-Length: 2"}));
    EXPECT_EQ(body.Bytes(), "ok");
    http.CtrlSocket().Close();
  }
  {
    body.Clear();
    LoopbackPeer peer({Answer("<Html><body>x\r\nmore")});
    http.URL = Url(peer, "/page");
    http.Get();
    EXPECT_EQ(http.StatusCode(), 0);
    EXPECT_EQ(http.ContentType(), "text/html");
    EXPECT_EQ(body.Bytes(), "<Html><body>xmore");
    EXPECT_EQ(http.DocumentName(), "page");  // renamed only after a header
  }
}

// HTTP/1.1 framing on a kept connection. Interim answers (1xx) go with their
// header lines, which mean nothing for the final answer; answers to HEAD, 204
// and 304 end at their header whatever length or coding they announce. A
// second request follows each on the same connection; bytes behind a
// complete answer that no request asked for are no part of it, and the next
// request takes a new connection.
// An answer that ends at its header, followed on its connection by a stream
// far longer than a header may be: whether the stream comes in the same read
// as the answer, just after it or a while later, the answer's own status is
// given and the stream is never read as a header.
TEST_F(HttpClientTest, AnAnswerWithoutBodyKeepsItsStatusWhateverStreamFollowsIt) {
  const std::string stream(3 << 20, 'x');
  const std::string lines = [] {
    std::string s;
    for (int i = 0; i < 2000; ++i) s += "X-Line: " + std::to_string(i) + "\r\n";
    return s;
  }();
  struct Case {
    const char* answer;
    int status;
  } cases[] = {{"HTTP/1.1 204 No Content\r\n\r\n", 204},
               {"HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\n", 304}};
  http.SetRequestVer("1.1");
  http.IdleTimeoutMs = 30000;
  for (const Case& c : cases) {
    for (int run = 0; run < 6; ++run) {
      const std::string follower = run % 2 == 0 ? stream : lines + stream;
      LoopbackPeer peer({[&](PeerConnection& p) {
        p.ReadRequest();
        if (run < 2) {
          p.Write(c.answer + follower);
        } else {
          p.Write(c.answer);
          if (run >= 4) std::this_thread::sleep_for(std::chrono::milliseconds(50));
          p.WriteUntilRefused(follower, 1000);
        }
        p.ReadToEnd(1000);
      }});
      body.Clear();
      done.clear();
      http.URL = Url(peer, "/empty");
      try {
        http.Get();
      } catch (const EHttpException& e) {
        ADD_FAILURE() << c.status << " run " << run << ": " << e.what();
      }
      EXPECT_EQ(http.StatusCode(), c.status) << "run " << run;
      EXPECT_EQ(body.Bytes(), "") << c.status << " run " << run;
      http.CtrlSocket().Close();
    }
  }
}

TEST_F(HttpClientTest, AnswersAreFramedAsHttp11ReadsThem) {
  const std::string chunkedTen = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n0\r\n\r\n";
  struct Case {
    std::string name;
    THttpRequest method;
    std::string answer;
    int status;
    std::vector<std::string> lines;  // the answer's header lines as the client keeps them
    std::string body;
    bool strayBytes;  // bytes behind the answer (sent with it, so only whole)
  } cases[] = {
      {"102 is no final answer",
       httpGET,
       "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
       200,
       {"HTTP/1.1 200 OK", "Content-Length: 2"},
       "ok",
       false},
      {"several interim answers",
       httpGET,
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX-Step: 1\r\n\r\n"
       "HTTP/1.1 103 Early Hints\r\nLink: </s.css>\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
       200,
       {"HTTP/1.1 200 OK", "Content-Length: 2"},
       "ok",
       false},
      {"an interim answer's header lines do not carry over",
       httpGET,
       "HTTP/1.1 100 Continue\r\nContent-Length: 2\r\nLocation: /elsewhere\r\nConnection: close\r\n\r\n" + chunkedTen,
       200,
       {"HTTP/1.1 200 OK", "Transfer-Encoding: chunked"},
       "0123456789",
       false},
      {"an interim answer of HTTP/1.0",
       httpGET,
       "HTTP/1.0 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
       200,
       {"HTTP/1.1 200 OK", "Content-Length: 2"},
       "ok",
       false},
      {"204 with a length",
       httpGET,
       "HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n",
       204,
       {"HTTP/1.1 204 No Content", "Content-Length: 10"},
       "",
       false},
      {"304 chunked",
       httpGET,
       "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n",
       304,
       {"HTTP/1.1 304 Not Modified", "Transfer-Encoding: chunked"},
       "",
       false},
      {"HEAD of a document past the body limit",
       httpHEAD,
       "HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\n",
       200,
       {"HTTP/1.1 200 OK", "Content-Length: 99999999"},
       "",
       false},
      {"bytes behind a 204",
       httpGET,
       "HTTP/1.1 204 No Content\r\n\r\nX-Not-Mine: 1\r\n\r\nstray",
       204,
       {"HTTP/1.1 204 No Content"},
       "",
       true},
      {"bytes behind a 304 with a length",
       httpGET,
       "HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\nstale",
       304,
       {"HTTP/1.1 304 Not Modified", "Content-Length: 5"},
       "",
       true},
      {"bytes behind a body",
       httpGET,
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 200 OK\r\n",
       200,
       {"HTTP/1.1 200 OK", "Content-Length: 2"},
       "ok",
       true},
      {"bytes behind the last chunk",
       httpGET,
       chunkedTen + "stray",
       200,
       {"HTTP/1.1 200 OK", "Transfer-Encoding: chunked"},
       "0123456789",
       true},
  };
  const std::string next = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext";
  http.SetRequestVer("1.1");
  http.IdleTimeoutMs = 30000;  // a misread answer waits for bytes that never come
  // A failed request is told, and the next case goes on.
  auto get = [&](const std::string& name) {
    try {
      http.Get();
    } catch (const EHttpException& e) {
      ADD_FAILURE() << name << ": " << e.what();
    }
  };
  for (const Case& c : cases) {
    for (const bool single : {false, true}) {
      if (single && c.strayBytes) continue;  // bytes that come later may meet the next request
      std::vector<LoopbackPeer::Script> scripts{[&](PeerConnection& p) {
        p.ReadRequest();
        p.Write(c.answer, single);
        if (!c.strayBytes) {
          p.ReadRequest();
          p.Write(next, single);
        }
        p.ReadToEnd();
      }};
      if (c.strayBytes) scripts.push_back(Answer(next, false, /*closeAfter=*/false));
      LoopbackPeer peer(scripts);
      body.Clear();
      done.clear();
      http.URL = Url(peer, "/first");
      if (c.method == httpHEAD) {
        http.StartRequest(httpHEAD);
        ASSERT_TRUE(PumpUntil(d, [&] { return !done.empty() && http.State() == hsIdle; })) << c.name;
      } else {
        get(c.name);
      }
      EXPECT_EQ(http.StatusCode(), c.status) << c.name;
      EXPECT_EQ(http.ResponseHeaderLines(), c.lines) << c.name;
      EXPECT_EQ(body.Bytes(), c.body) << c.name;
      EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{c.method, 0}})) << c.name;

      body.Clear();
      http.URL = Url(peer, "/next");
      get(c.name);
      EXPECT_EQ(http.StatusCode(), 200) << c.name;
      EXPECT_EQ(body.Bytes(), "next") << c.name;
      http.CtrlSocket().Close();
      EXPECT_TRUE(peer.WaitDone()) << c.name;
      EXPECT_EQ(peer.Accepted(), c.strayBytes ? 2 : 1) << c.name;
    }
  }
}

// A relocation that announces a chunked body has it read (and dropped from
// the document) before the new request goes on the same connection.
TEST_F(HttpClientTest, ARelocationsChunkedBodyIsReadBeforeTheNextRequest) {
  for (const bool single : {false, true}) {
    LoopbackPeer peer({[single](PeerConnection& p) {
      p.ReadRequest();
      p.Write("HTTP/1.1 302 Found\r\nLocation: /there\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nmoved\r\n0\r\n\r\n",
              single);
      p.ReadRequest();
      p.Write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nthere", single);
      p.ReadToEnd();
    }});
    http.SetRequestVer("1.1");
    body.Clear();
    http.URL = Url(peer, "/here");
    http.Get();
    EXPECT_EQ(http.StatusCode(), 200);
    EXPECT_EQ(body.Bytes(), "there");
    http.CtrlSocket().Close();
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Accepted(), 1);
    ASSERT_EQ(peer.Received().size(), 1u);
    EXPECT_NE(peer.Received()[0].find("GET /there HTTP/1.1"), std::string::npos);
  }
}

// An answer that switches protocols is no HTTP answer: no request asks for it.
TEST_F(HttpClientTest, AProtocolSwitchIsRefused) {
  LoopbackPeer peer({Answer("HTTP/1.1 101 Switching Protocols\r\nUpgrade: other\r\n\r\n\x01\x02", false, false)});
  http.URL = Url(peer, "/x");
  EXPECT_THROW(http.Get(), EHttpException);
  EXPECT_EQ(http.StatusCode(), 502);
  EXPECT_EQ(http.ReasonPhrase(), "The server switched to another protocol");
  ASSERT_TRUE(peer.WaitDone());
}

TEST_F(HttpClientTest, SynchronousCallsRaiseForErrorStatuses) {
  struct Case {
    const char* reply;
    int status;
    bool raises;
    const char* message;
  } cases[] = {
      {"HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", 404, true, "Not Found"},
      {"HTTP/1.0 500 Server Error\r\n\r\n", 500, true, "Server Error"},
      {"HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=x\r\n\r\n", 401, false, ""},
      {"HTTP/1.0 304 Not Modified\r\n\r\n", 304, false, ""},
      {"", 502, true, "The server closed the connection without an answer"},
  };
  for (const auto& c : cases) {
    LoopbackPeer peer({Answer(c.reply)});
    body.Clear();
    done.clear();
    http.URL = Url(peer, "/doc.htm");
    try {
      http.Get();
      EXPECT_FALSE(c.raises) << c.reply;
    } catch (const EHttpException& e) {
      EXPECT_TRUE(c.raises) << c.reply;
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.ErrorCode, c.status);
    }
    EXPECT_EQ(http.StatusCode(), c.status) << c.reply;
    EXPECT_EQ(done.size(), 1u) << c.reply;
    EXPECT_EQ(http.State(), hsIdle);
  }
  EXPECT_EQ(http.AuthHeaderList(), std::vector<std::string>{});  // cleared by the last request
  // The 404's body is kept all the same.
  LoopbackPeer peer({Answer("HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\ngone")});
  body.Clear();
  http.URL = Url(peer, "/doc.htm");
  EXPECT_THROW(http.Get(), EHttpException);
  EXPECT_EQ(body.Bytes(), "gone");
}

TEST_F(HttpClientTest, PostSendsTheRestOfTheStream) {
  LoopbackPeer peer({Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok")});
  std::string form(20000, 'f');
  for (std::size_t i = 0; i < form.size(); ++i) form[i] = static_cast<char>('a' + i % 26);
  TMemoryStream send("skip" + form);
  send.Seek(4, SeekOrigin::Beginning);
  http.SendStream = &send;
  std::vector<int> blocks;
  int sendEnds = 0;
  http.OnSendData = [&](THttpClient*, const char*, int n) { blocks.push_back(n); };
  http.OnSendEnd = [&](THttpClient*) { ++sendEnds; };
  http.URL = Url(peer, "/cgi/post?x=1");
  http.Post();
  EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpPOST, 0}}));
  EXPECT_EQ(blocks, (std::vector<int>{8193, 8193, 3614}));
  EXPECT_EQ(sendEnds, 1);
  EXPECT_EQ(http.SentCount(), 20000);
  ASSERT_TRUE(peer.WaitDone());
  const std::string req = peer.Received()[0];
  EXPECT_EQ(req.substr(0, req.find("\r\n")), "POST /cgi/post?x=1 HTTP/1.0");
  EXPECT_NE(req.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  EXPECT_NE(req.find("Content-Length: 20000\r\n"), std::string::npos);
  EXPECT_EQ(req.substr(req.find("\r\n\r\n") + 4), form);
  EXPECT_EQ(http.DocumentName(), "post");
}

TEST_F(HttpClientTest, RefusedRequests) {
  http.URL = "http://127.0.0.1:1/x";
  try {
    http.Post();
    FAIL();
  } catch (const EHttpException& e) {
    EXPECT_STREQ(e.what(), "HTTP component has nothing to post or put");
    EXPECT_EQ(e.ErrorCode, 2);
  }
  LoopbackPeer peer({[](PeerConnection& c) { c.ReadToEnd(); }});
  http.URL = Url(peer, "/x");
  http.StartRequest(httpGET);
  try {
    http.Get();
    FAIL();
  } catch (const EHttpException& e) {
    EXPECT_STREQ(e.what(), "HTTP component HttpClient1 is busy");
    EXPECT_EQ(e.ErrorCode, 1);
  }
  EXPECT_NE(http.State(), hsIdle);  // the running request goes on
  http.Abort();
  try {
    http.SetRequestVer("2.0");
    FAIL();
  } catch (const EHttpException& e) {
    EXPECT_STREQ(e.what(), "Insupported HTTP version");
    EXPECT_EQ(e.ErrorCode, 5);
  }
  EXPECT_EQ(http.RequestVer(), "1.0");
}

TEST_F(HttpClientTest, FailuresBeforeAnyAnswer) {
  struct Case {
    std::string url;
    std::string message;
    int code;
    int error;
  } cases[] = {
      {"http://no.such.host/x", "can't resolve hostname to IP address", 404, WSAHOST_NOT_FOUND},
      {"ftp://127.0.0.1/pub/x", "Protocol \"ftp\" not implemented", 501, 0},
      {"http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/x", "Connection refused (Error #10061)", 404,
       WSAECONNREFUSED},
  };
  for (const auto& c : cases) {
    done.clear();
    http.URL = c.url;
    try {
      http.Get();
      ADD_FAILURE() << c.url;
    } catch (const EHttpException& e) {
      EXPECT_EQ(e.what(), c.message);
      EXPECT_EQ(e.ErrorCode, c.code);
    }
    EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpGET, c.error}})) << c.url;
  }
}

TEST_F(HttpClientTest, RelocationToAnotherServerRepeatsPostAsGet) {
  LoopbackPeer target({Answer("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nfinal")});
  LoopbackPeer first({Answer(
      "HTTP/1.0 302 Found\r\nLocation: " + Url(target, "/final.htm") + "\r\nContent-Length: 5\r\n\r\nmoved", true)});
  TMemoryStream send("a=1");
  http.SendStream = &send;
  int locationChanges = 0;
  http.OnLocationChange = [&](THttpClient*) { ++locationChanges; };
  http.URL = Url(first, "/form");
  http.Post();
  EXPECT_EQ(locationChanges, 1);
  EXPECT_EQ(http.StatusCode(), 200);
  EXPECT_EQ(http.Location(), Url(target, "/final.htm"));
  EXPECT_EQ(body.Bytes(), "final");  // the relocation answer's body is not kept
  EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpGET, 0}}));
  ASSERT_TRUE(target.WaitDone());
  ASSERT_TRUE(first.WaitDone());
  EXPECT_EQ(target.Received()[0].substr(0, 25), "GET /final.htm HTTP/1.0\r\n");
  EXPECT_NE(first.Received()[0].find("\r\n\r\na=1"), std::string::npos);
}

TEST_F(HttpClientTest, RelocationOnTheKeptConnection) {
  LoopbackPeer peer({[](PeerConnection& c) {
    c.ReadRequest();
    c.Write("HTTP/1.1 302 Found\r\nLocation: next.htm\r\nContent-Length: 5\r\n\r\nmoved");
    c.ReadRequest();
    c.Write("HTTP/1.1 301 Moved\r\nLocation: /top/last.htm\r\nContent-Length: 0\r\n\r\n");
    c.ReadRequest();
    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nlast", true);
    c.ReadToEnd();
  }});
  http.SetRequestVer("1.1");
  http.URL = Url(peer, "/dir/first.htm");
  http.Get();
  EXPECT_EQ(http.StatusCode(), 200);
  EXPECT_EQ(body.Bytes(), "last");
  EXPECT_EQ(http.Location(), Url(peer, "/top/last.htm"));
  EXPECT_EQ(http.DocumentName(), "last.htm");
  EXPECT_EQ(done.size(), 1u);
  http.CtrlSocket().Close();
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Accepted(), 1);
  const std::string all = peer.Received()[0];
  EXPECT_NE(all.find("GET /dir/next.htm HTTP/1.1\r\n"), std::string::npos);
  EXPECT_NE(all.find("GET /top/last.htm HTTP/1.1\r\n"), std::string::npos);
}

TEST_F(HttpClientTest, RelocationLoopEnds) {
  std::atomic<int> served{0};
  LoopbackPeer peer({[&](PeerConnection& c) {
    for (;;) {
      if (c.ReadRequest(2000).empty()) return;
      ++served;
      c.Write("HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n");
    }
  }});
  http.SetRequestVer("1.1");
  http.URL = Url(peer, "/loop");
  http.Get();
  EXPECT_EQ(http.StatusCode(), 302);
  EXPECT_EQ(done.size(), 1u);
  http.CtrlSocket().Close();
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(served, THttpClient::kMaxRelocations + 1);
}

TEST_F(HttpClientTest, AbortWhileWaiting) {
  // From a timer during a synchronous post.
  LoopbackPeer peer({[](PeerConnection& c) {
    c.ReadRequest();
    c.ReadToEnd();
  }});
  TMemoryStream send("a=1");
  http.SendStream = &send;
  http.URL = Url(peer, "/slow");
  Later later(d, 100, [&] { http.Abort(); });
  try {
    http.Post();
    FAIL();
  } catch (const EHttpException& e) {
    EXPECT_STREQ(e.what(), "Connection aborted on request");
    EXPECT_EQ(e.ErrorCode, 404);
  }
  EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpPOST, 3}}));
  // While the name is being looked up.
  done.clear();
  http.URL = "http://slow.host/x";
  Later early(d, 50, [&] { http.Abort(); });
  EXPECT_THROW(http.Get(), EHttpException);
  EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpGET, 3}}));
  PumpFor(d, 400);
  EXPECT_EQ(done.size(), 1u);
  EXPECT_EQ(http.State(), hsIdle);
  // When idle: answered at once.
  done.clear();
  states.clear();
  http.Abort();
  EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpGET, 0}}));
  EXPECT_EQ(states, std::vector<THttpState>{hsIdle});
  EXPECT_EQ(http.StatusCode(), 200);
  EXPECT_EQ(http.ReasonPhrase(), "OK");
}

TEST_F(HttpClientTest, AbortDuringRelocationStopsThere) {
  LoopbackPeer target({[](PeerConnection& c) { c.ReadToEnd(1000); }});
  LoopbackPeer first({Answer("HTTP/1.0 302 Found\r\nLocation: " + Url(target, "/final.htm") + "\r\n\r\n")});
  http.OnLocationChange = [&](THttpClient* h) { h->Abort(); };
  http.URL = Url(first, "/start");
  EXPECT_THROW(http.Get(), EHttpException);
  PumpFor(d, 300);
  EXPECT_EQ(target.Accepted(), 0);
  EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpGET, 3}}));
  EXPECT_EQ(http.State(), hsIdle);
}

// The server never answers while the call waits (it holds the connection
// until the call has returned), so only the closing program can end it.
TEST_F(HttpClientTest, ClosingTheProgramEndsTheWait) {
  std::atomic<bool> returned{false};
  LoopbackPeer peer({[&](PeerConnection& c) {
    while (!returned)
      if (!c.ReadOnce(20)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }});
  http.URL = Url(peer, "/never");
  Later later(d, 100, [&] { d.SetTerminating(true); });
  try {
    http.Get();
    ADD_FAILURE() << "no exception";
  } catch (const EHttpException& e) {
    EXPECT_STREQ(e.what(), "Connection aborted on request");
  }
  returned = true;
  d.SetTerminating(false);
  PumpFor(d, 20);
  EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpGET, 3}}));
}

// An answer the client cannot read whole ends as a failure, never as the
// status it announced: a status line or chunk size that is no number, an
// answer cut inside its header or its body. Cut header lines are kept cut.
TEST_F(HttpClientTest, BrokenAnswersEndTheRequestCleanly) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  struct Case {
    std::string reply;
    int status;
    int error;
    std::string body;
    std::string reason;
  } cases[] = {
      {"HTTP/1.1 2x0 OK\r\nContent-Length: 2\r\n\r\nok", 502, WSAECONNABORTED, "", "Malformed status line"},
      {"HTTP/1.1 20\r\n\r\n", 502, WSAECONNABORTED, "", "Malformed status line"},
      {chunked + "FFFFFFFFFFFF\r\nxx", 502, WSAECONNABORTED, "", "Invalid chunk size"},
      {chunked + "FFFFFFFFFFFFFFFF\r\nxx", 502, WSAECONNABORTED, "", "Invalid chunk size"},
      {chunked + "ZZ\r\n\r\n", 502, WSAECONNABORTED, "", "Invalid chunk size"},
      {chunked + "4\r\nWiki\r\nZZ\r\n\r\n", 502, WSAECONNABORTED, "Wiki", "Invalid chunk size"},
      {chunked + "\r\n", 502, WSAECONNABORTED, "", "Invalid chunk size"},
      {chunked + "4\r\nWi", 502, 0, "Wi", "The connection closed before the end of the document"},
      {chunked + "4\r\nWiki\r\n", 502, 0, "Wiki", "The connection closed before the end of the document"},
      {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhalf", 502, 0, "half",
       "The connection closed before the end of the document"},
      {"HTTP/1.1 200 OK\r\nContent-Le", 502, 0, "", "The connection closed inside the answer's header"},
      {"HTTP/1.0 200 OK\r\nX-Long: " + std::string(10000, 'L') + "\r\nContent-Length: 2\r\n\r\nok", 200, 0, "ok", "OK"},
      {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nuntil close", 200, 0, "until close", "OK"},
      {"HTTP/1.0 206 Partial\r\nContent-Range: bytes\r\nContent-Length: 1\r\n\r\np", 206, 0, "p", "Partial"},
      {chunked + "  4 ; ext=1\r\nWiki\r\n0\r\n\r\n", 200, 0, "Wiki", "OK"},
  };
  for (const auto& c : cases) {
    for (bool single : {false, true}) {
      LoopbackPeer peer({Answer(c.reply, single)});
      body.Clear();
      done.clear();
      http.URL = Url(peer, "/x");
      try {
        http.Get();
        EXPECT_LT(c.status, 400) << c.reply.substr(0, 40);
      } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode, c.status) << c.reply.substr(0, 40);
      }
      EXPECT_EQ(http.StatusCode(), c.status) << c.reply.substr(0, 40);
      EXPECT_EQ(http.ReasonPhrase(), c.reason) << c.reply.substr(0, 40);
      EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpGET, c.error}})) << c.reply.substr(0, 40);
      EXPECT_EQ(body.Bytes(), c.body) << c.reply.substr(0, 40);
      EXPECT_EQ(http.State(), hsIdle);
    }
  }
}

TEST_F(HttpClientTest, DocumentNames) {
  struct Case {
    const char* path;
    const char* contentType;
    const char* name;
  } cases[] = {
      {"/download.exe", "text/html", "download.htm"}, {"/download.exe", "application/octet-stream", "download.exe"},
      {"/dir/", "text/html", "document.htm"},         {"/a/b.cgi?x=1/2", "text/plain", "b.cgi"},
      {"/noext", "text/html", "noext.htm"},
  };
  for (const auto& c : cases) {
    LoopbackPeer peer(
        {Answer(std::string("HTTP/1.0 200 OK\r\nContent-Type: ") + c.contentType + "\r\nContent-Length: 1\r\n\r\nx")});
    http.URL = Url(peer, c.path);
    http.Get();
    EXPECT_EQ(http.DocumentName(), c.name) << c.path;
  }
}

TEST_F(HttpClientTest, HeadAndClose) {
  LoopbackPeer peer({[](PeerConnection& c) {
    c.ReadRequest();
    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    c.ReadToEnd();
  }});
  http.SetRequestVer("1.1");
  http.URL = Url(peer, "/h");
  http.StartRequest(httpHEAD);
  ASSERT_TRUE(PumpUntil(d, [&] { return !done.empty(); }));
  EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpHEAD, 0}}));
  EXPECT_EQ(http.ContentLength(), 100);
  EXPECT_EQ(http.CtrlSocket().State(), wsConnected);
  done.clear();
  http.StartRequest(httpCLOSE);
  ASSERT_TRUE(PumpUntil(d, [&] { return !done.empty(); }));
  EXPECT_EQ(http.CtrlSocket().State(), wsClosed);
  EXPECT_EQ(http.StatusCode(), 200);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Received()[0].substr(0, 20), "HEAD /h HTTP/1.1\r\nAc");
}

TEST(HttpDateTest, DayNamesAndFields) {
  EXPECT_EQ(HttpDateText(0), "Sat, 30 Dec 1899 00:00:00 GMT");
  EXPECT_EQ(HttpDateText(46368.43090277778), "Sat, 12 Dec 2026 10:20:30 GMT");
  EXPECT_EQ(HttpDateText(36526.5), "Sat, 01 Jan 2000 12:00:00 GMT");
}

TEST_F(HttpClientTest, ConnectionHeaderDecidesWhetherTheConnectionStays) {
  struct Case {
    const char* version;
    const char* connection;
    bool stays;
  } cases[] = {
      {"1.0", "", false},
      {"1.0", "Connection: Keep-Alive\r\n", true},
      {"1.1", "", true},
      {"1.1", "Connection: close\r\n", false},
  };
  for (const auto& c : cases) {
    LoopbackPeer peer({Answer(std::string("HTTP/1.1 200 OK\r\n") + c.connection + "Content-Length: 2\r\n\r\nok", false,
                              /*closeAfter=*/false)});
    http.SetRequestVer(c.version);
    http.URL = Url(peer, "/k");
    http.Get();
    PumpFor(d, 20);
    EXPECT_EQ(http.CtrlSocket().State() == wsConnected, c.stays) << c.version << " " << c.connection;
    http.CtrlSocket().Close();
  }
}

TEST_F(HttpClientTest, ThroughAnHttpProxy) {
  LoopbackPeer proxy({Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok")});
  http.Proxy = "127.0.0.1:" + proxy.PortText();
  http.ProxyConnection = "Keep-Alive";
  http.URL = "http://models.example.org:8080/dir/page.htm";
  http.Get();
  EXPECT_EQ(body.Bytes(), "ok");
  EXPECT_EQ(http.DocumentName(), "page.htm");
  ASSERT_TRUE(proxy.WaitDone());
  const std::string req = proxy.Received()[0];
  EXPECT_EQ(req.substr(0, req.find("\r\n")), "GET http://models.example.org:8080/dir/page.htm HTTP/1.0");
  EXPECT_NE(req.find("Proxy-Connection: Keep-Alive\r\n"), std::string::npos);
  EXPECT_NE(req.find("Host: models.example.org:8080\r\n"), std::string::npos);
  // No tunnel: an https address is refused before any connection.
  LoopbackPeer idle({[](PeerConnection& c) { c.ReadToEnd(500); }});
  http.Proxy = "127.0.0.1:" + idle.PortText();
  http.URL = "https://secure.example.org/x";
  try {
    http.Get();
    FAIL();
  } catch (const EHttpException& e) {
    EXPECT_STREQ(e.what(), "Protocol \"https\" not implemented");
    EXPECT_EQ(e.ErrorCode, 501);
  }
  PumpFor(d, 50);
  EXPECT_EQ(idle.Accepted(), 0);
}

// Through a proxy the request line carries the whole address: a relocation
// keeps the document's port, and the connection stays with the proxy (named
// with its port in Proxy, ProxyPort left at 80).
TEST_F(HttpClientTest, RelocationsThroughAProxyKeepTheDocumentsPort) {
  struct Case {
    const char* location;
    const char* requestLine;
    const char* hostLine;
  } cases[] = {
      {"/target", "GET http://models.example.org:8080/target HTTP/1.0", "models.example.org:8080"},
      {"next.htm", "GET http://models.example.org:8080/dir/next.htm HTTP/1.0", "models.example.org:8080"},
      {"http://other.example.org:9090/z", "GET http://other.example.org:9090/z HTTP/1.0", "other.example.org:9090"},
  };
  for (const auto& c : cases) {
    LoopbackPeer proxy(
        {Answer(std::string("HTTP/1.0 302 Found\r\nLocation: ") + c.location + "\r\nContent-Length: 0\r\n\r\n"),
         Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok")});
    body.Clear();
    http.Proxy = "127.0.0.1:" + proxy.PortText();
    http.URL = "http://models.example.org:8080/dir/page.htm";
    http.Get();
    EXPECT_EQ(http.StatusCode(), 200) << c.location;
    EXPECT_EQ(body.Bytes(), "ok") << c.location;
    ASSERT_TRUE(proxy.WaitDone()) << c.location;
    const auto got = proxy.Received();
    ASSERT_EQ(got.size(), 2u) << c.location;
    EXPECT_EQ(got[1].substr(0, got[1].find("\r\n")), c.requestLine);
    EXPECT_NE(got[1].find(std::string("\r\nHost: ") + c.hostLine + "\r\n"), std::string::npos) << got[1];
  }
  // A relative location from an address without a path: the root of the
  // same host and port.
  LoopbackPeer proxy({Answer("HTTP/1.0 302 Found\r\nLocation: moved.htm\r\nContent-Length: 0\r\n\r\n"),
                      Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok")});
  http.Proxy = "127.0.0.1:" + proxy.PortText();
  http.URL = "http://docs.example:8123";
  http.Get();
  EXPECT_EQ(http.StatusCode(), 200);
  ASSERT_TRUE(proxy.WaitDone());
  const auto got = proxy.Received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].substr(0, got[0].find("\r\n")), "GET http://docs.example:8123 HTTP/1.0");
  EXPECT_EQ(got[1].substr(0, got[1].find("\r\n")), "GET http://docs.example:8123/moved.htm HTTP/1.0");
  EXPECT_NE(got[1].find("\r\nHost: docs.example:8123\r\n"), std::string::npos) << got[1];
  http.Proxy.clear();
}

// What a server sends is bounded: the header block by its lines and bytes
// (also one line that never ends), the document by its size, announced or
// not. Each ends the request with status 502 and says why; the call raises.
TEST_F(HttpClientTest, AnswersBeyondTheLimitsAreRefused) {
  using Script = LoopbackPeer::Script;
  auto endless = [](std::string head, std::string chunk) -> Script {
    return [head, chunk](PeerConnection& c) {
      c.ReadRequest();
      c.Write(head);
      c.WriteUntilRefused(chunk, 60000);
    };
  };
  struct Case {
    const char* name;
    Script script;
    std::string reason;
    std::int64_t maxBody;  // the most the stream may hold
  } cases[] = {
      {"endless header lines", endless("HTTP/1.0 200 OK\r\n", "X-More: 1\r\n"),
       "Response header longer than 1000 lines or 1024 KiB", 0},
      {"long header lines", endless("HTTP/1.0 200 OK\r\n", "X-Long: " + std::string(4000, 'h') + "\r\n"),
       "Response header longer than 1000 lines or 1024 KiB", 0},
      {"a header line without end", endless("HTTP/1.0 200 OK\r\nX-Line: ", std::string(65536, 'h')),
       "Response header longer than 1000 lines or 1024 KiB", 0},
      {"endless chunked body",
       endless("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
               "10000\r\n" + std::string(0x10000, 'b') + "\r\n"),
       "Document larger than 64 MiB", kMaxDocumentBytes},
      {"endless body until close", endless("HTTP/1.0 200 OK\r\n\r\n", std::string(65536, 'b')),
       "Document larger than 64 MiB", kMaxDocumentBytes},
      {"announced length too large", endless("HTTP/1.0 200 OK\r\nContent-Length: 67108865\r\n\r\n", "b"),
       "Document larger than 64 MiB", 0},
  };
  for (auto& c : cases) {
    LoopbackPeer peer({c.script});
    body.Clear();
    done.clear();
    http.URL = Url(peer, "/x");
    const std::int64_t start = MonotonicMs();
    try {
      http.Get();
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const EHttpException& e) {
      EXPECT_EQ(e.ErrorCode, 502) << c.name;
      EXPECT_EQ(std::string(e.what()), c.reason) << c.name;
    }
    EXPECT_LT(MonotonicMs() - start, 120000) << c.name << " (a hang)";
    EXPECT_EQ(http.StatusCode(), 502) << c.name;
    EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpGET, WSAECONNABORTED}})) << c.name;
    EXPECT_LE(body.Size(), c.maxBody) << c.name;
    EXPECT_LE(http.ResponseHeaderLines().size(), 1001u) << c.name;
    EXPECT_EQ(http.State(), hsIdle) << c.name;
    ASSERT_TRUE(peer.WaitDone(60000)) << c.name;
  }
  // Right at the limits everything is taken.
  std::string head = "HTTP/1.0 200 OK\r\n";
  for (int i = 2; i < 1000; ++i) head += "X-L: 1\r\n";
  const std::string whole(kMaxDocumentBytes, 'w');
  LoopbackPeer peer({Answer(head + "Content-Length: " + std::to_string(whole.size()) + "\r\n\r\n" + whole)});
  body.Clear();
  http.URL = Url(peer, "/x");
  http.Get();
  EXPECT_EQ(http.StatusCode(), 200);
  EXPECT_EQ(http.ResponseHeaderLines().size(), 1000u);
  EXPECT_TRUE(body.Bytes() == whole);
}

// The framing of a chunked body counts as its data does: endless leading
// zeros of a size, an endless extension, or endless bytes after a chunk's
// data end at the body's limit, with the same status and reason.
TEST_F(HttpClientTest, ChunkFramingCountsAgainstTheBodyLimit) {
  http.MaxBodySize = std::int64_t{1} << 20;
  const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const struct {
    const char* name;
    std::string start, endless;
  } cases[] = {
      {"leading zeros", head, std::string(65536, '0')},
      {"an extension", head + "5;", std::string(65536, 'e')},
      {"bytes after a chunk's data", head + "1\r\na", std::string(65536, 'j')},
  };
  for (const auto& c : cases) {
    const std::string start = c.start, endless = c.endless;
    LoopbackPeer peer({[start, endless](PeerConnection& conn) {
      conn.ReadRequest();
      conn.Write(start);
      conn.WriteUntilRefused(endless, 20000);
    }});
    body.Clear();
    done.clear();
    http.URL = Url(peer, "/x");
    try {
      http.Get();
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const EHttpException& e) {
      EXPECT_EQ(e.ErrorCode, 502) << c.name;
      EXPECT_STREQ(e.what(), "Document larger than 1 MiB") << c.name;
    }
    EXPECT_LE(body.Size(), 1) << c.name;
    EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpGET, WSAECONNABORTED}})) << c.name;
    ASSERT_TRUE(peer.WaitDone(30000)) << c.name;
  }
}

// Every byte of the header block counts once, line ends as they came and the
// empty line included: a block of exactly MaxHeaderBytes is taken, one byte
// more is refused.
TEST_F(HttpClientTest, AHeaderBlockOfExactlyTheLimitIsTaken) {
  for (const std::string eol : {"\r\n", "\n", "\r\n "}) {
    for (int extra : {0, 1}) {
      // The third kind: CR LF, with one line far longer than a line may be (it is cut).
      const bool longLine = eol.size() == 3;
      std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n";
      if (longLine) head += "X-Long: " + std::string(100000, 'L') + "\r\n";
      const std::string eol2 = longLine ? "\r\n" : eol;
      if (!longLine) head = "HTTP/1.0 200 OK" + eol + "Content-Length: 2" + eol;
      const std::string filler = "X-F: " + std::string(1995, 'f') + eol2;
      while (head.size() + 2 * filler.size() + eol2.size() < static_cast<std::size_t>(kMaxHeaderBytes)) head += filler;
      const std::size_t last = static_cast<std::size_t>(kMaxHeaderBytes) + extra - head.size() - eol2.size();
      head += "X-L: " + std::string(last - 5 - eol2.size(), 'l') + eol2 + eol2;
      ASSERT_EQ(head.size(), static_cast<std::size_t>(kMaxHeaderBytes) + extra);
      LoopbackPeer peer({Answer(head + "ok")});
      body.Clear();
      http.URL = Url(peer, "/x");
      const std::string name = std::string(longLine      ? "a long line"
                                           : eol == "\n" ? "LF"
                                                         : "CR LF") +
                               (extra ? ", one byte over" : ", exactly");
      if (extra == 0) {
        http.Get();
        EXPECT_EQ(http.StatusCode(), 200) << name;
        EXPECT_EQ(body.Bytes(), "ok") << name;
      } else {
        EXPECT_THROW(http.Get(), EHttpException) << name;
        EXPECT_EQ(http.StatusCode(), 502) << name;
      }
      ASSERT_TRUE(peer.WaitDone()) << name;
    }
  }
}

// A location longer than a header line may be would be followed cut, to
// some other document: the answer is refused and nothing is asked there.
TEST_F(HttpClientTest, ALocationLongerThanTheLimitIsRefused) {
  LoopbackPeer target({Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok")});
  const std::string location = "http://127.0.0.1:" + target.PortText() + "/" + std::string(100000, 'p');
  LoopbackPeer peer({Answer("HTTP/1.0 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n")});
  http.URL = Url(peer, "/x");
  try {
    http.Get();
    ADD_FAILURE() << "no exception";
  } catch (const EHttpException& e) {
    EXPECT_EQ(e.ErrorCode, 502);
    EXPECT_STREQ(e.what(), "Location header longer than 8190 bytes");
  }
  PumpFor(d, 100);
  EXPECT_EQ(target.Accepted(), 0);
}

// Every request, synchronous or not, gives up once no byte came for the
// idle time, wherever the server stops, with one status and reason; a slow
// server that keeps sending is waited for. The idle time is short here: the
// behaviour is the same at its default of a minute.
TEST_F(HttpClientTest, EveryRequestGivesUpOnASilentServer) {
  using Script = LoopbackPeer::Script;
  // The server stops and holds the connection until the request has ended,
  // so only the client's idle time can end it.
  std::atomic<bool> ended{false};
  auto stall = [&ended](std::string sent) -> Script {
    return [&ended, sent](PeerConnection& c) {
      c.ReadRequest();
      c.Write(sent);
      while (!ended)
        if (!c.ReadOnce(20)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
  };
  struct Case {
    const char* name;
    Script script;
  } cases[] = {
      {"nothing at all", stall("")},
      {"inside the status line", stall("HTTP/1.0 2")},
      {"inside a header line", stall("HTTP/1.0 200 OK\r\nX-Line: never ends")},
      {"inside the body", stall("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc")},
      {"inside a chunk", stall("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\nabc")},
  };
  http.IdleTimeoutMs = 200;
  for (bool synchronous : {true, false}) {
    for (auto& c : cases) {
      const std::string name = std::string(c.name) + (synchronous ? " (Get)" : " (StartRequest)");
      ended = false;
      LoopbackPeer peer({c.script});
      done.clear();
      http.URL = Url(peer, "/x");
      const std::int64_t start = MonotonicMs();
      if (synchronous) {
        try {
          http.Get();
          ADD_FAILURE() << name << ": no exception";
        } catch (const EHttpException& e) {
          EXPECT_EQ(e.ErrorCode, 408) << name;
          EXPECT_STREQ(e.what(), "No answer from the server for 200 ms") << name;
        }
      } else {
        http.StartRequest(httpGET);
        EXPECT_TRUE(PumpUntil(
            d, [&] { return !done.empty(); }, 60000))
            << name;
      }
      ended = true;
      EXPECT_GE(MonotonicMs() - start, 180) << name << ": not before the idle time";
      EXPECT_EQ(http.StatusCode(), 408) << name;
      EXPECT_EQ(http.ReasonPhrase(), "No answer from the server for 200 ms") << name;
      EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpGET, WSAETIMEDOUT}})) << name;
      EXPECT_EQ(http.State(), hsIdle) << name;
      ASSERT_TRUE(peer.WaitDone(30000)) << name;
    }
  }
  // Each byte starts the time again: the answer takes well over the idle
  // time (120 bytes, 15 ms apart), each gap far below it.
  http.IdleTimeoutMs = 1000;
  const std::string slowBody(80, 's');
  LoopbackPeer slow({[&](PeerConnection& c) {
    c.ReadRequest();
    c.Trickle("HTTP/1.0 200 OK\r\nContent-Length: 80\r\n\r\n" + slowBody, 15);
    c.Close();
  }});
  body.Clear();
  http.URL = Url(slow, "/x");
  const std::int64_t slowStart = MonotonicMs();
  http.Get();
  EXPECT_GT(MonotonicMs() - slowStart, 1000) << "the answer took longer than the idle time";
  EXPECT_EQ(http.StatusCode(), 200);
  EXPECT_EQ(body.Bytes(), slowBody);
  // The defaults are the stated ones: a minute each.
  EXPECT_EQ(THttpClient(&d).IdleTimeoutMs, 60000);
  EXPECT_EQ(THttpClient(&d).HeaderDeadlineMs, 60000);
}

// A header that trickles in a byte at a time never meets the idle time; the
// whole header block has a deadline of its own, counted from the request,
// for every answer of a request (a relocation's too). A body may take longer.
TEST_F(HttpClientTest, ATrickledHeaderEndsAtTheHeaderDeadline) {
  http.IdleTimeoutMs = 30000;  // far above any gap between trickled bytes
  http.HeaderDeadlineMs = 300;
  std::atomic<bool> stop{false};
  const std::string header = "HTTP/1.0 200 OK\r\n" + std::string(2000, 'X');
  LoopbackPeer trickle({[&](PeerConnection& c) {
    c.ReadRequest();
    for (std::size_t i = 0; i < header.size() && !stop; ++i)
      if (!c.Trickle(header.substr(i, 1), 20)) break;
  }});
  http.URL = Url(trickle, "/x");
  std::int64_t start = MonotonicMs();
  EXPECT_THROW(http.Get(), EHttpException);
  EXPECT_GE(MonotonicMs() - start, 280) << "not before the deadline";
  EXPECT_EQ(http.StatusCode(), 408);
  EXPECT_EQ(http.ReasonPhrase(), "The server's answer did not come within 300 ms");
  EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpGET, WSAETIMEDOUT}}));
  stop = true;
  ASSERT_TRUE(trickle.WaitDone());
  // Asynchronous, behind a relocation: the second answer's header has its own deadline.
  // Its header never ends: the server trickles until the request has ended.
  std::atomic<bool> relocatedEnded{false};
  LoopbackPeer relocated(
      {Answer("HTTP/1.0 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n"), [&](PeerConnection& c) {
         c.ReadRequest();
         c.Trickle("HTTP/1.0 200 OK\r\n", 20);
         while (!relocatedEnded && c.Trickle("s", 20)) {
         }
       }});
  done.clear();
  http.URL = Url(relocated, "/x");
  http.StartRequest(httpGET);
  EXPECT_TRUE(PumpUntil(
      d, [&] { return !done.empty(); }, 60000));
  relocatedEnded = true;
  EXPECT_EQ(http.StatusCode(), 408);
  EXPECT_EQ(http.ReasonPhrase(), "The server's answer did not come within 300 ms");
  EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{httpGET, WSAETIMEDOUT}}));
  ASSERT_TRUE(relocated.WaitDone(30000));
  // A body that takes longer than the header's deadline is still waited for.
  LoopbackPeer slowBody({[](PeerConnection& c) {
    c.ReadRequest();
    c.Write("HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n");
    c.Trickle(std::string(20, 'b'), 25);
    c.Close();
  }});
  body.Clear();
  http.URL = Url(slowBody, "/x");
  http.Get();
  EXPECT_EQ(http.StatusCode(), 200);
  EXPECT_EQ(body.Bytes(), std::string(20, 'b'));
}

// A cancel reaching the client from inside any of its own events ends the
// request there, once, and leaves it idle.
TEST_F(HttpClientTest, AbortFromInsideItsOwnEvents) {
  using Hook = std::function<void(THttpClient&, std::function<void()>)>;
  const std::pair<const char*, Hook> hooks[] = {
      {"SessionConnected",
       [](THttpClient& h, std::function<void()> f) { h.OnSessionConnected = [f](THttpClient*) { f(); }; }},
      {"RequestHeaderEnd",
       [](THttpClient& h, std::function<void()> f) { h.OnRequestHeaderEnd = [f](THttpClient*) { f(); }; }},
      {"HeaderBegin", [](THttpClient& h, std::function<void()> f) { h.OnHeaderBegin = [f](THttpClient*) { f(); }; }},
      {"HeaderData", [](THttpClient& h, std::function<void()> f) { h.OnHeaderData = [f](THttpClient*) { f(); }; }},
      {"Cookie", [](THttpClient& h,
                    std::function<void()> f) { h.OnCookie = [f](THttpClient*, const std::string&, bool&) { f(); }; }},
      {"HeaderEnd", [](THttpClient& h, std::function<void()> f) { h.OnHeaderEnd = [f](THttpClient*) { f(); }; }},
      {"DocBegin", [](THttpClient& h, std::function<void()> f) { h.OnDocBegin = [f](THttpClient*) { f(); }; }},
      {"DocData",
       [](THttpClient& h, std::function<void()> f) { h.OnDocData = [f](THttpClient*, const char*, int) { f(); }; }},
      {"DocEnd", [](THttpClient& h, std::function<void()> f) { h.OnDocEnd = [f](THttpClient*) { f(); }; }},
  };
  for (const char* reply : {"HTTP/1.0 200 OK\r\nSet-Cookie: a=b\r\nContent-Length: 8\r\n\r\nbody....",
                            "HTTP/1.1 200 OK\r\nSet-Cookie: a=b\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "4\r\nbody\r\n4\r\n....\r\n0\r\n\r\n"}) {
    for (const auto& [name, hook] : hooks) {
      THttpClient h(&d);
      std::vector<std::pair<int, int>> ended;
      h.OnRequestDone = [&](THttpClient*, THttpRequest rq, std::uint16_t err) { ended.push_back({rq, err}); };
      int aborts = 0;
      hook(h, [&] {
        if (aborts++ == 0) h.Abort();
      });
      LoopbackPeer peer({Answer(reply, false, false)});
      h.URL = Url(peer, "/x");
      try {
        h.Get();
        ADD_FAILURE() << name;
      } catch (const EHttpException& e) {
        EXPECT_STREQ(e.what(), "Connection aborted on request") << name;
      }
      PumpFor(d, 30);
      EXPECT_EQ(ended, (std::vector<std::pair<int, int>>{{httpGET, 3}})) << name << " " << reply;
      EXPECT_EQ(h.State(), hsIdle) << name;
      EXPECT_EQ(aborts, 1) << name;
    }
  }
}

// The document fetcher's form: no scheme, host and path.
TEST_F(HttpClientTest, AddressWithoutScheme) {
  LoopbackPeer peer({Answer("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\npage")});
  http.URL = "127.0.0.1:" + peer.PortText() + "/macro/index.htm";
  http.Get();
  EXPECT_EQ(body.Bytes(), "page");
  EXPECT_EQ(http.DocumentName(), "index.htm");
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Received()[0], DefaultGet("/macro/index.htm", "127.0.0.1:" + peer.PortText()));
}

}  // namespace
}  // namespace qx
