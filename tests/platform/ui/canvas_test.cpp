// Drawing into the backing image, checked pixel by pixel.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/ui/canvas.h"
#include "platform/ui/message_boxes.h"
#include "tests/doubles/fake_font_metrics.h"

#include <climits>
#include <stdexcept>

using namespace qx;

namespace {

class CanvasTest : public ::testing::Test {
 protected:
  CanvasTest() : img(40, 30, QImage::Format_RGB32), c(&img) { img.fill(Qt::white); }

  // The pixels of row y from x0 to x1-1 that are not white, as a string of
  // '#' (colour given) and '.' (white).
  std::string Row(int y, int x0, int x1) const {
    std::string s;
    for (int x = x0; x < x1; ++x) s += c.Pixel(x, y) == clWhite ? '.' : '#';
    return s;
  }
  std::string Column(int x, int y0, int y1) const {
    std::string s;
    for (int y = y0; y < y1; ++y) s += c.Pixel(x, y) == clWhite ? '.' : '#';
    return s;
  }
  int CountOf(TColor colour) const {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += c.Pixel(x, y) == colour;
    return n;
  }

  QImage img;
  TCanvas c;
};

TEST_F(CanvasTest, TextAlignMovesTheAnchorAndPatternsTile) {
  FakeFontMetrics fake;
  ScopedFontMetrics scope(&fake);
  QImage big(120, 60, QImage::Format_RGB32);
  big.fill(Qt::white);
  TCanvas t(&big);
  t.Font.Height = 10;  // fake cell: 2 characters 10 wide, 10 high, ascent 8
  t.Brush = {clYellow, bsSolid};
  auto yellowIn = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += t.Pixel(x, y) == clYellow;
    return n;
  };
  t.TextAlign = txCenter | txBaseline;
  t.TextOut(60, 30, "Hi");  // the cell: x 55..64, y 22..31
  EXPECT_GE(yellowIn(55, 22, 65, 32), 30);
  EXPECT_EQ(yellowIn(0, 0, 120, 60), yellowIn(55, 22, 65, 32));
  t.TextAlign = txRight;
  t.TextOut(20, 40, "Hi");  // the cell: x 10..19, y 40..49
  EXPECT_GE(yellowIn(10, 40, 20, 50), 30);
  EXPECT_EQ(yellowIn(0, 35, 120, 60), yellowIn(10, 40, 20, 50));

  // The pattern repeats from the image's corner, whatever the rectangle.
  QImage pattern(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pattern.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
  t.BrushPattern = pattern;
  t.FillRect({3, 50, 13, 55});
  EXPECT_EQ(t.Pixel(3, 50), clRed);   // (3 + 50) odd
  EXPECT_EQ(t.Pixel(4, 50), clBlue);
  EXPECT_EQ(t.Pixel(12, 54), clBlue);
  EXPECT_EQ(t.Pixel(13, 54), clWhite);

  // DrawText measures without drawing.
  TRect r{0, 0, 100, 0};
  const int h = t.DrawText("one line", r, dtSingleLine | dtCalcRect);
  EXPECT_GT(h, 0);
  EXPECT_EQ(r.Bottom, h);
  EXPECT_GT(r.Right, 0);
}

TEST_F(CanvasTest, ClassicPaletteComesAndGoes) {
  const TColor face = ColorToRGB(clBtnFace);
  {
    ScopedClassicPalette classic;
    EXPECT_EQ(ColorToRGB(clBtnFace), clSilver);
    EXPECT_EQ(ColorToRGB(clBtnShadow), clGray);
  }
  EXPECT_EQ(ColorToRGB(clBtnFace), face);
}

}  // namespace

