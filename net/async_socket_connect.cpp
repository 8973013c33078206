// The socket's connection set-up: resolving protocol, port and address, creating
// the handle, connecting, binding, listening, accepting and taking over a handle.
#include "net/async_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "net/async_socket_internal.h"
#include "platform/core/text.h"

namespace qx {

namespace {

// Ids start at 1 because 0 stands for "no handle": CloseHandle resets SocketId_ to 0. Each new or
// taken-over handle gets a fresh id, and posted notifications carry that id instead of the
// descriptor, which the system may soon give to another socket.
std::atomic<std::uint64_t> g_nextSocketId{1};

// Reads the current flags first so that the others survive. Dup needs this for a handle made
// elsewhere; CreateSocket and Accept request the same two settings in the call that makes the
// descriptor.
void SetNonBlocking(int fd) {
  int fl = ::fcntl(fd, F_GETFL, 0);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

// Each part has its own resolved flag, set after its lookup succeeds. A lookup that throws leaves
// its flag unset, so the next call starts again there and skips the parts already done. The
// failure is reported here, so callers just return on false.
bool TCustomAsyncSocket::ResolveProtoPortAddr(bool connect) {
  try {
    if (!ProtoIsResolved_) {
      // A listening socket becomes raw through this prefix alone: "raw_icmp" looks up "icmp" and
      // takes type 3.
      if (!connect && StartsText("raw_", Proto_)) {
        SocketType_ = 3;
        ProtoNumber_ = AsyncSocketResolveProto(Copy(Proto_, 5, 10));
      } else {
        ProtoNumber_ = AsyncSocketResolveProto(Proto_);
        // Connecting maps TCP (6) to type 1, UDP (17) to type 2 and the rest to raw type 3.
        // Listening without the prefix treats whatever is not UDP as a stream.
        if (connect)
          SocketType_ = ProtoNumber_ == 6 ? 1 : ProtoNumber_ == 17 ? 2 : 3;
        else
          SocketType_ = ProtoNumber_ == 17 ? 2 : 1;
      }
      ProtoIsResolved_ = true;
    }
    if (!PortIsResolved_) {
      RemotePortNumber_ = AsyncSocketResolvePort(Port_, Proto_);
      // Kept in network byte order so that it can go straight into a sockaddr_in. Port 80 (0x0050)
      // is stored as 0x5000 on a little-endian machine.
      RemotePortNet_ = htons(static_cast<std::uint16_t>(RemotePortNumber_));
      PortIsResolved_ = true;
    }
    // Listen binds to the address and port held in the Remote fields, so the local port matters
    // when connecting only.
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

// Needs SocketType_ and ProtoNumber_, so ResolveProtoPortAddr must have succeeded first. On
// success the event flags go back to their starting values, so nothing from an earlier connection
// carries over.
bool TCustomAsyncSocket::CreateSocket(const std::string& function) {
  StartWinsock();
  int type = SocketType_ == 1 ? SOCK_STREAM : SocketType_ == 2 ? SOCK_DGRAM : SOCK_RAW;
  int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, ProtoNumber_);
  if (fd < 0) {
    // Stored before the error is reported, because later system calls may overwrite errno.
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

// Removes the watch before closing, since the system may reuse the descriptor number at once and
// the dispatcher would then watch a foreign file. A second call finds both fields reset and closes
// nothing. State_ is left to the caller.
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

// Runs in a fixed order: checks, lookups, handle, wsOpened, options, Select, then the connect
// call. A stream or raw socket normally ends here in wsConnecting and learns the outcome from a
// later FD_CONNECT notification; a datagram socket reaches wsConnected before this returns.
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
  // Data queued for an earlier connection must not go out on the new one.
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
  // ChangeState can run a handler that closes or otherwise changes the socket, so the state is
  // checked again before the handle is used further.
  if (State_ != wsOpened) {
    WSASetLastError(WSAEINVAL);
    SocketError("Connect (Invalid operation in OnChangeState)");
    return;
  }
  // Reports a failure itself; the caller has only to return on false.
  auto setopt = [&](int level, int opt, const void* v, socklen_t n, const char* what) {
    if (::setsockopt(SocketHandle_, level, opt, v, n) == 0) return true;
    SetLastErrorFromErrno();
    SocketError(what);
    return false;
  };
  // A datagram socket is bound in every case, which gives it a port to receive on. The other types
  // are bound further down, and only if a local port or address was chosen.
  if (SocketType_ == 2) {
    BindLocal();
    if (MultiCast) {
      // The system's default multicast TTL is already 1, so that value needs no call.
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
    // ApplyLinger returns no result, so a negative handle is the sign that the socket was closed
    // during its error report. The same test follows BindLocal.
    if (SocketHandle_ < 0) return;
    if (!setopt(SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one, "setsockopt(SO_KEEPALIVE)")) return;
    if (LocalPortNumber_ != 0 || LocalAddr_ != "0.0.0.0") BindLocal();
    if (SocketHandle_ < 0) return;
  }
  // Events are selected before connecting so that the outcome cannot come before anyone listens
  // for it.
  Select(FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE);
  if (SocketType_ == 2) {
    sockaddr_in sa = MakeAddr(RemoteAddr_, RemotePortNet_);
    ::connect(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    // Connecting a datagram socket exchanges no packets and just fixes the peer, so there is no
    // notification to wait for.
    ChangeState(wsConnected);
    SessionConnectedStage(0);
    return;
  }
  sockaddr_in sa = MakeAddr(RemoteAddr_, RemotePortNet_);
  int r = ::connect(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  // The handle is non-blocking, so EINPROGRESS is the usual answer and means the attempt goes on.
  // errno has meaning only when r is not 0, hence the order of the tests.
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
    // The error code travels in the upper 16 bits and the event in the lower ones: code 10061
    // (0x274D) contributes 0x274D0000.
    dispatcher_->PostMessage(WindowHandle_, WM_ASYNCSELECT, static_cast<std::intptr_t>(SocketId_),
                             static_cast<std::intptr_t>(FD_CONNECT | (static_cast<unsigned>(code) << 16)));
    return;
  }
  LastError_ = code;
  SocketError("Connect");
}

// Binds to LocalAddr_ and LocalPortNumber_, where port 0 lets the system pick one. Failures go to
// ReportError and are not returned.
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
  // Reads back the port really in use, so that after binding to port 0 both the number and its
  // text show the system's choice.
  if (::getsockname(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    ReportError("winsock.getsockname failed, error #" + IntToStr(SetLastErrorFromErrno()));
    return;
  }
  LocalPortNumber_ = ntohs(sa.sin_port);
  LocalPort_ = IntToStr(LocalPortNumber_);
}

// wsLingerNoSet keeps the system's default and returns before the handle is checked, so that
// setting raises no error without a handle.
void TCustomAsyncSocket::ApplyLinger() {
  if (LingerOnOff == wsLingerNoSet) return;
  if (SocketHandle_ < 0) {
    ReportError("Cannot set linger option at this time");
    return;
  }
  linger l{};
  l.l_onoff = LingerOnOff == wsLingerOn ? 1 : 0;
  // Only the low 16 bits count, as in WinSock's 16-bit field; the unit is seconds.
  l.l_linger = LingerTimeout & 0xFFFF;
  if (::setsockopt(SocketHandle_, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) {
    SetLastErrorFromErrno();
    SocketError("setsockopt(SO_LINGER)");
  }
}

// The configured address and port are the ones to bind to, although they are kept in the Remote
// fields. A stream socket then waits for connections in wsListening, while datagram and raw
// sockets have nothing to accept and go on to wsConnected.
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
  // The option must be set before bind to have an effect on it.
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
    // Both states are passed through, so handlers see the same sequence as for a listening stream
    // before the session starts on this same handle.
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
  // Handlers run by the state changes may have closed the socket. FD_CONNECT is left out, as a
  // listening socket makes no connection of its own.
  if (SocketHandle_ >= 0) Select(FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE);
}

// Returns a new non-blocking descriptor that the caller must take over, for example through Dup on
// another socket object; this object goes on listening.
int TCustomAsyncSocket::Accept() {
  if (State_ != wsListening) {
    WSASetLastError(WSAEINVAL);
    SocketError("not a listening socket");
    return -1;
  }
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  int fd = ::accept4(SocketHandle_, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  // Armed again whether or not the accept succeeded, so that the next waiting connection is
  // notified too.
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

// Takes over a connected TCP handle, such as one from Accept, and from then on closes it as its
// own. Both 0 and -1 are refused. A handle held before is closed first, and the new one gets a
// fresh id so that notifications for the old one can be told apart.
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
  // A handle made elsewhere may still be blocking, which would stall the event loop.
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

}  // namespace qx
