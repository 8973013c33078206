#include "net/async_socket.h"
#include "net/line_mode.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/fake_resolver.h"
#include "tests/net/loopback_peer.h"

namespace qx {
namespace {

using test::LoopbackPeer;
using test::PeerConnection;
using test::PumpFor;
using test::PumpUntil;

class AsyncSocketTest : public ::testing::Test {
 protected:
  // A socket that records what happens to it.
  struct Recorder {
    std::vector<TSocketState> states;
    std::vector<int> connected, closed, dns, sent;
    int errors = 0;
    std::string data;
    void Attach(TCustomAsyncSocket& s, bool readData = true) {
      s.OnChangeState = [this](TCustomAsyncSocket*, TSocketState, TSocketState n) { states.push_back(n); };
      s.OnSessionConnected = [this](TCustomAsyncSocket*, std::uint16_t e) { connected.push_back(e); };
      s.OnSessionClosed = [this](TCustomAsyncSocket*, std::uint16_t e) { closed.push_back(e); };
      s.OnDnsLookupDone = [this](TCustomAsyncSocket*, std::uint16_t e) { dns.push_back(e); };
      s.OnDataSent = [this](TCustomAsyncSocket*, std::uint16_t e) { sent.push_back(e); };
      if (readData)
        s.OnDataAvailable = [this](TCustomAsyncSocket* sock, std::uint16_t) { data += sock->ReceiveString(); };
    }
  };

  void Aim(TCustomAsyncSocket& s, int port) {
    s.SetAddr("127.0.0.1");
    s.SetPort(std::to_string(port));
  }

  TPollDispatcher d;
  test::ScopedFakeResolver resolver;
};

TEST_F(AsyncSocketTest, ConnectSendReceiveClose) {
  LoopbackPeer peer({[](PeerConnection& c) {
    c.ReadUntil("hello");
    c.Write("world", /*singleBytes=*/true);
    c.ReadToEnd();
  }});
  TAsyncSocket s(&d);
  Recorder r;
  r.Attach(s);
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return !r.connected.empty(); }));
  EXPECT_EQ(r.connected, std::vector<int>{0});
  EXPECT_EQ(s.State(), wsConnected);
  EXPECT_EQ(s.PeerAddr(), "127.0.0.1");
  EXPECT_EQ(s.PeerPort(), peer.PortText());
  EXPECT_EQ(s.SendString("hello"), 5);
  ASSERT_TRUE(PumpUntil(d, [&] { return r.data == "world"; }));
  EXPECT_EQ(s.ReadCount(), 5);
  s.Close();
  s.Close();  // silent the second time
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Received()[0], "hello");
  EXPECT_EQ(r.states, (std::vector<TSocketState>{wsOpened, wsConnecting, wsConnected, wsClosed}));
  EXPECT_EQ(r.closed, std::vector<int>{0});
  // The texts stay, but a new session needs them assigned again.
  EXPECT_EQ(s.Addr(), "127.0.0.1");
  EXPECT_EQ(s.Port(), peer.PortText());
  try {
    s.Connect();
    FAIL();
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "Connect: No Port Specified");
  }
}

TEST_F(AsyncSocketTest, RefusedConnectionArrivesAsConnectEvent) {
  TAsyncSocket s(&d);
  Recorder r;
  r.Attach(s);
  Aim(s, test::ClosedPort());
  s.Connect();
  EXPECT_TRUE(r.connected.empty());  // never from inside Connect
  ASSERT_TRUE(PumpUntil(d, [&] { return !r.closed.empty(); }));
  EXPECT_EQ(r.connected, std::vector<int>{WSAECONNREFUSED});
  EXPECT_EQ(r.closed.size(), 1u);
  EXPECT_EQ(r.states, (std::vector<TSocketState>{wsOpened, wsConnecting, wsConnected, wsClosed}));
  EXPECT_EQ(s.SocketHandle(), -1);
}

