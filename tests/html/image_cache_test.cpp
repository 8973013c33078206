// The image cache's use counts and aging, format sniffing, the PNG
// transparency scan, loading BMP, PNG and JPEG pictures with their masks,
// and the picture drawing helpers.
#include "html/image_cache.h"

#include <gtest/gtest.h>

#include "html/dither.h"
#include "tests/doubles/recording_html_canvas.h"
#include "tests/html/picture_fixtures.h"
#include "tests/html/png_chunks.h"
#include "tests/imaging/png_fixture.h"

using namespace qx;
using namespace qx::html;
using namespace qx::html::test;
using qx::imaging::test::MakePng;
using qx::imaging::test::PngSpec;

namespace {

// The stream lives only for this call, so the returned bitmap cannot lean on it. `mode` goes both
// ways: it carries in the transparency asked for and comes back with the one the loader settled
// on.
std::unique_ptr<TBitmap> Load(const std::string& bytes, std::uint8_t& mode, std::unique_ptr<TBitmap>& mask) {
  TMemoryStream m(bytes);
  return LoadImageFromStream(&m, mode, mask);
}

// "GIF89a" alone gives 3, while "GIF8" with another ending falls back to 2. The size is passed
// along, so a lone "B" gives 0 instead of being read past its end.
TEST(HtmlImageCache, SniffsFormatsByTheirFirstBytes) {
  struct Case {
    std::string bytes;
    int format;
  } cases[] = {{"GIF89a", 3},       {"GIF87a", 2}, {"GIF8x", 2}, {"BMxxxx", 1}, {"\x89PNG\r\n", 4},
               {"\xFF\xD8\xFF", 5}, {"GIF9", 0},   {"", 0},      {"B", 0},      {"<html>", 0}};
  for (const Case& c : cases) EXPECT_EQ(SniffImageFormat(c.bytes.data(), c.bytes.size()), c.format) << c.bytes;
}

TEST(HtmlImageCache, LoadsBitmapsOfEveryDepthWithLowerLeftMasks) {
  const std::vector<std::uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  struct Case {
    int bits;
    bool topDown;
  } cases[] = {{1, false}, {4, false}, {8, false}, {24, false}, {24, true}, {8, true}};
  for (const Case& c : cases) {
    std::vector<std::uint32_t> pixels;
    // Fifteen values fill 5 by 3 pixels, cycling through the palette. Width 5 is awkward on
    // purpose: it ends inside a byte at 1 and 4 bits, and needs row padding at 8 and 24.
    for (int i = 0; i < 15; ++i) {
      const std::uint32_t idx = static_cast<std::uint32_t>(i % (c.bits == 1 ? 2 : 4));
      pixels.push_back(c.bits == 24 ? pal[idx] : idx);
    }
    std::uint8_t mode = tmLowerLeft;
    std::unique_ptr<TBitmap> mask;
    auto b = Load(MakeBmp(5, 3, c.bits, pixels, pal, c.topDown), mode, mask);
    ASSERT_TRUE(b) << c.bits;
    EXPECT_EQ(b->BitsPerPixel(), 24);  // ready for a true-colour screen
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const std::uint32_t v =
            pal[c.bits == 24 ? (static_cast<std::size_t>(y * 5 + x) % 4) : pixels[static_cast<std::size_t>(y * 5 + x)]];
        // File colours are written 0xRRGGBB, while a TColorRef holds red in its lowest byte, so
        // the channels are split and passed to RGBRef one by one.
        const std::uint32_t rgb = c.bits == 24 ? pixels[static_cast<std::size_t>(y * 5 + x)] : v;
        ASSERT_EQ(b->Pixel(x, y), RGBRef(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                                         static_cast<int>(rgb & 0xFF)))
            << c.bits << " " << x << "," << y;
      }
    EXPECT_EQ(mode, tmLowerLeft);
    ASSERT_TRUE(mask);
    // Row 2 is the bottom one whichever way the file stores its rows. With four colours the corner
    // is value 10, and 10 % 4 = 2, so blue turns transparent wherever it occurs, not just next to
    // the corner.
    const TColorRef lowerLeft = b->Pixel(0, 2);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(mask->MaskTransparent(x, y), b->Pixel(x, y) == lowerLeft);
  }
  // A one-colour picture gives an all-transparent mask.
  std::uint8_t mode = tmLowerLeft;
  std::unique_ptr<TBitmap> mask;
  auto one = Load(MakeBmp(4, 4, 24, std::vector<std::uint32_t>(16, 0x123456)), mode, mask);
  ASSERT_TRUE(one && mask);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_TRUE(mask->MaskTransparent(x, y));
}

