// The receiver: what it does with frames from outside, and the receiver
// program's printout.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tracer_test_util.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn below so that the
// receiver program inherits the environment of the test.
extern char** environ;

namespace qx::test {
namespace {

using ::testing::HasSubstr;

// A bare client that speaks the frame protocol by hand.
class RawClient {
 public:
  explicit RawClient(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // The result is only stored, because a googletest ASSERT cannot be used in a constructor;
    // tests check Connected() before they write.
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawClient() { ::close(fd_); }
  bool Connected() const { return connected_; }

  void Write(const std::vector<std::uint8_t>& bytes) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error, where SIGPIPE would end the whole
    // test program. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  // The 4-byte reply; nullopt when the receiver closed or did not answer in 2 s.
  std::optional<std::int32_t> Reply() {
    std::uint8_t b[4];
    std::size_t got = 0;
    // A stream socket may hand over the four bytes in pieces, so they are collected until
    // complete. The 2 seconds apply to each wait, not to the whole reply.
    while (got < 4) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) return std::nullopt;
      const ssize_t n = ::recv(fd_, b + got, 4 - got, 0);
      if (n <= 0) return std::nullopt;
      got += static_cast<std::size_t>(n);
    }
    // Low byte first, so 01 00 00 00 reads as 1. The top byte is made unsigned before the shift
    // because moving it into the sign bit of an int would be a signed overflow.
    return static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
  }
  bool ClosedByPeer() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return false;
    char c;
    // Only an orderly close makes recv return 0. An unread reply would return 1 and count as not
    // closed, so read replies before calling this.
    return ::recv(fd_, &c, 1, 0) == 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// Puts an 8-byte header before the packet: type, then size, both low byte first. The size is a
// separate argument so that a test can announce something other than what it sends. For the text
// "hi" the packet has 222 bytes and the size field reads DE 00 00 00.
std::vector<std::uint8_t> Frame(std::int32_t type, const std::vector<std::uint8_t>& packet,
                                std::uint32_t size) {
  std::vector<std::uint8_t> f(8);
  for (int i = 0; i < 4; ++i) {
    f[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(type) >> (8 * i));
    f[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  f.insert(f.end(), packet.begin(), packet.end());
  return f;
}

std::vector<std::uint8_t> GoodPacket(const std::string& text) {
  TracerPacketFields f;
  f.MsgType = 0;
  return BuildTracerPacket(f, text, "");
}

class Receiver : public TracerTest {};

TEST_F(Receiver, AnswersWellFormedPacketsAndRefusesBadOnes) {
  StartReceiver();
  RawClient c(socketPath_);
  ASSERT_TRUE(c.Connected());

  const auto good = GoodPacket("hi");
  c.Write(Frame(0, good, static_cast<std::uint32_t>(good.size())));
  EXPECT_EQ(c.Reply(), 1);

  // The header tells the truth about these 10 bytes, so the frame is complete and only the packet
  // inside is bad. The receiver answers 0 and keeps the connection, which the next writes rely on.
  const std::vector<std::uint8_t> junk(10, 0xAB);
  c.Write(Frame(0, junk, 10));
  EXPECT_EQ(c.Reply(), 0) << "too short for a packet";

  auto lying = GoodPacket("abc");
  // Changes the low byte of the text length from 3 to 50 while the packet stays 223 bytes long, so
  // only a check of the inner length can notice.
  lying[16] = 50;  // text length beyond the packet
  c.Write(Frame(0, lying, static_cast<std::uint32_t>(lying.size())));
  EXPECT_EQ(c.Reply(), 0);

  // A frame split across writes is put together.
  const auto split = Frame(0, GoodPacket("split"), 225);
  // Ends inside the 4-byte type field, so even the header arrives incomplete. The second piece
  // ends inside the packet; the whole frame is 8 + 225 = 233 bytes.
  c.Write(std::vector<std::uint8_t>(split.begin(), split.begin() + 3));
  // Gives the receiver time to read the short piece by itself; without the pause the writes could
  // arrive as one.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  c.Write(std::vector<std::uint8_t>(split.begin() + 3, split.begin() + 100));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  c.Write(std::vector<std::uint8_t>(split.begin() + 100, split.end()));
  EXPECT_EQ(c.Reply(), 1);

  const auto kept = rx.Packets();
  ASSERT_EQ(kept.size(), 4u) << "every frame is kept, raw";
  EXPECT_EQ(kept[1].Bytes, junk);
}

TEST_F(Receiver, DropsAClientThatAnnouncesAHugePacket) {
  StartReceiver();
  RawClient c(socketPath_);
  ASSERT_TRUE(c.Connected());
  // Sends the header alone, announcing almost 4 GiB. The receiver has to hang up on the number
  // itself and not reserve memory or wait for the rest.
  c.Write(Frame(0, {}, 0xFFFFFFF0u));
  EXPECT_TRUE(c.ClosedByPeer());
  // Others are still served.
  RawClient d(socketPath_);
  const auto good = GoodPacket("still here");
  d.Write(Frame(0, good, static_cast<std::uint32_t>(good.size())));
  EXPECT_EQ(d.Reply(), 1);
}

TEST_F(Receiver, SocketIsPrivateAndRemovedOnStop) {
  StartReceiver();
  struct stat st {};
  ASSERT_EQ(::stat(socketPath_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << "no access for group or others";
  rx.Stop();
  EXPECT_NE(::stat(socketPath_.c_str(), &st), 0);
  StartReceiver();  // and it starts again on the same path
  EXPECT_TRUE(rx.Running());
}

TEST_F(Receiver, ProgramPrintsTypeCategoryTextAndDetails) {
  const std::string out = configDir_ + "/out.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Sends the program's standard output, descriptor 1, to a file that the test reads after the
  // program has ended.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string program = QX_TRACER_RECEIVER;
  std::string flag = "--socket";
  // posix_spawn takes pointers to writable characters and a null pointer as the end mark, hence
  // the named strings, which must outlive the call.
  std::vector<char*> argv = {program.data(), flag.data(), socketPath_.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Wait until the program accepts connections: its socket file appears
  // before it listens, and a loaded machine may take seconds to start it.
  auto listening = [this] {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath_.c_str(), sizeof addr.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
  };
  for (int i = 0; i < 1000 && !listening(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  {
    // Lives in its own block so that its destructor sends the disconnect packet before the program
    // gets SIGTERM; the check for 42 depends on that order.
    FixedTracer t;
    t.Category = "Solve";
    EXPECT_EQ(t.SendPacket(0, "probe", "", ""), 1);
    // Carries a raw escape byte, which must be printed as the four characters \x1B so that a
    // message cannot change the colours of the terminal.
    t.SendMsg("plain \x1b[31mred");
    t.SendStringList("L", {"first", "second"});
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  // Besides collecting the exit status, this makes sure that the program has finished writing
  // before its output is read.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  EXPECT_THAT(text, HasSubstr("listening on " + socketPath_));
  // The category was set before the first send, so the connect packet carries it as well.
  EXPECT_THAT(text, HasSubstr("41 Connect  category \"Solve\"  text \"Viewer\""));
  EXPECT_THAT(text, HasSubstr("0 Message  category \"Solve\"  text \"plain \\x1B[31mred\""));
  // The CR LF after each list entry must not show up: each detail line is printed indented behind
  // a bar and ends in a plain newline.
  EXPECT_THAT(text, HasSubstr("6 StringList  category \"Solve\"  text \"L\"\n    | first\n    | second\n"));
  EXPECT_THAT(text, HasSubstr("42 Disconnect"));
  struct stat st {};
  EXPECT_NE(::stat(socketPath_.c_str(), &st), 0) << "the program removes its socket";
}

}  // namespace
}  // namespace qx::test
