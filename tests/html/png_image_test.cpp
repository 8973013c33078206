// PNG pictures: every colour type and depth, interlaced or not, against
// fixtures written by libpng; filters, chunk order and gamma; transparency;
// and the errors of broken files.
#include "html/png_image.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/html/png_chunks.h"
#include "tests/imaging/png_fixture.h"

using namespace qx;
using namespace qx::html;
using namespace qx::html::test;
using qx::imaging::test::MakePng;
using qx::imaging::test::PngSpec;

namespace {

// Puts the bytes in a memory stream and loads from it. Exceptions pass through, so ErrorOf can
// sort them and the other tests can wrap the call in ASSERT_NO_THROW.
void Load(TPNGImage& png, const std::string& bytes) {
  TMemoryStream m(bytes);
  png.LoadFromStream(m);
}

// Turns the outcome of a load into one string that a table can compare: empty for success, the
// bare message for an EPNGImageException, and "other: " plus the message for another standard
// exception. The "other: " mark keeps an error from a lower layer from passing as one of the
// decoder's own.
std::string ErrorOf(const std::string& bytes) {
  TPNGImage png;
  try {
    Load(png, bytes);
  } catch (const EPNGImageException& e) {
    // The common heading is checked here once and cut off, so the expected texts in the tests hold
    // just the part that differs.
    const std::string prefix = "Portable Network Graphics format handler error\r\n\r\n";
    EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix);
    return std::string(e.what()).substr(prefix.size());
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
  return "";
}

// Samples per pixel by PNG colour type: 3 for RGB (2), 2 for grey with alpha (4), 4 for RGBA (6).
// Grey (0) and palette (3) fall through to 1.
int Samples(int type) { return type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1; }

TEST(HtmlPngImage, DecodesEveryColourTypeAndDepthLikeTheFile) {
  struct Case {
    int type, depth;
  } cases[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
               {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  // The fixed seed gives the same pictures on each run, so a failure can be repeated.
  std::mt19937 rng(5);
  for (const Case& c : cases)
    for (bool interlace : {false, true})
      for (auto [w, h] : {std::pair{3, 2}, std::pair{13, 9}, std::pair{1, 1}, std::pair{17, 4}}) {
        // The widths matter below 8 bits: at depth 1, rows of 13 and 17 pixels end inside a byte.
        // A 1x1 interlaced picture has pixels in the first pass alone, which leaves the other
        // passes empty.
        PngSpec s;
        s.width = w;
        s.height = h;
        s.depth = c.depth;
        s.colorType = c.type;
        s.interlace = interlace;
        // Largest sample value, capped at 8 bits because 16-bit samples are compared by their high
        // byte: 15 for depth 4, 255 for depths 8 and 16. For palette pictures it is also the last
        // index, so the palette built from it covers each index drawn below.
        const int maxValue = (1 << std::min(c.depth, 8)) - 1;
        if (c.type == 3)
          for (int i = 0; i <= maxValue; ++i)
            s.plte.push_back(
                png_color{static_cast<png_byte>(i * 7), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 3)});
        // Sample values per pixel (the high byte of 16-bit samples).
        std::vector<std::vector<int>> values(static_cast<std::size_t>(h));
        // Builds each row twice: as plain sample values for the comparison later, and as the
        // packed bytes that go into the file.
        for (int y = 0; y < h; ++y) {
          std::vector<png_byte> row;
          std::uint32_t acc = 0;
          int bits = 0;
          for (int x = 0; x < w; ++x)
            for (int k = 0; k < Samples(c.type); ++k) {
              const int v = static_cast<int>(rng() % static_cast<unsigned>(maxValue + 1));
              values[static_cast<std::size_t>(y)].push_back(v);
              if (c.depth >= 8) {
                row.push_back(static_cast<png_byte>(v));
                // The low byte is random and not recorded in values, so a decoder that let it
                // influence the colour would fail the comparison.
                if (c.depth == 16) row.push_back(static_cast<png_byte>(rng()));
              } else {
                // Packs small samples with the first pixel in the highest bits. At depth 2 the
                // samples 0, 1, 2, 3 take acc through 0, 1, 6 and 27, giving the byte 0x1B. Depths
                // 1, 2 and 4 divide 8, so bits reaches exactly 8 and no sample straddles two
                // bytes.
                acc = (acc << c.depth) | static_cast<std::uint32_t>(v);
                bits += c.depth;
                if (bits == 8) {
                  row.push_back(static_cast<png_byte>(acc));
                  acc = 0;
                  bits = 0;
                }
              }
            }
          // A row that ends inside a byte is moved up to the high bits. Three 2-bit samples 1, 2,
          // 3 leave acc at 27 with 6 bits, and the shift by 2 writes 108.
          if (bits) row.push_back(static_cast<png_byte>(acc << (8 - bits)));
          s.rows.push_back(row);
        }
        TPNGImage png;
        const std::string what = "type " + std::to_string(c.type) + " depth " + std::to_string(c.depth) +
                                 (interlace ? " interlaced " : " ") + std::to_string(w) + "x" + std::to_string(h);
        ASSERT_NO_THROW(Load(png, MakePng(s))) << what;
        ASSERT_EQ(png.Width(), w) << what;
        ASSERT_EQ(png.Height(), h) << what;
        // The bitmap has no 2-bit form, so depth 2 is held in 4 bits. 16-bit samples shrink to 8,
        // and the alpha types lose their alpha: type 4 is held like grey, type 6 like RGB.
        EXPECT_EQ(png.BitsPerPixel(), c.type == 2 || c.type == 6 ? 24
                                      : c.depth == 1             ? 1
                                      : c.depth <= 4             ? 4
                                                                 : 8)
            << what;
        // Holds for types 4 and 6 too: an alpha channel alone does not make the picture
        // transparent.
        EXPECT_FALSE(png.Transparent) << what;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const auto& v = values[static_cast<std::size_t>(y)];
            // Index of the pixel's first sample in the flat row: pixel 2 of an RGBA row starts at
            // 8. Alpha samples are stepped over but never compared.
            const std::size_t at = static_cast<std::size_t>(x * Samples(c.type));
            TColorRef expected;
            if (c.type == 3) {
              const png_color& p = s.plte[static_cast<std::size_t>(v[at])];
              expected = RGBRef(p.red, p.green, p.blue);
            } else if (c.type == 0 || c.type == 4) {
              // Stretches small grey samples to 0..255. The division is exact because 255 is a
              // multiple of 1, 3 and 15: at depth 2 the value 2 gives 170.
              const int g = c.depth >= 8 ? v[at] : v[at] * 255 / maxValue;
              expected = RGBRef(g, g, g);
            } else {
              expected = RGBRef(v[at], v[at + 1], v[at + 2]);
            }
            ASSERT_EQ(png.Pixel(x, y), expected) << what << " at " << x << "," << y;
          }
      }
}

// Rows with chosen filter bytes: a 4 x 3 truecolour picture.
std::string FilteredPng(const std::string& raw, const std::string& between = "", const std::string& after = "") {
  const std::string idat = Deflate(raw);
  // Cutting the compressed stream in the middle means neither data chunk can be decompressed
  // alone; the reader has to join them.
  const std::size_t half = idat.size() / 2;
  return Signature() + Ihdr(4, 3, 8, 2) + Chunk("IDAT", idat.substr(0, half)) + between +
         Chunk("IDAT", idat.substr(half)) + after + Chunk("IEND", "");
}

TEST(HtmlPngImage, EveryFilterTypeAndJoinedDataChunks) {
  // The same pixels written with each filter; Paeth ties go left, up, upper-left.
  const std::vector<std::vector<int>> pixels = {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120},
                                                {15, 25, 35, 45, 55, 65, 75, 85, 95, 105, 115, 125},
                                                {200, 0, 255, 1, 2, 3, 4, 5, 6, 250, 251, 252}};
  // Encodes the pixels with one filter type on all rows: a filter byte, then each byte less its
  // prediction. Decoding any of the five results must give the same picture.
  auto filtered = [&](int type) {
    std::string raw;
    // The row above the first one counts as zeros, as the PNG filters require.
    std::vector<int> prior(12, 0);
    for (const auto& row : pixels) {
      raw += static_cast<char>(type);
      for (int i = 0; i < 12; ++i) {
        // Neighbours are one pixel away, which is 3 bytes here, and count as zero left of the row.
        // They are unfiltered values, since the decoder predicts from bytes it has already
        // restored. For byte 3 of the second row a = 15, b = 40 and c = 10: Average predicts 27
        // and stores 18; Paeth has distances 30, 5 and 35, picks b and stores 5.
        const int a = i >= 3 ? row[static_cast<std::size_t>(i - 3)] : 0, b = prior[static_cast<std::size_t>(i)];
        const int c = i >= 3 ? prior[static_cast<std::size_t>(i - 3)] : 0;
        int pred = 0;
        if (type == 1) pred = a;
        if (type == 2) pred = b;
        if (type == 3) pred = (a + b) / 2;
        if (type == 4) {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          pred = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
        }
        // Differences wrap modulo 256: in the last row, Up turns 0 under 25 into 231.
        raw += static_cast<char>((row[static_cast<std::size_t>(i)] - pred) & 0xFF);
      }
      prior = row;
    }
    return raw;
  };
  for (int type = 0; type <= 4; ++type) {
    TPNGImage png;
    // Other chunks between the data chunks do not break the data.
    ASSERT_NO_THROW(Load(png, FilteredPng(filtered(type), Chunk("tIME", "1234567")))) << type;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const auto& r = pixels[static_cast<std::size_t>(y)];
        const std::size_t i = static_cast<std::size_t>(3 * x);
        EXPECT_EQ(png.Pixel(x, y), RGBRef(r[i], r[i + 1], r[i + 2])) << type << " " << x << "," << y;
      }
    // The unknown ancillary chunk stays in the list; data chunks are one.
    EXPECT_EQ(png.Chunks.Count(), 4);
    // The list reads IHDR, IDAT, tIME, IEND: the second data chunk joined the first, so tIME
    // follows it at index 2.
    EXPECT_EQ(png.Chunks.Item(2).TypeText(), "tIME");
  }
  std::string bad = filtered(0);
  // Byte 0 is the first row's filter byte, and 5 is one past the last defined type.
  bad[0] = 5;
  EXPECT_EQ(ErrorOf(FilteredPng(bad)), "The image could not be loaded because it uses an unknown set of filter types.");
}

