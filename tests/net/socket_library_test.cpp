/*
 * Checks the send block, the text parsers, host, port and protocol resolving, the error number
 * tables and the library's start count against fixed values. Most cases are plain calls with a
 * known result; failures are caught so that the exact message can be compared. Lookups that must
 * fail run under a scoped fake resolver. The start count and requested version outlast a single
 * call, so the version test first brings the library to the stopped state.
 */
#include "net/socket_library.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include "net/send_buffer.h"
#include "tests/net/fake_resolver.h"

namespace qx {
namespace {

TEST(SendBufferTest, CapacityWriteAndRemove) {
  // A capacity of zero or less falls back to 1514.
  EXPECT_EQ(TBuffer(0).BlockCapacity(), 1514);
  EXPECT_EQ(TBuffer(-5).BlockCapacity(), 1514);

  TBuffer b(1460);
  std::string data(2000, 'x');
  // Write takes what fits and returns that count: 1460 of 2000 bytes, then 0 once the block is
  // full.
  EXPECT_EQ(b.Write(data.data(), 2000), 1460);
  EXPECT_EQ(b.Write(data.data(), 10), 0);

  // A partial remove leaves the front space unusable until the block empties.
  EXPECT_EQ(b.Remove(460), 460);
  EXPECT_EQ(b.Write(data.data(), 10), 0);
  std::int32_t len = 0;
  EXPECT_NE(b.Peek(len), nullptr);
  EXPECT_EQ(len, 1000);
  // Remove is capped at what is stored, 1460 - 460 = 1000. Emptying the block also resets both
  // counters, which is why a full 1460 bytes fit again below.
  EXPECT_EQ(b.Remove(5000), 1000);
  EXPECT_EQ(b.WrittenCount(), 0);
  EXPECT_EQ(b.ConsumedCount(), 0);
  EXPECT_EQ(b.Peek(len), nullptr);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(b.Remove(1), 0);
  EXPECT_EQ(b.Write(data.data(), 2000), 1460);
}

TEST(SendBufferTest, ResizeKeepsStoredBytes) {
  TBuffer b(4);
  b.Write("abcd", 4);
  b.Remove(1);
  b.Resize(8);
  EXPECT_EQ(b.BlockCapacity(), 8);
  std::int32_t len = 0;
  const char* p = b.Peek(len);
  EXPECT_EQ(std::string(p, static_cast<std::size_t>(len)), "bcd");
  // Four bytes were written before the resize, so 8 - 4 = 4 of the six fit. The removed 'a' still
  // counts against the capacity.
  EXPECT_EQ(b.Write("efghij", 6), 4);
}

TEST(SocketLibraryTest, DottedAddresses) {
  struct Case {
    const char* text;
    bool dotted;
  } cases[] = {
      {"1.2.3.4", true},
      {"  10.0.0.1  ", true},
      {"255.255.255.255", true},
      {"1.2.3", false},
      {"1..2.3", false},
      {"1.2.3.4.", false},
      {"1.2.3.256", false},
      {"1.2.3.4x", false},
      {".1.2.3", false},
      {"300.1.1.1", false},
      {"", false},
      {"1.2.3.4 x", false},
      // Digit runs long enough to overflow 32 bits are never accepted.
      {"1.2.3.4294967297", false},
      {"99999999999999999999.1.1.1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDottedAddress(c.text), c.dotted) << c.text;
}

TEST(SocketLibraryTest, ParseDecimal) {
  EXPECT_EQ(ParseDecimal("  80x"), 80);
  EXPECT_EQ(ParseDecimal("x80"), 0);
  EXPECT_EQ(ParseDecimal(""), 0);
  // Saturates: a huge digit run never wraps to a small port.
  EXPECT_GT(ParseDecimal("4294967376"), 65535);
}

TEST(SocketLibraryTest, ResolveHostPortAndProto) {
  // The broadcast address is all ones, the same value inet_addr uses for failure, so it must come
  // back as a result and not as an error.
  EXPECT_EQ(AsyncSocketResolveHost("255.255.255.255"), 0xFFFFFFFFu);
  EXPECT_EQ(AsyncSocketResolveHost(" 127.0.0.1 "), htonl(0x7F000001));
  EXPECT_EQ(AsyncSocketResolveHost("localhost"), htonl(0x7F000001));  // the hosts file
  {
    test::ScopedFakeResolver fake;
    try {
      AsyncSocketResolveHost("no.such.host");
      // Reached only if the call above did not throw.
      FAIL();
    } catch (const ESocketException& e) {
      EXPECT_STREQ(e.what(), "AsyncSocketResolveHost: Cannot convert host address 'no.such.host', Error #11001");
    }
    // Not dotted (a group above 255): looked up as a name.
    EXPECT_THROW(AsyncSocketResolveHost("300.1.1.1"), ESocketException);
  }
  try {
    AsyncSocketResolveHost("");
    FAIL();
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "AsyncSocketResolveHost: '' Invalid Hostname.");
  }

  EXPECT_EQ(AsyncSocketResolvePort("80", "tcp"), 80);
  EXPECT_EQ(AsyncSocketResolvePort("http", "tcp"), 80);
  try {
    // A port text of 32 digits is refused with ESocketException, while the shorter out-of-range
    // numbers below raise ERangeError.
    AsyncSocketResolvePort(std::string(32, '1'), "tcp");
    FAIL();
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "AsyncSocketResolvePort: Invalid Port.");
  }
  try {
    AsyncSocketResolvePort("80", "");
    FAIL();
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "AsyncSocketResolvePort: Invalid Proto.");
  }
  EXPECT_THROW(AsyncSocketResolvePort("70000", "tcp"), ERangeError);
  // 4294967376 is 2^32 + 80, so a 32-bit wrap would pass it off as port 80.
  EXPECT_THROW(AsyncSocketResolvePort("4294967376", "tcp"), ERangeError);
  try {
    AsyncSocketResolvePort("no-such-service-name", "tcp");
    FAIL();
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "AsyncSocketResolvePort: Cannot convert port 'no-such-service-name', Error #11004");
  }

