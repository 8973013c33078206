// The socket's name lookups, forward and reverse, each on a worker thread that
// answers through the socket's sink.
#include "net/async_socket.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/core/text.h"

namespace qx {

namespace {

// Starts at 1 because LookupRequest_ uses 0 for "no lookup".
std::atomic<std::uint64_t> g_nextLookup{1};

}  // namespace

// A lookup running on a worker thread. The worker posts its reply under the
// lock unless the socket cancelled it first, so a cancelled or destroyed
// socket is never posted to.
struct TCustomAsyncSocket::LookupJob {
  std::mutex lock;
  bool cancelled = false;
  TDispatcher* dispatcher = nullptr;
  TDispatcher::SinkId sink = 0;
  std::uint64_t id = 0;
  int error = 0;
  std::vector<std::uint32_t> addrs;
  std::string name;
};

// The job is shared by lookup_ and the worker, so it lives until both let go. The detached thread
// captures the job and copies of the arguments, not the socket itself, which may be destroyed
// while the lookup runs.
void TCustomAsyncSocket::StartLookup(bool reverse, const std::string& host, std::uint32_t addr) {
  auto job = std::make_shared<LookupJob>();
  job->dispatcher = dispatcher_;
  job->sink = WindowHandle_;
  job->id = g_nextLookup++;
  lookup_ = job;
  LookupRequest_ = job->id;
  TNameResolver resolver = CurrentResolver();
  unsigned msg = reverse ? WM_ASYNCGETHOSTBYADDR : WM_ASYNCGETHOSTBYNAME;
  std::thread([job, resolver, reverse, host, addr, msg] {
    std::vector<std::uint32_t> addrs;
    std::string name;
    // The slow lookup fills local variables without holding the lock, so cancelling does not have
    // to wait for it.
    int err = reverse ? resolver.byAddr(addr, name) : resolver.byName(host, addrs, name);
    std::lock_guard<std::mutex> g(job->lock);
    if (job->cancelled) return;
    job->error = err;
    job->addrs = std::move(addrs);
    job->name = std::move(name);
    // The low 16 bits of the error go into the upper half of the value, where HandleLookupReply
    // reads them: 11001 (0x2AF9) becomes 0x2AF90000.
    job->dispatcher->PostMessage(job->sink, msg, static_cast<std::intptr_t>(job->id),
                                 static_cast<std::intptr_t>(static_cast<unsigned>(err & 0xFFFF) << 16));
  }).detach();
}

// A new lookup replaces a running one without an event for the old one. A dotted address is
// answered before this returns, so the done event can fire inside the call.
void TCustomAsyncSocket::DnsLookup(const std::string& hostName) {
  if (hostName.empty()) {
    ReportError("DNS lookup: invalid host name.");
    FireDnsLookupDone(WSAEINVAL);
    return;
  }
  if (lookup_) {
    std::lock_guard<std::mutex> g(lookup_->lock);
    lookup_->cancelled = true;
  }
  lookup_.reset();
  LookupRequest_ = 0;
  DnsResult_.clear();
  DnsResultList_.clear();
  StartWinsock();
  if (IsDottedAddress(hostName)) {
    std::uint32_t a = InetAddr(hostName);
    // All ones marks text that gave no usable address; such a name goes on to the worker.
    if (a != 0xFFFFFFFFu) {
      DnsResult_ = DottedAddress(a);
      DnsResultList_.push_back(DnsResult_);
      FireDnsLookupDone(0);
      return;
    }
  }
  StartLookup(false, Trim(hostName), 0);
}

// Differs from DnsLookup in having no immediate answer: each accepted address goes to the worker.
void TCustomAsyncSocket::ReverseDnsLookup(const std::string& hostAddr) {
  if (hostAddr.empty() || hostAddr.size() > 256) {
    ReportError("ReverseDnsLookup: Invalid host name.");
    FireDnsLookupDone(WSAEINVAL);
    return;
  }
  if (lookup_) {
    std::lock_guard<std::mutex> g(lookup_->lock);
    lookup_->cancelled = true;
  }
  lookup_.reset();
  LookupRequest_ = 0;
  DnsResult_.clear();
  DnsResultList_.clear();
  StartWinsock();
  StartLookup(true, std::string(), InetAddr(hostAddr));
}

void TCustomAsyncSocket::HandleLookupReply(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  // A reply may already be queued when its lookup is cancelled or replaced; the id comparison
  // drops it.
  if (!lookup_ || LookupRequest_ == 0 || static_cast<std::uint64_t>(wParam) != LookupRequest_) return;
  // The job is taken out and the request cleared before the event fires, so a handler can start
  // another lookup at once.
  std::shared_ptr<LookupJob> job = std::move(lookup_);
  LookupRequest_ = 0;
  auto error = static_cast<std::uint16_t>((static_cast<std::uint64_t>(lParam) >> 16) & 0xFFFF);
  if (error == 0) {
    std::lock_guard<std::mutex> g(job->lock);
    if (msg == WM_ASYNCGETHOSTBYNAME) {
      for (std::uint32_t a : job->addrs) DnsResultList_.push_back(DottedAddress(a));
      if (!DnsResultList_.empty()) DnsResult_ = DnsResultList_.front();
    } else {
      DnsResult_ = job->name;
      DnsResultList_.push_back(job->name);
    }
  }
  FireDnsLookupDone(error);
}

// Does nothing without a running lookup. Otherwise the done event reports WSAEINTR, except during
// destruction, when no handler should run.
void TCustomAsyncSocket::CancelDnsRequest() {
  if (!lookup_) return;
  {
    std::lock_guard<std::mutex> g(lookup_->lock);
    lookup_->cancelled = true;
  }
  lookup_.reset();
  LookupRequest_ = 0;
  if (!destroying_) FireDnsLookupDone(WSAEINTR);
}

}  // namespace qx
