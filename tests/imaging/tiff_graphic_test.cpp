/*
 * Exercises the TIFF graphic in both directions: pictures are saved and loaded again, and files
 * built independently of its writer are loaded and compared with known pixels. Input comes from
 * three sources: MakeTiff drives libtiff from a TiffSpec, HandMadeTiff assembles bytes whose
 * fields may contradict the data, and the shared fixture writes files to disk. Load and Save wrap
 * the graphic's stream calls, and some tests open saved bytes with libtiff directly to see the
 * stored tags and bits before the loader converts them. Refusals are checked by exception type or
 * exact message.
 */
#include "imaging/tiff_graphic.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

#include "imaging/picture.h"
#include "tests/common/scratch_dir.h"
#include "tests/imaging/tiff_fixture.h"

using namespace qx;
using namespace qx::imaging;

namespace {

// A TIFF written by libtiff for the tests: one image, rows given packed.
struct TiffSpec {
  int w = 4;
  int h = 2;
  int bps = 8;
  int spp = 1;
  // Resetting this leaves the tag out of the file altogether.
  std::optional<int> photometric = PHOTOMETRIC_MINISBLACK;
  int compression = COMPRESSION_NONE;
  int tile = 0;  // tile edge (16, 32, ...) for a tiled file
  // Used for stripped files; ignored when tile is set.
  int rowsPerStrip = 1;
  // The colour map, written when red is not empty. All three need 2 to the power of bps entries,
  // because libtiff reads that many from each pointer: 256 at 8 bits, 65536 at 16.
  std::vector<uint16_t> red, green, blue;
  // When unset, no resolution tags are written and xres has no effect.
  std::optional<int> resUnit;
  float xres = 0;
  // At least h rows, each with enough bytes for w pixels: 4 pixels of one 8-bit sample take 4
  // bytes, 8 pixels of one bit take 1.
  std::vector<std::vector<uint8_t>> rows;
};

// Turns a spec into the bytes of a finished file. The second argument of OpenTiffStream is 1 here
// for writing; the tests that inspect a file pass 0 to read.
std::string MakeTiff(const TiffSpec& s) {
  TMemoryStream m;
  TIFF* tif = OpenTiffStream(m, 1);
  EXPECT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bps);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.spp);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, s.compression);
  if (s.photometric) TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, *s.photometric);
  // Has to follow BITSPERSAMPLE, from which libtiff works out how many entries to copy.
  if (!s.red.empty()) TIFFSetField(tif, TIFFTAG_COLORMAP, s.red.data(), s.green.data(), s.blue.data());
  if (s.resUnit) {
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, *s.resUnit);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, s.xres);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, s.xres);
  }
  if (s.tile) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, s.tile);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, s.tile);
    // Whole bytes per pixel, 8 * 3 / 8 = 3 for RGB. A tiled spec therefore needs pixels of at
    // least 8 bits made of whole bytes.
    const size_t bpp = static_cast<size_t>(s.bps * s.spp / 8);
    for (int ty = 0; ty < s.h; ty += s.tile)
      for (int tx = 0; tx < s.w; tx += s.tile) {
        // Tiles are stored at full size even where they overhang the picture. The zero fill pads
        // that part, and the loops below stop at the picture's edge.
        std::vector<uint8_t> t(static_cast<size_t>(TIFFTileSize(tif)), 0);
        for (int y = 0; y < s.tile && ty + y < s.h; ++y)
          for (int x = 0; x < s.tile && tx + x < s.w; ++x)
            for (size_t b = 0; b < bpp; ++b)
              t[(static_cast<size_t>(y * s.tile + x)) * bpp + b] =
                  s.rows[static_cast<size_t>(ty + y)][static_cast<size_t>(tx + x) * bpp + b];
        TIFFWriteTile(tif, t.data(), static_cast<uint32_t>(tx), static_cast<uint32_t>(ty), 0, 0);
      }
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.rowsPerStrip);
    for (int y = 0; y < s.h; ++y) {
      // A copy, because libtiff takes a writable buffer and the spec is const.
      std::vector<uint8_t> row = s.rows[static_cast<size_t>(y)];
      TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
  }
  // Closing writes the remaining data and the directory, so the bytes are complete only
  // afterwards.
  TIFFClose(tif);
  return m.Bytes();
}

