/*
 * Runs the network classes on TQtDispatcher, where messages, timers and socket notices go through
 * the Qt event loop. One TApplication serves the whole suite. The tests go from plain posted
 * messages to a full synchronous GET, a send too large for the network's buffers, and a wait ended
 * by the program's termination. The server side runs apart from the test, so atomic flags fix the
 * order of the two sides where it matters.
 */
#include "net/qt/qt_dispatcher.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

#include "net/http_client.h"
#include "platform/ui/application.h"
#include "tests/net/fake_resolver.h"
#include "tests/net/loopback_peer.h"

namespace qx {
namespace {

class QtNetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Must come before the application is made, since Qt picks its platform then. A value set from
    // outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only one application object may exist. If there is one already, app_ stays null and the
    // delete at the end does nothing.
    if (!QApplication::instance()) app_ = new TApplication(argc_, argv_);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  // Static because Qt keeps referring to argc and argv for as long as the application lives.
  static inline int argc_ = 1;
  static inline char name_[16] = "tests_net_qt";
  static inline char* argv_[2] = {name_, nullptr};
  static inline TApplication* app_ = nullptr;
};

struct Sink : TMessageSink {
  std::vector<unsigned> got;
  void WndProc(unsigned msg, std::intptr_t, std::intptr_t) override { got.push_back(msg); }
};

TEST_F(QtNetTest, MessagesFromThreadsTimersAndRemovedSinks) {
  TQtDispatcher d;
  Sink a, b;
  auto ia = d.AddSink(&a);
  auto ib = d.AddSink(&b);
  d.PostMessage(ia, 1, 0, 0);
  d.PostMessage(ib, 9, 0, 0);
  // Message 9 is already posted but not yet delivered; removing the sink must drop it.
  d.RemoveSink(ib);
  std::thread t([&] { d.PostMessage(ia, 2, 0, 0); });
  // Joining first settles the order: message 2 is posted before the timer for message 3 starts, so
  // 1, 2, 3 is the only right result.
  t.join();
  d.PostMessageAfter(ia, 30, 3, 0, 0);
  ASSERT_TRUE(test::PumpUntil(d, [&] { return a.got.size() == 3; }));
  EXPECT_EQ(a.got, (std::vector<unsigned>{1, 2, 3}));
  EXPECT_TRUE(b.got.empty());
  EXPECT_FALSE(d.Terminating());
}

// The whole road over the window loop: lookup thread, connect, request,
// chunked answer split into single bytes, and the synchronous call's pump.
TEST_F(QtNetTest, SynchronousGetOverTheWindowLoop) {
  test::ScopedFakeResolver resolver;
  TQtDispatcher d;
  test::LoopbackPeer peer({[](test::PeerConnection& c) {
    c.ReadRequest();
    c.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n4\r\nWiki\r\n0\r\n\r\n",
            /*singleBytes=*/true);
    c.ReadToEnd();
  }});
  THttpClient http(&d);
  TMemoryStream body;
  http.ReceiveStream = &body;
  http.URL = "http://localhost:" + peer.PortText() + "/page.htm";
  int done = 0;
  http.OnRequestDone = [&](THttpClient*, THttpRequest rq, std::uint16_t err) {
    EXPECT_EQ(rq, httpGET);
    EXPECT_EQ(err, 0);
    ++done;
  };
  http.Get();
  EXPECT_EQ(http.StatusCode(), 200);
  EXPECT_EQ(body.Bytes(), "Wiki");
  EXPECT_EQ(done, 1);
}

// The write notifier takes over when the network cannot take a send at once.
TEST_F(QtNetTest, LargeSendOverTheWindowLoop) {
  TQtDispatcher d;
  std::string payload(2u << 20, '\0');
  // The values repeat every 251 bytes but for the i / 509 term, which shifts the pattern, so lost
  // or swapped pieces show in the comparison.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((i * 13 + i / 509) % 251);
  std::atomic<bool> sendReturned{false};
  test::LoopbackPeer peer({[&](test::PeerConnection& c) {
    while (!sendReturned) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    c.ReadCount(payload.size(), 60000);
    c.ReadToEnd();
  }});
  // With 32 KB here and 64 KB asked for on the sending side, 2 MB cannot fit, and part of the data
  // must wait in the socket's queue.
  peer.SetReceiveBuffer(32 << 10);
  TAsyncSocket s(&d);
  int dataSent = 0;
  s.OnDataSent = [&](TCustomAsyncSocket*, std::uint16_t) { ++dataSent; };
  s.SetAddr("127.0.0.1");
  s.SetPort(peer.PortText());
  s.Connect();
  ASSERT_TRUE(test::PumpUntil(d, [&] { return s.State() == wsConnected; }));
  const int small = 64 << 10;  // the network takes little at once
  ::setsockopt(s.SocketHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ASSERT_TRUE(test::PumpUntil(d, [&] { return dataSent > 0; }));  // the write notice that follows the connect
  // Forgets the notice of the connect, so that the count below is of this send alone.
  dataSent = 0;
  s.Send(payload.data(), static_cast<int>(payload.size()));
  // Only now may the peer read; had it read earlier, the queue might have been empty by the next
  // line.
  sendReturned = true;
  EXPECT_FALSE(s.SendQueueEmpty());
  ASSERT_TRUE(test::PumpUntil(
      d, [&] { return dataSent == 1; }, 60000));
  s.Close();
  ASSERT_TRUE(peer.WaitDone(60000));
  // A plain comparison, because EXPECT_EQ would print both 2 MB strings on failure.
  EXPECT_TRUE(peer.Received()[0] == payload);
}

// Closing the program ends a synchronous call's wait: the server holds the
// connection without a word until the call has returned, so nothing else
// can end it.
TEST_F(QtNetTest, TerminatingTheApplicationAbortsTheWait) {
  TQtDispatcher d;
  std::atomic<bool> returned{false};
  test::LoopbackPeer peer({[&](test::PeerConnection& c) {
    while (!returned)
      if (!c.ReadOnce(20)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }});
  THttpClient http(&d);
  http.URL = "http://127.0.0.1:" + peer.PortText() + "/never";
  // Goes off while Get is pumping the loop; the timer has no other chance to run, as Get does not
  // return before.
  QTimer::singleShot(100, [] { TApplication::Instance()->Terminate(); });
  try {
    http.Get();
    // Records the failure but goes on, so that returned is still set below; FAIL would leave the
    // function and the peer would keep waiting.
    ADD_FAILURE() << "no exception";
  } catch (const EHttpException& e) {
    EXPECT_STREQ(e.what(), "Connection aborted on request");
  }
  returned = true;
}

}  // namespace
}  // namespace qx