TEST_F(AsyncSocketTest, PreconditionsReportOnceWithoutSocket) {
  struct Case {
    const char* name;
    std::function<void(TAsyncSocket&)> setup;
    std::function<void(TAsyncSocket&)> act;
    const char* text;
  };
  LoopbackPeer peer({[](PeerConnection& c) { c.ReadToEnd(); }});
  const Case cases[] = {
      {"no addr", [](TAsyncSocket& s) { s.SetPort("80"); }, [](TAsyncSocket& s) { s.Connect(); },
       "Connect: No IP Address Specified"},
      {"no port", [](TAsyncSocket& s) { s.SetAddr("127.0.0.1"); }, [](TAsyncSocket& s) { s.Connect(); },
       "Connect: No Port Specified"},
      {"no proto",
       [](TAsyncSocket& s) {
         s.SetAddr("127.0.0.1");
         s.SetPort("80");
         s.SetProto("");
       },
       [](TAsyncSocket& s) { s.Connect(); }, "Connect: No Protocol Specified"},
      {"bad host",
       [](TAsyncSocket& s) {
         s.SetAddr("no.such.host");
         s.SetPort("80");
       },
       [](TAsyncSocket& s) { s.Connect(); },
       "connect: AsyncSocketResolveHost: Cannot convert host address 'no.such.host', Error #11001"},
  };
  for (bool withHandler : {false, true}) {
    for (const auto& c : cases) {
      TAsyncSocket s(&d);
      int errors = 0;
      if (withHandler) s.OnError = [&](TCustomAsyncSocket*) { ++errors; };
      c.setup(s);
      if (withHandler) {
        c.act(s);
        EXPECT_EQ(errors, 1) << c.name;
        EXPECT_EQ(s.LastErrorText, c.text) << c.name;
      } else {
        try {
          c.act(s);
          ADD_FAILURE() << c.name;
        } catch (const ESocketException& e) {
          EXPECT_STREQ(e.what(), c.text) << c.name;
        }
      }
      EXPECT_EQ(s.SocketHandle(), -1) << c.name;
      EXPECT_EQ(s.State(), wsClosed) << c.name;
    }
  }
  // In use: a second Connect and property changes are refused; values stay.
  TAsyncSocket s(&d);
  int errors = 0;
  s.OnError = [&](TCustomAsyncSocket*) { ++errors; };
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
  s.Connect();
  EXPECT_EQ(s.LastErrorText, "Connect: Socket already in use");
  s.SetPort("81");
  EXPECT_EQ(s.LastErrorText, "Cannot change Port if not closed");
  EXPECT_EQ(s.Port(), peer.PortText());
  s.SetAddr("127.0.0.2");
  EXPECT_EQ(s.LastErrorText, "Cannot change Addr if not closed");
  EXPECT_EQ(errors, 3);
  EXPECT_EQ(s.State(), wsConnected);
  s.Close();
}