// A bitmap with a hand-made header: compression, bit count and pixel bytes.
std::string RawBmp(int w, int h, int bits, int compression, const std::string& palette, const std::string& pixels) {
  std::string s = "BM";
  // Pixels start after the 14-byte file header, the 40-byte info header and the palette. Rows are
  // not padded here, so callers pass them already filled up to multiples of four bytes.
  const std::uint32_t off = 54 + static_cast<std::uint32_t>(palette.size());
  PutLe(s, off + static_cast<std::uint32_t>(pixels.size()), 4);
  PutLe(s, 0, 4);
  PutLe(s, off, 4);
  PutLe(s, 40, 4);
  PutLe(s, static_cast<std::uint32_t>(w), 4);
  PutLe(s, static_cast<std::uint32_t>(h), 4);
  PutLe(s, 1, 2);
  PutLe(s, static_cast<std::uint32_t>(bits), 2);
  PutLe(s, static_cast<std::uint32_t>(compression), 4);
  // These five zeros complete the info header. One of them is the number of colours used, where
  // zero means the full palette for the depth, 256 entries at 8 bits.
  for (int i = 0; i < 5; ++i) PutLe(s, 0, 4);
  return s + palette + pixels;
}

TEST(HtmlImageCache, ReadsRunLengthAndHighColourBitmaps) {
  // Palette entries are stored blue, green, red, zero. The explicit length is needed because the
  // bytes contain nulls that would end the string early.
  const std::string palette = std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8);  // red, green
  // Rows bottom-up: a run of 3 x entry 1, end of line; then three pixels
  // given one by one (0, 1, 0, padded to a word), end of bitmap.
  const std::string rle = std::string("\x03\x01\x00\x00\x00\x03\x00\x01\x00\x00\x00\x01", 12);
  // 8 + 1016 bytes make the 1024 that 256 entries of four bytes take. The first run in the data
  // belongs to the bottom row, so it is looked for at y = 1.
  auto b = ReadBmp(RawBmp(3, 2, 8, 1, palette + std::string(1016, '\0'), rle));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Pixel(0, 1), RGBRef(0, 255, 0));
  EXPECT_EQ(b->Pixel(2, 1), RGBRef(0, 255, 0));
  EXPECT_EQ(b->Pixel(0, 0), RGBRef(255, 0, 0));
  EXPECT_EQ(b->Pixel(1, 0), RGBRef(0, 255, 0));
  EXPECT_EQ(b->Pixel(2, 0), RGBRef(255, 0, 0));
  // 16 bits (5-5-5) and 32 bits.
  auto hi = ReadBmp(RawBmp(2, 1, 16, 0, "", std::string("\x00\x7C\x1F\x00", 4)));
  // The bytes 00 7C form 0x7C00, the top five colour bits, and 1F 00 form 0x001F, the lowest five.
  // A full 31 has to widen to 255, not to 248.
  EXPECT_EQ(hi->Pixel(0, 0), RGBRef(255, 0, 0));
  EXPECT_EQ(hi->Pixel(1, 0), RGBRef(0, 0, 255));
  auto full = ReadBmp(RawBmp(1, 1, 32, 0, "", std::string("\x03\x02\x01\x00", 4)));
  EXPECT_EQ(full->Pixel(0, 0), RGBRef(1, 2, 3));
  // ReadBmp reports bad input by throwing, here for compression 4 and for 7 bits per pixel; the
  // loaders tested below return null instead.
  EXPECT_THROW(ReadBmp(RawBmp(1, 1, 8, 4, "", "x")), std::exception);
  EXPECT_THROW(ReadBmp(RawBmp(1, 1, 7, 0, "", "xxxx")), std::exception);
}

