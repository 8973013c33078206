// The socket's sending, through the send queue, and receiving.
#include "net/async_socket.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "net/async_socket_internal.h"

namespace qx {

// ---- sending ----

void TCustomAsyncSocket::DeleteSendQueue() { SendQueue_.clear(); }

// Fills the last block first and adds blocks for what is left, which keeps the bytes in order.
// With blocks of 1000 and an empty queue, 2500 bytes are stored as 1000, 1000 and 500.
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
  // MSG_NOSIGNAL makes a broken connection return an error instead of raising SIGPIPE, which would
  // end the process by default.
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
  // This runs a handler that may close or destroy the socket, so a caller must check before
  // touching members again.
  if (n > 0) FireSendData(static_cast<int>(n));
  return static_cast<int>(n);
}

// Sends block by block until the queue is drained, the system takes no more, or an error ends it.
// What could not be sent stays queued for the next writable event.
void TCustomAsyncSocket::TryToSend() {
  if (SocketHandle_ < 0) return;
  if (SendQueue_.empty()) {
    // Nothing was ever queued: nothing waits (Flush would wait for ever).
    SendQueueEmpty_ = true;
    return;
  }
  // Expires when the socket is destroyed inside a handler; after that no member may be touched.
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
        // The system's buffer is full. If 600 of 1000 bytes were taken, the other 400 stay in the
        // block until the socket is writable again.
        if (n < len) {
          writeWanted_ = true;
          UpdateWatch();
          return;
        }
        continue;
      }
      int code = WSAGetLastError();
      switch (code) {
        // These codes mean the connection is gone. ClosedNotified_ is set before Close, and the
        // closed event is fired here so that it carries the error code.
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
    // Drained blocks are dropped except the last, which stays for the next append. A non-empty
    // queue therefore does not mean waiting data; SendQueueEmpty_ tells that.
    if (SendQueue_.size() > 1) {
      SendQueue_.erase(SendQueue_.begin());
      continue;
    }
    SendQueueEmpty_ = true;
    return;
  }
}

// Returns the length accepted into the queue, not the number of bytes already sent; later errors
// arrive as events. A length of zero or less queues nothing but still tries to send what waits.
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
  // With everything sent, a write event is posted so that its handling runs from the loop and not
  // inside this call. An id of 0 means a handler closed the socket meanwhile.
  if (SendQueueEmpty_ && SocketId_ != 0)
    dispatcher_->PostMessage(WindowHandle_, WM_ASYNCSELECT, static_cast<std::intptr_t>(SocketId_), FD_WRITE);
  return length;
}

int TCustomAsyncSocket::SendString(const std::string& text) {
  if (text.empty()) return 0;
  return Send(text.data(), static_cast<int>(text.size()));
}

// Bypasses the queue and sends at once, so the result is the count the system took, or -1 with the
// error stored.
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
  // Armed before reading, so the next arrival is notified even if this read fails or leaves data
  // behind.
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
  // fromLen gives the size of the address buffer on entry and receives the length of the sender's
  // address.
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

// Stores a failure in LastError_, which ReceiveLoop checks after the handler returns. A handler
// that reads until the call would block thereby ends the loop.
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
  // Nothing waiting may also mean the peer closed, so a read is still tried, with room for 255
  // bytes; its result decides.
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

// Calls the data handler repeatedly while bytes wait, so one notification can serve several reads.
void TCustomAsyncSocket::ReceiveLoop(std::uint16_t error, TAsyncSocketOptions options) {
  std::weak_ptr<int> alive = alive_;
  try {
    for (;;) {
      LastError_ = 0;
      // False means the handler did not take the data. Up to 1024 bytes are then read and thrown
      // away, or the same data would be announced again and again.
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
        // A value of -1 ends the loop without leaving an error behind.
        if (LastError_ == -1) LastError_ = 0;
        break;
      }
      if (SocketHandle_ < 0) break;
      int avail = 0;
      if (::ioctl(SocketHandle_, FIONREAD, &avail) != 0) {
        LastError_ = SetLastErrorFromErrno();
        break;
      }
      // Stops before a handler call that would find nothing; later data brings its own
      // notification.
      if (avail == 0) break;
    }
  } catch (...) {
    // A failure inside the loop ends it; the connection's own events go on.
  }
}

}  // namespace qx
