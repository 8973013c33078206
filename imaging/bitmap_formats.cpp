#include "imaging/bitmap_formats.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace qx::imaging::gbm {

namespace {

// ---- I/O

GbmIo DefaultIo() {
  GbmIo io;
  io.open = [](const char* name, int mode) { return ::open(name, mode); };
  io.create = [](const char* name, int mode) { return ::open(name, mode | O_CREAT | O_TRUNC, 0644); };
  io.close = [](int fd) { ::close(fd); };
  io.seek = [](int fd, std::int64_t pos, int origin) -> std::int64_t {
    const int whence = origin == 0 ? SEEK_SET : origin == 2 ? SEEK_END : SEEK_CUR;
    return ::lseek(fd, static_cast<off_t>(pos), whence);
  };
  io.read = [](int fd, void* buf, int len) { return static_cast<int>(::read(fd, buf, static_cast<size_t>(len))); };
  io.write = [](int fd, const void* buf, int len) {
    return static_cast<int>(::write(fd, buf, static_cast<size_t>(len)));
  };
  return io;
}

GbmIo& Io() {
  static GbmIo io = DefaultIo();
  return io;
}

bool ReadExact(int fd, void* buf, int len) { return gbm_io_read(fd, buf, len) == len; }
bool WriteExact(int fd, const void* buf, int len) { return gbm_io_write(fd, buf, len) == len; }

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
void Put16(std::vector<std::uint8_t>& v, unsigned x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// The largest bitmap we hold.
constexpr std::int64_t kMaxBytes = std::int64_t{1} << 30;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

template <class F>
void ForEachWord(std::string_view text, F f) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    size_t j = i;
    while (j < text.size() && !IsSeparator(text[j])) ++j;
    if (j > i && f(text.substr(i, j - i))) return;
    i = j;
  }
}

int Brightness(const GBMRGB& c) { return 30 * c.r + 60 * c.g + 10 * c.b; }

// ---- BMP

int BmpReadHeader(int fd, GBM* gbm, const std::string& opt) {
  GbmPrivate& p = gbm->priv;
  p.inv = gbm_find_word(opt, "inv");
  p.invb = gbm_find_word(opt, "invb");
  p.base = gbm_io_lseek(fd, 0, 1);
  std::uint8_t magic[2];
  if (!ReadExact(fd, magic, 2)) return GBM_ERR_READ;
  if (magic[0] == 'B' && magic[1] == 'A') {
    std::uint8_t skip[12];
    if (!ReadExact(fd, skip, 12)) return GBM_ERR_READ;
    p.base = gbm_io_lseek(fd, 0, 1);
    if (!ReadExact(fd, magic, 2)) return GBM_ERR_READ;
  }
  if (magic[0] != 'B' || magic[1] != 'M') return GBM_ERR_BAD_MAGIC;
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
    p.compression = p.cbFix >= 20 ? Le32(h + 12) : 0;
    p.clrUsed = p.cbFix >= 36 ? Le32(h + 28) : 0;
  }
  if (gbm->w <= 0 || gbm->h <= 0) return GBM_ERR_BAD_SIZE;
  if (planes != 1) return GBM_ERR_BMP_PLANES;
  if (gbm->bpp != 1 && gbm->bpp != 4 && gbm->bpp != 8 && gbm->bpp != 24) return GBM_ERR_BMP_BITCOUNT;
  if (gbm_data_size(*gbm) < 0) return GBM_ERR_BAD_SIZE;
  return GBM_ERR_OK;
}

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
    const int n = p.clrUsed == 0 || p.clrUsed > static_cast<std::uint32_t>(full) ? full : static_cast<int>(p.clrUsed);
    for (int i = 0; i < full; ++i) rgb[i] = {};
    for (int i = 0; i < n; ++i) {
      std::uint8_t e[4];
      if (!ReadExact(fd, e, 4)) return GBM_ERR_READ;
      rgb[i] = {e[2], e[1], e[0]};
    }
  }
  if (gbm->bpp == 1 && !p.inv) std::swap(rgb[0], rgb[1]);
  return GBM_ERR_OK;
}

