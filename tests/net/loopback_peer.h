// A scripted peer on 127.0.0.1 for the socket and HTTP tests. It listens on
// an ephemeral port and serves each accepted connection, in order, with the
// next script of its list, on a thread of its own. Scripts read and write
// with bounded waits, can write one byte at a time, and end a connection by
// closing or resetting it. Only loopback addresses are ever used.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/dispatcher.h"

namespace qx::test {

constexpr int kWaitMs = 5000;

// Pumps the loop until the condition holds; false after timeoutMs.
inline bool PumpUntil(TDispatcher& d, const std::function<bool()>& cond, int timeoutMs = kWaitMs) {
  std::int64_t end = MonotonicMs() + timeoutMs;
  while (!cond()) {
    if (MonotonicMs() > end) return false;
    d.ProcessMessages(10);
  }
  return true;
}

// Pumps for a while (to see that nothing more happens).
inline void PumpFor(TDispatcher& d, int ms) {
  std::int64_t end = MonotonicMs() + ms;
  while (MonotonicMs() < end) d.ProcessMessages(5);
}

class PeerConnection {
 public:
  explicit PeerConnection(int fd) : fd_(fd) {}
  ~PeerConnection() { Close(); }

  // Reads until the text has arrived (all bytes read are kept in Received).
  bool ReadUntil(const std::string& text, int timeoutMs = kWaitMs) {
    std::int64_t end = MonotonicMs() + timeoutMs;
    while (received.find(text, scanned_) == std::string::npos) {
      if (!ReadSome(end)) return false;
    }
    scanned_ = received.find(text, scanned_) + text.size();
    return true;
  }
  // Reads until Received holds at least n bytes past the scan mark.
  bool ReadCount(std::size_t n, int timeoutMs = kWaitMs) {
    std::int64_t end = MonotonicMs() + timeoutMs;
    while (received.size() < scanned_ + n)
      if (!ReadSome(end)) return false;
    scanned_ += n;
    return true;
  }
  // One read of what has arrived (at most 64 KiB); false at the end or
  // after TimeoutMs without a byte.
  bool ReadOnce(int timeoutMs = kWaitMs) { return ReadSome(MonotonicMs() + timeoutMs); }
  // Reads until the other side closes; true when it did.
  bool ReadToEnd(int timeoutMs = kWaitMs) {
    std::int64_t end = MonotonicMs() + timeoutMs;
    while (!eof_)
      if (!ReadSome(end) && !eof_) return false;
    return true;
  }
  // One HTTP request: header and a body of its Content-Length. Returns the
  // request's bytes (empty on time-out or close).
  std::string ReadRequest(int timeoutMs = kWaitMs) {
    std::size_t start = scanned_;
    if (!ReadUntil("\r\n\r\n", timeoutMs)) return {};
    std::string head = received.substr(start, scanned_ - start);
    std::size_t len = 0;
    auto p = head.find("Content-Length: ");
    if (p != std::string::npos) len = std::stoul(head.substr(p + 16));
    if (len && !ReadCount(len, timeoutMs)) return {};
    return received.substr(start, scanned_ - start);
  }
  void Write(const std::string& bytes, bool singleBytes = false) {
    if (!singleBytes) {
      Send(bytes.data(), bytes.size());
      return;
    }
    for (char c : bytes) {
      Send(&c, 1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // Writes Chunk over and over until the other side stops taking it (it
  // closed or reset the connection: true) or TimeoutMs pass (false).
  bool WriteUntilRefused(const std::string& chunk, int timeoutMs = kWaitMs) {
    std::int64_t end = MonotonicMs() + timeoutMs;
    std::size_t at = 0;
    while (fd_ >= 0 && !chunk.empty()) {
      std::int64_t left = end - MonotonicMs();
      if (left <= 0) return false;
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 100))) <= 0) continue;
      if (p.revents & (POLLERR | POLLHUP)) return true;
      ssize_t w = ::send(fd_, chunk.data() + at, chunk.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (w < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        return true;
      }
      at = (at + static_cast<std::size_t>(w)) % chunk.size();
    }
    return false;
  }
  // Writes Bytes one at a time, IntervalMs apart; false when the other side
  // went away.
  bool Trickle(const std::string& bytes, int intervalMs) {
    for (char c : bytes) {
      if (fd_ < 0 || ::send(fd_, &c, 1, MSG_NOSIGNAL) != 1) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
    return true;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Ends the connection with a reset.
  void Reset() {
    if (fd_ < 0) return;
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close();
  }
  bool Eof() const { return eof_; }

  std::string received;

 private:
  bool ReadSome(std::int64_t end) {
    if (fd_ < 0 || eof_) return false;
    std::int64_t left = end - MonotonicMs();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buf[65536];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    received.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  void Send(const char* p, std::size_t n) {
    while (n > 0 && fd_ >= 0) {
      ssize_t w = ::send(fd_, p, n, MSG_NOSIGNAL);
      if (w < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        return;
      }
      p += w;
      n -= static_cast<std::size_t>(w);
    }
  }

  int fd_;
  bool eof_ = false;
  std::size_t scanned_ = 0;
};

class LoopbackPeer {
 public:
  using Script = std::function<void(PeerConnection&)>;

  explicit LoopbackPeer(std::vector<Script> scripts) : scripts_(std::move(scripts)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(listen_, 8);
    socklen_t len = sizeof sa;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackPeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
  }

  // Keeps the receive buffer of the connections accepted from now on small,
  // so that a fast sender's data waits on its own side.
  void SetReceiveBuffer(int bytes) { ::setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes); }
  int Port() const { return port_; }
  std::string PortText() const { return std::to_string(port_); }
  int Accepted() const { return accepted_; }
  int Finished() const { return finished_; }
  // What each connection received, in order.
  std::vector<std::string> Received() {
    std::lock_guard<std::mutex> g(lock_);
    return received_;
  }
  // Waits (without pumping) until every script has run.
  bool WaitDone(int timeoutMs = kWaitMs) {
    std::int64_t end = MonotonicMs() + timeoutMs;
    while (finished_ < static_cast<int>(scripts_.size())) {
      if (MonotonicMs() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

 private:
  void Run() {
    for (auto& script : scripts_) {
      int fd = -1;
      while (!stop_ && fd < 0) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) fd = ::accept(listen_, nullptr, nullptr);
      }
      if (fd < 0) return;
      ++accepted_;
      PeerConnection c(fd);
      script(c);
      {
        std::lock_guard<std::mutex> g(lock_);
        received_.push_back(c.received);
      }
      c.Close();
      ++finished_;
    }
  }

  std::vector<Script> scripts_;
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::atomic<int> finished_{0};
  std::mutex lock_;
  std::vector<std::string> received_;
};

// A script that reads one HTTP request, waits DelayMs, writes Reply and
// closes.
inline LoopbackPeer::Script AnswerOnce(std::string reply, int delayMs = 0) {
  return [reply, delayMs](PeerConnection& c) {
    c.ReadRequest();
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    c.Write(reply);
    c.Close();
  };
}

// A script that reads one HTTP request and holds its answer until Release
// is set (a minute at most), then writes Reply and closes: the test decides
// what happens while the request waits, whatever the machine's speed.
inline LoopbackPeer::Script AnswerWhenReleased(std::string reply, const std::atomic<bool>& release) {
  return [reply, &release](PeerConnection& c) {
    c.ReadRequest();
    const std::int64_t limit = MonotonicMs() + 60000;
    while (!release && MonotonicMs() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    c.Write(reply);
    c.Close();
  };
}

// A port on 127.0.0.1 where nothing listens (bound, then closed at once).
inline int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t len = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  ::close(fd);
  return ntohs(sa.sin_port);
}

}  // namespace qx::test