TEST_F(AsyncSocketTest, NameLookups) {
  TAsyncSocket s(&d);
  Recorder r;
  r.Attach(s);
  // A dotted address answers before the call returns.
  s.DnsLookup("127.0.0.1");
  EXPECT_EQ(r.dns, std::vector<int>{0});
  EXPECT_EQ(s.DnsResult(), "127.0.0.1");
  // A name answers later, from the loop, with every address.
  r.dns.clear();
  s.DnsLookup("test.host");
  EXPECT_TRUE(r.dns.empty());
  ASSERT_TRUE(PumpUntil(d, [&] { return !r.dns.empty(); }));
  EXPECT_EQ(r.dns, std::vector<int>{0});
  EXPECT_EQ(s.DnsResult(), "127.0.0.1");
  EXPECT_EQ(s.DnsResultList(), (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
  // The broadcast address is looked up as a name; unknown names give 11001.
  r.dns.clear();
  s.DnsLookup("255.255.255.255");
  ASSERT_TRUE(PumpUntil(d, [&] { return !r.dns.empty(); }));
  EXPECT_EQ(r.dns, std::vector<int>{WSAHOST_NOT_FOUND});
  r.dns.clear();
  s.DnsLookup("again.host");
  ASSERT_TRUE(PumpUntil(d, [&] { return !r.dns.empty(); }));
  EXPECT_EQ(r.dns, std::vector<int>{WSATRY_AGAIN});
  // A second lookup silently replaces the first, whose late answer is dropped.
  r.dns.clear();
  s.DnsLookup("slow.host");
  s.DnsLookup("localhost");
  ASSERT_TRUE(PumpUntil(d, [&] { return !r.dns.empty(); }));
  PumpFor(d, 400);
  EXPECT_EQ(r.dns, std::vector<int>{0});
  EXPECT_EQ(s.DnsResult(), "127.0.0.1");
  // Cancelling reports 10004; cancelling nothing reports nothing.
  r.dns.clear();
  s.DnsLookup("slow.host");
  s.CancelDnsRequest();
  s.CancelDnsRequest();
  PumpFor(d, 400);
  EXPECT_EQ(r.dns, std::vector<int>{WSAEINTR});
  // Reverse lookup and the empty name.
  r.dns.clear();
  s.ReverseDnsLookup("127.0.0.1");
  ASSERT_TRUE(PumpUntil(d, [&] { return !r.dns.empty(); }));
  EXPECT_EQ(s.DnsResult(), "localhost");
  r.dns.clear();
  s.OnError = [](TCustomAsyncSocket*) {};
  s.DnsLookup("");
  EXPECT_EQ(r.dns, std::vector<int>{WSAEINVAL});
  EXPECT_EQ(s.LastErrorText, "DNS lookup: invalid host name.");
}

TEST_F(AsyncSocketTest, DestroyedDuringLookupHearsNothing) {
  std::vector<int> dns;
  {
    auto s = std::make_unique<TAsyncSocket>(&d);
    s->OnDnsLookupDone = [&](TCustomAsyncSocket*, std::uint16_t e) { dns.push_back(e); };
    s->DnsLookup("slow.host");
  }
  PumpFor(d, 450);
  EXPECT_TRUE(dns.empty());
}

TEST_F(AsyncSocketTest, SendQueueBlocksAndOrder) {
  TAsyncSocket s(&d);
  std::string data(3000, 'a');
  s.AppendToSendBuffer(data.data(), 3000);
  ASSERT_EQ(s.SendQueueBlocks(), 3u);
  EXPECT_EQ(s.SendQueueBlock(0)->WrittenCount(), 1460);
  EXPECT_EQ(s.SendQueueBlock(1)->WrittenCount(), 1460);
  EXPECT_EQ(s.SendQueueBlock(2)->WrittenCount(), 80);
  EXPECT_FALSE(s.SendQueueEmpty());
}

TEST_F(AsyncSocketTest, LargeSendToSlowReaderArrivesWhole) {
  // Many times what the connection's buffers take (both are kept small), in
  // a pattern that shows misordering.
  std::string payload(2u << 20, '\0');
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((i * 7 + i / 251) % 253);
  std::atomic<bool> sendReturned{false};
  LoopbackPeer peer({[&](PeerConnection& c) {
    // Reads nothing until the send call has returned: the sender has to park.
    while (!sendReturned) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    c.ReadCount(payload.size(), 60000);
    c.Write("done");
    c.ReadToEnd();
  }});
  peer.SetReceiveBuffer(32 << 10);
  TAsyncSocket s(&d);
  Recorder r;
  r.Attach(s);
  std::int64_t sentBytes = 0;
  int sendCalls = 0;
  s.OnSendData = [&](TCustomAsyncSocket*, int n) {
    sentBytes += n;
    ++sendCalls;
  };
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
  const int small = 64 << 10;
  ::setsockopt(s.SocketHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ASSERT_TRUE(PumpUntil(d, [&] { return !r.sent.empty(); }));  // the write notice that follows the connect
  r.sent.clear();
  EXPECT_EQ(s.Send(payload.data(), static_cast<int>(payload.size())), static_cast<int>(payload.size()));
  sendReturned = true;
  EXPECT_FALSE(s.SendQueueEmpty());  // the network could not take it all at once
  EXPECT_TRUE(r.sent.empty());
  ASSERT_TRUE(PumpUntil(
      d, [&] { return r.data == "done"; }, 60000));
  EXPECT_EQ(sentBytes, static_cast<std::int64_t>(payload.size()));
  EXPECT_GT(sendCalls, 1);
  EXPECT_EQ(r.sent.size(), 1u);  // once, when the queue drained
  s.Close();
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_TRUE(peer.Received()[0].substr(0, payload.size()) == payload);
}

TEST_F(AsyncSocketTest, DataSentComesAfterSendReturns) {
  LoopbackPeer peer({[](PeerConnection& c) { c.ReadToEnd(); }});
  TAsyncSocket s(&d);
  Recorder r;
  r.Attach(s);
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
  ASSERT_TRUE(PumpUntil(d, [&] { return !r.sent.empty(); }));  // the write notice that follows the connect
  r.sent.clear();
  bool inSend = true;
  bool sentInside = false;
  s.OnDataSent = [&](TCustomAsyncSocket*, std::uint16_t) {
    sentInside = sentInside || inSend;
    r.sent.push_back(0);
  };
  s.SendString("abc");
  inSend = false;
  EXPECT_TRUE(r.sent.empty());
  ASSERT_TRUE(PumpUntil(d, [&] { return !r.sent.empty(); }));
  EXPECT_FALSE(sentInside);
  s.Close();
}

TEST_F(AsyncSocketTest, PeerCloseDeliversPendingDataFirst) {
  for (bool noLoop : {false, true}) {
    std::string big(30000, 'z');
    LoopbackPeer peer({[&](PeerConnection& c) {
      c.Write("abcdef", /*singleBytes=*/true);
      c.Write(big);
      c.Close();
    }});
    TAsyncSocket s(&d);
    Recorder r;
    r.Attach(s, false);
    if (noLoop) s.ComponentOptions = SocketOption(wsoNoReceiveLoop);
    std::string got;
    bool closedBeforeAll = false;
    s.OnDataAvailable = [&](TCustomAsyncSocket* sock, std::uint16_t) {
      char buf[2];
      int n = sock->Receive(buf, 2);  // two bytes at a time
      if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    };
    s.OnSessionClosed = [&](TCustomAsyncSocket*, std::uint16_t e) {
      closedBeforeAll = got.size() < 6 + big.size();
      r.closed.push_back(e);
    };
    Aim(s, peer.Port());
    s.Connect();
    ASSERT_TRUE(PumpUntil(
        d, [&] { return !r.closed.empty(); }, 120000))
        << noLoop;
    PumpFor(d, 20);
    EXPECT_FALSE(closedBeforeAll) << noLoop;
    EXPECT_EQ(got, "abcdef" + big) << noLoop;
    EXPECT_EQ(r.closed, std::vector<int>{0}) << noLoop;
    EXPECT_EQ(s.State(), wsClosed);
  }
}

TEST_F(AsyncSocketTest, WithoutHandlerDataIsDropped) {
  LoopbackPeer peer({[](PeerConnection& c) {
    c.Write(std::string(5000, 'q'));
    c.Close();
  }});
  TAsyncSocket s(&d);
  Recorder r;
  r.Attach(s, false);
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return !r.closed.empty(); }));
  EXPECT_EQ(s.ReadCount(), 0);
  EXPECT_EQ(r.closed.size(), 1u);
}