// Exceptions from the loader pass through to the caller, which the refusal tests rely on.
void Load(TTiffGraphic& g, const std::string& bytes) {
  TMemoryStream s(bytes);
  g.LoadFromStream(s);
}

std::string Save(TTiffGraphic& g) {
  TMemoryStream s;
  g.SaveToStream(s);
  return s.Bytes();
}

// Values stay within a byte at the 19 by 13 size of the round trip: true colour reaches (216, 216,
// 130) and grey 60 + 72 + 36 = 168. Indexed formats wrap at their palette size.
void Fill(TDibGraphic& g) {
  for (int y = 0; y < g.GetHeight(); ++y)
    for (int x = 0; x < g.GetWidth(); ++x) {
      if (g.ImageFormat() == ifTrueColor)
        g.SetPixel(x, y, MakeColor(x * 12, y * 18, 100 + x + y));
      else if (g.ImageFormat() == ifGray256)
        g.SetPixelIndex(x, y, 60 + x * 4 + y * 3);  // smooth, for JPEG
      else
        g.SetPixelIndex(x, y, (x + 2 * y) % (1 << BitsPerPixelOf(g.ImageFormat())));
    }
}

TEST(TiffGraphic, EachFormatRoundTripsWithEachAllowedCompression) {
  for (int f = ifBlackWhite; f <= ifTrueColor; ++f)
    for (int c = tcNone; c <= tcJPEG; ++c) {
      const auto format = static_cast<TImageFormat>(f);
      const auto compression = static_cast<TTiffCompression>(c);
      // The library's own table decides which pairs are tried; a pair it refuses is skipped, not
      // counted as a failure.
      if (!TiffCompressionAllowed(format, compression)) continue;
      SCOPED_TRACE(ImageFormatName(f) + " " + TiffCompressionName(c));
      TTiffGraphic a;
      // The sizes are odd on purpose of coverage: 19 one-bit pixels leave part of the third byte
      // unused, and 13 rows at 5 per strip end in a strip of 3. Different resolutions per axis
      // would reveal a swap.
      a.NewImage(19, 13, format, nullptr, 150, 120);
      Fill(a);
      // Comes after NewImage, which sets the default compression for the format.
      a.SetCompression(compression);
      a.RowsPerStrip = 5;
      const std::string bytes = Save(a);
      TTiffGraphic b;
      Load(b, bytes);
      ASSERT_EQ(b.ImageFormat(), format);
      ASSERT_EQ(b.GetWidth(), 19);
      ASSERT_EQ(b.GetHeight(), 13);
      EXPECT_EQ(b.Compression(), compression);
      // JPEG codes blocks 8 rows high, so the 5 rows asked for become 8.
      EXPECT_EQ(b.RowsPerStrip, compression == tcJPEG ? 8 : 5);
      EXPECT_EQ(b.XDpi(), 150);
      EXPECT_EQ(b.YDpi(), 120);
      for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 19; ++x) {
          const TRgbColor p = a.GetPixel(x, y), q = b.GetPixel(x, y);
          // JPEG is lossy, so channels may differ by up to 12; the other compressions must return
          // the exact pixel.
          if (compression == tcJPEG) {
            ASSERT_NEAR(RedOf(p), RedOf(q), 12) << x << "," << y;
            ASSERT_NEAR(GreenOf(p), GreenOf(q), 12);
            ASSERT_NEAR(BlueOf(p), BlueOf(q), 12);
          } else {
            ASSERT_EQ(p, q) << x << "," << y;
          }
        }
    }
}

