// TPing: the ping component. It owns a TICMP, passes its three notifications
// on as events (OnDisplay, OnEchoRequest, OnEchoReply) and adds a host-name
// lookup that answers later, from the message loop (message 1026 to its own
// sink). The echo itself blocks the calling thread for up to Timeout ms.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/dispatcher.h"
#include "net/icmp.h"

namespace qx {

constexpr unsigned WM_PING_LOOKUP_DONE = 1026;

class TPing : public TMessageSink {
 public:
  using TDnsLookupDone = std::function<void(TPing* sender, std::uint16_t error)>;
  using TPingRequest = std::function<void(TPing* sender, TICMP* icmp)>;
  using TPingReply = std::function<void(TPing* sender, TICMP* icmp, int status)>;
  using TPingDisplay = std::function<void(TPing* sender, TICMP* icmp, const std::string& msg)>;

  // nullptr: the default dispatcher and the system's echo service. Raises
  // TICMPException when the echo service cannot be opened.
  explicit TPing(TDispatcher* dispatcher = nullptr, std::unique_ptr<TIcmpService> service = nullptr);
  ~TPing() override;
  TPing(const TPing&) = delete;
  TPing& operator=(const TPing&) = delete;

  // Published properties: the TICMP's fields of the same names.
  std::string Address() const { return IcmpObject_ ? IcmpObject_->Address() : std::string(); }
  void SetAddress(const std::string& v) {
    if (IcmpObject_) IcmpObject_->AssignAddress(v);
  }
  int GetSize() const { return IcmpObject_ ? IcmpObject_->Size : 0; }
  void SetSize(int v) {
    if (IcmpObject_) IcmpObject_->Size = v;
  }
  int Timeout() const { return IcmpObject_ ? IcmpObject_->Timeout : 0; }
  void SetTimeout(int v) {
    if (IcmpObject_) IcmpObject_->Timeout = v;
  }
  int TTL() const { return IcmpObject_ ? IcmpObject_->TTL : 0; }
  void SetTTL(int v) {
    if (IcmpObject_) IcmpObject_->TTL = v;
  }
  int Flags() const { return IcmpObject_ ? IcmpObject_->Flags : 0; }
  void SetFlags(int v) {
    if (IcmpObject_) IcmpObject_->Flags = v;
  }

  TIcmpEchoReply GetReply() const { return IcmpObject_ ? IcmpObject_->LastReply() : TIcmpEchoReply{}; }
  std::string GetErrorString() const { return IcmpObject_ ? IcmpObject_->StatusText() : std::string(); }
  std::string GetHostIP() const { return IcmpObject_ ? IcmpObject_->HostIP() : std::string(); }
  TICMP* IcmpObject() { return IcmpObject_.get(); }
  std::string LookupResult;
  // The running lookup (0: none).
  std::uint64_t PendingLookup() const { return PendingLookup_; }

  TPingDisplay OnDisplay;
  TPingRequest OnEchoRequest;
  TPingReply OnEchoReply;
  TDnsLookupDone OnDnsLookupDone;

  // The number of replies.
  virtual int Ping();
  // A dotted address answers before the call returns; a name answers later
  // from the loop. A lookup still running is dropped without an event.
  virtual void DnsLookup(const std::string& host);
  // Ends a running lookup with OnDnsLookupDone (10004); nothing when none runs.
  void CancelDnsLookup();

  void WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override;

 private:
  struct LookupJob;
  void DropLookup();

  std::unique_ptr<TICMP> IcmpObject_;
  TDispatcher* dispatcher_;
  TDispatcher::SinkId NotifyWindow_ = 0;
  std::shared_ptr<LookupJob> lookup_;
  std::uint64_t PendingLookup_ = 0;
};

}  // namespace qx