TEST_F(AsyncSocketTest, HandlerEndsReceiveLoopWithMinusOne) {
  LoopbackPeer peer({[](PeerConnection& c) {
    c.Write("0123456789");
    c.ReadToEnd();
  }});
  TAsyncSocket s(&d);
  Recorder r;
  r.Attach(s, false);
  int events = 0;
  std::vector<int> afterEvent;
  std::string got;
  s.OnDataAvailable = [&](TCustomAsyncSocket* sock, std::uint16_t) {
    ++events;
    char c;
    if (sock->Receive(&c, 1) == 1) got += c;
    sock->SetLastError(-1);
  };
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return got.size() == 10; }));
  EXPECT_EQ(events, 10);
  EXPECT_EQ(s.LastError(), 0);
  s.Close();
}

TEST_F(AsyncSocketTest, ResetByPeerClosesOnceWithItsCode) {
  LoopbackPeer peer({[](PeerConnection& c) {
    c.ReadUntil("x");
    c.Reset();
  }});
  TAsyncSocket s(&d);
  Recorder r;
  r.Attach(s);
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
  s.SendString("x");
  ASSERT_TRUE(PumpUntil(d, [&] { return !r.closed.empty(); }));
  PumpFor(d, 30);
  EXPECT_EQ(r.closed, std::vector<int>{WSAECONNRESET});
  EXPECT_EQ(s.State(), wsClosed);
  // Sending on the closed socket: the error, not a signal.
  s.OnError = [](TCustomAsyncSocket*) {};
  EXPECT_EQ(s.SendString("more"), -1);
}

TEST_F(AsyncSocketTest, SendWhileConnectingClosesWithNotConnected) {
  LoopbackPeer peer({[](PeerConnection& c) { c.ReadToEnd(); }, [](PeerConnection& c) { c.ReadToEnd(); }});
  for (bool withHandler : {true, false}) {
    TAsyncSocket s(&d);
    Recorder r;
    r.Attach(s);
    int errors = 0;
    if (withHandler) s.OnError = [&](TCustomAsyncSocket*) { ++errors; };
    Aim(s, peer.Port());
    s.Connect();
    ASSERT_EQ(s.State(), wsConnecting);
    if (withHandler) {
      EXPECT_EQ(s.SendString("x"), -1);
      EXPECT_EQ(errors, 1);
    } else {
      try {
        s.SendString("x");
        FAIL();
      } catch (const ESocketException& e) {
        EXPECT_STREQ(e.what(), "Error 10057 in function Send\r\nSocket is not connected");
      }
    }
    EXPECT_EQ(r.closed, std::vector<int>{WSAENOTCONN});
    EXPECT_EQ(s.State(), wsClosed);
    PumpFor(d, 30);
    EXPECT_EQ(r.closed.size(), 1u);  // the late connect notice is dropped
  }
}

