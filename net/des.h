// DES of one 64-bit block with a 64-bit key (the NTLM responses use it with
// keys spread from seven bytes). Bits count from 1 at the most significant
// bit of the first byte; the parity bit of every key byte is ignored.
#pragma once

#include <array>
#include <cstdint>

namespace qx {

using TDesBlock = std::array<std::uint8_t, 8>;

// encrypt false applies the sixteen subkeys in reverse order (decryption).
TDesBlock DesBlock(const TDesBlock& block, const TDesBlock& key, bool encrypt);

}  // namespace qx
