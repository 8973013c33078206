// PCX: the PC Paintbrush file, run-length coded, with its palette trailer.
#include "imaging/bitmap_formats_internal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qx::imaging::gbm {

// Takes the first 70 of the header's 128 bytes and keeps in priv what the palette and data readers
// need later, so it must run before them.
int PcxReadHeader(int fd, GBM* gbm, const std::string& opt) {
  GbmPrivate& p = gbm->priv;
  std::uint8_t h[70];
  if (!ReadExact(fd, h, 70)) return GBM_ERR_READ;
  if (h[0] != 10) return GBM_ERR_BAD_MAGIC;
  if (h[1] == 4 || h[1] > 5) return GBM_ERR_PCX_BAD_VERSION;
  if (h[2] != 1) return GBM_ERR_PCX_BAD_ENCMODE;
  p.pcxBpp = h[3];
  p.pcxPlanes = h[65];
  const int b = p.pcxBpp, n = p.pcxPlanes;
  if (b == 1 && n == 1)
    gbm->bpp = 1;
  else if ((b == 1 && n == 4) || (b == 4 && n == 1))
    gbm->bpp = 4;
  else if (b == 8 && n == 1)
    gbm->bpp = 8;
  else if (b == 8 && n == 3)
    gbm->bpp = 24;
  else
    return GBM_ERR_PCX_BAD_BITS;
  // The corners are signed and inclusive: 0 to 639 is 640 pixels wide. Corners in the wrong order
  // give a size of zero or less and are refused.
  const int x1 = static_cast<std::int16_t>(Le16(h + 4)), y1 = static_cast<std::int16_t>(Le16(h + 6));
  const int x2 = static_cast<std::int16_t>(Le16(h + 8)), y2 = static_cast<std::int16_t>(Le16(h + 10));
  gbm->w = x2 - x1 + 1;
  gbm->h = y2 - y1 + 1;
  if (gbm->w <= 0 || gbm->h <= 0) return GBM_ERR_BAD_SIZE;
  // This counts the bytes of one plane, padding included. PcxReadData relies on the check below to
  // stay inside its line buffer: 10 pixels of one bit need (10 + 7) / 8 = 2 bytes.
  p.bytesPerLine = Le16(h + 66);
  // A line must hold the pixels of one plane.
  if (p.bytesPerLine < (gbm->w * b + 7) / 8) return GBM_ERR_BAD_SIZE;
  std::memcpy(p.pcxPalette.data(), h + 16, 48);
  p.trunc = gbm_find_word(opt, "trunc");
  if (gbm_data_size(*gbm) < 0) return GBM_ERR_BAD_SIZE;
  return GBM_ERR_OK;
}

// One-bit pictures get fixed black and white, 4-bit ones the 16 colours kept from the header. A
// 24-bit picture leaves rgb untouched.
int PcxReadPalette(int fd, GBM* gbm, GBMRGB* rgb) {
  const GbmPrivate& p = gbm->priv;
  switch (gbm->bpp) {
    case 1:
      rgb[0] = {0, 0, 0};
      rgb[1] = {255, 255, 255};
      break;
    case 4:
      for (int i = 0; i < 16; ++i) rgb[i] = {p.pcxPalette[3 * i], p.pcxPalette[3 * i + 1], p.pcxPalette[3 * i + 2]};
      break;
    case 8: {
      // The 256 colours end the file: one marker byte and 768 colour bytes. The seek moves the
      // file position, which is why PcxReadData seeks to the end of the header itself.
      if (gbm_io_lseek(fd, -769, 2) < 0) return GBM_ERR_PCX_BAD_TRAILER;
      std::uint8_t t[769];
      if (!ReadExact(fd, t, 769) || t[0] != 12) return GBM_ERR_PCX_BAD_TRAILER;
      for (int i = 0; i < 256; ++i) rgb[i] = {t[1 + 3 * i], t[2 + 3 * i], t[3 + 3 * i]};
      break;
    }
    default: break;
  }
  return GBM_ERR_OK;
}

int PcxReadData(int fd, GBM* gbm, std::uint8_t* data) {
  const GbmPrivate& p = gbm->priv;
  if (gbm_io_lseek(fd, 128, 0) < 0) return GBM_ERR_READ;
  AheadReader in(fd);
  const std::int64_t stride = gbm_stride(*gbm);
  const int bpl = p.bytesPerLine;
  // Holds one row with its planes one after another; plane pl starts at pl * bpl.
  std::vector<std::uint8_t> line(static_cast<size_t>(bpl) * static_cast<size_t>(p.pcxPlanes));
  // Kept outside the row loop because a run may cross into the next row: a run of 10 with 6 bytes
  // left in this row leaves 4 for the next. With the trunc option the rest is dropped instead.
  int pending = 0;
  int pendingByte = 0;
  for (int y = 0; y < gbm->h; ++y) {
    size_t i = 0;
    if (p.trunc) pending = 0;
    while (i < line.size()) {
      if (pending > 0) {
        line[i++] = static_cast<std::uint8_t>(pendingByte);
        --pending;
        continue;
      }
      const int c = in.get();
      if (c < 0) return GBM_ERR_READ;
      // Two set top bits mark a run, the low six its length: 0xC5 0x20 stands for five bytes of
      // 0x20. A length of zero uses up its value byte and writes nothing.
      if ((c & 0xC0) == 0xC0) {
        pending = c & 0x3F;
        pendingByte = in.get();
        if (pendingByte < 0) return GBM_ERR_READ;
      } else {
        line[i++] = static_cast<std::uint8_t>(c);
      }
    }
    std::uint8_t* row = data + stride * (gbm->h - 1 - y);  // the file's first row is the top
    const std::uint8_t* l = line.data();
    if (p.pcxPlanes == 1) {
      std::memcpy(row, l, static_cast<size_t>((gbm->w * gbm->bpp + 7) / 8));
    } else if (gbm->bpp == 4) {
      std::memset(row, 0, static_cast<size_t>(stride));
      for (int x = 0; x < gbm->w; ++x) {
        int v = 0;
        // Each plane gives one bit of the colour index, plane 0 the lowest: a pixel set in planes
        // 0 and 2 has index 5. Pixel 10 is bit 5 of byte 1 in each plane, and as an even pixel
        // goes into the high half of its output byte.
        for (int pl = 0; pl < 4; ++pl) v |= ((l[pl * bpl + (x >> 3)] >> (7 - (x & 7))) & 1) << pl;
        row[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? v : v << 4);
      }
    } else {
      for (int x = 0; x < gbm->w; ++x) {
        // The file's planes are red, green and blue; the row wants blue, green, red.
        row[3 * x] = l[2 * bpl + x];
        row[3 * x + 1] = l[bpl + x];
        row[3 * x + 2] = l[x];
      }
    }
  }
  return GBM_ERR_OK;
}

