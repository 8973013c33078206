// The message loop services: the rate-limited pump, messages between
// windows, timers and the exception barrier.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <stdexcept>

#include "platform/ui/application.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_messages.h"

using namespace qx;

namespace {

// Drains whatever is queued, regardless of the pump's interval.
void Drain() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// Replaces the pump's clock with a value that the test moves by hand. The installed lambda holds
// this object's address, so the object must stay in place while the pump can call it; the
// destructor removes the lambda before the memory goes.
struct FakeClock {
  std::int64_t now = 1000;
  FakeClock() {
    SetPumpClock([this] { return now; });
  }
  ~FakeClock() { SetPumpClock(nullptr); }
};

}  // namespace

TEST(Pump, RunsAtMostOnceEveryTenMilliseconds) {
  Drain();
  FakeClock clock;
  QObject target;
  int received = 0;
  THandle h = AllocateHandle(&target, [&](unsigned, std::intptr_t, std::intptr_t) { return ++received; });

  // Compared as a difference, because other tests in the same process may have pumped already.
  std::int64_t before = PumpCount();
  ASSERT_TRUE(PostMessage(h, WM_USER));
  ProcessMessages();  // first call pumps
  EXPECT_EQ(received, 1);
  EXPECT_EQ(PumpCount(), before + 1);

  ASSERT_TRUE(PostMessage(h, WM_USER));
  for (int i = 0; i < 100; ++i) ProcessMessages();  // same instant: returns at once
  // The clock reads 1009, 9 ms after the pump at 1000 and so 1 ms short of the interval; the
  // message stays queued.
  clock.now += 9;
  ProcessMessages();
  EXPECT_EQ(received, 1);
  EXPECT_EQ(PumpCount(), before + 1);

  clock.now += 1;  // 10 ms after the last real pump
  ProcessMessages();
  EXPECT_EQ(received, 2);
  EXPECT_EQ(PumpCount(), before + 2);

  // A clock that goes back does not freeze the pump.
  ASSERT_TRUE(PostMessage(h, WM_USER));
  // The clock falls from 1010 to 510, before the last pump. A plain "10 ms have passed" test would
  // see -500 and hold messages back until the clock had caught up.
  clock.now -= 500;
  ProcessMessages();
  EXPECT_EQ(received, 3);

  // The unconditional pump ignores the interval.
  ASSERT_TRUE(PostMessage(h, WM_USER));
  ProcessMessagesNow();
  EXPECT_EQ(received, 4);
}

TEST(Messages, SendIsSynchronousAndPostIsQueued) {
  Drain();
  QObject target;
  std::vector<std::tuple<unsigned, std::intptr_t, std::intptr_t>> got;
  THandle h = AllocateHandle(&target, [&](unsigned m, std::intptr_t w, std::intptr_t l) {
    got.emplace_back(m, w, l);
    return w + l;
  });
  ASSERT_NE(h, 0u);

  // The sum 20 + 22 comes back as the call's result, so the handler has run before SendMessage
  // returns.
  EXPECT_EQ(SendMessage(h, WM_USER + 1, 20, 22), 42);
  ASSERT_EQ(got.size(), 1u);

  EXPECT_TRUE(PostMessage(h, WM_USER + 2, 1, 2));
  EXPECT_TRUE(PostMessage(h, WM_USER + 3, 3, 4));
  EXPECT_EQ(got.size(), 1u);  // nothing until the loop runs
  Drain();
  ASSERT_EQ(got.size(), 3u);
  // Index 0 holds the sent message; the posted ones follow in the order they were posted.
  EXPECT_EQ(got[1], std::make_tuple(WM_USER + 2, std::intptr_t{1}, std::intptr_t{2}));
  EXPECT_EQ(got[2], std::make_tuple(WM_USER + 3, std::intptr_t{3}, std::intptr_t{4}));
}

TEST(Messages, DeadWindowsTakeNoMessages) {
  Drain();
  int received = 0;
  // Allocated on the heap so that it can die while its message is still queued. Nothing releases h
  // explicitly: destroying the target is what must invalidate it.
  auto* target = new QObject;
  THandle h = AllocateHandle(target, [&](unsigned, std::intptr_t, std::intptr_t) { return ++received; });
  ASSERT_TRUE(PostMessage(h, WM_USER));
  delete target;  // the queued message must be dropped, not delivered to freed memory
  Drain();
  EXPECT_EQ(received, 0);
  EXPECT_FALSE(IsHandle(h));
  EXPECT_EQ(SendMessage(h, WM_USER), 0);
  EXPECT_FALSE(PostMessage(h, WM_USER));
  EXPECT_EQ(SendMessage(0, WM_USER), 0);

  QObject other;
  THandle h2 = AllocateHandle(&other, [&](unsigned, std::intptr_t, std::intptr_t) { return ++received; });
  // Releasing the handle ends delivery even though the target object is still alive.
  ReleaseHandle(h2);
  EXPECT_EQ(SendMessage(h2, WM_USER), 0);
  EXPECT_EQ(received, 0);
}