TEST_F(AsyncSocketTest, AbortDropsQueuedData) {
  LoopbackPeer peer({[](PeerConnection& c) { c.ReadToEnd(); }});
  TAsyncSocket s(&d);
  Recorder r;
  r.Attach(s);
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
  s.AppendToSendBuffer("queued", 6);
  s.Abort();
  EXPECT_EQ(s.SendQueueBlocks(), 0u);
  EXPECT_EQ(r.closed, std::vector<int>{0});
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Received()[0], "");
}

// A plain close hands everything sent before it to the peer: what Send still
// queues (the system takes little of it at once), and what the system holds
// but has not yet put on the wire. The close does not wait for the peer: the
// peer reads nothing until the close has returned, so a close that waited for
// it would never return before its flush time and would lose the payload.
TEST_F(AsyncSocketTest, CloseDeliversEverythingSentBeforeIt) {
  struct Case {
    const char* name;
    std::size_t size;
    bool queuedBySend;
  } cases[] = {
      {"queued by Send", 2u << 20, true},
      {"held by the system", 1u << 20, false},
  };
  for (const Case& k : cases) {
    std::string payload(k.size, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((i * 7 + i / 4093) % 253);
    std::atomic<bool> closed{false};
    LoopbackPeer peer({[&](PeerConnection& c) {
      while (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      // One read of at most 64 KiB every millisecond, to the end.
      while (c.ReadOnce(20000)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }});
    peer.SetReceiveBuffer(32 << 10);
    TAsyncSocket s(&d);
    Recorder r;
    r.Attach(s);
    Aim(s, peer.Port());
    s.Connect();
    ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; })) << k.name;
    if (k.queuedBySend) {
      const int small = 64 << 10;  // the system takes little of it at once
      ::setsockopt(s.SocketHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    }
    s.Send(payload.data(), static_cast<int>(payload.size()));
    if (k.queuedBySend) {
      EXPECT_FALSE(s.SendQueueEmpty()) << k.name;
    } else {
      ASSERT_TRUE(PumpUntil(d, [&] { return !r.sent.empty(); })) << k.name;
    }
    // The close goes on in the background: it returns while the peer still
    // reads nothing.
    s.Close();
    closed = true;
    EXPECT_EQ(s.State(), wsClosed) << k.name;
    EXPECT_EQ(r.closed, std::vector<int>{0}) << k.name;
    ASSERT_TRUE(peer.WaitDone(60000)) << k.name;
    EXPECT_TRUE(peer.Received()[0] == payload) << k.name << ": " << peer.Received()[0].size();
  }
}

// Bytes the peer sent that were never read do not turn the close into a
// reset: everything sent still arrives, and the peer sees an orderly end.
// A peer that never reads is given up after the flush time, in the
// background.
TEST_F(AsyncSocketTest, CloseWithUnreadBytesStillDeliversEverything) {
  std::string payload(1000000, '\0');
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i % 251);
  std::atomic<bool> closed{false};
  std::atomic<bool> orderly{false};
  LoopbackPeer peer({[&](PeerConnection& c) {
    c.Write(std::string(15000, 'p'));
    while (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    orderly = c.ReadToEnd(20000);
  }});
  TAsyncSocket s(&d);
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
  s.Pause();  // what the peer sends stays unread
  ASSERT_TRUE(PumpUntil(d, [&] { return s.RcvdCount() >= 15000; }));
  s.Send(payload.data(), static_cast<int>(payload.size()));
  s.Close();  // returns while the peer reads nothing yet
  closed = true;
  ASSERT_TRUE(peer.WaitDone(20000));
  EXPECT_TRUE(orderly);
  EXPECT_EQ(peer.Received()[0].size(), payload.size());
  EXPECT_TRUE(peer.Received()[0] == payload);

  // A peer that neither reads nor closes: the close returns at once, and the
  // connection ends when the flush time is over. The peer starts reading
  // only once the socket is gone, so it gets what the system held, not all.
  std::atomic<bool> gone{false};
  std::atomic<bool> ended{false};
  LoopbackPeer stubborn({[&](PeerConnection& c) {
    while (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ended = c.ReadToEnd(20000);
  }});
  stubborn.SetReceiveBuffer(4096);
  TAsyncSocket t(&d);
  Aim(t, stubborn.Port());
  t.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return t.State() == wsConnected; }));
  const int small = 64 << 10;  // the system takes little of it at once
  ::setsockopt(t.SocketHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const std::string big(2u << 20, 'b');
  t.Send(big.data(), static_cast<int>(big.size()));
  t.SetFlushTimeoutMs(100);
  const int fd = t.SocketHandle();
  struct stat before {};
  ASSERT_EQ(::fstat(fd, &before), 0);
  t.Close();  // returns while the peer reads nothing
  // The background flush gives up and closes the socket: its descriptor goes
  // (or names another file).
  const auto socketGone = [&] {
    struct stat now {};
    return ::fstat(fd, &now) != 0 || now.st_ino != before.st_ino || now.st_dev != before.st_dev;
  };
  const std::int64_t limit = MonotonicMs() + 30000;
  while (!socketGone() && MonotonicMs() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(socketGone()) << "the flush never gave up";
  gone = true;
  ASSERT_TRUE(stubborn.WaitDone(30000));
  EXPECT_TRUE(ended);
  EXPECT_LT(stubborn.Received()[0].size(), big.size());
}

// Abort is the one way to throw away what was sent: the peer sees a reset
// and less than was sent.
TEST_F(AsyncSocketTest, AbortResetsAndDiscardsWhatIsStillUnsent) {
  std::string payload(8u << 20, 'a');
  std::atomic<bool> aborted{false};
  LoopbackPeer peer({[&](PeerConnection& c) {
    while (!aborted) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    c.ReadToEnd(20000);
  }});
  TAsyncSocket s(&d);
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
  s.Send(payload.data(), static_cast<int>(payload.size()));
  s.Abort();
  aborted = true;
  EXPECT_EQ(s.State(), wsClosed);
  ASSERT_TRUE(peer.WaitDone(20000));
  EXPECT_LT(peer.Received()[0].size(), payload.size());
}

// The count of bytes received goes on past 2 GiB.
TEST_F(AsyncSocketTest, ReadCountPassesTwoGigabytes) {
  const std::int64_t total = (std::int64_t{1} << 31) + (std::int64_t{1} << 20);
  LoopbackPeer peer({[&](PeerConnection& c) {
    std::string block(1u << 20, 'x');
    for (std::int64_t sent = 0; sent < total; sent += static_cast<std::int64_t>(block.size())) c.Write(block);
    c.Close();
  }});
  TAsyncSocket s(&d);
  std::vector<char> buffer(1u << 20);
  std::int64_t got = 0, counted = 0;
  bool closed = false;
  s.OnDataAvailable = [&](TCustomAsyncSocket* sock, std::uint16_t) {
    int n = sock->Receive(buffer.data(), static_cast<int>(buffer.size()));
    if (n > 0) got += n;
    counted = sock->ReadCount();
  };
  s.OnSessionClosed = [&](TCustomAsyncSocket*, std::uint16_t) { closed = true; };
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(
      d, [&] { return closed; }, 120000));
  EXPECT_EQ(got, total);
  EXPECT_EQ(counted, total);
  ASSERT_TRUE(peer.WaitDone());
}