TEST(TiffGraphic, DefaultCompressionsAndRefusals) {
  TTiffGraphic g;
  g.NewImage(3, 3, ifBlackWhite, nullptr, 0, 0);
  // NewImage chooses the compression from the format, Group 4 for black and white and PackBits for
  // 16 colours, replacing the one before.
  EXPECT_EQ(g.Compression(), tcGroup4);
  g.NewImage(3, 3, ifColor16, nullptr, 0, 0);
  EXPECT_EQ(g.Compression(), tcPackbits);
  try {
    g.SetCompression(tcJPEG);
    // Reached only if nothing was thrown.
    FAIL();
  } catch (const EImageError& e) {
    EXPECT_STREQ(e.what(), "JPEG compression not supported with 16 color images");
  }
  g.NewImage(3, 3, ifBlackWhite, nullptr, 0, 0);
  EXPECT_THROW(g.SetCompression(tcJPEG), EImageError);
}

TEST(TiffGraphic, BlackAndWhiteGroup4IsWrittenMinIsWhite) {
  TTiffGraphic a;
  a.NewImage(9, 2, ifBlackWhite, nullptr, 0, 0);
  a.SetPixelIndex(0, 0, 1);
  const std::string bytes = Save(a);
  // Opened through libtiff, not the graphic, whose loader would turn the stored bits back.
  TMemoryStream s(bytes);
  TIFF* tif = OpenTiffStream(s, 0);
  // The starting values differ from the expected ones, so a missing tag fails the checks. Both
  // must be 16 bits wide, the type libtiff stores through these pointers.
  uint16_t photometric = 9, compression = 0;
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
  TIFFReadScanline(tif, row.data(), 0, 0);
  CloseTiff(tif);
  EXPECT_EQ(photometric, PHOTOMETRIC_MINISWHITE);
  EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
  // Pixel 0 is index 1, white, and is stored as 0; the seven black pixels after it are stored as
  // 1, giving 0111 1111.
  EXPECT_EQ(row[0], 0x7F);  // inverted: 0 is white
}

TEST(TiffGraphic, TagsWrittenWithTheClock) {
  // A fixed clock makes the date tag predictable. tm_year counts from 1900 and tm_mon from 0, so
  // 124 and 2 are written as 2024 and 03.
  TiffClock = [] {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    return t;
  };
  TTiffGraphic a;
  TLogPalette p{};
  // Two entries for a 256-colour picture: entry 0 stays black from the zeroed struct, entry 1 is
  // white, and the entries beyond are written as 0, as r[2] shows.
  p.palNumEntries = 2;
  p.palPalEntry[1] = {255, 255, 255, 0};
  a.NewImage(2, 2, ifColor256, &p, 0, 0);
  const std::string bytes = Save(a);
  TMemoryStream s(bytes);
  TIFF* tif = OpenTiffStream(s, 0);
  // The strings and map arrays fetched below belong to the open TIFF, so they are checked before
  // CloseTiff releases them.
  char* stamp = nullptr;
  char* software = nullptr;
  uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  TIFFGetField(tif, TIFFTAG_DATETIME, &stamp);
  TIFFGetField(tif, TIFFTAG_SOFTWARE, &software);
  TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b);
  EXPECT_STREQ(stamp, "2024:03:05 14:07:09");
  EXPECT_NE(software, nullptr);
  // An 8-bit 255 becomes the full 16-bit 65535, and loading below brings it back to 255.
  EXPECT_EQ(r[1], 65535);
  EXPECT_EQ(b[1], 65535);
  EXPECT_EQ(r[2], 0);
  CloseTiff(tif);
  TTiffGraphic back;
  Load(back, bytes);
  EXPECT_EQ(back.GetPixel(0, 0), 0u);
  EXPECT_EQ(back.LogPalette().palPalEntry[1].peGreen, 255);
}

