/*
 * Drives a TPollDispatcher through its three sources of work: posted messages, delayed messages
 * and descriptor readiness. Each test registers sinks or a watch, queues or triggers something,
 * then pumps the dispatcher on the test's own thread and compares what was recorded. Sinks are
 * known by the identity AddSink returns, which later posts and the removal must use.
 */
#include "net/dispatcher.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "tests/net/loopback_peer.h"

namespace qx {
namespace {

struct RecordingSink : TMessageSink {
  std::vector<unsigned> got;
  void WndProc(unsigned msg, std::intptr_t, std::intptr_t) override { got.push_back(msg); }
};

TEST(PollDispatcherTest, MessagesInOrderAndDroppedForRemovedSinks) {
  TPollDispatcher d;
  RecordingSink a, b;
  auto ia = d.AddSink(&a);
  auto ib = d.AddSink(&b);
  EXPECT_NE(ia, ib);
  d.PostMessage(ia, 1, 0, 0);
  d.PostMessage(ib, 2, 0, 0);
  d.PostMessage(ia, 3, 0, 0);
  // Message 2 is already queued here, so the check covers messages pending at removal, not just
  // later posts.
  d.RemoveSink(ib);
  d.ProcessMessages(0);
  EXPECT_EQ(a.got, (std::vector<unsigned>{1, 3}));
  EXPECT_TRUE(b.got.empty());
  // A new sink never gets the old one's identity.
  RecordingSink c;
  EXPECT_NE(d.AddSink(&c), ib);
}

// The loop waits a minute for something to do; a message posted from
// another thread while it waits ends the wait. Without the wake the wait
// would last its minute.
TEST(PollDispatcherTest, PostFromAnotherThreadWakesAWait) {
  TPollDispatcher d;
  RecordingSink a;
  auto id = d.AddSink(&a);
  std::atomic<bool> waiting{false};
  std::thread t([&] {
    while (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The flag is set just before the wait begins; this pause makes it likely that the post lands
    // inside the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    d.PostMessage(id, 7, 0, 0);
  });
  const std::int64_t start = MonotonicMs();
  waiting = true;
  while (a.got.empty() && MonotonicMs() - start < 50000) d.ProcessMessages(60000);
  t.join();
  // The limit lies below the 60000 ms wait, so a wait that ran its full length fails here.
  EXPECT_LT(MonotonicMs() - start, 50000) << "the wait was not woken";
  EXPECT_EQ(a.got, std::vector<unsigned>{7});
}

TEST(PollDispatcherTest, DelayedMessagesAndTerminating) {
  TPollDispatcher d;
  RecordingSink a;
  auto id = d.AddSink(&a);
  // The later message is posted first, so receiving 1 before 2 shows delivery by due time, not by
  // posting order.
  d.PostMessageAfter(id, 60, 2, 0, 0);
  d.PostMessageAfter(id, 20, 1, 0, 0);
  std::int64_t start = MonotonicMs();
  ASSERT_TRUE(test::PumpUntil(d, [&] { return a.got.size() == 2; }));
  EXPECT_GE(MonotonicMs() - start, 55);
  EXPECT_EQ(a.got, (std::vector<unsigned>{1, 2}));
  EXPECT_FALSE(d.Terminating());
  d.SetTerminating(true);
  EXPECT_TRUE(d.Terminating());
}

TEST(PollDispatcherTest, WatchesReportReadinessUntilRemoved) {
  TPollDispatcher d;
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  std::vector<unsigned> ready;
  auto w = d.Watch(sv[0], TDispatcher::kRead, [&](unsigned r) { ready.push_back(r); });
  d.ProcessMessages(0);
  EXPECT_TRUE(ready.empty());
  ASSERT_EQ(::write(sv[1], "x", 1), 1);
  d.ProcessMessages(100);
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0], TDispatcher::kRead);
  d.SetWatchEvents(w, 0);  // paused
  // The callback never reads the byte, so the socket is still readable and only the empty event
  // mask keeps it silent.
  d.ProcessMessages(0);
  EXPECT_EQ(ready.size(), 1u);
  d.SetWatchEvents(w, TDispatcher::kRead | TDispatcher::kWrite);
  d.ProcessMessages(0);
  EXPECT_EQ(ready.back(), TDispatcher::kRead | TDispatcher::kWrite);
  d.Unwatch(w);
  EXPECT_EQ(d.WatchCount(), 0u);
  ::close(sv[0]);
  ::close(sv[1]);
}

}  // namespace
}  // namespace qx