TEST(HtmlImageCache, RefusesShortGifAndBrokenData) {
  std::uint8_t mode = 0;
  std::unique_ptr<TBitmap> mask;
  const std::string bmp = MakeBmp(2, 2, 24, {1, 2, 3, 4});
  EXPECT_FALSE(Load(bmp.substr(0, 19), mode, mask));
  EXPECT_FALSE(Load(std::string("BM") + std::string(18, '\0'), mode, mask));  // 20 bytes: sniffed, then refused
  EXPECT_FALSE(Load(std::string("GIF89a") + std::string(30, '\0'), mode, mask));
  // Two 24-bit pixels take 6 bytes, padded to 8. Cutting three bytes therefore removes a real
  // colour byte; cutting two would lose mere padding.
  EXPECT_FALSE(Load(bmp.substr(0, bmp.size() - 3), mode, mask));
  EXPECT_FALSE(LoadImageFromStream(nullptr, mode, mask));
  std::string jpeg = MakeJpeg(8, 8, 10, 20, 30);
  // A single quantisation table holds 64 values, so 40 bytes end before any picture data.
  EXPECT_FALSE(Load(jpeg.substr(0, 40), mode, mask));
  EXPECT_FALSE(LoadImageFromFile("/nonexistent/picture.bmp", mode, mask));
  // All the calls above share this mask, so one check at the end shows that no failed load left
  // one behind.
  EXPECT_FALSE(mask);
}

TEST(HtmlImageCache, JpegsNeverGetAMask) {
  std::uint8_t mode = tmLowerLeft;
  std::unique_ptr<TBitmap> mask;
  auto b = Load(MakeJpeg(16, 8, 200, 100, 50), mode, mask);
  ASSERT_TRUE(b);
  // The lower-left request passed in is overwritten, so callers must read the mode again after
  // loading.
  EXPECT_EQ(mode, tmNone);
  EXPECT_FALSE(mask);
  EXPECT_EQ(b->Width(), 16);
  const TColorRef c = b->Pixel(7, 4);
  // JPEG is lossy, so even a flat colour is compared with a tolerance.
  EXPECT_NEAR(RedOfRef(c), 200, 4);
  EXPECT_NEAR(GreenOfRef(c), 100, 4);
  EXPECT_NEAR(BlueOfRef(c), 50, 4);
}

