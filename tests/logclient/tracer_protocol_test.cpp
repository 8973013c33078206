// The connection protocol: connect and disconnect packets, a receiver that
// restarts, one that cannot be found or started, one that hangs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/core/system_info.h"
#include "tracer_test_util.h"

namespace qx::test {
namespace {

using ::testing::ElementsAre;

class Protocol : public TracerTest {};

TEST_F(Protocol, ConnectBeforeFirstMessageAndDisconnectAtEnd) {
  StartReceiver();
  // Declared outside the block because the tracer must be destroyed, which sends the 42, before
  // the packets are counted, while the id is still needed afterwards.
  std::string id;
  {
    FixedTracer t;
    EXPECT_TRUE(t.ConnectionId().empty());
    EXPECT_FALSE(t.Connected());
    t.SendMsg("one");
    t.SendMsg("two");
    // Has to be read while connected, since disconnecting empties it.
    id = t.ConnectionId();
    EXPECT_TRUE(t.Connected());
  }
  EXPECT_THAT(ReceivedTypes(), ElementsAre(41, 0, 0, 42));
  const auto packets = Received();
  ASSERT_EQ(packets.size(), 4u);
  EXPECT_EQ(packets[0].Text, "Viewer");
  EXPECT_EQ(packets[3].Text, "");
  for (const auto& p : packets) EXPECT_EQ(p.Fields.ConnectionId, id);
  EXPECT_EQ(rx.ConnectionCount(), 1) << "one connection carries every packet of an object";
}

TEST_F(Protocol, DisconnectOnUnconnectedObjectSendsNothing) {
  StartReceiver();
  FixedTracer t;
  // No connection was made, so there is nothing to take leave of; this must not connect just to
  // send a 42.
  t.Disconnect();
  EXPECT_TRUE(rx.Packets().empty());
  t.SendMsg("m");
  t.Disconnect();
  // The second call finds the object unconnected already and adds no second 42.
  t.Disconnect();
  EXPECT_THAT(ReceivedTypes(), ElementsAre(41, 0, 42));
  EXPECT_TRUE(t.ConnectionId().empty());
  EXPECT_FALSE(t.Connected());
}

TEST_F(Protocol, RestartedReceiverHearsConnectAgainWithSameId) {
  StartReceiver();
  FixedTracer t;
  t.SendMsg("before");
  const std::string id = t.ConnectionId();
  // The tracer still holds its old connection here and finds out that it is dead only when it
  // sends the next message.
  rx.Stop();
  StartReceiver();
  // Leaves just the packets caused by the next send: a repeated 41, then the message. The id stays
  // the same because the object did not disconnect by itself, unlike after Disconnect, which
  // clears it.
  rx.ClearPackets();
  t.SendMsg("after");
  const auto packets = Received();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].Fields.MsgType, 41);
  EXPECT_EQ(packets[0].Text, "Viewer");
  EXPECT_EQ(packets[0].Fields.ConnectionId, id);
  EXPECT_EQ(packets[0].Fields.AppName, "qxapp") << "names are known once connected";
  EXPECT_EQ(packets[1].Text, "after");
  EXPECT_EQ(packets[1].Fields.ConnectionId, id);
  EXPECT_TRUE(t.Enabled);
  // And nothing extra while the receiver stays.
  rx.ClearPackets();
  t.SendMsg("again");
  EXPECT_THAT(ReceivedTypes(), ElementsAre(0));
}

TEST_F(Protocol, MessageWhileReceiverIsDownIsLostQuietly) {
  StartReceiver();
  FixedTracer t;
  t.SendMsg("before");
  rx.Stop();
  EXPECT_NO_THROW(t.SendMsg("lost"));
  // One attempt, because the object had connected before. A first message with no receiver costs
  // two, as its connect packet tries as well.
  EXPECT_EQ(t.StartAttempts, 1);
  EXPECT_FALSE(t.Enabled) << "no receiver and none startable";
}

TEST_F(Protocol, NoReceiverAndNoProgramDisablesSilently) {
  FixedTracer t;  // receiver not started
  EXPECT_NO_THROW(t.SendMsg("m"));
  EXPECT_EQ(t.StartAttempts, 2) << "one for the message, one for its connect packet";
  EXPECT_FALSE(t.Enabled);
  EXPECT_EQ(t.LastStartedPid, 0) << "a missing program is known at once: no receiver is waited for";
  // Disabled: nothing more is tried.
  t.SendMsg("again");
  // The unchanged count shows that a disabled object returns before it looks for a receiver.
  EXPECT_EQ(t.StartAttempts, 2);
  // A receiver that appears later hears nothing from a disabled object.
  StartReceiver();
  t.SendMsg("late");
  EXPECT_TRUE(rx.Packets().empty());
}