namespace {

// A run stops at 63, the most six bits can hold. A single byte from 0xC0 up is also written as a
// run, or the reader would take it for a length: 7 7 7 0xC1 becomes 0xC3 7 0xC1 0xC1.
void PcxEncodeLine(std::vector<std::uint8_t>& out, const std::uint8_t* line, int n) {
  int i = 0;
  while (i < n) {
    int run = 1;
    while (i + run < n && run < 63 && line[i + run] == line[i]) ++run;
    if (run > 1 || line[i] >= 0xC0) {
      out.push_back(static_cast<std::uint8_t>(0xC0 | run));
      out.push_back(line[i]);
    } else {
      out.push_back(line[i]);
    }
    i += run;
  }
}

}  // namespace

int PcxWrite(int fd, const GBM* gbm, const GBMRGB* rgb, const std::uint8_t* data) {
  if (gbm->w > 0xFFFF || gbm->h > 0xFFFF) return GBM_ERR_BAD_SIZE;
  const int planes = gbm->bpp == 24 ? 3 : 1;
  const int bitsPerPlane = gbm->bpp == 24 ? 8 : gbm->bpp;
  int bpl = (gbm->w * bitsPerPlane + 7) / 8;
  // Lines are padded to an even length: 17 one-bit pixels take 3 bytes, written as 4.
  if (bpl & 1) ++bpl;
  std::vector<std::uint8_t> h(128, 0);
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = static_cast<std::uint8_t>(bitsPerPlane);
  auto set16 = [&](int at, unsigned v) {
    h[static_cast<size_t>(at)] = static_cast<std::uint8_t>(v);
    h[static_cast<size_t>(at) + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  // The first corner stays at zero, so the last one is the size less one.
  set16(8, static_cast<unsigned>(gbm->w - 1));
  set16(10, static_cast<unsigned>(gbm->h - 1));
  if (gbm->bpp == 4)
    for (int i = 0; i < 16; ++i) {
      h[static_cast<size_t>(16 + 3 * i)] = rgb[i].r;
      h[static_cast<size_t>(17 + 3 * i)] = rgb[i].g;
      h[static_cast<size_t>(18 + 3 * i)] = rgb[i].b;
    }
  h[65] = static_cast<std::uint8_t>(planes);
  set16(66, static_cast<unsigned>(bpl));
  set16(68, 1);
  if (!WriteExact(fd, h.data(), 128)) return GBM_ERR_WRITE;
  // No palette is stored for one bit, and PcxReadPalette takes 0 as black and 1 as white, so the
  // bits are flipped when entry 1 is the darker.
  const bool invert = gbm->bpp == 1 && Brightness(rgb[1]) < Brightness(rgb[0]);
  const std::int64_t stride = gbm_stride(*gbm);
  std::vector<std::uint8_t> line(static_cast<size_t>(bpl));
  std::vector<std::uint8_t> out;
  // Memory rows run from the bottom up and the file's from the top, hence the count downwards.
  for (int y = gbm->h - 1; y >= 0; --y) {
    const std::uint8_t* row = data + stride * y;
    out.clear();
    for (int pl = 0; pl < planes; ++pl) {
      std::fill(line.begin(), line.end(), 0);
      if (planes == 3) {
        // Plane 0 takes offset 2, the red byte; planes 1 and 2 take green and blue.
        for (int x = 0; x < gbm->w; ++x) line[static_cast<size_t>(x)] = row[3 * x + 2 - pl];
      } else {
        const int n = (gbm->w * gbm->bpp + 7) / 8;
        for (int i = 0; i < n; ++i) line[static_cast<size_t>(i)] = invert ? ~row[i] : row[i];
      }
      // Each plane is coded by itself, so no run written here crosses a plane or a row.
      PcxEncodeLine(out, line.data(), bpl);
    }
    if (!WriteExact(fd, out.data(), static_cast<int>(out.size()))) return GBM_ERR_WRITE;
  }
  // Must be written last, since the palette reader looks for it 769 bytes before the end of the
  // file.
  if (gbm->bpp == 8) {
    std::vector<std::uint8_t> t{12};
    for (int i = 0; i < 256; ++i) {
      t.push_back(rgb[i].r);
      t.push_back(rgb[i].g);
      t.push_back(rgb[i].b);
    }
    if (!WriteExact(fd, t.data(), static_cast<int>(t.size()))) return GBM_ERR_WRITE;
  }
  return GBM_ERR_OK;
}

}  // namespace qx::imaging::gbm
