// What a failed request says, against scripted loopback servers: an answer
// that is not HTTP, a page that keeps moving, a SOCKS proxy that refuses or
// cannot be used, a proxy that cannot be reached, and a body past a limit set
// below a mebibyte each name what failed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/http_client.h"
#include "tests/net/fake_resolver.h"
#include "tests/net/loopback_peer.h"

namespace qx {
namespace {

using test::LoopbackPeer;
using test::PeerConnection;

std::string ReasonBytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

class HttpFailureReasons : public ::testing::Test {
 protected:
  HttpFailureReasons() : http(&d) {
    http.Name = "HttpClient1";
    http.ReceiveStream = &body;
    http.OnRequestDone = [this](THttpClient*, THttpRequest, std::uint16_t err) { done.push_back(err); };
  }
  std::string Url(const LoopbackPeer& p, const std::string& path) { return "http://127.0.0.1:" + p.PortText() + path; }
  // Gets the address; the status and reason the request ended with, and
  // whether the call raised them.
  void Get(const std::string& url) {
    raised = false;
    done.clear();
    http.URL = url;
    try {
      http.Get();
    } catch (const EHttpException& e) {
      raised = true;
      EXPECT_EQ(e.what(), http.ReasonPhrase());
      EXPECT_EQ(e.ErrorCode, http.StatusCode());
    }
    EXPECT_EQ(http.State(), hsIdle);
    EXPECT_EQ(done.size(), 1u);
  }

