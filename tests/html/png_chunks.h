#pragma once
// PNG bytes put together chunk by chunk for the tests, with the image data
// compressed by zlib from rows that carry their own filter bytes, so that a
// test chooses filters, chunk order, lengths and checksums.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qx::html::test {

inline void PutBe32(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v >> 24);
  s += static_cast<char>(v >> 16);
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v);
}

inline std::string Chunk(const std::string& type, const std::string& data, bool goodCrc = true) {
  std::string c;
  PutBe32(c, static_cast<std::uint32_t>(data.size()));
  std::string body = type + data;
  c += body;
  std::uint32_t crc =
      static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  PutBe32(c, goodCrc ? crc : crc ^ 1);
  return c;
}

inline std::string Ihdr(std::uint32_t w, std::uint32_t h, int depth, int type, int interlace = 0) {
  std::string d;
  PutBe32(d, w);
  PutBe32(d, h);
  d += static_cast<char>(depth);
  d += static_cast<char>(type);
  d += '\0';
  d += '\0';
  d += static_cast<char>(interlace);
  return Chunk("IHDR", d);
}

inline std::string Deflate(const std::string& raw) {
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  std::string out(n, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  out.resize(n);
  return out;
}

inline std::string Signature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

}  // namespace qx::html::test