// Run-length coded data (RLE8 or RLE4): every move is checked against the
// bitmap, so a hostile file gives a code instead of a write outside it. A
// run or literal group that goes past the row's last pixel (writers code
// the row's padding too at widths that are not a multiple of 4) is cut at
// the row's width; the rest of its pixels are read and dropped.
int BmpReadRle(int fd, GBM* gbm, std::uint8_t* data, bool four) {
  const std::int64_t stride = gbm_stride(*gbm);
  AheadReader in(fd);
  int x = 0, y = 0;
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
    const int n = in.get();
    const int c = in.get();
    if (n < 0 || c < 0) return GBM_ERR_READ;
    if (n > 0) {
      if (y >= gbm->h) return GBM_ERR_BAD_SIZE;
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
        if (x > gbm->w || y > gbm->h) return GBM_ERR_BAD_SIZE;
        break;
      }
      default: {  // literal group, padded to a word
        if (y >= gbm->h) return GBM_ERR_BAD_SIZE;
        const int bytes = four ? (c + 1) / 2 : c;
        int b = 0;
        for (int i = 0; i < c; ++i) {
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

int BmpReadData(int fd, GBM* gbm, std::uint8_t* data) {
  const GbmPrivate& p = gbm->priv;
  const std::int64_t size = gbm_data_size(*gbm);
  if (gbm_io_lseek(fd, p.base + p.offBits, 0) < 0) return GBM_ERR_READ;
  int rc = GBM_ERR_OK;
  switch (p.compression) {
    case 0:
      if (size > 0x7FFFFFFF || !ReadExact(fd, data, static_cast<int>(size))) return GBM_ERR_READ;
      break;
    case 1:
      if (gbm->bpp != 8) return GBM_ERR_BMP_COMP;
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
  if (p.invb)
    for (std::int64_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(~data[i]);
  return GBM_ERR_OK;
}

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
  if (pm11 && (gbm->w > 0xFFFF || gbm->h > 0xFFFF)) return GBM_ERR_BAD_SIZE;
  std::vector<GBMRGB> pal;
  if (bpp != 24) {
    pal.assign(rgb, rgb + (1 << bpp));
    if (bpp == 1) {
      const bool lighter = Brightness(rgb[1]) > Brightness(rgb[0]);
      if (gbm_find_word(opt, "darkfg") && lighter) invert = !invert;
      if (gbm_find_word(opt, "lightfg") && !lighter) invert = !invert;
      const GBMRGB black{0, 0, 0}, white{255, 255, 255};
      pal = inv ? std::vector<GBMRGB>{white, black} : std::vector<GBMRGB>{black, white};
    }
  }
  const std::uint32_t cbFix = pm11 ? 12 : 40;
  const std::uint32_t palBytes = static_cast<std::uint32_t>(pal.size()) * (pm11 ? 3 : 4);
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
  std::vector<std::uint8_t> row(static_cast<size_t>(stride));
  for (int y = 0; y < gbm->h; ++y) {
    const std::uint8_t* src = data + stride * y;
    for (std::int64_t i = 0; i < stride; ++i) row[static_cast<size_t>(i)] = invert ? ~src[i] : src[i];
    if (!WriteExact(fd, row.data(), static_cast<int>(stride))) return GBM_ERR_WRITE;
  }
  return GBM_ERR_OK;
}

// ---- PCX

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
  const int x1 = static_cast<std::int16_t>(Le16(h + 4)), y1 = static_cast<std::int16_t>(Le16(h + 6));
  const int x2 = static_cast<std::int16_t>(Le16(h + 8)), y2 = static_cast<std::int16_t>(Le16(h + 10));
  gbm->w = x2 - x1 + 1;
  gbm->h = y2 - y1 + 1;
  if (gbm->w <= 0 || gbm->h <= 0) return GBM_ERR_BAD_SIZE;
  p.bytesPerLine = Le16(h + 66);
  // A line must hold the pixels of one plane.
  if (p.bytesPerLine < (gbm->w * b + 7) / 8) return GBM_ERR_BAD_SIZE;
  std::memcpy(p.pcxPalette.data(), h + 16, 48);
  p.trunc = gbm_find_word(opt, "trunc");
  if (gbm_data_size(*gbm) < 0) return GBM_ERR_BAD_SIZE;
  return GBM_ERR_OK;
}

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
  std::vector<std::uint8_t> line(static_cast<size_t>(bpl) * static_cast<size_t>(p.pcxPlanes));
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
        for (int pl = 0; pl < 4; ++pl) v |= ((l[pl * bpl + (x >> 3)] >> (7 - (x & 7))) & 1) << pl;
        row[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? v : v << 4);
      }
    } else {
      for (int x = 0; x < gbm->w; ++x) {
        row[3 * x] = l[2 * bpl + x];
        row[3 * x + 1] = l[bpl + x];
        row[3 * x + 2] = l[x];
      }
    }
  }
  return GBM_ERR_OK;
}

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

