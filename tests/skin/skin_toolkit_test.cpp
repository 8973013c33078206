// The drawing toolkit on small images, pixel by pixel: gradient bands, 3-D
// frames with colours, clNone and shade codes, masks, ellipsis fitting,
// caption lines and the window hook.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "tests/doubles/fake_font_metrics.h"
#include "skin/skin_toolkit.h"

namespace {

using namespace qx;
using namespace qx::skin;

// A new QImage has undefined pixels, so the fill is needed before any of them can be compared.
QImage Blank(int w, int h, TColor c = clWhite) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(ToQColor(c));
  return img;
}

// A default gradient runs from white to black in 128 steps, so 0 to 127 are the valid indexes.
TEST(Gradient, GetColorOutsideTheTableRaises) {
  TGradient g;
  EXPECT_EQ(g.GetColor(0), clWhite);
  EXPECT_EQ(g.GetColor(127), RGBColor(2, 2, 2));
  for (int bad : {128, -1, -200}) {
    try {
      g.GetColor(bad);
      // Reached only when GetColor has not thrown.
      FAIL() << bad;
    } catch (const EInvalidIndex& e) {
      EXPECT_STREQ(e.what(), "Index out of range");
    }
  }
}

TEST(Gradient, ColourSettersReleaseTheTable) {
  TGradient g;
  int changes = 0;
  g.OnChange = [&](TGradient*) { ++changes; };
  // The table is built on the first request. A colour setter drops it, and the next GetColor
  // builds it again from the new colours.
  g.GetColor(0);
  EXPECT_TRUE(g.HasTable());
  g.SetEndColor(clRed);
  EXPECT_FALSE(g.HasTable());
  EXPECT_EQ(g.GetColor(0), clWhite);
  g.SetStartColor(clBlue);
  EXPECT_EQ(g.GetColor(0), clBlue);
  EXPECT_EQ(changes, 0);  // the setters never notify
}

// 128 steps on 64 pixels put two bands on each pixel. They are painted in order, so pixel x keeps
// the later one, 2x + 1.
TEST(Gradient, SixtyFourPixelBandsShowTheLaterBandOfEachPair) {
  QImage img = Blank(64, 4, clRed);
  TCanvas c(&img);
  TGradient g;
  g.FillHorizontal(c, TRect{0, 0, 64, 4}, TRect{0, 0, 64, 4});
  for (int x = 0; x < 64; ++x) EXPECT_EQ(c.Pixel(x, 2), g.GetColor(2 * x + 1)) << x;
  EXPECT_EQ(c.Pixel(63, 0), RGBColor(2, 2, 2));
}

TEST(Gradient, WideBandsOverlapByOnePixelAndClip) {
  // 4 steps over 10 pixels: w = 2.5, bands 3 wide at 0, 2, 5, 7.
  QImage img = Blank(10, 1, clRed);
  TCanvas c(&img);
  TGradient g;
  g.SetSteps(4);
  // The second rectangle only clips; the band widths still come from the full 10 pixels.
  g.FillHorizontal(c, TRect{0, 0, 10, 1}, TRect{0, 0, 6, 1});
  // Where bands overlap the later one wins: band 1 starts at 2 and takes that pixel from band 0,
  // and band 2 starts at 5.
  const TColor e[] = {g.GetColor(0), g.GetColor(0), g.GetColor(1), g.GetColor(1), g.GetColor(1), g.GetColor(2)};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(c.Pixel(x, 0), e[x]) << x;
  EXPECT_EQ(c.Pixel(6, 0), clRed);  // outside the clip
}

TEST(Gradient, VerticalBandsAndZeroSteps) {
  QImage img = Blank(2, 64, clRed);
  TCanvas c(&img);
  TGradient g;
  // Direction 1 runs down the rows, again with two bands to a pixel, so row 0 shows entry 1.
  g.Direction = 1;
  g.Draw(c, TRect{0, 0, 2, 64});
  EXPECT_EQ(c.Pixel(0, 0), g.GetColor(1));
  EXPECT_EQ(c.Pixel(1, 63), g.GetColor(127));
  QImage none = Blank(4, 4, clRed);
  TCanvas n(&none);
  TGradient z;
  // With no steps there is no table to paint from, and the red must remain.
  z.SetSteps(0);
  z.Draw(n, TRect{0, 0, 4, 4});
  EXPECT_EQ(n.Pixel(1, 1), clRed);
  z.Direction = 2;
  z.SetSteps(8);
  z.Draw(n, TRect{0, 0, 4, 4});
  EXPECT_EQ(n.Pixel(1, 1), clRed);  // no such direction
}

