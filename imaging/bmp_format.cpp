// BMP: the OS/2 and Windows bitmap file, uncompressed or run-length coded (RLE4, RLE8).
#include "imaging/bitmap_formats_internal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qx::imaging::gbm {

// Reads from the handle's current position, checks the header and notes in priv where palette and
// pixels lie. The options "inv" and "invb" are remembered here because the later steps get no
// option text.
int BmpReadHeader(int fd, GBM* gbm, const std::string& opt) {
  GbmPrivate& p = gbm->priv;
  p.inv = gbm_find_word(opt, "inv");
  p.invb = gbm_find_word(opt, "invb");
  p.base = gbm_io_lseek(fd, 0, 1);
  std::uint8_t magic[2];
  if (!ReadExact(fd, magic, 2)) return GBM_ERR_READ;
  // A "BA" header of 14 bytes (the 2 read and 12 more) stands before the first bitmap. base moves
  // to that bitmap's own "BM", from which later seeks count.
  if (magic[0] == 'B' && magic[1] == 'A') {
    std::uint8_t skip[12];
    if (!ReadExact(fd, skip, 12)) return GBM_ERR_READ;
    p.base = gbm_io_lseek(fd, 0, 1);
    if (!ReadExact(fd, magic, 2)) return GBM_ERR_READ;
  }
  if (magic[0] != 'B' || magic[1] != 'M') return GBM_ERR_BAD_MAGIC;
  // With the two magic bytes this covers the 14-byte file header and the first 4 bytes of the next
  // one, its own length cbFix. That is why the reads below take cbFix less 4.
  std::uint8_t fh[16];
  if (!ReadExact(fd, fh, 16)) return GBM_ERR_READ;
  p.offBits = Le32(fh + 8);
  p.cbFix = Le32(fh + 12);
  int planes = 0;
  if (p.cbFix == 12) {
    std::uint8_t h[8];
    if (!ReadExact(fd, h, 8)) return GBM_ERR_READ;
    gbm->w = Le16(h);
    gbm->h = Le16(h + 2);
    planes = Le16(h + 4);
    gbm->bpp = Le16(h + 6);
    p.compression = 0;
    p.clrUsed = 0;
  } else {
    // At least 16 ensures that width, height, planes and bit count are present; at most 64 keeps
    // the read inside h.
    if (!((p.cbFix >= 16 && p.cbFix <= 64 && p.cbFix % 4 == 0) || p.cbFix == 42 || p.cbFix == 46))
      return GBM_ERR_BMP_CBFIX;
    std::uint8_t h[64] = {};
    if (!ReadExact(fd, h, static_cast<int>(p.cbFix - 4))) return GBM_ERR_READ;
    const auto w = static_cast<std::int32_t>(Le32(h));
    const auto ht = static_cast<std::int32_t>(Le32(h + 4));
    // Top-down (negative) heights are not bitmaps this module holds.
    gbm->w = w < 0 ? -1 : w;
    gbm->h = ht < 0 ? -1 : ht;
    planes = Le16(h + 8);
    gbm->bpp = Le16(h + 10);
    // A short header may end before these fields. Compression takes bytes 12 to 15 of h, which
    // needs cbFix of 20 or more; the colour count ends at byte 31, which needs 36.
    p.compression = p.cbFix >= 20 ? Le32(h + 12) : 0;
    p.clrUsed = p.cbFix >= 36 ? Le32(h + 28) : 0;
  }
  if (gbm->w <= 0 || gbm->h <= 0) return GBM_ERR_BAD_SIZE;
  if (planes != 1) return GBM_ERR_BMP_PLANES;
  if (gbm->bpp != 1 && gbm->bpp != 4 && gbm->bpp != 8 && gbm->bpp != 24) return GBM_ERR_BMP_BITCOUNT;
  // Comes after the depth check because the size is computed from bpp. The later steps can then
  // count on a valid size.
  if (gbm_data_size(*gbm) < 0) return GBM_ERR_BAD_SIZE;
  return GBM_ERR_OK;
}

// The palette follows the 14-byte file header and the cbFix bytes after it. Entries are stored
// blue, green, red, with a fourth byte unless cbFix is 12.
int BmpReadPalette(int fd, GBM* gbm, GBMRGB* rgb) {
  const GbmPrivate& p = gbm->priv;
  if (gbm->bpp == 24) return GBM_ERR_OK;
  const int full = 1 << gbm->bpp;
  if (gbm_io_lseek(fd, p.base + 14 + p.cbFix, 0) < 0) return GBM_ERR_READ;
  if (p.cbFix == 12) {
    for (int i = 0; i < full; ++i) {
      std::uint8_t e[3];
      if (!ReadExact(fd, e, 3)) return GBM_ERR_READ;
      rgb[i] = {e[2], e[1], e[0]};
    }
  } else {
    // A count of 0 means a full palette, and one that is too large is cut to full so that rgb is
    // not overrun. With 8 bits and clrUsed 16, 16 entries are read and the other 240 stay black.
    const int n = p.clrUsed == 0 || p.clrUsed > static_cast<std::uint32_t>(full) ? full : static_cast<int>(p.clrUsed);
    for (int i = 0; i < full; ++i) rgb[i] = {};
    for (int i = 0; i < n; ++i) {
      std::uint8_t e[4];
      if (!ReadExact(fd, e, 4)) return GBM_ERR_READ;
      rgb[i] = {e[2], e[1], e[0]};
    }
  }
  // Without "inv" the two colours of a 1-bit bitmap change places. The pixel bits are not touched
  // here; only "invb" flips those, in BmpReadData.
  if (gbm->bpp == 1 && !p.inv) std::swap(rgb[0], rgb[1]);
  return GBM_ERR_OK;
}

