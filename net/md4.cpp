/*
 * Computes MD4 digests from input given in pieces of any size. MD4Init sets the start state,
 * MD4Update collects bytes into 64-byte blocks and runs Transform on each full one, and MD4Final
 * adds the padding and length and reads the digest out of A to D. Between calls the bytes of
 * Buffer from BufferFill on are zero, which the padding depends on. MD4Final also clears the
 * context, so it needs MD4Init before further use.
 */
#include "net/md4.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// s has to lie in 1 to 31, as a shift by 32 is undefined.
inline std::uint32_t Rotl(std::uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (~x & z); }
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (x & z) | (y & z); }
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }

// One 64-byte block into A-D; the buffer is emptied and zero-filled.
void Transform(TMD4Context& c) {
  std::uint32_t x[16];
  // Words are put together low byte first whatever the host's byte order: 01 02 03 04 gives
  // 0x04030201.
  for (int i = 0; i < 16; ++i)
    x[i] = static_cast<std::uint32_t>(c.Buffer[4 * i]) | static_cast<std::uint32_t>(c.Buffer[4 * i + 1]) << 8 |
           static_cast<std::uint32_t>(c.Buffer[4 * i + 2]) << 16 |
           static_cast<std::uint32_t>(c.Buffer[4 * i + 3]) << 24;
  std::uint32_t a = c.A, b = c.B, cc = c.C, d = c.D;
  static const int kS1[4] = {3, 7, 11, 19};
  // The variables change roles at each step while the formula stays the same; after 16 steps, a
  // multiple of four, each is back in its own role for the sums at the end.
  for (int i = 0; i < 16; ++i) {
    std::uint32_t t = Rotl(a + F(b, cc, d) + x[i], kS1[i % 4]);
    a = d;
    d = cc;
    cc = b;
    b = t;
  }
  static const int kK2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
  static const int kS2[4] = {3, 5, 9, 13};
  for (int i = 0; i < 16; ++i) {
    std::uint32_t t = Rotl(a + G(b, cc, d) + x[kK2[i]] + 0x5A827999u, kS2[i % 4]);
    a = d;
    d = cc;
    cc = b;
    b = t;
  }
  static const int kK3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  static const int kS3[4] = {3, 9, 11, 15};
  for (int i = 0; i < 16; ++i) {
    std::uint32_t t = Rotl(a + H(b, cc, d) + x[kK3[i]] + 0x6ED9EBA1u, kS3[i % 4]);
    a = d;
    d = cc;
    cc = b;
    b = t;
  }
  c.A += a;
  c.B += b;
  c.C += cc;
  c.D += d;
  c.Buffer.fill(0);
  c.BufferFill = 0;
}

void CheckInitialized(const TMD4Context& c) {
  if (!c.Initialized) throw MD4Exception("MD4 not initialized");
}

}  // namespace

void MD4Init(TMD4Context& context) {
  context = TMD4Context{};
  context.A = 0x67452301u;
  context.B = 0xEFCDAB89u;
  context.C = 0x98BADCFEu;
  context.D = 0x10325476u;
  context.Initialized = true;
}

void MD4Update(TMD4Context& context, const void* bytes, std::size_t count) {
  CheckInitialized(context);
  std::uint64_t bits = static_cast<std::uint64_t>(count) * 8u;
  std::uint32_t low = context.CountLow + static_cast<std::uint32_t>(bits);
  // An unsigned sum smaller than before has wrapped: 0xFFFFFFF8 plus 16 bits gives 8 and carries
  // 1.
  if (low < context.CountLow) ++context.CountHigh;
  context.CountLow = low;
  context.CountHigh += static_cast<std::uint32_t>(bits >> 32);
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  while (count > 0) {
    // With 60 bytes waiting and 10 given, 4 complete the block and 6 start the next.
    std::size_t n = std::min<std::size_t>(count, 64 - context.BufferFill);
    std::memcpy(context.Buffer.data() + context.BufferFill, p, n);
    context.BufferFill += static_cast<std::uint32_t>(n);
    p += n;
    count -= n;
    // A full block is hashed at once, so MD4Final finds room for the 0x80 byte.
    if (context.BufferFill == 64) Transform(context);
  }
}

std::array<std::uint8_t, 16> MD4Final(TMD4Context& context) {
  CheckInitialized(context);
  std::uint32_t fill = context.BufferFill;
  context.Buffer[fill] = 0x80;
  // The length takes bytes 56 to 63. A fill of 55 puts 0x80 at 55 and still fits; from 56 on the
  // length needs a second block, which Transform leaves zeroed.
  if (fill > 55) Transform(context);
  for (int i = 0; i < 4; ++i) {
    context.Buffer[56 + i] = static_cast<std::uint8_t>(context.CountLow >> (8 * i));
    context.Buffer[60 + i] = static_cast<std::uint8_t>(context.CountHigh >> (8 * i));
  }
  Transform(context);
  std::array<std::uint8_t, 16> digest{};
  const std::uint32_t state[4] = {context.A, context.B, context.C, context.D};
  for (int w = 0; w < 4; ++w)
    for (int i = 0; i < 4; ++i)
      digest[static_cast<std::size_t>(4 * w + i)] = static_cast<std::uint8_t>(state[w] >> (8 * i));
  // Initialized goes back to false, so a further MD4Update or MD4Final throws.
  context = TMD4Context{};
  return digest;
}

std::string MD4OfString(std::string_view s) {
  TMD4Context c;
  MD4Init(c);
  if (!s.empty()) MD4Update(c, s.data(), s.size());
  auto d = MD4Final(c);
  return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

}  // namespace qx
