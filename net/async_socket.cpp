#include "net/async_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/text.h"

namespace qx {

namespace {

std::atomic<std::uint64_t> g_nextSocketId{1};
std::atomic<std::uint64_t> g_nextLookup{1};

void SetNonBlocking(int fd) {
  int fl = ::fcntl(fd, F_GETFL, 0);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

sockaddr_in MakeAddr(std::uint32_t addrNet, std::uint16_t portNet) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = portNet;
  sa.sin_addr.s_addr = addrNet;
  return sa;
}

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
  FlushTimeout_ = 60;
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

// ---- connection set-up ----

bool TCustomAsyncSocket::ResolveProtoPortAddr(bool connect) {
  try {
    if (!ProtoIsResolved_) {
      if (!connect && StartsText("raw_", Proto_)) {
        SocketType_ = 3;
        ProtoNumber_ = AsyncSocketResolveProto(Copy(Proto_, 5, 10));
      } else {
        ProtoNumber_ = AsyncSocketResolveProto(Proto_);
        if (connect)
          SocketType_ = ProtoNumber_ == 6 ? 1 : ProtoNumber_ == 17 ? 2 : 3;
        else
          SocketType_ = ProtoNumber_ == 17 ? 2 : 1;
      }
      ProtoIsResolved_ = true;
    }
    if (!PortIsResolved_) {
      RemotePortNumber_ = AsyncSocketResolvePort(Port_, Proto_);
      RemotePortNet_ = htons(static_cast<std::uint16_t>(RemotePortNumber_));
      PortIsResolved_ = true;
    }
    if (connect && !LocalPortIsResolved_) {
      LocalPortNumber_ = AsyncSocketResolvePort(LocalPort_, Proto_);
      LocalPortIsResolved_ = true;
    }
    if (!AddrIsResolved_) {
      RemoteAddr_ = AsyncSocketResolveHost(Addr_);
      AddrIsResolved_ = true;
    }
  } catch (const std::exception& e) {
    ReportError(std::string(connect ? "connect: " : "listen: ") + e.what());
    return false;
  }
  return true;
}

bool TCustomAsyncSocket::CreateSocket(const std::string& function) {
  StartWinsock();
  int type = SocketType_ == 1 ? SOCK_STREAM : SocketType_ == 2 ? SOCK_DGRAM : SOCK_RAW;
  int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, ProtoNumber_);
  if (fd < 0) {
    SetLastErrorFromErrno();
    SocketError(function);
    return false;
  }
  SocketHandle_ = fd;
  SocketId_ = g_nextSocketId++;
  connectPending_ = false;
  readArmed_ = acceptArmed_ = true;
  writeWanted_ = peerClosed_ = false;
  return true;
}

void TCustomAsyncSocket::CloseHandle() {
  if (watch_) {
    dispatcher_->Unwatch(watch_);
    watch_ = 0;
  }
  if (SocketHandle_ >= 0) ::close(SocketHandle_);
  SocketHandle_ = -1;
  SocketId_ = 0;
  connectPending_ = false;
}

void TCustomAsyncSocket::Connect() {
  if (SocketHandle_ >= 0 && State_ != wsClosed) {
    ReportError("Connect: Socket already in use");
    return;
  }
  if (!PortIsSet_) {
    ReportError("Connect: No Port Specified");
    return;
  }
  if (!AddrIsSet_) {
    ReportError("Connect: No IP Address Specified");
    return;
  }
  if (!ProtoIsSet_) {
    ReportError("Connect: No Protocol Specified");
    return;
  }
  if (!ResolveProtoPortAddr(true)) return;
  DeleteSendQueue();
  if (!CreateSocket("Connect (socket)")) return;
  int sz = 0;
  socklen_t len = sizeof sz;
  AddWinsockUser();
  int rc = ::getsockopt(SocketHandle_, SOL_SOCKET, SO_SNDBUF, &sz, &len);
  DropWinsockUser();
  if (rc != 0) {
    SetLastErrorFromErrno();
    SocketError("getsockopt(SO_SNDBUF)");
    return;
  }
  SendBufferSize_ = sz;
  ChangeState(wsOpened);
  if (State_ != wsOpened) {
    WSASetLastError(WSAEINVAL);
    SocketError("Connect (Invalid operation in OnChangeState)");
    return;
  }
  auto setopt = [&](int level, int opt, const void* v, socklen_t n, const char* what) {
    if (::setsockopt(SocketHandle_, level, opt, v, n) == 0) return true;
    SetLastErrorFromErrno();
    SocketError(what);
    return false;
  };
  if (SocketType_ == 2) {
    BindLocal();
    if (MultiCast) {
      if (MultiCastIpTTL != 1) {
        unsigned char ttl = static_cast<unsigned char>(MultiCastIpTTL);
        if (!setopt(IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl, "setsockopt(IP_MULTICAST_TTL)")) return;
      }
      if (LocalAddr_ != "0.0.0.0") {
        in_addr ia{};
        try {
          ia.s_addr = AsyncSocketResolveHost(LocalAddr_);
        } catch (const std::exception& e) {
          ReportError(std::string("connect: ") + e.what());
          return;
        }
        if (!setopt(IPPROTO_IP, IP_MULTICAST_IF, &ia, sizeof ia, "setsockopt(IP_MULTICAST_IF)")) return;
      }
    }
    if (RemoteAddr_ == 0xFFFFFFFFu) {
      int one = 1;
      if (!setopt(SOL_SOCKET, SO_BROADCAST, &one, sizeof one, "setsockopt(SO_BROADCAST)")) return;
    }
  } else {
    int one = 1;
    if (!setopt(SOL_SOCKET, SO_REUSEADDR, &one, sizeof one, "setsockopt(SO_REUSEADDR)")) return;
    if ((ComponentOptions & SocketOption(wsoTcpNoDelay)) &&
        !setopt(IPPROTO_TCP, TCP_NODELAY, &one, sizeof one, "setsockopt(IPPROTO_TCP, TCP_NODELAY)"))
      return;
    ApplyLinger();
    if (SocketHandle_ < 0) return;
    if (!setopt(SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one, "setsockopt(SO_KEEPALIVE)")) return;
    if (LocalPortNumber_ != 0 || LocalAddr_ != "0.0.0.0") BindLocal();
    if (SocketHandle_ < 0) return;
  }
  Select(FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE);
  if (SocketType_ == 2) {
    sockaddr_in sa = MakeAddr(RemoteAddr_, RemotePortNet_);
    ::connect(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ChangeState(wsConnected);
    SessionConnectedStage(0);
    return;
  }
  sockaddr_in sa = MakeAddr(RemoteAddr_, RemotePortNet_);
  int r = ::connect(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  if (r == 0 || errno == EINPROGRESS || errno == EAGAIN) {
    ChangeState(wsConnecting);
    if (r == 0) {
      // Connected at once: the notification still comes from the loop.
      dispatcher_->PostMessage(WindowHandle_, WM_ASYNCSELECT, static_cast<std::intptr_t>(SocketId_),
                               FD_CONNECT | FD_WRITE);
    } else {
      connectPending_ = true;
      UpdateWatch();
    }
    return;
  }
  int code = SetLastErrorFromErrno();
  if (code == WSAECONNREFUSED || code == WSAENETUNREACH || code == WSAEHOSTUNREACH || code == WSAETIMEDOUT) {
    // A refusal the system reports at once arrives as the connect notification,
    // as it would from a non-blocking WinSock connect.
    ChangeState(wsConnecting);
    dispatcher_->PostMessage(WindowHandle_, WM_ASYNCSELECT, static_cast<std::intptr_t>(SocketId_),
                             static_cast<std::intptr_t>(FD_CONNECT | (static_cast<unsigned>(code) << 16)));
    return;
  }
  LastError_ = code;
  SocketError("Connect");
}

void TCustomAsyncSocket::BindLocal() {
  std::uint32_t local;
  try {
    local = AsyncSocketResolveHost(LocalAddr_);
  } catch (const std::exception& e) {
    ReportError(e.what());
    return;
  }
  sockaddr_in sa = MakeAddr(local, htons(static_cast<std::uint16_t>(LocalPortNumber_)));
  if (::bind(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ReportError("winsock.bind failed, error #" + IntToStr(SetLastErrorFromErrno()));
    return;
  }
  socklen_t len = sizeof sa;
  if (::getsockname(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    ReportError("winsock.getsockname failed, error #" + IntToStr(SetLastErrorFromErrno()));
    return;
  }
  LocalPortNumber_ = ntohs(sa.sin_port);
  LocalPort_ = IntToStr(LocalPortNumber_);
}

void TCustomAsyncSocket::ApplyLinger() {
  if (LingerOnOff == wsLingerNoSet) return;
  if (SocketHandle_ < 0) {
    ReportError("Cannot set linger option at this time");
    return;
  }
  linger l{};
  l.l_onoff = LingerOnOff == wsLingerOn ? 1 : 0;
  l.l_linger = LingerTimeout & 0xFFFF;
  if (::setsockopt(SocketHandle_, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) {
    SetLastErrorFromErrno();
    SocketError("setsockopt(SO_LINGER)");
  }
}

void TCustomAsyncSocket::Listen() {
  if (!PortIsSet_ || !ProtoIsSet_ || !AddrIsSet_) {
    WSASetLastError(WSAEINVAL);
    SocketError(!PortIsSet_    ? "listen: port not assigned"
                : !ProtoIsSet_ ? "listen: protocol not assigned"
                               : "listen: address not assigned");
    return;
  }
  if (!ResolveProtoPortAddr(false)) return;
  DeleteSendQueue();
  if (!CreateSocket("socket")) return;
  if (SocketType_ == 2 && ReuseAddr) {
    int one = 1;
    if (::setsockopt(SocketHandle_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
      SetLastErrorFromErrno();
      SocketError("setsockopt(SO_REUSEADDR)");
      return;
    }
  }
  sockaddr_in sa = MakeAddr(RemoteAddr_, RemotePortNet_);
  if (::bind(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    SetLastErrorFromErrno();
    SocketError("Bind");
    return;
  }
  ChangeState(wsBound);
  if (SocketType_ == 1) {
    if (::listen(SocketHandle_, ListenBacklog) != 0) {
      SetLastErrorFromErrno();
      SocketError("Listen");
      return;
    }
    ChangeState(wsListening);
  } else if (SocketType_ == 2) {
    if (MultiCast) {
      ip_mreq mreq{};
      mreq.imr_multiaddr.s_addr = InetAddr(MultiCastAddrStr);
      mreq.imr_interface.s_addr = RemoteAddr_;
      if (::setsockopt(SocketHandle_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) != 0) {
        SetLastErrorFromErrno();
        SocketError("setsockopt(IP_ADD_MEMBERSHIP)");
        return;
      }
    }
    ChangeState(wsListening);
    ChangeState(wsConnected);
    SessionConnectedStage(0);
  } else if (SocketType_ == 3) {
    if (ComponentOptions & SocketOption(wsoSIO_RCVALL)) {
      // Capturing every packet of an interface has no counterpart here.
      WSASetLastError(WSAEOPNOTSUPP);
      SocketError("WSAIoctl(SIO_RCVALL)");
      return;
    }
    ChangeState(wsListening);
    ChangeState(wsConnected);
    SessionConnectedStage(0);
  } else {
    SocketError("Listen: unexpected protocol.");
    return;
  }
  if (SocketHandle_ >= 0) Select(FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE);
}

int TCustomAsyncSocket::Accept() {
  if (State_ != wsListening) {
    WSASetLastError(WSAEINVAL);
    SocketError("not a listening socket");
    return -1;
  }
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  int fd = ::accept4(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  acceptArmed_ = true;
  UpdateWatch();
  if (fd < 0) {
    SetLastErrorFromErrno();
    SocketError("Accept");
    return -1;
  }
  RemoteAddr_ = sa.sin_addr.s_addr;
  RemotePortNet_ = sa.sin_port;
  LastAcceptedHandle_ = fd;
  return fd;
}

void TCustomAsyncSocket::Dup(int newHandle) {
  if (newHandle == 0 || newHandle == -1) {
    WSASetLastError(WSAEINVAL);
    SocketError("Dup");
    return;
  }
  if (State_ != wsClosed) {
    CloseHandle();
    ChangeState(wsClosed);
  }
  SetNonBlocking(newHandle);
  SocketHandle_ = newHandle;
  SocketId_ = g_nextSocketId++;
  connectPending_ = false;
  readArmed_ = acceptArmed_ = true;
  writeWanted_ = peerClosed_ = false;
  SocketType_ = 1;
  ProtoNumber_ = 6;
  int sz = 0;
  socklen_t len = sizeof sz;
  if (::getsockopt(SocketHandle_, SOL_SOCKET, SO_SNDBUF, &sz, &len) != 0) {
    SetLastErrorFromErrno();
    SocketError("getsockopt(SO_SNDBUF)");
    return;
  }
  SendBufferSize_ = sz;
  ApplyLinger();
  if (SocketHandle_ < 0) return;
  Select(FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
  MarkConnected();
}

// ---- name lookup ----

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
    int err = reverse ? resolver.byAddr(addr, name) : resolver.byName(host, addrs, name);
    std::lock_guard<std::mutex> g(job->lock);
    if (job->cancelled) return;
    job->error = err;
    job->addrs = std::move(addrs);
    job->name = std::move(name);
    job->dispatcher->PostMessage(job->sink, msg, static_cast<std::intptr_t>(job->id),
                                 static_cast<std::intptr_t>(static_cast<unsigned>(err & 0xFFFF) << 16));
  }).detach();
}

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
    if (a != 0xFFFFFFFFu) {
      DnsResult_ = DottedAddress(a);
      DnsResultList_.push_back(DnsResult_);
      FireDnsLookupDone(0);
      return;
    }
  }
  StartLookup(false, Trim(hostName), 0);
}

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
  if (!lookup_ || LookupRequest_ == 0 || static_cast<std::uint64_t>(wParam) != LookupRequest_) return;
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

void TCustomAsyncSocket::PumpMessages() { dispatcher_->ProcessMessages(0); }

// ---- sending ----

void TCustomAsyncSocket::DeleteSendQueue() { SendQueue_.clear(); }

void TCustomAsyncSocket::AppendToSendBuffer(const void* data, int length) {
  if (length <= 0 || !data) return;
  const char* p = static_cast<const char*>(data);
  if (SendQueue_.empty()) SendQueue_.push_back(std::make_unique<TBuffer>(SendBlockSize_));
  int n = SendQueue_.back()->Write(p, length);
  while (n < length) {
    SendQueue_.push_back(std::make_unique<TBuffer>(SendBlockSize_));
    n += SendQueue_.back()->Write(p + n, length - n);
  }
  SendQueueEmpty_ = false;
}

int TCustomAsyncSocket::SendRaw(const void* data, int length) {
  int flags = MSG_NOSIGNAL | (SendFlagsValue_ == 1 ? MSG_OOB : 0);
  ssize_t n;
  if (SocketType_ == 2) {
    sockaddr_in sa = MakeAddr(RemoteAddr_, RemotePortNet_);
    n = ::sendto(SocketHandle_, data, static_cast<std::size_t>(length), flags, reinterpret_cast<sockaddr*>(&sa),
                 sizeof sa);
  } else {
    n = ::send(SocketHandle_, data, static_cast<std::size_t>(length), flags);
  }
  if (n < 0) {
    SetLastErrorFromErrno();
    return -1;
  }
  if (n > 0) FireSendData(static_cast<int>(n));
  return static_cast<int>(n);
}

void TCustomAsyncSocket::TryToSend() {
  if (SocketHandle_ < 0) return;
  if (SendQueue_.empty()) {
    // Nothing was ever queued: nothing waits (Flush would wait for ever).
    SendQueueEmpty_ = true;
    return;
  }
  std::weak_ptr<int> alive = alive_;
  while (!SendQueue_.empty()) {
    TBuffer& b = *SendQueue_.front();
    std::int32_t len = 0;
    const char* p = b.Peek(len);
    if (len > 0) {
      int n = SendRaw(p, len);
      if (alive.expired()) return;
      if (SendQueue_.empty()) return;  // a handler dropped the queue
      if (n == 0) return;
      if (n > 0) {
        SendQueue_.front()->Remove(n);
        if (n < len) {
          writeWanted_ = true;
          UpdateWatch();
          return;
        }
        continue;
      }
      int code = WSAGetLastError();
      switch (code) {
        case WSAEINVAL:
        case WSAENOTSOCK:
        case WSAECONNABORTED:
        case WSAECONNRESET:
        case WSAENOTCONN:
          ClosedNotified_ = true;
          Close();
          if (!alive.expired()) FireSessionClosed(static_cast<std::uint16_t>(code));
          return;
        case WSAEWOULDBLOCK:
          writeWanted_ = true;
          UpdateWatch();
          return;
        default: SocketError("TryToSend failed"); return;
      }
    }
    if (SendQueue_.size() > 1) {
      SendQueue_.erase(SendQueue_.begin());
      continue;
    }
    SendQueueEmpty_ = true;
    return;
  }
}

int TCustomAsyncSocket::Send(const void* data, int length) {
  if (State_ != wsConnected && State_ != wsSocksConnected) {
    WSASetLastError(WSAENOTCONN);
    SocketError("Send");
    return -1;
  }
  SendQueueEmpty_ = false;
  if (length <= 0) length = 0;
  if (length > 0) AppendToSendBuffer(data, length);
  std::weak_ptr<int> alive = alive_;
  TryToSend();
  if (alive.expired()) return length;
  if (SendQueueEmpty_ && SocketId_ != 0)
    dispatcher_->PostMessage(WindowHandle_, WM_ASYNCSELECT, static_cast<std::intptr_t>(SocketId_), FD_WRITE);
  return length;
}

int TCustomAsyncSocket::SendString(const std::string& text) {
  if (text.empty()) return 0;
  return Send(text.data(), static_cast<int>(text.size()));
}

int TCustomAsyncSocket::SendTo(const void* addr, int addrLen, const void* data, int length) {
  ssize_t n = ::sendto(SocketHandle_, data, static_cast<std::size_t>(length < 0 ? 0 : length),
                       MSG_NOSIGNAL | (SendFlagsValue_ == 1 ? MSG_OOB : 0), static_cast<const sockaddr*>(addr),
                       static_cast<socklen_t>(addrLen));
  if (n < 0) {
    SetLastErrorFromErrno();
    return -1;
  }
  if (n > 0) FireSendData(static_cast<int>(n));
  if (SendQueueEmpty_ && SocketType_ == 2 && SocketId_ != 0)
    dispatcher_->PostMessage(WindowHandle_, WM_ASYNCSELECT, static_cast<std::intptr_t>(SocketId_), FD_WRITE);
  return static_cast<int>(n);
}

// ---- receiving ----

int TCustomAsyncSocket::RecvRaw(void* buffer, int length, int flags) {
  readArmed_ = true;
  UpdateWatch();
  ssize_t n = ::recv(SocketHandle_, buffer, static_cast<std::size_t>(length < 0 ? 0 : length), flags);
  if (n < 0) {
    SetLastErrorFromErrno();
    return -1;
  }
  return static_cast<int>(n);
}

int TCustomAsyncSocket::RecvFromRaw(void* buffer, int length, int flags, void* from, int& fromLen) {
  readArmed_ = true;
  UpdateWatch();
  socklen_t fl = static_cast<socklen_t>(fromLen);
  ssize_t n = ::recvfrom(SocketHandle_, buffer, static_cast<std::size_t>(length < 0 ? 0 : length), flags,
                         static_cast<sockaddr*>(from), &fl);
  fromLen = static_cast<int>(fl);
  if (n < 0) {
    SetLastErrorFromErrno();
    return -1;
  }
  return static_cast<int>(n);
}

int TCustomAsyncSocket::Receive(void* buffer, int length) {
  int n = RecvRaw(buffer, length, 0);
  if (n < 0)
    LastError_ = WSAGetLastError();
  else
    ReadCount_ += n;
  return n;
}

int TCustomAsyncSocket::ReceiveFrom(void* buffer, int length, void* from, int& fromLen) {
  int n = RecvFromRaw(buffer, length, 0, from, fromLen);
  if (n < 0)
    LastError_ = WSAGetLastError();
  else
    ReadCount_ += n;
  return n;
}

std::string TCustomAsyncSocket::ReceiveString() {
  int n = RcvdCount();
  if (n < 0) return {};
  if (n == 0) n = 255;
  std::string s(static_cast<std::size_t>(n), '\0');
  int got = Receive(s.data(), n);
  if (got < 1) return {};
  s.resize(static_cast<std::size_t>(got));
  return s;
}

int TCustomAsyncSocket::RcvdCount() {
  int avail = 0;
  if (::ioctl(SocketHandle_, FIONREAD, &avail) != 0) {
    SetLastErrorFromErrno();
    SocketError("ioctlSocket");
    return -1;
  }
  return avail;
}

void TCustomAsyncSocket::ReceiveLoop(std::uint16_t error, TAsyncSocketOptions options) {
  std::weak_ptr<int> alive = alive_;
  try {
    for (;;) {
      LastError_ = 0;
      if (!FireDataAvailable(error)) {
        if (alive.expired()) return;
        char scratch[1024];
        if (SocketHandle_ < 0) break;
        if (RecvRaw(scratch, sizeof scratch, 0) < 0) {
          LastError_ = WSAGetLastError();
          if (LastError_ == WSAEWOULDBLOCK) {
            LastError_ = 0;
            break;
          }
        }
      }
      if (alive.expired()) return;
      if (options & SocketOption(wsoNoReceiveLoop)) break;
      if (LastError_ != 0) {
        if (LastError_ == -1) LastError_ = 0;
        break;
      }
      if (SocketHandle_ < 0) break;
      int avail = 0;
      if (::ioctl(SocketHandle_, FIONREAD, &avail) != 0) {
        LastError_ = SetLastErrorFromErrno();
        break;
      }
      if (avail == 0) break;
    }
  } catch (...) {
    // A failure inside the loop ends it; the connection's own events go on.
  }
}

// ---- closing ----

void TCustomAsyncSocket::Shutdown(int how) {
  if (SocketHandle_ >= 0) ::shutdown(SocketHandle_, how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR);
}

void TCustomAsyncSocket::ShutAndClose(bool shutFirst, std::uint16_t error) {
  if (SocketHandle_ >= 0) {
    if (State_ == wsClosed) return;
    if (shutFirst) Shutdown(1);
    if (watch_) {
      dispatcher_->Unwatch(watch_);
      watch_ = 0;
    }
    if (::close(SocketHandle_) != 0 && errno != EINTR) {
      LastError_ = SetLastErrorFromErrno();
      SocketHandle_ = -1;
      SocketId_ = 0;
      SocketError("Disconnect (closesocket)");
      return;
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

void TCustomAsyncSocket::Close() {
  FlushBeforeClose();
  ShutAndClose(true, 0);
}

// What Send queued and the system has not yet taken goes out before the
// close, waiting at most FlushTimeout seconds for the peer to take it.
void TCustomAsyncSocket::FlushBeforeClose() {
  if (SocketHandle_ < 0 || State_ != wsConnected || SendQueue_.empty() || ProtoNumber_ != 6) return;
  const std::int64_t deadline = MonotonicMs() + std::int64_t{std::max(FlushTimeout_, 0)} * 1000;
  while (SocketHandle_ >= 0 && !SendQueue_.empty()) {
    TBuffer& b = *SendQueue_.front();
    std::int32_t len = 0;
    const char* p = b.Peek(len);
    if (len <= 0) {
      SendQueue_.erase(SendQueue_.begin());
      continue;
    }
    ssize_t n = ::send(SocketHandle_, p, static_cast<std::size_t>(len), MSG_NOSIGNAL);
    if (n > 0) {
      b.Remove(static_cast<int>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const std::int64_t left = deadline - MonotonicMs();
      if (left <= 0) break;
      pollfd pfd{SocketHandle_, POLLOUT, 0};
      ::poll(&pfd, 1, static_cast<int>(std::min<std::int64_t>(left, 1000)));
      continue;
    }
    break;  // the peer is gone: nothing more can be delivered
  }
  SendQueue_.clear();
  SendQueueEmpty_ = true;
}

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
