// Targa: the Truevision bitmap file, plain or run-length coded.
#include "imaging/bitmap_formats_internal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qx::imaging::gbm {

// Fills the gbm's private fields that TgaReadPalette and TgaReadData rely on later, so it must
// succeed before either runs. The 18 header bytes are little-endian, and a depth or type the later
// steps cannot decode is refused here.
int TgaReadHeader(int fd, GBM* gbm, const std::string&) {
  GbmPrivate& p = gbm->priv;
  std::uint8_t h[18];
  if (!ReadExact(fd, h, 18)) return GBM_ERR_READ;
  p.idLength = h[0];
  p.cmapType = h[1];
  p.tgaType = h[2];
  p.cmapFirst = Le16(h + 3);
  p.cmapLength = Le16(h + 5);
  p.cmapEntryBits = h[7];
  gbm->w = Le16(h + 12);
  gbm->h = Le16(h + 14);
  p.tgaBpp = h[16];
  p.tgaDescriptor = h[17];
  switch (p.tgaType) {
    case 1:
    case 9:
      if (p.tgaBpp != 8) return GBM_ERR_TGA_BAD_BPP;
      // TgaReadPalette reads three bytes for each entry, so any other entry size would put its
      // reads out of step.
      if (p.cmapEntryBits != 24) return GBM_ERR_TGA_BAD_PAL;
      break;
    case 2:
    case 10:
      if (p.tgaBpp != 16 && p.tgaBpp != 24 && p.tgaBpp != 32) return GBM_ERR_TGA_BAD_BPP;
      break;
    case 3:
    case 11:
      if (p.tgaBpp != 8) return GBM_ERR_TGA_BAD_BPP;
      break;
    default: return GBM_ERR_TGA_BAD_TYPE;
  }
  if (gbm->w < 1 || gbm->h < 1) return GBM_ERR_BAD_SIZE;
  // Files of 16, 24 and 32 bits are all delivered as 24-bit pixels; tgaBpp keeps the file's own
  // depth for TgaReadData.
  gbm->bpp = p.tgaBpp == 8 ? 8 : 24;
  return GBM_ERR_OK;
}

// Leaves rgb untouched for true colour. Grey types get a computed ramp; mapped types start from
// 256 black entries, so indexes the file does not define stay black.
int TgaReadPalette(int fd, GBM* gbm, GBMRGB* rgb) {
  const GbmPrivate& p = gbm->priv;
  if (gbm->bpp != 8) return GBM_ERR_OK;
  for (int i = 0; i < 256; ++i) rgb[i] = {};
  if (p.tgaType == 3 || p.tgaType == 11) {
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      rgb[i] = {v, v, v};
    }
    return GBM_ERR_OK;
  }
  if (gbm_io_lseek(fd, 18 + p.idLength, 0) < 0) return GBM_ERR_READ;
  for (int i = 0; i < p.cmapLength; ++i) {
    std::uint8_t e[3];
    if (!ReadExact(fd, e, 3)) return GBM_ERR_READ;
    // The map may start above entry 0. With cmapFirst 250 and cmapLength 10, entries 250 to 255
    // are stored and the last four are read but dropped.
    const int index = p.cmapFirst + i;
    if (index < 256) rgb[index] = {e[2], e[1], e[0]};
  }
  return GBM_ERR_OK;
}

int TgaReadData(int fd, GBM* gbm, std::uint8_t* data) {
  const GbmPrivate& p = gbm->priv;
  std::int64_t mapBytes = 0;
  // A colour map can be present whatever the image type, and must be stepped over to reach the
  // pixels. Entry bits round up to whole bytes: 15 bits give (15 + 7) / 8 = 2.
  if (p.cmapType == 1) mapBytes = static_cast<std::int64_t>(p.cmapLength) * ((p.cmapEntryBits + 7) / 8);
  if (gbm_io_lseek(fd, 18 + p.idLength + mapBytes, 0) < 0) return GBM_ERR_READ;
  AheadReader in(fd);
  const std::int64_t stride = gbm_stride(*gbm);
  const int inBytes = (p.tgaBpp + 7) / 8;
  const bool rle = p.tgaType >= 9;
  const bool top = (p.tgaDescriptor & 0x20) != 0;
  const std::int64_t total = static_cast<std::int64_t>(gbm->w) * gbm->h;
  std::uint8_t pixel[4] = {};
  auto readPixel = [&]() {
    for (int i = 0; i < inBytes; ++i) {
      const int c = in.get();
      if (c < 0) return false;
      pixel[i] = static_cast<std::uint8_t>(c);
    }
    return true;
  };
  // Places the current pixel by its running number in file order, so a run can cross a row end
  // unaided. At width 10, pixel 23 lands in file row 2, column 3.
  auto store = [&](std::int64_t n) {
    const int fileRow = static_cast<int>(n / gbm->w);
    const int x = static_cast<int>(n % gbm->w);
    // Row 0 of the bitmap is the bottom one, so only files stored top first need their rows turned
    // over.
    const int y = top ? gbm->h - 1 - fileRow : fileRow;
    std::uint8_t* row = data + stride * y;
    if (gbm->bpp == 8) {
      row[x] = pixel[0];
    } else if (p.tgaBpp == 16) {
      // Five bits a colour, blue lowest. 0x7C00 is pure red: blue and green come out 0, red 31 <<
      // 3 = 248. The top bit is ignored.
      const unsigned w = pixel[0] | (pixel[1] << 8);
      row[3 * x] = static_cast<std::uint8_t>((w & 0x1F) << 3);
      row[3 * x + 1] = static_cast<std::uint8_t>(((w >> 5) & 0x1F) << 3);
      row[3 * x + 2] = static_cast<std::uint8_t>(((w >> 10) & 0x1F) << 3);
    } else {
      row[3 * x] = pixel[0];
      row[3 * x + 1] = pixel[1];
      row[3 * x + 2] = pixel[2];
    }
  };
  std::int64_t n = 0;
  while (n < total) {
    if (!rle) {
      if (!readPixel()) return GBM_ERR_READ;
      store(n++);
      continue;
    }
    const int c = in.get();
    if (c < 0) return GBM_ERR_READ;
    // The low seven bits hold the count less one, so 0x00 means 1 pixel and 0xFF a run of 128.
    const int count = (c & 0x7F) + 1;
    // A packet may run across rows, but not past the bitmap.
    if (n + count > total) return GBM_ERR_BAD_SIZE;
    // High bit set: one pixel follows and is repeated. Clear: count separate pixels follow.
    if (c & 0x80) {
      if (!readPixel()) return GBM_ERR_READ;
      for (int i = 0; i < count; ++i) store(n++);
    } else {
      for (int i = 0; i < count; ++i) {
        if (!readPixel()) return GBM_ERR_READ;
        store(n++);
      }
    }
  }
  return GBM_ERR_OK;
}