  test::ScopedFakeResolver resolver;
  TPollDispatcher d;
  THttpClient http;
  TMemoryStream body;
  std::vector<int> done;
  bool raised = false;
};

// An answer without a status line is refused with a reason, whether it
// carries text, another protocol's first line, or nothing at all; an answer
// that starts with the page itself is still taken as the page.
TEST_F(HttpFailureReasons, AnAnswerThatIsNotHttpSaysSo) {
  const std::string notHttp = "The server's answer is not HTTP: it has no status line";
  struct Case {
    std::string answer;
    int status;
    std::string reason;
  } cases[] = {
      {"hello from an old server\r\n<p>a page</p>\r\n", 502, notHttp},
      {"HTTP/2 200 OK\r\nContent-Length: 2\r\n\r\nok", 502, notHttp},
      {"ICY 200 OK\r\n\r\nstream", 502, notHttp},
      {"no line end at all", 502, notHttp},
      {"", 502, "The server closed the connection without an answer"},
      {"<html><body>page</body></html>\r\n", 0, {}},
  };
  for (const Case& c : cases) {
    for (bool single : {false, true}) {
      LoopbackPeer peer({[&](PeerConnection& p) {
        p.ReadRequest();
        p.Write(c.answer, single);
        p.Close();
      }});
      body.Clear();
      Get(Url(peer, "/old.htm"));
      EXPECT_EQ(http.StatusCode(), c.status) << c.answer;
      EXPECT_EQ(raised, c.status >= 400) << c.answer;
      if (c.status >= 400) {
        EXPECT_EQ(http.ReasonPhrase(), c.reason) << c.answer;
        EXPECT_EQ(body.Bytes(), "") << c.answer;
      } else {
        EXPECT_EQ(body.Bytes(), "<html><body>page</body></html>") << c.answer;
      }
      ASSERT_TRUE(peer.WaitDone());
    }
  }
}

// A page that keeps moving ends at the limit with the last answer's status
// and a reason that says why no page came.
TEST_F(HttpFailureReasons, APageThatKeepsMovingSaysHowOften) {
  LoopbackPeer peer({[](PeerConnection& c) {
    for (int served = 0;; ++served) {
      if (c.ReadRequest(2000).empty()) return;
      c.Write("HTTP/1.1 302 Found\r\nLocation: /loop" + std::to_string(served) + "\r\nContent-Length: 0\r\n\r\n");
    }
  }});
  http.SetRequestVer("1.1");
  Get(Url(peer, "/loop"));
  EXPECT_FALSE(raised);
  EXPECT_EQ(http.StatusCode(), 302);
  EXPECT_EQ(http.ReasonPhrase(), "The page moved more than 20 times");
  http.CtrlSocket().Close();
  ASSERT_TRUE(peer.WaitDone());
  // A single move is followed as before.
  LoopbackPeer once({[](PeerConnection& c) {
    c.ReadRequest();
    c.Write("HTTP/1.1 302 Found\r\nLocation: /there\r\nContent-Length: 0\r\n\r\n");
    c.ReadRequest();
    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nthere");
    c.Close();
  }});
  body.Clear();
  Get(Url(once, "/here"));
  EXPECT_EQ(http.StatusCode(), 200);
  EXPECT_EQ(http.ReasonPhrase(), "OK");
  EXPECT_EQ(body.Bytes(), "there");
}

// A SOCKS proxy that refuses, or an exchange with it that cannot be made
// (a user name too long for its protocol), fails as a gateway: status 502,
// and a reason that names the proxy and what failed.
TEST_F(HttpFailureReasons, ASocksFailureNamesTheProxyAndWhatFailed) {
  struct Case {
    std::string level;
    std::string user;                  // with it, user-name authentication is offered
    std::vector<std::string> answers;  // one per step of the exchange
    std::string reason;
    int code;
  } cases[] = {
      {"5", "", {ReasonBytes({5, 0xFF})}, "authentification method not acceptable", 20003},
      {"5",
       "",
       {ReasonBytes({5, 0}), ReasonBytes({5, 2, 0, 1, 0, 0, 0, 0, 0, 0})},
       "connection not allowed by ruleset",
       20005},
      {"4", "", {ReasonBytes({0, 91, 0, 0, 0, 0, 0, 0})}, "request rejected or failed", 20016},
      {"5", "me", {ReasonBytes({5, 2}), ReasonBytes({1, 1})}, "socks authentication failed", 20015},
      {"5",
       std::string(200, 'u'),
       {ReasonBytes({5, 2})},
       "user name and password of 204 bytes too long for the authentication request (at most 125)",
       20013},
      {"4", std::string(150, 'u'), {}, "user name of 150 bytes too long for the connect request (at most 119)", 20013},
  };
  for (const Case& c : cases) {
    LoopbackPeer proxy({[&](PeerConnection& p) {
      for (const std::string& answer : c.answers) {
        p.ReadOnce();
        p.Write(answer);
      }
      p.ReadToEnd();
    }});
    http.SocksServer = "127.0.0.1";
    http.SocksPort = proxy.PortText();
    http.SocksLevel = c.level;
    http.SocksUsercode = c.user;
    http.SocksPassword = c.user.empty() ? "" : "pass";
    http.SocksAuthentication = c.user.empty() ? socksNoAuthentication : socksAuthenticateUsercode;
    Get("http://127.0.0.1:8080/via.htm");
    EXPECT_TRUE(raised) << c.reason;
    EXPECT_EQ(http.StatusCode(), 502) << c.reason;
    EXPECT_EQ(http.ReasonPhrase(), "SOCKS proxy 127.0.0.1:" + proxy.PortText() + ": " + c.reason + " (Error #" +
                                       std::to_string(c.code) + ")");
    EXPECT_EQ(done, std::vector<int>{c.code});
    ASSERT_TRUE(proxy.WaitDone());
  }
}

// A proxy that cannot be reached is named in the reason; the request fails
// as any connection that cannot be made does.
TEST_F(HttpFailureReasons, AProxyThatCannotBeReachedIsNamed) {
  // A port bound for the test where nothing listens: connections are refused.
  const int bound = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(bound, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  socklen_t len = sizeof sa;
  ::getsockname(bound, reinterpret_cast<sockaddr*>(&sa), &len);
  const int closedPort = ntohs(sa.sin_port);
  const std::string where = "127.0.0.1:" + std::to_string(closedPort);
  const std::string refused = "Connection refused (Error #10061)";
  for (const bool socks : {true, false}) {
    http.SocksServer = socks ? "127.0.0.1" : "";
    http.SocksPort = socks ? std::to_string(closedPort) : "";
    http.SocksLevel = socks ? "5" : "";
    http.Proxy = socks ? "" : where;
    Get("http://127.0.0.1:8080/via.htm");
    EXPECT_TRUE(raised);
    EXPECT_EQ(http.StatusCode(), 404);
    // Refused at once or a moment later: the same words either way.
    EXPECT_EQ(http.ReasonPhrase(),
              "can't connect to " + std::string(socks ? "the SOCKS proxy " : "the proxy ") + where + ": " + refused);
  }
  http.Proxy.clear();
  ::close(bound);
}

// A body limit below a mebibyte is named in bytes, and the refusal is told
// apart from other failures.
TEST_F(HttpFailureReasons, ABodyPastALimitOfBytesNamesTheLimit) {
  for (const std::string& answer : {std::string("HTTP/1.0 200 OK\r\nContent-Length: 1001\r\n\r\n"),
                                    std::string("HTTP/1.0 200 OK\r\n\r\n") + std::string(5000, 'b')}) {
    LoopbackPeer peer({[&](PeerConnection& p) {
      p.ReadRequest();
      p.Write(answer);
      p.ReadToEnd();
    }});
    http.MaxBodySize = 1000;
    Get(Url(peer, "/x"));
    EXPECT_TRUE(raised);
    EXPECT_EQ(http.StatusCode(), 502);
    EXPECT_EQ(http.ReasonPhrase(), "Document larger than 1000 bytes");
    EXPECT_TRUE(http.BodyTooLarge());
    EXPECT_LE(body.Size(), 1000);
    ASSERT_TRUE(peer.WaitDone());
  }
  LoopbackPeer fits({[](PeerConnection& p) {
    p.ReadRequest();
    p.Write("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 'b'));
    p.Close();
  }});
  body.Clear();
  Get(Url(fits, "/x"));
  EXPECT_EQ(http.StatusCode(), 200);
  EXPECT_FALSE(http.BodyTooLarge());
  EXPECT_EQ(body.Size(), 1000);
}

}  // namespace
}  // namespace qx
