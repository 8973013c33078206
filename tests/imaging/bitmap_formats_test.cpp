/*
 * Checks the bitmap module's guess, read and write calls without touching the disk. MemoryFiles
 * installs its own I/O routines and keeps the bytes by name. Pattern builds a picture, Write
 * stores it and Read fetches it through header, palette and pixel steps, while Bmp and Tga
 * assemble files by hand for run-length and damaged input. A MemoryFiles must live around each
 * Read or Write, and what a create wrote is found under its name only after its close.
 */
#include "imaging/bitmap_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace qx::imaging::gbm;

namespace {

// Files in memory behind the module's six I/O routines.
class MemoryFiles {
 public:
  // The routines capture this, so the object has to stay where it was built and outlive each call
  // that goes through them.
  MemoryFiles() {
    GbmIo io;
    // Gives each descriptor its own copy of the bytes. The name is not recorded in names_, so
    // closing a file opened this way writes nothing back. An unknown name gives -1.
    io.open = [this](const char* name, int) {
      auto it = byName_.find(name);
      if (it == byName_.end()) return -1;
      return Open(it->second);
    };
    io.create = [this](const char* name, int) {
      byName_[name] = "";
      const int fd = Open("");
      names_[fd] = name;
      return fd;
    };
    io.close = [this](int fd) {
      if (names_.count(fd)) byName_[names_[fd]] = open_[fd].data;
      open_.erase(fd);
    };
    io.seek = [this](int fd, int64_t pos, int origin) -> int64_t {
      File& f = open_[fd];
      // Origin 0 counts from the start, 2 from the end, other values from the current position. A
      // target below 0 gives -1 and leaves the position alone; one past the end is accepted.
      const int64_t base = origin == 0 ? 0 : origin == 2 ? static_cast<int64_t>(f.data.size()) : f.pos;
      if (base + pos < 0) return -1;
      return f.pos = base + pos;
    };
    io.read = [this](int fd, void* buf, int len) {
      File& f = open_[fd];
      // Negative when the position lies past the end, which the max with 0 turns into an empty
      // read. With 10 bytes, position 8 and len 4, two bytes are copied and 2 is returned.
      const int64_t left = static_cast<int64_t>(f.data.size()) - f.pos;
      const int n = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(len, left)));
      if (n > 0) std::memcpy(buf, f.data.data() + f.pos, static_cast<size_t>(n));
      f.pos += n;
      return n;
    };
    io.write = [this](int fd, const void* buf, int len) {
      File& f = open_[fd];
      // Grows the file only when the write passes its end, so a writer may seek back and patch a
      // header without losing what follows. A gap left by a seek is filled with zeros.
      if (static_cast<int64_t>(f.data.size()) < f.pos + len) f.data.resize(static_cast<size_t>(f.pos + len));
      std::memcpy(f.data.data() + f.pos, buf, static_cast<size_t>(len));
      f.pos += len;
      return len;
    };
    gbm_io_setup(io);
  }
  ~MemoryFiles() { gbm_io_default(); }
  void Put(const std::string& name, const std::string& bytes) { byName_[name] = bytes; }
  const std::string& Get(const std::string& name) { return byName_[name]; }

 private:
  struct File {
    std::string data;
    int64_t pos = 0;
  };
  int Open(const std::string& data) {
    const int fd = next_++;
    open_[fd] = {data, 0};
    return fd;
  }
  std::map<std::string, std::string> byName_;
  std::map<int, File> open_;
  // Holds created descriptors only. Entries stay after close, and never meet a new file because
  // next_ only grows.
  std::map<int, std::string> names_;
  int next_ = 3;
};

struct Bitmap {
  GBM gbm;
  std::vector<GBMRGB> pal = std::vector<GBMRGB>(256);
  std::vector<uint8_t> data;
};