TEST(Messages, HandlerMayReleaseItsOwnHandle) {
  QObject target;
  THandle h = 0;
  // The handle is captured by reference because its value is known only once AllocateHandle has
  // returned. The handler then removes its own registration while it is running, so the sending
  // code must still be able to finish the call and pass back 7.
  h = AllocateHandle(&target, [&](unsigned, std::intptr_t w, std::intptr_t) {
    ReleaseHandle(h);
    return w;
  });
  EXPECT_EQ(SendMessage(h, WM_USER, 7), 7);
  EXPECT_FALSE(IsHandle(h));
}

// Puts timers on simulated time that moves only through AdvanceTimers, so results do not depend on
// the machine's speed. The switch is static and outlives the fixture object, so TearDown has to
// turn it off again; RealTimingFires asserts that it is off.
class ManualTimers : public ::testing::Test {
 protected:
  void SetUp() override { TTimer::SetManualTicking(true); }
  void TearDown() override { TTimer::SetManualTicking(false); }
};

TEST_F(ManualTimers, FireWhenDueAndRepeat) {
  TTimer t(nullptr, "repeat");
  int n = 0;
  t.OnTimer = [&] { ++n; };
  // No interval was set, so this also fixes the default at 1000 ms: 999 is one short, 1 more
  // completes it, and a step of 3000 fires three times within one call. AdvanceTimers returns the
  // number of firings.
  EXPECT_EQ(TTimer::AdvanceTimers(999), 0);
  EXPECT_EQ(TTimer::AdvanceTimers(1), 1);
  EXPECT_EQ(TTimer::AdvanceTimers(3000), 3);
  EXPECT_EQ(n, 4);

  t.SetEnabled(false);
  EXPECT_EQ(TTimer::AdvanceTimers(5000), 0);
  t.SetEnabled(true);  // counts again from now
  EXPECT_EQ(TTimer::AdvanceTimers(500), 0);
  // 500 ms have already been counted here. If they were kept, the new interval of 200 would be
  // overdue at once and the next step of 199 would fire.
  t.SetInterval(200);  // restarts the count
  EXPECT_EQ(TTimer::AdvanceTimers(199), 0);
  EXPECT_EQ(TTimer::AdvanceTimers(1), 1);
}

TEST_F(ManualTimers, OneShotByDisablingInTheHandlerAndOrderByDueTime) {
  std::vector<std::string> order;
  TTimer slow(nullptr, "slow"), once(nullptr, "once"), never(nullptr, "never");
  slow.SetInterval(500);
  once.SetInterval(300);
  never.SetInterval(0);  // an interval of 0 never fires
  slow.OnTimer = [&] { order.push_back("slow"); };
  once.OnTimer = [&] {
    order.push_back("once");
    once.SetEnabled(false);
  };
  never.OnTimer = [&] { order.push_back("never"); };
  // once is due at 300 and disables itself there, so nothing comes at 600 or 900. slow is due at
  // 500 and 1000; a due time equal to the end of the step still fires.
  TTimer::AdvanceTimers(1000);
  EXPECT_EQ(order, (std::vector<std::string>{"once", "slow", "slow"}));
}

TEST_F(ManualTimers, FireByNameAndHandlersThatChangeTimers) {
  int n = 0;
  TTimer a(nullptr, "a");
  a.OnTimer = [&] { ++n; };
  // Fires by name without any time passing; the result is false when the name is unknown or the
  // timer is disabled.
  EXPECT_TRUE(TTimer::FireTimer("a"));
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(TTimer::FireTimer("missing"));
  a.SetEnabled(false);
  EXPECT_FALSE(TTimer::FireTimer("a"));

  // A handler that deletes another due timer and throws: neither may crash,
  // the exception is reported and timing goes on.
  ScriptedInteraction ui;
  // Sends message boxes to ui for the rest of this test, so the reported exceptions can be read
  // back as texts.
  ScopedInteraction scope(&ui);
  auto* victim = new TTimer(nullptr, "victim");
  int victimFired = 0;
  victim->OnTimer = [&] { ++victimFired; };
  TTimer killer(nullptr, "killer");
  killer.SetInterval(100);
  victim->SetInterval(100);
  // killer runs again at 200, after the victim is gone. Setting the pointer to null makes that
  // second delete do nothing. Timer a is still disabled and adds nothing to the count.
  killer.OnTimer = [&] {
    delete victim;
    victim = nullptr;
    throw std::runtime_error("timer trouble");
  };
  // killer was created later but both fall due together: creation order
  // decides, so the victim fires once first.
  // At 100: victim, then killer; at 200: killer alone.
  EXPECT_EQ(TTimer::AdvanceTimers(250), 3);
  EXPECT_EQ(victimFired, 1);
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kMessage), (std::vector<std::string>{"timer trouble", "timer trouble"}));
}

