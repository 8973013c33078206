/*
 * Drives a socket through a scripted proxy on the loopback interface and checks both sides of the
 * exchange. Each peer script reads and writes fixed bytes, while the test pumps the dispatcher
 * until the expected event or state appears. The fixture's handlers turn callbacks into short
 * strings, so that order and error codes can be compared as one list. What the peer received is
 * compared only after WaitDone, and where a script ends in ReadToEnd the session has to close
 * first. The socket is reused within a test, so the loops clear the recorded events and aim it at
 * the new peer each time.
 */
#include "net/socks_client.h"
#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/line_mode.h"
#include "tests/net/fake_resolver.h"
#include "tests/net/loopback_peer.h"

namespace qx {
namespace {

using test::LoopbackPeer;
using test::PeerConnection;
using test::PumpFor;
using test::PumpUntil;

// Builds the string byte by byte, so zero bytes are kept; a std::string made from a plain literal
// would end at the first one.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// The dispatcher and the resolver are declared before the socket, which holds a pointer to the
// dispatcher. Members are destroyed in reverse order, so the socket goes first while both still
// exist. Keep this order when adding members.
class SocksTest : public ::testing::Test {
 protected:
  SocksTest() : s(&d) {
    s.OnSessionConnected = [this](TCustomAsyncSocket*, std::uint16_t e) {
      events.push_back("connected " + std::to_string(e));
    };
    s.OnSessionClosed = [this](TCustomAsyncSocket*, std::uint16_t e) {
      events.push_back("closed " + std::to_string(e));
      closed = true;
    };
    s.OnSocksError = [this](TCustomAsyncSocket*, int e, const std::string& m) {
      events.push_back("socks error " + std::to_string(e) + " " + m);
    };
    s.OnSocksConnected = [this](TCustomAsyncSocket*, std::uint16_t e) {
      events.push_back("proxy " + std::to_string(e));
    };
    s.OnSocksAuthState = [this](TCustomAsyncSocket*, TSocksAuthState a) { auth.push_back(a); };
    s.OnDataAvailable = [this](TCustomAsyncSocket* sock, std::uint16_t) {
      // The count is taken before ReceiveString, which consumes the bytes. A read that yields
      // nothing is not recorded, so it cannot disturb the event lists.
      int n = sock->RcvdCount();
      std::string got = sock->ReceiveString();
      if (!got.empty()) events.push_back("data " + std::to_string(n) + " " + got);
    };
    s.OnError = [this](TCustomAsyncSocket* sock) { errors.push_back(sock->LastErrorText); };
  }
  // Sets destination and proxy together. It has to be called before each proxied connect, since
  // closing a session clears the proxy server. Port 8080 is 0x1F90, which appears in the expected
  // requests as the bytes 1F 90.
  void Aim(const LoopbackPeer& peer, const std::string& level, const std::string& host = "dest.example") {
    s.SetAddr(host);
    s.SetPort("8080");
    s.SetSocksServer(" 127.0.0.1 ");
    s.SetSocksPort(peer.PortText());
    s.SetSocksLevel(level);
  }