TEST(HtmlPngImage, GammaBeforeTheDataAppliesAndAfterItIsIgnored) {
  std::string raw;
  // Each row is a zero filter byte and twelve samples of 128, 13 bytes in all.
  for (int y = 0; y < 3; ++y) raw += std::string(1, '\0') + std::string(12, '\x80');
  std::string gama;
  PutBe32(gama, 100000);  // 1.0: samples go through v^(1/2.2)
  const std::string before =
      Signature() + Ihdr(4, 3, 8, 2) + Chunk("gAMA", gama) + Chunk("IDAT", Deflate(raw)) + Chunk("IEND", "");
  TPNGImage png;
  Load(png, before);
  // Works out to 186 for a sample of 128, far enough from 128 to tell corrected pixels from
  // untouched ones.
  const int corrected = static_cast<int>(std::lround(255.0 * std::pow(128 / 255.0, 1 / 2.2)));
  EXPECT_EQ(png.Pixel(0, 0), RGBRef(corrected, corrected, corrected));
  TPNGImage late;
  Load(late, FilteredPng(raw, "", Chunk("gAMA", gama)));
  EXPECT_EQ(late.Pixel(1, 1), RGBRef(128, 128, 128));
  // A stored gamma of zero leaves the samples as they are, even though the chunk stands before the
  // data.
  std::string zero;
  PutBe32(zero, 0);
  TPNGImage none;
  Load(none, Signature() + Ihdr(4, 3, 8, 2) + Chunk("gAMA", zero) + Chunk("IDAT", Deflate(raw)) + Chunk("IEND", ""));
  EXPECT_EQ(none.Pixel(0, 0), RGBRef(128, 128, 128));
}