TEST(TiffGraphic, LibtiffFixtures) {
  {  // no PhotometricInterpretation: min-is-white, so inverted
    TiffSpec s;
    s.w = 8;
    s.h = 1;
    s.bps = 1;
    s.photometric.reset();
    s.rows = {{0xF0}};
    TTiffGraphic g;
    Load(g, MakeTiff(s));
    EXPECT_EQ(g.ImageFormat(), ifBlackWhite);
    EXPECT_EQ(g.ScanLine(0)[0], 0x0F);
  }
  {  // 4-bit min-is-white
    TiffSpec s;
    s.w = 2;
    s.h = 1;
    s.bps = 4;
    s.photometric = PHOTOMETRIC_MINISWHITE;
    // The high half of the byte is the left pixel. Inversion gives 15 - 3 = 12 and 15 - 12 = 3.
    s.rows = {{0x3C}};
    TTiffGraphic g;
    Load(g, MakeTiff(s));
    EXPECT_EQ(g.ImageFormat(), ifGray16);
    EXPECT_EQ(g.GetPixelIndex(0, 0), 12);
    EXPECT_EQ(g.GetPixelIndex(1, 0), 3);
  }
  {  // centimetres
    TiffSpec s;
    s.resUnit = RESUNIT_CENTIMETER;
    // 40 dots per centimetre are 40 * 2.54 = 101.6 per inch, rounded to 102.
    s.xres = 40;
    s.rows.assign(2, std::vector<uint8_t>(4, 9));
    TTiffGraphic g;
    Load(g, MakeTiff(s));
    EXPECT_EQ(g.XDpi(), 102);
    EXPECT_EQ(g.GetPixelIndex(3, 1), 9);
  }
  {  // a 16-bit colour map is scaled down; an 8-bit one taken as it is
    TiffSpec s;
    s.photometric = PHOTOMETRIC_PALETTE;
    s.red.assign(256, 0);
    s.green.assign(256, 0);
    s.blue.assign(256, 0);
    s.red[1] = 65535;
    s.green[1] = 32768;
    // Scaling is by 255 / 65535 with the fraction dropped: 32768 gives 127.5 and so 127, where
    // taking the high byte would give 128; 257 gives 1.
    s.blue[1] = 257;
    s.rows.assign(2, std::vector<uint8_t>{1, 0, 1, 0});
    TTiffGraphic g;
    Load(g, MakeTiff(s));
    EXPECT_EQ(g.ImageFormat(), ifColor256);
    EXPECT_EQ(g.GetPixel(0, 0), MakeColor(255, 127, 1));
    // With every entry now below 256 the map counts as 8-bit. Scaled as 16-bit values, 200 would
    // fall to 0.
    s.red[1] = 200;
    s.green[1] = 100;
    s.blue[1] = 50;
    Load(g, MakeTiff(s));
    EXPECT_EQ(g.GetPixel(2, 1), MakeColor(200, 100, 50));
  }
  {  // 2-bit grey
    TiffSpec s;
    s.bps = 2;
    s.w = 8;
    // Eight 2-bit pixels fill two bytes a row, so the file itself is well formed and the refusal
    // concerns the bit count.
    s.rows.assign(2, std::vector<uint8_t>{0x1B, 0x1B});
    TTiffGraphic g;
    try {
      Load(g, MakeTiff(s));
      FAIL();
    } catch (const ETiffError& e) {
      EXPECT_STREQ(e.what(), "ETiffError Unsupported bit count: 2");
    }
  }
  {  // LZW is refused before any pixel is read
    TiffSpec s;
    s.compression = COMPRESSION_LZW;
    s.rows.assign(2, std::vector<uint8_t>(4, 7));
    TTiffGraphic g;
    try {
      Load(g, MakeTiff(s));
      FAIL();
    } catch (const EImageError& e) {
      EXPECT_STREQ(e.what(), "LZW compression not supported");
    }
    // The refusal leaves no half-made picture behind.
    EXPECT_TRUE(g.GetEmpty());
  }
  {  // 16-bit grey goes through the RGBA reader into true colour
    TiffSpec s;
    s.bps = 16;
    s.w = 2;
    s.h = 1;
    s.rows = {{0x00, 0x80, 0xFF, 0xFF}};  // little-endian samples 0x8000, 0xFFFF
    TTiffGraphic g;
    Load(g, MakeTiff(s));
    EXPECT_EQ(g.ImageFormat(), ifTrueColor);
    EXPECT_EQ(g.GetPixel(1, 0), MakeColor(255, 255, 255));
    EXPECT_EQ(RedOf(g.GetPixel(0, 0)), 128);
  }
  {  // a palette of 16-bit samples does not fit a palette
    TiffSpec s;
    s.bps = 16;
    s.photometric = PHOTOMETRIC_PALETTE;
    // A 16-bit palette file carries 65536 entries per channel, far beyond the 256 of the largest
    // indexed format.
    s.red.assign(65536, 0);
    s.green.assign(65536, 0);
    s.blue.assign(65536, 0);
    s.rows.assign(2, std::vector<uint8_t>(8, 0));
    TTiffGraphic g;
    EXPECT_THROW(Load(g, MakeTiff(s)), ETiffError);
  }
}