namespace {

// Run-length coded data (RLE8 or RLE4): every move is checked against the
// bitmap, so a hostile file gives a code instead of a write outside it. A
// run or literal group that goes past the row's last pixel (writers code
// the row's padding too at widths that are not a multiple of 4) is cut at
// the row's width; the rest of its pixels are read and dropped.
int BmpReadRle(int fd, GBM* gbm, std::uint8_t* data, bool four) {
  const std::int64_t stride = gbm_stride(*gbm);
  AheadReader in(fd);
  int x = 0, y = 0;
  // Two pixels share a byte in the 4-bit case, the even x in the high half; the other half is
  // kept. put does no checks itself: clipped guards x, and the loop tests y before each group of
  // pixels.
  auto put = [&](int value) {
    std::uint8_t* row = data + stride * y;
    if (four) {
      if (x & 1)
        row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0xF0) | (value & 0x0F));
      else
        row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
    } else {
      row[x] = static_cast<std::uint8_t>(value);
    }
    ++x;
  };
  // Puts one pixel of a run, or drops it past the row's width.
  auto clipped = [&](int value) {
    if (x < gbm->w) put(value);
  };
  for (;;) {
    // Codes come in pairs: a count above 0 repeats the second byte, while a count of 0 makes the
    // second byte a command or the length of a literal group.
    const int n = in.get();
    const int c = in.get();
    if (n < 0 || c < 0) return GBM_ERR_READ;
    if (n > 0) {
      if (y >= gbm->h) return GBM_ERR_BAD_SIZE;
      // A 4-bit run alternates the two halves of c: n = 5 with c = 0x12 gives 1, 2, 1, 2, 1.
      for (int i = 0; i < n; ++i) clipped(four ? ((i & 1) ? c & 0x0F : c >> 4) : c);
      continue;
    }
    switch (c) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return GBM_ERR_OK;
      case 2: {  // delta
        const int dx = in.get();
        const int dy = in.get();
        if (dx < 0 || dy < 0) return GBM_ERR_READ;
        x += dx;
        y += dy;
        // x may equal the width and y the height, since a move may end just past the last pixel.
        // Pixels that follow at y equal to the height are refused by the row checks.
        if (x > gbm->w || y > gbm->h) return GBM_ERR_BAD_SIZE;
        break;
      }
      default: {  // literal group, padded to a word
        if (y >= gbm->h) return GBM_ERR_BAD_SIZE;
        // Five 4-bit pixels take (5 + 1) / 2 = 3 bytes, an odd number, so one padding byte follows
        // them.
        const int bytes = four ? (c + 1) / 2 : c;
        int b = 0;
        for (int i = 0; i < c; ++i) {
          // Bytes are fetched even when their pixels are clipped, otherwise the next code would be
          // read from the wrong place.
          if (!four || (i & 1) == 0) {
            b = in.get();
            if (b < 0) return GBM_ERR_READ;
          }
          clipped(four ? ((i & 1) ? b & 0x0F : b >> 4) : b);
        }
        if (bytes & 1)
          if (in.get() < 0) return GBM_ERR_READ;
        break;
      }
    }
  }
}

}  // namespace