int PcxWrite(int fd, const GBM* gbm, const GBMRGB* rgb, const std::uint8_t* data) {
  if (gbm->w > 0xFFFF || gbm->h > 0xFFFF) return GBM_ERR_BAD_SIZE;
  const int planes = gbm->bpp == 24 ? 3 : 1;
  const int bitsPerPlane = gbm->bpp == 24 ? 8 : gbm->bpp;
  int bpl = (gbm->w * bitsPerPlane + 7) / 8;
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
  const bool invert = gbm->bpp == 1 && Brightness(rgb[1]) < Brightness(rgb[0]);
  const std::int64_t stride = gbm_stride(*gbm);
  std::vector<std::uint8_t> line(static_cast<size_t>(bpl));
  std::vector<std::uint8_t> out;
  for (int y = gbm->h - 1; y >= 0; --y) {
    const std::uint8_t* row = data + stride * y;
    out.clear();
    for (int pl = 0; pl < planes; ++pl) {
      std::fill(line.begin(), line.end(), 0);
      if (planes == 3) {
        for (int x = 0; x < gbm->w; ++x) line[static_cast<size_t>(x)] = row[3 * x + 2 - pl];
      } else {
        const int n = (gbm->w * gbm->bpp + 7) / 8;
        for (int i = 0; i < n; ++i) line[static_cast<size_t>(i)] = invert ? ~row[i] : row[i];
      }
      PcxEncodeLine(out, line.data(), bpl);
    }
    if (!WriteExact(fd, out.data(), static_cast<int>(out.size()))) return GBM_ERR_WRITE;
  }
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

// ---- Targa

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
  gbm->bpp = p.tgaBpp == 8 ? 8 : 24;
  return GBM_ERR_OK;
}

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
    const int index = p.cmapFirst + i;
    if (index < 256) rgb[index] = {e[2], e[1], e[0]};
  }
  return GBM_ERR_OK;
}

