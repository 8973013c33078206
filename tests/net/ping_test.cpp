/*
 * Tests TPing and the TICMP object under it against an echo service that sends nothing. FakeIcmp
 * stands in for the system's service: it notes each call in a Shared record that the test can read
 * and answers as that record says. The fixture turns the events of TPing into a list of texts, so
 * the order of request, reply and display can be compared in one step. Name lookups answer through
 * messages, so those tests pump the dispatcher before they look. The last test uses the default
 * service over loopback and is skipped where it cannot be opened.
 */
#include "net/ping.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "net/socket_library.h"
#include "tests/net/fake_resolver.h"
#include "tests/net/loopback_peer.h"

namespace qx {
namespace {

using test::PumpFor;
using test::PumpUntil;

// An echo service that records what it is asked and answers as told.
struct FakeIcmp : TIcmpService {
  // Kept apart from the service because TPing takes ownership of the FakeIcmp; the test owns this
  // record and can still read it once the service is gone.
  struct Shared {
    bool openResult = true;
    bool closed = false;
    std::vector<std::string> data;
    std::vector<TIpOptionInformation> options;
    std::vector<std::uint32_t> addresses, timeouts;
    int replies = 1;
    int status = 0;
  };
  // Holds a reference only, so the Shared must outlive the service and the TPing that owns it.
  explicit FakeIcmp(Shared& s) : s_(s) {}
  bool Open() override { return s_.openResult; }
  void Close() override { s_.closed = true; }
  int SendEcho(std::uint32_t address, const std::string& data, const TIpOptionInformation& options,
               std::uint32_t timeoutMs, TIcmpEchoReply& reply, int& status) override {
    s_.addresses.push_back(address);
    s_.data.push_back(data);
    s_.options.push_back(options);
    s_.timeouts.push_back(timeoutMs);
    // The status goes out twice, through the parameter and in the reply, and the two agree here.
    // The return value is the number of replies, set separately, so a test can have a failure with
    // zero replies.
    status = s_.status;
    reply.Address = address;
    reply.Status = static_cast<std::uint32_t>(s_.status);
    reply.RoundTripTime = 3;
    // Without a reply no data came back, so the size is zero even though data was sent.
    reply.DataSize = static_cast<std::uint16_t>(s_.replies ? data.size() : 0);
    reply.Options.Ttl = 64;
    return s_.replies;
  }
  Shared& s_;
};

class PingTest : public ::testing::Test {
 protected:
  PingTest() : ping(&d, std::make_unique<FakeIcmp>(fake)) {
    ping.OnDisplay = [this](TPing* sender, TICMP* icmp, const std::string& m) {
      // The handlers must get the very TPing and TICMP of this fixture, not copies or null.
      EXPECT_EQ(sender, &ping);
      EXPECT_EQ(icmp, ping.IcmpObject());
      events.push_back("display " + m);
    };
    ping.OnEchoRequest = [this](TPing*, TICMP* icmp) { events.push_back("request " + std::to_string(icmp->Size)); };
    ping.OnEchoReply = [this](TPing*, TICMP*, int n) { events.push_back("reply " + std::to_string(n)); };
    ping.OnDnsLookupDone = [this](TPing*, std::uint16_t e) { lookups.push_back(e); };
  }

