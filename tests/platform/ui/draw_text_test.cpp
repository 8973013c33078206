// Formatted text on the canvas: where the lines break, how they are placed,
// ellipses, tabs, underlined letters and the rectangle the text needs, with
// a pinned font; and what reaches the pixels.
#include "platform/ui/draw_text.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

namespace qx {
namespace {

// Checks text layout and drawing against numbers measured with the same font. Layout tests pass a
// string, a rectangle and flags to LayoutDrawText and compare the lines, offsets and widths it
// returns with sums made from the fixture's font metrics, so no glyph size is written down.
// Drawing tests run DrawTextEx on a canvas over a white QImage and look for pixels that are no
// longer white. Each canvas must be given this font first, or its results would not match the
// fixture's measurements.
TFont Pinned() {
  TFont f;
  f.Name = "DejaVu Sans";
  f.Height = -12;
  f.Color = clBlack;
  return f;
}

struct DrawTextTest : ::testing::Test {
  QFontMetrics fm{ToQFont(Pinned())};
  // Advance width, not the extent of the ink; the expected widths and positions below are built
  // from it.
  int W(const char* s) const { return fm.horizontalAdvance(QString::fromUtf8(s)); }
  std::vector<std::string> Lines(std::string_view text, TRect r, unsigned flags) const {
    std::vector<std::string> out;
    for (const TTextLine& l : LayoutDrawText(fm, text, r, flags).Lines) out.push_back(l.Text);
    return out;
  }
};

using V = std::vector<std::string>;

TEST_F(DrawTextTest, WhereLinesBreak) {
  const TRect narrow{0, 0, W("alpha beta") + 1, 100};
  // Exactly three letters wide, so the split into "mmm", "mmm", "m" also pins that a run as wide
  // as the rectangle still fits.
  const TRect word{0, 0, W("mmm"), 100};
  struct Case {
    const char* name;
    std::string text;
    TRect r;
    unsigned flags;
    V lines;
  } cases[] = {
      {"words", "alpha beta gamma", narrow, dtWordBreak, V{"alpha beta", "gamma"}},
      {"line breaks kept", "one\r\ntwo\rthree\nfour", narrow, 0, V{"one", "two", "three", "four"}},
      {"breaks and words", "alpha beta gamma\r\nx", narrow, dtWordBreak, V{"alpha beta", "gamma", "x"}},
      {"single line drops breaks", "one\r\ntwo", narrow, dtSingleLine, V{"onetwo"}},
      {"long word stays whole", "mmmmmmm", word, dtWordBreak, V{"mmmmmmm"}},
      {"edit control splits it", "mmmmmmm", word, unsigned(dtWordBreak) | unsigned(dtEditControl),
       V{"mmm", "mmm", "m"}},
      {"empty paragraph", "a\n\nb", narrow, dtWordBreak, V{"a", "", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.r, c.flags), c.lines) << c.name;
}

TEST_F(DrawTextTest, EllipsisOnlyWhenAskedAndOnlyWhenTooLong) {
  const TRect r{0, 0, W("abcdefgh"), 20};
  const auto lines = Lines("abcdefghijklmnop", r, unsigned(dtSingleLine) | unsigned(dtEndEllipsis));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with("...")) << lines[0];
  // The dots count towards the width: letters must give way until text and dots fit together.
  EXPECT_LE(W(lines[0].c_str()), r.Width());
  // With the three dots cut off, what remains must be an unchanged beginning of the input.
  EXPECT_TRUE(std::string("abcdefghijklmnop").starts_with(lines[0].substr(0, lines[0].size() - 3)));
  EXPECT_EQ(Lines("abcdefghijklmnop", r, dtSingleLine), V{"abcdefghijklmnop"});
  EXPECT_EQ(Lines("abc", r, unsigned(dtSingleLine) | unsigned(dtEndEllipsis)), V{"abc"});
}

TEST_F(DrawTextTest, PlacesLinesByAlignment) {
  // 200 wide and 60 high, the figures used below. A text 24 wide, for example, would be centred at
  // 10 + (200 - 24) / 2 = 98.
  const TRect r{10, 20, 210, 80};
  const int w = W("text");
  const int h = fm.height();
  struct Case {
    unsigned flags;
    int left, top;
  } cases[] = {
      {dtSingleLine, 10, 20},
      {unsigned(dtSingleLine) | unsigned(dtRight), 210 - w, 20},
      {unsigned(dtSingleLine) | unsigned(dtCenter), 10 + (200 - w) / 2, 20},
      {unsigned(dtSingleLine) | unsigned(dtVCenter), 10, 20 + (60 - h) / 2},
      {unsigned(dtSingleLine) | unsigned(dtBottom), 10, 80 - h},
      // Without dtSingleLine the vertical flags do nothing.
      {dtBottom, 10, 20},
  };
  for (const Case& c : cases) {
    const TTextLayout l = LayoutDrawText(fm, "text", r, c.flags);
    ASSERT_EQ(l.Lines.size(), 1u);
    EXPECT_EQ(l.Lines[0].Left, c.left) << c.flags;
    EXPECT_EQ(l.Top, c.top) << c.flags;
  }
  // Right to left: left and right swap, centring stays.
  EXPECT_EQ(DrawTextBiDiModeFlags(dtLeft, true), unsigned(dtRight) | unsigned(dtRtlReading));
  // Left has no bit of its own in the result: it is what remains once dtRight is taken away.
  EXPECT_EQ(DrawTextBiDiModeFlags(dtRight, true), unsigned(dtRtlReading));
  EXPECT_EQ(DrawTextBiDiModeFlags(dtCenter, true), unsigned(dtCenter) | unsigned(dtRtlReading));
  EXPECT_EQ(DrawTextBiDiModeFlags(dtRight, false), unsigned(dtRight));
}

TEST_F(DrawTextTest, TabsPrefixesAndTheNeededRectangle) {
  const int tab = 8 * fm.averageCharWidth();
  const TTextLayout tabs = LayoutDrawText(fm, "a\tb", {0, 0, 500, 20}, unsigned(dtSingleLine) | unsigned(dtExpandTabs));
  // "a" is narrower than the tab stop, so "b" starts at the stop and the width of "a" adds
  // nothing.
  EXPECT_EQ(tabs.Lines[0].Width, tab + W("b"));
  const TTextLayout prefix = LayoutDrawText(fm, "&File && more", {0, 0, 500, 20}, dtSingleLine);
  EXPECT_EQ(prefix.Lines[0].Text, "File & more");
  // An index into the text after the markers are removed, so it points at the "F".
  EXPECT_EQ(prefix.Lines[0].Underline, 0);
  EXPECT_EQ(LayoutDrawText(fm, "&File", {0, 0, 500, 20}, unsigned(dtSingleLine) | unsigned(dtNoPrefix)).Lines[0].Text,
            "&File");

  QImage img(300, 200, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas c(&img);
  c.Font = Pinned();
  TRect calc{5, 5, 100, 5};
  const int h = DrawTextEx(c, "one\ntwo\nthree", calc, dtCalcRect);
  EXPECT_EQ(h, 3 * fm.height());
  EXPECT_EQ(calc.Bottom, 5 + h);
  // Without word breaking the right edge moves to the widest line, whatever it was before.
  EXPECT_EQ(calc.Right, 5 + W("three"));
  TRect wrap{5, 5, 5 + W("alpha beta") + 1, 5};
  DrawTextEx(c, "alpha beta gamma", wrap, unsigned(dtCalcRect) | unsigned(dtWordBreak));
  EXPECT_EQ(wrap.Bottom, 5 + 2 * fm.height());
  // The spare pixel tells the two rules apart: shrinking to the widest line would end one pixel
  // earlier.
  EXPECT_EQ(wrap.Right, 5 + W("alpha beta") + 1) << "breaking at words keeps the width";
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << "measuring draws nothing";
}

TEST_F(DrawTextTest, DrawsInsideTheRectangleOnly) {
  QImage img(200, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas c(&img);
  c.Font = Pinned();
  TRect r{10, 5, 40, 30};
  DrawTextEx(c, "WWWWWWWWWWWWWWWW", r, dtSingleLine);
  // Guards against passing because nothing was drawn at all.
  bool inside = false;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const bool ink = (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
      // Right and bottom are exclusive: column 39 and row 29 are the last that may hold ink.
      if (ink && (x < 10 || x >= 40 || y < 5 || y >= 30)) FAIL() << "ink outside at " << x << "," << y;
      inside = inside || ink;
    }
  EXPECT_TRUE(inside);
  // Without clipping the text runs on.
  TRect free{10, 5, 40, 30};
  // The image is not cleared in between; the clipped text left no ink from column 40 on, so ink
  // found there comes from this call.
  DrawTextEx(c, "WWWWWWWWWWWWWWWW", free, unsigned(dtSingleLine) | unsigned(dtNoClip));
  bool beyond = false;
  for (int y = 5; y < 30; ++y)
    for (int x = 41; x < img.width(); ++x) beyond = beyond || (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_TRUE(beyond);
}

}  // namespace
}  // namespace qx