TEST_F(CanvasTest, LinesLeaveOutTheEndPoint) {
  c.Pen.Color = clRed;
  c.MoveTo(2, 5);
  c.LineTo(8, 5);
  EXPECT_EQ(Row(5, 0, 10), "..######..");
  EXPECT_EQ(c.Pixel(2, 5), clRed);
  EXPECT_EQ(c.PenPos, (TPoint{8, 5}));

  // A tick from y to y+2 is two pixels long.
  c.MoveTo(20, 10);
  c.LineTo(20, 12);
  EXPECT_EQ(Column(20, 8, 14), "..##..");

  // A diagonal covers one pixel per step, the end excluded.
  c.MoveTo(0, 20);
  c.LineTo(4, 24);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.Pixel(i, 20 + i), clRed) << i;
  EXPECT_EQ(c.Pixel(4, 24), clWhite);

  // Polyline: joined segments, each vertex drawn once, pen position kept.
  c.MoveTo(1, 1);
  c.Polyline({{30, 2}, {35, 2}, {35, 6}});
  EXPECT_EQ(Row(2, 30, 37), "######.");
  EXPECT_EQ(Column(35, 1, 8), ".####..");
  EXPECT_EQ(c.PenPos, (TPoint{1, 1}));
}

TEST_F(CanvasTest, XorTwiceRestoresThePicture) {
  c.Brush.Color = clYellow;
  c.FillRect({0, 0, 20, 30});
  QImage before = img.copy();
  c.Pen.Mode = pmXor;
  c.Pen.Color = clAqua;
  for (int pass = 0; pass < 2; ++pass) {
    c.MoveTo(5, 15);
    c.LineTo(35, 15);
    c.MoveTo(18, 0);
    c.LineTo(18, 30);
    if (pass == 0) {
      // yellow ^ aqua and white ^ aqua, with the crossing drawn twice
      EXPECT_EQ(c.Pixel(10, 15), ColorToRGB(clYellow) ^ ColorToRGB(clAqua));
      EXPECT_EQ(c.Pixel(30, 15), ColorToRGB(clWhite) ^ ColorToRGB(clAqua));
      EXPECT_EQ(c.Pixel(18, 15), clYellow);
    }
  }
  EXPECT_EQ(img, before);
  // Wide XOR pens follow the same rule.
  c.Pen.Width = 3;
  c.MoveTo(2, 2);
  c.LineTo(30, 25);
  EXPECT_NE(img, before);
  c.MoveTo(2, 2);
  c.LineTo(30, 25);
  EXPECT_EQ(img, before);
}

TEST_F(CanvasTest, RectanglesEllipsesAndFills) {
  c.Pen.Color = clBlack;
  c.Brush.Color = clRed;
  c.Rectangle(2, 2, 8, 6);  // covers x 2..7, y 2..5
  EXPECT_EQ(Row(2, 0, 10), "..######..");
  EXPECT_EQ(c.Pixel(2, 3), clBlack);
  EXPECT_EQ(c.Pixel(7, 3), clBlack);
  EXPECT_EQ(c.Pixel(3, 3), clRed);
  EXPECT_EQ(c.Pixel(6, 4), clRed);
  EXPECT_EQ(Column(4, 0, 8), "..####..");

  c.Brush.Style = bsClear;
  c.Rectangle(10, 2, 16, 6);
  EXPECT_EQ(c.Pixel(12, 3), clWhite);  // hollow
  EXPECT_EQ(c.Pixel(10, 3), clBlack);

  c.Brush = {clBlue, bsSolid};
  c.FillRect({20, 20, 23, 22});
  EXPECT_EQ(CountOf(clBlue), 6);
  EXPECT_EQ(c.Pixel(23, 21), clWhite);
  c.FillRect({25, 25, 25, 29});  // empty: nothing
  EXPECT_EQ(CountOf(clBlue), 6);

  c.Brush.Color = clGreen;
  c.FrameRect({30, 20, 34, 24});
  EXPECT_EQ(CountOf(clGreen), 12);

  c.Pen.Color = clFuchsia;
  c.Brush.Style = bsClear;
  c.Ellipse(0, 10, 10, 20);
  int ellipse = CountOf(clFuchsia);
  EXPECT_GT(ellipse, 20);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if (c.Pixel(x, y) == clFuchsia) {
        EXPECT_TRUE(x >= 0 && x < 10 && y >= 10 && y < 20) << x << "," << y;
      }
}