// The rectangle is both input and output: it comes back shrunk by the frame's width on each side.
TEST(DrawFrame3D, OneRingInColours) {
  QImage img = Blank(8, 8);
  TCanvas c(&img);
  TRect r{0, 0, 8, 8};
  DrawFrame3D(c, r, clRed, 1, clBlue);
  EXPECT_EQ(r, (TRect{1, 1, 7, 7}));
  // Stops before 7, because the top right and bottom left corners belong to the second colour.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(c.Pixel(i, 0), clRed) << i;
    EXPECT_EQ(c.Pixel(0, i), clRed) << i;
  }
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(c.Pixel(7, i), clBlue) << i;
    EXPECT_EQ(c.Pixel(i, 7), clBlue) << i;
  }
  EXPECT_EQ(c.Pixel(1, 1), clWhite);
}

TEST(DrawFrame3D, WidthDecidesTheRectangleThatComesBack) {
  QImage img = Blank(8, 8);
  TCanvas c(&img);
  TRect r{0, 0, 8, 8};
  DrawFrame3D(c, r, clRed, 2, clBlue);
  EXPECT_EQ(r, (TRect{2, 2, 6, 6}));
  EXPECT_EQ(c.Pixel(1, 1), clRed);
  EXPECT_EQ(c.Pixel(6, 6), clBlue);
  // A negative width must not enlarge the rectangle.
  TRect same{0, 0, 8, 8};
  DrawFrame3D(c, same, clRed, -1, clBlue);
  EXPECT_EQ(same, (TRect{0, 0, 8, 8}));
}

// clNone leaves out just its own two sides; the right and bottom edges are still drawn.
TEST(DrawFrame3D, NoneDrawsNothing) {
  QImage img = Blank(8, 8);
  TCanvas c(&img);
  TRect r{0, 0, 8, 8};
  DrawFrame3D(c, r, clNone, 1, clBlue);
  EXPECT_EQ(c.Pixel(3, 0), clWhite);
  EXPECT_EQ(c.Pixel(0, 3), clWhite);
  EXPECT_EQ(c.Pixel(7, 3), clBlue);
}

TEST(DrawFrame3D, ShadeCodesShadeEachEdgePixelOnce) {
  ResetShadeCache();
  const TColor grey = RGBColor(128, 128, 128);
  QImage img = Blank(8, 8, grey);
  TCanvas c(&img);
  TRect r{0, 0, 8, 8};
  DrawFrame3D(c, r, ShadeCode(4), 1, ShadeCode(-4));
  // One step is (240 - 120) / 8 = 15, so four give 180 or 60, and 180 x 255 / 240 = 191.25 becomes
  // 191.
  const TColor light = RGBColor(191, 191, 191), dark = RGBColor(64, 64, 64);  // luminance 120 -> 180, 60
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c.Pixel(i, 0), light) << i;
  // The corner belongs to the row checked above. Had the left edge shaded it a second time, it
  // would be lighter than 191.
  for (int i = 1; i < 7; ++i) EXPECT_EQ(c.Pixel(0, i), light) << i;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(c.Pixel(i, 7), dark) << i;
    EXPECT_EQ(c.Pixel(7, i), dark) << i;
  }
  EXPECT_EQ(c.Pixel(3, 3), grey);
}

TEST(Masks, DrawMaskPaintsInkInTheFontColour) {
  QImage mask = Blank(3, 3);
  // Black counts as ink and white as background. Drawn at 2, 2, this pixel lands on 3, 3.
  mask.setPixel(1, 1, 0xFF000000u);
  QImage img = Blank(6, 6, clGreen);
  TCanvas c(&img);
  c.Font.Color = clRed;
  DrawMask(c, 2, 2, mask);
  EXPECT_EQ(c.Pixel(3, 3), clRed);
  EXPECT_EQ(c.Pixel(2, 2), clGreen);
  EXPECT_EQ(c.Font.Color, clRed);
}

