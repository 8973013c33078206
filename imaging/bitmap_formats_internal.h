// What the bitmap format module's source files share: the exact reads and writes,
// the little-endian byte helpers, and the header, palette, data and write routines
// of each format (bmp_format.cpp, pcx_format.cpp, targa_format.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/bitmap_formats.h"

namespace qx::imaging::gbm {

// A single read call has to give all len bytes. A short count fails just as an error does, and buf
// may then be partly filled.
inline bool ReadExact(int fd, void* buf, int len) { return gbm_io_read(fd, buf, len) == len; }
inline bool WriteExact(int fd, const void* buf, int len) { return gbm_io_write(fd, buf, len) == len; }

inline std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Le32(const std::uint8_t* p) {
  // Each byte is widened before its shift: as an int, a top byte of 128 or more would run into the
  // sign bit.
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
// Low byte first; the casts drop everything above the low 16 bits.
inline void Put16(std::vector<std::uint8_t>& v, unsigned x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}
// Low half first: 66614 (0x10436) is stored as 36 04 01 00.
inline void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// A weighted sum from 0 to 25500, meant for comparing colours; green counts most.
inline int Brightness(const GBMRGB& c) { return 30 * c.r + 60 * c.g + 10 * c.b; }

// The public gbm_ functions check pointers, type and buffer size before they call these routines,
// which return GBM_ERR codes. Palette and data reading rely on the private fields that the header
// routine set in the same GBM.
int BmpReadHeader(int fd, GBM* gbm, const std::string& opt);
int BmpReadPalette(int fd, GBM* gbm, GBMRGB* rgb);
int BmpReadData(int fd, GBM* gbm, std::uint8_t* data);
int BmpWrite(int fd, const GBM* gbm, const GBMRGB* rgb, const std::uint8_t* data, const std::string& opt);

int PcxReadHeader(int fd, GBM* gbm, const std::string& opt);
int PcxReadPalette(int fd, GBM* gbm, GBMRGB* rgb);
int PcxReadData(int fd, GBM* gbm, std::uint8_t* data);
int PcxWrite(int fd, const GBM* gbm, const GBMRGB* rgb, const std::uint8_t* data);

int TgaReadHeader(int fd, GBM* gbm, const std::string& opt);
int TgaReadPalette(int fd, GBM* gbm, GBMRGB* rgb);
int TgaReadData(int fd, GBM* gbm, std::uint8_t* data);
int TgaWrite(int fd, const GBM* gbm, const GBMRGB* rgb, const std::uint8_t* data, const std::string& opt);

}  // namespace qx::imaging::gbm
