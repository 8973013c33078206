/*
 * Inverts small pictures in place or into a second picture and checks pixels, raw bits, palette
 * and progress reports. Formats with a colour palette are inverted by changing the palette, the
 * others by changing the stored bits, so the tests look at both.
 */
#include "imaging/image_transforms.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qx;
using namespace qx::imaging;

namespace {

// The remainder keeps an index within the format's depth: pixel (1, 2) gets 5, which becomes 1 at
// one bit a pixel and stays 5 at four.
void FillGradient(TDibGraphic& g) {
  for (int y = 0; y < g.GetHeight(); ++y)
    for (int x = 0; x < g.GetWidth(); ++x) {
      if (g.ImageFormat() == ifTrueColor)
        g.SetPixel(x, y, MakeColor(x * 40, y * 50, 200 - x));
      else
        g.SetPixelIndex(x, y, (x * 3 + y) % (1 << BitsPerPixelOf(g.ImageFormat())));
    }
}

std::vector<uint8_t> BitsOf(const TDibGraphic& g) { return {g.Bits(), g.Bits() + g.BitsSize()}; }

TEST(ImageTransforms, NegativeTwiceIsTheIdentityForEveryFormat) {
  for (int f = ifBlackWhite; f <= ifTrueColor; ++f) {
    SCOPED_TRACE(ImageFormatName(f));
    TDibGraphic g;
    g.NewImage(6, 3, static_cast<TImageFormat>(f), nullptr, 0, 0);
    FillGradient(g);
    const auto bits = BitsOf(g);
    const TLogPalette palette = g.LogPalette();
    const TRgbColor before = g.GetPixel(1, 2);
    TNegativeTransform t;
    t.Apply(g);
    const TRgbColor after = g.GetPixel(1, 2);
    // The mask drops the top byte, which the complement would otherwise set and which is no part
    // of the colour.
    EXPECT_EQ(after, ~before & 0xFFFFFF);
    if (f == ifColor16 || f == ifColor256)
      EXPECT_EQ(BitsOf(g), bits);  // only the palette changes
    else
      EXPECT_NE(BitsOf(g), bits);
    t.Apply(g);
    EXPECT_EQ(BitsOf(g), bits);
    EXPECT_EQ(g.LogPalette(), palette);
  }
}

TEST(ImageTransforms, IndexInversionOfGreyFormats) {
  TDibGraphic g;
  g.NewImage(2, 1, ifGray16, nullptr, 0, 0);
  g.SetPixelIndex(0, 0, 3);
  TNegativeTransform().Apply(g);
  // A grey index i becomes 15 - i: 3 gives 12, and the pixel that was not set, still 0, gives 15.
  EXPECT_EQ(g.GetPixelIndex(0, 0), 12);
  EXPECT_EQ(g.GetPixelIndex(1, 0), 15);
}

TEST(ImageTransforms, ApplyOnDestLeavesTheSource) {
  TDibGraphic src, dest;
  src.NewImage(2, 2, ifGray256, nullptr, 0, 0);
  src.SetPixelIndex(0, 0, 10);
  TNegativeTransform().ApplyOnDest(src, dest);
  EXPECT_EQ(src.GetPixelIndex(0, 0), 10);
  EXPECT_EQ(dest.GetPixelIndex(0, 0), 245);
}

TEST(ImageTransforms, ProgressInPercent) {
  std::vector<int> seen;
  TNegativeTransform t;
  t.OnProgress = [&](void*, int p) { seen.push_back(p); };
  TDibGraphic g;
  g.NewImage(3, 1, ifTrueColor, nullptr, 0, 0);
  t.Apply(g);
  // A single row has no steps between start and end; with five rows each report is a quarter
  // further on.
  EXPECT_EQ(seen, (std::vector<int>{0, 100}));
  seen.clear();
  g.NewImage(3, 5, ifGray256, nullptr, 0, 0);
  t.Apply(g);
  EXPECT_EQ(seen, (std::vector<int>{0, 25, 50, 75, 100}));
}

TEST(ImageTransforms, TheBaseRefusesApply) {
  TImageTransform t;
  TDibGraphic g;
  g.NewImage(1, 1, ifTrueColor, nullptr, 0, 0);
  try {
    t.Apply(g);
    FAIL();
  } catch (const EImageError& e) {
    EXPECT_STREQ(e.what(), "Method \"ApplyOnDest\" not implemented for TImageTransform class");
  }
  EXPECT_FALSE(g.GetEmpty());
}

}  // namespace