TEST(HtmlPngImage, OnlyTruecolourWithATransparencyChunkBecomesTransparent) {
  PngSpec rgb;
  rgb.width = 2;
  rgb.colorType = PNG_COLOR_TYPE_RGB;
  rgb.trnsColor = png_color_16{0, 1, 2, 3, 0};
  rgb.rows = {{1, 2, 3, 9, 9, 9}};
  TPNGImage png;
  Load(png, MakePng(rgb));
  EXPECT_TRUE(png.Transparent);
  EXPECT_EQ(png.TransparentColor, RGBRef(1, 2, 3));

  PngSpec rgb16 = rgb;
  rgb16.depth = 16;
  // The 16-bit key is reduced like the pixels, by its high bytes: 0x0102, 0x0304, 0x0506 become 1,
  // 3, 5.
  rgb16.trnsColor = png_color_16{0, 0x0102, 0x0304, 0x0506, 0};
  rgb16.rows = {{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}};
  TPNGImage png16;
  Load(png16, MakePng(rgb16));
  EXPECT_EQ(png16.TransparentColor, RGBRef(1, 3, 5));

  PngSpec rgba;
  rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  // Alpha 0 still yields the stored colour, not black or a background.
  rgba.rows = {{1, 2, 3, 0}};
  TPNGImage a;
  Load(a, MakePng(rgba));
  EXPECT_FALSE(a.Transparent);
  EXPECT_EQ(a.Pixel(0, 0), RGBRef(1, 2, 3));

  PngSpec pal;
  pal.colorType = PNG_COLOR_TYPE_PALETTE;
  pal.depth = 2;
  pal.plte = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  // Makes palette entry 0 fully transparent in the file; the picture must still load as opaque,
  // with entry 0 in its own colour.
  pal.trnsAlpha = {0};
  pal.width = 4;
  pal.rows = {{0x1B}};  // 0 1 2 3
  TPNGImage p;
  Load(p, MakePng(pal));
  EXPECT_FALSE(p.Transparent);
  // Four entries in the file, but the 4-bit bitmap has a palette of 16.
  EXPECT_EQ(p.Palette.size(), 16u);
  EXPECT_EQ(p.Pixel(0, 0), RGBRef(255, 0, 0));
  EXPECT_EQ(p.Pixel(1, 0), RGBRef(0, 255, 0));
  EXPECT_EQ(p.Pixel(2, 0), RGBRef(0, 0, 255));
  EXPECT_EQ(p.Pixel(3, 0), RGBRef(9, 9, 9));
}

