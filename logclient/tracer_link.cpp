/*
 * Sends trace packets to a local receiver over a Unix-domain stream socket and reads back a
 * four-byte answer for each. Find hands out the number of the live connection, making a new one if
 * needed, and Transmit accepts only that number, so a caller goes through Find or WaitForReceiver
 * first. The socket is non-blocking: sending and receiving run until the kernel reports it would
 * block, then poll for what is left of one deadline shared by the whole exchange. A failed
 * exchange closes the connection, and the next Find tries to open another under a new number.
 */
#include "logclient/tracer_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "logclient/tracer_packet.h"
#include "platform/core/system_info.h"

namespace qx {

namespace {

// Shared by all links in the process. The increment comes before the use, so the first connection
// gets 1 and 0 stays free to mean none.
std::atomic<TracerWindow> g_lastIdentity{0};

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting for ever. Fractions are cut:
// 0.9 ms left counts as 0.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the socket is ready for Events; false on timeout or error.
bool WaitReady(int fd, short events, Clock::time_point deadline) {
  while (true) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, MsLeft(deadline));
    // The timeout is worked out afresh on each turn, so repeated signals cannot stretch the wait.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    if (p.revents & events) return true;
    return false;  // hang-up or error without readiness
  }
}

bool SendAll(int fd, const std::uint8_t* data, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error; without it SIGPIPE would by default
    // end the whole program.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitReady(fd, POLLOUT, deadline)) return false;
      continue;
    }
    return false;
  }
  return true;
}

bool ReceiveAll(int fd, std::uint8_t* data, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return false;  // receiver closed
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitReady(fd, POLLIN, deadline)) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

std::string TracerSocketPath() {
  // A variable set to an empty string counts as unset, which also keeps dir.back() below valid.
  if (const char* own = std::getenv("QX_TRACER_SOCKET"); own && *own) return own;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    std::string dir = run;
    if (dir.back() != '/') dir += '/';
    return dir + "quorlix-tracer.sock";
  }
  return "/tmp/quorlix-tracer-" + std::to_string(::getuid()) + ".sock";
}

TracerLink::~TracerLink() { Close(); }

void TracerLink::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Clearing the number makes Transmit refuse a window kept from before.
  id_ = 0;
}

bool TracerLink::Alive() {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, 0);
  } while (r < 0 && errno == EINTR);
  // The receiver never speaks unasked: anything readable is its end of the
  // connection or a stray late reply; either way the connection is spent.
  return r == 0;
}

TracerWindow TracerLink::Find() {
  if (Alive()) return id_;
  Close();
  const std::string path = TracerSocketPath();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // One byte of sun_path stays for the closing NUL, already there from the zeroed addr; with 108
  // bytes the longest path is 107.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return 0;
  std::memcpy(addr.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return 0;
  int r;
  do {
    r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (r < 0 && errno == EINTR);
  if (r != 0) {
    ::close(fd);
    return 0;
  }
  // Trace texts are private: talk only to a receiver of our own user.
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) {
    ::close(fd);
    return 0;
  }
  fd_ = fd;
  id_ = ++g_lastIdentity;
  return id_;
}

TracerWindow TracerLink::WaitForReceiver(int pid, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    // Tried before the checks below, so even a timeout of 0 gets one attempt.
    if (TracerWindow w = Find()) return w;
    if (pid > 0) {
      int status = 0;
      // A started program that ended with a failure will not answer; one
      // that ended well may have left a receiver of its own running.
      if (!ChildRunning(pid, &status) && status != 0) return 0;
    }
    const int left = MsLeft(deadline);
    if (left <= 0) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(left < 10 ? left : 10));
  }
}

std::int32_t TracerLink::Transmit(TracerWindow window, std::int32_t msgType, const std::uint8_t* packet,
                                  std::uint32_t size, int timeoutMs) {
  if (window == 0 || window != id_ || fd_ < 0) return 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::uint8_t head[8];
  tracer_packet::PutInt(head, static_cast<std::uint32_t>(msgType));
  tracer_packet::PutInt(head + 4, size);
  std::uint8_t reply[4];
  if (!SendAll(fd_, head, sizeof head, deadline) || (size > 0 && !SendAll(fd_, packet, size, deadline)) ||
      !ReceiveAll(fd_, reply, sizeof reply, deadline)) {
    Close();
    return 0;
  }
  // A reply of 0 from the receiver looks the same to the caller as a failure, but leaves the
  // connection open.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(reply[0]) | static_cast<std::uint32_t>(reply[1]) << 8 |
                                   static_cast<std::uint32_t>(reply[2]) << 16 |
                                   static_cast<std::uint32_t>(reply[3]) << 24);
}

}  // namespace qx
