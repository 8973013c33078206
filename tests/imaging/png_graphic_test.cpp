/*
 * Loads PNG files built by libpng and checks the format, pixels, gamma, background and resolution
 * that come out, then saves pictures and inspects the written chunks. Input mostly starts as a
 * PngSpec, becomes bytes in MakePng, is patched or cut where a test needs damage, and goes through
 * Load; Save covers the other direction. Gamma correction alters pixels on loading, so exact
 * comparisons rely on the sRGB flag or a file gamma of 1/2.2. Screen resolution, warning handler
 * and format registrations are shared state that some tests set for themselves.
 */
#include "imaging/png_graphic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/imaging/png_fixture.h"

using namespace qx;
using namespace qx::imaging;
using namespace qx::imaging::test;

namespace {

void Load(TPngGraphic& g, const std::string& bytes) {
  TMemoryStream s(bytes);
  g.LoadFromStream(s);
}

std::string Save(TPngGraphic& g) {
  TMemoryStream s;
  g.SaveToStream(s);
  return s.Bytes();
}

// Green falls by one per entry, so no two entries are alike even where red wraps: entry 37 has
// 259, stored as 3.
std::vector<png_color> Plte(int n) {
  std::vector<png_color> p;
  for (int i = 0; i < n; ++i)
    p.push_back({static_cast<png_byte>(i * 7), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 3)});
  return p;
}

// A 4-by-1 picture whose pixels are sample values 0..3 (scaled to the depth).
PngSpec Ramp(int depth, int colorType) {
  PngSpec s;
  s.width = 4;
  s.depth = depth;
  s.colorType = colorType;
  s.srgb = true;  // exact values: no gamma correction
  const int channels = colorType == 0 || colorType == 3 ? 1 : colorType == 2 ? 3 : colorType == 4 ? 2 : 4;
  const int maxv = (1 << depth) - 1;
  std::vector<png_byte> row;
  if (depth < 8) {
    uint32_t bits = 0;
    int nbits = 0;
    for (int x = 0; x < 4; ++x) {
      // Palette pixels hold the index, cut to the depth, so one bit gives 0, 1, 0, 1. Grey spreads
      // over the whole range: 0, 5, 10, 15 at four bits, but 0, 0, 0, 1 at one bit.
      const int v = colorType == 3 ? (x & maxv) : x * maxv / 3;
      // Samples are packed from the high bit down, as PNG wants them: the four-bit grey ramp
      // becomes the bytes 0x05 and 0xAF.
      bits = (bits << depth) | static_cast<uint32_t>(v);
      nbits += depth;
      while (nbits >= 8) {
        row.push_back(static_cast<png_byte>(bits >> (nbits - 8)));
        nbits -= 8;
      }
    }
    // At one bit the four pixels fill half a byte and are moved to its high end: 0001 becomes
    // 0x10.
    if (nbits) row.push_back(static_cast<png_byte>(bits << (8 - nbits)));
  } else {
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < channels; ++c) {
        // Pixel 2 of an RGB ramp is 120, 130, 140, and pixel 3 of a grey ramp is 180; the format
        // test compares with these numbers.
        int v = colorType == 3 ? x : (x * 60 + c * 10);
        if (channels == 2 && c == 1) v = 255;  // opaque
        if (channels == 4 && c == 3) v = 255;
        if (depth == 16) {
          row.push_back(static_cast<png_byte>(v));
          // The low byte of a 16-bit sample differs from the high one, so a reader that took the
          // wrong half would show.
          row.push_back(0x77);
        } else {
          row.push_back(static_cast<png_byte>(v));
        }
      }
  }
  s.rows = {row};
  if (colorType == 3) s.plte = Plte(1 << std::min(depth, 8));
  return s;
}