// Byte i of row y is i * 37 + y * 11 modulo 256, so neighbouring bytes and rows differ: byte 2 of
// row 1 is 85. Padding bytes stay 0.
Bitmap Pattern(int w, int h, int bpp) {
  Bitmap b;
  b.gbm.w = w;
  b.gbm.h = h;
  b.gbm.bpp = bpp;
  b.data.assign(static_cast<size_t>(gbm_data_size(b.gbm)), 0);
  const int64_t stride = gbm_stride(b.gbm);
  // Whole bytes that carry pixels, rounded up: 13 pixels at 1 bit take 2 bytes, of which the
  // second keeps its top 5 bits through the mask 0xF8 below.
  const int used = (w * bpp + 7) / 8;
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < used; ++i) b.data[static_cast<size_t>(y * stride + i)] = static_cast<uint8_t>(i * 37 + y * 11);
  // Clear the bits past the last pixel of a partly used last byte.
  if ((w * bpp) % 8)
    for (int y = 0; y < h; ++y)
      b.data[static_cast<size_t>(y * stride + used - 1)] &= static_cast<uint8_t>(0xFF << (8 - (w * bpp) % 8));
  for (int i = 0; i < 256; ++i)
    b.pal[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                     static_cast<uint8_t>(i * 3)};
  // Entry 1 must be the lighter one, as PCX inverts 1-bit data otherwise and the round trip would
  // not give the same bits.
  if (bpp == 1) b.pal[0] = {0, 0, 0}, b.pal[1] = {255, 255, 255};
  return b;
}

// Reads a file through the three steps; the result code of the first failing one.
int Read(const std::string& name, Bitmap& out, const std::string& opt = "") {
  int ft = -1;
  if (int rc = gbm_guess_filetype(name, &ft)) return rc;
  const int fd = gbm_io_open(name.c_str(), 0);
  int rc = gbm_read_header(name, fd, ft, &out.gbm, opt);
  if (rc == 0) rc = gbm_read_palette(fd, ft, &out.gbm, out.pal.data());
  if (rc == 0) {
    // The size comes from the header just read. The 0xEE filling makes pixels the reader fails to
    // set stand out, for instance where a test expects skipped pixels to be 0.
    out.data.assign(static_cast<size_t>(gbm_data_size(out.gbm)), 0xEE);
    rc = gbm_read_data(fd, ft, &out.gbm, out.data.data(), out.data.size());
  }
  gbm_io_close(fd);
  return rc;
}

// Picks the format from the name's extension like Read, and returns the writer's code. The close
// comes before the return because it is what stores the bytes for a later Read.
int Write(const std::string& name, const Bitmap& b, const std::string& opt = "") {
  int ft = -1;
  if (int rc = gbm_guess_filetype(name, &ft)) return rc;
  const int fd = gbm_io_create(name.c_str(), 0);
  const int rc = gbm_write(name, fd, ft, &b.gbm, b.pal.data(), b.data.data(), opt);
  gbm_io_close(fd);
  return rc;
}

// Pixels equal row by row (the padding bytes of a row may differ).
void ExpectSamePixels(const Bitmap& a, const Bitmap& b, int shift = 0) {
  // The sizes come first because the loop below uses a's stride for both buffers. A failed ASSERT
  // leaves only this helper; the calling test goes on.
  ASSERT_EQ(a.gbm.w, b.gbm.w);
  ASSERT_EQ(a.gbm.h, b.gbm.h);
  ASSERT_EQ(a.gbm.bpp, b.gbm.bpp);
  const int64_t stride = gbm_stride(a.gbm);
  const int used = (a.gbm.w * a.gbm.bpp + 7) / 8;
  for (int y = 0; y < a.gbm.h; ++y)
    for (int i = 0; i < used; ++i) {
      const size_t at = static_cast<size_t>(y * stride + i);
      // The shift drops low bits a format cannot keep. At 5 bits per channel 37 comes back as 32,
      // and both give 4 after a shift by 3.
      ASSERT_EQ(a.data[at] >> shift, b.data[at] >> shift) << "row " << y << " byte " << i;
    }
}

