// PNG fixtures for the tests, written by libpng itself, and helpers that
// find and patch chunks of PNG bytes.
#pragma once

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::imaging::test {

// Describes a PNG for MakePng to write. The defaults give an 8-bit grey picture of one pixel;
// empty vectors and optionals leave their chunks out. The rows have no default: there must be
// height of them, each as long as width, depth and colour type require, since MakePng hands libpng
// the bare pointers.
struct PngSpec {
  int width = 1;
  int height = 1;
  int depth = 8;
  int colorType = PNG_COLOR_TYPE_GRAY;
  bool interlace = false;
  std::vector<png_color> plte;
  std::vector<png_byte> trnsAlpha;
  std::optional<png_color_16> trnsColor;
  std::optional<png_color_16> bkgd;
  std::optional<double> gamma;
  bool srgb = false;
  std::optional<png_uint_32> physPerUnit;
  int physUnit = PNG_RESOLUTION_METER;
  // Packed rows as the file holds them (16-bit samples big-endian).
  std::vector<std::vector<png_byte>> rows;
};

// The io pointer is the output string that MakePng registers with png_set_write_fn, so the file
// grows in memory.
inline void FixtureWrite(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
inline void FixtureFlush(png_structp) {}

inline std::string MakePng(const PngSpec& s) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, where the structures are freed and the
  // error becomes an exception. Both pointers are set before the jump point and not changed while
  // writing, so they still hold here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("fixture PNG could not be written");
  }
  png_set_write_fn(png, &out, FixtureWrite, FixtureFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.depth, s.colorType,
               s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.plte.empty()) png_set_PLTE(png, info, s.plte.data(), static_cast<int>(s.plte.size()));
  if (!s.trnsAlpha.empty()) png_set_tRNS(png, info, s.trnsAlpha.data(), static_cast<int>(s.trnsAlpha.size()), nullptr);
  if (s.trnsColor) png_set_tRNS(png, info, nullptr, 0, &*s.trnsColor);
  if (s.bkgd) png_set_bKGD(png, info, &*s.bkgd);
  if (s.gamma) png_set_gAMA(png, info, *s.gamma);
  if (s.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  if (s.physPerUnit) png_set_pHYs(png, info, *s.physPerUnit, *s.physPerUnit, s.physUnit);
  png_write_info(png, info);
  // With Adam7 this returns 7, and libpng then wants the full set of rows in each pass and picks
  // the pixels itself.
  const int passes = s.interlace ? png_set_interlace_handling(png) : 1;
  for (int p = 0; p < passes; ++p)
    for (const auto& r : s.rows) png_write_row(png, r.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Offset of the first chunk of Type (its length field), or npos.
inline size_t FindChunk(const std::string& png, const char* type) {
  // The first chunk follows the 8-byte signature.
  size_t pos = 8;
  while (pos + 8 <= png.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(png.data() + pos);
    const uint32_t len = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    if (png.compare(pos + 4, 4, type) == 0) return pos;
    // Length, type and CRC take 4 bytes each, besides len bytes of data: from IHDR at 8, with 13
    // bytes, the next chunk is at 33.
    pos += 12 + len;
  }
  return std::string::npos;
}

inline std::string ChunkData(const std::string& png, const char* type) {
  const size_t pos = FindChunk(png, type);
  // A missing chunk and one without data both give an empty string; FindChunk tells them apart.
  if (pos == std::string::npos) return {};
  const auto* p = reinterpret_cast<const unsigned char*>(png.data() + pos);
  const uint32_t len = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  return png.substr(pos + 8, len);
}

// Sets byte Offset of a chunk's data and mends the chunk's CRC.
inline void PatchChunk(std::string& png, const char* type, size_t offset, unsigned char value) {
  // The chunk must exist and offset must lie below its length.
  const size_t pos = FindChunk(png, type);
  auto* p = reinterpret_cast<unsigned char*>(png.data() + pos);
  const uint32_t len = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  p[8 + offset] = value;
  // The CRC covers the type and the data but not the length field, hence the start at p + 4.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, p + 4, len + 4));
  p[8 + len] = static_cast<unsigned char>(crc >> 24);
  p[9 + len] = static_cast<unsigned char>(crc >> 16);
  p[10 + len] = static_cast<unsigned char>(crc >> 8);
  p[11 + len] = static_cast<unsigned char>(crc);
}

inline uint32_t Be32(const std::string& s, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace qx::imaging::test
