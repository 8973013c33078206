// Colour reduction: the cube and fast lookups, nearest-colour and
// Floyd-Steinberg engines with their serpentine order, the octree palette
// and the reductions for palette screens.
#include "html/dither.h"

#include <gtest/gtest.h>

#include <set>

using namespace qx;
using namespace qx::html;

namespace {

TEST(HtmlDither, CubeLevelsAndPalette) {
  TNetscapeColorLookup cube;
  struct Case {
    int in, level;
  } cases[] = {{0, 0}, {47, 0}, {48, 1}, {100, 2}, {252, 5}, {255, 5}};
  for (const Case& c : cases) {
    int r = c.in, g = 0, b = 0;
    EXPECT_EQ(cube.MatchColour(r, g, b), c.level * 36) << c.in;
    EXPECT_EQ(r, c.level * 51);
  }
  const auto p = CubePalette();
  ASSERT_EQ(p.size(), 216u);
  EXPECT_EQ(p[1 * 36 + 2 * 6 + 3], RGBRef(51, 102, 153));
}

TEST(HtmlDither, FastLookupRemembersCellsAndPrefersLowIndices) {
  TFastColorLookup lookup({RGBRef(0, 0, 0), RGBRef(100, 100, 100), RGBRef(100, 100, 100), RGBRef(200, 0, 0)});
  EXPECT_EQ(lookup.ColourCount, 4);
  int r = 100, g = 100, b = 100;
  EXPECT_EQ(lookup.MatchColour(r, g, b), 1);  // exact, the lower of two equal entries
  // Two colours of one 5-5-5 cell get the index found for the first.
  r = 150, g = 50, b = 50;
  const int first = lookup.MatchColour(r, g, b);
  EXPECT_EQ(first, 1);  // 150 from the grey and from the red: the lower index
  r = 151, g = 49, b = 54;
  EXPECT_EQ(lookup.MatchColour(r, g, b), first);
  EXPECT_EQ(r, 100);
  TFastColorLookup empty({});
  EXPECT_EQ(empty.ColourCount, 0);
}

TEST(HtmlDither, RowsRunInSerpentineOrder) {
  TNetscapeColorLookup cube;
  TDitherEngine engine(3, cube);
  std::vector<int> columns;
  for (int row = 0; row < 2; ++row) {
    while (engine.Column >= 0 && engine.Column < 3) {
      columns.push_back(engine.Column);
      int r = 0, g = 0, b = 0;
      engine.DitherPixel(r, g, b);
    }
    engine.NextRow();
  }
  EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 2, 1, 0}));
}

TEST(HtmlDither, ErrorDiffusionSpreadsSevenThreeFiveOne) {
  // A black and white palette: grey 100 gives white where the carried error
  // reaches the middle and black elsewhere.
  TFastColorLookup bw({RGBRef(0, 0, 0), RGBRef(255, 255, 255)});
  TFloydSteinbergEngine engine(4, bw);
  std::vector<int> out;
  for (int row = 0; row < 2; ++row) {
    std::vector<int> line(4);
    while (engine.Column >= 0 && engine.Column < 4) {
      const int x = engine.Column;
      int r = 100, g = 100, b = 100;
      line[static_cast<std::size_t>(x)] = engine.DitherPixel(r, g, b);
    }
    out.insert(out.end(), line.begin(), line.end());
    engine.NextRow();
  }
  // Row 1, left to right: 100 -> black (7 x 100 carried: +44), 144 -> white
  // (-777: -48), 52 -> black, 123 -> black. Row 2, right to left, reads the
  // errors left below: 100 + 667/16 = 142 -> white, 84 -> black, 118 -> black,
  // 162 -> white.
  EXPECT_EQ(out, (std::vector<int>{0, 1, 0, 0, 1, 0, 0, 1}));
}

TEST(HtmlDither, UniformPicturesMatchedExactlyStayUniform) {
  TBitmap b(7, 5, 24);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) b.SetPixel(x, y, RGBRef(51, 102, 153));
  for (int mode : {NearestColour, ErrorDiffusion}) {
    auto r = ReduceColours(b, CubeColours, mode);
    ASSERT_EQ(r->BitsPerPixel(), 8);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(r->Index(x, y), 1 * 36 + 2 * 6 + 3);
  }
}

TEST(HtmlDither, UnsupportedReductionsGiveBlankPictures) {
  TBitmap b(3, 2, 8);
  b.Palette.assign(256, RGBRef(9, 9, 9));
  auto blank = ReduceColours(b, 2, ErrorDiffusion);
  EXPECT_EQ(blank->Width(), 3);
  EXPECT_EQ(blank->BitsPerPixel(), 8);
  EXPECT_TRUE(blank->Palette.empty());
  EXPECT_EQ(b.BitsPerPixel(), 24);  // reading converted the source
  EXPECT_TRUE(ReduceColours(b, CubeColours, 7)->Palette.size() == 216);
  EXPECT_EQ(ReduceColours(b, KeepColours, 0)->BitsPerPixel(), 24);
  // The document palette is empty on true-colour screens.
  auto none = ReduceColours(b, DocumentColours, ErrorDiffusion);
  EXPECT_EQ(none->Index(0, 0), 0);
  EXPECT_FALSE(ReduceForScreen(nullptr));
  TBitmap empty;
  EXPECT_FALSE(ReduceForScreen(&empty));
}

TEST(HtmlDither, OctreeKeepsFewColoursExactlyAndTheSystemColours) {
  TBitmap b(4, 4, 24);
  const TColorRef colours[3] = {RGBRef(10, 20, 30), RGBRef(200, 100, 0), RGBRef(7, 7, 250)};
  for (int i = 0; i < 16; ++i) b.SetPixel(i % 4, i / 4, colours[i % 3]);
  const auto p = QuantizedPalette(b, 256, 8, true);
  ASSERT_EQ(p.size(), 256u);
  EXPECT_EQ(p[0], SystemPalette()[0]);
  EXPECT_EQ(p[255], SystemPalette()[19]);
  const std::set<TColorRef> quantized(p.begin() + 10, p.begin() + 13);
  EXPECT_EQ(quantized, (std::set<TColorRef>{colours[0], colours[1], colours[2]}));
  EXPECT_EQ(p[13], kBlackRef);  // entries beyond the leaves are black
  // Fewer leaves allowed than colours: the deepest nodes merge.
  TBitmap many(16, 16, 24);
  for (int i = 0; i < 256; ++i) many.SetPixel(i % 16, i / 16, RGBRef(i, 255 - i, (i * 7) & 0xFF));
  EXPECT_LE(QuantizedPalette(many, 8, 8, false).size(), 8u);
  auto reduced = ReduceColours(many, QuantizedColours, ErrorDiffusion);
  EXPECT_EQ(reduced->Palette.size(), 256u);
}

TEST(HtmlDither, PaletteScreensReduceToTheirColours) {
  TBitmap b(2, 2, 24);
  b.SetPixel(0, 0, RGBRef(255, 0, 0));
  SetScreenColorDepth(8);
  auto doc = ReduceForScreen(&b);
  EXPECT_EQ(doc->Palette, DocumentPalette());
  SetScreenColorDepth(4);
  auto sys = ReduceForScreen(&b);
  EXPECT_EQ(sys->Palette, SystemPalette());
  EXPECT_EQ(sys->Pixel(0, 0), RGBRef(255, 0, 0));
  SetScreenColorDepth(24);
}

}  // namespace
