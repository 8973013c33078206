// Placement of view windows between the fractions of the view area and
// pixels.
#include <gtest/gtest.h>

#include "shell/views/view_base.h"

using namespace qx::shell;

namespace {

TEST(ViewPlacement, FractionsToPixels) {
  const TViewArea area{1000, 600, 30, 70};
  EXPECT_EQ(PixelsOfFractions({0.0, 0.55, 1.0, 1.0}, area, true), (TPixelPlace{0, 330, 1000, 270}));
  EXPECT_EQ(PixelsOfFractions({0.0, 0.55, 1.0, 1.0}, area, false), (TPixelPlace{30, 400, 1000, 270}));
  // Ties go to the even pixel.
  EXPECT_EQ(PixelsOfFractions({0.0005, 0.0, 1.0, 1.0}, {1000, 1000, 0, 0}, true).X, 0);
  EXPECT_EQ(PixelsOfFractions({0.0015, 0.0, 1.0, 1.0}, {1000, 1000, 0, 0}, true).X, 2);
  // Fractions far out of range stay within 32 bits.
  TPixelPlace far = PixelsOfFractions({-1e12, 0.0, 1e12, 1.0}, area, false);
  EXPECT_LT(far.X, -2000000000);
  EXPECT_EQ(far.W, INT32_MAX);
}

// Edges that meet, or cross, as the placement dialog lets them (an emptied
// field reads as 0), place a window of the area's least size.
TEST(ViewPlacement, EdgesThatMeetStillPlaceAWindowToUse) {
  const TViewArea area{1000, 600, 30, 70, 88, 26};
  for (const TFractions f : {TFractions{0.0, 0.0, 0.0, 0.0}, TFractions{0.5, 0.25, 0.5, 0.25},
                             TFractions{0.6, 0.5, 0.4, 0.3}, TFractions{0.0, 0.0, 0.01, 0.01}}) {
    const TPixelPlace p = PixelsOfFractions(f, area, false);
    EXPECT_EQ(p.X, 30 + static_cast<int>(f.Left * 1000));
    EXPECT_EQ(p.W, 88);
    EXPECT_EQ(p.H, 26);
  }
  EXPECT_EQ(PixelsOfFractions({0.0, 0.0, 0.5, 0.5}, area, true), (TPixelPlace{0, 0, 500, 300}));
}

TEST(ViewPlacement, ReadingAndPlacingAgainDoesNotMoveTheWindow) {
  const TViewArea area{1019, 641, 13, 57};
  for (bool child : {true, false}) {
    SCOPED_TRACE(child);
    TFractions f{0.1234, 0.25, 0.6789, 0.95};
    TPixelPlace first = PixelsOfFractions(f, area, child);
    TPixelPlace p = first;
    for (int round = 0; round < 5; ++round) p = PixelsOfFractions(FractionsOfPixels(p, area, child), area, child);
    EXPECT_EQ(p, first);
    TFractions back = FractionsOfPixels(first, area, child);
    EXPECT_NEAR(back.Left, f.Left, 1.0 / area.Width);
    EXPECT_NEAR(back.Bottom, f.Bottom, 1.0 / area.Height);
  }
  // An empty view area gives zeros rather than a division by zero.
  TFractions z = FractionsOfPixels({5, 5, 5, 5}, {0, 0, 0, 0}, true);
  EXPECT_EQ(z.Left, 0.0);
  EXPECT_EQ(z.Bottom, 0.0);
}

}  // namespace