TEST(TiffGraphic, TilesAndStripsGiveTheSamePicture) {
  TiffSpec s;
  s.w = 20;
  s.h = 18;
  s.spp = 3;
  s.photometric = PHOTOMETRIC_RGB;
  // Red follows the column, green the row and blue their sum, so a misplaced tile shows up; the
  // last pixel is (190, 170, 36).
  for (int y = 0; y < s.h; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < s.w; ++x) {
      row.push_back(static_cast<uint8_t>(x * 10));
      row.push_back(static_cast<uint8_t>(y * 10));
      row.push_back(static_cast<uint8_t>(x + y));
    }
    s.rows.push_back(row);
  }
  s.rowsPerStrip = 7;
  s.compression = COMPRESSION_NONE;
  TTiffGraphic strips;
  Load(strips, MakeTiff(s));
  // From here the spec is tiled and rowsPerStrip is ignored. A 20 by 18 picture needs four tiles;
  // the right ones hold 4 picture columns and the lower ones 2 picture rows.
  s.tile = 16;
  const std::string tiled = MakeTiff(s);
  TTiffGraphic tiles;
  Load(tiles, tiled);
  ASSERT_EQ(strips.ImageFormat(), ifTrueColor);
  ASSERT_EQ(tiles.ImageFormat(), ifTrueColor);
  EXPECT_EQ(strips.RowsPerStrip, 7);
  EXPECT_EQ(strips.GetPixel(19, 17), MakeColor(190, 170, 36));
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) ASSERT_EQ(strips.GetPixel(x, y), tiles.GetPixel(x, y));

  // A tiled file cut short is an error, not a blank picture.
  TTiffGraphic cut;
  EXPECT_THROW(Load(cut, tiled.substr(0, tiled.size() / 2)), ETiffError);

  // The same tiles read from a file stream, and compressed.
  const std::string path = ::testing::TempDir() + "qx-tiled-" + std::to_string(getpid()) + ".tif";
  {
    TMemoryStream m(tiled);
    m.SaveToFile(path);
  }
  TTiffGraphic fromFile;
  {
    // The block closes the file before it is removed.
    TFileStream file(path, FileMode::OpenRead);
    fromFile.LoadFromStream(file);
  }
  // Removed ahead of the comparisons, since a failing ASSERT returns from the test at once.
  std::remove(path.c_str());
  // The tile edge is still 16, so this file is both tiled and compressed.
  s.compression = COMPRESSION_DEFLATE;
  TTiffGraphic deflated;
  Load(deflated, MakeTiff(s));
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      ASSERT_EQ(fromFile.GetPixel(x, y), strips.GetPixel(x, y));
      ASSERT_EQ(deflated.GetPixel(x, y), strips.GetPixel(x, y));
    }
}