TEST(PngGraphic, EveryColourTypeAndDepthLoadsToItsFormat) {
  struct Case {
    int depth, type;
    TImageFormat format;
  } cases[] = {
      {1, 0, ifBlackWhite}, {2, 0, ifGray16},     {4, 0, ifGray16},     {8, 0, ifGray256},   {16, 0, ifGray256},
      {8, 2, ifTrueColor},  {16, 2, ifTrueColor}, {1, 3, ifBlackWhite}, {2, 3, ifColor16},   {4, 3, ifColor16},
      {8, 3, ifColor256},   {8, 4, ifGray256},    {16, 4, ifGray256},   {8, 6, ifTrueColor}, {16, 6, ifTrueColor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "depth " << c.depth << " type " << c.type);
    TPngGraphic g;
    Load(g, MakePng(Ramp(c.depth, c.type)));
    ASSERT_EQ(g.ImageFormat(), c.format);
    ASSERT_EQ(g.GetWidth(), 4);
    if (c.type == 3) {
      EXPECT_EQ(g.LogPalette().palNumEntries, 1 << c.depth);
      const int mask = (1 << c.depth) - 1;
      for (int x = 0; x < 4; ++x) EXPECT_EQ(g.GetPixelIndex(x, 0), x & mask);
      const int last = 3 & mask;
      EXPECT_EQ(g.GetPixel(3, 0), MakeColor(last * 7, 255 - last, last * 3));
    } else if (c.type == 0 && c.depth == 2) {
      // Two-bit grey is widened to the 4-bit format, and 15 / 3 = 5 scales the samples 0 to 3 to
      // 0, 5, 10, 15.
      for (int x = 0; x < 4; ++x) EXPECT_EQ(g.GetPixelIndex(x, 0), x * 5);
    } else if (c.type == 0 || c.type == 4) {
      const int maxIndex = c.format == ifBlackWhite ? 1 : c.format == ifGray16 ? 15 : 255;
      if (c.depth < 8)
        EXPECT_EQ(g.GetPixelIndex(3, 0), maxIndex);
      else
        EXPECT_EQ(g.GetPixelIndex(3, 0), 180);  // high byte of 16 bits
      EXPECT_EQ(g.LogPalette(), *DefaultPalette(c.format));
    } else {
      EXPECT_EQ(g.GetPixel(2, 0), MakeColor(120, 130, 140));
    }
  }
}

TEST(PngGraphic, RefusedCombinationsAndDepths) {
  std::string rgb2 = MakePng(Ramp(8, 2));
  // Bit depth is byte 8 of IHDR, after 4 bytes each of width and height. PatchChunk mends the CRC,
  // so the depth is what gets refused and not the checksum.
  PatchChunk(rgb2, "IHDR", 8, 2);  // bit depth 2 with RGB
  TPngGraphic g;
  // libpng checks the header first, in its own words.
  try {
    Load(g, rgb2);
    FAIL();
  } catch (const EPNGError& e) {
    EXPECT_STREQ(e.what(), "Invalid IHDR data");
  }
  std::string depth3 = MakePng(Ramp(8, 0));
  PatchChunk(depth3, "IHDR", 8, 3);
  EXPECT_THROW(Load(g, depth3), EPNGError);  // libpng itself refuses depth 3
}

TEST(PngGraphic, NotAPngFailsBeforeLibpng) {
  TPngGraphic g;
  // One input has a foreign signature; the other has the right start but ends after 4 of the 8
  // signature bytes.
  for (const char* bytes : {"GIF89a.....", "\x89PNG"}) {
    try {
      Load(g, bytes);
      FAIL();
    } catch (const EPNGError& e) {
      EXPECT_STREQ(e.what(), "PNG file is not valid or corrupted");
    }
  }
}

TEST(PngGraphic, TruncatedAndCorruptFilesRaise) {
  PngSpec s = Ramp(8, 2);
  s.width = 4;
  s.height = 40;
  s.rows.assign(40, s.rows[0]);
  const std::string whole = MakePng(s);
  // The cuts fall just past the signature, inside IHDR, right after IHDR, further on in the file,
  // and near its end, where the 12-byte IEND and the last 8 bytes before it are lost.
  for (size_t cut : {size_t{9}, size_t{20}, size_t{33}, size_t{60}, whole.size() - 20}) {
    SCOPED_TRACE(cut);
    TPngGraphic g;
    EXPECT_THROW(Load(g, whole.substr(0, cut)), EPNGError);
  }
  std::string crc = whole;
  // FindChunk gives the length field, so 8 is the first data byte and 9 the second byte of the
  // width: flipping its lowest bit turns 4 into 65540.
  crc[FindChunk(crc, "IHDR") + 9] ^= 0x01;  // width changed, CRC not
  TPngGraphic g;
  EXPECT_THROW(Load(g, crc), EPNGError);
}