TEST(HtmlPngImage, BrokenFilesFailWithTheirTexts) {
  std::string raw(13 * 3, '\0');
  for (int y = 0; y < 3; ++y) raw[static_cast<std::size_t>(13 * y)] = 0;
  const std::string idat = Chunk("IDAT", Deflate(raw));
  const std::string good = Signature() + Ihdr(4, 3, 8, 2) + idat + Chunk("IEND", "");
  // Baseline: the unbroken file loads, so the errors below come from what each case changes.
  EXPECT_EQ(ErrorOf(good), "");
  // Written by hand because Chunk stores the true length. This one is so near the 32-bit limit
  // that adding 16 to it in 32 bits would wrap to zero.
  std::string hugeLength = Signature() + Ihdr(4, 3, 8, 2);
  PutBe32(hugeLength, 0xFFFFFFF0u);
  hugeLength += "IDAT";
  // The length promises 5000 bytes, but two follow.
  std::string pastEnd = Signature() + Ihdr(4, 3, 8, 2);
  PutBe32(pastEnd, 5000);
  pastEnd += "IDATxx";
  // A header of 12 bytes instead of 13 gets the same message as a missing one.
  std::string shortHeader = Signature() + Chunk("IHDR", std::string(12, '\x01')) + idat + Chunk("IEND", "");
  // Some cases depend on small details. "ABCD" counts as critical because its first letter is
  // upper case. The palette "abcd" is invalid because 4 is not a multiple of 3. At 60000 x 60000
  // the pixels would need 10.8 billion bytes, more than 32 bits can count.
  struct Case {
    std::string bytes, error;
  } cases[] = {
      {"GIF89a" + good.substr(6), "Invalid Portable Graphics Network image, it has an invalid file header."},
      {Signature() + idat + Chunk("IEND", ""),
       "This PNG image is invalid, the IHDR chunk is either not present or it isn't the first chunk."},
      {shortHeader, "This PNG image is invalid, the IHDR chunk is either not present or it isn't the first chunk."},
      {Signature() + Ihdr(4, 3, 8, 2) + Chunk("IEND", ""),
       "The current image being loaded has no data and could not be loaded."},
      {Signature() + Ihdr(4, 3, 8, 2) + Chunk("ABCD", "x") + idat,
       "The currently being loaded image contains critical(s) chunk(s) not reconized by the decoder."},
      {Signature() + Ihdr(4, 3, 8, 2) + Chunk("IDAT", Deflate(raw), false),
       "Can't read the PNG image, it has corrupted data. "},
      {hugeLength, "Can't read the PNG image, it has corrupted data. "},
      {pastEnd, "Can't read the PNG image, it has corrupted data. "},
      {Signature() + Ihdr(4, 3, 8, 3) + idat + Chunk("IEND", ""),
       "The current image requeries a palette but it is not avaliable."},
      {Signature() + Ihdr(4, 3, 8, 3) + Chunk("PLTE", "abcd") + idat + Chunk("IEND", ""),
       "The current image being loaded has an invalid palette!"},
      {Signature() + Ihdr(4, 3, 8, 5) + idat + Chunk("IEND", ""),
       "Could not read the image because it has an unknown color type."},
      {Signature() + Ihdr(4, 3, 8, 2, 2) + idat + Chunk("IEND", ""), "The image has an unknown interlace method."},
      {Signature() + Ihdr(4, 3, 4, 2) + idat + Chunk("IEND", ""),
       "The image has a bit depth that its color type does not allow."},
      {Signature() + Ihdr(0, 3, 8, 2) + idat + Chunk("IEND", ""), "The image has a size that cannot be held."},
      {Signature() + Ihdr(60000, 60000, 8, 2) + idat + Chunk("IEND", ""), "The image has a size that cannot be held."},
  };
  // Messages are compared whole, so their spelling and the trailing space are part of what is
  // checked.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.bytes), c.error);
  // Broken compressed data is an error of the decompression stream.
  EXPECT_EQ(ErrorOf(Signature() + Ihdr(4, 3, 8, 2) + Chunk("IDAT", "garbage!") + Chunk("IEND", "")).substr(0, 7),
            "other: ");
  // Chunks after the end chunk are not read.
  TPNGImage png;
  // The same critical chunk fails the load when it stands before the data, so success here shows
  // that reading stops at IEND.
  Load(png, good + Chunk("ABCD", "x"));
  EXPECT_EQ(png.Chunks.Count(), 3);
}

TEST(HtmlPngImage, ReportsProgressWhileDrawing) {
  PngSpec s;
  s.width = 2;
  s.height = 4;
  s.rows.assign(4, {1, 2});
  TPNGImage png;
  std::vector<int> percents;
  // Set before loading, because the reports come from inside LoadFromStream.
  png.OnProgress = [&](int percent, const std::string& message) {
    EXPECT_EQ(message, "Drawing...");
    percents.push_back(percent);
  };
  Load(png, MakePng(s));
  // One report for each of the four rows, matching row * 100 / 4; the last is 75, and 100 is not
  // sent.
  EXPECT_EQ(percents, (std::vector<int>{0, 25, 50, 75}));
}

}  // namespace