TEST(BitmapFormats, RoundTripsThroughEachFormatAndOption) {
  MemoryFiles files;
  struct Case {
    const char* name;
    int bpp;
    const char* writeOpt;
    const char* readOpt;
    int shift;
  } cases[] = {
      {"a.bmp", 1, "", "inv", 0},       {"a.bmp", 4, "", "", 0},          {"a.bmp", 8, "win", "", 0},
      {"a.bmp", 24, "2.0", "", 0},      {"a.bmp", 1, "1.1", "inv", 0},    {"a.bmp", 4, "1.1", "", 0},
      {"a.bmp", 8, "1.1", "", 0},       {"a.bmp", 24, "1.1", "", 0},      {"a.pcx", 1, "", "", 0},
      {"a.pcx", 4, "", "", 0},          {"a.pcx", 8, "", "", 0},          {"a.pcx", 24, "", "", 0},
      {"a.tga", 8, "", "", 0},          {"a.tga", 24, "", "", 0},         {"a.tga", 24, "32", "", 0},
      {"a.tga", 24, "16,ydown", "", 3}, {"a.tga", 24, "24 ydown", "", 0}, {"a.tga", 8, "yup", "", 0},
  };
  for (const auto& c : cases) {
    for (int w : {1, 13, 70}) {
      SCOPED_TRACE(::testing::Message() << c.name << " " << c.bpp << " '" << c.writeOpt << "' w " << w);
      const Bitmap src = Pattern(w, 5, c.bpp);
      ASSERT_EQ(Write(c.name, src, c.writeOpt), 0);
      Bitmap back;
      ASSERT_EQ(Read(c.name, back, c.readOpt), 0);
      ExpectSamePixels(src, back, c.shift);
      if (c.bpp == 4 || c.bpp == 8) {
        for (int i = 0; i < (1 << c.bpp); ++i)
          ASSERT_EQ(back.pal[static_cast<size_t>(i)], src.pal[static_cast<size_t>(i)]);
      }
    }
  }
}

TEST(BitmapFormats, OneBitPalettesAndInversions) {
  MemoryFiles files;
  Bitmap b = Pattern(8, 1, 1);
  b.data[0] = 0xF0;
  ASSERT_EQ(Write("x.bmp", b), 0);
  Bitmap r;
  ASSERT_EQ(Read("x.bmp", r), 0);
  // Without "inv" the reader swaps the two entries of a 1-bit palette.
  EXPECT_EQ(r.pal[0], (GBMRGB{255, 255, 255}));
  EXPECT_EQ(r.pal[1], (GBMRGB{0, 0, 0}));
  // Here inv keeps the palette as stored and invb flips the pixel bits; they are two separate
  // words.
  ASSERT_EQ(Read("x.bmp", r, "inv,invb"), 0);
  EXPECT_EQ(r.data[0], 0x0F);
  // A picture whose foreground (entry 1) is lighter, written "darkfg": the data flips.
  ASSERT_EQ(Write("x.bmp", b, "darkfg"), 0);
  ASSERT_EQ(Read("x.bmp", r, "inv"), 0);
  EXPECT_EQ(r.data[0], 0x0F);
  ASSERT_EQ(Write("x.bmp", b, "lightfg"), 0);
  ASSERT_EQ(Read("x.bmp", r, "inv"), 0);
  EXPECT_EQ(r.data[0], 0xF0);
  // PCX inverts 1-bit data whose entry 1 is darker than entry 0.
  std::swap(b.pal[0], b.pal[1]);
  ASSERT_EQ(Write("x.pcx", b), 0);
  ASSERT_EQ(Read("x.pcx", r), 0);
  EXPECT_EQ(r.data[0], 0x0F);
}

// Low byte first: 258 gives 02 01. The braces build the string from characters, so zero bytes are
// kept.
std::string Le16s(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32s(uint32_t v) { return Le16s(static_cast<int>(v & 0xFFFF)) + Le16s(static_cast<int>(v >> 16)); }

// A Windows BMP with the given info fields, palette of N entries and data.
std::string Bmp(int w, int h, int bpp, int comp, const std::string& data, int planes = 1, uint32_t cbFix = 40) {
  const int pal = bpp == 24 ? 0 : 1 << bpp;
  std::string info = Le32s(cbFix) + Le32s(static_cast<uint32_t>(w)) + Le32s(static_cast<uint32_t>(h)) + Le16s(planes) +
                     Le16s(bpp) + Le32s(static_cast<uint32_t>(comp)) + Le32s(0) + Le32s(0) + Le32s(0) + Le32s(0) +
                     Le32s(0);
  // A cbFix above 40 really lengthens the header by zero bytes, while a smaller one leaves 40
  // bytes in place.
  info.resize(cbFix < 40 ? 40 : cbFix, '\0');
  std::string p;
  for (int i = 0; i < pal; ++i) p += std::string{static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), 0};
  // Pixels begin after the 14-byte file header, the info header and the palette: 14 + 40 + 1024 =
  // 1078 at 8 bits.
  const uint32_t off = static_cast<uint32_t>(14 + info.size() + p.size());
  return "BM" + Le32s(off + static_cast<uint32_t>(data.size())) + Le32s(0) + Le32s(off) + info + p + data;
}