TEST_F(Protocol, ZeroReplyToConnectDisables) {
  StartReceiver();
  // Set before the first send, so the connect packet is the one answered with 0.
  rx.SetReply(0);
  FixedTracer t;
  t.SendMsg("m");
  EXPECT_FALSE(t.Enabled);
  // The refused connect does not hold back the message that caused it; only later sends are
  // dropped.
  EXPECT_THAT(ReceivedTypes(), ElementsAre(41, 0)) << "the message itself still went out";
  t.SendMsg("dropped");
  EXPECT_THAT(ReceivedTypes(), ElementsAre(41, 0));
}

TEST_F(Protocol, ZeroReplyToOtherPacketsIsIgnored) {
  StartReceiver();
  FixedTracer t;
  t.SendMsg("m");
  // Set after the connect has been accepted, so only an ordinary message gets the 0.
  rx.SetReply(0);
  t.SendMsg("n");
  EXPECT_TRUE(t.Enabled);
  rx.SetReply(7);
  EXPECT_EQ(t.SendPacket(0, "x", "", ""), 7) << "the reply is passed back";
}

TEST_F(Protocol, HungReceiverCostsBoundedWaitsAndDisables) {
  StartReceiver();
  // The receiver still takes in and keeps packets but sends no reply, so the tracer has to run
  // into its timeout.
  rx.SetAnswering(false);
  FixedTracer t;
  const auto start = std::chrono::steady_clock::now();
  t.SendMsg("m");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(t.Enabled) << "an unanswered connect counts as a reply of 0";
  // The 100 ms of slack allow for timer rounding. The lower bound proves that the tracer really
  // waited, the upper one that it gave up.
  EXPECT_GE(took, std::chrono::milliseconds(kTracerWaitMs - 100)) << "the wait lasts its time";
  EXPECT_LT(took, std::chrono::seconds(60)) << "a hang";
  EXPECT_THAT(ReceivedTypes(), ElementsAre(41)) << "the connection is dropped after the timeout: one wait only";
}

TEST_F(Protocol, TimeoutOnMessageCountsAsZeroAndReconnects) {
  StartReceiver();
  FixedTracer t;
  t.SendMsg("m");
  rx.SetAnswering(false);
  // The 0 stands for the missing reply. The object was connected already, so unlike a timeout on
  // the connect this leaves it enabled.
  EXPECT_EQ(t.SendPacket(0, "slow", "", ""), 0);
  rx.SetAnswering(true);
  // Drops the unanswered packet from the record, so that the check below sees only what the next
  // send causes.
  rx.ClearPackets();
  t.SendMsg("next");
  // A fresh connection: the receiver is told of the connection again.
  EXPECT_THAT(ReceivedTypes(), ElementsAre(41, 0));
  EXPECT_TRUE(t.Enabled);
}

TEST_F(Protocol, DestinationChangeReconnectsEvenWhenDisabled) {
  StartReceiver();
  FixedTracer t;
  t.SetDestinationDetails("Viewer");
  EXPECT_THAT(ReceivedTypes(), ElementsAre(41)) << "a destination change connects at once";
  // The comparison ignores case, so neither a 42 nor a 41 goes out.
  t.SetDestinationDetails("viewer");
  EXPECT_THAT(ReceivedTypes(), ElementsAre(41)) << "case alone is no change";
  t.Enabled = false;
  t.SendMsg("silent");
  // Counts as a change from "Viewer" even though the default that travels is also "Viewer". The
  // old connection ends with 42 and a new one starts with 41, while "silent" leaves no trace
  // because the object was disabled.
  t.SetDestinationDetails("");
  EXPECT_THAT(ReceivedTypes(), ElementsAre(41, 42, 41));
  const auto packets = Received();
  EXPECT_EQ(packets[2].Text, "Viewer") << "empty means the default destination";
  EXPECT_NE(packets[2].Fields.ConnectionId, packets[0].Fields.ConnectionId) << "a new connection has a new id";
  t.SetDestinationDetails("Viewer,extra");
  EXPECT_EQ(Received().back().Text, "Viewer,extra");
}

