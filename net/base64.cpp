/*
 * Converts bytes to padded Base64 text and back. Both directions share one alphabet string: the
 * encoder indexes it by six-bit value, and the decoder uses a reverse table built from it. Neither
 * keeps state between calls, and empty input gives empty output.
 */
#include "net/base64.h"

#include <array>
#include <cstdint>

namespace qx {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// Values 0..63 for the alphabet, 64 for '=', 255 for every other byte.
const std::array<std::uint8_t, 256>& DecodeTable() {
  // Built once, on the first call; the language makes this initialization thread-safe.
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> t{};
    t.fill(255);
    for (int i = 0; i < 65; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    return t;
  }();
  return table;
}

}  // namespace

std::string EncodeBase64Text(std::string_view data) {
  std::string out;
  // Rounds up to whole groups of four: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto byte = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(data[k])); };
  for (; i + 3 <= data.size(); i += 3) {
    unsigned b1 = byte(i), b2 = byte(i + 1), b3 = byte(i + 2);
    out += kAlphabet[b1 >> 2];
    out += kAlphabet[((b1 & 3) << 4) + (b2 >> 4)];
    out += kAlphabet[((b2 & 15) << 2) + (b3 >> 6)];
    out += kAlphabet[b3 & 63];
  }
  std::size_t rest = data.size() - i;
  // A single byte fills two characters, the second padded with zero bits: "M" (77) gives values 19
  // and 16, hence "TQ==".
  if (rest == 1) {
    unsigned b1 = byte(i);
    out += kAlphabet[b1 >> 2];
    out += kAlphabet[(b1 & 3) << 4];
    out += "==";
  } else if (rest == 2) {
    unsigned b1 = byte(i), b2 = byte(i + 1);
    out += kAlphabet[b1 >> 2];
    out += kAlphabet[((b1 & 3) << 4) + (b2 >> 4)];
    out += kAlphabet[(b2 & 15) << 2];
    out += '=';
  }
  return out;
}

std::string DecodeBase64Text(std::string_view text) {
  const auto& table = DecodeTable();
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  for (std::size_t i = 0; i + 1 < text.size(); i += 4) {
    // Characters missing from a trailing group read as padding; a lone last
    // character cannot hold a byte and is ignored by the loop's condition.
    auto at = [&](std::size_t k) -> unsigned {
      return k < text.size() ? table[static_cast<unsigned char>(text[k])] : 64u;
    };
    unsigned c1 = at(i), c2 = at(i + 1), c3 = at(i + 2), c4 = at(i + 3);
    // For "TWFu" the values are 19, 22, 5 and 46; the first byte is 76 + 1 = 77, "M".
    out += static_cast<char>((((c1 & 63) << 2) + ((c2 & 48) >> 4)) & 0xFF);
    if (c3 != 64) {
      out += static_cast<char>((((c2 & 15) << 4) + ((c3 & 60) >> 2)) & 0xFF);
      if (c4 != 64) out += static_cast<char>((((c3 & 3) << 6) + (c4 & 63)) & 0xFF);
    }
  }
  return out;
}

}  // namespace qx