int BmpReadData(int fd, GBM* gbm, std::uint8_t* data) {
  const GbmPrivate& p = gbm->priv;
  const std::int64_t size = gbm_data_size(*gbm);
  if (gbm_io_lseek(fd, p.base + p.offBits, 0) < 0) return GBM_ERR_READ;
  int rc = GBM_ERR_OK;
  switch (p.compression) {
    case 0:
      // Uncompressed rows already have the layout of data, padded to 4 bytes, so they are read in
      // one piece.
      if (size > 0x7FFFFFFF || !ReadExact(fd, data, static_cast<int>(size))) return GBM_ERR_READ;
      break;
    case 1:
      if (gbm->bpp != 8) return GBM_ERR_BMP_COMP;
      // Run-length data may skip pixels by a delta or end early; those pixels stay 0.
      std::memset(data, 0, static_cast<size_t>(size));
      rc = BmpReadRle(fd, gbm, data, false);
      break;
    case 2:
      if (gbm->bpp != 4) return GBM_ERR_BMP_COMP;
      std::memset(data, 0, static_cast<size_t>(size));
      rc = BmpReadRle(fd, gbm, data, true);
      break;
    default: return GBM_ERR_BMP_COMP;
  }
  if (rc != GBM_ERR_OK) return rc;
  // Flips whole bytes, row padding included, and only after the pixels were read without error.
  if (p.invb)
    for (std::int64_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(~data[i]);
  return GBM_ERR_OK;
}

// Builds the whole header and palette in memory, then writes them and the rows one by one. "1.1"
// chooses the 12-byte header with 3-byte palette entries; otherwise it is 40 bytes with 4-byte
// entries, so "win" and "2.0" matter only as a conflict with "1.1".
int BmpWrite(int fd, const GBM* gbm, const GBMRGB* rgb, const std::uint8_t* data, const std::string& opt) {
  const bool pm11 = gbm_find_word(opt, "1.1");
  const bool win = gbm_find_word(opt, "win") || gbm_find_word(opt, "2.0");
  if (pm11 && win) return GBM_ERR_BAD_OPTION;
  const bool inv = gbm_find_word(opt, "inv");
  bool invert = gbm_find_word(opt, "invb");
  const int bpp = gbm->bpp;
  const std::int64_t stride = gbm_stride(*gbm);
  const std::int64_t size = gbm_data_size(*gbm);
  if (size < 0 || size > 0x7FFFFFFF) return GBM_ERR_BAD_SIZE;
  // The 12-byte header has only 16 bits each for width and height.
  if (pm11 && (gbm->w > 0xFFFF || gbm->h > 0xFFFF)) return GBM_ERR_BAD_SIZE;
  std::vector<GBMRGB> pal;
  if (bpp != 24) {
    pal.assign(rgb, rgb + (1 << bpp));
    if (bpp == 1) {
      // A 1-bit file gets plain black and white instead of the caller's colours, which only
      // decide, with "darkfg" or "lightfg", whether the bits are flipped. Equal brightness counts
      // as not lighter.
      const bool lighter = Brightness(rgb[1]) > Brightness(rgb[0]);
      if (gbm_find_word(opt, "darkfg") && lighter) invert = !invert;
      if (gbm_find_word(opt, "lightfg") && !lighter) invert = !invert;
      const GBMRGB black{0, 0, 0}, white{255, 255, 255};
      pal = inv ? std::vector<GBMRGB>{white, black} : std::vector<GBMRGB>{black, white};
    }
  }
  const std::uint32_t cbFix = pm11 ? 12 : 40;
  const std::uint32_t palBytes = static_cast<std::uint32_t>(pal.size()) * (pm11 ? 3 : 4);
  // An 8-bit bitmap with the 40-byte header has its pixels at 14 + 40 + 256 * 4 = 1078, with the
  // 12-byte one at 14 + 12 + 256 * 3 = 794.
  const std::uint32_t offBits = 14 + cbFix + palBytes;
  std::vector<std::uint8_t> h;
  h.push_back('B');
  h.push_back('M');
  Put32(h, offBits + static_cast<std::uint32_t>(size));
  Put16(h, 0);
  Put16(h, 0);
  Put32(h, offBits);
  Put32(h, cbFix);
  if (pm11) {
    Put16(h, static_cast<unsigned>(gbm->w));
    Put16(h, static_cast<unsigned>(gbm->h));
    Put16(h, 1);
    Put16(h, static_cast<unsigned>(bpp));
  } else {
    Put32(h, static_cast<std::uint32_t>(gbm->w));
    Put32(h, static_cast<std::uint32_t>(gbm->h));
    Put16(h, 1);
    Put16(h, static_cast<unsigned>(bpp));
    Put32(h, 0);
    Put32(h, static_cast<std::uint32_t>(size));
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, static_cast<std::uint32_t>(pal.size()));
    Put32(h, 0);
  }
  for (const GBMRGB& c : pal) {
    h.push_back(c.b);
    h.push_back(c.g);
    h.push_back(c.r);
    if (!pm11) h.push_back(0);
  }
  if (!WriteExact(fd, h.data(), static_cast<int>(h.size()))) return GBM_ERR_WRITE;
  // The inversion is done in a copy of the row, since data belongs to the caller and must stay
  // unchanged.
  std::vector<std::uint8_t> row(static_cast<size_t>(stride));
  for (int y = 0; y < gbm->h; ++y) {
    const std::uint8_t* src = data + stride * y;
    for (std::int64_t i = 0; i < stride; ++i) row[static_cast<size_t>(i)] = invert ? ~src[i] : src[i];
    if (!WriteExact(fd, row.data(), static_cast<int>(stride))) return GBM_ERR_WRITE;
  }
  return GBM_ERR_OK;
}

}  // namespace qx::imaging::gbm