TEST(BitmapFormats, HandMadeRunLengthFiles) {
  MemoryFiles files;
  // RLE8, 6 by 3: a run, a literal group (odd, padded), end of line, a delta
  // two right and one up, a run, end of bitmap.
  const std::string rle8("\x03\x07\x00\x03\x01\x02\x03\x00\x00\x00\x00\x02\x02\x01\x02\x09\x00\x01", 18);
  files.Put("r8.bmp", Bmp(6, 3, 8, 1, rle8));
  Bitmap b;
  ASSERT_EQ(Read("r8.bmp", b), 0);
  const int s = 8;
  EXPECT_EQ(std::vector<uint8_t>(b.data.begin(), b.data.begin() + 6), (std::vector<uint8_t>{7, 7, 7, 1, 2, 3}));
  // The delta jumps over this row. It must read 0 and not the 0xEE that Read put there, so the
  // reader has to clear skipped pixels.
  EXPECT_EQ(std::vector<uint8_t>(b.data.begin() + s, b.data.begin() + s + 6), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(b.data.begin() + 2 * s, b.data.begin() + 2 * s + 6),
            (std::vector<uint8_t>{0, 0, 9, 9, 0, 0}));

  // RLE4: a run of 3 nibbles of 0x12, then two literals of 3 nibbles (two
  // bytes each, no pad): 9 pixels.
  const std::string rle4("\x03\x12\x00\x03\xAB\xC0\x00\x03\xD0\x00\x00\x01", 12);
  files.Put("r4.bmp", Bmp(9, 1, 4, 2, rle4));
  ASSERT_EQ(Read("r4.bmp", b), 0);
  // The nibbles are 1 2 1, A B C, D 0 0. A literal starts at the high nibble of its own byte even
  // when the row stands at an odd pixel, so A lands in the low half of byte 1.
  EXPECT_EQ(b.data[0], 0x12);
  EXPECT_EQ(b.data[1], 0x1A);
  EXPECT_EQ(b.data[2], 0xBC);
  EXPECT_EQ(b.data[3], 0xD0);
  // In a row of 5 the pixels past the fifth are dropped, and the literal's
  // bytes still read, so what follows stays in step.
  files.Put("r4.bmp", Bmp(5, 1, 4, 2, rle4));
  ASSERT_EQ(Read("r4.bmp", b), 0);
  // B is the fifth pixel; C and the second literal are dropped, and the low nibble beside B is 0.
  EXPECT_EQ(std::vector<uint8_t>(b.data.begin(), b.data.begin() + 4), (std::vector<uint8_t>{0x12, 0x1A, 0xB0, 0}));

  // Runs into the row's padding, as writers code rows of odd widths: cut at
  // the width. RLE8, 3 by 2: a run of 4, end of line, a literal of 4 (no
  // pad), end of bitmap.
  files.Put("pad8.bmp", Bmp(3, 2, 8, 1, std::string("\x04\x07\x00\x00\x00\x04\x01\x02\x03\x04\x00\x01", 12)));
  ASSERT_EQ(Read("pad8.bmp", b), 0);
  EXPECT_EQ(std::vector<uint8_t>(b.data.begin(), b.data.begin() + 8), (std::vector<uint8_t>{7, 7, 7, 0, 1, 2, 3, 0}));
  // A run longer than the padded row, and an RLE4 literal past it (9
  // nibbles in a row of 4, padded to a word): cut likewise.
  files.Put("long.bmp", Bmp(4, 2, 8, 1, std::string("\x05\x01\x00\x01", 4)));
  ASSERT_EQ(Read("long.bmp", b), 0);
  EXPECT_EQ(std::vector<uint8_t>(b.data.begin(), b.data.begin() + 8), (std::vector<uint8_t>{1, 1, 1, 1, 0, 0, 0, 0}));
  files.Put("long4.bmp",
            Bmp(4, 2, 4, 2, std::string("\x00\x09\xAB\xCD\xEF\x12\x30\x00\x00\x00\x02\x45\x00\x01", 14)));
  ASSERT_EQ(Read("long4.bmp", b), 0);
  // Nine nibbles take 5 bytes plus one of padding. Four are kept as AB CD, and the run 02 45 after
  // the end of line still finds row 1.
  EXPECT_EQ(std::vector<uint8_t>(b.data.begin(), b.data.begin() + 6), (std::vector<uint8_t>{0xAB, 0xCD, 0, 0, 0x45, 0}));

  // Hostile runs: a delta past the bitmap, a run below the last row, data that ends.
  files.Put("bad2.bmp", Bmp(4, 2, 8, 1, std::string("\x00\x02\x00\x05\x01\x01", 6)));
  EXPECT_EQ(Read("bad2.bmp", b), GBM_ERR_BAD_SIZE);
  files.Put("bad3.bmp", Bmp(4, 2, 8, 1, std::string("\x00\x00\x00\x00\x01\x01", 6)));  // a run on row 3 of 2
  EXPECT_EQ(Read("bad3.bmp", b), GBM_ERR_BAD_SIZE);
  // One run and then nothing: data without an end-of-bitmap code is a read error, not a short
  // picture.
  files.Put("bad4.bmp", Bmp(4, 2, 8, 1, std::string("\x02\x01", 2)));
  EXPECT_EQ(Read("bad4.bmp", b), GBM_ERR_READ);
  files.Put("bad5.bmp", Bmp(4, 2, 4, 2, std::string("\x00\x09\xAB\xCD\xEF\x00", 6)));  // a literal cut short
  EXPECT_EQ(Read("bad5.bmp", b), GBM_ERR_READ);
  files.Put("bad6.bmp", Bmp(4, 2, 4, 1, ""));  // RLE8 on 4 bits
  EXPECT_EQ(Read("bad6.bmp", b), GBM_ERR_BMP_COMP);
}