// A classic little-endian TIFF of one directory built by hand, so that its
// fields may claim what libtiff's writer would not write: each entry a tag,
// a type (3 SHORT, 4 LONG) and one value; one byte of pixel data after it.
std::string HandMadeTiff(std::vector<std::pair<uint16_t, uint32_t>> fields) {
  // TIFF wants directory entries in ascending tag order, so callers may list fields in any order.
  std::sort(fields.begin(), fields.end());
  const auto le = [](uint32_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  // Pixel data follows the 8-byte header, the 2-byte entry count, 12 bytes per entry and the
  // 4-byte link to the next directory. Ten fields put it at 8 + 2 + 120 + 4 = 134.
  const uint32_t dataAt = 8 + 2 + 12 * static_cast<uint32_t>(fields.size()) + 4;
  // The zero byte is added separately because a plain literal would end at it. The directory
  // starts right after the header, at 8.
  std::string t = "II*" + std::string(1, '\0') + le(8, 4) + le(static_cast<uint32_t>(fields.size()), 2);
  for (auto [tag, value] : fields) {
    // Callers pass 0 for offsets, as the position depends on the number of fields.
    if (tag == TIFFTAG_STRIPOFFSETS || tag == TIFFTAG_TILEOFFSETS) value = dataAt;
    const bool wide = tag == TIFFTAG_IMAGEWIDTH || tag == TIFFTAG_IMAGELENGTH || tag == TIFFTAG_TILEWIDTH ||
                      tag == TIFFTAG_TILELENGTH || tag == TIFFTAG_ROWSPERSTRIP || tag == TIFFTAG_STRIPOFFSETS ||
                      tag == TIFFTAG_STRIPBYTECOUNTS || tag == TIFFTAG_TILEOFFSETS || tag == TIFFTAG_TILEBYTECOUNTS;
    // The value slot is 4 bytes wide for either type. In little-endian order a SHORT occupies its
    // first two bytes, so writing four bytes suits both.
    t += le(tag, 2) + le(wide ? 4 : 3, 2) + le(1, 4) + le(value, 4);
  }
  // A next-directory link of 0 marks the last directory.
  return t + le(0, 4) + std::string(1, '\x55');
}

TEST(TiffGraphic, StripsAndTilesTakeNoMoreThanTheImage) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, uint32_t>> fields;
    const char* error;
  } cases[] = {
      // 50,000 by 1 pixels of 65,535 samples: one 3 GB strip for a 150 KB picture.
      {"a strip of vast pixels",
       {{TIFFTAG_IMAGEWIDTH, 50000}, {TIFFTAG_IMAGELENGTH, 1}, {TIFFTAG_BITSPERSAMPLE, 8},
        {TIFFTAG_SAMPLESPERPIXEL, 65535}, {TIFFTAG_COMPRESSION, COMPRESSION_NONE},
        {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK}, {TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG},
        {TIFFTAG_ROWSPERSTRIP, 1}, {TIFFTAG_STRIPOFFSETS, 0}, {TIFFTAG_STRIPBYTECOUNTS, 1}},
       "CreateDibSection failed"},
      // One pixel in a 16,384 by 16,384 tile: 805 MB for 3 bytes.
      {"a vast tile",
       {{TIFFTAG_IMAGEWIDTH, 1}, {TIFFTAG_IMAGELENGTH, 1}, {TIFFTAG_BITSPERSAMPLE, 8}, {TIFFTAG_SAMPLESPERPIXEL, 3},
        {TIFFTAG_COMPRESSION, COMPRESSION_NONE}, {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB},
        {TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG}, {TIFFTAG_TILEWIDTH, 16384}, {TIFFTAG_TILELENGTH, 16384},
        {TIFFTAG_TILEOFFSETS, 0}, {TIFFTAG_TILEBYTECOUNTS, 1}},
       "ETiffError TIFFTileSize"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = HandMadeTiff(c.fields);
    // The files are tiny, 135 and 147 bytes, so the huge sizes come purely from what their fields
    // claim.
    EXPECT_LT(bytes.size(), 200u);
    TTiffGraphic g;
    try {
      Load(g, bytes);
      ADD_FAILURE() << "read without an error";
    } catch (const std::exception& e) {
      // The exact text shows which step refused the file; the exception's type is left open.
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  // A tile larger than a small image, up to its next 16-pixel edge, is fine.
  TiffSpec s;
  s.w = 3;
  s.h = 2;
  s.spp = 3;
  s.photometric = PHOTOMETRIC_RGB;
  // The single tile takes 16 * 16 * 3 = 768 bytes for 18 bytes of picture, and must still be
  // accepted.
  s.tile = 16;
  s.rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}};
  TTiffGraphic g;
  Load(g, MakeTiff(s));
  EXPECT_EQ(g.GetPixel(2, 1), MakeColor(16, 17, 18));
}