TEST(PngGraphic, GammaMakesMidTonesLighter) {
  PngSpec s;
  s.width = 2;
  s.rows = {{128, 64}};
  TPngGraphic g;
  // A value unlike the file's shows whether loading replaces it.
  g.Gamma = 0.3;
  Load(g, MakePng(s));  // no gAMA: file gamma 0.5
  EXPECT_DOUBLE_EQ(g.Gamma, 0.5);
  // The exponent is 1 / (file gamma * 2.2), about 0.909 here, which lifts a sample of 128 to about
  // 136.
  const double e = 1 / (0.5 * 2.2);
  EXPECT_NEAR(g.GetPixelIndex(0, 0), 255 * std::pow(128 / 255.0, e), 1.0);
  EXPECT_NEAR(g.GetPixelIndex(1, 0), 255 * std::pow(64 / 255.0, e), 1.0);
  EXPECT_GT(g.GetPixelIndex(0, 0), 128);

  // File gamma times 2.2 is now 1, so the exponent is 1 and samples pass unchanged. The chunk
  // stores gamma in steps of 1/100000, hence the tolerance on the value read back.
  s.gamma = 1 / 2.2;
  Load(g, MakePng(s));
  EXPECT_NEAR(g.Gamma, 1 / 2.2, 1e-4);
  EXPECT_EQ(g.GetPixelIndex(0, 0), 128);

  s.gamma.reset();
  s.srgb = true;
  g.Gamma = 0.3;
  Load(g, MakePng(s));
  EXPECT_DOUBLE_EQ(g.Gamma, 0.3);  // sRGB leaves it
  EXPECT_EQ(g.GetPixelIndex(0, 0), 128);
}

TEST(PngGraphic, AlphaOverBlackOverTheFileBackgroundOrIgnored) {
  PngSpec s;
  s.width = 2;
  s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  s.srgb = true;
  s.rows = {{255, 0, 0, 0, 10, 20, 30, 255}};  // transparent red, opaque colour
  TPngGraphic g;
  Load(g, MakePng(s));
  EXPECT_EQ(g.ImageFormat(), ifTrueColor);
  EXPECT_EQ(g.GetPixel(0, 0), 0u);  // over black
  EXPECT_EQ(g.GetPixel(1, 0), MakeColor(10, 20, 30));

  png_color_16 blue{};
  blue.blue = 255;
  s.bkgd = blue;
  Load(g, MakePng(s));
  // The first pixel has alpha 0, so nothing of its red is left and the background shows through
  // whole.
  EXPECT_EQ(g.GetPixel(0, 0), MakeColor(0, 0, 255));

  // The spec still carries the blue bKGD chunk, so green proves that the object's own colour takes
  // its place.
  g.IgnoreFileBackground = true;
  g.BackgroundColor = MakeColor(0, 255, 0);
  Load(g, MakePng(s));
  EXPECT_EQ(g.GetPixel(0, 0), MakeColor(0, 255, 0));

  // A palette with a transparent entry: the palette itself is composited.
  PngSpec pal;
  pal.width = 2;
  pal.depth = 4;
  pal.colorType = PNG_COLOR_TYPE_PALETTE;
  pal.srgb = true;
  pal.plte = {{255, 0, 0}, {0, 255, 0}};
  pal.trnsAlpha = {0, 255};
  // Two four-bit pixels in one byte: index 0, the transparent red, then index 1, the opaque green.
  pal.rows = {{0x01}};
  TPngGraphic p;
  Load(p, MakePng(pal));
  EXPECT_EQ(p.ImageFormat(), ifColor16);
  EXPECT_EQ(p.GetPixel(0, 0), 0u);
  EXPECT_EQ(p.GetPixel(1, 0), MakeColor(0, 255, 0));
  png_color_16 second{};
  // For a palette picture the background is given as an index, here the green entry.
  second.index = 1;
  pal.bkgd = second;
  Load(p, MakePng(pal));
  EXPECT_EQ(p.GetPixel(0, 0), MakeColor(0, 255, 0));

  PngSpec ga;
  ga.width = 1;
  ga.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
  ga.srgb = true;
  ga.rows = {{200, 0}};
  TPngGraphic grey;
  Load(grey, MakePng(ga));
  EXPECT_EQ(grey.ImageFormat(), ifGray256);
  EXPECT_EQ(grey.GetPixelIndex(0, 0), 0);
}