TEST_F(AsyncSocketTest, FreeingItselfFromItsOwnEvents) {
  LoopbackPeer peer({[](PeerConnection& c) {
                       c.Write("data");
                       c.ReadToEnd();
                     },
                     [](PeerConnection& c) { c.Close(); }});
  // From the data event.
  bool freed = false;
  auto* s = new TAsyncSocket(&d);
  s->OnDataAvailable = [&](TCustomAsyncSocket* sock, std::uint16_t) {
    sock->ReceiveString();
    sock->PostFree();
  };
  s->OnSessionClosed = [&](TCustomAsyncSocket*, std::uint16_t) { freed = true; };
  Aim(*s, peer.Port());
  s->Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return peer.Finished() == 1; }));
  PumpFor(d, 20);
  EXPECT_FALSE(freed);  // a socket freed while open tells nobody
  // Deleted at once inside the data event.
  LoopbackPeer talker({[](PeerConnection& c) {
    c.Write("first");
    c.Write("second", true);
    c.ReadToEnd();
  }});
  auto* u = new TAsyncSocket(&d);
  bool deleted = false;
  u->OnDataAvailable = [&](TCustomAsyncSocket* sock, std::uint16_t) {
    sock->ReceiveString();
    deleted = true;  // nothing of this handler may be touched once its socket is gone
    delete sock;
  };
  Aim(*u, talker.Port());
  u->Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return deleted; }));
  ASSERT_TRUE(talker.WaitDone());
  PumpFor(d, 20);
  // From the closed event.
  auto* t = new TAsyncSocket(&d);
  bool closed = false;
  t->OnSessionClosed = [&](TCustomAsyncSocket* sock, std::uint16_t) {
    closed = true;
    sock->PostFree();
  };
  Aim(*t, peer.Port());
  t->Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return closed; }));
  PumpFor(d, 20);
}

