// The MD4 message digest (RFC 1320), which the NTLM responses hash the
// password with: a context fed in pieces, and a one-call digest of a string.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qx {

class MD4Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TMD4Context {
  std::uint32_t CountHigh = 0, CountLow = 0;  // the bits hashed, 64 bits in all
  std::uint32_t BufferFill = 0;               // bytes waiting in Buffer (0..63)
  std::uint32_t A = 0, B = 0, C = 0, D = 0;
  std::array<std::uint8_t, 64> Buffer{};
  bool Initialized = false;
};

void MD4Init(TMD4Context& context);
// Raise MD4Exception "MD4 not initialized" on a context never initialised or
// already finalised.
void MD4Update(TMD4Context& context, const void* bytes, std::size_t count);
std::array<std::uint8_t, 16> MD4Final(TMD4Context& context);
// The 16 digest bytes as a string.
std::string MD4OfString(std::string_view s);

}  // namespace qx