TEST_F(CanvasTest, StyledPensFollowTheirPattern) {
  c.Pen.Style = psDot;
  c.Pen.Color = clBlack;
  c.Brush.Style = bsClear;
  c.MoveTo(0, 1);
  c.LineTo(12, 1);
  EXPECT_EQ(Row(1, 0, 12), "###...###...");
  // The pattern runs on across segments.
  c.MoveTo(0, 3);
  c.LineTo(2, 3);
  c.LineTo(6, 3);
  // Same as one unbroken line; restarting the pattern at the corner would
  // give "#####.".
  EXPECT_EQ(Row(3, 0, 6), "###...");
  // With a solid brush the gaps take the brush colour.
  c.Brush = {clRed, bsSolid};
  c.Pen.Style = psDash;
  c.MoveTo(0, 5);
  c.LineTo(30, 5);
  int black = 0, red = 0;
  for (int x = 0; x < 30; ++x) {
    black += c.Pixel(x, 5) == clBlack;
    red += c.Pixel(x, 5) == clRed;
  }
  EXPECT_EQ(black + red, 30);
  EXPECT_GT(red, 0);
  c.Pen.Style = psClear;
  c.MoveTo(0, 8);
  c.LineTo(30, 8);
  EXPECT_EQ(Row(8, 0, 30), std::string(30, '.'));
}

TEST_F(CanvasTest, PixelsOutsideTheImage) {
  c.SetPixel(-1, 0, clRed);
  c.SetPixel(40, 0, clRed);
  c.SetPixel(3, 4, clRed);
  EXPECT_EQ(CountOf(clRed), 1);
  EXPECT_EQ(c.Pixel(-1, 0), kInvalidColor);
  EXPECT_EQ(c.Pixel(0, 30), kInvalidColor);
  // Lines running off the image are clipped, not a crash.
  c.MoveTo(-100, -100);
  c.LineTo(1000, 1000);
  TCanvas none;
  none.LineTo(5, 5);
  none.TextOut(0, 0, "x");
  EXPECT_EQ(none.Pixel(0, 0), kInvalidColor);
}

TEST_F(CanvasTest, FarOffCoordinatesAreCutNotWalked) {
  // A plotted value far outside the scale gives a huge pixel position; the
  // drawing must stay quick, draw what shows, and not overflow.
  c.Pen.Color = clRed;
  c.MoveTo(0, 10);
  c.LineTo(INT_MAX, 10);
  EXPECT_EQ(Row(10, 0, 40), std::string(40, '#'));
  c.MoveTo(20, INT_MIN);
  c.LineTo(20, INT_MAX);
  EXPECT_EQ(Column(20, 0, 30), std::string(30, '#'));
  // A steep line from far above enters where its slope says.
  c.Pen.Color = clBlue;
  c.MoveTo(5, -1000000000);
  c.LineTo(5, 3);
  EXPECT_EQ(Column(5, 0, 5), "###..");
  c.Pen.Style = psDot;  // patterns take the same path
  c.MoveTo(INT_MIN, INT_MIN);
  c.LineTo(INT_MAX, INT_MAX);
  c.Pen = TPen{};
  c.Pen.Width = 4;
  c.MoveTo(-2000000000, 25);
  c.LineTo(2000000000, 25);
  EXPECT_EQ(c.Pixel(0, 25), clBlack);
  EXPECT_EQ(c.Pixel(39, 25), clBlack);

  c.Brush.Color = clGreen;
  c.FillRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  EXPECT_EQ(CountOf(clGreen), 40 * 30);
  EXPECT_EQ(TRect({INT_MIN, 0, INT_MAX, 0}).Width(), INT_MAX);
  c.Pen = TPen{};
  c.Brush.Color = clWhite;
  c.Rectangle(-5, INT_MIN, 10, INT_MAX);  // right edge at x = 9 shows
  EXPECT_EQ(Column(9, 0, 30), std::string(30, '#'));
  EXPECT_EQ(c.Pixel(8, 5), clWhite);
  EXPECT_EQ(c.Pixel(10, 5), clGreen);
  c.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  c.FrameRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
}