TEST(TiffGraphic, AppendCountAndReadTheSecondImage) {
  TTiffGraphic first, second;
  first.NewImage(5, 4, ifGray256, nullptr, 0, 0);
  Fill(first);
  second.NewImage(3, 2, ifTrueColor, nullptr, 0, 0);
  second.SetPixel(2, 1, MakeColor(1, 2, 3));
  TMemoryStream s;
  first.AppendToStream(s);  // an empty stream: as SaveToStream
  EXPECT_EQ(first.GetImageCount(s), 1);
  second.AppendToStream(s);
  // The count has just walked the stream, yet the second append must still add an image and keep
  // the first.
  EXPECT_EQ(first.GetImageCount(s), 2);

  TTiffGraphic g;
  // Image numbers start at 1, so 2 is the 3 by 2 picture.
  g.ImageIndex = 2;
  // Loading begins at the stream's current position, so each load here rewinds first.
  s.SetPosition(0);
  g.LoadFromStream(s);
  EXPECT_EQ(g.GetWidth(), 3);
  EXPECT_EQ(g.GetPixel(2, 1), MakeColor(1, 2, 3));
  g.ImageIndex = 3;  // past the last image
  s.SetPosition(0);
  EXPECT_THROW(g.LoadFromStream(s), ETiffError);

  TTiffGraphic frames;
  frames.MultiImage = true;
  s.SetPosition(0);
  frames.LoadFromStream(s);
  EXPECT_EQ(frames.FrameCount(), 2);
  // Both frames are counted, while the graphic shows the first, 5 pixels wide.
  EXPECT_EQ(frames.GetWidth(), 5);
}

TEST(TiffGraphic, SavingAfterDataKeepsItAndReadsBackFromThere) {
  TTiffGraphic a;
  a.NewImage(4, 4, ifColor16, nullptr, 0, 0);
  Fill(a);
  TMemoryStream s;
  s.WriteString("prefix");
  a.SaveToStream(s);
  EXPECT_EQ(s.Bytes().substr(0, 6), "prefix");
  // The picture begins after the 6 bytes of text, and loading has to start there, not at the
  // beginning of the stream.
  s.SetPosition(6);
  TTiffGraphic b;
  b.LoadFromStream(s);
  EXPECT_EQ(b.GetPixelIndex(3, 3), a.GetPixelIndex(3, 3));
  // The length is given because the text contains a zero byte. The signature is valid, but what
  // follows is no usable directory offset, so the error must come from reading further.
  TMemoryStream junk(std::string("II*\0garbage", 11));
  EXPECT_THROW(b.LoadFromStream(junk), ETiffError);
}

