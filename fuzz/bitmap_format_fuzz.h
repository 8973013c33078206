// The body shared by the fuzz targets of the bitmap format module's readers
// (BMP, PCX, Targa): arbitrary bytes through the reader of the format that the
// file name's extension selects (header, palette, data, with the reading
// options), from a file in memory behind the module's I/O routines; what reads
// is written back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/bitmap_formats.h"

namespace bitmap_format_fuzz {

using namespace qx::imaging::gbm;

inline std::string input;
inline std::int64_t pos = 0;
inline std::string output;

inline void UseMemory() {
  GbmIo io;
  io.open = [](const char*, int) { return 3; };
  io.create = [](const char*, int) { return 4; };
  io.close = [](int) {};
  io.seek = [](int fd, std::int64_t p, int origin) -> std::int64_t {
    const auto size = static_cast<std::int64_t>(fd == 3 ? input.size() : output.size());
    const std::int64_t base = origin == 0 ? 0 : origin == 2 ? size : pos;
    if (base + p < 0) return -1;
    return pos = base + p;
  };
  io.read = [](int, void* buf, int len) {
    const std::int64_t left = static_cast<std::int64_t>(input.size()) - pos;
    const int n = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(len, left)));
    if (n > 0) std::memcpy(buf, input.data() + pos, static_cast<size_t>(n));
    pos += n;
    return n;
  };
  io.write = [](int, const void* buf, int len) {
    output.append(static_cast<const char*>(buf), static_cast<size_t>(len));
    return len;
  };
  gbm_io_setup(io);
}

// Runs one input through the reader that File's extension selects ("a.bmp").
inline int FuzzOne(const char* file, const uint8_t* data, size_t size) {
  static const bool ready = (UseMemory(), true);
  (void)ready;
  const std::string opts[] = {"", "inv,invb,trunc"};
  for (const std::string& opt : opts) {
    input.assign(reinterpret_cast<const char*>(data), size);
    pos = 0;
    int ft = -1;
    gbm_guess_filetype(file, &ft);
    const int fd = gbm_io_open(file, 0);
    GBM gbm;
    std::vector<GBMRGB> pal(256);
    if (gbm_read_header(file, fd, ft, &gbm, opt) != 0) return 0;
    if (gbm_read_palette(fd, ft, &gbm, pal.data()) != 0) continue;
    const std::int64_t need = gbm_data_size(gbm);
    if (need < 0 || need > (2 << 20)) continue;
    std::vector<std::uint8_t> bits(static_cast<size_t>(need));
    if (gbm_read_data(fd, ft, &gbm, bits.data(), bits.size()) != 0) continue;
    output.clear();
    const int out = gbm_io_create(file, 0);
    gbm_write(file, out, ft, &gbm, pal.data(), bits.data(), opt);
  }
  return 0;
}

}  // namespace bitmap_format_fuzz