TEST_F(AsyncSocketTest, ListenAcceptAndAdopt) {
  TAsyncSocket server(&d);
  server.SetAddr("127.0.0.1");
  server.SetPort("0");
  std::unique_ptr<TAsyncSocket> adopted;
  std::vector<int> adoptedConnected;
  std::string serverGot;
  server.OnSessionAvailable = [&](TCustomAsyncSocket* sock, std::uint16_t) {
    int fd = sock->Accept();
    adopted = std::make_unique<TAsyncSocket>(&d);
    adopted->OnSessionConnected = [&](TCustomAsyncSocket*, std::uint16_t e) { adoptedConnected.push_back(e); };
    adopted->OnDataAvailable = [&](TCustomAsyncSocket* a, std::uint16_t) {
      serverGot += a->ReceiveString();
      if (serverGot == "ping") a->SendString("pong");
    };
    adopted->Dup(fd);
  };
  server.Listen();
  ASSERT_EQ(server.State(), wsListening);
  std::string port = server.GetBoundPort();
  ASSERT_NE(port, "0");
  EXPECT_EQ(server.GetBoundAddr(), "127.0.0.1");

  TAsyncSocket client(&d);
  Recorder r;
  r.Attach(client);
  client.SetAddr("127.0.0.1");
  client.SetPort(port);
  client.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return adopted && adopted->State() == wsConnected; }));
  EXPECT_TRUE(adoptedConnected.empty());  // an adopted socket is connected without the event
  ASSERT_TRUE(PumpUntil(d, [&] { return client.State() == wsConnected; }));
  client.SendString("ping");
  ASSERT_TRUE(PumpUntil(d, [&] { return r.data == "pong"; }));
  // Accept on a socket that does not listen.
  client.OnError = [](TCustomAsyncSocket*) {};
  EXPECT_EQ(client.Accept(), -1);
  EXPECT_EQ(client.LastErrorText, "Error 10022 in function not a listening socket\r\nInvalid argument");
  client.Close();
  ASSERT_TRUE(PumpUntil(d, [&] { return adopted->State() == wsClosed; }));
}

TEST_F(AsyncSocketTest, StaleNoticeNeverReachesTheNextSession) {
  LoopbackPeer peer({[](PeerConnection& c) { c.ReadToEnd(); }, [](PeerConnection& c) { c.ReadToEnd(); }});
  TAsyncSocket s(&d);
  Recorder r;
  r.Attach(s);
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
  std::uint64_t oldId = s.SocketId();
  int oldFd = s.SocketHandle();
  s.Close();
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
  EXPECT_NE(s.SocketId(), oldId);
  (void)oldFd;  // usually the same descriptor number again
  // A close notice of the old session does nothing to the new one.
  s.WndProc(WM_ASYNCSELECT, static_cast<std::intptr_t>(oldId), FD_CLOSE);
  EXPECT_EQ(s.State(), wsConnected);
  EXPECT_EQ(r.closed.size(), 1u);
  s.Close();
}

TEST_F(AsyncSocketTest, BackgroundExceptionAbortsUnlessKept) {
  LoopbackPeer peer({[](PeerConnection& c) { c.ReadToEnd(); }, [](PeerConnection& c) { c.ReadToEnd(); }});
  for (bool keep : {false, true}) {
    TAsyncSocket s(&d);
    std::string seen;
    s.OnBgException = [&](TCustomAsyncSocket*, const std::exception& e, bool& canClose) {
      seen = e.what();
      canClose = !keep;
    };
    Aim(s, peer.Port());
    s.Connect();
    ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
    s.WndProc(WM_TRIGGER_EXCEPTION, 0, 0);
    EXPECT_EQ(seen, "Test exception in AsyncSocket");
    EXPECT_EQ(s.State(), keep ? wsConnected : wsClosed);
    s.Close();
  }
}

