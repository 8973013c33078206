/*
 * Runs a message loop over poll() on one thread. Each ProcessMessages call runs the handlers of
 * ready descriptors, moves due timers into the message queue, then delivers what is queued at that
 * point to the sinks. The queue is the one container under the mutex, so other threads may post;
 * sinks, watches and timers have no lock and belong to the loop thread. An eventfd sits in each
 * poll set, so a post from elsewhere ends a wait early.
 */
#include "net/dispatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace qx {

std::int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {
// Not owned: whoever installs a dispatcher must set nullptr before destroying it.
TDispatcher* g_installed = nullptr;
}

TDispatcher& DefaultDispatcher() {
  if (g_installed) return *g_installed;
  static TPollDispatcher own;
  return own;
}

void SetDefaultDispatcher(TDispatcher* dispatcher) { g_installed = dispatcher; }

struct TPollDispatcher::Impl {
  struct Message {
    SinkId sink;
    unsigned msg;
    std::intptr_t wParam;
    std::intptr_t lParam;
  };
  struct WatchEntry {
    int fd;
    unsigned events;
    // Shared so that a handler can remove its own watch while it runs without destroying itself.
    std::shared_ptr<WatchHandler> handler;
  };
  struct Timer {
    std::int64_t due;
    // Counts up with each timer and settles the order of timers due in the same millisecond.
    std::uint64_t order;
    Message m;
  };

  mutable std::mutex lock;  // guards queue
  std::deque<Message> queue;
  int wake = -1;
  std::unordered_map<SinkId, TMessageSink*> sinks;
  SinkId nextSink = 1;
  std::map<WatchId, WatchEntry> watches;
  WatchId nextWatch = 1;
  std::vector<Timer> timers;
  std::uint64_t timerOrder = 0;
  std::atomic<bool> terminating{false};

  // Adds one to the eventfd counter. Several wakes before a read merge into one readable event,
  // which suffices because the loop looks at the whole queue.
  void Wake() {
    std::uint64_t one = 1;
    ssize_t r = ::write(wake, &one, sizeof one);
    (void)r;
  }
  // One read sets the counter back to zero; the descriptor is non-blocking, so a read with nothing
  // there returns at once.
  void Drain() {
    std::uint64_t v;
    ssize_t r = ::read(wake, &v, sizeof v);
    (void)r;
  }
  bool QueueEmpty() const {
    std::lock_guard<std::mutex> g(lock);
    return queue.empty();
  }
};