TEST(HtmlImageCache, PngTransparencyFollowsTheStandard) {
  // Palette: entries whose alpha is 0 are transparent.
  PngSpec pal;
  pal.width = 4;
  pal.colorType = PNG_COLOR_TYPE_PALETTE;
  pal.plte = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // There are two alpha values for three colours; by the standard the missing third counts as
  // opaque. Index 1 alone is clear, which gives false, true, false, true for the row below.
  pal.trnsAlpha = {255, 0};
  pal.rows = {{0, 1, 2, 1}};
  // Truecolour: the key colour.
  PngSpec rgb;
  rgb.width = 3;
  rgb.colorType = PNG_COLOR_TYPE_RGB;
  rgb.trnsColor = png_color_16{0, 7, 8, 9, 0};
  rgb.rows = {{7, 8, 9, 1, 1, 1, 7, 8, 9}};
  PngSpec grey;
  grey.width = 2;
  // The first pixel equals this grey key, yet the expected result is tmNone with no mask: a grey
  // key is not turned into transparency.
  grey.trnsColor = png_color_16{0, 0, 0, 0, 5};
  grey.rows = {{5, 6}};
  struct Case {
    std::string bytes;
    std::uint8_t mode;
    std::vector<bool> clear;
  } cases[] = {
      {MakePng(pal), tmPngChunk, {false, true, false, true}},
      {MakePng(rgb), tmPngChunk, {true, false, true}},
      {MakePng(grey), tmNone, {}},
  };
  for (const Case& c : cases) {
    std::uint8_t mode = tmNone;
    std::unique_ptr<TBitmap> mask;
    ASSERT_TRUE(Load(c.bytes, mode, mask));
    EXPECT_EQ(mode, c.mode);
    // An empty `clear` stands for no mask, and the loop below then runs zero times, so the null
    // mask is not touched.
    EXPECT_EQ(static_cast<bool>(mask), !c.clear.empty());
    for (std::size_t x = 0; x < c.clear.size(); ++x)
      EXPECT_EQ(mask->MaskTransparent(static_cast<int>(x), 0), c.clear[x]);
  }
  // A transparency chunk after the first image data does not count.
  std::string raw = std::string(1, '\0') + "\x01\x02\x03";
  std::string trns;
  PutBe32(trns, 0);
  // The key 1, 2, 3 matches the sole pixel exactly, so honouring the late chunk would show up as a
  // mask.
  const std::string late = Signature() + Ihdr(1, 1, 8, 2) + Chunk("IDAT", Deflate(raw)) +
                           Chunk("tRNS", std::string("\0\1\0\2\0\3", 6)) + Chunk("IEND", "");
  TMemoryStream m(late);
  m.SetPosition(5);
  EXPECT_FALSE(PngTransparencyChunk(m));
  // The scan puts the stream back where the caller had it, even when it finds nothing.
  EXPECT_EQ(m.Position(), 5);
  std::uint8_t mode = tmNone;
  std::unique_ptr<TBitmap> mask;
  EXPECT_TRUE(Load(late, mode, mask));
  EXPECT_FALSE(mask);
  // Lengths that run past the data end the walk.
  std::string huge = Signature() + Ihdr(1, 1, 8, 3);
  // In 32-bit arithmetic, adding the 12 bytes of length, type and checksum gives 0xFFFFFFFC, a
  // step of -4, so a careless walk would go backwards.
  PutBe32(huge, 0xFFFFFFF0u);
  huge += "PLTE";
  TMemoryStream h(huge);
  EXPECT_FALSE(PngTransparencyChunk(h));
  TMemoryStream notPng(std::string("not a png at all, really"));
  EXPECT_FALSE(PngTransparencyChunk(notPng));
}

TEST(HtmlImageCache, UseCountsAndAgingFollowTheLoads) {
  TStringBitmapList cache;
  cache.SetKeepCount(5);
  EXPECT_TRUE(
      cache.AddObject("UNUSED.GIF", std::make_unique<TBitmapItem>(std::make_shared<TBitmap>(1, 1, 24), 0, nullptr)));
  EXPECT_TRUE(
      cache.AddObject("SHOWN.GIF", std::make_unique<TBitmapItem>(std::make_shared<TBitmap>(1, 1, 24), 0, nullptr)));
  EXPECT_FALSE(
      cache.AddObject("shown.gif", std::make_unique<TBitmapItem>(std::make_shared<TBitmap>(1, 1, 24), 0, nullptr)));
  // Adding a picture counts as its first use, so whoever adds it owes one ReleaseUse.
  EXPECT_EQ(cache.Item(cache.IndexOf("UNUSED.GIF")).UseCount, 1);
  cache.ReleaseUse("UNUSED.GIF");
  cache.ReleaseUse("NOT THERE");
  // Still cached after five more loads, freed at the sixth; the picture in use stays.
  for (int load = 1; load <= 5; ++load) cache.AgeCache();
  EXPECT_GE(cache.IndexOf("UNUSED.GIF"), 0);
  cache.AgeCache();
  EXPECT_EQ(cache.IndexOf("UNUSED.GIF"), -1);
  for (int load = 0; load < 50; ++load) cache.AgeCache();
  ASSERT_GE(cache.IndexOf("SHOWN.GIF"), 0);
  // Taking a picture makes it no longer idle.
  const int i = cache.IndexOf("SHOWN.GIF");
  // Idle loads are counted for pictures in use as well: 5 + 1 + 50 = 56. The use count is what
  // kept this one from being freed.
  EXPECT_EQ(cache.Item(i).IdleLoads, 56);
  auto picture = cache.TakePicture(i);
  EXPECT_EQ(cache.Item(i).IdleLoads, 0);
  EXPECT_EQ(cache.Item(i).UseCount, 2);
  // One release answers the original add and the other TakePicture, bringing the count from 2 to
  // 0.
  cache.ReleaseUse("SHOWN.GIF");
  cache.ReleaseUse("SHOWN.GIF");
  // SetKeepCount(0) frees at once what no document uses and has been idle.
  cache.SetKeepCount(0);
  EXPECT_GE(cache.IndexOf("SHOWN.GIF"), 0);  // idle 0
  cache.AgeCache();
  EXPECT_EQ(cache.IndexOf("SHOWN.GIF"), -1);
  EXPECT_TRUE(picture);  // whoever took it still holds it
  EXPECT_EQ(cache.KeepCount, 0);
}