TEST_F(AsyncSocketTest, VersionCannotChangeOnceStarted) {
  TAsyncSocket s(&d);
  s.SetAddr("127.0.0.1");  // any socket call starts the library
  s.DnsLookup("127.0.0.1");
  ASSERT_TRUE(WinsockStarted());
  int errors = 0;
  s.OnError = [&](TCustomAsyncSocket*) { ++errors; };
  s.SetReqVerHigh(2);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(s.LastErrorText,
            "Error 10022 in function SetReqVerHigh: WinSock version can't be changed now\r\n"
            "Invalid argument");
  EXPECT_EQ(s.ReqVerHigh(), 1);
}

TEST_F(AsyncSocketTest, DatagramsBothWays) {
  TAsyncSocket server(&d);
  Recorder rs;
  rs.Attach(server, false);
  server.SetProto("udp");
  server.SetAddr("127.0.0.1");
  server.SetPort("0");
  std::string got;
  std::string from;
  server.OnDataAvailable = [&](TCustomAsyncSocket* sock, std::uint16_t) {
    char buf[64];
    sockaddr_in sa{};
    int len = sizeof sa;
    int n = sock->ReceiveFrom(buf, sizeof buf, &sa, len);
    if (n > 0) {
      got.assign(buf, static_cast<std::size_t>(n));
      from = DottedAddress(sa.sin_addr.s_addr);
      sock->SendTo(&sa, len, "back", 4);
    }
  };
  server.Listen();
  EXPECT_EQ(rs.states, (std::vector<TSocketState>{wsBound, wsListening, wsConnected}));
  EXPECT_EQ(rs.connected, std::vector<int>{0});

  TAsyncSocket client(&d);
  Recorder rc;
  rc.Attach(client);
  client.SetProto("udp");
  client.SetAddr("127.0.0.1");
  client.SetPort(server.GetBoundPort());
  client.Connect();
  EXPECT_EQ(client.State(), wsConnected);
  EXPECT_EQ(rc.connected, std::vector<int>{0});
  client.SendString("dgram");
  ASSERT_TRUE(PumpUntil(d, [&] { return rc.data == "back"; }));
  EXPECT_EQ(got, "dgram");
  EXPECT_EQ(from, "127.0.0.1");
  client.Close();
  server.Close();
}

TEST_F(AsyncSocketTest, DrainUntilClosedDeliversTheRest) {
  LoopbackPeer peer({[](PeerConnection& c) {
    c.ReadUntil("go");
    c.Write("rest of the data", /*singleBytes=*/true);
    c.Close();
  }});
  TAsyncSocket s(&d);
  Recorder r;
  r.Attach(s);
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
  EXPECT_EQ(s.Send(nullptr, 0), 0);  // nothing queued: nothing to wait for
  s.Flush();
  s.SendString("go");
  s.Flush();
  EXPECT_TRUE(s.SendQueueEmpty());
  s.DrainUntilClosed();
  // Every byte is in; the close notice itself may still be on its way.
  EXPECT_EQ(r.data, "rest of the data");
  ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsClosed; }));
  EXPECT_EQ(r.closed.size(), 1u);
}

// Writing to a peer that has gone: the session ends with the reset, and the
// process gets no signal.
TEST_F(AsyncSocketTest, SendingToAGonePeerRaisesNoSignal) {
  LoopbackPeer peer({[](PeerConnection& c) { c.Close(); }});
  TAsyncSocket s(&d);
  Recorder r;
  r.Attach(s);
  Aim(s, peer.Port());
  s.Connect();
  ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
  ASSERT_TRUE(peer.WaitDone());
  // No pumping: the socket has not heard of the close yet.
  for (int i = 0; i < 20 && s.State() == wsConnected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s.SendString("data");
  }
  EXPECT_EQ(s.State(), wsClosed);
  ASSERT_EQ(r.closed.size(), 1u);
  EXPECT_EQ(r.closed[0], WSAECONNRESET);
  PumpFor(d, 20);
  EXPECT_EQ(r.closed.size(), 1u);
}

}  // namespace
}  // namespace qx