TEST(TiffGraphic, RegisteredForTifAndTiff) {
  // Clears and rebuilds the registry, so the result does not depend on tests that ran before.
  ResetImagingLibrary();
  StartImagingLibrary();
  ASSERT_NE(FindPictureFormat("tif"), nullptr);
  // Lookup ignores case, and the entry's factory must produce this very class.
  EXPECT_EQ(FindPictureFormat("TIFF")->Description, "TIFF file");
  EXPECT_EQ(FindPictureFormat("tif")->Factory()->ClassName(), "TTiffGraphic");
}

// Files as libtiff's tools and image editors write them, read the way the
// program reads a picture file: by its extension, through the picture holder.
// Uncompressed YCbCr with its chroma subsampled is true colour however few
// bytes a scanline holds per pixel; Deflate reads under either of its codes.
TEST(TiffGraphic, ToolWrittenFilesReadThroughThePictureHolder) {
  using test::ToolTiff;
  ResetImagingLibrary();
  StartImagingLibrary();
  qx::testing::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  struct Case {
    const char* name;
    // The values are width, height, big-endian, chroma block width and height, then compression. A
    // 5 by 3 picture in 2 by 2 blocks has 3 * 2 blocks of 4 lumas and 2 chroma bytes: 36 bytes,
    // where RGB would take 45.
    ToolTiff tiff;
    int tolerance;  // YCbCr: the conversion's rounding
  } cases[] = {
      {"YCbCr 2x2, little-endian", {5, 3, false, 2, 2}, 2},
      {"YCbCr 2x2, big-endian", {5, 3, true, 2, 2}, 2},
      {"YCbCr 2x1, little-endian", {5, 3, false, 2, 1}, 2},
      {"YCbCr 2x1, big-endian", {6, 2, true, 2, 1}, 2},
      {"YCbCr 2x2, even sizes", {4, 4, false, 2, 2}, 2},
      {"Deflate tagged 8, little-endian", {5, 3, false, 0, 0, COMPRESSION_ADOBE_DEFLATE}, 0},
      {"Deflate tagged 8, big-endian", {5, 3, true, 0, 0, COMPRESSION_ADOBE_DEFLATE}, 0},
      {"Deflate tagged 32946", {5, 3, false, 0, 0, COMPRESSION_DEFLATE}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name is reused, each case overwriting the file of the one before.
    const std::string file = (dir.path() / "picture.tif").string();
    ASSERT_TRUE(test::WriteToolTiff(file, c.tiff));
    TPicture picture;
    ASSERT_NO_THROW(picture.LoadFromFile(file));
    // The cast shows that the holder chose the TIFF reader, and gives access to its compression.
    const auto* g = dynamic_cast<const TTiffGraphic*>(picture.Graphic());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->ImageFormat(), ifTrueColor);
    ASSERT_EQ(g->GetWidth(), c.tiff.width);
    ASSERT_EQ(g->GetHeight(), c.tiff.height);
    if (c.tiff.compression != COMPRESSION_NONE) {
      // Both Deflate codes are reported as the same compression.
      EXPECT_EQ(g->Compression(), tcZLib);
    }
    for (int y = 0; y < c.tiff.height; ++y)
      for (int x = 0; x < c.tiff.width; ++x) {
        const TRgbColor got = g->GetPixel(x, y);
        const test::ToolRgb want = test::ExpectedColor(c.tiff, x, y);
        // For YCbCr pixel (0, 0), luma 40 and Cr 200 give red 40 + 1.402 * 72, about 141, while Cb
        // 90 drives blue below 0, clamped to 0.
        ASSERT_LE(std::abs(RedOf(got) - want.r), c.tolerance) << x << "," << y;
        ASSERT_LE(std::abs(GreenOf(got) - want.g), c.tolerance) << x << "," << y;
        ASSERT_LE(std::abs(BlueOf(got) - want.b), c.tolerance) << x << "," << y;
      }
  }
}

}  // namespace