  // Members are built in this order and destroyed in reverse: ping takes the address of d and a
  // reference to fake, so both are declared before it and go after it.
  test::ScopedFakeResolver resolver;
  TPollDispatcher d;
  FakeIcmp::Shared fake;
  TPing ping;
  std::vector<std::string> events;
  std::vector<int> lookups;
};

TEST_F(PingTest, EchoThroughTheService) {
  // The defaults are read before any setter runs.
  EXPECT_EQ(ping.GetSize(), 56);
  EXPECT_EQ(ping.Timeout(), 4000);
  EXPECT_EQ(ping.TTL(), 64);
  EXPECT_EQ(ping.Flags(), 0);
  ping.SetAddress("127.0.0.1");
  ping.SetTimeout(10000);
  ping.SetTTL(32);
  ping.SetFlags(2);
  EXPECT_EQ(ping.Ping(), 1);
  // The request event comes before the echo and the reply event after it, both inside the call to
  // Ping; nothing has to be pumped.
  EXPECT_EQ(events, (std::vector<std::string>{"request 56", "reply 1"}));
  EXPECT_EQ(ping.GetHostIP(), "127.0.0.1");
  EXPECT_EQ(ping.GetErrorString(), "No error");
  EXPECT_EQ(ping.GetReply().DataSize, 56);
  // Addresses are kept in network byte order, hence htonl.
  EXPECT_EQ(ping.GetReply().Address, htonl(0x7F000001));
  ASSERT_EQ(fake.options.size(), 1u);
  // The service got 32 although the reply says 64: the TTL that is sent is the one set here, and
  // the one in the reply is the fake's own.
  EXPECT_EQ(fake.options[0].Ttl, 32);
  EXPECT_EQ(fake.options[0].Flags, 2);
  EXPECT_EQ(fake.options[0].Tos, 0);
  EXPECT_EQ(fake.timeouts[0], 10000u);

  // A failed echo: no reply, the service's status, and the reply event anyway.
  events.clear();
  fake.replies = 0;
  fake.status = IP_REQ_TIMED_OUT;
  EXPECT_EQ(ping.Ping(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"request 56", "reply 0"}));
  EXPECT_EQ(ping.GetErrorString(), "Request timed out");
}

TEST_F(PingTest, EchoDataIsTheIdentificationOverBlanks) {
  ping.SetAddress("127.0.0.1");
  const std::string id = TICMP::kIdentification;
  ASSERT_EQ(id.size(), 45u);
  struct Case {
    int size;
    std::string data;
  };
  // The text of 45 characters is cut for smaller sizes and filled up with blanks for larger ones:
  // 56 - 45 = 11 blanks. Size 0 still sends an echo, with empty data.
  const Case cases[] = {{0, ""}, {10, id.substr(0, 10)}, {45, id}, {56, id + std::string(11, ' ')}};
  for (const auto& c : cases) {
    ping.SetSize(c.size);
    ping.Ping();
    EXPECT_EQ(fake.data.back(), c.data) << c.size;
  }
}

TEST_F(PingTest, OutOfRangeSettingsRaise) {
  ping.SetAddress("127.0.0.1");
  struct Case {
    const char* name;
    int size, timeout, ttl, flags;
  };
  const Case cases[] = {{"ttl", 56, 100, 256, 0},   {"ttl low", 56, 100, -1, 0}, {"flags", 56, 100, 64, 256},
                        {"timeout", 56, -1, 64, 0}, {"size", 65536, 100, 64, 0}, {"size low", -1, 100, 64, 0}};
  for (const auto& c : cases) {
    events.clear();
    // The setters take any value without raising; the ranges are checked only in Ping. Each row
    // breaks one setting and leaves the others valid, so the exception can come only from the one
    // named.
    ping.SetSize(c.size);
    ping.SetTimeout(c.timeout);
    ping.SetTTL(c.ttl);
    ping.SetFlags(c.flags);
    EXPECT_THROW(ping.Ping(), ERangeError) << c.name;
    EXPECT_EQ(events.size(), 1u) << c.name;  // the request event came first
  }
  // No bad value reached the service: the check comes after the request event but before the echo.
  EXPECT_TRUE(fake.data.empty());
}

TEST_F(PingTest, AddressResolution) {
  int resolves = 0;
  TNameResolver counting;
  // Replaces the lookup by name with one that counts its calls. It returns 0 or an error code and
  // hands back an official name that differs from the one asked for, so the test can tell which of
  // the two is kept.
  counting.byName = [&](const std::string& host, std::vector<std::uint32_t>& addrs, std::string& name) {
    ++resolves;
    if (host != "counted.host" && host != "other.host") return static_cast<int>(WSAHOST_NOT_FOUND);
    addrs.push_back(htonl(0x7F000001));
    name = host + ".official";
    return 0;
  };
  SetNameResolver(counting);

  // A name that does not resolve: two messages, no echo, "Bad Destination".
  ping.SetAddress("nowhere.host");
  EXPECT_EQ(ping.Ping(), 0);
  EXPECT_EQ(events,
            (std::vector<std::string>{"display Unable to resolve nowhere.host", "display Invalid host address"}));
  // The same text as status 11018, though the echo service was not called.
  EXPECT_EQ(ping.GetErrorString(), "Bad Destination");
  EXPECT_TRUE(fake.data.empty());

  ping.SetAddress("counted.host");
  ping.Ping();
  ping.SetAddress("counted.host");  // the same text keeps the resolved address
  ping.Ping();
  EXPECT_EQ(resolves, 2);  // nowhere.host, counted.host
  EXPECT_EQ(ping.IcmpObject()->HostName(), "counted.host.official");
  ping.SetAddress("other.host");
  ping.Ping();
  // A changed name is looked up again; together with the kept address above, that makes one lookup
  // for each different name.
  EXPECT_EQ(resolves, 3);
  EXPECT_EQ(ping.GetHostIP(), "127.0.0.1");
  ping.SetAddress("127.0.0.1");
  ping.Ping();
  // A dotted address needs no lookup, so the count stays at 3 and the host name is the address
  // text itself.
  EXPECT_EQ(resolves, 3);
  EXPECT_EQ(ping.IcmpObject()->HostName(), "127.0.0.1");
}

TEST_F(PingTest, StatusTexts) {
  const std::pair<int, const char*> cases[] = {
      {0, "No error"},
      {11001, "Buffer too small"},
      {11002, "Destination network unreachable"},
      {11003, "Destination host unreachable"},
      {11004, "Destination protocol unreachable"},
      {11005, "Destination port unreachable"},
      {11006, "No resources"},
      {11007, "Bad option"},
      {11008, "Hardware error"},
      {11009, "Packet too big"},
      {11010, "Request timed out"},
      {11011, "Bad request"},
      {11012, "Bad route"},
      {11013, "TTL expired in transit"},
      {11014, "TTL expired in reassembly"},
      {11015, "Parameter problem"},
      {11016, "Source quench"},
      {11017, "Option too big"},
      {11018, "Bad Destination"},
      {11019, "Address deleted"},
      {11020, "Spec MTU change"},
      {11021, "MTU change"},
      {11050, "General failure"},
      {11255, "Pending"},
      {11022, "ICMP error #11022"},
      {-3, "ICMP error #-3"},
  };
  // The last two rows have no text of their own, a gap in the numbers and a negative code, and
  // must give the general form with the number in it.
  for (const auto& [code, text] : cases) EXPECT_EQ(TICMP::StatusText(code), text);
}

TEST_F(PingTest, NoEchoServiceMeansNoPing) {
  FakeIcmp::Shared closedService;
  closedService.openResult = false;
  try {
    // The constructor opens the service, so a failed Open shows as an exception here and no TPing
    // comes to be.
    TPing p(&d, std::make_unique<FakeIcmp>(closedService));
    FAIL();
  } catch (const TICMPException& e) {
    EXPECT_STREQ(e.what(), "Unable to get ping handle");
  }
  { TICMP icmp(std::make_unique<FakeIcmp>(closedService = FakeIcmp::Shared{})); }
  // The assignment inside the braces above sets the record back to its defaults, so Open succeeds
  // this time. It also gives back the record itself, to which the service then refers; destroying
  // the TICMP at the closing brace must have called Close on it.
  EXPECT_TRUE(closedService.closed);
}

TEST_F(PingTest, NameLookups) {
  // A dotted address answers before the call returns.
  ping.DnsLookup("127.0.0.1");
  EXPECT_EQ(lookups, std::vector<int>{0});
  EXPECT_EQ(ping.LookupResult, "127.0.0.1");
  // A name answers from the loop.
  lookups.clear();
  ping.DnsLookup("localhost");
  // The handler must not run inside DnsLookup for a name, and LookupResult has been emptied, so
  // the old address cannot be taken for the new one.
  EXPECT_TRUE(lookups.empty());
  EXPECT_EQ(ping.LookupResult, "");
  ASSERT_TRUE(PumpUntil(d, [&] { return !lookups.empty(); }));
  EXPECT_EQ(lookups, std::vector<int>{0});
  EXPECT_EQ(ping.LookupResult, "127.0.0.1");
  // An unknown name.
  lookups.clear();
  ping.DnsLookup("nowhere.host");
  ASSERT_TRUE(PumpUntil(d, [&] { return !lookups.empty(); }));
  EXPECT_EQ(lookups, std::vector<int>{WSAHOST_NOT_FOUND});
  // A second lookup drops the first silently; a late answer for it is ignored.
  lookups.clear();
  ping.DnsLookup("slow.host");
  // The number of the running lookup, saved before the second call replaces it, lets the test
  // forge the late answer below.
  std::uint64_t first = ping.PendingLookup();
  ping.DnsLookup("localhost");
  ASSERT_TRUE(PumpUntil(d, [&] { return !lookups.empty(); }));
  // Plays the late answer by hand, after the second lookup is done. Its number no longer fits the
  // pending one, so no event may come; the pumping that follows gives the real one time to turn up
  // too.
  ping.WndProc(WM_PING_LOOKUP_DONE, static_cast<std::intptr_t>(first), 0);
  PumpFor(d, 400);
  EXPECT_EQ(lookups, std::vector<int>{0});
  // Cancel: an event with 10004 when one runs, nothing otherwise.
  lookups.clear();
  ping.CancelDnsLookup();
  EXPECT_TRUE(lookups.empty());
  ping.DnsLookup("slow.host");
  ping.CancelDnsLookup();
  // The event comes from within CancelDnsLookup, before any pumping, and the 400 ms after it must
  // not add a second one.
  EXPECT_EQ(lookups, std::vector<int>{WSAEINTR});
  PumpFor(d, 400);
  EXPECT_EQ(lookups, std::vector<int>{WSAEINTR});
  EXPECT_THROW(ping.DnsLookup(""), ERangeError);
}

TEST_F(PingTest, DestroyedWithALookupRunning) {
  // Declared outside the block because the handler refers to it and might run after p is gone,
  // which is just what must not happen.
  std::vector<int> seen;
  {
    TPing p(&d, std::make_unique<FakeIcmp>(fake));
    p.OnDnsLookupDone = [&](TPing*, std::uint16_t e) { seen.push_back(e); };
    p.DnsLookup("slow.host");
  }
  // The dispatcher outlives p, so an answer still on its way is handled here and must find no
  // receiver.
  PumpFor(d, 400);
  EXPECT_TRUE(seen.empty());
}

TEST(PingLiveTest, LoopbackEcho) {
  TPollDispatcher d;
  std::unique_ptr<TPing> ping;
  try {
    // Without a service given, TPing makes its own. Where the system refuses the socket the
    // constructor throws, and the test is skipped, not failed.
    ping = std::make_unique<TPing>(&d);
  } catch (const TICMPException& e) {
    GTEST_SKIP() << "no ICMP socket here: " << e.what();
  }
  ping->SetAddress("127.0.0.1");
  ping->SetTimeout(3000);
  ping->SetSize(56);
  EXPECT_EQ(ping->Ping(), 1) << ping->GetErrorString();
  EXPECT_EQ(ping->GetErrorString(), "No error");
  EXPECT_EQ(ping->GetReply().DataSize, 56);
  EXPECT_EQ(ping->GetReply().Address, htonl(0x7F000001));
  EXPECT_LT(ping->GetReply().RoundTripTime, 3000u);
  // An echo without data is still answered, and counts as one reply.
  ping->SetSize(0);
  EXPECT_EQ(ping->Ping(), 1) << ping->GetErrorString();
  EXPECT_EQ(ping->GetReply().DataSize, 0);
}

}  // namespace
}  // namespace qx