TEST(Masks, EmbossedGlyphShowsHighlightAndShadow) {
  ScopedClassicPalette classic;
  QImage glyph = Blank(3, 3);
  glyph.setPixel(1, 1, 0xFF000000u);
  QImage img = Blank(6, 6, clBtnFace);
  TCanvas c(&img);
  c.Font.Color = clRed;
  DrawEmbossed(c, 0, 0, glyph);
  // The shadow lies on the glyph's own pixel, the highlight one pixel to the right and down.
  EXPECT_EQ(c.Pixel(1, 1), ColorToRGB(clBtnShadow));
  EXPECT_EQ(c.Pixel(2, 2), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(c.Font.Color, clRed);
}

TEST(Masks, ShadeMaskEdgeShadesOnlyTheUncoveredSide) {
  ResetShadeCache();
  // A 2 x 2 block moved one pixel right and down covers only its own bottom
  // right pixel: the other three form its upper left outline and are shaded.
  QImage block = Blank(2, 2, clBlack);
  QImage img = Blank(4, 4, RGBColor(128, 128, 128));
  TCanvas c(&img);
  ShadeMaskEdge(c, 0, 0, 1, 4, block);
  EXPECT_EQ(c.Pixel(0, 0), RGBColor(191, 191, 191));
  EXPECT_EQ(c.Pixel(1, 0), RGBColor(191, 191, 191));
  EXPECT_EQ(c.Pixel(0, 1), RGBColor(191, 191, 191));
  EXPECT_EQ(c.Pixel(1, 1), RGBColor(128, 128, 128));
  // Shades the whole block with no outline taken out, on pixels that the call above left grey.
  ShadeMask(c, 2, 2, 4, block);
  EXPECT_EQ(c.Pixel(3, 3), RGBColor(191, 191, 191));
}

TEST(Text, FitTextEllipsis) {
  FakeFontMetrics fake;  // 6 pixels a character at the default 11-pixel font
  SetFontMetrics(&fake);
  QImage img = Blank(4, 4);
  TCanvas c(&img);
  // The full text needs 66 pixels. Three letters and the dots take 36, and a fourth letter would
  // make it 42.
  EXPECT_EQ(FitTextEllipsis(c, "Hello World", 40), "Hel...");
  // The dots alone need 18 pixels and are returned even though they don't fit in 10.
  EXPECT_EQ(FitTextEllipsis(c, "Hello World", 10), "...");
  // Exactly 30 pixels wide, which still counts as fitting.
  EXPECT_EQ(FitTextEllipsis(c, "Hello", 30), "Hello");
  // A width of 0 returns the text unshortened.
  EXPECT_EQ(FitTextEllipsis(c, "Hello", 0), "Hello");
  // The fake is a local object, so the global pointer has to be reset before it goes out of scope.
  SetFontMetrics(nullptr);
}

TEST(Text, NoneDrawsNothingAndTheColourComesBack) {
  QImage img = Blank(40, 20);
  TCanvas c(&img);
  c.Font.Color = clRed;
  DrawText3D(c, TRect{0, 0, 40, 20}, "XX", 0, dtSingleLine, ox3None);
  // Compares the whole image, so one stray pixel would fail the test.
  EXPECT_EQ(img, Blank(40, 20));
  DrawText3D(c, TRect{0, 0, 40, 20}, "XX", 0, dtSingleLine, ox3Shadow);
  EXPECT_NE(img, Blank(40, 20));
  EXPECT_EQ(c.Font.Color, clRed);
}

// Gives TCaptionStrings a caption to work on through a getter and a setter. The lambdas capture
// this, so a copied Caption would go on editing the text of the one it was copied from.
struct Caption {
  std::string text;
  TCaptionStrings lines{[this] { return text; }, [this](const std::string& t) { text = t; }};
};

TEST(CaptionStrings, LinesOfACaption) {
  Caption c;
  c.text = "Open||File";
  EXPECT_EQ(c.lines.Count(), 2);
  EXPECT_EQ(c.lines.Get(1), "File");
  c.lines.Put(1, "Save");
  EXPECT_EQ(c.text, "Open||Save");
  c.lines.Insert(0, "New");
  EXPECT_EQ(c.text, "New||Open||Save");
  c.lines.Delete(1);
  EXPECT_EQ(c.text, "New||Save");
  // Assigned behind the list's back: the lines are read from the text on each call, so the count
  // follows at once.
  c.text = "Plain";
  EXPECT_EQ(c.lines.Count(), 1);
  c.text = "Ends||";
  // A separator at the end opens a second, empty line, whereas an empty caption has no lines at
  // all.
  EXPECT_EQ(c.lines.Count(), 2);
  EXPECT_EQ(c.lines.Get(1), "");
  c.lines.Clear();
  EXPECT_EQ(c.text, "");
  EXPECT_EQ(c.lines.Count(), 0);
}

// Put writes the whole caption back, so the 300 letters of the line that was not edited must come
// through uncut.
TEST(CaptionStrings, EditingALineKeepsALongCaptionWhole) {
  Caption c;
  const std::string longLine(300, 'x');
  c.text = longLine + "||tail";
  c.lines.Put(1, "end");
  EXPECT_EQ(c.text, longLine + "||end");
  EXPECT_EQ(c.lines.Get(0).size(), 300u);
}

// Counts the resize events that reach the hook.
class CountingHook : public ToxBaseSubClass {
 public:
  int resizes = 0;
  bool eatResizes = false;

 protected:
  bool WndProc(QEvent* e) override {
    if (e->type() == QEvent::Resize) {
      ++resizes;
      return eatResizes;
    }
    // Other events must go on to the base class, which looks after the window being recreated.
    return ToxBaseSubClass::WndProc(e);
  }
};

TEST(SubClass, SeesTheControlsEventsWhileEnabled) {
  QWidget w;
  CountingHook hook;
  hook.SetControl(&w);
  QEvent resize(QEvent::Resize);
  // sendEvent delivers before it returns, so the counter can be checked right away.
  QCoreApplication::sendEvent(&w, &resize);
  EXPECT_EQ(hook.resizes, 0);  // inactive after creation
  hook.SetEnabled(true);
  QCoreApplication::sendEvent(&w, &resize);
  EXPECT_EQ(hook.resizes, 1);
  hook.SetEnabled(false);
  QCoreApplication::sendEvent(&w, &resize);
  EXPECT_EQ(hook.resizes, 1);
}

TEST(SubClass, ARecreatedWindowIsHookedAgain) {
  QWidget w;
  CountingHook hook;
  hook.SetControl(&w);
  hook.SetEnabled(true);
  // Stands in for Qt giving the widget a new native window.
  QEvent recreated(QEvent::WinIdChange);
  QCoreApplication::sendEvent(&w, &recreated);
  EXPECT_EQ(hook.RehookCount(), 1);
  EXPECT_TRUE(hook.Enabled());
  QEvent resize(QEvent::Resize);
  QCoreApplication::sendEvent(&w, &resize);
  EXPECT_EQ(hook.resizes, 1);
}

TEST(Background, SolidGradientAndShadedClear) {
  ResetShadeCache();
  QImage img = Blank(8, 8, RGBColor(128, 128, 128));
  TCanvas c(&img);
  PaintBackground(c, TRect{0, 0, 8, 8}, oxbClear, clRed, {}, nullptr);
  EXPECT_EQ(c.Pixel(3, 3), RGBColor(128, 128, 128));  // the parent shows through
  // With a shade code, clear mode shades what is already there: luminance 120 rises to 180, which
  // is 191.
  PaintBackground(c, TRect{0, 0, 8, 8}, oxbClear, ShadeCode(4), {}, nullptr);
  EXPECT_EQ(c.Pixel(3, 3), RGBColor(191, 191, 191));
  PaintBackground(c, TRect{0, 0, 8, 8}, oxbSolid, clRed, {}, nullptr);
  EXPECT_EQ(c.Pixel(3, 3), clRed);
  TGradient g;
  g.SetSteps(8);
  PaintBackground(c, TRect{0, 0, 8, 8}, oxbGradient, clBlack, {}, &g);
  // Eight steps on eight pixels make one band per column, so column 0 has the start colour.
  EXPECT_EQ(c.Pixel(0, 3), clWhite);
  EXPECT_EQ(g.EndColor(), clBlack);
}

}  // namespace
