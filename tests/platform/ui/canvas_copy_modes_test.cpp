// The canvas's pattern-invert, destination-invert and merge-paint copy
// modes, the inverting focus rectangle, and the application's hint.
#include <gtest/gtest.h>

#include "platform/ui/application.h"
#include "platform/ui/canvas.h"

namespace {

using namespace qx;

QImage Filled(int w, int h, TColor c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(ToQColor(c));
  return img;
}

TEST(CopyModes, PatternAndDestinationInvertAndMergePaint) {
  QImage src = Filled(2, 2, RGBColor(0x0F, 0xF0, 0x00));
  TCanvas source(&src);
  QImage dst = Filled(2, 2, RGBColor(0x30, 0x30, 0x30));
  TCanvas c(&dst);
  c.CopyMode = cmDstInvert;
  // Right and bottom are exclusive, so this rectangle is the single pixel (0, 0). Each copy in
  // this test changes a different pixel of the 2 by 2 image.
  c.CopyRect(TRect{0, 0, 1, 1}, source, TRect{0, 0, 1, 1});
  EXPECT_EQ(c.Pixel(0, 0), RGBColor(0xCF, 0xCF, 0xCF));
  EXPECT_EQ(c.Pixel(1, 1), RGBColor(0x30, 0x30, 0x30));
  c.CopyMode = cmPatInvert;
  c.Brush.Color = RGBColor(0xFF, 0x00, 0x0F);
  c.CopyRect(TRect{1, 0, 2, 1}, source, TRect{0, 0, 1, 1});
  // Destination XOR brush colour, by channel: 30 ^ FF = CF, 30 ^ 00 = 30, 30 ^ 0F = 3F. The source
  // does not enter into it.
  EXPECT_EQ(c.Pixel(1, 0), RGBColor(0xCF, 0x30, 0x3F));
  c.CopyMode = cmMergePaint;  // not source, or destination
  c.CopyRect(TRect{0, 1, 1, 2}, source, TRect{0, 0, 1, 1});
  EXPECT_EQ(c.Pixel(0, 1), RGBColor(0xF0 | 0x30, 0x0F | 0x30, 0xFF));
}

TEST(CopyModes, PatternInvertTilesTheBrushPattern) {
  QImage dst = Filled(4, 1, clBlack);
  TCanvas c(&dst);
  // The pattern takes the place of the brush colour. XOR onto black leaves the pattern itself, so
  // white returning at x = 2 shows that it repeats every 2 pixels.
  c.BrushPattern = QImage(2, 1, QImage::Format_RGB32);
  c.BrushPattern.setPixel(0, 0, qRgb(255, 255, 255));
  c.BrushPattern.setPixel(1, 0, qRgb(0, 0, 0));
  c.CopyMode = cmPatInvert;
  c.CopyRect(TRect{0, 0, 4, 1}, c, TRect{0, 0, 4, 1});
  EXPECT_EQ(c.Pixel(0, 0), clWhite);
  EXPECT_EQ(c.Pixel(1, 0), clBlack);
  EXPECT_EQ(c.Pixel(2, 0), clWhite);
}

TEST(FocusRect, DotsAreInvertedAndASecondCallRemovesThem) {
  QImage img = Filled(6, 5, clWhite);
  TCanvas c(&img);
  const QImage before = img;
  // Every other pixel along the edge is inverted: on white, x = 0 and 2 turn black while x = 1
  // stays.
  c.DrawFocusRect(TRect{0, 0, 6, 5});
  EXPECT_EQ(c.Pixel(0, 0), clBlack);
  EXPECT_EQ(c.Pixel(1, 0), clWhite);
  EXPECT_EQ(c.Pixel(2, 0), clBlack);
  EXPECT_EQ(c.Pixel(2, 2), clWhite);  // inside untouched
  EXPECT_EQ(c.Pixel(0, 2), clBlack);
  c.DrawFocusRect(TRect{0, 0, 6, 5});
  EXPECT_EQ(img, before);
}

TEST(ApplicationHint, ListenersHearChanges) {
  std::vector<std::string> heard;
  auto old = SetApplicationHintListener([&](const std::string& h) { heard.push_back(h); });
  SetApplicationHint("Solve the model");
  SetApplicationHint("Solve the model");
  SetApplicationHint("");
  // Three calls give two entries, because setting the same hint again is not announced.
  EXPECT_EQ(heard, (std::vector<std::string>{"Solve the model", ""}));
  EXPECT_EQ(ApplicationHint(), "");
  // The listener refers to the local vector, so the previous one must be put back before the test
  // ends.
  SetApplicationHintListener(std::move(old));
}

}  // namespace