  TPollDispatcher d;
  test::ScopedFakeResolver resolver;
  TAsyncSocket s;
  std::vector<std::string> events, errors;
  std::vector<TSocksAuthState> auth;
  bool closed = false;
};

// Version 5, command 1 (connect), a reserved zero, address type 3 (a name), the length 12 of
// "dest.example", the name, then the port with its high byte first.
const std::string kRequest5 = Bytes({5, 1, 0, 3, 12}) + "dest.example" + Bytes({0x1F, 0x90});
const std::string kReply5 = Bytes({5, 0, 0, 1, 10, 1, 2, 3, 0x04, 0x38});

TEST_F(SocksTest, Level5WithoutAuthenticationAndDataBehindTheReply) {
  for (bool single : {false, true}) {
    events.clear();
    closed = false;
    LoopbackPeer peer({[single](PeerConnection& c) {
      c.ReadCount(3);
      c.Write(Bytes({5, 0}), single);
      c.ReadCount(kRequest5.size());
      c.Write(kReply5 + "hello", single);
      // Keeps the peer's side open until the client closes, so the closed event comes from
      // s.Close() and not from the proxy.
      c.ReadToEnd();
    }});
    Aim(peer, "5");
    s.Connect();
    auto data = [&] {
      std::string all;
      // An entry reads "data <count> <text>", so the text starts after the last space. This works
      // only while the payload itself has no spaces.
      for (const auto& e : events)
        if (e.rfind("data ", 0) == 0) all += e.substr(e.rfind(' ') + 1);
      return all;
    };
    ASSERT_TRUE(PumpUntil(d, [&] { return data() == "hello"; }));
    s.Close();
    ASSERT_TRUE(peer.WaitDone());
    // The greeting offers one method, 0 for no authentication, and the connect request follows it.
    EXPECT_EQ(peer.Received()[0], Bytes({5, 1, 0}) + kRequest5);
    EXPECT_EQ(s.SocksReplyAddr(), "10.1.2.3");
    EXPECT_EQ(s.SocksReplyPort(), "1080");
    if (!single) {
      // Data in the same read as the reply comes right after the connect.
      EXPECT_EQ(events, (std::vector<std::string>{"proxy 0", "connected 0", "data 5 hello", "closed 0"}));
    } else {
      // In this round the data may arrive in several reads, so only the connect's place and the
      // joined text are fixed.
      EXPECT_EQ(events[1], "connected 0");
      EXPECT_EQ(data(), "hello");
    }
    // A close forgets the proxy: it is named again before each connect.
    EXPECT_FALSE(s.SocksServerIsSet());
    EXPECT_EQ(s.SocksServer(), "");
    EXPECT_EQ(s.SocksLevel(), "5");
    EXPECT_EQ(s.SocksPhase(), TCustomSocksAsyncSocket::socksData);
  }
}

TEST_F(SocksTest, Level5WithUserNameAndBoundName) {
  const std::string bound(200, 'n');  // longer than the old 127-byte reply buffer held
  // Choosing method 2 asks for a user name. The client then sends 11 bytes: version 1, length 4,
  // "user", length 4, "pass". The final reply carries a name of 200 bytes and the port bytes 01
  // 00, which read as 256.
  LoopbackPeer peer({[&](PeerConnection& c) {
    c.ReadCount(3);
    c.Write(Bytes({5, 2}));
    c.ReadCount(11);
    c.Write(Bytes({1, 0}));
    c.ReadCount(kRequest5.size());
    c.Write(Bytes({5, 0, 0, 3, 200}) + bound + Bytes({0x01, 0x00}), true);
    c.ReadToEnd();
  }});
  Aim(peer, "5");
  s.SocksAuthentication = socksAuthenticateUsercode;
  s.SocksUsercode = "user";
  s.SocksPassword = "pass";
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return events.size() >= 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"proxy 0", "connected 0"}));
  EXPECT_EQ(auth, (std::vector<TSocksAuthState>{sasStarting, sasSucceeded}));
  EXPECT_EQ(s.SocksReplyAddr(), bound);
  EXPECT_EQ(s.SocksReplyPort(), "256");
  s.Close();
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Received()[0], Bytes({5, 1, 2, 1, 4}) + "user" + Bytes({4}) + "pass" + kRequest5);
}

TEST_F(SocksTest, Level4And4ARequests) {
  struct Case {
    std::string level, host, user, request;
  };
  const Case cases[] = {
      {"4a", "dest.example", "", Bytes({4, 1, 0x1F, 0x90, 0, 0, 0, 1, 0}) + "dest.example" + Bytes({0})},
      {"4", "127.0.0.1", "bob", Bytes({4, 1, 0x1F, 0x90, 127, 0, 0, 1}) + "bob" + Bytes({0})},
      {"4", "localhost", "", Bytes({4, 1, 0x1F, 0x90, 127, 0, 0, 1, 0})},
  };
  for (const auto& c : cases) {
    events.clear();
    LoopbackPeer peer({[&](PeerConnection& p) {
      p.ReadCount(c.request.size());
      // A level 4 reply has 8 bytes: a zero, code 90 for granted, and six more. The "xy" behind it
      // belongs to the destination and must reach the application as data.
      p.Write(Bytes({0, 90, 0, 0, 0, 0, 0, 0}) + "xy", true);
      p.ReadToEnd();
    }});
    Aim(peer, c.level, c.host);
    EXPECT_EQ(s.SocksLevel(), UpperCase(c.level));
    s.SocksUsercode = c.user;
    s.Connect();
    // The two data bytes may come in one read or two.
    auto data = [&] {
      std::string all;
      for (const auto& e : events)
        if (e.rfind("data ", 0) == 0) all += e.substr(e.rfind(' ') + 1);
      return all;
    };
    ASSERT_TRUE(PumpUntil(d, [&] { return data() == "xy"; })) << c.level;
    EXPECT_EQ(events[0], "proxy 0");
    EXPECT_EQ(events[1], "connected 0");
    s.Close();
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Received()[0], c.request) << c.level << " " << c.host;
  }
}

