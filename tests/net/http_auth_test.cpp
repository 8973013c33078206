// The HTTP client's answers to authentication challenges, and requests
// through an HTTP proxy and a SOCKS proxy, against scripted loopback servers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/base64.h"
#include "net/http_client.h"
#include "net/ntlm.h"
#include "tests/net/fake_resolver.h"
#include "tests/net/loopback_peer.h"

namespace qx {
namespace {

using test::LoopbackPeer;
using test::PeerConnection;

std::string AuthBytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Answers one request, then closes.
LoopbackPeer::Script AuthAnswer(std::string reply) {
  return [reply](PeerConnection& c) {
    c.ReadRequest();
    c.Write(reply);
  };
}

// The value of a header line in a request ("" when absent).
std::string HeaderValue(const std::string& request, const std::string& name) {
  auto p = request.find("\r\n" + name + ": ");
  if (p == std::string::npos) return {};
  p += name.size() + 4;
  return request.substr(p, request.find("\r\n", p) - p);
}

std::string FirstLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

std::uint32_t AuthLe16(const std::string& m, std::size_t at) {
  return static_cast<unsigned char>(m[at]) | static_cast<unsigned>(static_cast<unsigned char>(m[at + 1])) << 8;
}

class HttpAuthTest : public ::testing::Test {
 protected:
  // Waits until the peer has served Count connections.
  bool PumpUntilPeer(LoopbackPeer& p, int count) {
    return test::PumpUntil(d, [&] { return p.Finished() >= count; });
  }
  HttpAuthTest() : http(&d) {
    http.ReceiveStream = &body;
    http.OnRequestDone = [this](THttpClient*, THttpRequest, std::uint16_t err) { done.push_back(err); };
    http.OnSocketError = [this](THttpClient*) { ++socketErrors; };
  }
  std::string Url(const LoopbackPeer& p, const std::string& path) { return "http://127.0.0.1:" + p.PortText() + path; }

