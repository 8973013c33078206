/*
 * Drives a TAsyncSocket in line mode against scripted loopback peers and checks how the received
 * bytes are cut into line events, echoed, edited, limited and handed over when the mode is
 * switched off. The peer writes from its own thread, while the socket's events run on the test's
 * thread as it pumps the dispatcher. Mode and handlers are therefore set before Open, which
 * already pumps and may deliver data. The last test leaves lines aside and checks how waiting on a
 * flag ends.
 */
#include "net/line_mode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/fake_resolver.h"
#include "tests/net/loopback_peer.h"

namespace qx {
namespace {

using test::LoopbackPeer;
using test::PeerConnection;
using test::PumpFor;
using test::PumpUntil;

// Writes the chunks as separate reads, then closes.
LoopbackPeer::Script Chunks(std::vector<std::string> chunks) {
  // Captured by value because the script runs later on the peer's thread, after the parameter is
  // gone.
  return [chunks](PeerConnection& c) {
    for (const auto& chunk : chunks) {
      c.Write(chunk);
      // The pause keeps TCP from merging neighbouring chunks; without it "ab\r" and "\ncd\r\n"
      // could arrive together and the split terminator would go untested.
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  };
}

class LineModeTest : public ::testing::Test {
 protected:
  LineModeTest() : s(&d) {
    s.OnSessionClosed = [this](TCustomAsyncSocket*, std::uint16_t) { closed = true; };
  }
  void Open(const LoopbackPeer& peer) {
    s.SetAddr("127.0.0.1");
    s.SetPort(peer.PortText());
    s.Connect();
    ASSERT_TRUE(PumpUntil(d, [&] { return s.State() == wsConnected; }));
  }
  // Reads up to limit bytes of each line event (all when 0) and records
  // "count:bytes".
  void RecordLines(int limit = 0) {
    // With a limit of 2, "ab\r\n" is recorded as "4:ab" and then "2:\r\n": the unread rest of a
    // line raises another event with the smaller count.
    s.OnDataAvailable = [this, limit](TCustomAsyncSocket* sock, std::uint16_t) {
      int n = sock->RcvdCount();
      int want = limit > 0 ? std::min(n, limit) : n;
      // With a count of zero or less, Receive still gets a 255-byte buffer, so the record shows
      // what such an event delivers.
      std::string buf(static_cast<std::size_t>(want > 0 ? want : 255), '\0');
      int got = sock->Receive(buf.data(), static_cast<int>(buf.size()));
      lines.push_back(std::to_string(n) + ":" + buf.substr(0, static_cast<std::size_t>(got < 0 ? 0 : got)));
    };
  }

  // Declared before the socket, so that it is built first and outlives the socket that holds its
  // address.
  TPollDispatcher d;
  test::ScopedFakeResolver resolver;
  TAsyncSocket s;
  std::vector<std::string> lines;
  bool closed = false;
};

TEST_F(LineModeTest, LinesAreAssembled) {
  struct Case {
    const char* name;
    std::string lineEnd;
    std::vector<std::string> chunks;
    int readLimit;
    std::vector<std::string> lines;
  };
  // The counts include the terminator, so "yy;" counts 3. An unterminated rest such as "cd" is
  // expected as a line of its own once the peer closes.
  const std::vector<Case> cases = {
      {"rest at close", "\r\n", {"ab\r\ncd"}, 0, {"4:ab\r\n", "2:cd"}},
      {"split terminator", "\r\n", {"ab\r", "\ncd\r\n"}, 0, {"4:ab\r\n", "4:cd\r\n"}},
      {"semicolons", ";", {"x;yy;", "z"}, 0, {"2:x;", "3:yy;", "1:z"}},
      {"partial reads", "\r\n", {"ab\r\n"}, 2, {"4:ab", "2:\r\n"}},
      {"many in one read", "\n", {"1\n2\n3\n"}, 0, {"2:1\n", "2:2\n", "2:3\n"}},
  };
  for (const auto& c : cases) {
    // The same socket serves all the cases, so the records and the closed flag are reset before it
    // connects again.
    LoopbackPeer peer({Chunks(c.chunks)});
    lines.clear();
    closed = false;
    s.LineEnd = c.lineEnd;
    s.SetLineMode(true);
    RecordLines(c.readLimit);
    Open(peer);
    ASSERT_TRUE(PumpUntil(d, [&] { return closed; })) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(s.LineBufferUsed(), 0) << c.name;
  }
}

TEST_F(LineModeTest, WithoutHandlerLinesAreDropped) {
  LoopbackPeer peer({Chunks({"a\r\nb\r\n", "c"})});
  s.SetLineMode(true);
  Open(peer);
  ASSERT_TRUE(PumpUntil(d, [&] { return closed; }));
  EXPECT_EQ(s.LineBufferUsed(), 0);
}

TEST_F(LineModeTest, EchoAndEditing) {
  // Written on the peer's thread; WaitDone must succeed before the test reads it.
  std::string echoed;
  LoopbackPeer peer({[&](PeerConnection& c) {
    c.Write("abx\bc\r\n");
    c.ReadUntil("c\r\n");
    c.Write("abc\tz\r\n");
    c.ReadUntil("z\r\n");
    echoed = c.received;
  }});
  s.SetLineMode(true);
  s.LineEdit = true;
  s.LineEcho = true;
  RecordLines();
  Open(peer);
  ASSERT_TRUE(PumpUntil(d, [&] { return closed; }));
  ASSERT_TRUE(peer.WaitDone());
  // The backspace removes the x, leaving "abc\r\n" with 5 bytes. The tab after three characters
  // becomes five spaces, up to column 8: 3 + 5 + 1 + 2 = 11.
  EXPECT_EQ(lines, (std::vector<std::string>{"5:abc\r\n", "11:abc     z\r\n"}));
  // The erased x is echoed as backspace, space, backspace, which wipes it from a terminal.
  EXPECT_EQ(echoed, "abx\b \bc\r\nabc     z\r\n");
}

TEST_F(LineModeTest, EchoWithoutEditing) {
  std::string echoed;
  LoopbackPeer peer({[&](PeerConnection& c) {
    c.Write("x\by\r\n");
    c.ReadUntil("y\r\n");
    echoed = c.received;
  }});
  s.SetLineMode(true);
  s.LineEcho = true;
  RecordLines();
  Open(peer);
  ASSERT_TRUE(PumpUntil(d, [&] { return closed; }));
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(echoed, "x\by\r\n");  // sent back unchanged
  // Without LineEdit the backspace stays in the line as an ordinary byte and is counted.
  EXPECT_EQ(lines, std::vector<std::string>{"5:x\by\r\n"});
}

TEST_F(LineModeTest, LineLimit) {
  std::vector<int> limits;
  LoopbackPeer peer({[](PeerConnection& c) {
    c.Write("01234567890");
    c.ReadUntil("!");  // the limit was seen: the next bytes come in a read of their own
    c.Write("ab\r\n");
  }});
  s.SetLineMode(true);
  s.LineLimit = 10;
  s.OnLineLimitExceeded = [&](TCustomAsyncSocket* sock, int n, bool& clear) {
    limits.push_back(n);
    // The flag arrives true and is left so: the 11 bytes are discarded, and the next line is
    // "ab\r\n" alone.
    EXPECT_TRUE(clear);
    sock->SendString("!");
  };
  RecordLines();
  Open(peer);
  ASSERT_TRUE(PumpUntil(d, [&] { return closed; }));
  EXPECT_EQ(limits, std::vector<int>{11});
  EXPECT_EQ(lines, std::vector<std::string>{"4:ab\r\n"});
}

TEST_F(LineModeTest, SwitchingOffInsideTheHandler) {
  // The handler reads part of the first line and leaves line mode: the rest
  // of the line and what followed it reach the plain event once, in order.
  std::string got;
  LoopbackPeer peer({Chunks({"abcd\r\nef", "gh\r\n"})});
  s.SetLineMode(true);
  s.OnDataAvailable = [&](TCustomAsyncSocket* sock, std::uint16_t) {
    // The handler is given the base type, while line mode belongs to TAsyncSocket.
    auto* line = static_cast<TAsyncSocket*>(sock);
    if (line->LineMode()) {
      char two[2];
      got.append(two, static_cast<std::size_t>(sock->Receive(two, 2)));
      // Marks where the line-mode read ended; a second bar in the result would mean another line
      // event had come.
      got += '|';
      line->SetLineMode(false);
    } else {
      got += sock->ReceiveString();
    }
  };
  Open(peer);
  ASSERT_TRUE(PumpUntil(d, [&] { return closed; }));
  EXPECT_EQ(got, "ab|cd\r\nefgh\r\n");
}

TEST_F(LineModeTest, BufferedBytesReplayedWhenTheModeChanges) {
  LoopbackPeer peer({[](PeerConnection& c) {
    c.Write("abc");
    // Holds the connection open, since a close would deliver the unterminated "abc" as a last
    // line.
    c.ReadToEnd();
  }});
  s.SetLineMode(true);
  std::string plain;
  s.OnDataAvailable = [&](TCustomAsyncSocket* sock, std::uint16_t) {
    if (!static_cast<TAsyncSocket*>(sock)->LineMode()) plain += sock->ReceiveString();
  };
  Open(peer);
  ASSERT_TRUE(PumpUntil(d, [&] { return s.LineBufferUsed() == 3; }));
  EXPECT_EQ(s.RcvdCount(), 0);  // no complete line
  s.SetLineMode(false);
  // The buffered bytes count as received at once, before the loop runs again; the plain event
  // follows when it is pumped.
  EXPECT_EQ(s.RcvdCount(), 3);
  ASSERT_TRUE(PumpUntil(d, [&] { return plain == "abc"; }));
  EXPECT_EQ(s.LineBufferUsed(), 0);
  // Ends the peer's ReadToEnd. The peer is destroyed before the fixture's socket and joins its
  // thread, so without this it would wait for the script's time-out.
  s.Close();
}

TEST_F(LineModeTest, SendTextLine) {
  LoopbackPeer peer({[](PeerConnection& c) { c.ReadUntil("hi\r\n"); }});
  Open(peer);
  EXPECT_EQ(s.SendTextLine(""), 0);
  // The result counts the line end too: 2 + 2 = 4. Empty text sends nothing, not even a line end,
  // as the peer's received bytes confirm.
  EXPECT_EQ(s.SendTextLine("hi"), 4);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.Received()[0], "hi\r\n");
  s.Close();
}

// Runs a function from the loop after a delay.
struct LineLater : TMessageSink {
  LineLater(TDispatcher& d, int ms, std::function<void()> f) : d_(d), fn(std::move(f)) {
    id_ = d_.AddSink(this);
    d_.PostMessageAfter(id_, ms, 1, 0, 0);
  }
  // Removes the sink so that the dispatcher keeps no pointer to a destroyed object.
  ~LineLater() override { d_.RemoveSink(id_); }
  void WndProc(unsigned, std::intptr_t, std::intptr_t) override { fn(); }
  TDispatcher& d_;
  TDispatcher::SinkId id_;
  std::function<void()> fn;
};

TEST_F(LineModeTest, WaitForFlag) {
  bool flag = false;
  s.Timeout = 60;
  std::int64_t start = MonotonicMs();
  // The flag stays false, so the wait must last the full 60 ms and report 12001; a flag that gets
  // set gives 0.
  EXPECT_EQ(s.WaitForFlag(flag), 12001);
  EXPECT_GE(MonotonicMs() - start, 60);

  s.Timeout = 0;
  LineLater later(d, 30, [&] { flag = true; });
  EXPECT_EQ(s.RunAndWait(nullptr, flag), 0);  // set from the loop
  // Here the passed function sets the flag itself, with no help from a timed message.
  EXPECT_EQ(s.RunAndWait([&] { flag = true; }, flag), 0);

  flag = false;
  LineLater closing(d, 30, [&] { d.SetTerminating(true); });
  EXPECT_EQ(s.WaitForFlag(flag), 12001);  // without a time-out, ends when the program closes
  // Cleared so that the next 12001 comes from QuitReceived and not from the terminating state.
  d.SetTerminating(false);
  s.QuitReceived = true;
  EXPECT_EQ(s.WaitForFlag(flag), 12001);
}

}  // namespace
}  // namespace qx
