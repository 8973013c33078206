// Writing PNG pictures: round trips of 1-, 4-, 8- and 24-bit bitmaps
// through our reader and through libpng, the chunks rebuilt or kept on
// saving, and the filter choice.
#include <gtest/gtest.h>
#include <png.h>

#include "html/png_image.h"
#include "tests/html/png_chunks.h"

using namespace qx;
using namespace qx::html;
using namespace qx::html::test;

namespace {

std::string Save(TPNGImage& png) {
  TMemoryStream m;
  png.SaveToStream(m);
  return m.Bytes();
}

// libpng's reading of a PNG as 8-bit RGB rows.
std::vector<TColorRef> LibpngPixels(const std::string& bytes, int& w, int& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return {};
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  std::vector<TColorRef> out;
  for (std::size_t i = 0; i + 2 < buffer.size(); i += 3) out.push_back(RGBRef(buffer[i], buffer[i + 1], buffer[i + 2]));
  return out;
}

std::vector<std::string> ChunkTypes(const std::string& bytes) {
  std::vector<std::string> types;
  std::size_t pos = 8;
  while (pos + 8 <= bytes.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
    const std::size_t len = (std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) | (std::size_t{p[2]} << 8) | p[3];
    types.push_back(bytes.substr(pos + 4, 4));
    pos += 12 + len;
  }
  return types;
}

TEST(HtmlPngWriter, BitmapsOfEveryDepthRoundTrip) {
  for (int bpp : {1, 4, 8, 24}) {
    TPNGImage png;
    static_cast<TBitmap&>(png) = TBitmap(11, 7, bpp);
    if (bpp <= 8)
      for (std::size_t i = 0; i < png.Palette.size(); ++i)
        png.Palette[i] =
            RGBRef(static_cast<int>(i * 13 % 256), static_cast<int>(255 - i), static_cast<int>(i * 5 % 256));
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 11; ++x) {
        if (bpp <= 8)
          png.SetIndex(x, y, (x * 3 + y * 5) % (1 << bpp));
        else
          png.SetPixel(x, y, RGBRef(x * 20, y * 30, (x ^ y) * 7));
      }
    const std::string bytes = Save(png);
    TPNGImage back;
    TMemoryStream m(bytes);
    ASSERT_NO_THROW(back.LoadFromStream(m)) << bpp;
    int w = 0, h = 0;
    const std::vector<TColorRef> oracle = LibpngPixels(bytes, w, h);
    ASSERT_EQ(w, 11) << bpp;
    ASSERT_EQ(h, 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 11; ++x) {
        ASSERT_EQ(back.Pixel(x, y), png.Pixel(x, y)) << bpp << " " << x << "," << y;
        ASSERT_EQ(oracle[static_cast<std::size_t>(y * 11 + x)], png.Pixel(x, y)) << bpp << " " << x << "," << y;
      }
    EXPECT_EQ(ChunkTypes(bytes).front(), "IHDR");
    EXPECT_EQ(ChunkTypes(bytes).back(), "IEND");
  }
}

TEST(HtmlPngWriter, ChunksKeptRebuiltOrLeftOut) {
  // A transparent truecolour image saved twice writes one tRNS chunk.
  std::string raw = std::string(1, '\0') + "\x01\x02\x03\x04\x05\x06";
  const std::string file = Signature() + Ihdr(2, 1, 8, 2) + Chunk("tEXt", std::string("a\0b", 3)) +
                           Chunk("tRNS", std::string("\0\1\0\2\0\3", 6)) + Chunk("tIME", "1234567") +
                           Chunk("IDAT", Deflate(raw)) + Chunk("IEND", "");
  TPNGImage png;
  TMemoryStream m(file);
  png.LoadFromStream(m);
  ASSERT_TRUE(png.Transparent);
  Save(png);
  const std::string twice = Save(png);
  const auto types = ChunkTypes(twice);
  EXPECT_EQ(std::count(types.begin(), types.end(), "tRNS"), 1);
  // The text chunk is kept but never written; the unknown ancillary one is.
  EXPECT_EQ(std::count(types.begin(), types.end(), "tEXt"), 0);
  EXPECT_EQ(std::count(types.begin(), types.end(), "tIME"), 1);
  int w = 0, h = 0;
  EXPECT_EQ(LibpngPixels(twice, w, h).size(), 2u);
  TPNGImage reread;
  TMemoryStream r(twice);
  reread.LoadFromStream(r);
  EXPECT_EQ(reread.TransparentColor, RGBRef(1, 2, 3));
  // Not transparent any more: every tRNS chunk goes.
  png.Transparent = false;
  const auto opaque = ChunkTypes(Save(png));
  EXPECT_EQ(std::count(opaque.begin(), opaque.end(), "tRNS"), 0);

  // An 8-bit bitmap without a palette writes no PLTE chunk.
  TPNGImage plain;
  static_cast<TBitmap&>(plain) = TBitmap(3, 2, 8);
  plain.Palette.clear();
  const auto noPalette = ChunkTypes(Save(plain));
  EXPECT_EQ(std::count(noPalette.begin(), noPalette.end(), "PLTE"), 0);
  EXPECT_EQ(plain.Chunks.Item(0).TypeText(), "IHDR");

  // A copy carries the chunks and the bitmap.
  TPNGImage copy;
  copy.Assign(png);
  EXPECT_EQ(copy.Chunks.Count(), png.Chunks.Count());
  EXPECT_EQ(copy.Pixel(1, 0), png.Pixel(1, 0));
  TPNGImage fresh;
  fresh.ResetChunks();
  EXPECT_EQ(fresh.Chunks.Count(), 3);
  EXPECT_EQ(fresh.Chunks.HeaderChunk()->BitDepth(), 2);
  EXPECT_EQ(fresh.Chunks.HeaderChunk()->ColorType(), 3);
}

TEST(HtmlPngWriter, FilterChoiceScoresRunsOfEqualBytes) {
  TPNGImage png;
  std::vector<std::uint8_t> prior(8, 0), out;
  // A rising ramp: Sub turns it into equal bytes.
  const std::vector<std::uint8_t> ramp = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(png.ChooseFilter(ramp, prior, 1, out), 1);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(prior, ramp);
  // The same row again: Up gives zeros, but Sub scores the same and comes first.
  EXPECT_EQ(png.ChooseFilter(ramp, prior, 1, out), 1);
  png.SetFilterSet(1 << 2);
  EXPECT_EQ(png.FilterSet, 5);
  EXPECT_EQ(png.ChooseFilter(ramp, prior, 1, out), 2);
  png.SetFilterSet(0);
  EXPECT_EQ(png.ChooseFilter(ramp, prior, 1, out), 0);
  // Short rows score nothing: None.
  png.SetFilterSet(0x1F);
  std::vector<std::uint8_t> shortPrior(3, 0);
  EXPECT_EQ(png.ChooseFilter({9, 9, 9}, shortPrior, 1, out), 0);
}

}  // namespace
