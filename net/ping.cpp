/*
 * Sends pings through a TICMP and resolves host names on a detached thread. The thread shares a
 * LookupJob with the component and answers by posting a message, which WndProc turns into
 * OnDnsLookupDone. PendingLookup_ holds the id of the running lookup, and an answer with another
 * id is ignored.
 */
#include "net/ping.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "net/socket_library.h"
#include "platform/core/text.h"

namespace qx {

namespace {
// Starts at 1 because 0 in PendingLookup_ means no lookup.
std::atomic<std::uint64_t> g_nextPingLookup{1};
}

// A lookup on a worker thread; it posts its answer under the lock unless it
// was dropped first, so a dropped lookup never reaches the component.
struct TPing::LookupJob {
  std::mutex lock;
  bool cancelled = false;
  int error = 0;
  std::vector<std::uint32_t> addrs;
};

TPing::TPing(TDispatcher* dispatcher, std::unique_ptr<TIcmpService> service)
    : IcmpObject_(std::make_unique<TICMP>(std::move(service))),
      dispatcher_(dispatcher ? dispatcher : &DefaultDispatcher()) {
  // The handlers look at the events when called, so these can be set after construction.
  IcmpObject_->DisplayHandler = [this](TICMP* icmp, const std::string& text) {
    if (OnDisplay) OnDisplay(this, icmp, text);
  };
  IcmpObject_->RequestHandler = [this](TICMP* icmp) {
    if (OnEchoRequest) OnEchoRequest(this, icmp);
  };
  IcmpObject_->ReplyHandler = [this](TICMP* icmp, int replies) {
    if (OnEchoReply) OnEchoReply(this, icmp, replies);
  };
  NotifyWindow_ = dispatcher_->AddSink(this);
}

TPing::~TPing() {
  // The owner is going away: the lookup is dropped without an event.
  DropLookup();
  // Comes after the drop, when the worker can no longer post to this sink.
  dispatcher_->RemoveSink(NotifyWindow_);
}

int TPing::Ping() { return IcmpObject_ ? IcmpObject_->SendEcho() : 0; }

void TPing::DropLookup() {
  if (lookup_) {
    std::lock_guard<std::mutex> g(lookup_->lock);
    lookup_->cancelled = true;
  }
  // The lock is released first, since this may destroy the mutex.
  lookup_.reset();
  PendingLookup_ = 0;
}

void TPing::DnsLookup(const std::string& host) {
  DropLookup();
  LookupResult.clear();
  if (host.empty()) throw ERangeError();
  if (IsDottedAddress(host)) {
    std::uint32_t a = InetAddr(Trim(host));
    // InetAddr gives 0xFFFFFFFF both for a failure and for the broadcast address, so that text is
    // compared by itself.
    if (a != 0xFFFFFFFFu || Trim(host) == "255.255.255.255") {
      LookupResult = DottedAddress(a);
      if (OnDnsLookupDone) OnDnsLookupDone(this, 0);
      return;
    }
  }
  auto job = std::make_shared<LookupJob>();
  const std::uint64_t id = g_nextPingLookup++;
  TNameResolver resolver = CurrentResolver();
  TDispatcher* d = dispatcher_;
  TDispatcher::SinkId sink = NotifyWindow_;
  const std::string name = Trim(host);
  try {
    std::thread([job, resolver, name, id, d, sink] {
      std::vector<std::uint32_t> addrs;
      std::string official;
      int err = resolver.byName(name, addrs, official);
      // Error 0 thus means at least one address, which front() in WndProc needs.
      if (err == 0 && addrs.empty()) err = WSANO_DATA;
      std::lock_guard<std::mutex> g(job->lock);
      if (job->cancelled) return;
      job->error = err;
      job->addrs = std::move(addrs);
      d->PostMessage(sink, WM_PING_LOOKUP_DONE, static_cast<std::intptr_t>(id),
                     static_cast<std::intptr_t>(static_cast<unsigned>(err & 0xFFFF) << 16));
    }).detach();
  } catch (const std::system_error& e) {
    throw ESocketException(host + ": can't start DNS lookup, error #" + IntToStr(e.code().value()));
  }
  // Set only once the thread has started, so a failed start leaves no lookup pending.
  lookup_ = job;
  PendingLookup_ = id;
}

void TPing::CancelDnsLookup() {
  if (PendingLookup_ == 0) return;
  // The state is cleared before the event, so a handler can start a new lookup.
  DropLookup();
  if (OnDnsLookupDone) OnDnsLookupDone(this, WSAEINTR);
}

void TPing::WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  if (msg != WM_PING_LOOKUP_DONE) return;
  // An answer posted just before its lookup was dropped can still arrive; its id no longer
  // matches.
  if (PendingLookup_ == 0 || static_cast<std::uint64_t>(wParam) != PendingLookup_ || !lookup_) return;
  std::shared_ptr<LookupJob> job = std::move(lookup_);
  PendingLookup_ = 0;
  auto error = static_cast<std::uint16_t>((static_cast<std::uint64_t>(lParam) >> 16) & 0xFFFF);
  if (error == 0) {
    std::lock_guard<std::mutex> g(job->lock);
    LookupResult = DottedAddress(job->addrs.front());
  }
  if (OnDnsLookupDone) OnDnsLookupDone(this, error);
}

}  // namespace qx