TEST(PngGraphic, PhysicalSizeGivesDpi) {
  // The fallback resolution is fixed here so that the last check does not depend on the machine.
  ScreenFacts() = {96, 96};
  PngSpec s = Ramp(8, 0);
  // 2835 pixels a metre times 0.0254 is 72.009, which rounds to 72 dots an inch.
  s.physPerUnit = 2835;
  TPngGraphic g;
  Load(g, MakePng(s));
  EXPECT_EQ(g.XDpi(), 72);
  EXPECT_EQ(g.YDpi(), 72);
  // Without a unit the numbers give only the pixel's shape, so the screen's 96 is used.
  s.physUnit = PNG_RESOLUTION_UNKNOWN;
  Load(g, MakePng(s));
  EXPECT_EQ(g.XDpi(), 96);
}

// A picture of each format with a pattern of indices (or colours).
void FillPngSource(TDibGraphic& g) {
  for (int y = 0; y < g.GetHeight(); ++y)
    for (int x = 0; x < g.GetWidth(); ++x) {
      if (g.ImageFormat() == ifTrueColor)
        g.SetPixel(x, y, MakeColor(x * 20, y * 30, (x + y) * 9));
      else
        g.SetPixelIndex(x, y, (x + 2 * y) % (1 << BitsPerPixelOf(g.ImageFormat())));
    }
}

TEST(PngGraphic, SixFormatsRoundTrip) {
  for (int f = ifBlackWhite; f <= ifTrueColor; ++f) {
    SCOPED_TRACE(ImageFormatName(f));
    TPngGraphic a;
    // Eleven pixels do not fill whole bytes in the one-bit and four-bit formats, so the unused
    // bits at the end of a row are tested too.
    a.NewImage(11, 7, static_cast<TImageFormat>(f), nullptr, 150, 150);
    FillPngSource(a);
    a.Gamma = 1 / 2.2;  // no correction on the way back
    const std::string bytes = Save(a);
    TPngGraphic b;
    Load(b, bytes);
    ASSERT_EQ(b.ImageFormat(), f);
    ASSERT_EQ(b.GetWidth(), 11);
    ASSERT_EQ(b.GetHeight(), 7);
    EXPECT_EQ(b.XDpi(), 150);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 11; ++x) ASSERT_EQ(b.GetPixel(x, y), a.GetPixel(x, y)) << x << "," << y;
  }
}

TEST(PngGraphic, DefaultsWriteInterlacedWithHalfGammaAndMetres) {
  TPngGraphic a;
  a.NewImage(9, 9, ifTrueColor, nullptr, 96, 96);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) a.SetPixel(x, y, MakeColor(128, 64, 255));
  const std::string bytes = Save(a);
  // IHDR holds width and height in bytes 0 to 7, then depth, colour type, compression, filter and
  // interlace, which gives the offsets 8, 9 and 12.
  const std::string ihdr = ChunkData(bytes, "IHDR");
  EXPECT_EQ(ihdr[8], 8);   // depth
  EXPECT_EQ(ihdr[9], 2);   // RGB
  EXPECT_EQ(ihdr[12], 1);  // Adam7
  // The chunk holds gamma times 100000, so 0.5 is written as 50000.
  EXPECT_EQ(Be32(ChunkData(bytes, "gAMA"), 0), 50000u);
  const std::string phys = ChunkData(bytes, "pHYs");
  // 96 dots an inch are 96 / 0.0254 = 3779.5 a metre, rounded up; reading turns 3780 back into 96.
  EXPECT_EQ(Be32(phys, 0), 3780u);
  EXPECT_EQ(phys[8], 1);
  TPngGraphic b;
  Load(b, bytes);
  EXPECT_DOUBLE_EQ(b.Gamma, 0.5);
  EXPECT_EQ(b.XDpi(), 96);
  const TRgbColor c = b.GetPixel(4, 4);
  EXPECT_GT(RedOf(c), 128);  // lighter mid-tones
  // With file gamma 0.5 the exponent is 1 / 1.1, so 128 comes back as about 136, while full blue
  // stays 255 under any exponent.
  EXPECT_NEAR(RedOf(c), 255 * std::pow(128 / 255.0, 1 / 1.1), 1.0);
  EXPECT_EQ(BlueOf(c), 255);
}

