/*
 * Builds whole picture files in memory as byte strings, which tests can serve from a stream or
 * save to disk. The BMP side writes a 54-byte header, a palette for 8 bits or fewer, then the
 * padded rows. The JPEG side feeds one repeated row to the compressor. BMP pixels are given top
 * row first, whatever row order the file uses.
 */
#pragma once
// BMP and JPEG bytes for the picture tests: a BMP writer for 1, 4, 8 and 24
// bits (bottom-up or top-down) and a one-colour JPEG written by libjpeg.

#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qx::html::test {

// Appends the low byte first, so 54 in 4 bytes becomes 36 00 00 00 in hex.
inline void PutLe(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Pixels are palette indices (bits <= 8) or 0xRRGGBB values (24 bits).
inline std::string MakeBmp(int w, int h, int bits, const std::vector<std::uint32_t>& pixels,
                           const std::vector<std::uint32_t>& palette = {}, bool topDown = false) {
  // Rows are padded to a multiple of 4 bytes: one 24-bit pixel takes 4 bytes, two take 8.
  const std::size_t stride = ((static_cast<std::size_t>(w) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
  const std::uint32_t paletteBytes = bits <= 8 ? 4u << bits : 0;
  std::string s = "BM";
  PutLe(s, static_cast<std::uint32_t>(54 + paletteBytes + stride * static_cast<std::size_t>(h)), 4);
  PutLe(s, 0, 4);
  PutLe(s, 54 + paletteBytes, 4);
  PutLe(s, 40, 4);
  PutLe(s, static_cast<std::uint32_t>(w), 4);
  // A negative height, stored as its two's complement, is how a BMP says its rows run top-down.
  PutLe(s, static_cast<std::uint32_t>(topDown ? -h : h), 4);
  PutLe(s, 1, 2);
  PutLe(s, static_cast<std::uint32_t>(bits), 2);
  for (int i = 0; i < 6; ++i) PutLe(s, 0, 4);
  if (bits <= 8)
    for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
      // The table must have all 2^bits entries because the header's colour count is left 0; those
      // the caller does not give become black.
      const std::uint32_t c = i < palette.size() ? palette[i] : 0;
      PutLe(s, c & 0xFFFFFF, 4);  // blue, green, red, 0 in the file's order
    }
  for (int fy = 0; fy < h; ++fy) {
    const int y = topDown ? fy : h - 1 - fy;
    std::string row(stride, '\0');
    for (int x = 0; x < w; ++x) {
      // Not range-checked: the caller must supply at least w * h values.
      const std::uint32_t v = pixels[static_cast<std::size_t>(y * w + x)];
      switch (bits) {
        case 1:
          // The leftmost pixel takes the highest bit, so x = 9 goes to byte 1, shifted by 6. A
          // value above 1 would spill into its neighbours.
          row[static_cast<std::size_t>(x / 8)] =
              static_cast<char>(row[static_cast<std::size_t>(x / 8)] | (v << (7 - x % 8)));
          break;
        case 4:
          row[static_cast<std::size_t>(x / 2)] =
              static_cast<char>(row[static_cast<std::size_t>(x / 2)] | (v << (x % 2 ? 0 : 4)));
          break;
        case 8: row[static_cast<std::size_t>(x)] = static_cast<char>(v); break;
        default:
          row[static_cast<std::size_t>(3 * x)] = static_cast<char>(v & 0xFF);
          row[static_cast<std::size_t>(3 * x + 1)] = static_cast<char>((v >> 8) & 0xFF);
          row[static_cast<std::size_t>(3 * x + 2)] = static_cast<char>((v >> 16) & 0xFF);
      }
    }
    s += row;
  }
  return s;
}

inline std::string MakeJpeg(int w, int h, int r, int g, int b) {
  jpeg_compress_struct c{};
  jpeg_error_mgr e{};
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates and grows its own, and sets the final pointer and size
  // when compression finishes.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
  for (int x = 0; x < w; ++x) {
    row[static_cast<std::size_t>(3 * x)] = static_cast<unsigned char>(r);
    row[static_cast<std::size_t>(3 * x + 1)] = static_cast<unsigned char>(g);
    row[static_cast<std::size_t>(3 * x + 2)] = static_cast<unsigned char>(b);
  }
  while (c.next_scanline < c.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // Destroying the compressor does not release the output buffer, so it is copied here and then
  // freed by hand.
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

}  // namespace qx::html::test