// Fills the 18-byte Targa header, leaving fields not named here at 0. mapLen only declares a
// colour map; its entries would have to lead the body.
std::string Tga(int type, int bpp, int w, int h, int descriptor, const std::string& body, int mapLen = 0,
                int mapBits = 0) {
  std::string t(18, '\0');
  t[1] = static_cast<char>(mapLen ? 1 : 0);
  t[2] = static_cast<char>(type);
  t.replace(5, 2, Le16s(mapLen));
  t[7] = static_cast<char>(mapBits);
  t.replace(12, 2, Le16s(w));
  t.replace(14, 2, Le16s(h));
  t[16] = static_cast<char>(bpp);
  t[17] = static_cast<char>(descriptor);
  return t + body;
}

TEST(BitmapFormats, TargaPacketsRunAcrossRows) {
  MemoryFiles files;
  // 3 by 2 grey, top origin: a run of 4 (crossing the row end), 2 literals.
  files.Put("g.tga", Tga(11, 8, 3, 2, 0x20, std::string("\x83\x05\x01\x08\x09", 5)));
  Bitmap b;
  // A packet byte with its top bit set repeats one pixel, otherwise it copies pixels; the low 7
  // bits plus 1 are the count. 0x83 is a run of 4 and 0x01 two literals.
  ASSERT_EQ(Read("g.tga", b), 0);
  EXPECT_EQ(b.pal[200], (GBMRGB{200, 200, 200}));
  // Top row (buffer row 1): 5,5,5; bottom row (buffer row 0): 5,8,9.
  EXPECT_EQ(std::vector<uint8_t>(b.data.begin() + 4, b.data.begin() + 7), (std::vector<uint8_t>{5, 5, 5}));
  EXPECT_EQ(std::vector<uint8_t>(b.data.begin(), b.data.begin() + 3), (std::vector<uint8_t>{5, 8, 9}));
  // A packet past the last pixel, and data that ends early.
  files.Put("g2.tga", Tga(11, 8, 3, 2, 0, std::string("\x87\x05", 2)));
  // 0x87 runs for 8 pixels where the picture has 6. Unlike a BMP run, it is refused and not cut.
  EXPECT_EQ(Read("g2.tga", b), GBM_ERR_BAD_SIZE);
  files.Put("g3.tga", Tga(3, 8, 3, 2, 0, std::string("\x01\x02", 2)));
  EXPECT_EQ(Read("g3.tga", b), GBM_ERR_READ);
  // 16-bit true colour: 5 bits each, widened by 8.
  files.Put("c.tga", Tga(2, 16, 1, 1, 0, Le16s((31 << 10) | (1 << 5) | 2)));
  ASSERT_EQ(Read("c.tga", b), 0);
  // Stored as blue, green, red: 2 * 8, 1 * 8 and 31 * 8, so full red gives 248 and not 255.
  EXPECT_EQ(b.data[0], 16);
  EXPECT_EQ(b.data[1], 8);
  EXPECT_EQ(b.data[2], 248);
}