TEST(PngGraphic, TransparencyAndBackgroundChunks) {
  TPngGraphic grey;
  grey.NewImage(2, 2, ifGray256, nullptr, 0, 0);
  grey.WriteTransparent = true;
  TMemoryStream s;
  try {
    grey.SaveToStream(s);
    FAIL();
  } catch (const EPNGError& e) {
    EXPECT_STREQ(e.what(),
                 "Gray scale transparent PNG images are not supported.\rUse the ifColor16 or ifColor256 image format "
                 "instead.");
  }
  // The refusal comes before the first byte is written, so the stream stays empty.
  EXPECT_EQ(s.Size(), 0);

  TPngGraphic c16;
  c16.NewImage(2, 2, ifColor16, nullptr, 0, 0);
  c16.WriteTransparent = true;
  c16.TransparentColor = MakeColor(0xFF, 0xFF, 0x00);
  c16.WriteBackground = true;
  c16.BackgroundColor = MakeColor(0, 0, 0xAA);
  const std::string bytes = Save(c16);
  const std::string trns = ChunkData(bytes, "tRNS");
  ASSERT_EQ(trns.size(), 16u);
  // Yellow is entry 14 of the default palette: that entry gets alpha 0 and the other fifteen stay
  // opaque. The dark blue background is likewise found as entry 1.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<unsigned char>(trns[static_cast<size_t>(i)]), i == 14 ? 0 : 255);
  EXPECT_EQ(ChunkData(bytes, "bKGD"), std::string(1, '\x01'));

  // A palette shorter than the alpha table: a warning, and no tRNS.
  std::vector<std::string> warnings;
  // The handler is shared and holds a reference to the local list, so it must be cleared before
  // this test returns.
  PngWarningHandler = [&](const std::string& m) { warnings.push_back(m); };
  TLogPalette small{};
  small.palNumEntries = 4;
  small.palPalEntry[3] = {255, 255, 255, 0};
  // The transparency settings made on c16 above still apply, so this save attempts a table of 16
  // alphas for 4 palette entries.
  c16.NewImage(2, 2, ifColor16, &small, 0, 0);
  const std::string shortPal = Save(c16);
  PngWarningHandler = nullptr;
  EXPECT_FALSE(warnings.empty());
  EXPECT_EQ(FindChunk(shortPal, "tRNS"), std::string::npos);
  TPngGraphic back;
  Load(back, shortPal);
  EXPECT_EQ(back.LogPalette().palNumEntries, 4);

  TPngGraphic rgb;
  rgb.NewImage(1, 1, ifTrueColor, nullptr, 0, 0);
  rgb.WriteTransparent = true;
  rgb.TransparentColor = MakeColor(1, 2, 3);
  rgb.CompressionLevel = 3;  // libpng's default level
  const std::string rgbBytes = Save(rgb);
  // A colour in tRNS takes 16 bits a sample, high byte first, even in an 8-bit picture. The length
  // is given because the string contains zero bytes.
  EXPECT_EQ(ChunkData(rgbBytes, "tRNS"), std::string("\0\x01\0\x02\0\x03", 6));
}

TEST(PngGraphic, RegistersAfterThePageEngine) {
  ResetImagingLibrary();
  // A rival format takes the same extension first; the library's own registration follows at
  // start, and the lookup has to return that later one.
  RegisterPictureFormat("PNG", "Portable Network Graphics", [] { return std::make_unique<TDibGraphic>(); });
  StartImagingLibrary();
  const TPictureFormat* f = FindPictureFormat("png");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Description, "Portable Network Graphic");
  EXPECT_EQ(f->Factory()->ClassName(), "TPngGraphic");
}

}  // namespace