  test::ScopedFakeResolver resolver;
  TPollDispatcher d;
  THttpClient http;
  TMemoryStream body;
  std::vector<int> done;
  int socketErrors = 0;
};

const std::string k401Basic =
    "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"q\"\r\nContent-Length: 5\r\n\r\nnope!";
const std::string k200 = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";

TEST_F(HttpAuthTest, BasicCredentials) {
  struct Case {
    const char* name;
    std::string user, password;
    std::vector<std::string> replies;
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"accepted", "user", "pass", {k401Basic, k200}, 200, "ok"},
      {"refused", "user", "wrong", {k401Basic, k401Basic}, 401, "nope!"},
      {"no credentials", "", "", {k401Basic}, 401, "nope!"},
  };
  for (const auto& c : cases) {
    std::vector<LoopbackPeer::Script> scripts;
    for (const auto& r : c.replies) scripts.push_back(AuthAnswer(r));
    LoopbackPeer peer(scripts);
    body.Clear();
    done.clear();
    http.Username = c.user;
    http.Password = c.password;
    http.URL = Url(peer, "/secret.htm");
    http.Get();  // 401 does not raise
    EXPECT_EQ(http.StatusCode(), c.status) << c.name;
    EXPECT_EQ(body.Bytes(), c.body) << c.name;
    EXPECT_EQ(done, std::vector<int>{0}) << c.name;
    ASSERT_TRUE(peer.WaitDone()) << c.name;
    auto got = peer.Received();
    ASSERT_EQ(got.size(), c.replies.size()) << c.name;
    EXPECT_EQ(HeaderValue(got[0], "Authorization"), "") << c.name;
    if (got.size() > 1) {
      EXPECT_EQ(HeaderValue(got[1], "Authorization"), "Basic " + EncodeBase64Text(c.user + ":" + c.password)) << c.name;
    }
  }
}

// Credentials given for one server go to it alone: a relocation to another
// scheme, host or port goes on without them (unless the new address names
// its own); one on the same server keeps them.
TEST_F(HttpAuthTest, CredentialsStayWithTheirServerAcrossRelocations) {
  struct Case {
    const char* name;
    std::string location;               // %B: the other server's port, %A: this one's
    bool otherServer;                   // the relocation goes to peer B
    std::string expectedAuthorization;  // in the relocated request
    int status;
  };
  const std::string userPass = "Basic " + EncodeBase64Text("user:pass");
  const std::vector<Case> cases = {
      {"another port", "http://127.0.0.1:%B/x", true, "", 401},
      {"another host name", "http://localhost:%B/x", true, "", 401},
      {"another server with its own", "http://u2:p2@127.0.0.1:%B/x", true, "Basic " + EncodeBase64Text("u2:p2"), 200},
      {"the same server", "/y", false, userPass, 200},
      {"the same server, whole address", "http://127.0.0.1:%A/y", false, userPass, 200},
  };
  for (const auto& c : cases) {
    // Peer B challenges once; a client that answers gets its document.
    LoopbackPeer b({AuthAnswer(k401Basic), AuthAnswer(k200)});
    std::string location = c.location;
    auto fill = [&](const std::string& key, const std::string& value) {
      if (auto at = location.find(key); at != std::string::npos) location.replace(at, key.size(), value);
    };
    fill("%B", b.PortText());
    std::vector<LoopbackPeer::Script> aScripts = {AuthAnswer(k401Basic)};
    std::string* locationRef = &location;
    aScripts.push_back([locationRef](PeerConnection& conn) {
      conn.ReadRequest();
      conn.Write("HTTP/1.0 302 Found\r\nLocation: " + *locationRef + "\r\nContent-Length: 0\r\n\r\n");
    });
    if (!c.otherServer) aScripts.push_back(AuthAnswer(k200));
    LoopbackPeer a(aScripts);
    fill("%A", a.PortText());
    body.Clear();
    done.clear();
    http.Username = "user";
    http.Password = "pass";
    http.URL = Url(a, "/secret.htm");
    http.Get();
    EXPECT_EQ(http.StatusCode(), c.status) << c.name;
    if (c.otherServer) {
      ASSERT_TRUE(PumpUntilPeer(b, c.status == 200 ? 2 : 1)) << c.name;
      const auto got = b.Received();
      ASSERT_FALSE(got.empty()) << c.name;
      EXPECT_EQ(HeaderValue(got[0], "Authorization"), "") << c.name;
      if (c.status == 200) {
        ASSERT_EQ(got.size(), 2u) << c.name;
        EXPECT_EQ(HeaderValue(got[1], "Authorization"), c.expectedAuthorization) << c.name;
      } else {
        EXPECT_EQ(b.Accepted(), 1) << c.name;  // no second try with the old credentials
      }
    } else {
      ASSERT_TRUE(a.WaitDone()) << c.name;
      EXPECT_EQ(b.Accepted(), 0) << c.name;
      EXPECT_EQ(HeaderValue(a.Received()[2], "Authorization"), c.expectedAuthorization) << c.name;
    }
    // The caller's settings themselves stay for its next request, whatever
    // the location carried.
    EXPECT_EQ(http.Username, "user") << c.name;
    EXPECT_EQ(http.Password, "pass") << c.name;
  }
}

// Credentials written in an address belong to its scheme, host and port,
// for that request only: the next request to another server (Basic or NTLM
// offered) goes without them, and so does the next one to the same server.
TEST_F(HttpAuthTest, CredentialsInAnAddressStayWithThatRequest) {
  const std::string offers =
      "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: NTLM\r\nWWW-Authenticate: Basic realm=\"b\"\r\n"
      "Content-Length: 0\r\n\r\n";
  LoopbackPeer a({AuthAnswer(k401Basic), AuthAnswer(k200), AuthAnswer(k401Basic)});
  LoopbackPeer b({AuthAnswer(offers), AuthAnswer(k200)});
  http.URL = "http://alice:secret@127.0.0.1:" + a.PortText() + "/a.htm";
  http.Get();
  EXPECT_EQ(http.StatusCode(), 200);
  http.URL = Url(b, "/b.htm");
  http.Get();
  EXPECT_EQ(http.StatusCode(), 401);
  http.URL = Url(a, "/a.htm");
  http.Get();
  EXPECT_EQ(http.StatusCode(), 401);
  ASSERT_TRUE(a.WaitDone());
  ASSERT_TRUE(PumpUntilPeer(b, 1));
  test::PumpFor(d, 50);
  const auto atA = a.Received();
  ASSERT_EQ(atA.size(), 3u);
  EXPECT_EQ(HeaderValue(atA[1], "Authorization"), "Basic " + EncodeBase64Text("alice:secret"));
  EXPECT_EQ(HeaderValue(atA[2], "Authorization"), "");
  EXPECT_EQ(b.Accepted(), 1);
  EXPECT_EQ(HeaderValue(b.Received()[0], "Authorization"), "");
  EXPECT_EQ(http.Username, "");
  EXPECT_EQ(http.Password, "");
}

// An NTLM exchange done with one server is not carried to the next.
TEST_F(HttpAuthTest, NtlmCredentialsDoNotFollowARelocationToAnotherServer) {
  std::string challenge(48, '\0');
  challenge.replace(0, 8, std::string("NTLMSSP\0", 8));
  challenge[8] = 2;
  const std::string keep = "Connection: Keep-Alive\r\nContent-Length: 0\r\n\r\n";
  LoopbackPeer b(
      {AuthAnswer("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: NTLM\r\nContent-Length: 0\r\n\r\n"), AuthAnswer(k200)});
  const std::string location = "http://127.0.0.1:" + b.PortText() + "/x";
  LoopbackPeer a({[&](PeerConnection& c) {
    c.ReadRequest();
    c.Write("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: NTLM\r\n" + keep);
    c.ReadRequest();
    c.Write("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: NTLM " + EncodeBase64Text(challenge) + "\r\n" + keep);
    c.ReadRequest();
    c.Write("HTTP/1.0 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
  }});
  http.Username = "user";
  http.Password = "pass";
  http.URL = Url(a, "/secret.htm");
  http.Get();
  EXPECT_EQ(http.StatusCode(), 401);
  ASSERT_TRUE(PumpUntilPeer(b, 1));
  EXPECT_EQ(b.Accepted(), 1);
  EXPECT_EQ(HeaderValue(b.Received()[0], "Authorization"), "");
}

TEST_F(HttpAuthTest, NtlmExchangeForAPost) {
  // The challenge: target name, flags, the server's challenge, no information.
  std::string challenge(48, '\0');
  challenge.replace(0, 8, std::string("NTLMSSP\0", 8));
  challenge[8] = 2;
  const std::array<std::uint8_t, 8> serverChallenge = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < 8; ++i)
    challenge[static_cast<std::size_t>(24 + i)] = static_cast<char>(serverChallenge[static_cast<std::size_t>(i)]);
  const std::string keep = "Connection: Keep-Alive\r\nContent-Length: 0\r\n\r\n";
  LoopbackPeer peer({[&](PeerConnection& c) {
    c.ReadRequest();
    c.Write(
        "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Negotiate\r\nWWW-Authenticate: NTLM\r\n"
        "WWW-Authenticate: Basic realm=\"q\"\r\n" +
        keep);
    c.ReadRequest();
    c.Write("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: NTLM " + EncodeBase64Text(challenge) + "\r\n" + keep);
    c.ReadRequest();
    c.Write("HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 2\r\n\r\nok");
    c.ReadRequest();
    c.Write("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nmore");
    c.ReadToEnd();
  }});
  TMemoryStream form;
  form.WriteString("x=1&y=2");
  form.Seek(2, SeekOrigin::Beginning);  // the upload begins here, each time
  http.SendStream = &form;
  http.Username = "user";
  http.Password = "pass";
  http.URL = Url(peer, "/form");
  http.Post();
  EXPECT_EQ(http.StatusCode(), 200);
  EXPECT_EQ(body.Bytes(), "ok");
  EXPECT_EQ(done, std::vector<int>{0});
  EXPECT_EQ(http.AuthNTLMState(), 4);
  EXPECT_EQ(http.Connection, "Keep-alive");
  // A later request on the same connection still asks to keep it.
  http.Get();
  EXPECT_EQ(body.Bytes(), "okmor");
  http.CtrlSocket().Close();
  ASSERT_TRUE(peer.WaitDone());
  ASSERT_EQ(peer.Accepted(), 1);
  std::string all = peer.Received()[0];
  std::vector<std::string> requests;
  for (std::size_t at = 0; at < all.size();) {
    std::size_t head = all.find("\r\n\r\n", at) + 4;
    std::size_t len = std::stoul("0" + HeaderValue(all.substr(at, head - at), "Content-Length"));
    requests.push_back(all.substr(at, head + len - at));
    at = head + len;
  }
  ASSERT_EQ(requests.size(), 4u);
  // First the plain request with its body.
  EXPECT_EQ(HeaderValue(requests[0], "Authorization"), "");
  EXPECT_EQ(requests[0].substr(requests[0].size() - 5), "1&y=2");
  // The negotiate step announces no body and sends none.
  EXPECT_EQ(HeaderValue(requests[1], "Authorization"), "NTLM " + NtlmNegotiateMessage("", ""));
  EXPECT_EQ(HeaderValue(requests[1], "Content-Length"), "0");
  EXPECT_EQ(HeaderValue(requests[1], "Connection"), "Keep-alive");
  EXPECT_EQ(requests[1].substr(requests[1].size() - 4), "\r\n\r\n");
  // The authenticate step carries the body again from where it began.
  const std::string auth = HeaderValue(requests[2], "Authorization");
  ASSERT_EQ(auth.substr(0, 5), "NTLM ");
  std::string m = DecodeBase64Text(auth.substr(5));
  EXPECT_EQ(m[8], 3);
  EXPECT_EQ(AuthLe16(m, 36), 8u);  // user, widened
  EXPECT_EQ(m.substr(64, 8), std::string("u\0s\0e\0r\0", 8));
  std::size_t nt = AuthLe16(m, 24);
  EXPECT_EQ(m.substr(nt, 24), NtResponse("pass", serverChallenge));
  EXPECT_EQ(http.ServerChallenge().Challenge, serverChallenge);
  EXPECT_EQ(HeaderValue(requests[2], "Content-Length"), "5");
  EXPECT_EQ(requests[2].substr(requests[2].size() - 5), "1&y=2");
  EXPECT_EQ(HeaderValue(requests[3], "Connection"), "Keep-alive");
  EXPECT_EQ(HeaderValue(requests[3], "Authorization"), "");
}

TEST_F(HttpAuthTest, SchemeChoice) {
  const std::string offers =
      "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Negotiate\r\nWWW-Authenticate: NTLM\r\n"
      "WWW-Authenticate: Basic realm=\"q\"\r\nContent-Length: 0\r\n\r\n";
  struct Case {
    THttpClientOptions options;
    std::string expected;  // the scheme of the second request, "" for none
  };
  const Case cases[] = {
      {0, "NTLM"}, {1u << httpoNoNTLMAuth, "Basic"}, {(1u << httpoNoNTLMAuth) | (1u << httpoNoBasicAuth), ""}};
  for (const auto& c : cases) {
    std::vector<LoopbackPeer::Script> scripts = {AuthAnswer(offers)};
    if (!c.expected.empty()) scripts.push_back(AuthAnswer(k200));
    LoopbackPeer peer(scripts);
    THttpClient h(&d);  // each case from a fresh state
    h.Options = c.options;
    h.Username = "u";
    h.Password = "p";
    h.URL = Url(peer, "/");
    h.Get();
    ASSERT_TRUE(peer.WaitDone());
    auto got = peer.Received();
    EXPECT_EQ(got.size(), scripts.size());
    if (c.expected.empty()) {
      EXPECT_EQ(h.StatusCode(), 401);
    } else {
      std::string a = HeaderValue(got[1], "Authorization");
      EXPECT_EQ(a.substr(0, a.find(' ')), c.expected);
    }
  }
}

TEST_F(HttpAuthTest, HttpProxyWithBasicCredentials) {
  LoopbackPeer proxy({AuthAnswer("HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                             "Content-Length: 0\r\n\r\n"),
                      AuthAnswer(k200)});
  http.Proxy = "127.0.0.1:" + proxy.PortText();
  http.ProxyConnection = "Keep-Alive";
  http.ProxyUsername = "pu";
  http.ProxyPassword = "pp";
  http.Username = "not";
  http.Password = "used";
  http.URL = "http://test.host:8080/doc.htm";
  http.Get();
  EXPECT_EQ(http.StatusCode(), 200);
  EXPECT_EQ(body.Bytes(), "ok");
  ASSERT_TRUE(proxy.WaitDone());
  auto got = proxy.Received();
  ASSERT_EQ(got.size(), 2u);
  for (const auto& r : got) {
    EXPECT_EQ(FirstLine(r), "GET http://test.host:8080/doc.htm HTTP/1.0");
    EXPECT_EQ(HeaderValue(r, "Host"), "test.host:8080");
    EXPECT_EQ(HeaderValue(r, "Proxy-Connection"), "Keep-Alive");
    EXPECT_EQ(HeaderValue(r, "Authorization"), "");
  }
  EXPECT_EQ(HeaderValue(got[0], "Proxy-Authorization"), "");
  EXPECT_EQ(HeaderValue(got[1], "Proxy-Authorization"), "Basic " + EncodeBase64Text("pu:pp"));
  EXPECT_EQ(http.ProxyAuthBasicState(), 2);

  // https through the proxy: 501 before any connection is made.
  http.URL = "https://test.host/x";
  EXPECT_THROW(http.Get(), EHttpException);
  EXPECT_EQ(http.StatusCode(), 501);
  EXPECT_EQ(proxy.Accepted(), 2);
}

TEST_F(HttpAuthTest, ProxyNtlmAndServerNtlmWithoutCredentials) {
  std::string challenge(48, '\0');
  challenge.replace(0, 8, std::string("NTLMSSP\0", 8));
  challenge[8] = 2;
  challenge[24] = 9;
  const std::string keep = "Proxy-Connection: Keep-Alive\r\nContent-Length: 0\r\n\r\n";
  LoopbackPeer proxy({[&](PeerConnection& c) {
    c.ReadRequest();
    c.Write("HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: NTLM\r\n" + keep);
    c.ReadRequest();
    c.Write("HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: NTLM " + EncodeBase64Text(challenge) +
            "\r\n" + keep);
    c.ReadRequest();
    // The server behind it wants NTLM too, but no server credentials are set.
    c.Write("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: NTLM\r\nContent-Length: 4\r\n\r\ndeny");
  }});
  http.Proxy = "127.0.0.1:" + proxy.PortText();
  http.ProxyUsername = "pu";
  http.ProxyPassword = "pp";
  http.URL = "http://test.host/doc.htm";
  http.Get();
  EXPECT_EQ(http.StatusCode(), 401);
  EXPECT_EQ(body.Bytes(), "deny");
  EXPECT_EQ(done, std::vector<int>{0});
  EXPECT_EQ(http.ProxyConnection, "Keep-alive");
  EXPECT_EQ(http.ProxyAuthNTLMState(), 4);
  EXPECT_EQ(http.ProxyChallenge().Challenge[0], 9);
  ASSERT_TRUE(proxy.WaitDone());
  ASSERT_EQ(proxy.Accepted(), 1);
  std::string all = proxy.Received()[0];
  std::vector<std::string> requests;
  for (std::size_t at = 0; at < all.size();) {
    std::size_t end = all.find("\r\n\r\n", at) + 4;
    requests.push_back(all.substr(at, end - at));
    at = end;
  }
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(HeaderValue(requests[0], "Proxy-Authorization"), "");
  EXPECT_EQ(HeaderValue(requests[1], "Proxy-Authorization"), "NTLM " + NtlmNegotiateMessage("", ""));
  EXPECT_EQ(HeaderValue(requests[1], "Proxy-Connection"), "Keep-alive");
  std::string auth = HeaderValue(requests[2], "Proxy-Authorization");
  ASSERT_EQ(auth.substr(0, 5), "NTLM ");
  std::string m = DecodeBase64Text(auth.substr(5));
  EXPECT_EQ(m.substr(64, 4), std::string("p\0u\0", 4));
  for (const auto& r : requests) EXPECT_EQ(HeaderValue(r, "Authorization"), "");
}

TEST_F(HttpAuthTest, ChallengesWithoutEndStop) {
  // A server and a proxy that keep asking for each other's credentials: the
  // client gives up after a bounded number of steps.
  LoopbackPeer peer({[](PeerConnection& c) {
    for (int i = 0; i < 40; ++i) {
      if (c.ReadRequest(2000).empty()) return;
      c.Write(
          i % 2 == 0
              ? "HTTP/1.0 401 No\r\nWWW-Authenticate: Basic\r\nConnection: Keep-Alive\r\nContent-Length: 0\r\n\r\n"
              : "HTTP/1.0 407 No\r\nProxy-Authenticate: Basic\r\nConnection: Keep-Alive\r\nContent-Length: 0\r\n\r\n");
    }
  }});
  http.Username = http.ProxyUsername = "u";
  http.Password = http.ProxyPassword = "p";
  http.URL = Url(peer, "/");
  http.Get();
  EXPECT_EQ(done.size(), 1u);
  http.CtrlSocket().Close();
  ASSERT_TRUE(peer.WaitDone(10000));
  std::string all = peer.Received()[0];
  int requests = 0;
  for (auto p = all.find("GET "); p != std::string::npos; p = all.find("GET ", p + 1)) ++requests;
  EXPECT_LE(requests, THttpClient::kMaxAuthSteps + 1);
  EXPECT_GE(requests, 3);
}

TEST_F(HttpAuthTest, ThroughASocksProxy) {
  LoopbackPeer proxy({[](PeerConnection& c) {
    c.ReadCount(3);
    c.Write(AuthBytes({5, 0}));
    c.ReadCount(4 + 1 + 9 + 2);
    c.Write(AuthBytes({5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90}));
    c.ReadRequest();
    c.Write(k200);
  }});
  std::vector<int> socksConnected;
  TCustomAsyncSocket* sender = nullptr;
  http.OnSocksConnected = [&](TCustomAsyncSocket* s, std::uint16_t e) {
    sender = s;
    socksConnected.push_back(e);
  };
  http.SocksServer = "127.0.0.1";
  http.SocksPort = proxy.PortText();  // SocksLevel stays empty: the socket's own 5 holds
  http.URL = "http://127.0.0.1:8080/via.htm";
  http.Get();
  EXPECT_EQ(http.StatusCode(), 200);
  EXPECT_EQ(body.Bytes(), "ok");
  EXPECT_EQ(socksConnected, std::vector<int>{0});
  EXPECT_EQ(sender, &http.CtrlSocket());
  EXPECT_EQ(socketErrors, 0);
  ASSERT_TRUE(proxy.WaitDone());
  std::string got = proxy.Received()[0];
  EXPECT_EQ(got.substr(0, 19), AuthBytes({5, 1, 0, 5, 1, 0, 3, 9}) + "127.0.0.1" + AuthBytes({0x1F, 0x90}));
  EXPECT_EQ(FirstLine(got.substr(19)), "GET /via.htm HTTP/1.0");
}

TEST(HttpEncodeLineTest, Modes) {
  EXPECT_EQ(THttpClient::EncodeLine(1, "user:pass"), "dXNlcjpwYXNz");
  EXPECT_EQ(THttpClient::EncodeLine(2, "a"), "YQ==");
  EXPECT_EQ(THttpClient::EncodeLine(0, "Cat"), "#0V%T");
  EXPECT_EQ(THttpClient::EncodeLine(0, ""), "`");
}

}  // namespace
}  // namespace qx
