// Hue/saturation/luminance conversion, border lines and the ten frame
// styles drawn on an image (plain from system colours and tinted from grey),
// and the life of the shared blink list.
#include "controls/common_3d.h"

#include <gtest/gtest.h>

#include <QImage>

namespace qx {
namespace {

// Checks the colour conversions as plain functions, then paints frames with a TCanvas on a 10 by
// 10 image and reads single pixels back. Each painted rectangle is compared as well: the paint
// functions return what is left inside the frame, so a wrong width shows even where the colours
// agree. The image starts in a colour that no frame uses, which makes untouched pixels
// recognisable. The blink list is shared state of the whole program, so its test needs it absent
// at the start and must empty and release it at the end.
TEST(Common3dTest, HueSatLumTable) {
  ScopedClassicPalette palette;
  struct Case {
    TColor color;
    THueSatLum want;
  } toHsl[] = {
      {clRed, {0, 240, 120}},
      {clWhite, {0, 0, 240}},
      {clBlack, {0, 0, 0}},
      {clBlue, {160, 240, 120}},
      {clLime, {80, 240, 120}},
      {clGray, {0, 0, 120}},
      {clBtnFace, {0, 0, 181}},  // the resolved system colour, 192 grey
      {RGBColor(255, 128, 0), {20, 240, 120}},
  };
  for (const Case& c : toHsl) EXPECT_EQ(ColorToHueSatLum(c.color), c.want) << std::hex << c.color;

  // The way back is not an exact inverse. Hue 160 of 239 is 4.017 sixths of the circle, and the
  // 0.017 past pure blue gives 0.017 * 255, about 4, of red. Without saturation the expected
  // channels fit l * 255 / 240: 8 gives 8.5 and 24 gives 25.5, one tie going down and one up.
  struct Back {
    int h, s, l;
    TColor want;
  } toRgb[] = {
      {0, 240, 120, clRed},
      {160, 240, 120, RGBColor(4, 0, 255)},  // hue is read on a 239 scale: only about blue
      {0, 0, 8, RGBColor(8, 8, 8)},          // 8.5 rounds to the even 8
      {0, 0, 24, RGBColor(26, 26, 26)},      // 25.5 rounds to the even 26
      {0, 0, 255, clWhite},                  // luminance above 240: channels limited
      {0, 240, 250, clWhite},
      {0, 0, 0, clBlack},
  };
  for (const Back& b : toRgb) EXPECT_EQ(HueSatLumToColor(b.h, b.s, b.l), b.want) << b.h << "," << b.s << "," << b.l;
}

class FrameTest : public ::testing::Test {
 protected:
  static constexpr TColor kBack = clFuchsia;
  void SetUp() override {
    image_ = QImage(10, 10, QImage::Format_RGB32);
    image_.fill(ToQColor(kBack));
    canvas_.SetTarget(&image_);
  }
  TColor At(int x, int y) const { return canvas_.Pixel(x, y); }
  // Members are destroyed in reverse order, so the canvas goes before the image it points to, and
  // the palette stays in force until both are gone.
  ScopedClassicPalette palette_;
  QImage image_;
  TCanvas canvas_;
};

TEST_F(FrameTest, EdgeLinesLeaveOutTheirEndPoints) {
  // Right and bottom are exclusive, so the lines cover 0 to 9. Only the painted sides move in:
  // left and top become 1, right and bottom stay 10.
  const TRect r = PaintEdgeLines(canvas_, {0, 0, 10, 10}, clRed, clBlue, SideBit(sdLeft) | SideBit(sdTop));
  EXPECT_EQ(r, (TRect{1, 1, 10, 10}));
  EXPECT_EQ(At(0, 9), clRed);
  EXPECT_EQ(At(9, 0), clRed);
  EXPECT_EQ(At(9, 9), kBack);
  EXPECT_EQ(At(1, 1), kBack);

  // The image is not refilled here. The red lines of the first call lie in row 0 and column 0,
  // under the new bands, and none of the pixels read below is on them.
  const TRect r2 = PaintEdgeBands(canvas_, {0, 0, 10, 10}, clGreen, clNavy, 3, kAllSides);
  EXPECT_EQ(r2, (TRect{3, 3, 7, 7}));
  EXPECT_EQ(At(2, 2), clGreen);
  EXPECT_EQ(At(7, 7), clNavy);
  EXPECT_EQ(At(3, 3), kBack);
}

TColor Grey(int g) { return RGBColor(g, g, g); }

TEST_F(FrameTest, EveryStyleOnAllSides) {
  const TColor F = clBlack, S = Grey(128), H = clWhite, L3 = Grey(223), T = clBlack, DK = Grey(64), B = kBack;
  // The pixel at (9,0) tells which side owns the corner: in fsStatus it has the colour of the
  // right side, not of the top. For one-pixel styles (1,1) and (8,8) already belong to the inside
  // and keep the background. fsGroove and fsBump leave (8,8) unpainted too, although their inside
  // ends before it.
  struct Case {
    TFrameStyle style;
    bool tinted;
    TRect inside;
    TColor topLeft, bottomRight, topRight, inner, innerBottomRight;  // (0,0) (9,9) (9,0) (1,1) (8,8)
  } cases[] = {
      {fsNone, false, {0, 0, 10, 10}, B, B, B, B, B},
      {fsFlat, false, {1, 1, 9, 9}, F, F, F, B, B},
      {fsStatus, false, {1, 1, 9, 9}, S, H, H, B, B},
      {fsPopup, false, {1, 1, 9, 9}, H, S, S, B, B},
      {fsGroove, false, {2, 2, 8, 8}, S, S, S, H, B},
      {fsBump, false, {2, 2, 8, 8}, H, H, H, S, B},
      {fsRaised, false, {2, 2, 8, 8}, L3, T, T, H, S},
      {fsLowered, false, {2, 2, 8, 8}, S, H, H, T, L3},
      {fsButtonUp, false, {2, 2, 8, 8}, H, DK, DK, L3, S},
      {fsButtonDown, false, {2, 2, 8, 8}, T, T, T, S, S},
      // Tinted from grey (luminance 120): L-100 21, L-50 74, L+40 170, L+50 181, L+100 234.
      {fsNone, true, {0, 0, 10, 10}, B, B, B, B, B},
      {fsFlat, true, {1, 1, 9, 9}, Grey(74), Grey(74), Grey(74), B, B},
      {fsStatus, true, {1, 1, 9, 9}, Grey(74), Grey(234), Grey(234), B, B},
      {fsPopup, true, {1, 1, 9, 9}, Grey(234), Grey(74), Grey(74), B, B},
      {fsGroove, true, {2, 2, 8, 8}, Grey(74), Grey(74), Grey(74), Grey(234), B},
      {fsBump, true, {2, 2, 8, 8}, Grey(234), Grey(234), Grey(234), Grey(74), B},
      {fsLowered, true, {2, 2, 8, 8}, Grey(74), Grey(234), Grey(234), Grey(21), Grey(181)},
      {fsRaised, true, {2, 2, 8, 8}, Grey(181), Grey(21), Grey(21), Grey(234), Grey(74)},
      {fsButtonUp, true, {2, 2, 8, 8}, Grey(234), Grey(21), Grey(21), Grey(170), Grey(74)},
      {fsButtonDown, true, {2, 2, 8, 8}, Grey(21), Grey(21), Grey(21), Grey(74), Grey(74)},
  };
  for (const Case& c : cases) {
    // Without a fresh fill the frame of the case before would remain, and the cases that expect
    // background, fsNone above all, would fail.
    image_.fill(ToQColor(kBack));
    // Tinted colours shift the luminance of the base and convert back. Grey 128 has luminance 120,
    // so L-50 is 70, and 70 * 255 / 240 = 74.4 gives 74; L+100 is 220, which gives 233.75 and so
    // 234.
    const TRect r = c.tinted ? PaintTintedFrameStyleAll(canvas_, {0, 0, 10, 10}, clGray, c.style)
                             : PaintFrameStyleAll(canvas_, {0, 0, 10, 10}, c.style);
    SCOPED_TRACE(::testing::Message() << "style " << c.style << (c.tinted ? " tinted" : " plain"));
    EXPECT_EQ(r, c.inside);
    EXPECT_EQ(At(0, 0), c.topLeft);
    EXPECT_EQ(At(9, 9), c.bottomRight);
    EXPECT_EQ(At(9, 0), c.topRight);
    EXPECT_EQ(At(1, 1), c.inner);
    EXPECT_EQ(At(8, 8), c.innerBottomRight);
    EXPECT_EQ(At(5, 5), kBack);  // the inside is never painted
  }
}

TEST_F(FrameTest, EtchedCornersJoinWhereSidesAreMissing) {
  // With only the top side, the groove takes two rows and nothing from the other sides, hence an
  // inside from (0,2).
  const TRect r = PaintFrameStyle(canvas_, {0, 0, 10, 10}, fsGroove, SideBit(sdTop));
  EXPECT_EQ(r, (TRect{0, 2, 10, 10}));
  EXPECT_EQ(At(0, 0), Grey(128));
  EXPECT_EQ(At(0, 1), clWhite);  // the highlight turns the corner where no left side follows
  EXPECT_EQ(At(9, 0), Grey(128));
  EXPECT_EQ(At(0, 5), kBack);

  image_.fill(ToQColor(kBack));
  PaintFrameStyle(canvas_, {0, 0, 10, 10}, fsBump, SideBit(sdRight));
  EXPECT_EQ(At(8, 9), clWhite);  // (right - 2, bottom - 1) takes the first colour
  EXPECT_EQ(At(9, 0), clWhite);
}

TEST_F(FrameTest, KeyFramesAreTheButtonStyles) {
  // The last argument chooses the style: false gives the 64 that the table has at (9,9) for
  // fsButtonUp, true the 21 at (0,0) for the tinted fsButtonDown. The second frame paints over the
  // first, so no refill is needed.
  EXPECT_EQ(PaintKeyFrame(canvas_, {0, 0, 10, 10}, false), (TRect{2, 2, 8, 8}));
  EXPECT_EQ(At(9, 9), Grey(64));
  EXPECT_EQ(PaintTintedKeyFrame(canvas_, {0, 0, 10, 10}, clGray, true), (TRect{2, 2, 8, 8}));
  EXPECT_EQ(At(0, 0), Grey(21));
}

TEST(Common3dTest, LayeredBorderContentRect) {
  TBorderLayers b;
  b.FrameSides = SideBit(sdBottom);
  b.Outer = fsRaised;
  b.Inner = fsStatus;
  b.BevelWidth = 3;
  b.Width = 4;
  b.Sides = SideBit(sdLeft) | SideBit(sdTop);
  // The bottom loses one pixel to its frame line (50 to 49), and the layers take 5 from the left
  // and top only. With true, Width comes off all four sides whatever Sides holds: 5 + 4 = 9, 100 -
  // 4 = 96, 49 - 4 = 45.
  EXPECT_EQ(BorderContentRect({0, 0, 100, 50}, b, false), (TRect{5, 5, 100, 49}));
  EXPECT_EQ(BorderContentRect({0, 0, 100, 50}, b, true), (TRect{9, 9, 96, 45}));
  EXPECT_EQ(MakeAngledFont(TFont{}, 90).Orientation, 900);
  EXPECT_EQ(SmallerOf(3, -2), -2);
  EXPECT_EQ(LargerOf(3, -2), 3);
}

// Records the phases it is told. A control whose BlinkQuery answers false stays attached but is
// told none.
class CountingControl : public TBlinkingControl {
 public:
  bool blinking = true;
  std::vector<int> phases;
  bool BlinkQuery() const override { return blinking; }
  void BlinkPhaseChanged(int phase) override { phases.push_back(phase); }
};

TEST(Common3dTest, BlinkListTicksAndIsFreedWhenEmpty) {
  // The intervals checked below are those of a new list, so one left over from another test has to
  // stop this test at once.
  ASSERT_EQ(BlinkingList(), nullptr);
  CountingControl a, b;
  b.blinking = false;
  TBvBlinkingControlsList& list = EnsureBlinkingList();
  list.Attach(&a);
  list.Attach(&b);
  EXPECT_EQ(list.Timer().Interval(), 500);
  list.SetOnInterval(200);
  list.Tick();
  EXPECT_EQ(list.Timer().Interval(), 500);  // entering the normal phase: the off interval
  list.Tick();
  EXPECT_EQ(list.Timer().Interval(), 200);
  EXPECT_EQ(a.phases, (std::vector<int>{0, 1}));
  EXPECT_TRUE(b.phases.empty());
  ReleaseBlinkingList();
  EXPECT_NE(BlinkingList(), nullptr);  // never freed while it holds a control
  // Both controls have to leave before the release can free the list; after that the reference
  // must not be used.
  list.Detach(&a);
  list.Detach(&b);
  ReleaseBlinkingList();
  EXPECT_EQ(BlinkingList(), nullptr);
}

}  // namespace
}  // namespace qx