TEST_F(Protocol, StartsTheReceiverProgram) {
  FixedTracer t;
  t.DispatcherPath = QX_TRACER_RECEIVER;
  EXPECT_EQ(t.SendPacket(0, "hello", "", ""), 1);
  EXPECT_EQ(t.StartAttempts, 1);
  EXPECT_TRUE(t.Enabled);
  // Must stop the test on failure: kill with pid 0 would send SIGTERM to the whole process group
  // of the test.
  ASSERT_GT(t.LastStartedPid, 0);
  EXPECT_EQ(t.SendPacket(0, "again", "", ""), 1);
  EXPECT_EQ(t.StartAttempts, 1) << "the started receiver is kept";
  // End the started program; it must not linger.
  t.Disconnect();
  ::kill(t.LastStartedPid, SIGTERM);
  // Starts at a value that is not success, so the check below passes only if a clean end was
  // reported.
  int status = -1;
  // Polls for about 2 seconds at most, 200 times 10 ms, so a program that ignores the signal fails
  // the test and does not hang it.
  for (int i = 0; i < 200 && ChildRunning(t.LastStartedPid, &status); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(status, 0) << "the receiver ends cleanly on SIGTERM";
}

TEST_F(Protocol, ProgramSettingMayCarryArguments) {
  FixedTracer t;
  // The doubled blank is deliberate: splitting the setting must not turn it into an empty
  // argument.
  t.DispatcherPath = std::string(QX_TRACER_RECEIVER) + "  --socket " + socketPath_;
  EXPECT_EQ(t.SendPacket(0, "hello", "", ""), 1);
  ASSERT_GT(t.LastStartedPid, 0);
  t.Disconnect();
  ::kill(t.LastStartedPid, SIGTERM);
  for (int i = 0; i < 200 && ChildRunning(t.LastStartedPid); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FixedTracer u;
  // The added x spoils only the program name; the arguments stay valid, so the failure must come
  // from the missing program.
  u.DispatcherPath = std::string(QX_TRACER_RECEIVER) + "x --socket " + socketPath_;
  u.SendMsg("m");
  EXPECT_FALSE(u.Enabled) << "no such program";
}

TEST_F(Protocol, RegistryStandInNamesTheProgram) {
  // The registry stand-in of the configuration folder names the program.
  {
    std::ofstream reg(configDir_ + "/registry.ini", std::ios::binary);
    // A decoy section with the same key comes first, so a search by key alone would return /wrong.
    // The right entry has its key in lower case and blanks around the equals sign, and its lines
    // end in CR LF, none of which may reach the returned path.
    reg << "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\nDispatcherPath=/wrong\r\n"
        << "[HKEY_LOCAL_MACHINE\\Software\\Quorlix\\Tracer]\r\ndispatcherpath = " << QX_TRACER_RECEIVER << "\r\n";
  }
  class RegistryTracer : public FixedTracer {
   public:
    // Calls the lookup in TTracer directly, past FixedTracer, so that the file written above is
    // really read.
    std::string ReadDispatcherPath() override { return TTracer::ReadDispatcherPath(); }
  } t;
  EXPECT_EQ(t.ReadDispatcherPath(), QX_TRACER_RECEIVER);
  EXPECT_EQ(t.SendPacket(0, "hello", "", ""), 1);
  ASSERT_GT(t.LastStartedPid, 0);
  t.Disconnect();
  ::kill(t.LastStartedPid, SIGTERM);
  for (int i = 0; i < 200 && ChildRunning(t.LastStartedPid); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST_F(Protocol, StaleSocketFileIsNoReceiverAndIsReplaced) {
  // A receiver that died leaves its socket file behind.
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath_.c_str(), sizeof addr.sun_path - 1);
    // bind creates the socket file, and closing the descriptor does not remove it. As nothing
    // listens on it, a connect is refused although the path exists.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  FixedTracer t;
  EXPECT_NO_THROW(t.SendMsg("m"));
  EXPECT_FALSE(t.Enabled);

  // Runs on the path still occupied by the dead socket file, so starting has to clear that file
  // away first.
  StartReceiver();
  TracerReceiver second(socketPath_);
  std::string error;
  // Here the socket file belongs to a live receiver, which must keep it; only a dead one may be
  // replaced.
  EXPECT_FALSE(second.Start(&error)) << "one receiver per path";
  EXPECT_THAT(error, ::testing::HasSubstr("already"));
  rx.Stop();

  // A plain file in the way is reported and left alone.
  { std::ofstream(socketPath_) << "keep"; }
  // Start may remove a leftover socket but no other kind of file, so it has to look at the type
  // before it deletes.
  EXPECT_FALSE(rx.Start(&error));
  EXPECT_THAT(error, ::testing::HasSubstr("not a socket"));
  std::ifstream in(socketPath_);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "keep");
  ::unlink(socketPath_.c_str());
}

}  // namespace
}  // namespace qx::test