TEST(HtmlImageCache, DrawingHelpersAndRegions) {
  TBitmap picture(2, 4, 24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) picture.SetPixel(x, y, RGBRef(10 * y, 0, 0));
  auto mask = TBitmap::NewMask(2, 4);
  mask->SetIndex(0, 2, 1);
  RecordingHtmlCanvas canvas;
  // The source part is 2 by 2 and comes from the bottom of the picture, rows 2 and 3. Doubled to 4
  // by 4, source pixel (0, 2), the masked one, covers the canvas corner at (0, 0).
  StretchMaskedDIB(canvas, 0, 0, picture, *mask, 2, 2, 4, 4);
  EXPECT_EQ(canvas.Calls[0], "picture 0,0,4,4 2x2 masked");
  EXPECT_EQ(canvas.At(0, 0), 0u);  // transparent: untouched
  EXPECT_EQ(canvas.At(3, 0), RGBRef(20, 0, 0));
  EXPECT_EQ(canvas.At(0, 3), RGBRef(30, 0, 0));
  // An empty source size draws nothing, so the number of recorded calls stays at one.
  StretchMaskedDIB(canvas, 0, 0, picture, *mask, 0, 0, 4, 4);
  EXPECT_EQ(canvas.Calls.size(), 1u);
  StretchBitmapDIB(canvas, 0, 0, nullptr, 4, 4);
  EXPECT_EQ(canvas.Calls.size(), 1u);
  canvas.IsMonochrome = true;
  DrawMaskedStretched(canvas, picture, mask.get(), 4, 4, 0, 0);
  EXPECT_EQ(canvas.Calls.size(), 1u);

  TBitmap runs(5, 2, 24);
  runs.SetPixel(1, 0, 0xFF);
  runs.SetPixel(2, 0, 0xFF);
  runs.SetPixel(4, 0, 0xFF);
  // Zero is the colour left out. Neighbours 1 and 2 join into one rectangle whose right edge, 3,
  // is exclusive; the gap at 3 starts another, and the blank second row adds none.
  const auto region = OpaqueRegion(runs, 0);
  ASSERT_EQ(region.size(), 2u);
  EXPECT_EQ(region[0], (THtmlRect{1, 0, 3, 1}));
  EXPECT_EQ(region[1], (THtmlRect{4, 0, 5, 1}));
  EXPECT_TRUE(OpaqueRegion(TBitmap(3, 3, 24), 0).empty());
}

TEST(HtmlImageCache, PaletteScreensGetReducedPictures) {
  // Screen depth is shared state that loading and DuplicatePalette both depend on. It has to go
  // back to 24, which the depth checks in the bitmap test above rely on.
  SetScreenColorDepth(8);
  std::uint8_t mode = 0;
  std::unique_ptr<TBitmap> mask;
  auto b = Load(MakeBmp(2, 2, 24, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}), mode, mask);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->BitsPerPixel(), 8);
  EXPECT_EQ(b->Palette, DocumentPalette());
  EXPECT_EQ(b->Pixel(1, 1), RGBRef(255, 0, 0));
  EXPECT_EQ(DuplicatePalette({1, 2, 3}).size(), 3u);
  SetScreenColorDepth(24);
  EXPECT_TRUE(DuplicatePalette({1, 2, 3}).empty());
}

}  // namespace