TEST_F(SocksTest, FailuresEndTheSession) {
  // One failing answer and what it must lead to. An empty requestReply in a level 5 row means that
  // the session ends before a connect request is sent, so the peer must not wait for one.
  struct Case {
    const char* name;
    std::string level;
    bool usercode;
    std::string greetingReply, authReply, requestReply;
    int code;
    std::string message;
  };
  const std::string level4Request = Bytes({4, 1, 0x1F, 0x90, 0, 0, 0, 1, 0}) + "dest.example" + Bytes({0});
  const std::vector<Case> cases = {
      {"no method", "5", false, Bytes({5, 0xFF}), "", "", 20003, "authentification method not acceptable"},
      {"version", "5", false, Bytes({4, 0}), "", "", 20002, "socks version error"},
      {"auth refused", "5", true, Bytes({5, 2}), Bytes({1, 1}), "", 20015, "socks authentication failed"},
      {"auth version", "5", true, Bytes({5, 2}), Bytes({5, 0}), "", 20002, "socks version error"},
      {"general", "5", false, Bytes({5, 0}), "", Bytes({5, 1}), 20004, "general SOCKS server failure"},
      {"ruleset", "5", false, Bytes({5, 0}), "", Bytes({5, 2}), 20005, "connection not allowed by ruleset"},
      {"net", "5", false, Bytes({5, 0}), "", Bytes({5, 3}), 20006, "network unreachable"},
      {"host", "5", false, Bytes({5, 0}), "", Bytes({5, 4}), 20007, "host unreachable"},
      {"refused", "5", false, Bytes({5, 0}), "", Bytes({5, 5}), 20008, "connection refused"},
      {"ttl", "5", false, Bytes({5, 0}), "", Bytes({5, 6}), 20009, "time to live expired"},
      {"command", "5", false, Bytes({5, 0}), "", Bytes({5, 7}), 20010, "command not supported"},
      {"atype", "5", false, Bytes({5, 0}), "", Bytes({5, 8}), 20011, "address type not supported"},
      {"unassigned", "5", false, Bytes({5, 0}), "", Bytes({5, 9}), 20012, "unassigned error #9"},
      {"ipv6 reply", "5", false, Bytes({5, 0}), "", Bytes({5, 0, 0, 4, 0}), 20011, "address type not supported"},
      {"4 rejected", "4A", false, "", "", Bytes({0, 91, 0, 0, 0, 0, 0, 0}), 20016, "request rejected or failed"},
      {"4 refused", "4A", false, "", "", Bytes({0, 92, 0, 0, 0, 0, 0, 0}), 20008, "connection refused"},
      {"4 auth", "4A", false, "", "", Bytes({0, 93, 0, 0, 0, 0, 0, 0}), 20015, "authentification failed"},
      {"4 other", "4A", false, "", "", Bytes({0, 94, 0, 0, 0, 0, 0, 0}), 20012, "unassigned error #94"},
      {"4 version", "4A", false, "", "", Bytes({4, 90, 0, 0, 0, 0, 0, 0}), 20002, "socks version error"},
  };
  for (const auto& c : cases) {
    events.clear();
    auth.clear();
    closed = false;
    LoopbackPeer peer({[&](PeerConnection& p) {
      if (c.level == "5") {
        p.ReadCount(3);
        p.Write(c.greetingReply);
        if (c.usercode) {
          p.ReadCount(3);  // 01, and two empty names
          p.Write(c.authReply);
        }
        if (!c.requestReply.empty()) {
          p.ReadCount(kRequest5.size());
          // Most level 5 failure replies here are only two bytes long, and the peer then waits for
          // the close. The client must decide on the second byte; if it waited for a whole reply,
          // the pump would never see the session close.
          p.Write(c.requestReply);
        }
      } else {
        p.ReadCount(level4Request.size());
        p.Write(c.requestReply);
      }
      p.ReadToEnd();
    }});
    Aim(peer, c.level);
    s.SocksAuthentication = c.usercode ? socksAuthenticateUsercode : socksNoAuthentication;
    s.SocksUsercode = "";
    s.SocksPassword = "";
    s.Connect();
    ASSERT_TRUE(PumpUntil(d, [&] { return closed; })) << c.name;
    const std::string code = std::to_string(c.code);
    // The proxy itself was reached, hence "proxy 0". The failure code is then repeated in the
    // error, the connect and the close events, in that order.
    EXPECT_EQ(events, (std::vector<std::string>{"proxy 0", "socks error " + code + " " + c.message, "connected " + code,
                                                "closed " + code}))
        << c.name;
    if (c.usercode) {
      // A refused user name or a wrong version leaves only sasStarting; sasFailed is seen when the
      // proxy closes during the check, as in the next test.
      EXPECT_EQ(auth, std::vector<TSocksAuthState>{sasStarting}) << c.name;
    }
    // The next row reuses this socket, and the proxy settings can be changed only in the closed
    // state.
    EXPECT_EQ(s.State(), wsClosed);
    ASSERT_TRUE(peer.WaitDone());
  }
}

