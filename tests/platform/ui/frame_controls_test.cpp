// Edges, frame controls and transparent copies, read back from the pixels
// in the classic colours.
#include "platform/ui/frame_controls.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Draws edges, controls and keyed copies through a canvas onto a small white image, then compares
// single pixels with the classic palette. Each test gets a fresh image, and shapes drawn in one
// test mostly lie in areas of their own, so one does not colour the pixels read for another. The
// image is declared before the canvas that points to it, so it is built first and destroyed last.
struct FrameTest : ::testing::Test {
  ScopedClassicPalette classic;
  QImage img{40, 40, QImage::Format_RGB32};
  TCanvas c{&img};
  FrameTest() { img.fill(Qt::white); }
  TColor At(int x, int y) const { return c.Pixel(x, y); }
};

TEST_F(FrameTest, RaisedAndSunkenEdgesLightFromTheTopLeft) {
  // Right and bottom are exclusive: the rectangle covers pixels 0 to 9, so row 9 is the outer ring
  // and row 8 the inner. Column 3 keeps clear of the corners.
  TRect r{0, 0, 10, 10};
  DrawEdge(c, r, edgeRaised, unsigned(bfRect) | unsigned(bfAdjust));
  EXPECT_EQ(r, (TRect{2, 2, 8, 8})) << "two rings taken off";
  EXPECT_EQ(At(3, 0), ColorToRGB(cl3DLight));
  EXPECT_EQ(At(3, 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(At(3, 9), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(At(3, 8), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(5, 5), ColorToRGB(clWhite)) << "the middle is left alone";

  TRect s{20, 0, 30, 10};
  DrawEdge(c, s, edgeSunken, bfRect);
  EXPECT_EQ(At(23, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(23, 1), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(At(23, 9), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(s, (TRect{20, 0, 30, 10})) << "without bfAdjust the rectangle stays";

  TRect top{0, 20, 10, 30};
  DrawEdge(c, top, bdrRaisedInner, bfTop);
  EXPECT_EQ(At(5, 20), ColorToRGB(clBtnHighlight));
  // This pixel is on the left side, which bfTop does not ask for.
  EXPECT_EQ(At(0, 25), ColorToRGB(clWhite)) << "only the sides asked for";
}

TEST_F(FrameTest, CheckBoxRadioAndPushButton) {
  DrawFrameControl(c, {0, 0, 15, 15}, dfcButton, dfcsButtonCheck);
  int ink = 0;
  // Scans 2 to 12 of 0 to 14, leaving out the border, whose dark lines could count as ink.
  for (int y = 2; y < 13; ++y)
    for (int x = 2; x < 13; ++x) ink += At(x, y) == ColorToRGB(clWindowText);
  EXPECT_EQ(ink, 0) << "unchecked: an empty white box";
  EXPECT_EQ(At(7, 7), ColorToRGB(clWindow));
  DrawFrameControl(c, {20, 0, 35, 15}, dfcButton, unsigned(dfcsButtonCheck) | unsigned(dfcsChecked));
  ink = 0;
  for (int y = 22 - 20; y < 13; ++y)
    for (int x = 22; x < 33; ++x) ink += At(x, y) == ColorToRGB(clWindowText);
  EXPECT_GT(ink, 10) << "checked: a tick";

  DrawFrameControl(c, {0, 20, 10, 30}, dfcButton, unsigned(dfcsButtonRadio) | unsigned(dfcsChecked));
  EXPECT_EQ(At(5, 25), ColorToRGB(clWindowText)) << "the dot in the middle";
  DrawFrameControl(c, {20, 20, 30, 30}, dfcButton, dfcsButtonRadio);
  EXPECT_EQ(At(25, 25), ColorToRGB(clWindow));

  // A new QImage is uninitialised, so these pixels are defined only if the button paints them.
  QImage b(20, 10, QImage::Format_RGB32);
  TCanvas bc(&b);
  DrawFrameControl(bc, {0, 0, 20, 10}, dfcButton, dfcsButtonPush);
  EXPECT_EQ(bc.Pixel(10, 5), ColorToRGB(clBtnFace));
  EXPECT_EQ(bc.Pixel(10, 9), ColorToRGB(cl3DDkShadow)) << "raised";
  DrawFrameControl(bc, {0, 0, 20, 10}, dfcButton, unsigned(dfcsButtonPush) | unsigned(dfcsPushed));
  EXPECT_EQ(bc.Pixel(10, 0), ColorToRGB(clWindowFrame)) << "pushed";
  EXPECT_EQ(bc.Pixel(10, 1), ColorToRGB(clBtnShadow));
}

TEST_F(FrameTest, TransparentCopyLeavesTheKeyColourOut) {
  QImage bitmap(3, 1, QImage::Format_RGB32);
  bitmap.setPixel(0, 0, qRgb(255, 0, 255));
  bitmap.setPixel(1, 0, qRgb(0, 0, 255));
  bitmap.setPixel(2, 0, qRgb(255, 0, 255));
  // Green is in neither bitmap colour, so a skipped pixel differs from a copied one.
  img.fill(Qt::green);
  DrawTransparent(c, 5, 5, bitmap);
  EXPECT_EQ(At(5, 5), RGBColor(0, 255, 0));
  EXPECT_EQ(At(6, 5), RGBColor(0, 0, 255));
  EXPECT_EQ(At(7, 5), RGBColor(0, 255, 0));
  // Partly outside the image: the rest is copied, nothing breaks.
  DrawTransparent(c, -1, 39, bitmap, RGBColor(255, 0, 255));
  // Bitmap column 1 lands at -1 + 1 = 0, on the last row.
  EXPECT_EQ(At(0, 39), RGBColor(0, 0, 255));
}

}  // namespace
}  // namespace qx