// Writes an uncompressed file: type 1 with a 256-entry map for 8-bit bitmaps, type 2 otherwise.
// Options are checked before the first byte goes out, and contradictory ones are refused.
int TgaWrite(int fd, const GBM* gbm, const GBMRGB* rgb, const std::uint8_t* data, const std::string& opt) {
  const bool o16 = gbm_find_word(opt, "16"), o24 = gbm_find_word(opt, "24"), o32 = gbm_find_word(opt, "32");
  const int chosen = int{o16} + int{o24} + int{o32};
  if (chosen > 1) return GBM_ERR_BAD_OPTION;
  if (gbm->bpp == 8 && chosen > 0) return GBM_ERR_BAD_OPTION;
  const bool yup = gbm_find_word(opt, "yup"), ydown = gbm_find_word(opt, "ydown");
  if (yup && ydown) return GBM_ERR_BAD_OPTION;
  // The header holds each dimension in 16 bits.
  if (gbm->w > 0xFFFF || gbm->h > 0xFFFF) return GBM_ERR_BAD_SIZE;
  const int outBpp = gbm->bpp == 8 ? 8 : o16 ? 16 : o32 ? 32 : 24;
  std::vector<std::uint8_t> h(18, 0);
  h[1] = gbm->bpp == 8 ? 1 : 0;
  h[2] = gbm->bpp == 8 ? 1 : 2;
  if (gbm->bpp == 8) {
    h[5] = 0;  // 256 entries
    h[6] = 1;
    h[7] = 24;
  }
  h[12] = static_cast<std::uint8_t>(gbm->w);
  h[13] = static_cast<std::uint8_t>(gbm->w >> 8);
  h[14] = static_cast<std::uint8_t>(gbm->h);
  h[15] = static_cast<std::uint8_t>(gbm->h >> 8);
  h[16] = static_cast<std::uint8_t>(outBpp);
  h[17] = ydown ? 0x20 : 0x00;
  if (gbm->bpp == 8)
    for (int i = 0; i < 256; ++i) {
      h.push_back(rgb[i].b);
      h.push_back(rgb[i].g);
      h.push_back(rgb[i].r);
    }
  if (!WriteExact(fd, h.data(), static_cast<int>(h.size()))) return GBM_ERR_WRITE;
  const std::int64_t stride = gbm_stride(*gbm);
  std::vector<std::uint8_t> out;
  for (int i = 0; i < gbm->h; ++i) {
    // Mirrors the reader: the descriptor bit 0x20 and the row order must change together, or the
    // picture reads back upside down.
    const int y = ydown ? gbm->h - 1 - i : i;
    const std::uint8_t* row = data + stride * y;
    out.clear();
    for (int x = 0; x < gbm->w; ++x) {
      if (outBpp == 8) {
        out.push_back(row[x]);
      } else if (outBpp == 16) {
        // Keeps the top five bits of each colour: 200 >> 3 = 25, which TgaReadData turns back into
        // 200, while 207 also comes back as 200.
        const unsigned b = row[3 * x] >> 3, g = row[3 * x + 1] >> 3, r = row[3 * x + 2] >> 3;
        const unsigned w = b | (g << 5) | (r << 10);
        out.push_back(static_cast<std::uint8_t>(w));
        out.push_back(static_cast<std::uint8_t>(w >> 8));
      } else {
        out.push_back(row[3 * x]);
        out.push_back(row[3 * x + 1]);
        out.push_back(row[3 * x + 2]);
        if (outBpp == 32) out.push_back(0xFF);
      }
    }
    if (!WriteExact(fd, out.data(), static_cast<int>(out.size()))) return GBM_ERR_WRITE;
  }
  return GBM_ERR_OK;
}

}  // namespace qx::imaging::gbm
