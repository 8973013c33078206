// Packets as they reach the receiver, byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "tracer_test_util.h"

namespace qx::test {
namespace {

// Writes v with its low byte first, whatever the byte order of the machine: 0x01020304 at offset
// 24 becomes 04 03 02 01 in bytes 24 to 27. The index is not checked, so b must already reach at +
// 4.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Copies the characters with no length and no terminator; the zeros after a string come from the
// zero-filled buffer. Nothing is cut here, so callers pass strings already shortened to their
// field.
void PutText(std::vector<std::uint8_t>& b, std::size_t at, const std::string& s) {
  std::memcpy(b.data() + at, s.data(), s.size());
}

// The packet FixedTracer must produce, written out with the literal offsets
// of the layout.
std::vector<std::uint8_t> Expected(int type, const std::string& connectionId, const std::string& computer,
                                   const std::string& app, const std::string& category, std::int32_t color,
                                   const std::string& typeName, const std::string& text, const std::string& details,
                                   std::int32_t bias) {
  // The 220 fixed bytes are the 217 before the text plus three that stay zero after the details. A
  // field's gap holds its longest string and a zero: a category of 40 characters ends at 131 + 40
  // = 171, which leaves byte 171 zero before the colour at 172.
  std::vector<std::uint8_t> b(220 + text.size() + details.size(), 0);
  Put32(b, 0, static_cast<std::uint32_t>(type));
  Put32(b, 4, 45296789);
  Put32(b, 8, 739000);
  // A negative bias travels as two's complement: -60 becomes 0xFFFFFFC4, so the bytes are C4 FF FF
  // FF.
  Put32(b, 12, static_cast<std::uint32_t>(bias));
  Put32(b, 16, static_cast<std::uint32_t>(text.size()));
  Put32(b, 20, static_cast<std::uint32_t>(details.size()));
  Put32(b, 24, 0x01020304);
  Put32(b, 28, 4242);
  PutText(b, 32, connectionId);
  PutText(b, 74, computer);
  PutText(b, 90, app);
  PutText(b, 131, category);
  Put32(b, 172, static_cast<std::uint32_t>(color));
  PutText(b, 176, typeName);
  // The details follow the text directly, so only the two lengths at 16 and 20 tell where one ends
  // and the other begins.
  PutText(b, 217, text + details);
  return b;
}

// One send and what must arrive for it. Type name and text are given as received, but the category
// is given as set, and the test cuts it to 40 characters itself.
struct PacketCase {
  const char* label;
  std::function<void(TTracer&)> send;
  int type;
  std::string typeName;
  std::string category;  // category set on the object
  std::string text;      // as it must travel
  std::string details;
};

class PacketBytes : public TracerTest {};

TEST_F(PacketBytes, MatchLayoutExactly) {
  const std::string cat50(50, 'c');
  const std::string type50(50, 't');
  const std::vector<PacketCase> cases = {
      {"plain text", [](TTracer& t) { t.SendMsg("hello"); }, 0, "", "", "hello", ""},
      {"one CR LF stripped", [](TTracer& t) { t.SendMsg("line\r\n"); }, 0, "", "", "line", ""},
      {"of two CR LF one stays", [](TTracer& t) { t.SendMsg("two\r\n\r\n"); }, 0, "", "", "two\r\n", ""},
      {"lone LF stays", [](TTracer& t) { t.SendMsg("lf\n"); }, 0, "", "", "lf\n", ""},
      {"empty text is 220 bytes", [](TTracer& t) { t.SendSeparator(); }, 13, "", "", "", ""},
      {"category cut to 40", [](TTracer& t) { t.SendMsg("x"); }, 0, "", cat50, "x", ""},
      {"details appended without separator",
       [](TTracer& t) { t.SendStringList("L", {"a", "bc"}); }, 6, "TStringList", "", "L", "a\r\nbc\r\n"},
      {"type name cut to 40", [&](TTracer& t) { t.SendStringList("N", {"z"}, type50); }, 6, type50.substr(0, 40), "",
       "N", "z\r\n"},
      {"user action type", [](TTracer& t) { t.SendMsgOfType(27, "RTG2 Solve Button"); }, 27, "", "",
       "RTG2 Solve Button", ""},
      {"text cut at a NUL", [](TTracer& t) { t.SendMsg(std::string_view("ab\0cd", 5)); }, 0, "", "", "ab", ""},
  };
  StartReceiver();
  FixedTracer t;
  t.TimeZoneBias = -60;
  t.CategoryColor = 0x00123456;
  // Gets the connect packet out of the way, so that each case below produces exactly one packet.
  t.SendMsg("first");  // connects
  // A disabled tracer drops its messages, so going on would fail the cases for a reason unrelated
  // to the layout.
  ASSERT_TRUE(t.Enabled);
  for (const PacketCase& c : cases) {
    SCOPED_TRACE(c.label);
    t.Category = c.category;
    rx.ClearPackets();
    c.send(t);
    const auto packets = rx.Packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].MsgType, c.type);
    const auto want = Expected(c.type, t.ConnectionId(), "HOSTNAME", "qxapp", c.category.substr(0, 40), 0x00123456,
                               c.typeName, c.text, c.details, -60);
    // Compared apart from the bytes so that a wrong length shows up as a plain number. The list
    // "a", "bc" under the text "L" gives 220 + 1 + 7 = 228.
    EXPECT_EQ(packets[0].Bytes.size(), 220 + c.text.size() + c.details.size());
    EXPECT_EQ(packets[0].Bytes, want);
  }
}