TEST(BitmapFormats, CorruptHeadersGiveTheirCodes) {
  MemoryFiles files;
  std::string pcx(128, '\0');
  pcx[0] = 10;
  pcx[1] = 5;
  pcx[2] = 1;
  pcx[3] = 8;
  pcx[65] = 1;
  // The right edge is inclusive: 0 to 3 makes 4 pixels, and the bottom edge left at 0 makes one
  // row.
  pcx.replace(8, 2, Le16s(3));
  pcx.replace(66, 2, Le16s(4));
  auto withPcx = [&](int at, char v) {
    std::string p = pcx;
    p[static_cast<size_t>(at)] = v;
    return p;
  };
  struct Case {
    const char* name;
    std::string bytes;
    // Only d.pcx expects 0: it ends in the 0x0C byte and 768 palette bytes that t.pcx lacks. In
    // l.pcx the line length of 1 is too short for 4 pixels.
    int code;
  } cases[] = {
      {"m.bmp", "XM" + std::string(60, '\0'), GBM_ERR_BAD_MAGIC},
      {"p.bmp", Bmp(2, 2, 8, 0, std::string(8, '\0'), 2), GBM_ERR_BMP_PLANES},
      {"b.bmp", Bmp(2, 2, 16, 0, std::string(16, '\0')), GBM_ERR_BMP_BITCOUNT},
      {"f.bmp", Bmp(2, 2, 8, 0, std::string(8, '\0'), 1, 41), GBM_ERR_BMP_CBFIX},
      {"c.bmp", Bmp(2, 2, 8, 3, std::string(8, '\0')), GBM_ERR_BMP_COMP},
      {"z.bmp", Bmp(0, 2, 8, 0, ""), GBM_ERR_BAD_SIZE},
      {"n.bmp", Bmp(2, -2, 8, 0, std::string(8, '\0')), GBM_ERR_BAD_SIZE},
      {"h.bmp", Bmp(0x7FFFFFFF, 0x7FFFFFFF, 24, 0, ""), GBM_ERR_BAD_SIZE},
      {"s.bmp", Bmp(4, 4, 8, 0, "ab"), GBM_ERR_READ},
      {"v.pcx", withPcx(1, 4), GBM_ERR_PCX_BAD_VERSION},
      {"v6.pcx", withPcx(1, 6), GBM_ERR_PCX_BAD_VERSION},
      {"e.pcx", withPcx(2, 0), GBM_ERR_PCX_BAD_ENCMODE},
      {"k.pcx", withPcx(3, 2), GBM_ERR_PCX_BAD_BITS},
      {"t.pcx", pcx + std::string("\xC4\x01", 2), GBM_ERR_PCX_BAD_TRAILER},
      {"l.pcx", withPcx(66, 1), GBM_ERR_BAD_SIZE},
      {"x.pcx", withPcx(0, 11), GBM_ERR_BAD_MAGIC},
      {"d.pcx", pcx + std::string(768, '\0') + "\x0C" + std::string(768, '\0'), 0},
      {"a.tga", Tga(1, 16, 2, 2, 0, ""), GBM_ERR_TGA_BAD_BPP},
      {"b.tga", Tga(1, 8, 2, 2, 0, "", 2, 16), GBM_ERR_TGA_BAD_PAL},
      {"c.tga", Tga(2, 8, 2, 2, 0, ""), GBM_ERR_TGA_BAD_BPP},
      {"d.tga", Tga(32, 8, 2, 2, 0, ""), GBM_ERR_TGA_BAD_TYPE},
      {"e.tga", Tga(3, 8, 0, 2, 0, ""), GBM_ERR_BAD_SIZE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.Put(c.name, c.bytes);
    Bitmap b;
    EXPECT_EQ(Read(c.name, b), c.code);
  }
}

TEST(BitmapFormats, GuessOptionsCapabilitiesAndTexts) {
  int ft = -1;
  EXPECT_EQ(gbm_guess_filetype("dir/pic.RL8", &ft), 0);
  EXPECT_EQ(ft, 0);
  EXPECT_EQ(gbm_guess_filetype("pic.pcc", &ft), 0);
  EXPECT_EQ(ft, 1);
  EXPECT_EQ(gbm_guess_filetype("x.Afi", &ft), 0);
  EXPECT_EQ(ft, 2);
  // A dot in a directory name is no extension, with either kind of slash.
  EXPECT_EQ(gbm_guess_filetype("a.b/c", &ft), GBM_ERR_NOT_FOUND);
  EXPECT_EQ(gbm_guess_filetype("a.b\\c", &ft), GBM_ERR_NOT_FOUND);
  EXPECT_EQ(gbm_guess_filetype("noext", &ft), GBM_ERR_NOT_FOUND);
  EXPECT_EQ(gbm_guess_filetype("a.gif", &ft), GBM_ERR_NOT_FOUND);
  EXPECT_EQ(gbm_query_n_filetypes(), 3);
  GBMFT info;
  ASSERT_EQ(gbm_query_filetype(2, &info), 0);
  EXPECT_EQ(info.short_name, "Targa");
  EXPECT_EQ(info.flags, 0xCCu);
  EXPECT_EQ(gbm_query_filetype(3, &info), GBM_ERR_BAD_ARG);
  EXPECT_EQ(gbm_query_filetype(0, nullptr), GBM_ERR_BAD_ARG);

  EXPECT_TRUE(gbm_find_word("ydown,\tINV 16", "inv"));
  // Only whole words count, which is what lets inv and invb be separate options.
  EXPECT_FALSE(gbm_find_word("invb", "inv"));
  EXPECT_EQ(gbm_find_word_prefix("a, quality=9 b", "quality="), "quality=9");
  EXPECT_EQ(gbm_find_word_prefix("a b", "q"), "");

  MemoryFiles files;
  EXPECT_EQ(Write("a.tga", Pattern(4, 4, 4)), GBM_ERR_NOT_SUPP);
  EXPECT_EQ(Write("a.tga", Pattern(4, 4, 24), "16 32"), GBM_ERR_BAD_OPTION);
  EXPECT_EQ(Write("a.tga", Pattern(4, 4, 8), "24"), GBM_ERR_BAD_OPTION);
  EXPECT_EQ(Write("a.tga", Pattern(4, 4, 8), "yup,ydown"), GBM_ERR_BAD_OPTION);
  EXPECT_EQ(Write("a.bmp", Pattern(4, 4, 8), "1.1 win"), GBM_ERR_BAD_OPTION);

  EXPECT_EQ(gbm_err(5), "bad magic number / signiture block");
  EXPECT_EQ(gbm_err(304), "less bitmaps in file than index requested");
  EXPECT_EQ(gbm_err(700), "version number not 4 or 5");
  EXPECT_EQ(gbm_err(401), "unsupported compression type for bits per pixel");
  EXPECT_EQ(gbm_err(12345), "general error");
}

}  // namespace
