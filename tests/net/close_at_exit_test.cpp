// A socket closed just before the program ends: the program, started anew as
// a child, connects to a peer here, sends 10,000,000 bytes, closes the socket
// and ends through exit(). The peer takes no byte until the child has begun
// to end, and then reads slowly through a small buffer: every byte arrives,
// in order, and the child ends normally once the peer has it all.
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
#include <string>
#include <vector>

#include "net/line_mode.h"
#include "tests/net/loopback_peer.h"

extern char** environ;

namespace qx {
namespace {

constexpr std::size_t kBytesBeforeExit = 10'000'000;
constexpr const char* kPortVariable = "QX_CLOSE_AT_EXIT_PORT";
constexpr const char* kSignalVariable = "QX_CLOSE_AT_EXIT_SIGNAL";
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

// Waits for the descriptor to become readable; false after kHangMs.
bool ReadableWithin(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, kHangMs) > 0;
}

TEST(CloseAtExit, ASlowPeerReceivesEverythingSentBeforeTheProgramEnded) {
  if (const char* port = std::getenv(kPortVariable))
    SendCloseAndExit(std::atoi(port), std::atoi(std::getenv(kSignalVariable)));

  // The peer: a listener whose connections take little at a time.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  const int small = 8192;
  ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t len = sizeof sa;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
  int endPipe[2];
  ASSERT_EQ(::pipe2(endPipe, O_CLOEXEC), 0);

  // The program again, running only this test, which makes it the child.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back(std::string(kPortVariable) + "=" + std::to_string(ntohs(sa.sin_port)));
  env.push_back(std::string(kSignalVariable) + "=3");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filter = "--gtest_filter=CloseAtExit.*";
  char* argv[] = {self.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, endPipe[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(endPipe[1]);
  ASSERT_EQ(spawned, 0);

  ASSERT_TRUE(ReadableWithin(listener)) << "the child did not connect";
  const int peer = ::accept(listener, nullptr, nullptr);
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

  int status = 0;
  pid_t ended = 0;
  for (const std::int64_t end = MonotonicMs() + kHangMs; ended == 0 && MonotonicMs() < end;) {
    ended = ::waitpid(child, &status, WNOHANG);
    if (ended == 0) ::usleep(10000);
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ADD_FAILURE() << "the child did not end";
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  ::close(endPipe[0]);
  ::close(listener);
}

}  // namespace
}  // namespace qx