TEST(Timers, RealTimingFires) {
  ASSERT_FALSE(TTimer::ManualTicking());
  TTimer t;
  t.SetInterval(5);
  int n = 0;
  t.OnTimer = [&] {
    if (++n == 2) t.SetEnabled(false);
  };
  // The limit of 60 seconds only keeps a broken timer from hanging the test; normally the loop
  // ends at the second tick, when the handler disables the timer.
  QElapsedTimer clock;
  clock.start();
  while (n < 2 && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(n, 2);
}

namespace {
// Throws from inside event delivery, once with a std::exception and once with a plain int, so that
// both kinds pass through the barrier. The counter goes up before the throw and therefore counts
// deliveries, not completed handlers.
class Throwing : public QObject {
 public:
  int handled = 0;
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) {
      ++handled;
      throw std::runtime_error("Range check error");
    }
    if (e->type() == QEvent::User + 1) {
      ++handled;
      throw 42;  // not a std::exception
    }
    return QObject::event(e);
  }
};
}  // namespace

TEST(ExceptionBarrier, EventHandlersThatThrowShowTheMessageAndTheProgramGoesOn) {
  ScriptedInteraction ui;
  ScopedInteraction scope(&ui);
  Throwing target;
  QEvent sent(QEvent::User);
  QCoreApplication::sendEvent(&target, &sent);
  // postEvent takes ownership and deletes the event after delivery, so it must come from the heap;
  // sendEvent above does not, so a local one serves.
  QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&target, new QEvent(static_cast<QEvent::Type>(QEvent::User + 1)));
  Drain();
  EXPECT_EQ(target.handled, 3);
  ASSERT_EQ(ui.asked().size(), 3u);
  EXPECT_EQ(ui.asked()[0].text, "Range check error");
  EXPECT_EQ(ui.asked()[0].type, mtError);
  EXPECT_EQ(ui.asked()[0].buttons, static_cast<TMsgDlgButtons>(mbOK));
  EXPECT_EQ(ui.asked()[0].caption, TApplication::Title());
  EXPECT_EQ(ui.asked()[2].text, "Unknown error.");

  // Messages and Guarded use the same barrier.
  QObject w;
  THandle h = AllocateHandle(&w, [](unsigned, std::intptr_t, std::intptr_t) -> std::intptr_t {
    throw std::out_of_range("bad index");
  });
  // The barrier reports the exception and the sender gets 0 in place of the handler's result.
  EXPECT_EQ(SendMessage(h, WM_USER), 0);
  EXPECT_FALSE(Guarded([] { throw std::logic_error("oops"); }));
  EXPECT_TRUE(Guarded([] {}));
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kMessage).back(), "oops");
  // Three boxes came from the events, one from SendMessage and one from the throwing Guarded call;
  // the empty Guarded call adds none.
  EXPECT_EQ(ui.asked().size(), 5u);
}

namespace {
// A message service that itself fails.
class BrokenInteraction : public ScriptedInteraction {
 public:
  int MessageBox(const TMessageRequest&) override { throw std::runtime_error("no display"); }
};
}  // namespace

TEST(ExceptionBarrier, AFailingErrorBoxDoesNotEscape) {
  BrokenInteraction ui;
  ScopedInteraction scope(&ui);
  // Reporting "first" throws a second exception from MessageBox. Guarded must swallow that one too
  // and still return false.
  EXPECT_FALSE(Guarded([] { throw std::runtime_error("first"); }));
}

TEST(BusyCursor, NestsAndRestores) {
  EXPECT_FALSE(BusyCursorShown());
  {
    TBusyCursor outer;
    EXPECT_TRUE(BusyCursorShown());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      // inner ends while outer is still alive, so its destructor must not take the wait cursor
      // away.
      TBusyCursor inner;
    }
    EXPECT_TRUE(BusyCursorShown());
  }
  EXPECT_FALSE(BusyCursorShown());
  // Null means that Qt's stack of override cursors is empty, so the nesting left no entry behind.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  SetBusyCursor(false);  // an unmatched end is harmless
  EXPECT_FALSE(BusyCursorShown());
}