int TgaReadData(int fd, GBM* gbm, std::uint8_t* data) {
  const GbmPrivate& p = gbm->priv;
  std::int64_t mapBytes = 0;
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
  auto store = [&](std::int64_t n) {
    const int fileRow = static_cast<int>(n / gbm->w);
    const int x = static_cast<int>(n % gbm->w);
    const int y = top ? gbm->h - 1 - fileRow : fileRow;
    std::uint8_t* row = data + stride * y;
    if (gbm->bpp == 8) {
      row[x] = pixel[0];
    } else if (p.tgaBpp == 16) {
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
    const int count = (c & 0x7F) + 1;
    // A packet may run across rows, but not past the bitmap.
    if (n + count > total) return GBM_ERR_BAD_SIZE;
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

int TgaWrite(int fd, const GBM* gbm, const GBMRGB* rgb, const std::uint8_t* data, const std::string& opt) {
  const bool o16 = gbm_find_word(opt, "16"), o24 = gbm_find_word(opt, "24"), o32 = gbm_find_word(opt, "32");
  const int chosen = int{o16} + int{o24} + int{o32};
  if (chosen > 1) return GBM_ERR_BAD_OPTION;
  if (gbm->bpp == 8 && chosen > 0) return GBM_ERR_BAD_OPTION;
  const bool yup = gbm_find_word(opt, "yup"), ydown = gbm_find_word(opt, "ydown");
  if (yup && ydown) return GBM_ERR_BAD_OPTION;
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
    const int y = ydown ? gbm->h - 1 - i : i;
    const std::uint8_t* row = data + stride * y;
    out.clear();
    for (int x = 0; x < gbm->w; ++x) {
      if (outBpp == 8) {
        out.push_back(row[x]);
      } else if (outBpp == 16) {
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

// ---- the format table

constexpr GBMFT kFormats[3] = {
    {"Bitmap", "OS/2 1.1, 1.2, 2.0 / Windows 3.0 bitmap", "BMP VGA BGA RLE DIB RL4 RL8", 0xFF},
    {"PCX", "ZSoft PC Paintbrush Image format", "PCX PCC", 0xFF},
    {"Targa", "Truevision Targa/Vista bitmap", "TGA VST AFI", 0xCC},
};

unsigned WriteFlag(int bpp) {
  switch (bpp) {
    case 1: return GBM_FT_W1;
    case 4: return GBM_FT_W4;
    case 8: return GBM_FT_W8;
    case 24: return GBM_FT_W24;
    default: return 0;
  }
}

}  // namespace

void gbm_io_setup(const GbmIo& io) {
  GbmIo& cur = Io();
  if (io.open) cur.open = io.open;
  if (io.create) cur.create = io.create;
  if (io.close) cur.close = io.close;
  if (io.seek) cur.seek = io.seek;
  if (io.read) cur.read = io.read;
  if (io.write) cur.write = io.write;
}
void gbm_io_default() { Io() = DefaultIo(); }
int gbm_io_open(const char* name, int mode) { return Io().open(name, mode); }
int gbm_io_create(const char* name, int mode) { return Io().create(name, mode); }
void gbm_io_close(int fd) { Io().close(fd); }
std::int64_t gbm_io_lseek(int fd, std::int64_t pos, int origin) { return Io().seek(fd, pos, origin); }
int gbm_io_read(int fd, void* buf, int len) { return Io().read(fd, buf, len); }
int gbm_io_write(int fd, const void* buf, int len) { return Io().write(fd, buf, len); }

int AheadReader::get() {
  if (pos_ >= len_) {
    len_ = gbm_io_read(fd_, buf_.data(), static_cast<int>(buf_.size()));
    pos_ = 0;
    if (len_ <= 0) {
      len_ = 0;
      return -1;
    }
  }
  return buf_[static_cast<size_t>(pos_++)];
}

bool gbm_find_word(std::string_view opt, std::string_view word) {
  bool found = false;
  ForEachWord(opt, [&](std::string_view w) { return found = SameWord(w, word); });
  return found;
}

std::string gbm_find_word_prefix(std::string_view opt, std::string_view prefix) {
  std::string found;
  ForEachWord(opt, [&](std::string_view w) {
    if (w.size() >= prefix.size() && SameWord(w.substr(0, prefix.size()), prefix)) {
      found = std::string(w);
      return true;
    }
    return false;
  });
  return found;
}

int gbm_query_n_filetypes() { return 3; }

int gbm_guess_filetype(const std::string& fn, int* ft) {
  if (!ft) return GBM_ERR_BAD_ARG;
  std::string_view ext;
  const size_t dot = fn.rfind('.');
  if (dot != std::string::npos && fn.find_first_of("/\\", dot) == std::string::npos)
    ext = std::string_view(fn).substr(dot + 1);
  for (int i = 0; i < 3; ++i) {
    bool match = false;
    ForEachWord(kFormats[i].extensions, [&](std::string_view w) { return match = !ext.empty() && SameWord(w, ext); });
    if (match) {
      *ft = i;
      return GBM_ERR_OK;
    }
  }
  return GBM_ERR_NOT_FOUND;
}

int gbm_query_filetype(int ft, GBMFT* gbmft) {
  if (!gbmft || ft < 0 || ft >= 3) return GBM_ERR_BAD_ARG;
  *gbmft = kFormats[ft];
  return GBM_ERR_OK;
}

std::int64_t gbm_stride(const GBM& gbm) {
  if (gbm.w <= 0 || gbm.w > 0xFFFFFF) return -1;
  return ((static_cast<std::int64_t>(gbm.w) * gbm.bpp + 31) / 32) * 4;
}

std::int64_t gbm_data_size(const GBM& gbm) {
  const std::int64_t stride = gbm_stride(gbm);
  if (stride < 0 || gbm.h <= 0 || stride > kMaxBytes / gbm.h) return -1;
  return stride * gbm.h;
}

int gbm_read_header(const std::string&, int fd, int ft, GBM* gbm, const std::string& opt) {
  if (!gbm || ft < 0 || ft >= 3) return GBM_ERR_BAD_ARG;
  *gbm = GBM{};
  switch (ft) {
    case 0: return BmpReadHeader(fd, gbm, opt);
    case 1: return PcxReadHeader(fd, gbm, opt);
    default: return TgaReadHeader(fd, gbm, opt);
  }
}

int gbm_read_palette(int fd, int ft, GBM* gbm, GBMRGB* rgb) {
  if (!gbm || (!rgb && gbm->bpp != 24) || ft < 0 || ft >= 3) return GBM_ERR_BAD_ARG;
  switch (ft) {
    case 0: return BmpReadPalette(fd, gbm, rgb);
    case 1: return PcxReadPalette(fd, gbm, rgb);
    default: return TgaReadPalette(fd, gbm, rgb);
  }
}

int gbm_read_data(int fd, int ft, GBM* gbm, std::uint8_t* data, std::size_t size) {
  if (!gbm || !data || ft < 0 || ft >= 3) return GBM_ERR_BAD_ARG;
  const std::int64_t need = gbm_data_size(*gbm);
  if (need < 0) return GBM_ERR_BAD_SIZE;
  if (size < static_cast<std::size_t>(need)) return GBM_ERR_BAD_ARG;
  switch (ft) {
    case 0: return BmpReadData(fd, gbm, data);
    case 1: return PcxReadData(fd, gbm, data);
    default: return TgaReadData(fd, gbm, data);
  }
}

int gbm_write(const std::string&, int fd, int ft, const GBM* gbm, const GBMRGB* rgb, const std::uint8_t* data,
              const std::string& opt) {
  if (!gbm || !data || ft < 0 || ft >= 3 || (!rgb && gbm->bpp != 24)) return GBM_ERR_BAD_ARG;
  if (!(kFormats[ft].flags & WriteFlag(gbm->bpp))) return GBM_ERR_NOT_SUPP;
  if (gbm_data_size(*gbm) < 0) return GBM_ERR_BAD_SIZE;
  switch (ft) {
    case 0: return BmpWrite(fd, gbm, rgb, data, opt);
    case 1: return PcxWrite(fd, gbm, rgb, data);
    default: return TgaWrite(fd, gbm, rgb, data, opt);
  }
}

std::string gbm_err(int rc) {
  switch (rc) {
    case GBM_ERR_OK: return "ok";
    case GBM_ERR_MEM: return "out of memory";
    case GBM_ERR_NOT_SUPP: return "not supported";
    case GBM_ERR_BAD_OPTION: return "bad option(s)";
    case GBM_ERR_NOT_FOUND: return "not found";
    case GBM_ERR_BAD_MAGIC: return "bad magic number / signiture block";
    case GBM_ERR_BAD_SIZE: return "bad bitmap size";
    case GBM_ERR_READ: return "can't read file";
    case GBM_ERR_WRITE: return "can't write file";
    case GBM_ERR_BAD_ARG: return "bad argument to gbm function";
    case GBM_ERR_BMP_PLANES: return "number of bitmap planes is not 1";
    case GBM_ERR_BMP_BITCOUNT: return "bit count not 1, 4, 8 or 24";
    case GBM_ERR_BMP_CBFIX: return "cbFix bad";
    case GBM_ERR_BMP_COMP: return "compression type not uncompressed, RLE4 or RLE8";
    case GBM_ERR_BMP_OFFSET: return "less bitmaps in file than index requested";
    case GBM_ERR_TGA_BAD_BPP: return "bits per pixel not 8, 16, 24 or 32";
    case GBM_ERR_TGA_BAD_TYPE: return "unsupported compression type for bits per pixel";
    case GBM_ERR_TGA_BAD_PAL: return "color map entry size not 24 bits per pixel";
    case GBM_ERR_PCX_BAD_VERSION: return "version number not 4 or 5";
    case GBM_ERR_PCX_BAD_ENCMODE: return "encoding mode not 1";
    case GBM_ERR_PCX_BAD_BITS: return "unsupported bpp/plane / plane combination";
    case GBM_ERR_PCX_BAD_TRAILER: return "corrupt file trailer";
    default: return "general error";
  }
}

}  // namespace qx::imaging::gbm