TEST_F(CanvasTest, TextWithAndWithoutBackgroundAndRotated) {
  FakeFontMetrics fake;
  ScopedFontMetrics scope(&fake);
  QImage big(120, 120, QImage::Format_RGB32);
  big.fill(Qt::white);
  TCanvas t(&big);
  t.Font.Name = "Arial";
  t.Font.Height = 16;
  t.Font.Color = clBlack;
  t.Brush = {clYellow, bsSolid};
  t.TextOut(10, 10, "Hi");  // fake cell: 16 wide, 16 high
  EXPECT_EQ(t.Pixel(10, 10), clYellow);
  EXPECT_EQ(t.Pixel(25, 25), clYellow);
  EXPECT_EQ(t.Pixel(26, 10), clWhite);
  EXPECT_EQ(t.Pixel(10, 26), clWhite);
  bool ink = false;
  for (int y = 10; y < 26; ++y)
    for (int x = 10; x < 26; ++x) ink |= t.Pixel(x, y) == clBlack;
  EXPECT_TRUE(ink);
  EXPECT_EQ(t.PenPos, (TPoint{26, 10}));

  // Rotated 90 degrees counter-clockwise about the corner: the cell lies
  // above the anchor, from x to x + height.
  t.Font.Orientation = 900;
  t.TextOut(50, 100, "Up");
  EXPECT_EQ(t.Pixel(51, 99), clYellow);
  EXPECT_EQ(t.Pixel(65, 85), clYellow);
  EXPECT_EQ(t.Pixel(51, 101), clWhite);
  EXPECT_EQ(t.Pixel(49, 95), clWhite);
  EXPECT_EQ(t.Pixel(67, 95), clWhite);
  EXPECT_EQ(t.Pixel(55, 83), clWhite);

  // A clear brush leaves the background alone.
  t.Font.Orientation = 0;
  t.Brush.Style = bsClear;
  t.TextOut(70, 10, "Hi");
  EXPECT_EQ(t.Pixel(70, 10), clWhite);
}

// A run of text far longer than what shows: only the characters that can
// show are drawn, and they come out exactly as drawing the whole run puts
// them, wherever the run starts and whatever part of the image is clipped.
TEST_F(CanvasTest, ALongTextDrawsTheCharactersThatShowExactlyAsTheWholeText) {
  std::string word;
  for (int i = 0; i < 6000; ++i)
    word += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(i * 37 + i / 7) % 64];
  struct Case {
    const char* what;
    std::string face;
    unsigned style;
    int x;       // where the text starts
    TRect clip;  // in the 300 x 40 image
    unsigned align;
  };
  const Case cases[] = {
      {"starts in the image", "Arial", 0, 5, {0, 0, 300, 40}, txLeft | txTop},
      {"starts far to the left", "Times New Roman", 0, -20000, {0, 0, 300, 40}, txLeft | txTop},
      {"italic, far to the left, a clipped strip",
       "Times New Roman",
       fsItalic,
       -33333,
       {97, 3, 131, 37},
       txLeft | txTop},
      {"bold on its base line", "Courier New", fsBold, -1234, {0, 0, 300, 40}, txLeft | txBaseline},
      {"clip larger than the image", "Arial", fsBold | fsItalic, -777, {-500, -500, 900, 900}, txLeft | txTop},
      {"starts right of the image", "Arial", 0, 310, {0, 0, 300, 40}, txLeft | txTop},
  };
  QImage blank(300, 40, QImage::Format_RGB32);
  blank.fill(Qt::white);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    QImage whole(300, 40, QImage::Format_RGB32), part(300, 40, QImage::Format_RGB32);
    whole.fill(Qt::white);
    part.fill(Qt::white);
    for (QImage* image : {&whole, &part}) {
      TCanvas t(image);
      t.Font.Name = k.face;
      t.Font.Height = -16;
      t.Font.Style = k.style;
      t.Font.Color = clNavy;
      t.Brush.Style = bsClear;
      t.TextAlign = k.align;
      if (image == &whole)
        t.TextRect(k.clip, k.x, 28, word);
      else
        t.TextPart(k.clip, k.x, 28, word);
    }
    EXPECT_TRUE(whole == part);
    // Something of the text shows, unless it starts beyond the image.
    EXPECT_EQ(whole == blank, k.x >= 300);
  }
  // The pen stays where it was; short, turned and filled text is drawn whole.
  QImage image(300, 40, QImage::Format_RGB32);
  TCanvas t(&image);
  t.MoveTo(3, 4);
  t.Brush.Style = bsClear;
  t.TextPart({0, 0, 300, 40}, -5000, 10, word);
  EXPECT_EQ(t.PenPos, (TPoint{3, 4}));
  t.TextPart({0, 0, 300, 40}, 0, 10, "short");
  EXPECT_NE(t.PenPos, (TPoint{3, 4}));
}