TEST_F(SocksTest, ProxyClosingDuringTheExchange) {
  // The proxy goes away while the user name is checked: the session ends as a
  // failed connect, not as a quiet close.
  LoopbackPeer peer({[](PeerConnection& p) {
    p.ReadCount(3);
    p.Write(Bytes({5, 2}));
    // The whole authentication request: version 1, length 1, "u", length 1, "p". The peer then
    // closes without answering it.
    p.ReadCount(5);
    p.Close();
  }});
  Aim(peer, "5");
  s.SocksAuthentication = socksAuthenticateUsercode;
  s.SocksUsercode = "u";
  s.SocksPassword = "p";
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return closed; }));
  EXPECT_EQ(auth, (std::vector<TSocksAuthState>{sasStarting, sasFailed}));
  EXPECT_EQ(events, (std::vector<std::string>{"proxy 0", "socks error 10054 data receive error", "connected 10054",
                                              "closed 10054"}));
}

TEST_F(SocksTest, Level4LookupFailure) {
  // Level 4 sends an address: a destination that does not resolve ends the
  // session before the request, with no connect event.
  LoopbackPeer peer({[](PeerConnection& p) { p.ReadToEnd(); }});
  Aim(peer, "4", "nowhere.host");
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return closed; }));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], "proxy 0");
  // Only the start of the message and the host name in it are checked, so the rest of the wording
  // may vary.
  EXPECT_EQ(events[1].rfind("socks error 20017 ESocketException ", 0), 0u) << events[1];
  EXPECT_NE(events[1].find("nowhere.host"), std::string::npos) << events[1];
  EXPECT_EQ(events[2], "closed 20017");
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Received()[0], "");
}