TPollDispatcher::TPollDispatcher() : d_(new Impl) { d_->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

TPollDispatcher::~TPollDispatcher() {
  if (d_->wake >= 0) ::close(d_->wake);
  delete d_;
}

TDispatcher::SinkId TPollDispatcher::AddSink(TMessageSink* sink) {
  SinkId id = d_->nextSink++;
  d_->sinks[id] = sink;
  return id;
}

void TPollDispatcher::RemoveSink(SinkId id) { d_->sinks.erase(id); }

bool TPollDispatcher::HasSink(SinkId id) const { return d_->sinks.count(id) != 0; }

// True means queued, not delivered: the sink table is not consulted here, because it belongs to
// the loop thread. A message for an unknown sink is dropped at delivery.
bool TPollDispatcher::PostMessage(SinkId id, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  if (id == 0) return false;
  {
    std::lock_guard<std::mutex> g(d_->lock);
    d_->queue.push_back({id, msg, wParam, lParam});
  }
  d_->Wake();
  return true;
}

// Needs no wake: it runs on the loop thread, and the next ProcessMessages works out its timeout
// from the timer list.
bool TPollDispatcher::PostMessageAfter(SinkId id, int delayMs, unsigned msg, std::intptr_t wParam,
                                       std::intptr_t lParam) {
  if (!HasSink(id)) return false;
  d_->timers.push_back({MonotonicMs() + (delayMs < 0 ? 0 : delayMs), d_->timerOrder++, {id, msg, wParam, lParam}});
  return true;
}

TDispatcher::WatchId TPollDispatcher::Watch(int fd, unsigned events, WatchHandler handler) {
  WatchId id = d_->nextWatch++;
  d_->watches[id] = {fd, events, std::make_shared<WatchHandler>(std::move(handler))};
  return id;
}

void TPollDispatcher::SetWatchEvents(WatchId id, unsigned events) {
  auto it = d_->watches.find(id);
  if (it != d_->watches.end()) it->second.events = events;
}

void TPollDispatcher::Unwatch(WatchId id) { d_->watches.erase(id); }

std::size_t TPollDispatcher::WatchCount() const { return d_->watches.size(); }

bool TPollDispatcher::Terminating() const { return d_->terminating; }

void TPollDispatcher::SetTerminating(bool on) {
  d_->terminating = on;
  d_->Wake();
}

void TPollDispatcher::ProcessMessages(int waitMs) {
  std::int64_t now = MonotonicMs();
  int timeout = waitMs < 0 ? 0 : waitMs;
  if (!d_->QueueEmpty()) timeout = 0;
  // The nearest timer shortens the wait: with waitMs 1000 and a timer due in 250 ms the timeout is
  // 250, and an overdue timer makes it 0.
  for (const auto& t : d_->timers) {
    std::int64_t left = t.due - now;
    if (left < timeout) timeout = left < 0 ? 0 : static_cast<int>(left);
  }

  std::vector<pollfd> fds;
  std::vector<WatchId> ids;
  fds.push_back({d_->wake, POLLIN, 0});
  // Id 0 stands for the wake descriptor and keeps ids and fds parallel by index.
  ids.push_back(0);
  for (const auto& [id, w] : d_->watches) {
    short ev = 0;
    if (w.events & kRead) ev |= POLLIN;
    if (w.events & kWrite) ev |= POLLOUT;
    // A paused watch stays out of the set altogether: poll() reports hang-ups even with no events
    // asked for, and the loop would then spin.
    if (!ev) continue;
    fds.push_back({w.fd, ev, 0});
    ids.push_back(id);
  }
  int n = ::poll(fds.data(), fds.size(), timeout);
  if (n > 0) {
    if (fds[0].revents) d_->Drain();
    for (std::size_t i = 1; i < fds.size(); ++i) {
      short re = fds[i].revents;
      if (!re) continue;
      // The watch may have gone (or changed) while earlier ones ran.
      auto it = d_->watches.find(ids[i]);
      if (it == d_->watches.end()) continue;
      unsigned ready = 0;
      // Tested against the present mask, not the one polled with, so a watch paused by an earlier
      // handler in this round is not called.
      if ((it->second.events & kRead) && (re & (POLLIN | POLLHUP | POLLERR))) ready |= kRead;
      if ((it->second.events & kWrite) && (re & (POLLOUT | POLLHUP | POLLERR))) ready |= kWrite;
      if (!ready) continue;
      std::shared_ptr<WatchHandler> h = it->second.handler;
      (*h)(ready);
    }
  }

  // Timers that fell due join the queue in due order.
  now = MonotonicMs();
  std::vector<Impl::Timer> due;
  for (auto it = d_->timers.begin(); it != d_->timers.end();) {
    if (it->due <= now) {
      due.push_back(*it);
      it = d_->timers.erase(it);
    } else {
      ++it;
    }
  }
  // std::sort is not stable, so the posting number decides between equal due times.
  std::sort(due.begin(), due.end(), [](const Impl::Timer& a, const Impl::Timer& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  if (!due.empty()) {
    std::lock_guard<std::mutex> g(d_->lock);
    for (auto& t : due) d_->queue.push_back(t.m);
  }

  // The messages queued so far; those posted meanwhile wait for the next call.
  std::size_t count;
  {
    std::lock_guard<std::mutex> g(d_->lock);
    // The count is fixed before delivery; otherwise a sink that posts to itself from WndProc would
    // hold the loop here.
    count = d_->queue.size();
  }
  for (std::size_t i = 0; i < count; ++i) {
    Impl::Message m;
    {
      std::lock_guard<std::mutex> g(d_->lock);
      // A WndProc may itself have pumped the loop and taken messages counted above.
      if (d_->queue.empty()) break;
      m = d_->queue.front();
      d_->queue.pop_front();
    }
    // Looked up for each message, since an earlier one may have removed the sink. The lock is
    // already released, so WndProc can post.
    auto it = d_->sinks.find(m.sink);
    if (it == d_->sinks.end()) continue;
    it->second->WndProc(m.msg, m.wParam, m.lParam);
  }
}

}  // namespace qx
