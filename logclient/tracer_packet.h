// The trace packet: one contiguous block of little-endian fields, a fixed
// 220-byte frame around the message text and its details.
//
//   offset  bytes  field
//        0      4  message type (signed)
//        4      4  time of day, ms since local midnight
//        8      4  day number (1 January 0001 = 1)
//       12      4  time-zone bias in minutes (UTC = local + bias)
//       16      4  text length n
//       20      4  details length d
//       24      4  process id
//       28      4  thread id
//       32     42  connection id, NUL-terminated
//       74     16  computer name, NUL-terminated (at most 15 characters)
//       90     41  application name, NUL-terminated (at most 40)
//      131     41  category, NUL-terminated (at most 40)
//      172      4  category colour
//      176     41  type name, NUL-terminated (at most 40)
//      217  n+d+3  text, then details, then three zero bytes
//
// Every byte not written is zero; the packet is exactly 220 + n + d bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

namespace tracer_packet {
inline constexpr std::size_t kMsgType = 0;
inline constexpr std::size_t kTimeOfDay = 4;
inline constexpr std::size_t kDayNumber = 8;
inline constexpr std::size_t kTimeZoneBias = 12;
inline constexpr std::size_t kTextLength = 16;
inline constexpr std::size_t kDetailsLength = 20;
inline constexpr std::size_t kProcessId = 24;
inline constexpr std::size_t kThreadId = 28;
inline constexpr std::size_t kConnectionId = 32;
inline constexpr std::size_t kConnectionIdSize = 42;
inline constexpr std::size_t kComputerName = 74;
inline constexpr std::size_t kComputerNameSize = 16;
inline constexpr std::size_t kAppName = 90;
inline constexpr std::size_t kCategory = 131;
inline constexpr std::size_t kCategoryColor = 172;
inline constexpr std::size_t kTypeName = 176;
inline constexpr std::size_t kNameSize = 41;  // application name, category, type name
inline constexpr std::size_t kText = 217;
inline constexpr std::size_t kOverhead = 220;  // packet size without text and details

// The packets' 32-bit integers, least significant byte first.
inline void PutInt(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint32_t GetInt(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
}  // namespace tracer_packet

// Everything of a packet except its text and details.
struct TracerPacketFields {
  std::int32_t MsgType = 0;
  std::int32_t TimeOfDay = 0;
  std::int32_t DayNumber = 0;
  std::int32_t TimeZoneBias = 0;
  std::uint32_t ProcessId = 0;
  std::uint32_t ThreadId = 0;
  std::string ConnectionId;
  std::string ComputerName;
  std::string AppName;
  std::string Category;
  std::int32_t CategoryColor = 0;
  std::string TypeName;
};

// The text as sent: up to its first NUL, without one final CR LF pair.
std::string_view TracerPacketText(std::string_view text);

// Builds the packet of the fields, the text (cut at its first NUL, one final
// CR LF pair removed) and the details (cut at its first NUL). Texts longer
// than their field are cut to the field's room.
std::vector<std::uint8_t> BuildTracerPacket(const TracerPacketFields& fields, std::string_view text,
                                            std::string_view details);

// A packet read back. Decoding checks the frame: at least 220 bytes and
// lengths that add up to the size; a name field is read up to its first NUL
// or the end of its room.
struct DecodedTracerPacket {
  TracerPacketFields Fields;
  std::string Text;
  std::string Details;
};

// False, with a reason in Error, when the bytes are not a well-formed packet.
bool DecodeTracerPacket(const std::uint8_t* data, std::size_t size, DecodedTracerPacket& out,
                        std::string* error = nullptr);

// The name of a message type code ("Message", "Error", ... "Connect"), or an
// empty text for a code that has no name.
std::string_view TracerMessageTypeName(std::int32_t msgType);

}  // namespace qx
