#include "net/async_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/text.h"

namespace qx {

TCustomAsyncSocket::TCustomAsyncSocket(TDispatcher* dispatcher)
    : dispatcher_(dispatcher ? dispatcher : &DefaultDispatcher()), alive_(std::make_shared<int>(0)) {
  WindowHandle_ = dispatcher_->AddSink(this);
  MultiCastIpTTL = 1;
  ListenBacklog = 5;
  ResetToDefaults();
  AddWinsockUser();
}

TCustomAsyncSocket::~TCustomAsyncSocket() {
  destroying_ = true;
  try {
    CancelDnsRequest();
  } catch (...) {
  }
  if (State_ != wsClosed) {
    try {
      Close();
    } catch (...) {
    }
  }
  CloseHandle();
  DropWinsockUser();
  if (WinsockUserCount() < 1) ReleaseWinsock();
  dispatcher_->RemoveSink(WindowHandle_);
}

// ---- properties ----

bool TCustomAsyncSocket::SetEndpointPart(const std::string& v, const char* name, std::string& value, bool& isSet,
                                         bool& isResolved) {
  if (v == value && isSet) return false;
  if (State_ != wsClosed) {
    ReportError(std::string("Cannot change ") + name + " if not closed");
    return false;
  }
  value = Trim(v);
  isSet = !value.empty();
  isResolved = false;
  return true;
}

void TCustomAsyncSocket::SetAddr(const std::string& v) { SetEndpointPart(v, "Addr", Addr_, AddrIsSet_, AddrIsResolved_); }

void TCustomAsyncSocket::SetPort(const std::string& v) { SetEndpointPart(v, "Port", Port_, PortIsSet_, PortIsResolved_); }

void TCustomAsyncSocket::SetProto(const std::string& v) {
  SetEndpointPart(v, "Proto", Proto_, ProtoIsSet_, ProtoIsResolved_);
}

void TCustomAsyncSocket::SetLocalAddr(const std::string& v) {
  if (State_ != wsClosed) {
    ReportError("Cannot change LocalAddr if not closed");
    return;
  }
  LocalAddr_ = v.empty() ? "0.0.0.0" : v;
}

void TCustomAsyncSocket::SetLocalPort(const std::string& v) {
  if (State_ != wsClosed) {
    ReportError("Cannot change LocalPort if not closed");
    return;
  }
  LocalPort_ = v;
  LocalPortIsResolved_ = false;
}

void TCustomAsyncSocket::SetReqVerLow(std::uint8_t v) {
  if (!SetWinsockReqVerLow(v)) {
    WSASetLastError(WSAEINVAL);
    SocketError("SetReqVerLow: WinSock version can't be changed now");
  }
}

void TCustomAsyncSocket::SetReqVerHigh(std::uint8_t v) {
  if (!SetWinsockReqVerHigh(v)) {
    WSASetLastError(WSAEINVAL);
    SocketError("SetReqVerHigh: WinSock version can't be changed now");
  }
}

TSocketSendFlags TCustomAsyncSocket::SendFlags() {
  if (SendFlagsValue_ == 0) return wsSendNormal;
  if (SendFlagsValue_ == 1) return wsSendUrgent;
  ReportError("Invalid internal SendFlags");
  return wsSendNormal;
}

void TCustomAsyncSocket::SetSendFlags(int v) {
  if (v == wsSendNormal)
    SendFlagsValue_ = 0;
  else if (v == wsSendUrgent)
    SendFlagsValue_ = 1;
  else
    ReportError("Invalid SendFlags");
}

std::string TCustomAsyncSocket::PeerAddr() {
  if (State_ != wsConnected) return "error";
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (::getpeername(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    SetLastErrorFromErrno();
    SocketError("GetPeerAddr");
    return "error";
  }
  return DottedAddress(sa.sin_addr.s_addr);
}

std::string TCustomAsyncSocket::PeerPort() {
  if (State_ != wsConnected) return "error";
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (::getpeername(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    SetLastErrorFromErrno();
    SocketError("GetPeerPort");
    return "error";
  }
  return IntToStr(ntohs(sa.sin_port));
}

int TCustomAsyncSocket::GetPeerSockAddr(void* buffer, int& length) {
  if (State_ != wsConnected) return -1;
  socklen_t len = static_cast<socklen_t>(length);
  int rc = ::getpeername(SocketHandle_, static_cast<sockaddr*>(buffer), &len);
  length = static_cast<int>(len);
  if (rc != 0) SetLastErrorFromErrno();
  return rc;
}

int TCustomAsyncSocket::GetLocalSockAddr(void* buffer, int& length) {
  socklen_t len = static_cast<socklen_t>(length);
  int rc = ::getsockname(SocketHandle_, static_cast<sockaddr*>(buffer), &len);
  length = static_cast<int>(len);
  if (rc != 0) SetLastErrorFromErrno();
  return rc;
}

std::string TCustomAsyncSocket::GetBoundPort() {
  if (State_ != wsBound && State_ != wsConnected && State_ != wsListening) return "error";
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (::getsockname(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return "error";
  return IntToStr(ntohs(sa.sin_port));
}

std::string TCustomAsyncSocket::GetBoundAddr() {
  if (State_ != wsBound && State_ != wsConnected && State_ != wsListening) return "error";
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (::getsockname(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return "error";
  return DottedAddress(sa.sin_addr.s_addr);
}

// ---- state and errors ----

void TCustomAsyncSocket::ResetToDefaults() {
  RemoteAddr_ = 0;
  RemotePortNet_ = 0;
  AddrIsSet_ = PortIsSet_ = false;
  AddrIsResolved_ = ProtoIsResolved_ = PortIsResolved_ = LocalPortIsResolved_ = false;
  Proto_ = "tcp";
  ProtoIsSet_ = true;
  ProtoNumber_ = 6;
  SocketType_ = 1;
  LocalPort_ = "0";
  LocalAddr_ = "0.0.0.0";
  LingerOnOff = wsLingerOff;
  LingerTimeout = 0;
  SocketHandle_ = -1;
  EventMask_ = 0;
  State_ = wsClosed;
  SendQueueEmpty_ = true;
  IsPaused_ = false;
  ReadCount_ = 0;
  ClosedNotified_ = false;
  FlushTimeoutMs_ = 60000;
}

void TCustomAsyncSocket::ChangeState(TSocketState newState) {
  TSocketState old = State_;
  State_ = newState;
  if (old != newState) FireChangeState(old, newState);
}

void TCustomAsyncSocket::ReportError(const std::string& msg) {
  LastErrorText = msg;
  if (OnError) {
    FireError();
    return;
  }
  throw ESocketException(msg);
}

void TCustomAsyncSocket::SocketError(const std::string& function) {
  int code = WSAGetLastError();
  std::string msg = "Error " + IntToStr(code) + " in function " + function + "\r\n" + WinsockErrorText(code);
  if (code == WSAECONNRESET || code == WSAENOTCONN) {
    CloseHandle();
    if (State_ != wsClosed) FireSessionClosed(static_cast<std::uint16_t>(code));
    ChangeState(wsClosed);
  }
  LastError_ = code;
  ReportError(msg);
}

void TCustomAsyncSocket::HandleBgException(const std::exception& e) {
  bool canClose = true;
  if (OnBgException) {
    try {
      OnBgException(this, e, canClose);
    } catch (...) {
    }
  }
  if (canClose) {
    try {
      Abort();
    } catch (...) {
    }
  }
}

bool TCustomAsyncSocket::FireDataAvailable(std::uint16_t error) {
  if (!OnDataAvailable) return false;
  OnDataAvailable(this, error);
  return true;
}
void TCustomAsyncSocket::FireSessionAvailable(std::uint16_t error) {
  if (OnSessionAvailable) OnSessionAvailable(this, error);
}
void TCustomAsyncSocket::SessionConnectedStage(std::uint16_t error) { FireSessionConnected(error); }
void TCustomAsyncSocket::FireSessionConnected(std::uint16_t error) {
  if (OnSessionConnected) OnSessionConnected(this, error);
}
void TCustomAsyncSocket::FireSessionClosed(std::uint16_t error) {
  if (OnSessionClosed) OnSessionClosed(this, error);
}
void TCustomAsyncSocket::FireDataSent(std::uint16_t error) {
  if (OnDataSent) OnDataSent(this, error);
}
void TCustomAsyncSocket::FireChangeState(TSocketState oldState, TSocketState newState) {
  if (OnChangeState) OnChangeState(this, oldState, newState);
}
void TCustomAsyncSocket::FireDnsLookupDone(std::uint16_t error) {
  if (OnDnsLookupDone) OnDnsLookupDone(this, error);
}
void TCustomAsyncSocket::FireError() {
  if (OnError) OnError(this);
}
void TCustomAsyncSocket::FireSendData(int bytesSent) {
  if (OnSendData) OnSendData(this, bytesSent);
}

// ---- the message procedure and the select emulation ----

void TCustomAsyncSocket::WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  try {
    switch (msg) {
      case WM_ASYNCSELECT: HandleSelect(wParam, lParam); break;
      case WM_ASYNCGETHOSTBYNAME:
      case WM_ASYNCGETHOSTBYADDR: HandleLookupReply(msg, wParam, lParam); break;
      case WM_CLOSE_DELAYED: Close(); break;
      case WM_FREE: delete this; break;
      case WM_TRIGGER_EXCEPTION: throw ESocketException("Test exception in AsyncSocket");
      default: break;
    }
  } catch (const std::exception& e) {
    HandleBgException(e);
  }
}

void TCustomAsyncSocket::HandleSelect(std::intptr_t wParam, std::intptr_t lParam) {
  if (static_cast<std::uint64_t>(wParam) != SocketId_ || SocketId_ == 0 || IsPaused_) return;
  unsigned events = static_cast<unsigned>(lParam) & 0xFFFF;
  auto error = static_cast<std::uint16_t>((static_cast<std::uint64_t>(lParam) >> 16) & 0xFFFF);
  std::weak_ptr<int> alive = alive_;
  std::uint64_t id = SocketId_;
  // Each handler may close the socket, open another one or free the object.
  auto still = [&] { return !alive.expired() && SocketId_ == id; };
  if (events & FD_CONNECT) DoConnectEvent(error);
  if ((events & FD_READ) && still()) DoReadEvent(error);
  if ((events & FD_WRITE) && still()) DoWriteEvent(error);
  if ((events & FD_ACCEPT) && still()) DoAcceptEvent(error);
  if ((events & FD_CLOSE) && still()) DoCloseEvent(error);
  if (!alive.expired()) UpdateWatch();
}

void TCustomAsyncSocket::Select(int mask) {
  EventMask_ = mask;
  if (SocketHandle_ < 0) return;
  if (!watch_) watch_ = dispatcher_->Watch(SocketHandle_, 0, [this](unsigned ready) { OnReady(ready); });
  UpdateWatch();
}

void TCustomAsyncSocket::UpdateWatch() {
  if (!watch_) return;
  unsigned ev = 0;
  if (!IsPaused_ && EventMask_ != 0 && SocketHandle_ >= 0) {
    if (connectPending_) {
      ev = TDispatcher::kWrite;
    } else if (State_ == wsListening && SocketType_ == 1) {
      if (acceptArmed_ && (EventMask_ & FD_ACCEPT)) ev |= TDispatcher::kRead;
    } else {
      if (readArmed_ && !peerClosed_ && (EventMask_ & (FD_READ | FD_CLOSE))) ev |= TDispatcher::kRead;
      if (writeWanted_ && (EventMask_ & FD_WRITE)) ev |= TDispatcher::kWrite;
    }
  }
  dispatcher_->SetWatchEvents(watch_, ev);
}

// Turns readiness into the notifications WinSock would have posted.
void TCustomAsyncSocket::OnReady(unsigned ready) {
  if (SocketHandle_ < 0) return;
  unsigned events = 0;
  int error = 0;
  if (connectPending_) {
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(SocketHandle_, SOL_SOCKET, SO_ERROR, &err, &len);
    connectPending_ = false;
    events = FD_CONNECT;
    error = WsaErrorFromErrno(err);
    if (err == 0) events |= FD_WRITE;
  } else if (State_ == wsListening && SocketType_ == 1) {
    if (ready & TDispatcher::kRead) {
      acceptArmed_ = false;  // until the next Accept
      events = FD_ACCEPT;
    }
  } else {
    if (ready & TDispatcher::kRead) {
      int avail = 0;
      if (::ioctl(SocketHandle_, FIONREAD, &avail) == 0 && avail > 0) {
        readArmed_ = false;  // until the next receive
        events |= FD_READ;
      } else if (SocketType_ == 1) {
        char c;
        ssize_t n = ::recv(SocketHandle_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
          readArmed_ = false;
          events |= FD_READ;
        } else if (n == 0) {
          peerClosed_ = true;
          events |= FD_CLOSE;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          peerClosed_ = true;
          events |= FD_CLOSE;
          error = WsaErrorFromErrno(errno);
        }
      } else {
        readArmed_ = false;
        events |= FD_READ;
      }
    }
    if (ready & TDispatcher::kWrite) {
      writeWanted_ = false;
      events |= FD_WRITE;
    }
  }
  if (events == 0) {
    UpdateWatch();
    return;
  }
  HandleSelect(static_cast<std::intptr_t>(SocketId_),
               static_cast<std::intptr_t>(events | (static_cast<unsigned>(error) << 16)));
}

void TCustomAsyncSocket::DoConnectEvent(std::uint16_t error) {
  if (State_ == wsConnected) return;
  ChangeState(wsConnected);
  std::weak_ptr<int> alive = alive_;
  SessionConnectedStage(error);
  if (alive.expired()) return;
  if (error != 0 && State_ != wsClosed) Close();
}

void TCustomAsyncSocket::DoReadEvent(std::uint16_t error) {
  std::weak_ptr<int> alive = alive_;
  if (State_ != wsConnected) {
    ChangeState(wsConnected);
    SessionConnectedStage(error);
    if (alive.expired()) return;
  }
  ReceiveLoop(error, ComponentOptions);
}

void TCustomAsyncSocket::DoWriteEvent(std::uint16_t error) {
  std::weak_ptr<int> alive = alive_;
  TryToSend();
  if (alive.expired()) return;
  if (SendQueueEmpty_) FireDataSent(error);
}

void TCustomAsyncSocket::DoAcceptEvent(std::uint16_t error) { FireSessionAvailable(error); }

void TCustomAsyncSocket::DoCloseEvent(std::uint16_t error) {
  if (State_ == wsConnecting) return;
  std::weak_ptr<int> alive = alive_;
  ReceiveLoop(0, ComponentOptions & ~SocketOption(wsoNoReceiveLoop));
  if (alive.expired()) return;
  if (!ClosedNotified_) {
    ClosedNotified_ = true;
    FireSessionClosed(error);
    if (alive.expired()) return;
  }
  if (State_ != wsClosed) Close();
}

void TCustomAsyncSocket::MarkConnected() { ChangeState(wsConnected); }

void TCustomAsyncSocket::SetResolvedRemotePort(std::uint16_t hostOrder) {
  RemotePortNet_ = htons(hostOrder);
  PortIsResolved_ = true;
}

void TCustomAsyncSocket::SetResolvedRemoteAddr(std::uint32_t networkOrder) {
  RemoteAddr_ = networkOrder;
  AddrIsResolved_ = true;
}

void TCustomAsyncSocket::PumpMessages() { dispatcher_->ProcessMessages(0); }

// ---- closing ----

void TCustomAsyncSocket::Shutdown(int how) {
  if (SocketHandle_ >= 0) ::shutdown(SocketHandle_, how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR);
}

namespace {

// The graceful closes still running. The program's exit waits for them: the
// process ending would stop their threads with data still unsent. Made once
// and never destroyed, so that a close started while the program ends still
// finds it.
struct TBackgroundCloses {
  std::mutex lock;
  std::condition_variable ended;
  int running = 0;
  std::int64_t lastDeadline = 0;  // when the last of them ends at the latest
  // Set when the program ends: from then on a close that cannot finish is
  // given up. The descriptor becomes readable then and stays so, which
  // wakes every close at once.
  std::atomic<bool> exiting{false};
  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

TBackgroundCloses& BackgroundCloses() {
  static TBackgroundCloses* closes = new TBackgroundCloses;
  return *closes;
}

// While the program ends, a close whose peer has taken none of its data for
// this long cannot finish and is given up.
constexpr std::int64_t kExitStallMs = 5000;

// Gives up, when the program ends, every close that cannot finish, and waits
// for the others; each ends within its flush time, and the wait goes no
// further than the last of those.
void WaitForBackgroundCloses() {
  TBackgroundCloses& c = BackgroundCloses();
  c.exiting = true;
  if (c.wake >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(c.wake, &one, sizeof one);
  }
  std::unique_lock<std::mutex> hold(c.lock);
  while (c.running > 0) {
    const std::int64_t left = c.lastDeadline - MonotonicMs();
    // A thread's last step (closing the descriptor) follows its deadline.
    if (left < -1000) break;
    c.ended.wait_for(hold, std::chrono::milliseconds(std::max<std::int64_t>(left, 0) + 100));
  }
}

// Registered when the library starts, so the wait comes after whatever
// closes sockets while the program ends.
[[maybe_unused]] const bool g_waitsForClosesAtExit = std::atexit(WaitForBackgroundCloses) == 0;

// Reads and drops what the peer has sent so far: closing with received bytes
// unread would make the system reset the connection and throw away what it
// still holds for the peer. False when the connection is gone.
bool DropWhatArrived(int fd, bool& peerClosed) {
  char scratch[16384];
  for (;;) {
    const ssize_t got = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
    if (got > 0) continue;
    if (got == 0) peerClosed = true;
    if (got < 0 && errno == EINTR) continue;
    return got == 0 || errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// Ends a TCP connection gracefully, away from the loop that closed it: what
// Send queued and the system has not taken goes out, the sending side is
// shut, and what the peer still sends is read and dropped until it closes or
// FlushMs pass; only then is the descriptor closed.
//
// When the program ends, a close that cannot finish is given up, keeping
// what was sent: one whose peer takes none of its data for kExitStallMs, or
// one that has sent everything and only waits for the peer to close. What
// has arrived is read first, so the system sends what it holds and then ends
// the connection in order, after the process is gone.
void CloseGracefully(int fd, std::string pending, std::int64_t flushMs) {
  const std::int64_t deadline = MonotonicMs() + std::max<std::int64_t>(flushMs, 0);
  {
    TBackgroundCloses& c = BackgroundCloses();
    std::lock_guard<std::mutex> hold(c.lock);
    ++c.running;
    c.lastDeadline = std::max(c.lastDeadline, deadline);
  }
  std::thread([fd, pending = std::move(pending), deadline] {
    TBackgroundCloses& c = BackgroundCloses();
    std::size_t sent = 0;
    bool gone = false, peerClosed = false;
    std::int64_t lastProgress = MonotonicMs();
    while (!gone && sent < pending.size()) {
      const std::int64_t now = MonotonicMs();
      const bool exiting = c.exiting;
      if (now >= deadline || (exiting && now - lastProgress >= kExitStallMs)) break;
      std::int64_t wait = std::min<std::int64_t>(deadline - now, 1000);
      if (exiting) wait = std::min(wait, lastProgress + kExitStallMs - now);
      // Until the program ends, its end wakes the wait too.
      const short events = peerClosed ? POLLOUT : POLLIN | POLLOUT;
      pollfd p[2] = {{fd, events, 0}, {c.wake, POLLIN, 0}};
      const int n = ::poll(p, exiting || c.wake < 0 ? 1 : 2, static_cast<int>(wait));
      if (n <= 0 || p[0].revents == 0) continue;
      // The peer may wait for its own data to be taken before it takes ours.
      if ((p[0].revents & POLLIN) && !DropWhatArrived(fd, peerClosed)) gone = true;
      if (p[0].revents & (POLLERR | POLLNVAL)) gone = true;
      if (!gone && (p[0].revents & (POLLOUT | POLLHUP))) {
        const ssize_t w = ::send(fd, pending.data() + sent, pending.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
          sent += static_cast<std::size_t>(w);
          lastProgress = MonotonicMs();
        } else if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          gone = true;
        }
      }
    }
    ::shutdown(fd, SHUT_WR);
    while (!gone && !peerClosed) {
      const std::int64_t left = deadline - MonotonicMs();
      if (left <= 0) break;
      if (c.exiting) {
        // All that could be sent is with the system: nothing more to wait for.
        DropWhatArrived(fd, peerClosed);
        break;
      }
      pollfd p[2] = {{fd, POLLIN, 0}, {c.wake, POLLIN, 0}};
      if (::poll(p, c.wake < 0 ? 1 : 2, static_cast<int>(std::min<std::int64_t>(left, 1000))) <= 0) continue;
      if ((p[0].revents & (POLLIN | POLLHUP)) && !DropWhatArrived(fd, peerClosed)) break;
      if (p[0].revents & (POLLERR | POLLNVAL)) break;
    }
    if (!gone) DropWhatArrived(fd, peerClosed);
    ::close(fd);
    std::lock_guard<std::mutex> hold(c.lock);
    --c.running;
    c.ended.notify_all();
  }).detach();
}

}  // namespace

void TCustomAsyncSocket::ShutAndClose(bool shutFirst, std::uint16_t error) {
  if (SocketHandle_ >= 0) {
    if (State_ == wsClosed) return;
    if (watch_) {
      dispatcher_->Unwatch(watch_);
      watch_ = 0;
    }
    if (shutFirst && ProtoNumber_ == 6 && (State_ == wsConnected || State_ == wsSocksConnected)) {
      // The caller goes on at once; the connection ends in the background.
      std::string pending;
      for (const auto& block : SendQueue_) {
        std::int32_t len = 0;
        const char* p = block->Peek(len);
        if (len > 0) pending.append(p, static_cast<std::size_t>(len));
      }
      SendQueue_.clear();
      SendQueueEmpty_ = true;
      CloseGracefully(SocketHandle_, std::move(pending), FlushTimeoutMs_);
    } else {
      if (shutFirst) Shutdown(1);
      if (::close(SocketHandle_) != 0 && errno != EINTR) {
        LastError_ = SetLastErrorFromErrno();
        SocketHandle_ = -1;
        SocketId_ = 0;
        SocketError("Disconnect (closesocket)");
        return;
      }
    }
    SocketHandle_ = -1;
    SocketId_ = 0;
    connectPending_ = false;
    std::weak_ptr<int> alive = alive_;
    ChangeState(wsClosed);
    if (alive.expired()) return;
    if (!destroying_ && !ClosedNotified_) {
      ClosedNotified_ = true;
      FireSessionClosed(error);
      if (alive.expired()) return;
    }
    try {
      ResetToDefaults();
    } catch (...) {
    }
    return;
  }
  if (State_ != wsClosed) {
    ChangeState(wsClosed);
    ResetToDefaults();
  }
}

void TCustomAsyncSocket::Close() { ShutAndClose(true, 0); }

void TCustomAsyncSocket::Abort() { AbortWithError(0); }

void TCustomAsyncSocket::AbortWithError(std::uint16_t error) {
  CancelDnsRequest();
  DeleteSendQueue();
  if (State_ == wsConnected && ProtoNumber_ == 6) {
    // A reset: what the system still holds for the peer is thrown away.
    LingerOnOff = wsLingerOn;
    LingerTimeout = 0;
    ApplyLinger();
  }
  ShutAndClose(false, error);
}

void TCustomAsyncSocket::PostClose() { dispatcher_->PostMessage(WindowHandle_, WM_CLOSE_DELAYED, 0, 0); }

void TCustomAsyncSocket::PostFree() { dispatcher_->PostMessage(WindowHandle_, WM_FREE, 0, 0); }

void TCustomAsyncSocket::Pause() {
  IsPaused_ = true;
  UpdateWatch();
}

void TCustomAsyncSocket::Resume() {
  IsPaused_ = false;
  UpdateWatch();
}

void TCustomAsyncSocket::Flush() {
  std::weak_ptr<int> alive = alive_;
  while (SocketHandle_ >= 0 && !SendQueueEmpty_) {
    TryToSend();
    if (alive.expired()) return;
    PumpMessages();
    if (alive.expired()) return;
  }
}

void TCustomAsyncSocket::DrainUntilClosed() {
  std::weak_ptr<int> alive = alive_;
  while (SocketHandle_ >= 0 && State_ != wsClosed) {
    PumpMessages();
    if (alive.expired() || SocketHandle_ < 0) return;
    int avail = 0;
    if (::ioctl(SocketHandle_, FIONREAD, &avail) != 0) return;
    if (avail > 0) {
      FireDataAvailable(0);
      if (alive.expired() || SocketHandle_ < 0) return;
    } else {
      // Nothing to read: a peek tells a quiet peer (would block) from a gone one.
      char c;
      int n = RecvRaw(&c, 1, MSG_PEEK);
      if (n < 1) {
        LastError_ = n == 0 ? 0 : WSAGetLastError();
        if (n == 0 || LastError_ != WSAEWOULDBLOCK) return;
      }
    }
    PumpMessages();
    if (alive.expired()) return;
  }
}

}  // namespace qx