TEST_F(SocksTest, RequestsThatDoNotFitAreRefused) {
  // A request the proxy's protocol cannot carry ends the session at once
  // with an event that names what is too long, instead of leaving it hanging;
  // nothing of it is sent.
  struct Case {
    std::string level, user, password, host;
    std::string sentFirst;  // what the proxy received before the refusal
    std::string message;
  } cases[] = {
      {"5", "", "", std::string(123, 'h'), Bytes({5, 1, 0}),
       "host name of 123 bytes too long for the connect request (at most 122)"},
      {"5", std::string(100, 'u'), std::string(26, 'p'), "dest.example", Bytes({5, 1, 2}),
       "user name and password of 126 bytes too long for the authentication request (at most 125)"},
      {"4", std::string(120, 'u'), "", "127.0.0.1", "",
       "user name of 120 bytes too long for the connect request (at most 119)"},
      {"4A", std::string(60, 'u'), "", std::string(59, 'h'), "",
       "user name and host name of 119 bytes too long for the connect request (at most 118)"},
  };
  for (const Case& c : cases) {
    events.clear();
    closed = false;
    // Only the row that tests the authentication limit logs in. The long host name row needs the
    // plain greeting to get as far as the connect request.
    const bool auth5 = c.level == "5" && !c.user.empty();
    LoopbackPeer peer({[&](PeerConnection& p) {
      if (c.level == "5") {
        p.ReadCount(3);
        p.Write(Bytes({5, auth5 ? 2 : 0}));
      }
      p.ReadToEnd();
    }});
    Aim(peer, c.level, c.host);
    s.SocksUsercode = c.user;
    s.SocksPassword = c.password;
    s.SocksAuthentication = auth5 ? socksAuthenticateUsercode : socksNoAuthentication;
    s.Connect();
    ASSERT_TRUE(PumpUntil(d, [&] { return closed; })) << c.message;
    EXPECT_EQ(events, (std::vector<std::string>{"proxy 0", "socks error 20013 " + c.message, "connected 20013",
                                                "closed 20013"}));
    ASSERT_TRUE(peer.WaitDone());
    // In level 5 the greeting is already out when the length is checked, so the peer holds those
    // three bytes. Level 4 has no greeting and the peer holds nothing.
    EXPECT_EQ(peer.Received()[0], c.sentFirst) << c.message;
  }
  // These settings stay on the socket between sessions, and the loop below sets only the user
  // name.
  s.SocksUsercode.clear();
  s.SocksPassword.clear();
  s.SocksAuthentication = socksNoAuthentication;

  // At the limits themselves the requests go out whole.
  struct Fits {
    std::string level, user, host;
    std::size_t requestSize;
  } fits[] = {
      {"5", "", std::string(122, 'h'), 7 + 122},
      {"4", std::string(119, 'u'), "127.0.0.1", 128},
      {"4A", std::string(60, 'u'), std::string(58, 'h'), 128},
  };
  for (const Fits& f : fits) {
    events.clear();
    closed = false;
    const std::size_t greeting = f.level == "5" ? 3 : 0;
    LoopbackPeer peer({[&](PeerConnection& p) {
      if (greeting) {
        p.ReadCount(greeting);
        p.Write(Bytes({5, 0}));
      }
      p.ReadCount(f.requestSize);
      // The peer closes without replying, so these sessions fail too. What counts is that the full
      // request arrived and that no event speaks of a length.
      p.Close();
    }});
    Aim(peer, f.level, f.host);
    s.SocksUsercode = f.user;
    s.Connect();
    ASSERT_TRUE(PumpUntil(d, [&] { return closed; })) << f.level;
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Received()[0].size(), greeting + f.requestSize) << f.level;
    for (const std::string& e : events) EXPECT_EQ(e.find("too long"), std::string::npos) << e;
  }
  s.SocksUsercode.clear();
}

TEST_F(SocksTest, PropertiesAndRefusals) {
  s.SetSocksLevel("4a");
  EXPECT_EQ(s.SocksLevel(), "4A");
  // A refused level is reported and the old one is kept. Both calls add the same message, which is
  // why it stands twice in the list below.
  s.SetSocksLevel("6");
  s.SetSocksLevel("");
  EXPECT_EQ(s.SocksLevel(), "4A");
  s.SetSocksPort(" 1080 ");
  EXPECT_EQ(s.SocksPort(), "1080");
  s.SetSocksServer("127.0.0.1");
  s.SetAddr("127.0.0.1");
  s.SetPort("80");
  s.Listen();
  s.SetProto("udp");
  s.Connect();
  EXPECT_EQ(errors, (std::vector<std::string>{"Invalid socks level. Must be 4, 4A or 5.",
                                              "Invalid socks level. Must be 4, 4A or 5.",
                                              "Listening is not supported thru socks server",
                                              "tcp is the only protocol supported thru socks server"}));
  EXPECT_EQ(s.State(), wsClosed);

  // Without an error handler the refusals raise; outside the closed state
  // nothing may change.
  TAsyncSocket raw(&d);
  EXPECT_THROW(raw.SetSocksLevel("6"), ESocketException);
  LoopbackPeer peer({[](PeerConnection& p) { p.ReadToEnd(); }});
  errors.clear();
  s.SetProto("tcp");
  // An empty server name turns the proxy off, so this connect goes straight to the peer at the
  // address set above.
  s.SetSocksServer("");
  s.SetPort(peer.PortText());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
  s.SetSocksLevel("5");
  s.SetSocksPort("1");
  s.SetSocksServer("h");
  EXPECT_EQ(errors,
            (std::vector<std::string>{"Can't change socks level if not closed", "Can't change socks port if not closed",
                                      "Can't change socks server if not closed"}));
  // Ends the peer's ReadToEnd.
  s.Close();
}

}  // namespace
}  // namespace qx