TEST_F(PacketBytes, FirstConnectCarriesDestinationAndNoNames) {
  StartReceiver();
  FixedTracer t;
  t.SendMsg("m");
  const auto packets = rx.Packets();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].MsgType, 41);
  // The bias is read back from the object because this test does not set it. Computer and
  // application name are still empty in this packet and first appear in the message after it.
  EXPECT_EQ(packets[0].Bytes, Expected(41, t.ConnectionId(), "", "", "", TracerColorWindow, "", "Viewer", "",
                                       t.TimeZoneBias));
  EXPECT_EQ(packets[1].Bytes, Expected(0, t.ConnectionId(), "HOSTNAME", "qxapp", "", TracerColorWindow, "", "m", "",
                                       t.TimeZoneBias));
}

TEST_F(PacketBytes, ConnectionIdIsRegistryFormGuidWithZeroTail) {
  StartReceiver();
  FixedTracer t;
  t.SendMsg("m");
  // With braces this is 38 characters, so the id fills bytes 32 to 69 and leaves 70 to 73 as the
  // zero tail before the computer name at 74.
  const std::regex guid("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  EXPECT_TRUE(std::regex_match(t.ConnectionId(), guid)) << t.ConnectionId();
  for (const auto& p : rx.Packets()) {
    ASSERT_GE(p.Bytes.size(), 220u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.Bytes.data()) + 32, 38), t.ConnectionId());
    for (int i = 70; i < 74; ++i) EXPECT_EQ(p.Bytes[i], 0) << "byte " << i;
  }
  // Each object has its own connection.
  FixedTracer other;
  // An object has an empty id until it connects, so without this send the comparison would pass
  // and prove nothing.
  other.SendMsg("m");
  EXPECT_NE(other.ConnectionId(), t.ConnectionId());
}

TEST(PacketDecode, RoundTripAndRefusals) {
  TracerPacketFields f;
  f.MsgType = 14;
  f.ConnectionId = "{00000000-0000-0000-0000-000000000000}";
  f.ComputerName = std::string(20, 'h');  // cut to 15
  f.AppName = "app";
  f.Category = "Solve";
  f.TypeName = "T";
  // Has the top bit set: it is stored as 0xFF000005 and must come back with its sign.
  f.CategoryColor = -16777211;
  const auto bytes = BuildTracerPacket(f, "iter@3\r\n", "d1\r\nd2");
  DecodedTracerPacket d;
  ASSERT_TRUE(DecodeTracerPacket(bytes.data(), bytes.size(), d));
  EXPECT_EQ(d.Fields.MsgType, 14);
  EXPECT_EQ(d.Fields.ComputerName, std::string(15, 'h'));
  EXPECT_EQ(d.Fields.Category, "Solve");
  EXPECT_EQ(d.Fields.CategoryColor, -16777211);
  EXPECT_EQ(d.Text, "iter@3");
  EXPECT_EQ(d.Details, "d1\r\nd2");

  std::string error;
  // One byte less than the fixed part, although the buffer itself is longer: the length passed in
  // decides.
  EXPECT_FALSE(DecodeTracerPacket(bytes.data(), 219, d, &error));
  EXPECT_FALSE(error.empty());
  auto longer = bytes;
  // A surplus byte is refused too, so the total must equal 220 plus both lengths exactly.
  longer.push_back(0);
  EXPECT_FALSE(DecodeTracerPacket(longer.data(), longer.size(), d, &error));
  auto lying = bytes;
  // Four 0xFF bytes make the largest 32-bit length. Adding 220 to it in 32 bits wraps round to
  // 219, so the size check must not be fooled by a small sum.
  lying[16] = 0xFF;  // text length past the end
  lying[17] = 0xFF;
  lying[18] = 0xFF;
  lying[19] = 0xFF;
  EXPECT_FALSE(DecodeTracerPacket(lying.data(), lying.size(), d, &error));
  EXPECT_FALSE(DecodeTracerPacket(nullptr, 0, d, &error));
}

}  // namespace
}  // namespace qx::test
