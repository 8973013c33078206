// Sockets closed just before the program ends. The program, started anew as
// a child, connects to peers here, sends, closes its sockets and ends through
// exit(). A peer that takes no byte until the child has begun to end, and
// then reads slowly through a small buffer, receives every byte in order, and
// the child ends normally once the peer has it all. Closes that cannot finish
// (peers that never take a byte or never close) are given up at the end,
// long before their flush time: the child ends, and each peer still reads an
// unbroken beginning of what was sent, ended in order.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/line_mode.h"
#include "tests/net/loopback_peer.h"

extern char** environ;

namespace qx {
namespace {

constexpr std::size_t kBytesBeforeExit = 10'000'000;
constexpr const char* kPortVariable = "QX_CLOSE_AT_EXIT_PORT";
constexpr const char* kSignalVariable = "QX_CLOSE_AT_EXIT_SIGNAL";
// Connections to peers that never answer: on the first ones the child sends a
// short request (all of it leaves at once), on the others more than the
// system holds for a peer that takes nothing.
constexpr int kRequestConnections = 3;
constexpr int kBulkConnections = 3;
constexpr std::size_t kBulkBytes = 8'000'000;
constexpr const char* kRequestText = "GET /never HTTP/1.0\r\n\r\n";
// Far longer than any wait of the test: the closes end by being given up.
constexpr int kLongFlushSeconds = 600;
// Only a hang fails on time: each wait below ends far sooner on any machine.
constexpr int kHangMs = 60000;

char ExitPatternByte(std::size_t i) { return static_cast<char>(i % 251); }

// The child's whole run: connect, send, close, tell the parent, end.
[[noreturn]] void SendCloseAndExit(int port, int signalFd) {
  {
    TPollDispatcher d;
    TAsyncSocket s(&d);
    s.SetAddr("127.0.0.1");
    s.SetPort(std::to_string(port));
    s.Connect();
    if (!test::PumpUntil(
            d, [&] { return s.State() == wsConnected; }, kHangMs))
      std::_Exit(3);
    std::string data(kBytesBeforeExit, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = ExitPatternByte(i);
    if (s.Send(data.data(), static_cast<int>(data.size())) != static_cast<int>(data.size())) std::_Exit(4);
    s.Close();
  }
  const char ready = 'x';
  if (::write(signalFd, &ready, 1) != 1) std::_Exit(5);
  ::close(signalFd);
  std::exit(0);
}

// The child of the second test: connects to every peer, sends, closes with a
// flush time of ten minutes, tells the parent, ends.
[[noreturn]] void SendToSilentPeersCloseAndExit(int port, int signalFd) {
  {
    TPollDispatcher d;
    std::vector<std::unique_ptr<TAsyncSocket>> sockets;
    for (int i = 0; i < kRequestConnections + kBulkConnections; ++i) {
      auto s = std::make_unique<TAsyncSocket>(&d);
      s->SetAddr("127.0.0.1");
      s->SetPort(std::to_string(port));
      s->Connect();
      // One at a time, so that the peer knows them by their order.
      if (!test::PumpUntil(
              d, [&] { return s->State() == wsConnected; }, kHangMs))
        std::_Exit(3);
      sockets.push_back(std::move(s));
    }
    std::string bulk(kBulkBytes, '\0');
    for (std::size_t i = 0; i < bulk.size(); ++i) bulk[i] = ExitPatternByte(i);
    for (int i = 0; i < kRequestConnections + kBulkConnections; ++i) {
      TAsyncSocket& s = *sockets[static_cast<std::size_t>(i)];
      // The system holds little of it, whatever its defaults.
      const int small = 65536;
      ::setsockopt(s.SocketHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
      const std::string_view data = i < kRequestConnections ? std::string_view(kRequestText) : bulk;
      if (s.Send(data.data(), static_cast<int>(data.size())) != static_cast<int>(data.size())) std::_Exit(4);
      s.SetFlushTimeout(kLongFlushSeconds);
      s.Close();
    }
  }
  const char ready = 'x';
  if (::write(signalFd, &ready, 1) != 1) std::_Exit(5);
  ::close(signalFd);
  std::exit(0);
}

// Waits for the descriptor to become readable; false after kHangMs.
bool ReadableWithin(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, kHangMs) > 0;
}

// A listener on 127.0.0.1 whose connections take little at a time.
struct SmallListener {
  SmallListener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 8192;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(fd, 8) == 0;
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
  }
  ~SmallListener() { ::close(fd); }
  int fd = -1;
  int port = 0;
  bool ok = false;
};

// The program again, running only the tests the filter names, which makes it
// the child: it learns the peer's port and writes to descriptor 3 (the end of
// a pipe here) when it has closed its sockets and is ending.
pid_t SpawnChild(const std::string& filter, int port, int signalFd) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back(std::string(kPortVariable) + "=" + std::to_string(port));
  env.push_back(std::string(kSignalVariable) + "=3");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filterWord = "--gtest_filter=" + filter;
  char* argv[] = {self.data(), filterWord.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, signalFd, 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? child : 0;
}

// Waits (at most kHangMs) for the child to end; true when it ended normally
// with status 0. A child still running then is killed.
::testing::AssertionResult ChildEndsWell(pid_t child) {
  int status = 0;
  pid_t ended = 0;
  for (const std::int64_t end = MonotonicMs() + kHangMs; ended == 0 && MonotonicMs() < end;) {
    ended = ::waitpid(child, &status, WNOHANG);
    if (ended == 0) ::usleep(10000);
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return ::testing::AssertionFailure() << "the child did not end within " << kHangMs / 1000 << " s";
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "child status " << status;
}

// Reads a connection to its end: what came, and whether it ended in order
// (not reset, not cut off by the wait).
struct ReadToTheEnd {
  explicit ReadToTheEnd(int fd) {
    char buffer[65536];
    while (ReadableWithin(fd)) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n == 0) {
        orderly = true;
        return;
      }
      if (n < 0) return;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  std::string bytes;
  bool orderly = false;
};

TEST(CloseAtExit, ASlowPeerReceivesEverythingSentBeforeTheProgramEnded) {
  if (const char* port = std::getenv(kPortVariable))
    SendCloseAndExit(std::atoi(port), std::atoi(std::getenv(kSignalVariable)));

  SmallListener listener;
  ASSERT_TRUE(listener.ok);
  int endPipe[2];
  ASSERT_EQ(::pipe2(endPipe, O_CLOEXEC), 0);
  const pid_t child = SpawnChild("CloseAtExit.ASlowPeer*", listener.port, endPipe[1]);
  ::close(endPipe[1]);
  ASSERT_NE(child, 0);

  ASSERT_TRUE(ReadableWithin(listener.fd)) << "the child did not connect";
  const int peer = ::accept(listener.fd, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  // Nothing is read until the child has closed its socket and is ending.
  ASSERT_TRUE(ReadableWithin(endPipe[0])) << "the child did not reach its end";
  char ready = 0;
  EXPECT_EQ(::read(endPipe[0], &ready, 1), 1);

  std::size_t received = 0, wrong = 0;
  char buffer[4096];
  while (ReadableWithin(peer)) {
    const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i] != ExitPatternByte(received + static_cast<std::size_t>(i))) ++wrong;
    received += static_cast<std::size_t>(n);
  }
  ::close(peer);
  EXPECT_EQ(received, kBytesBeforeExit);
  EXPECT_EQ(wrong, 0u);
  EXPECT_TRUE(ChildEndsWell(child));
  ::close(endPipe[0]);
}

TEST(CloseAtExit, ClosesThatCannotFinishAreGivenUpKeepingWhatWasSent) {
  if (const char* port = std::getenv(kPortVariable))
    SendToSilentPeersCloseAndExit(std::atoi(port), std::atoi(std::getenv(kSignalVariable)));

  SmallListener listener;
  ASSERT_TRUE(listener.ok);
  int endPipe[2];
  ASSERT_EQ(::pipe2(endPipe, O_CLOEXEC), 0);
  const pid_t child = SpawnChild("CloseAtExit.ClosesThatCannotFinish*", listener.port, endPipe[1]);
  ::close(endPipe[1]);
  ASSERT_NE(child, 0);

  // The peers: they take nothing, answer nothing and close nothing while
  // the child runs.
  std::vector<int> peers;
  for (int i = 0; i < kRequestConnections + kBulkConnections; ++i) {
    ASSERT_TRUE(ReadableWithin(listener.fd)) << "the child made " << i << " connections";
    peers.push_back(::accept(listener.fd, nullptr, nullptr));
    ASSERT_GE(peers.back(), 0);
  }
  ASSERT_TRUE(ReadableWithin(endPipe[0])) << "the child did not reach its end";
  // The child ends though none of its closes could finish.
  EXPECT_TRUE(ChildEndsWell(child));

  // What it sent arrives all the same, each connection ended in order.
  for (int i = 0; i < kRequestConnections + kBulkConnections; ++i) {
    const ReadToTheEnd got(peers[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(got.orderly) << "connection " << i << " was not ended in order after " << got.bytes.size() << " bytes";
    if (i < kRequestConnections) {
      EXPECT_EQ(got.bytes, kRequestText) << "connection " << i;
    } else {
      EXPECT_GT(got.bytes.size(), 0u) << "connection " << i;
      EXPECT_LT(got.bytes.size(), kBulkBytes) << "connection " << i << ": the peer took nothing, yet all went";
      std::size_t wrong = 0;
      for (std::size_t k = 0; k < got.bytes.size(); ++k) wrong += got.bytes[k] != ExitPatternByte(k);
      EXPECT_EQ(wrong, 0u) << "connection " << i;
    }
    ::close(peers[static_cast<std::size_t>(i)]);
  }
  ::close(endPipe[0]);
}

}  // namespace
}  // namespace qx