  EXPECT_EQ(AsyncSocketResolveProto("UDP "), 17);
  EXPECT_EQ(AsyncSocketResolveProto("6"), 6);
  EXPECT_EQ(AsyncSocketResolveProto("raw"), 255);
  EXPECT_EQ(AsyncSocketResolveProto("icmp"), 1);
  try {
    AsyncSocketResolveProto("");
    FAIL();
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "AsyncSocketResolveProto: Invalid Protocol.");
  }
}

TEST(SocketLibraryTest, ErrorNumbersAndTexts) {
  EXPECT_EQ(WinsockErrorText(0), "No Error");
  EXPECT_EQ(WinsockErrorText(10061), "Connection refused");
  EXPECT_EQ(WinsockErrorText(11004), "No Data");
  EXPECT_EQ(WinsockErrorText(12345), "Not a WinSock error");
  EXPECT_EQ(WsaErrorFromErrno(ECONNREFUSED), 10061);
  EXPECT_EQ(WsaErrorFromErrno(EAGAIN), 10035);
  // A broken pipe is reported as 10054, the connection reset number.
  EXPECT_EQ(WsaErrorFromErrno(EPIPE), 10054);
  EXPECT_EQ(WsaErrorFromAddrInfo(EAI_NONAME), 11001);
  EXPECT_EQ(WsaErrorFromAddrInfo(EAI_AGAIN), 11002);
  EXPECT_FALSE(LocalHostName().empty());
}

TEST(SocketLibraryTest, VersionFixedWhileStarted) {
  AddWinsockUser();
  ReleaseWinsock();  // nothing: a user is left
  DropWinsockUser();
  ReleaseWinsock();
  // The version can change only while the library is stopped, so the rest means nothing unless the
  // last release took effect.
  ASSERT_FALSE(WinsockStarted());
  EXPECT_TRUE(SetWinsockReqVerHigh(2));
  EXPECT_EQ(WinsockVersionRequested(), 0x0201);
  AddWinsockUser();
  StartWinsock();
  EXPECT_FALSE(SetWinsockReqVerHigh(1));
  EXPECT_TRUE(SetWinsockReqVerHigh(2));  // the same value is no change
  DropWinsockUser();
  ReleaseWinsock();
  EXPECT_TRUE(SetWinsockReqVerHigh(1));
}

}  // namespace
}  // namespace qx
