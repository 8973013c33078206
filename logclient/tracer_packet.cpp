/*
 * Turns the fields, text and details of one trace message into a contiguous packet and back. Both
 * directions use the same offset constants and integer helpers, so a change of layout has to reach
 * both. Building cleans the strings first, since the lengths written and the packet size are taken
 * from the cleaned ones. Decoding checks the two lengths against the real size before it touches
 * the output fields or reads past the fixed frame.
 */
#include "logclient/tracer_packet.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

using namespace tracer_packet;

// Copies at most Room - 1 characters of S (up to its first NUL), so the
// field always ends in a NUL.
void PutName(std::uint8_t* p, std::size_t room, std::string_view s) {
  const std::size_t nul = s.find('\0');
  if (nul != std::string_view::npos) s = s.substr(0, nul);
  const std::size_t n = std::min(s.size(), room - 1);
  // No NUL is written here: the caller's packet starts zeroed, and stopping at room - 1 leaves the
  // last byte 0. An empty view may hold a null pointer, which memcpy must not get even for zero
  // bytes.
  if (n > 0) std::memcpy(p, s.data(), n);
}

// A field filled without a NUL yields all its room bytes, 41 for a category, and the read never
// runs on into the next field.
std::string GetName(const std::uint8_t* p, std::size_t room) {
  const auto* c = reinterpret_cast<const char*>(p);
  return std::string(c, ::strnlen(c, room));
}

std::string_view UpToNul(std::string_view s) {
  const std::size_t nul = s.find('\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

}  // namespace

std::string_view TracerPacketText(std::string_view text) {
  // The NUL cut comes first, so a line end just before the NUL is found too: abc CR LF NUL x
  // becomes abc. Of two final pairs one stays.
  text = UpToNul(text);
  if (text.size() >= 2 && text[text.size() - 2] == '\r' && text[text.size() - 1] == '\n') {
    text.remove_suffix(2);
  }
  return text;
}

std::vector<std::uint8_t> BuildTracerPacket(const TracerPacketFields& f, std::string_view text,
                                            std::string_view details) {
  text = TracerPacketText(text);
  details = UpToNul(details);
  // With 5 bytes of text and 3 of details the packet has 228: text at 217 to 221, details at 222
  // to 224, zeros at 225 to 227.
  std::vector<std::uint8_t> packet(kOverhead + text.size() + details.size(), 0);
  std::uint8_t* p = packet.data();
  PutInt(p + kMsgType, static_cast<std::uint32_t>(f.MsgType));
  PutInt(p + kTimeOfDay, static_cast<std::uint32_t>(f.TimeOfDay));
  PutInt(p + kDayNumber, static_cast<std::uint32_t>(f.DayNumber));
  PutInt(p + kTimeZoneBias, static_cast<std::uint32_t>(f.TimeZoneBias));
  PutInt(p + kTextLength, static_cast<std::uint32_t>(text.size()));
  PutInt(p + kDetailsLength, static_cast<std::uint32_t>(details.size()));
  PutInt(p + kProcessId, f.ProcessId);
  PutInt(p + kThreadId, f.ThreadId);
  PutName(p + kConnectionId, kConnectionIdSize, f.ConnectionId);
  PutName(p + kComputerName, kComputerNameSize, f.ComputerName);
  PutName(p + kAppName, kNameSize, f.AppName);
  PutName(p + kCategory, kNameSize, f.Category);
  PutInt(p + kCategoryColor, static_cast<std::uint32_t>(f.CategoryColor));
  PutName(p + kTypeName, kNameSize, f.TypeName);
  if (!text.empty()) std::memcpy(p + kText, text.data(), text.size());
  if (!details.empty()) std::memcpy(p + kText + text.size(), details.data(), details.size());
  return packet;
}

bool DecodeTracerPacket(const std::uint8_t* data, std::size_t size, DecodedTracerPacket& out,
                        std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (data == nullptr || size < kOverhead) return fail("packet shorter than its 220-byte frame");
  const std::uint64_t n = GetInt(data + kTextLength);
  const std::uint64_t d = GetInt(data + kDetailsLength);
  // The sum is taken in 64 bits. In 32 bits, lengths of 0xFFFFFFFF and 1 would add up to 0 and
  // pass for a bare 220-byte packet.
  if (kOverhead + n + d != size) return fail("text and details lengths do not match the packet size");
  TracerPacketFields& f = out.Fields;
  f.MsgType = static_cast<std::int32_t>(GetInt(data + kMsgType));
  f.TimeOfDay = static_cast<std::int32_t>(GetInt(data + kTimeOfDay));
  f.DayNumber = static_cast<std::int32_t>(GetInt(data + kDayNumber));
  f.TimeZoneBias = static_cast<std::int32_t>(GetInt(data + kTimeZoneBias));
  f.ProcessId = GetInt(data + kProcessId);
  f.ThreadId = GetInt(data + kThreadId);
  f.ConnectionId = GetName(data + kConnectionId, kConnectionIdSize);
  f.ComputerName = GetName(data + kComputerName, kComputerNameSize);
  f.AppName = GetName(data + kAppName, kNameSize);
  f.Category = GetName(data + kCategory, kNameSize);
  f.CategoryColor = static_cast<std::int32_t>(GetInt(data + kCategoryColor));
  f.TypeName = GetName(data + kTypeName, kNameSize);
  const auto* text = reinterpret_cast<const char*>(data + kText);
  // Copied by length, so a NUL inside the text or details is kept, unlike in the name fields.
  out.Text.assign(text, static_cast<std::size_t>(n));
  out.Details.assign(text + n, static_cast<std::size_t>(d));
  if (error) error->clear();
  return true;
}

std::string_view TracerMessageTypeName(std::int32_t msgType) {
  switch (msgType) {
    case 0: return "Message";
    case 2: return "Error";
    case 4: return "Object";
    case 6: return "StringList";
    case 9: return "EnterMethod";
    case 10: return "ExitMethod";
    case 13: return "Separator";
    case 14: return "Checkpoint";
    case 20: return "MemoryStatus";
    case 27: return "UserAction";
    case 29: return "Milestone";
    case 41: return "Connect";
    case 42: return "Disconnect";
    default: return {};
  }
}

}  // namespace qx