TEST_F(CanvasTest, CopyRectAndDraw) {
  QImage srcImg(10, 10, QImage::Format_RGB32);
  srcImg.fill(QColor(255, 0, 0));
  TCanvas src(&srcImg);
  c.CopyRect({0, 0, 4, 4}, src, {0, 0, 4, 4});
  EXPECT_EQ(CountOf(clRed), 16);
  c.CopyMode = cmSrcInvert;  // red ^ red = black
  c.CopyRect({0, 0, 2, 2}, src, {0, 0, 2, 2});
  EXPECT_EQ(CountOf(clBlack), 4);
  // Copying a canvas onto itself, overlapping.
  c.CopyMode = cmSrcCopy;
  c.CopyRect({1, 1, 5, 5}, c, {0, 0, 4, 4});
  EXPECT_EQ(c.Pixel(1, 1), clBlack);
  EXPECT_EQ(c.Pixel(4, 4), clRed);

  QImage dot(2, 2, QImage::Format_RGB32);
  dot.fill(QColor(0, 0, 255));
  c.Draw(30, 20, dot);
  c.StretchDraw({10, 20, 14, 24}, dot);
  EXPECT_EQ(CountOf(clBlue), 20);
}

TEST(PaintBox, DrawsAtAnyTimeAndKeepsThePictureOnResize) {
  TPaintBox box;
  box.SetColor(clWhite);
  box.SetBounds(0, 0, 50, 40);
  int changes = 0;
  auto repaint = box.Canvas().OnChange;
  box.Canvas().OnChange = [&] {
    ++changes;
    repaint();
  };
  // No paint event involved: the drawing lands in the image at once.
  box.Canvas().Pen.Color = clRed;
  box.Canvas().MoveTo(0, 10);
  box.Canvas().LineTo(50, 10);
  EXPECT_EQ(box.Canvas().Pixel(49, 10), clRed);
  EXPECT_EQ(changes, 1);

  box.SetBounds(0, 0, 80, 60);
  EXPECT_EQ(box.Picture().size(), QSize(80, 60));
  EXPECT_EQ(box.Canvas().Pixel(49, 10), clRed);  // kept
  EXPECT_EQ(box.Canvas().Pixel(70, 50), clWhite);

  // The paint handler redraws into the image; a grab shows the image as it
  // is, without drawing it again.
  int paints = 0;
  box.OnPaint = [&] {
    ++paints;
    box.Canvas().Brush.Color = clBlue;
    box.Canvas().FillRect({0, 0, 5, 5});
  };
  box.Repaint();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(box.Canvas().Pixel(2, 2), clBlue);
  QImage shown = box.grab().toImage();
  EXPECT_EQ(FromQColor(shown.pixelColor(2, 2)), clBlue);
  EXPECT_EQ(FromQColor(shown.pixelColor(30, 10)), clRed);
  EXPECT_EQ(paints, 1);

  // Drawn over after the repaint: the next paint event shows the drawing.
  box.Canvas().Pen.Color = clGreen;
  box.Canvas().MoveTo(0, 20);
  box.Canvas().LineTo(50, 20);
  shown = box.grab().toImage();
  EXPECT_EQ(FromQColor(shown.pixelColor(10, 20)), clGreen);
  EXPECT_EQ(FromQColor(shown.pixelColor(2, 2)), clBlue);
  EXPECT_EQ(paints, 1);

  // A new size has no picture yet: the handler draws it before it shows.
  box.SetBounds(0, 0, 90, 70);
  shown = box.grab().toImage();
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(FromQColor(shown.pixelColor(2, 2)), clBlue);
}

TEST(PaintBox, AnExceptionInThePaintHandlerIsReported) {
  ScriptedInteraction ui;
  ScopedInteraction scope(&ui);
  TPaintBox box;
  box.SetBounds(0, 0, 20, 20);
  box.OnPaint = [] { throw std::range_error("Range check error"); };
  (void)box.grab();  // the first showing draws the picture
  box.Repaint();
  EXPECT_EQ(ui.Texts(ScriptedInteraction::kMessage),
            (std::vector<std::string>{"Range check error", "Range check error"}));
}
